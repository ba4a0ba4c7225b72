#include "platform/math/Geometry.h"

#include <cmath>

namespace platform {

Bounds Bounds::Transformed(const Matrix4x4& m) const {
    const Vector3 c = m.MultiplyPoint3x4(center);
    Vector3 e;
    for (int row = 0; row < 3; ++row)
        e[row] = std::fabs(m(row, 0)) * extents.x + std::fabs(m(row, 1)) * extents.y +
                 std::fabs(m(row, 2)) * extents.z;
    Bounds b;
    b.center = c;
    b.extents = e;
    return b;
}

Bounds Bounds::Of(const std::vector<Vector3>& points) {
    if (points.empty()) return {};
    Vector3 lo = points[0], hi = points[0];
    for (const Vector3& p : points) {
        lo = Vector3::Min(lo, p);
        hi = Vector3::Max(hi, p);
    }
    return MinMax(lo, hi);
}

bool Plane::Raycast(const Ray& ray, float& enter) const {
    const float vdot = Vector3::Dot(ray.direction, normal);
    const float ndot = -Vector3::Dot(ray.origin, normal) - distance;
    if (std::fabs(vdot) < 1e-7f) {
        enter = 0;
        return false;
    }
    enter = ndot / vdot;
    return enter > 0;
}

}  // namespace platform
