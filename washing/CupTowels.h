#pragma once
// The four corners of the hand towel that hang from the sink cup's handles: one dynamic mesh
// ("Hanging corners", front and back faces, three striped sub-meshes), rebuilt each time the
// washing rig asks, swinging with the cup's motion and lying on the counter where they reach it.
// A component on the object "Folded hand towels", whose frame is the cup's (y up, handles along
// ±x); it owns the mesh and destroys it with itself. Metres and seconds. Main thread only.
#include <array>
#include <memory>
#include <span>

#include "platform/core/Component.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

namespace platform {
class Material;
class Mesh;
class SceneObject;
class Transform;
}  // namespace platform

namespace devezer {

class CupTowels final : public platform::Component {
public:
    static constexpr int Rows = 23;      // quad rows of a corner
    static constexpr int Cols = 16;      // quad columns
    static constexpr int Width = 17;     // vertices across
    static constexpr int Patch = 408;    // vertices of one corner, 24 x 17
    static constexpr int Faces = 4 * Patch;  // the front faces; the back faces follow them

    // The swing, copied whole by Swap.
    struct Swing {
        platform::Vector3 centre{};      // the towel object's world position at the last update
        platform::Vector3 velocity{};    // its velocity then
        platform::Vector3 impulse{};     // the smoothed sideways pull on the corners
        platform::Vector3 derivative{};  // the rate of impulse, for the smoothing
        bool warm = false;               // false until the first update after a reset
    };

    // Hangs the towel corners: a new object "Folded hand towels" at centre and rotation (world),
    // parented to parent keeping that pose, drawn with materials 5, 6 and 7 of paints (the towel
    // fabrics). None, with a warning, unless paints holds exactly 8 materials.
    // A mesh Sew made may be given for the corners. Fold and then Hang do the same in two steps.
    static CupTowels* Place(platform::Transform& parent, std::span<platform::Material* const> paints,
                            platform::Vector3 centre, platform::Quaternion rotation,
                            std::unique_ptr<platform::Mesh> sewn = {});
    // The object "Folded hand towels" Place makes, without the towel; none, with the warning,
    // unless paints holds exactly 8 materials.
    static platform::SceneObject* Fold(platform::Transform& parent, std::span<platform::Material* const> paints,
                                       platform::Vector3 centre, platform::Quaternion rotation);
    // Hangs the corners on an object Fold made, as Place does.
    static CupTowels* Hang(platform::SceneObject& folded, std::span<platform::Material* const> paints,
                           std::unique_ptr<platform::Mesh> sewn = {});

    // The corners' mesh before its first shape (every vertex at the origin, the texture
    // coordinates and the three stripes), which depends on nothing else: what Stitch builds.
    static std::unique_ptr<platform::Mesh> Sew();
    // Builds the mesh once (or takes `sewn`, made by Sew), drawn with paint[0..2], and gives it
    // its first shape.
    void Stitch(std::span<platform::Material* const> paint, std::unique_ptr<platform::Mesh> sewn = {});
    // Advances the swing by dt seconds and rebuilds every vertex. A step of 0 or less on a warm
    // swing reshapes the corners without swinging.
    void Drape(float dt);
    // Installs next and returns the swing it replaces.
    Swing Swap(const Swing& next);

    const Swing& State() const { return swing; }
    platform::Mesh* Cloth() const { return cloth.get(); }
    const std::array<platform::Vector3, 2 * Faces>& Points() const { return points; }

    void OnDisable() override;
    void OnDestroy() override;

private:
    std::array<platform::Vector3, 2 * Faces> points{};
    std::unique_ptr<platform::Mesh> cloth;
    Swing swing;
};

}  // namespace devezer
