// The walking body's wardrobe, the model "WalkingOutfit": its child "Wardrobe" holds the parts the
// game clones onto the body's joints, each authored in its joint's frame.
//   - the hips' and the spine's frame: x across (+x the right side), -y the chest side, z up;
//   - a leg bone's: +z up the leg toward its parent joint, the next joint 0.421 m down -z;
//   - the ankle's: z up, -y toward the toes, the flat sole 0.075 m below the joint;
//   - a fringe corner's: -z down the strings, which start at its origin.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/Content.h"
#include "tools/assetgen/Materials.h"

namespace assetgen {

namespace {

const Matrix4x4 I = Matrix4x4::Identity();

constexpr float legBoneM = 0.421f;  // thigh and shin
constexpr float soleZ = -0.075f;    // the flat sole below the ankle

float Smooth(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3 - 2 * x);
}

// An elliptic sleeve around the z axis from z0 to z1 (z0 < z1): at height z its half-width
// across x is a(z), its half-depth b(z), centred at y = c(z).
struct Section {
    float a, b, c;
};
void Sleeve(MeshBuilder& mb, float z0, float z1, int around, int along, const std::function<Section(float)>& at) {
    mb.Surface(I, around, along, [&](float u, float v) {
        const float z = z0 + (z1 - z0) * v;
        const Section s = at(z);
        const float phi = 2 * Pi * u;
        return Vector3{s.a * std::sin(phi), s.c - s.b * std::cos(phi), z};
    });
}

// The waist garment around the hips: from the crotch up over the shirt's hem.
Mesh WaistMesh(const std::string& name, const std::string& cloth) {
    MeshBuilder mb(name);
    mb.Material(cloth).UvScale(3);
    Sleeve(mb, -0.13f, 0.085f, 36, 10, [](float z) {
        const float seat = Smooth((z + 0.13f) / 0.1f);
        return Section{0.135f + 0.039f * seat, 0.09f + 0.022f * seat, 0.012f - 0.01f * Smooth((z + 0.05f) / 0.13f)};
    });
    // The crotch, closing the garment between the legs.
    mb.Ellipsoid(At({0, 0.008f, -0.1f}), {0.1f, 0.07f, 0.04f}, 24, 10);
    // The waistband over the fitted seat: a rounded band round the waist, a seam along its lower
    // edge and the belt loops.
    auto band = [](float phi, float grow, float z) {
        const float c = std::cos(phi), s = std::sin(phi);
        // A super-ellipse of half-width 0.197 and half-depth 0.141.
        const float r = 1 / std::pow(std::pow(std::fabs(s) / 0.197f, 3.0f) + std::pow(std::fabs(c) / 0.141f, 3.0f), 1 / 3.0f);
        return Vector3{(r + grow) * s, 0.004f - (r * 0.141f / 0.141f + grow) * c, z};
    };
    mb.Surface(I, 48, 3, [&](float u, float v) { return band(2 * Pi * u, 0.0f, 0.028f + 0.045f * v); });
    mb.Surface(I, 48, 1, [&](float u, float v) { return band(2 * Pi * u, 0.0016f, 0.03f + 0.004f * v); });
    for (float phi : {0.55f, 1.45f, 2.5f, 3.1416f, 3.78f, 4.83f, 5.73f})
        mb.Surface(I, 1, 2, [&](float u, float v) { return band(phi - 0.035f + 0.07f * u, 0.003f, 0.026f + 0.05f * v); });
    return mb.Build();
}

// A trouser leg over one bone: from just below the next joint up into the joint above.
Mesh LegMesh(const std::string& name, float top, float bottom, float topRadius, float bottomRadius) {
    MeshBuilder mb(name);
    mb.Material("Trouser").UvScale(3);
    Sleeve(mb, -legBoneM - bottom, top, 20, 12, [&](float z) {
        const float t = std::clamp((z + legBoneM) / legBoneM, 0.0f, 1.0f);
        const float r = bottomRadius + (topRadius - bottomRadius) * t;
        return Section{r, r * 0.95f, 0.004f};
    });
    return mb.Build();
}

// The foot's outline in the ankle's frame, from the heel (s = 0) to the toes (s = 1): its
// half-width, the height of its top above the sole, and where it lies along -y.
struct FootRing {
    float y, halfWidth, top;
};
FootRing FootAt(float s, float grow) {
    const float ends = std::sqrt(std::max(0.0f, 1 - std::pow(std::fabs(2 * s - 1), 5.0f)));
    const float y = 0.058f + grow - (0.25f + 2 * grow) * s;
    const float width = ends * (0.031f + 0.017f * Smooth(s / 0.72f) - 0.006f * Smooth((s - 0.85f) / 0.15f)) + grow * ends;
    const float top = ends * (0.074f - 0.046f * Smooth((s - 0.3f) / 0.62f)) + grow * ends;
    return {y, width, top};
}

// A foot-shaped shell (sock or shoe upper) on a flat sole `lift` above the floor plane; the
// cross-section is a rounded box. The toes curve toward the body's centre line: side +1 for the
// right foot, -1 for the left, 0 for a straight last.
void FootShell(MeshBuilder& mb, float grow, float lift, int side) {
    mb.Surface(I, 24, 28, [&](float u, float v) {
        const FootRing r = FootAt(v, grow);
        const float phi = 2 * Pi * u;  // 0 at the sole's middle, round the outside of the foot
        const float sx = std::sin(phi), cz = -std::cos(phi);
        auto soft = [](float d) { return (d < 0 ? -1.0f : 1.0f) * std::pow(std::fabs(d), 0.55f); };
        // The big toe side lies toward the body's centre line: the toes curve inward a little.
        const float inward = -0.008f * static_cast<float>(side) * Smooth((v - 0.6f) / 0.4f);
        const float bottom = soleZ + lift;
        const float half = r.top * 0.5f;
        return Vector3{r.halfWidth * soft(sx) + inward, r.y, bottom + half + half * soft(cz)};
    });
}

Mesh SockMesh(const std::string& name, int side) {
    MeshBuilder mb(name);
    mb.Material("Knit").UvScale(6);
    FootShell(mb, 0.002f, 0.001f, side);
    // The cuff up the ankle, into the trouser leg.
    Sleeve(mb, -0.045f, 0.1f, 18, 6, [](float z) { return Section{0.036f, 0.041f, 0.004f}; });
    return mb.Build();
}

Mesh ShoeMesh() {
    MeshBuilder mb("Shoe");
    mb.Material("Shoe leather").UvScale(5);
    FootShell(mb, 0.009f, 0.006f, 0);
    // The collar round the ankle.
    mb.Tube(I, [] {
        std::vector<Vector3> ring;
        for (int i = 0; i <= 24; ++i) {
            const float phi = 2 * Pi * i / 24;
            ring.push_back({0.042f * std::sin(phi), 0.004f - 0.047f * std::cos(phi), 0.004f - 0.01f * std::cos(phi)});
        }
        return ring;
    }(), 0.005f, 8, false);
    mb.Material("Sole").UvScale(5);
    // The sole: a slab under the upper, its tread on the floor plane.
    mb.Surface(I, 16, 24, [](float u, float v) {
        const FootRing r = FootAt(v, 0.011f);
        return Vector3{r.halfWidth * (2 * u - 1), r.y, soleZ + 0.0003f};
    }, true);
    mb.Surface(I, 16, 24, [](float u, float v) {
        const FootRing r = FootAt(v, 0.011f);
        return Vector3{r.halfWidth * (1 - 2 * u), r.y, soleZ + 0.01f};
    }, true);
    return mb.Build();
}

// The laces on the instep: tied in a bow, or loose with their ends hanging at the sides.
Mesh LacesMesh(const std::string& name, bool tied) {
    MeshBuilder mb(name);
    mb.Material("Lace");
    const float instepY = -0.075f, instepZ = -0.016f;
    for (int k = 0; k < 4; ++k) {
        const float y = instepY + 0.022f * k;
        const float z = instepZ - 0.009f * k;
        mb.Tube(I, {{-0.022f, y, z - 0.004f}, {0, y - 0.004f, z + 0.004f}, {0.022f, y, z - 0.004f}}, 0.0022f, 6);
    }
    const Vector3 knot{0, instepY + 0.012f, instepZ + 0.006f};
    if (tied) {
        for (float x : {-1.0f, 1.0f}) {
            mb.Tube(I, {knot, knot + Vector3{0.018f * x, 0.006f, 0.012f}, knot + Vector3{0.034f * x, -0.004f, 0.006f},
                        knot + Vector3{0.016f * x, -0.008f, -0.002f}, knot},
                    0.0024f, 6);
            mb.Tube(I, {knot, knot + Vector3{0.01f * x, -0.018f, -0.01f}, knot + Vector3{0.016f * x, -0.03f, -0.026f}},
                    0.0022f, 6);
        }
    } else {
        for (float x : {-1.0f, 1.0f})
            mb.Tube(I, {knot, knot + Vector3{0.03f * x, 0.004f, -0.01f}, knot + Vector3{0.05f * x, 0.01f, -0.045f},
                        knot + Vector3{0.056f * x, 0.02f, -0.068f}},
                    0.0022f, 6);
    }
    return mb.Build();
}

// One fringe: a braided top wound from the corner, then the eight strings hanging apart.
Mesh FringesMesh() {
    MeshBuilder mb("Fringes");
    mb.Material("Wool").UvScale(20);
    mb.Tube(I, {{0, 0, 0.004f}, {0, 0.002f, -0.05f}, {0, 0.003f, -0.105f}}, 0.0042f, 10);
    for (int k = 0; k < 8; ++k) {
        const float a = 2 * Pi * k / 8;
        const float spread = 0.006f + 0.002f * (k % 3);
        const float length = 0.29f + 0.018f * ((k * 5) % 7) / 6.0f;
        mb.Tube(I, {{0, 0.003f, -0.1f}, {spread * std::cos(a), 0.003f + spread * std::sin(a), -0.16f},
                    {1.6f * spread * std::cos(a), 0.003f + 1.4f * spread * std::sin(a), -0.1f - length}},
                0.0011f, 5);
    }
    return mb.Build();
}

}  // namespace

