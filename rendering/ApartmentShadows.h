#pragma once
// The apartment's shadow silhouettes and its wall occlusion.
//
// The furniture and the walls do not throw shadows with their full meshes: a baked pack of
// simplified silhouettes ("Interiors/Shadows") is matched to the scene meshes at start, and each
// matching renderer stops casting and gets a child renderer that draws only its silhouette into
// the shadow maps. The basin's and the cups' silhouettes are kept so that the moving copies the
// washing rig makes of them cast the same shadows (Carry).
//
// Sightlines, on the same object, hides for the player camera alone every registered renderer
// that lies wholly behind one of the five interior walls and cannot be seen through that wall's
// door; the renderers come back before any other camera renders.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/math/Geometry.h"
#include "platform/math/Vector.h"

namespace platform {
class Camera;
class Material;
class Mesh;
class MeshFilter;
class Renderer;
class SceneObject;
class Shader;
}  // namespace platform

namespace devezer {

// One record of the silhouette pack, read whole.
struct SilhouetteRecord {
    std::string key;  // filter object name + "@" + scene mesh name; empty ends the pack
    int sceneVertices = 0, sceneSubMeshes = 0, sceneIndices = 0;
    int vertexCount = 0;
    std::vector<std::pair<int, int>> parts;  // per silhouette sub-mesh: (side, index count)
    bool textured = false;                   // a side is negative: vertices carry a uv
    std::vector<std::uint8_t> vertices;      // 16 bytes a vertex, 24 when textured
    std::vector<std::uint8_t> indices;       // 16-bit when vertexCount < 65535, else 32-bit
    int IndexTotal() const;
    bool WideIndices() const { return vertexCount >= 65535; }
};

// Reads the inflated pack. Throws InvalidDataError("Incomplete shadow silhouette pack") when it
// ends inside a record or has no end record, and InvalidDataError("Invalid shadow silhouette " +
// key) for a record whose counts are negative or too large, whose side is outside
// -(scene sub-meshes)..2, or whose indices pass its vertices.
std::vector<SilhouetteRecord> ReadSilhouettePack(std::span<const std::uint8_t> inflated);

class Sightlines final : public platform::Component {
public:
    // One interior wall of the test: the axis it faces along (0 x, 1 y, 2 z), the axis along it,
    // its plane, its extent and its door.
    struct Opening {
        int axis = 0, lateral = 2;
        float centre = 0, lo = 0, hi = 0, doorL = 0, doorR = 0, lintel = 0;
        platform::Bounds door;
        static Opening Make(int axis, float plane, float low, float high, float a, float b, float height);
    };
    static constexpr int WallCount = 5;
    static const std::array<Opening, WallCount>& Walls();

    // Whether the wall hides the box [lo, hi] from the eye, given whether its door is in view.
    static bool Hides(const Opening& wall, bool doorSeen, platform::Vector3 eye, platform::Vector3 lo,
                      platform::Vector3 hi);

    void Include(platform::Renderer* renderer);
    // The renderers hidden for the camera rendering now, and for the main camera's last rendering.
    std::size_t HiddenCount() const { return hidden.size(); }
    std::size_t LastHidden() const { return lastHidden; }
    // Hides what the walls hide from the camera, when it is the main one (the begin-camera step).
    void Begin(platform::Camera& camera);
    // Every hidden renderer drawn again.
    void Reveal();

    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<platform::Handle<platform::Renderer>> parts, hidden;
    platform::Handle<platform::Camera> main;
    std::array<bool, WallCount> doors{};
    std::size_t lastHidden = 0;
    int beginHook = -1, endHook = -1;
};

class ApartmentShadows final : public platform::Component {
public:
    // The vessels whose silhouettes their moving copies take.
    static constexpr const char* VesselNames[3] = {"WashBasin", "NetilahCup", "WashingCup"};
    static constexpr const char* PackPath = "Interiors/Shadows";

    // Installs the silhouettes, the wall occlusion and the static lamp shadows on the host
    // (once, from the room light). Nothing without the pack or the lit shader. A pack that
    // cannot be read is logged as an error and leaves everything with its own shadows.
    static ApartmentShadows* Install(platform::SceneObject& host);
    static ApartmentShadows* Current();
    // Gives a moving copy of a basin or cup the silhouette of the scene vessel it copies;
    // nothing when no silhouettes are installed, the mesh is not a vessel's or the renderer does
    // not cast shadows.
    static void Carry(platform::MeshFilter* filter);

    // Makes one silhouette of a scene renderer.
    void Add(platform::Renderer& scene, platform::Mesh* mesh, std::vector<platform::Material*> materials);
    // The shared depth material of a side (0 both faces, 1 front culled, 2 back culled).
    platform::Material* Opaque(int side);

    struct Pair {
        platform::Handle<platform::Renderer> scene, silhouette;
    };
    const std::vector<Pair>& Pairs() const { return pairs; }
    Sightlines* Visibility() const { return visibility.Get(); }

    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Vessel {
        platform::Mesh* mesh = nullptr;
        std::vector<platform::Material*> materials;
    };
    void Load(std::span<const std::uint8_t> inflated);
    // Every silhouette taken away and every scene renderer casting its own shadow again.
    void Unpair();

    std::vector<Pair> pairs;
    std::map<const platform::Mesh*, Vessel> vessels;
    std::array<platform::Material*, 3> cast{};
    std::vector<std::unique_ptr<platform::Object>> keep;
    platform::Handle<Sightlines> visibility;
    platform::Shader* lit = nullptr;
};

}  // namespace devezer
