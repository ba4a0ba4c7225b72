#pragma once
// The bend of one folded garment of the wardrobe bundle (the trousers, the socks, the shirt on
// top) as the hands hold it: a sag across the fold under its load, the droop of the two ends,
// and on the shirt a finger's press on the pocket, stroked along it.
//
// Coordinates are the garment mesh's own: x across the fold, y along it, z up from the shelf.
// A component on the garment object; it owns the garment's mesh instance. Main thread only; a
// bend reruns only when its inputs change and allocates nothing.
#include <memory>
#include <span>
#include <vector>

#include "clothing/ClothHistory.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/math/Vector.h"

namespace platform {
class Mesh;
class MeshFilter;
class SceneObject;
}  // namespace platform

namespace devezer {

class BundleFlex final : public platform::Component {
public:
    // A vertex of the folded shape.
    struct Rest {
        platform::Vector3 point{}, normal{};
    };
    // The bend of every vertex from the rest shape.
    struct Bend {
        std::span<const Rest> source;
        std::span<platform::Vector3> position, normal;
        float load = 0, edge = 0, dimple = 0, stroke = 0;
        // The bent point and normal of one vertex.
        void Vertex(const Rest& rest, platform::Vector3& point, platform::Vector3& turned) const;
        void Execute() const;
    };

    // Makes the garment on fold bendable; top marks the shirt, the only layer that takes a press.
    // None when the object has no readable mesh.
    static BundleFlex* Fit(platform::SceneObject& fold, bool top);
    // The garment's bend: load (sag, m), edge (droop of the ends, m), press (m, the shirt only)
    // and stroke 0..1 along the pocket.
    void Shape(float load, float edge, float press, float stroke);

    bool Shirt() const { return shirt; }
    std::span<const platform::Vector3> Points() const { return points; }
    int Bends() const { return bends; }

    void OnDestroy() override;

private:
    platform::Handle<platform::MeshFilter> filter;
    platform::Handle<platform::Mesh> original;  // the shared folded shape, given back at the end
    std::unique_ptr<platform::Mesh> fabric;
    platform::Handle<ClothHistory> history;
    std::vector<platform::Vector3> points, normals;
    std::vector<Rest> source;
    Bend bend;
    bool shirt = false;
    int bends = 0;
};

}  // namespace devezer
