#pragma once
// The apartment's lighting object: the five baked room light volumes the room shaders sample
// through global shader values, the box-projected reflection probes, the apartment camera
// field of the follow camera, the fitted floor boards, and the re-finishing of every mesh
// renderer of the scene into the room shaders by the finish rules (RoomLight_Finish.cpp). A
// component on the object "Apartment indirect lighting", built once at start-up by Install;
// it owns every texture, material and mesh it makes and destroys them with itself.
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/ResourceList.h"

namespace platform {
class Material;
class Mesh;
class Renderer;
class Scene;
class Shader;
class Texture;
class Texture2D;
class Texture3D;
}  // namespace platform

namespace devezer {

class CameraRoom;
struct RoomVolume;

class RoomLight final : public platform::Component {
public:
    // The family of surface finish a scene material is given.
    enum class Finish : std::int32_t {
        Skip = 0, Oak = 1, Floor = 2, Walnut = 3, Timber = 4, Plaster = 5, Stone = 6, Hide = 7, Metal = 8,
        Calfskin = 9, Linen = 10, Velvet = 11, Jacquard = 12, Terry = 13, Kilim = 14, Weft = 15, Binding = 16,
        Glaze = 17, Steel = 18, Copper = 19, Citrus = 20, Note = 21, Lacquer = 22, Canvas = 23
    };

    static constexpr const char* Root = "Interiors/";
    static constexpr const char* ObjectName = "Apartment indirect lighting";
    // The five volumes, in reading order.
    static constexpr const char* VolumeNames[5] = {"Visibility", "Irradiance", "Incident", "Spectrum", "Spread"};
    // The smallest largest-3D-texture size for which the volumes are read.
    static constexpr int MinVolumeTextureSize = 300;
    // The rendering layer of the room surfaces (those in the room shaders). The lamps whose light
    // the volumes hold (the scene's named lamps and the daylight's added lights) stay off it, as
    // those surfaces have their light already; every other light of the scene reaches it too.
    static constexpr std::uint32_t RoomSurfaces = 1u << 1;
    // Whether the volumes hold a light's light, by its name.
    static bool Held(std::string_view light);

    // Builds the lighting object and everything it holds (once, at start, after the
    // furnishing and window materials): the volumes (when the device has 3D textures of at
    // least 300 texels), the camera field, the probes, and the re-finishing of every mesh
    // renderer of the scene, inactive ones included. A volume or camera field that is missing
    // or malformed is logged as an error and the steps after it still run; the room shaders
    // then light without the volumes ("_ApartmentLight" stays 0).
    static RoomLight* Install(platform::Scene& scene);
    // The installed instance, or nullptr.
    static RoomLight* Current();
    // Re-finishes one renderer made after start (shoes, bag, pieces of the walking character)
    // by the finish rules; nothing while no lighting object is installed or its surface
    // shader is missing or unsupported.
    static void Attach(platform::Renderer* renderer);
    // The apartment camera field (the slot of CameraRoom); nullptr before install and after
    // destruction (the follow camera then relies on its sphere casts alone).
    static const CameraRoom* CameraSpace();
    static void SetCameraSpace(std::unique_ptr<CameraRoom> field);

    // Replaces a floor renderer's mesh and material by its fitted board mesh ("Interiors/" +
    // the renderer's name) and the shared "Hand rubbed oak" material; true when the renderer is
    // fitted (now or before). False when it has no mesh, its board data is missing, or the
    // floorboards shader is missing or unsupported. Throws InvalidDataError("Invalid board mesh
    // " + name) for board data whose counts are negative, too large or longer than the file,
    // or whose indices pass its vertices.
    bool FitFloor(platform::Renderer& renderer);
    // Re-finishes the renderer's shared materials in place by the finish rules.
    void Apply(platform::Renderer& renderer);

    // The finish rule list for a renderer name and a material name.
    static Finish Surface(std::string_view renderer, std::string_view material);
    // Whether a material of a renderer is a leaf or a flower for the plant shader.
    static bool Plant(std::string_view renderer, std::string_view material);
    // Sets the keywords of an "Interiors/Surface" material from its gloss (_Lustre x), _Pile and
    // _Dyed, so its program reads only the maps and light it can show. Call after setting them.
    static void SetSurfaceKeywords(platform::Material& material);

    // Takes ownership of a resource this component made and returns it.
    template <class T>
    T* Keep(std::unique_ptr<T> resource) {
        return owned.Keep(std::move(resource));
    }

    // What the finishes made, for inspection.
    std::size_t CoatingCount() const { return coatings.size(); }
    platform::Shader* SurfaceShader() const { return surface; }

    void OnDestroy() override;

private:
    // (source material, finish value, pattern value, inlay name, chair flag)
    using CoatingKey = std::tuple<const platform::Material*, int, int, std::string, bool>;
    struct Family {
        platform::Texture* color = nullptr;
        platform::Texture* slope = nullptr;
        platform::Texture* finish = nullptr;
    };

    void Load();
    // Reads the five volumes and publishes them; false (with an error logged) when one fails.
    bool ReadVolumes();
    void ReadVolume(const std::string& name);
    void ReadCameraField();
    void MountReflections();
    bool Supported(const platform::Shader* shader) const;
    platform::Texture* LoadTexture(const std::string& path);
    const Family& Maps(const std::string& family);
    platform::Material* Coat(platform::Renderer& renderer, platform::Material& source, bool chair);

    platform::ResourceList owned;
    std::map<CoatingKey, platform::Material*> coatings;
    std::map<std::string, Family> maps;
    std::map<std::string, platform::Texture*> textures;  // by resource path, loaded once each
    std::vector<std::shared_ptr<platform::Texture2D>> loaded;  // what textures points to, held
    platform::Shader* surface = nullptr;
    platform::Shader* foliage = nullptr;
    platform::Shader* celadon = nullptr;
    platform::Texture* veins = nullptr;
    platform::Material* floorCoat = nullptr;
};

}  // namespace devezer
