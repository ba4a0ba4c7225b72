// The surfaces the run-off meets: the bedside basin's glaze around the receiver (component
// space) and the sink china around the drain (world space, an elliptic bowl of piecewise linear
// profile).
#include <cmath>

#include "platform/core/Transform.h"
#include "platform/math/MathUtil.h"
#include "washing/WashingWater.h"
#include "washing/WaterSection.h"

namespace devezer {

using platform::Vector3;

namespace {

// Above these heights nothing is near the glaze or the china (component space over the
// receiver, world space).
constexpr float overGlaze = 0.072f;
constexpr float overChina = 0.973f;

// The china's profile: from each elliptic distance on (the boundary belongs to the lower row),
// its height over the drain and slope.
struct Rise {
    float from, height, slope;
};
constexpr Rise china[] = {{0.053f, 0.013f, 0.17142858f},
                          {0.123f, 0.025f, 0.42028984f},
                          {0.192f, 0.054f, 0.9090909f},
                          {0.225f, 0.084f, 2.2352939f}};
constexpr float chinaRim = 0.242f, rimHeight = 0.122f;

}  // namespace

float WashingWater::SurfaceY(Vector3 point, float level) const {
    const float d = std::hypot(point.x - receiver.x, point.z - receiver.z);
    return std::max(level, receiver.y + WaterSection::BowlHeight(d));
}

void WashingWater::MeetGlaze(int first, float pool) {
    for (std::size_t k = static_cast<std::size_t>(std::max(first, 0)); k < points.size(); ++k) {
        Vector3& v = points[k];
        if (v.y > receiver.y + overGlaze) continue;
        const float g = SurfaceY(v, pool - 0.0013f) + 0.00027f;
        if (v.y < g) v.y = g;
    }
}

float WashingWater::Radius(Vector3 p) {
    const float x = p.x - waste.x, z = (p.z - waste.z) / aspect;
    return std::sqrt(x * x + z * z);
}

float WashingWater::Height(float r, float& slope) {
    if (r > chinaRim) {
        slope = 0;
        return waste.y + rimHeight;
    }
    for (int i = 3; i >= 0; --i)
        if (r > china[i].from) {
            slope = china[i].slope;
            return waste.y + china[i].height + (r - china[i].from) * slope;
        }
    slope = 0.030303031f;
    return waste.y + 0.012f + std::max(r - 0.02f, 0.0f) * slope;
}

Vector3 WashingWater::ChinaGradient(Vector3 p, float r, float slope) {
    const float q = std::max(r, 0.001f);
    return {slope * (waste.x - p.x) / q, 1, slope * (waste.z - p.z) / (aspect * aspect * q)};
}

void WashingWater::MeetChina(int first) {
    const platform::Matrix4x4& toWorld = GetTransform().LocalToWorldMatrix();
    const platform::Matrix4x4 toLocal = toWorld.Inverse();
    const float* m = toWorld.m;
    for (std::size_t k = static_cast<std::size_t>(std::max(first, 0)); k < points.size(); ++k) {
        const Vector3 q = points[k];
        // The world height alone first (as MultiplyPoint3x4 works it out): most of the water is
        // well above the china.
        if (m[1] * q.x + m[5] * q.y + m[9] * q.z + m[13] > overChina) continue;
        Vector3 p = toWorld.MultiplyPoint3x4(q);
        float r = Radius(p), slope = 0;
        float e = Height(r, slope) + 0.00033f - p.y;
        if (e <= 0) continue;
        // Up to three steps along the china's normal, then lifted by what is left.
        for (int step = 0; step < 3 && e > 0.00001f; ++step) {
            const Vector3 n = ChinaGradient(p, r, slope);
            const float along = e / (n.x * n.x + 1 + n.z * n.z);
            p += Vector3{n.x, 1, n.z} * along;
            r = Radius(p);
            e = Height(r, slope) + 0.00033f - p.y;
        }
        p.y += std::max(e, 0.0f);
        points[k] = toLocal.MultiplyPoint3x4(p);
    }
}

}  // namespace devezer
