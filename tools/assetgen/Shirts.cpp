// The fitted shirts, the model "FittedShirts" (not placed in the scene): its "Haberdashery" holds
// the day shirt "WeekdayCotton" and the pyjama top "PipedNavy", each in the spine's frame (z up,
// -y the chest side, x across; the waistband near z 0.05, the armholes on the ellipse of the
// baked armhole rings about (+-0.19, 0, 0.46), the neck opening up to z 0.56). The sleeves are
// not part of them: the game fits them to the arms.
//
// The day shirt: a collar stand with turned-down points, a button placket, a breast pocket and
// the tail that goes into the trousers; over it the fringed undergarment, front and back panels
// joined over the shoulders with a rounded neck hole, two dark bands near its hem, whose lower
// corners carry the fringes. The pyjama top: piped collar, placket and buttons.
#include <algorithm>
#include <cmath>

#include "platform/math/MathUtil.h"
#include "tools/assetgen/Content.h"
#include "tools/assetgen/Materials.h"

namespace assetgen {

namespace {

const Matrix4x4 I = Matrix4x4::Identity();

// The torso's cross-section at height z: half-width a across x, half-depth b, centred at y = c.
struct Ring {
    float a, b, c;
};
Ring Torso(float z) {
    struct Key {
        float z, a, b, c;
    };
    static const Key keys[] = {{-0.07f, 0.16f, 0.103f, 0.006f}, {0.0f, 0.162f, 0.104f, 0.005f}, {0.1f, 0.15f, 0.1f, 0.0f},
                               {0.2f, 0.153f, 0.108f, -0.004f},  {0.3f, 0.173f, 0.117f, -0.006f}, {0.4f, 0.186f, 0.108f, 0.0f},
                               {0.455f, 0.19f, 0.096f, 0.004f},  {0.5f, 0.148f, 0.078f, 0.002f},  {0.53f, 0.092f, 0.064f, -0.008f},
                               {0.555f, 0.072f, 0.061f, -0.014f}};
    const int n = sizeof keys / sizeof keys[0];
    int k = 0;
    while (k < n - 2 && z > keys[k + 1].z) ++k;
    const float t = platform::Smooth01((z - keys[k].z) / (keys[k + 1].z - keys[k].z));
    return {keys[k].a + (keys[k + 1].a - keys[k].a) * t, keys[k].b + (keys[k + 1].b - keys[k].b) * t,
            keys[k].c + (keys[k + 1].c - keys[k].c) * t};
}

// A point of the torso's surface at height z and angle phi (0 the middle of the chest, pi/2 the
// right side), pushed out by lift.
Vector3 OnTorso(float z, float phi, float lift) {
    const Ring r = Torso(z);
    return {(r.a + lift) * std::sin(phi), r.c - (r.b + lift) * std::cos(phi), z};
}

// The chest's front at x, height z, pushed out by lift (the torso's surface seen from ahead).
Vector3 Front(float x, float z, float lift) {
    const Ring r = Torso(z);
    const float s = std::clamp(x / r.a, -0.999f, 0.999f);
    return {x, r.c - (r.b + lift) * std::sqrt(1 - s * s), z};
}

// The shirt's body, from the tail up to the neck, and its neck opening.
void ShirtBody(MeshBuilder& mb, const std::string& cloth, float bottom) {
    mb.Material(cloth).UvScale(3);
    mb.Surface(I, 40, 32, [&](float u, float v) { return OnTorso(bottom + (0.555f - bottom) * v, 2 * Pi * u, 0); });
    mb.Material("Skin");
    mb.Lathe(AtEuler({0, -0.014f, 0.548f}, {90, 0, 0}), {{0, 0.012f}, {0.06f, 0}}, 24);
}

// The button placket down the front, with its buttons, from the collar to z1.
void Placket(MeshBuilder& mb, const std::string& cloth, const std::string& button, float z1, int buttons) {
    mb.Material(cloth);
    mb.Surface(I, 2, 24, [&](float u, float v) { return Front(-0.014f + 0.028f * u, z1 + (0.532f - z1) * v, 0.0022f); });
    mb.Material(button);
    for (int i = 0; i < buttons; ++i) {
        const float z = 0.5f - (0.5f - z1 - 0.04f) * static_cast<float>(i) / std::max(1, buttons - 1);
        const Vector3 p = Front(0, z, 0.0052f);
        mb.Cylinder(At(p), 0.0056f, 0.0032f, 12);
    }
}

// The day shirt's collar: a stand round the neck and the turned-down collar over it, its points
// spread at the front.
void DayCollar(MeshBuilder& mb) {
    mb.Material("Cotton").UvScale(3);
    auto neck = [](float phi, float grow, float z) {
        return Vector3{(0.073f + grow) * std::sin(phi), -0.014f - (0.063f + grow) * std::cos(phi), z};
    };
    // The stand, open a little at the front.
    mb.Surface(I, 32, 3, [&](float u, float v) {
        const float phi = 0.16f + (2 * Pi - 0.32f) * u;
        return neck(phi, 0.002f, 0.532f + 0.03f * v - 0.006f * std::cos(phi));
    });
    // The turned-down collar: from the top of the stand down and out, longest at the points (its
    // outer face up, so it runs round the other way).
    mb.Surface(I, 36, 4, [&](float u, float v) {
        const float phi = 0.1f + (2 * Pi - 0.2f) * (1 - u);
        const float front = std::pow(std::max(0.0f, std::cos(phi)), 6.0f);
        const float drop = 0.034f + 0.03f * front;
        const float spread = 0.012f + 0.022f * front;
        const float z = 0.562f - 0.006f * std::cos(phi) - drop * v;
        return neck(phi, 0.005f + spread * v, z);
    });
}

// The breast pocket on his left, with its hem.
void Pocket(MeshBuilder& mb) {
    mb.Material("Cotton");
    mb.Surface(I, 4, 6, [](float u, float v) { return Front(-0.105f + 0.058f * u, 0.33f + 0.07f * v, 0.0025f); });
    mb.Material("EyeWhite");
    mb.Surface(I, 4, 1, [](float u, float v) { return Front(-0.105f + 0.058f * u, 0.395f + 0.006f * v, 0.0034f); });
}

// The fringed undergarment over the shirt: front and back panels over the chest and the back,
// straps over the shoulders round the neck hole, two dark bands near the hem on each panel.
void Undergarment(MeshBuilder& mb) {
    constexpr float hem = 0.06f, top = 0.47f, half = 0.168f, lift = 0.007f;
    // A panel's surface: flatter than the torso, so it hangs from the chest to its corners.
    auto panel = [&](float x, float z, float side, float extra) {
        const Ring r = Torso(z);
        const float t = std::min(1.0f, std::fabs(x) / 0.17f);
        return Vector3{x, r.c + side * (r.b + lift + extra) * (1 - 0.45f * t * t * t * t), z};
    };
    auto neckline = [&](float x) { return top - 0.06f * std::max(0.0f, 1 - (x / 0.085f) * (x / 0.085f)); };
    mb.Material("EyeWhite").UvScale(3);
    mb.Surface(I, 20, 20, [&](float u, float v) {
        const float x = -half + 2 * half * u;
        return panel(x, hem + (neckline(x) - hem) * v, -1, 0);
    });
    mb.Surface(I, 20, 20, [&](float u, float v) {
        const float x = half - 2 * half * u;
        return panel(x, hem + (top + 0.01f - hem) * v, 1, 0);
    });
    // The straps over the shoulders, from the front's top edge to the back's.
    for (float s : {-1.0f, 1.0f}) {
        mb.Surface(I, 4, 14, [&](float u, float v) {
            const float x = s * (0.085f + 0.065f * (s > 0 ? u : 1 - u));
            const float a = Pi * v;  // over the shoulder, front (0) to back (pi)
            const Ring r = Torso(0.5f);
            const float z = top + (0.512f - top - 0.04f * std::fabs(x) / 0.15f) * std::sin(a);
            const float y = r.c - std::cos(a) * (Torso(top).b + lift) * (1 - 0.45f * std::pow(std::fabs(x) / 0.17f, 4.0f));
            return Vector3{x, y, z};
        });
    }
    mb.Material("Trouser");
    for (float z0 : {0.088f, 0.106f})
        for (float side : {-1.0f, 1.0f})
            mb.Surface(I, 20, 1, [&](float u, float v) {
                const float x = -side * (-half + 2 * half * u);
                return panel(x, z0 + 0.008f * v, side, 0.0012f);
            });
}

}  // namespace

Mesh DayShirtMesh() {
    MeshBuilder mb("WeekdayCotton");
    ShirtBody(mb, "Cotton", -0.07f);
    DayCollar(mb);
    Placket(mb, "Cotton", "Button", 0.0f, 7);
    Pocket(mb);
    Undergarment(mb);
    return mb.Build();
}

Mesh PyjamaTopMesh() {
    MeshBuilder mb("PipedNavy");
    ShirtBody(mb, "Twilight", 0.0f);
    mb.Material("Lapis");
    std::vector<Vector3> collar;
    for (int i = 0; i <= 32; ++i) {
        const float phi = 2 * Pi * i / 32;
        collar.push_back({0.071f * std::sin(phi), -0.014f - 0.061f * std::cos(phi), 0.553f});
    }
    mb.Tube(I, collar, 0.004f, 8, false);
    Placket(mb, "Twilight", "Button", 0.03f, 5);
    // The piping down the placket's edge.
    mb.Material("Lapis");
    std::vector<Vector3> edge;
    for (int i = 0; i <= 10; ++i) edge.push_back(Front(0.014f, 0.52f - 0.49f * i / 10, 0.0026f));
    mb.Tube(I, edge, 0.0024f, 6);
    return mb.Build();
}

void AddFittedShirts(Outputs& out) {
    Document doc;
    SceneBuilder b(doc);
    const int root = b.Group("FittedShirts");
    const int rack = b.Group("Haberdashery", root);
    const int day = b.Renderer("WeekdayCotton", rack, DayShirtMesh());
    const int night = b.Renderer("PipedNavy", rack, PyjamaTopMesh());
    doc.Extras(day)["readable"] = true;
    doc.Extras(night)["readable"] = true;
    DefineUsedMaterials(doc);
    out["FittedShirts.glb"] = doc.WriteGlb();
}

}  // namespace assetgen
