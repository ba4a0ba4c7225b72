// The geometric primitives every water mode builds from: rings and fluid cross-sections joined
// into tubes, film strips, drops stretched along their motion, spray, ripple rings and splash
// crowns. Normals are analytic; nothing here allocates once the lists have their room.
#include <array>
#include <cmath>

#include "platform/math/MathUtil.h"
#include "washing/WashingWater.h"

namespace devezer {

using platform::Pi;
using platform::Vector2;
using platform::Vector3;

namespace {

// Stretch and relaxation of a falling drop: water's density (kg/m³) and surface tension (N/m).
constexpr float density = 1000, tension = 0.072f;

}  // namespace

const std::array<Vector2, WashingWater::Wet>& WashingWater::CrossSection() {
    static const auto section = [] {
        std::array<Vector2, Wet> s{};
        for (int i = 0; i < Wet; ++i) s[i] = {std::cos(2 * Pi * i / Wet), std::sin(2 * Pi * i / Wet)};
        return s;
    }();
    return section;
}

const std::array<Vector3, WashingWater::FlyingDrop::Count>& WashingWater::FlyingDrop::Points() {
    static const auto points = [] {
        std::array<Vector3, Count> p{};
        p[0] = {0, 0, -1};
        for (int b = 0; b < 10; ++b) {
            const float phi = (b + 1) * Pi / Bands;
            for (int i = 0; i < Across; ++i) {
                const float theta = 2 * Pi * i / Across;
                p[1 + Across * b + i] = {std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta), -std::cos(phi)};
            }
        }
        p[Count - 1] = {0, 0, 1};
        return p;
    }();
    return points;
}

const std::array<int, 1320>& WashingWater::FlyingDrop::Faces() {
    static const auto faces = [] {
        std::array<int, 1320> f{};
        int n = 0;
        auto triangle = [&](int a, int b, int c) {
            f[n++] = a;
            f[n++] = b;
            f[n++] = c;
        };
        for (int b = 0; b < 10; ++b)
            for (int i = 0; i < Across; ++i) {
                const int h = 1 + Across * b + i, l = 1 + Across * b + (i + 1) % Across;
                const int o = h + Across, m = l + Across;
                if (b == 0) triangle(0, l, h);
                if (b < 9) {
                    triangle(h, l, o);
                    triangle(o, l, m);
                } else {
                    triangle(h, l, Count - 1);
                }
            }
        return f;
    }();
    return faces;
}

void WashingWater::Bridge(int start, int i) {
    const int p = start - Sides, j = (i + 1) % Sides;
    Quad(p + i, p + j, start + i, start + j);
}

void WashingWater::Connect(int start, int i) {
    const int p = start - Wet, j = (i + 1) % Wet;
    Quad(p + i, p + j, start + i, start + j);
}

void WashingWater::Join(int start, int n) {
    const std::size_t first = indices.size();
    indices.resize(first + 6 * static_cast<std::size_t>(n));
    int* index = indices.data() + first;
    const int p = start - n;
    for (int i = 0; i < n; ++i, index += 6) {
        const int j = i + 1 < n ? i + 1 : 0;
        index[0] = p + i, index[1] = p + j, index[2] = start + i;
        index[3] = start + i, index[4] = p + j, index[5] = start + j;
    }
}

void WashingWater::Ring(Vector3 at, Vector3 axis, float radius, bool join, bool horizontal, float lobe, int type,
                        float phase, float ripple) {
    const Vector3 reference = horizontal ? up : (std::fabs(axis.z) < 0.98f ? forward : right);
    const Vector3 e1 = Vector3::Cross(axis, reference).Normalized();
    const Vector3 e2 = Vector3::Cross(axis, e1);
    const float code = horizontal ? 3.0f : static_cast<float>(type);
    const int start = Grow(Sides);
    Vector3* point = points.data() + start;
    Vector3* normal = normals.data() + start;
    Vector2* kinds = kind.data() + start;
    for (int i = 0; i < Sides; ++i) {
        const float c = circle[i].x, s = circle[i].y;
        float t = 0, u = 0;
        if (ripple > 0) {
            const float v = 2 * Pi * i / Sides;
            const float w = std::cos(0.57f * phase + 2 * v), b = std::sin(4 * v - phase + 0.51f),
                        k = std::sin(3 * phase + 5 * v);
            t = ripple * (0.199f * w + 0.076f * b + 0.035f * k);
            u = 0.144f * ripple * (w - b);
        }
        const Vector3 out = e1 * c + e2 * s;
        point[i] = at + out * (radius * (1 + t));
        normal[i] = (out + axis * (u + lobe)).Normalized();
        kinds[i] = {code, radius};
    }
    if (join) Join(start, Sides);
}

