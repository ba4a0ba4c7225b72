#pragma once
// The laced shoe's outer shape, shared by the shoe model "Derby" and the lacing book the bake
// writes for it, so that the laces come out of the model's eyelets and lie on its upper. Shoe
// millimetres: x across (+x the wearer's right), y height above the floor, z along the shoe with
// the toe toward +z; the ankle stands over z = 0, the back of the heel at z = -60, the toe at
// z = 216. Side +1 is the right shoe, -1 the left.
//
// The upper is a super-ellipse arch over the sole at each z: |x - centre|^4 / w^4 +
// (y - Welt)^4 / h^4 = 1, with w the half width and h the crown above the welt; behind the throat
// it is cut at the top line, which leaves the opening for the foot.
#include <algorithm>
#include <cmath>

namespace derby {

constexpr float Heel = -60, Toe = 216;  // the ends along z
constexpr float Welt = 16;              // where the upper meets the sole's welt
constexpr float Throat = 24;            // in front of it the upper is closed over the instep
constexpr float Insole = 29;            // the footbed
constexpr int Eyelets = 5;              // pairs

inline float Smooth(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3 - 2 * x);
}

// The toes turn a little toward the other foot.
inline float Centre(float z, int side) { return -4.0f * static_cast<float>(side) * Smooth((z - 110) / 100); }

inline float HalfWidth(float z) {
    const float w = 40 + 14 * Smooth((z + 10) / 120) - 8 * Smooth((z - 150) / 60);
    if (z < -20) {
        const float u = std::min(1.0f, (-20 - z) / 40);
        return w * std::sqrt(std::max(0.0f, 1 - u * u));
    }
    if (z > 150) {
        const float u = std::min(1.0f, (z - 150) / (Toe - 150));
        return w * std::pow(std::max(0.0f, 1 - std::pow(u, 2.4f)), 0.5f);
    }
    return w;
}

// The top of the arch over the centre line, above the floor.
inline float Crown(float z) {
    const float h = 113 - 50 * Smooth((z - 45) / 135);
    if (z <= 165) return h;
    const float u = std::min(1.0f, (z - 165) / (Toe - 165));
    return Welt + (h - Welt) * std::pow(std::max(0.0f, 1 - std::pow(u, 2.2f)), 0.45f);
}

// The top line of the quarters and the heel behind the throat.
inline float Topline(float z) { return 93 + 17 * (1 - Smooth((z + 60) / 48)) + 7 * Smooth((z + 4) / 28); }

// The arch's angle (0 at the welt, pi / 2 at the crown) where the upper ends at this z.
inline float Cut(float z) {
    const float h = Crown(z) - Welt, t = Topline(z) - Welt;
    const float open = t < h ? std::asin(std::min(1.0f, (t / h) * (t / h))) : 1.5707964f;
    return open + (1.5707964f - open) * Smooth((z - (Throat - 8)) / 14);
}

struct Point {
    float x, y, z;
};

// A point of the arch at z and angle a (0..pi/2) on the side sx (+1 toward +x), grown outward by
// grow millimetres.
inline Point Arch(float z, float a, float sx, int side, float grow = 0) {
    const float c = std::max(0.0f, std::cos(a)), s = std::max(0.0f, std::sin(a));
    return {Centre(z, side) + sx * (HalfWidth(z) + grow) * std::sqrt(c),
            Welt + (Crown(z) - Welt + grow) * std::sqrt(s), z};
}

// The height of the upper's surface over the point (x, z); the welt height off the shoe.
inline float Surface(float x, float z, int side) {
    if (z < Heel || z > Toe) return 0;
    const float w = HalfWidth(z);
    const float d = std::fabs(x - Centre(z, side)) / std::max(w, 1e-3f);
    if (d >= 1) return 0;
    return Welt + (Crown(z) - Welt) * std::pow(1 - d * d * d * d, 0.25f);
}

// Eyelet k (0 the top, by the ankle, to 4 by the toe) on the side sx.
inline Point Eyelet(int k, float sx, int side) {
    const float z = 34 + 12.0f * static_cast<float>(k);
    const float x = Centre(z, side) + sx * (15.5f - 0.6f * static_cast<float>(k));
    return {x, Surface(x, z, side) + 2.2f, z};
}

}  // namespace derby
