#include "platform/physics/BoxCollider.h"

#include <cmath>

#include "platform/core/SceneObject.h"

namespace platform {

namespace {
using shapes::Vec;

Vec Unit(Vec v) {
    const double length = v.Length();
    return length > 1e-12 ? v * (1 / length) : Vec{};
}

// Orthonormal axes closest to the matrix columns (Gram-Schmidt from the first usable column),
// for a carried box that stays a box.
void AxesOf(const Matrix4x4& m, Vec axes[3], double lengths[3]) {
    Vec columns[3];
    for (int i = 0; i < 3; ++i) {
        columns[i] = Vec{m(0, i), m(1, i), m(2, i)};
        lengths[i] = columns[i].Length();
    }
    const Vec canonical[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        Vec v = lengths[i] > 1e-12 ? columns[i] : canonical[i];
        for (int j = 0; j < i; ++j) v = v - axes[j] * shapes::Dot(v, axes[j]);
        if (v.LengthSquared() < 1e-18) {
            // Parallel to the axes so far: complete the frame.
            v = i == 2 ? shapes::Cross(axes[0], axes[1]) : canonical[(i + 1) % 3];
            for (int j = 0; j < i; ++j) v = v - axes[j] * shapes::Dot(v, axes[j]);
        }
        axes[i] = Unit(v);
    }
}
}  // namespace

shapes::Shape BoxCollider::BuildShape(const Matrix4x4& m) const {
    shapes::Shape shape;
    shape.isBox = true;
    double lengths[3];
    AxesOf(m, shape.box.axis, lengths);
    shape.box.center = Vec(m.MultiplyPoint3x4(center));
    for (int i = 0; i < 3; ++i)
        shape.box.half[i] = 0.5 * std::fabs(static_cast<double>(size[i])) * lengths[i];
    return shape;
}

void BoxCollider::CloneTo(SceneObject& target, const CloneMap&) const {
    auto* copy = target.AddComponent<BoxCollider>(center, size);
    copy->SetTrigger(IsTrigger());
}

}  // namespace platform