namespace {

// The cross-section's cos θ and sin θ with cos 2θ, sin 2θ, cos 3θ and sin 3θ made from them.
struct Harmonics {
    float c, s, cos2, sin2, cos3, sin3;
};

const std::array<Harmonics, WashingWater::Wet>& SectionHarmonics() {
    static const auto table = [] {
        std::array<Harmonics, WashingWater::Wet> t{};
        const auto& section = WashingWater::CrossSection();
        for (int i = 0; i < WashingWater::Wet; ++i) {
            const float c = section[i].x, s = section[i].y;
            t[i] = {c, s, c * c - s * s, 2 * s * c, 4 * c * c * c - 3 * c, 3 * s - 4 * s * s * s};
        }
        return t;
    }();
    return table;
}

}  // namespace

void WashingWater::FluidRing(Vector3 at, Vector3 axis, Vector3 guide, float span, float depth, float elapsed, bool link,
                             float wave) {
    const Vector3 g = Vector3::ProjectOnPlane(guide, axis).Normalized();
    const Vector3 h = Vector3::Cross(axis, g);
    // cos(2θ + 50e) and sin(3θ - 67e) from the section's cos θ and sin θ.
    const float c50 = std::cos(50 * elapsed), s50 = std::sin(50 * elapsed);
    const float c67 = std::cos(67 * elapsed), s67 = std::sin(67 * elapsed);
    const auto& section = SectionHarmonics();
    const int start = Grow(Wet);
    Vector3* point = points.data() + start;
    Vector3* normal = normals.data() + start;
    Vector2* code = kind.data() + start;
    for (int i = 0; i < Wet; ++i) {
        const auto [c, s, cos2, sin2, cos3, sin3] = section[i];
        const float a = cos2 * c50 - sin2 * s50;   // cos(2θ + 50e)
        const float b = sin3 * c67 - cos3 * s67;   // sin(3θ - 67e)
        const float d = cos3 * c67 + sin3 * s67;   // cos(3θ - 67e)
        const float k = 1 + wave * (0.133f * a + 0.071f * b);
        normal[i] = ((g * (depth * c) + h * (span * s)).Normalized() + axis * (0.116f * wave * d)).Normalized();
        point[i] = at + (g * (span * c) + h * (depth * s)) * k;
        code[i] = {1, depth};
    }
    if (link) Join(start, Wet);
}

void WashingWater::Film(Vector3 at, Vector3 axis, Vector3 across, float span, float depth, float u, float age, bool join) {
    const Vector3 n = Vector3::Cross(across, axis).Normalized();
    const float e = 5 * u + 77 * age;
    const float f = std::sin(0.63f * e);
    const int start = Count();
    for (int i = 0; i < Sides; ++i) {
        const float g = 2.0f * i / 13 - 1;
        const float h = std::sin(1.26f * e + 7 * g) + 0.61f * std::sin(0.67f * u + 16 * g - e);
        const float r = std::sin((3 * g + 5) * u - 1.46f * e);
        Vector3 normal = (n + across * (0.472f * g + 0.227f * h) + axis * (0.293f * r)).Normalized();
        if (normal.SqrMagnitude() <= 0.01f) normal = up;
        const Vector3 p = at + across * (span * (g + 0.13f * f + 0.083f * g * g * h)) +
                          n * (depth * (0.61f - 0.77f * g * g + 0.19f * h + 0.205f * r)) +
                          axis * (0.71f * depth * g * g * r);
        Append(p, normal, {4 + g * g + 0.17f * u, depth});
        if (join && i < Sides - 1) Bridge(start, i);
    }
}

