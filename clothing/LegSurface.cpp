#include "clothing/LegSurface.h"

#include <algorithm>
#include <cmath>

namespace devezer {

using platform::Vector3;

LegSurface::LegSurface(int side_) : side(side_ < 0 ? -1 : 1) {
    for (int j = 0; j < Directions; ++j) {
        const float theta = static_cast<float>(j - 4) * 0.359f;
        planes[j] = {static_cast<float>(side) * std::cos(theta), std::sin(theta), 0};
    }
}

void LegSurface::Fit(std::span<const Vector3> vertices, int side, std::span<const Vector3> planes,
                     std::span<float> outline) {
    const std::size_t directions = std::min<std::size_t>(planes.size(), Directions);
    if (outline.size() < static_cast<std::size_t>(Size)) return;
    std::fill(outline.begin(), outline.begin() + Size, -1.0f);
    const float s = static_cast<float>(side);
    for (const Vector3& p : vertices) {
        const float d = (Above - p.z) * Density;
        if (!(d >= 0) || d >= Rows || s * p.x < 0.006f) continue;
        const int r = static_cast<int>(d);
        for (std::size_t j = 0; j < directions; ++j) {
            const float e = p.x * planes[j].x + p.y * planes[j].y;
            float& slot = outline[r * Directions + j];
            if (e > slot) slot = e;
        }
    }
}

void LegSurface::Store(std::span<const float> outline) {
    if (outline.size() < static_cast<std::size_t>(Size)) return;
    std::copy(outline.begin(), outline.begin() + Size, extent.begin());
}

Vector3 LegSurface::Unfold(Vector3 point, float clearance) const {
    const float a = (Above - point.z) * Density - 0.5f;
    if (!(a >= 0) || a > Rows - 1) return {};
    const int r0 = static_cast<int>(a);
    const int r1 = std::min(r0 + 1, Rows - 1);
    const float f = a - static_cast<float>(r0);
    float best = 0.3f;
    Vector3 result{};
    for (int j = 0; j < Directions; ++j) {
        float e0 = extent[r0 * Directions + j], e1 = extent[r1 * Directions + j];
        if (e0 < -0.9f) e0 = e1;
        if (e1 < -0.9f) e1 = e0;
        const float depth = e0 + f * (e1 - e0) + clearance - Vector3::Dot(point, planes[j]);
        if (depth <= 0) return {};
        if (depth < best) {
            best = depth;
            result = planes[j] * depth;
        }
    }
    return result;
}

}  // namespace devezer
