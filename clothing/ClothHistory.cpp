#include "clothing/ClothHistory.h"

#include <algorithm>

#include "clothing/FabricDepth.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Mesh.h"

namespace devezer {

using platform::Vector3;
using platform::Vector4;

ClothHistory* ClothHistory::Watch(platform::SceneObject& object, platform::Mesh& mesh) {
    ClothHistory* motion = object.GetComponent<ClothHistory>();
    const bool fresh = !motion;
    if (!motion) motion = object.AddComponent<ClothHistory>();
    motion->mesh = &mesh;
    if (fresh) {
        if (mesh.IsReadable()) motion->initial = mesh.Vertices();
        motion->hasPose = object.ActiveInHierarchy();
    }
    return motion;
}

void ClothHistory::Shape(ClothHistory* motion, std::span<const Vector3> points) {
    if (!motion) return;
    platform::Mesh* mesh = motion->mesh.Get();
    if (!mesh || static_cast<int>(points.size()) != mesh->VertexCount()) return;
    mesh->SetVertices(points);
    // A copy: the caller's array may change or go before the recording.
    motion->current.assign(points.begin(), points.end());
    motion->changed = true;
}

void ClothHistory::Velocity(std::span<const Vector3> before, std::span<const Vector3> after,
                            std::span<Vector4> output, bool moving) {
    const std::size_t n = std::min({before.size(), after.size(), output.size()});
    for (std::size_t i = 0; i < n; ++i) {
        if (moving) {
            const Vector3 d = after[i] - before[i];
            output[i] = {d.x, d.y, d.z, -1};
        } else {
            output[i] = {0, 0, 0, 0};
        }
    }
    for (std::size_t i = n; i < output.size(); ++i) output[i] = {0, 0, 0, 0};
}

void ClothHistory::Allocate() {
    platform::Mesh* m = mesh.Get();
    const std::size_t n = m ? static_cast<std::size_t>(m->VertexCount()) : 0;
    if (initial.size() == n) previous = std::move(initial);
    else if (m && m->IsReadable()) previous = m->Vertices();
    else previous.assign(n, Vector3{});
    initial = {};
    frame.resize(n);
    motion.assign(n, Vector4{0, 0, 0, 0});
    allocated = true;
}

void ClothHistory::Start() {
    Allocate();
    if (platform::Mesh* m = mesh.Get()) FabricDepth::Track(*this, *m);
}

void ClothHistory::LateUpdate() {
    platform::Mesh* m = mesh.Get();
    if (!m) return;
    if (!allocated || static_cast<int>(previous.size()) != m->VertexCount()) {
        Allocate();
        hasPose = false;
    }
    bool moving = false;
    if (changed) {
        if (current.size() != previous.size()) {
            // A shape of another count never reached the mesh; nothing to record.
            changed = false;
            return;
        }
        std::copy(current.begin(), current.end(), frame.begin());
        moving = hasPose;
    } else if (!clear) {
        return;
    }
    Velocity(previous, frame, motion, moving);
    if (changed) {
        clear = hasPose;
        std::swap(previous, frame);
        ++revision;
        changed = false;
        hasPose = true;
    } else {
        clear = false;
    }
    m->SetUVs(5, std::span<const Vector4>(motion));
}

void ClothHistory::OnDisable() { hasPose = false; }

}  // namespace devezer