void AddWalkingOutfit(Outputs& out) {
    Document doc;
    SceneBuilder b(doc);
    const int root = b.Group("WalkingOutfit");
    const int wardrobe = b.Group("Wardrobe", root);
    b.Renderer("Kippah", wardrobe, KippahMesh());
    const int shirt = b.Renderer("DayShirt", wardrobe, TorsoMesh("DayShirt", "Cotton", "EyeWhite"));
    doc.Extras(shirt)["readable"] = true;
    b.Renderer("PajamaWaist", wardrobe, WaistMesh("PajamaWaist", "Twilight"));
    b.Renderer("Waist", wardrobe, WaistMesh("Waist", "Trouser"));
    b.Renderer("Thigh", wardrobe, LegMesh("Thigh", 0.05f, 0.03f, 0.083f, 0.06f));
    b.Renderer("Shin", wardrobe, LegMesh("Shin", 0.02f, 0.035f, 0.06f, 0.052f));
    // The socks are read by the laced shoes, which fit them to their insides.
    doc.Extras(b.Renderer("Sock", wardrobe, SockMesh("Sock", 1)))["readable"] = true;
    doc.Extras(b.Renderer("SockInside", wardrobe, SockMesh("SockInside", -1)))["readable"] = true;
    b.Renderer("Shoe", wardrobe, ShoeMesh());
    b.Renderer("Bow", wardrobe, LacesMesh("Bow", true));
    b.Renderer("Loose", wardrobe, LacesMesh("Loose", false));
    const int fringes = b.Renderer("Fringes", wardrobe, FringesMesh());
    b.Shadows(fringes, "on");
    DefineUsedMaterials(doc);
    out["WalkingOutfit.glb"] = doc.WriteGlb();
}

}  // namespace assetgen
