#pragma once
// The large cover laid over the man while he changes clothes in bed: a sheet of 53 x 71
// vertices shaped over the lying body, in which a travelling bump rises where his hands work.
// The sheet is a small damped-wave field of height offsets over its rest shape, stepped at a
// fixed 90 Hz; its edges never move.
//
// The controller makes one when changing begins on the bed route and disposes it when changing
// ends. It owns its scene object and mesh. Main thread only; Simulate allocates nothing.
#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "clothing/ClothHistory.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/core/Object.h"
#include "platform/math/Vector.h"

namespace platform {
class Material;
class Mesh;
class SceneObject;
}  // namespace platform

namespace devezer {

class RuzuvodPlayer::Drape {
public:
    static constexpr int Cols = 52;              // cells across (53 vertices a row)
    static constexpr int Rows = 70;              // cells along (71 rows)
    static constexpr int N = (Cols + 1) * (Rows + 1);
    static constexpr float Step = 1.0f / 90.0f;  // s, one solver step
    static constexpr float MostUnspent = 0.1f;   // s of frame time the solver catches up at most

    // The sheet "name" over the bed body at origin (world, unrotated), its three pattern bands
    // drawn with the materials named "sea", "paper" and "wave" among materials (else the one at
    // index 0, 1 or 2 modulo their number; none when the list is empty). A scene is needed. A
    // mesh of that name SewAhead made whole is taken as the sheet's mesh.
    Drape(platform::Scene& scene, const std::string& name, platform::Vector3 origin,
          std::span<platform::Material* const> materials, std::unique_ptr<platform::Mesh> sewn = {});
    ~Drape();
    Drape(const Drape&) = delete;
    Drape& operator=(const Drape&) = delete;

    // The sheet as made is the same every morning: its rest shape and pattern are worked out
    // ahead, a few rows a call, then its shading in one; a Drape made before they are ready makes
    // the rest at once. True once they are ready (then at no cost).
    static bool MakeAhead();
    // Goes on with the sheet ahead, a part a call: MakeAhead's, then the mesh "name" a Drape makes
    // of them, into `sewn` (its points and pattern, then its shading). True once it is whole.
    static bool SewAhead(std::unique_ptr<platform::Mesh>& sewn, const std::string& name);

    // Shows or hides the sheet.
    void SetVisible(bool shown);
    // One frame of dressing step `action` at its progress t, the breathing phase and the frame's
    // step dt (seconds; 0 holds the sheet).
    void Simulate(int action, float t, float phase, float dt);
    // Destroys the mesh and the object; safe to repeat.
    void Dispose();

    platform::SceneObject* Object() const { return obj.Get(); }
    platform::Mesh* GetMesh() const { return mesh.get(); }
    const std::vector<platform::Vector3>& Rest() const { return rest; }
    const std::vector<platform::Vector3>& Points() const { return points; }
    float Offset(int i) const { return offset[static_cast<std::size_t>(i)]; }
    float Support(int i) const { return support[static_cast<std::size_t>(i)]; }
    float Remainder() const { return remainder; }
    // The material of sub-mesh slot 0..2 among materials, by name or else by index.
    static platform::Material* Pick(std::span<platform::Material* const> materials, int slot);

private:
    // Row j of the rest shape, its support and its texture coordinates.
    static void MakeRow(int j, std::vector<platform::Vector3>& rest, std::vector<float>& support,
                        std::vector<platform::Vector2>& uv);

    std::unique_ptr<platform::Mesh> mesh;
    platform::Handle<platform::SceneObject> obj;
    platform::Handle<ClothHistory> coverMotion;
    std::vector<platform::Vector3> rest, points;
    std::vector<float> offset, speed, support;
    std::vector<float> goal;  // each point's target height this frame, for every solver step
    float remainder = 0;
};

}  // namespace devezer
