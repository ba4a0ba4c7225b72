#include "character/ApartmentFloor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/math/MathUtil.h"

namespace devezer {

using platform::Vector3;
using platform::Vector4;

const std::array<Vector4, 15> ApartmentFloor::Leather = {{
    {0.012f, 0, -0.073f, 0},
    {0.036f, 0, -0.057f, 0},
    {0.04f, 0, -0.045f, 0},
    {0.043f, 0, -0.039f, 0},
    {0.044f, 0, -0.031f, 0},
    {0.044f, 0, -0.021f, 0},
    {0.044f, 0, 0.021f, 0.001f},
    {0.05f, 0.0003f, 0.093f, 0.002f},
    {0.055f, -0.00028f, 0.109f, 0},
    {0.056f, -0.00028f, 0.119f, -0.001f},
    {0.055f, -0.00028f, 0.14f, -0.0047f},
    {0.053f, 0.00145f, 0.157f, -0.007f},
    {0.048f, 0.0048f, 0.173f, -0.009f},
    {0.037f, 0.0083f, 0.19f, -0.012f},
    {0.016f, 0.0101f, 0.201f, -0.013f},
}};

const std::array<Vector4, 18> ApartmentFloor::Knit = {{
    {0.007f, 0.0119f, -0.053f, 0},
    {0.007f, 0.0048f, -0.0424f, 0},
    {0.009f, 0.00186f, -0.0261f, 0},
    {0.011f, 0.001f, -0.013f, 0.002f},
    {0.012f, 0.001f, 0.006f, 0.003f},
    {0.012f, 0.00154f, 0.0183f, 0.004f},
    {0.011f, 0.0034f, 0.038f, 0.005f},
    {0.013f, 0.0029f, 0.062f, 0.004f},
    {0.014f, 0.0013f, 0.0787f, 0.003f},
    {0.014f, 0.001f, 0.0888f, 0.001f},
    {0.017f, 0.001f, 0.103f, 0},
    {0.019f, 0.00158f, 0.1219f, -0.0013f},
    {0.019f, 0.0027f, 0.139f, -0.0032f},
    {0.019f, 0.00388f, 0.149f, -0.0042f},
    {0.018f, 0.00575f, 0.1586f, -0.005f},
    {0.017f, 0.00788f, 0.167f, -0.0058f},
    {0.015f, 0.0119f, 0.178f, -0.009f},
    {0.013f, 0.0159f, 0.187f, -0.011f},
}};

namespace {
using platform::Smooth01;

// The heights of the fixed features, metres.
constexpr float bedroomSillM = 0.01404f, bathSillM = 0.01504f, raisedFloorM = 0.01304f;
constexpr float ankleM = 0.075f;        // the ankle above a flat sole
constexpr float leatherExtraM = 0.00013f;  // a shoe's sole sits this much lower

// The tile grid on the raised floor: crossings at x = -5.57 + 0.25 i, z = -3.051 + 0.246 j.
constexpr float tileX0 = -5.57f, tileZ0 = -3.051f, tileStepX = 0.25f, tileStepZ = 0.246f;

float Plateau(Vector3 at, float cx, float cz, float hx, float hz) {
    return ApartmentFloor::Sill(std::fabs(at.x - cx) - hx, std::fabs(at.z - cz) - hz);
}

// A raised diamond around a tile crossing: full within t < 0, gone from 15.9 mm outside.
float Dot(float t) { return Smooth01(1.02f - 64 * std::max(t, -1.0f)); }

// The integer nearest to v, halves to the even one, within lo..hi.
int Nearest(float v, int lo, int hi) { return std::clamp(static_cast<int>(std::nearbyint(v)), lo, hi); }
}  // namespace

float ApartmentFloor::Edge(float x, float z) { return Smooth01(0.96f - 50 * std::max(x, z)); }

float ApartmentFloor::Sill(float across, float along) { return Smooth01(1.02f - 64 * std::max(across, along)); }

float ApartmentFloor::Woven(float x, float z, float w, float d, float h, float tails) {
    if (std::fabs(x) > w + tails + 0.027f || std::fabs(z) > d + 0.027f) return 0;
    const float a = 0.5f * x / w + 0.5f, b = 0.5f * z / d + 0.5f;
    // Wavy edges.
    const float cx = x - 0.0022f * std::sin(7 * a + 15 * b) - 0.0008f * std::sin(0.3f * a + 56 * b);
    const float cz = z - 0.0034f * std::sin(12 * a + 5 * b) - 0.0011f * std::cos(47 * a + 4 * b);
    const float m = std::max(std::fabs(cx) / w, std::fabs(cz) / d);
    float pile = h * (1 + 0.029f * std::sin(16 * x + 35 * z) + 0.023f * std::sin(9 * x - 14 * z));
    if (m <= 0.84f) return pile;
    // The border: fuller at the corners, with a bound edge.
    pile += h * (0.227f * std::pow(std::min(std::fabs(cx * cz / (w * d)), 1.0f), 10.0f) +
                 0.105f * std::pow(std::min(m, 1.0f), 21.0f) * std::sin(17 * x + 13 * z));
    const float binding = 0.00126f * platform::Window(0.984f, 1, m);
    const float ex = std::fabs(cx) - w, ez = std::fabs(cz) - d;
    const float t = tails > 0 ? 0.00255f * Edge(ex - tails + 0.003f, ez + 0.003f) : 0.0f;
    return t + Edge(ex, ez) * (pile + binding - t);
}

float ApartmentFloor::Weave(Vector3 at) {
    const float x = at.x, z = at.z;
    if (x > -2.32f) return Woven(x + 0.0565f, z - 0.75f, 1.445f, 0.8145f, 0.0091f, 0.054f);
    if (z > 0.46f && x > -6.47f) return Woven(x + 4.954f, z - 1.378f, 1.415f, 0.8135f, 0.011f, 0.057f);
    // The door mat lies turned: its length along z.
    if (x < -8.02f) return Woven(z - 0.02f, -(x + 8.491f), 0.5565f, 0.3565f, 0.013f, 0);
    if (z > -0.894f) return Woven(x + 5.1f, z + 0.055f, 0.656f, 0.3035f, 0.0082f, 0.038f);
    return 0;
}

bool ApartmentFloor::Textile(Vector3 at) { return Weave(at) > 0.002f; }

bool ApartmentFloor::Tile(Vector3 at) { return -5.824f < at.x && at.x < -2.57f && at.z < -1.079f; }

float ApartmentFloor::Height(Vector3 at, bool fine) {
    const float x = at.x, z = at.z;
    if (-2.618f < x && x < -2.362f && z > 0.4f) return bedroomSillM * Plateau(at, -2.49f, 1.05f, 0.1015f, 0.6135f);
    if (z > -0.894f) return Weave(at);
    const float s = z > -1.138f ? bathSillM * Plateau(at, -3.58f, -1.015f, 0.472f, 0.0905f) : 0.0f;
    if (z > -1.056f) return s;
    const float raised = Plateau(at, -4.195f, -2.19f, 1.625f, 1.111f);
    float c = raisedFloorM;
    if (fine && raised > 0) {
        const int i = Nearest((x - tileX0) / tileStepX, 0, 11);
        const int j = Nearest((z - tileZ0) / tileStepZ, 0, 7);
        const float l = std::fabs(x - tileX0 - tileStepX * i) + std::fabs(z - tileZ0 - tileStepZ * j);
        if (l < 0.064f) c = raisedFloorM + 0.002f * (Dot(l - 0.045f) + Dot(l - 0.026f));
    }
    return std::max(s, c * raised);
}

Vector3 ApartmentFloor::Support(Vector3 at, Vector3 forward) {
    const float behind = Height(at - forward * 0.039f, false), ahead = Height(at + forward * 0.117f, false);
    return (Vector3::Up() + forward * (5.7f * (behind - ahead))).Normalized();
}

float ApartmentFloor::Sole(Vector3 origin, platform::Quaternion foot, int side, bool shod, float& level) {
    const Vector3 up = foot * Vector3::Up(), forward = foot * Vector3::Forward(), right = foot * Vector3::Right();
    const float sign = static_cast<float>(side);
    level = std::numeric_limits<float>::lowest();
    float best = std::numeric_limits<float>::lowest();
    auto station = [&](const Vector4& row) {
        const Vector3 o = up * (row.y - ankleM) + forward * row.z + right * (sign * row.w);
        const Vector3 p = origin + o;
        const Vector3 across = right * (sign * row.x);
        const float g = across.y, e = o.y;
        level = std::max(level, std::fabs(g) - e);
        best = std::max(best, std::max({Height(p, true), Height(p + across, true) - g, Height(p - across, true) + g}) - e);
    };
    if (shod) {
        for (const Vector4& row : Leather) station(row);
        level += leatherExtraM;
        best += leatherExtraM;
    } else {
        for (const Vector4& row : Knit) station(row);
    }
    return best;
}

float ApartmentFloor::Sole(Vector3 origin, platform::Quaternion foot, int side, bool shod) {
    float level = 0;
    return Sole(origin, foot, side, shod, level);
}

}  // namespace devezer
