// The garment study meshes: each garment laid out flat as seen on the study picture, built from a
// few tubes of rounded cross-section. Model frame: x across the garment (the wearer's right at
// +x), y up, z toward the viewer (the front). Sizes follow the study camera: tops stand within
// +-0.446 m, legs within +-0.55 m and socks within +-0.22 m of the origin.
//
// Per-vertex data read by the study shader:
//   colour r  side: 255 right (+x), 0 left, 128 on the centre line
//   colour g  part: 0 body, 64 sleeve or leg, 128 collar or waistband, 160 cuff or hem band,
//             192 sock foot, 255 front opening (the placket the shirt closes over)
//   colour b  fold weight: 0 at a part's root, 255 at its free end (how far the part follows
//             the side going in or out of the garment)
//   colour a  layer: 255 on the front half, 0 on the back half
//   uv0       fabric coordinates in metres (around the tube, along it)
//   uv1       (along the part 0..1, around the tube 0..1, side -1/0/+1, part number 0..6 in the
//             order of the colour codes above)
#include <cmath>
#include <functional>
#include <stdexcept>

#include "tools/bake/Recipes.h"

namespace bake {

namespace {

constexpr float Pi = 3.14159265358979f;

enum class Part { Body, Limb, Band, Cuff, Foot, Opening };

std::uint8_t PartCode(Part p) {
    switch (p) {
        case Part::Body: return 0;
        case Part::Limb: return 64;
        case Part::Band: return 128;
        case Part::Cuff: return 160;
        case Part::Foot: return 192;
        case Part::Opening: return 255;
    }
    return 0;
}

struct TubeSpec {
    std::function<Vector3(float)> centre;     // t in 0..1 along the part
    std::function<float(float)> halfWidth;    // across, in the picture plane
    std::function<float(float)> halfDepth;    // toward the viewer
    std::function<Part(float t, float x, bool front)> part;
    int side = 0;         // 0: taken from each vertex's x (a body on the centre line)
    bool folds = false;   // the part follows its side in and out of the garment
    int rows = 24, around = 24;
    float roundness = 3;  // cross-section exponent: 2 an ellipse, larger a flatter, squarer tube
};

class GarmentBuilder {
public:
    void Tube(const TubeSpec& s) {
        const std::uint32_t base = static_cast<std::uint32_t>(mesh.vertices.size());
        const int columns = s.around + 1;  // the seam column repeats column 0
        std::vector<Vector3> points;
        std::vector<Vector3> centres;
        float length = 0;
        Vector3 previous = s.centre(0);
        for (int r = 0; r < s.rows; ++r) {
            const float t = static_cast<float>(r) / static_cast<float>(s.rows - 1);
            const Vector3 c = s.centre(t);
            length += (c - previous).Magnitude();
            previous = c;
            const float dt = 1e-3f;
            Vector3 tangent = (s.centre(std::min(t + dt, 1.0f)) - s.centre(std::max(t - dt, 0.0f))).Normalized();
            const Vector3 across{tangent.y, -tangent.x, 0};  // in the picture plane, right of the path
            const float w = s.halfWidth(t), d = s.halfDepth(t);
            for (int k = 0; k < columns; ++k) {
                const float theta = 2 * Pi * static_cast<float>(k % s.around) / static_cast<float>(s.around);
                const float cs = std::cos(theta), sn = std::sin(theta);
                const float e = 2.0f / s.roundness;
                const float a = std::copysign(std::pow(std::fabs(cs), e), cs);
                const float b = std::copysign(std::pow(std::fabs(sn), e), sn);
                const Vector3 p = c + across * (w * a) + Vector3{0, 0, 1} * (d * b);
                points.push_back(p);
                centres.push_back(c);
                const bool front = sn > 1e-4f;
                const int side = s.side != 0 ? s.side : (std::fabs(p.x) < 1e-4f ? 0 : (p.x > 0 ? 1 : -1));
                GarmentVertex v;
                v.position = p;
                v.color = Color32(side > 0 ? 255 : (side < 0 ? 0 : 128), PartCode(s.part(t, p.x, front)),
                                  static_cast<std::uint8_t>(std::lround((s.folds ? t : 0.0f) * 255)),
                                  front ? 255 : (sn < -1e-4f ? 0 : 128));
                const float perimeter = Pi * (w + d);
                v.uv0 = {perimeter * static_cast<float>(k) / static_cast<float>(s.around), length};
                v.uv1 = {t, static_cast<float>(k) / static_cast<float>(s.around), static_cast<float>(side),
                         static_cast<float>(static_cast<int>(s.part(t, p.x, front)))};
                mesh.vertices.push_back(v);
            }
        }
        // Normals across the grid, pointing away from the path.
        for (int r = 0; r < s.rows; ++r)
            for (int k = 0; k < columns; ++k) {
                const int i = r * columns + k;
                const int kPrev = k == 0 ? s.around - 1 : k - 1, kNext = k == s.around ? 1 : k + 1;
                const Vector3 around = points[r * columns + kNext] - points[r * columns + kPrev];
                const Vector3 along = points[std::min(r + 1, s.rows - 1) * columns + k] -
                                      points[std::max(r - 1, 0) * columns + k];
                Vector3 n = Vector3::Cross(around, along).Normalized();
                if (Vector3::Dot(n, points[i] - centres[i]) < 0) n = -n;
                mesh.vertices[base + i].normal = n;
            }
        for (int r = 0; r + 1 < s.rows; ++r)
            for (int k = 0; k < s.around; ++k) {
                const std::uint32_t a = base + r * columns + k, b = a + 1, c = a + columns + 1, d = a + columns;
                Quad(a, b, c, d);
            }
        if (mesh.vertices.size() > 65535) throw std::length_error("a garment study mesh needs 32-bit indices");
    }