void WashingWater::Bead(Vector3 at, Vector3 motion, float radius, float age) {
    if (radius < 0.000012f) return;
    const float speed = motion.Magnitude();
    const Vector3 d = speed > 0.00001f ? motion / speed : down;
    const Vector3 reference = std::fabs(d.z) < 0.98f ? forward : right;
    const Vector3 e1 = Vector3::Cross(d, reference).Normalized();
    const Vector3 e2 = Vector3::Cross(d, e1);
    // Stretched along its motion when released fast, relaxing to a sphere over a few τ.
    const float tau = std::max(0.006f, 5 * std::sqrt(density * radius * radius * radius / tension));
    const float stretch = 1 + std::min(0.42f, 0.21f + 0.11f * speed) * std::exp(-age / tau);
    const float narrow = 1 / std::sqrt(stretch), flat = narrow / stretch;
    const auto& sphere = FlyingDrop::Points();
    const int start = Grow(FlyingDrop::Count);
    Vector3* point = points.data() + start;
    Vector3* normal = normals.data() + start;
    Vector2* code = kind.data() + start;
    // The sphere's points come in bands of one height: what depends on the height alone is
    // worked out once a band.
    float height = 0, length = 0;
    Vector3 along{}, bend{};
    for (int i = 0; i < FlyingDrop::Count; ++i) {
        const Vector3 q = sphere[i];
        if (i == 0 || q.z != height) {
            height = q.z;
            // e1, e2 and d are orthonormal and q a unit vector: the normal's length is known.
            length = std::sqrt(1 + (flat * flat - 1) * q.z * q.z);
            along = d * (stretch * q.z);
            bend = d * (flat * q.z);
        }
        const Vector3 side = e1 * q.x + e2 * q.y;
        point[i] = at + (side * narrow + along) * radius;
        normal[i] = (side + bend) / length;
        code[i] = {2, radius};
    }
    const auto& faces = FlyingDrop::Faces();
    const std::size_t first = indices.size();
    indices.resize(first + faces.size());
    int* index = indices.data() + first;
    for (std::size_t k = 0; k < faces.size(); ++k) index[k] = start + faces[k];
}

void WashingWater::Spray(float t, float running, Vector3 origin, bool large) {
    for (int i = 0; i < 8; ++i) {
        const float theta = 2.4f * i;
        const float scale = large ? 1.45f : 1.0f;
        const Vector3 v = Vector3{0.29f * std::sin(theta), 0.39f + 0.06f * (i % 4), 0.29f * std::cos(theta)} * scale;
        const float hop = 2 * v.y / Gravity;
        const float start = hop * i / 8;
        if (t < start) continue;
        const float a = platform::Clamp(std::fmod(t - start, hop), 0.0f, hop);
        if (t - a > running) continue;  // this hop began after the water stopped
        Bead(origin + v * a + down * (0.5f * Gravity * a * a), v - up * (Gravity * a), large ? 0.0037f : 0.00171f, a);
    }
}

void WashingWater::Ripple(Vector3 origin, float t, float running) {
    const float a = platform::Clamp(std::fmod(t, 0.19f), 0.0f, 0.19f);
    if (running < t - a) return;  // this ripple started after the water stopped
    const float ring = 0.012f + 0.26f * a;
    const float tube = 0.00122f * (1 - a / 0.19f);
    for (int i = 0; i <= 20; ++i) {
        const float c = std::cos(0.1f * Pi * i), s = std::sin(0.1f * Pi * i);
        Ring(origin + Vector3{ring * c, 0, ring * s}, {-s, 0, c}, tube, i > 0, true, 0, 1, 0, 0);
    }
}

void WashingWater::Crown(Vector3 surfacePoint, float time, float span, int side) {
    const float period = side > 0 ? 0.081f : 0.073f;
    const float a = time / period;
    const float f = a - std::floor(a);
    const float x = platform::Clamp(time - 0.08f * f, 0.0f, span) / span;
    const float flow = 6 * x * (1 - x) / span;
    if (flow < 0.003f) return;
    const float amplitude = std::sin(Pi * f) * std::sqrt(flow * span);
    const float spin = a * static_cast<float>(side);
    const float base = 0.0042f + 0.009f * f;
    for (int level = 0; level < 5; ++level) {
        const float o = 0.25f * level;
        const float q = base + 0.0031f * o + 0.006f * (o - 0.53f) * (o - 0.53f);
        const float tilt = 0.53f - 0.66f * o;
        const int start = Count();
        for (int j = 0; j < Sides; ++j) {
            const float c = circle[j].x, s = circle[j].y;
            const float w = std::sin(spin + 3.87f * j);
            const float height = amplitude * o * 0.0088f * (0.48f * w + 0.7f) - 0.0018f;
            Append(surfacePoint + Vector3{q * c, height, q * s}, (Vector3{c, 0, s} + up * tilt).Normalized(), {4, 0.002f});
            if (level > 0) Bridge(start, j);
        }
    }
}

}  // namespace devezer
