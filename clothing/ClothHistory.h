#pragma once
// The recorder through which every deformed cloth mesh is written. The owner hands it each new
// shape; the recorder puts the shape into the mesh at once and, after every frame's updates,
// turns the difference between the last two recorded shapes into per-vertex motion (texture-
// coordinate set 5: the displacement since the previous shape in mesh units per frame, w = -1;
// zeros clear it), counts the revision and keeps the latest positions for the shadow proxies.
//
// One per cloth object, on that object; runs after the garments and the fringes and before the
// shadow proxies, so a cloth shaped earlier in the frame shows its motion and its shadow in that
// frame. Main thread only; nothing is allocated per frame once the first shape is in.
#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/math/Vector.h"
#include "platform/render/Mesh.h"

namespace platform {
class SceneObject;
}  // namespace platform

namespace devezer {

class ClothHistory final : public platform::Component {
public:
    static constexpr int Rank = 600;

    // The recorder of mesh on object: the one already there, else a new one. The mesh must
    // outlive the recorder or be released before it. A recorder made while its object is
    // inactive records no motion for its first shape.
    static ClothHistory* Watch(platform::SceneObject& object, platform::Mesh& mesh);
    // Writes points (one per vertex of the watched mesh) into the mesh as its new shape and
    // copies them for the recording after the frame; nothing without a recorder or a mesh, or
    // for a count that is not the mesh's.
    static void Shape(ClothHistory* motion, std::span<const platform::Vector3> points);

    // The per-vertex motion of one recording: after - before with w = -1 while moving, else
    // zeros. output holds as many entries as after.
    static void Velocity(std::span<const platform::Vector3> before, std::span<const platform::Vector3> after,
                         std::span<platform::Vector4> output, bool moving);

    platform::Mesh* Watched() const { return mesh.Get(); }
    // Shapes recorded so far.
    int Revision() const { return revision; }
    // The latest recorded positions (empty before the first run).
    std::span<const platform::Vector3> Surface() const { return previous; }

    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    // Sizes the recording arrays for the mesh as it is now (once, or when the mesh was refilled
    // with another vertex count).
    void Allocate();

    platform::Handle<platform::Mesh> mesh;
    std::vector<platform::Vector3> initial;  // the mesh's points when watched, until the first run
    std::vector<platform::Vector3> current;  // the last shape given, copied
    std::vector<platform::Vector3> previous, frame;
    std::vector<platform::Vector4> motion;
    bool changed = false;
    bool hasPose = false;
    bool clear = false;
    bool allocated = false;
    int revision = 0;
};

}  // namespace devezer