    GarmentMesh Take() { return std::move(mesh); }

private:
    // Two triangles wound so that cross(b - a, c - a) points along the vertices' normals.
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        const auto& v = mesh.vertices;
        const Vector3 n = v[a].normal + v[b].normal + v[c].normal + v[d].normal;
        const Vector3 face = Vector3::Cross(v[b].position - v[a].position, v[c].position - v[a].position);
        if (Vector3::Dot(face, n) < 0) std::swap(b, d);
        for (std::uint32_t i : {a, b, c, a, c, d}) mesh.indices.push_back(static_cast<std::uint16_t>(i));
    }

    GarmentMesh mesh;
};

float Mix(float a, float b, float t) { return a + (b - a) * t; }
float Smooth(float a, float b, float t) { return platform::Window(a, b, t); }

Vector3 Bezier(Vector3 p0, Vector3 p1, Vector3 p2, float t) {
    const float u = 1 - t;
    return p0 * (u * u) + p1 * (2 * u * t) + p2 * (t * t);
}

// A pair of socks lying side by side, feet turned outward.
GarmentMesh Socks(float cuff, float looseness) {
    GarmentBuilder g;
    for (int side : {1, -1}) {
        const float s = static_cast<float>(side);
        TubeSpec t;
        t.side = side;
        t.folds = true;
        t.roundness = 4;
        t.rows = 28;
        const Vector3 top{0.08f * s, cuff, 0}, bend{0.08f * s, -0.14f, 0}, toe{0.19f * s, -0.16f, 0};
        t.centre = [=](float u) { return Bezier(top, bend, toe, u); };
        t.halfWidth = [=](float u) { return Mix(0.042f + looseness, 0.036f, Smooth(0.1f, 0.9f, u)); };
        t.halfDepth = [=](float u) { return 0.012f + 0.004f * (1 - u); };
        t.part = [](float u, float, bool) { return u < 0.12f ? Part::Band : (u > 0.55f ? Part::Foot : Part::Limb); };
        g.Tube(t);
    }
    return g.Take();
}

// A shirt laid flat: the body, the shoulders narrowing to the neck, the collar and two sleeves.
GarmentMesh Top(bool dayShirt) {
    GarmentBuilder g;
    const float ease = dayShirt ? 0 : 0.012f;
    TubeSpec body;
    body.rows = 30;
    body.around = 32;
    body.centre = [](float t) { return Vector3{0, Mix(-0.40f, 0.31f, t), 0}; };
    body.halfWidth = [=](float t) {
        const float y = Mix(-0.40f, 0.31f, t);
        return Mix(0.185f + ease, 0.075f, Smooth(0.20f, 0.31f, y)) + 0.006f * Smooth(-0.4f, 0.05f, y);
    };
    body.halfDepth = [=](float t) {
        const float y = Mix(-0.40f, 0.31f, t);
        return Mix(0.10f + ease * 0.5f, 0.06f, Smooth(0.20f, 0.31f, y));
    };
    body.part = [=](float t, float x, bool front) {
        if (t < 0.05f) return Part::Cuff;  // the hem
        if (dayShirt && front && std::fabs(x) < 0.022f) return Part::Opening;
        return Part::Body;
    };
    g.Tube(body);

    TubeSpec collar;
    collar.rows = 6;
    collar.around = 32;
    const float collarHeight = dayShirt ? 0.05f : 0.025f;
    collar.centre = [=](float t) { return Vector3{0, 0.30f + collarHeight * t, 0}; };
    collar.halfWidth = [](float t) { return 0.074f + 0.006f * t; };
    collar.halfDepth = [](float t) { return 0.060f + 0.004f * t; };
    collar.part = [](float, float, bool) { return Part::Band; };
    g.Tube(collar);

    for (int side : {1, -1}) {
        const float s = static_cast<float>(side);
        TubeSpec sleeve;
        sleeve.side = side;
        sleeve.folds = true;
        sleeve.rows = 26;
        sleeve.around = 20;
        sleeve.roundness = 2.5f;
        const Vector3 shoulder{0.17f * s, 0.215f, 0.03f}, elbow{0.27f * s, -0.03f, 0.04f}, cuff{0.329f * s, -0.30f, 0.05f};
        sleeve.centre = [=](float t) { return Bezier(shoulder, elbow, cuff, t); };
        sleeve.halfWidth = [=](float t) { return Mix(0.070f + ease, 0.050f + ease * 0.5f, t); };
        sleeve.halfDepth = [=](float t) { return Mix(0.066f + ease, 0.060f, t); };
        sleeve.part = [](float t, float, bool) { return t > 0.9f ? Part::Cuff : Part::Limb; };
        g.Tube(sleeve);
    }
    return g.Take();
}

// Trousers laid flat: the waistband, the seat and two legs.
GarmentMesh Legs(bool trousers) {
    GarmentBuilder g;
    const float ease = trousers ? 0 : 0.015f;
    TubeSpec waist;
    waist.rows = 6;
    waist.around = 32;
    waist.roundness = 4;
    waist.centre = [](float t) { return Vector3{0, Mix(0.38f, 0.45f, t), 0}; };
    waist.halfWidth = [=](float) { return 0.18f + ease; };
    waist.halfDepth = [=](float) { return 0.09f + ease * 0.5f; };
    waist.part = [](float, float, bool) { return Part::Band; };
    g.Tube(waist);

    TubeSpec seat;
    seat.rows = 12;
    seat.around = 32;
    seat.roundness = 3;
    seat.centre = [](float t) { return Vector3{0, Mix(0.10f, 0.38f, t), 0}; };
    seat.halfWidth = [=](float t) { return Mix(0.19f, 0.18f, t) + ease; };
    seat.halfDepth = [=](float t) { return Mix(0.11f, 0.09f, t) + ease * 0.5f; };
    seat.part = [=](float, float x, bool front) {
        return trousers && front && std::fabs(x) < 0.02f ? Part::Opening : Part::Body;
    };
    g.Tube(seat);

    for (int side : {1, -1}) {
        const float s = static_cast<float>(side);
        TubeSpec leg;
        leg.side = side;
        leg.folds = true;
        leg.rows = 30;
        leg.around = 20;
        leg.roundness = 2.5f;
        const Vector3 hip{0.095f * s, 0.16f, 0}, knee{0.125f * s, -0.17f, 0}, ankle{0.147f * s, -0.50f, 0};
        leg.centre = [=](float t) { return Bezier(hip, knee, ankle, t); };
        leg.halfWidth = [=](float t) { return Mix(0.095f + ease, 0.070f + ease * 0.5f, t); };
        leg.halfDepth = [=](float t) { return Mix(0.090f + ease, 0.070f, t); };
        leg.part = [](float t, float, bool) { return t > 0.93f ? Part::Cuff : Part::Limb; };
        g.Tube(leg);
    }
    return g.Take();
}

}  // namespace

std::array<GarmentMesh, GarmentCount> BuildGarments() {
    // Sleep socks, pajama bottoms, pajama shirt, day shirt, trousers, clean socks.
    return {Socks(0.15f, 0.006f), Legs(false), Top(false), Top(true), Legs(true), Socks(0.127f, 0)};
}

}  // namespace bake
