// The laced shoes, the model "Derby": the meshes "DerbyRight" and "DerbyLeft", each a derby shoe
// with its toe cap, vamp, quarters with five pairs of brass eyelets over the tongue, heel counter
// and pull tab, lining and footbed inside the opening, welt with its stitching and outsole, and
// the laces crossed from eyelet to eyelet (their free ends are the game's own, from the lacing
// book). Material names are the shoe's part names. Each mesh is in its shoe's last frame turned
// by -90 degrees about x: a vertex (x, y, z) is the last point (x, z, -y), metres; the floor at
// z = -0.075 and the toe toward -y. The shape itself is DerbyLast.h's.
#include <cmath>

#include "tools/assetgen/Content.h"
#include "tools/assetgen/DerbyLast.h"
#include "tools/assetgen/Materials.h"

namespace assetgen {

namespace {

const Matrix4x4 I = Matrix4x4::Identity();

// Shoe millimetres into the mesh's frame.
Vector3 M(float x, float y, float z) { return {x / 1000, -z / 1000, (y - 75) / 1000}; }
Vector3 M(derby::Point p) { return M(p.x, p.y, p.z); }

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// The upper from z0 to z1 on both sides, grown by grow (negative: the lining inside).
void Upper(MeshBuilder& mb, float z0, float z1, int along, int side, float grow) {
    for (float sx : {1.0f, -1.0f})
        mb.Surface(
            I, 10, along,
            [=](float u, float v) {
                const float z = Lerp(z0, z1, v);
                return M(derby::Arch(z, u * derby::Cut(z), sx, side, grow));
            },
            true);
}

// A point of the shoe's outline at parameter u (0..1 round the shoe, from the heel along the
// +x side to the toe and back), grown by grow.
Vector3 Outline(float u, float grow, float y, int side) {
    const float sx = u < 0.5f ? 1.0f : -1.0f;
    const float s = u < 0.5f ? 2 * u : 2 - 2 * u;
    const float z = derby::Heel + (derby::Toe - derby::Heel) * (0.5f - 0.5f * std::cos(Pi * s));
    const float w = derby::HalfWidth(z);
    // Round the ends: grow along the outline's normal, which turns toward z at the heel and toe.
    const float e = z < 0 ? (z - derby::Heel) / 40 : (derby::Toe - z) / 66;
    const float end = std::clamp(e, 0.0f, 1.0f);
    const float dz = (z < 0 ? -1.0f : 1.0f) * grow * (1 - end);
    return M(derby::Centre(z, side) + sx * (w + grow * end), y, z + dz);
}

void Ring(MeshBuilder& mb, derby::Point c, float radius, float tube) {
    std::vector<Vector3> path;
    for (int i = 0; i <= 16; ++i) {
        const float a = 2 * Pi * static_cast<float>(i) / 16;
        path.push_back(M(c.x + radius * std::cos(a), c.y, c.z + radius * std::sin(a)));
    }
    mb.Tube(I, path, tube / 1000, 6, false);
}

// A lace lying over the tongue between two eyelets, arched by rise millimetres.
void Crossing(MeshBuilder& mb, derby::Point a, derby::Point b, float rise) {
    std::vector<Vector3> path;
    for (int i = 0; i <= 10; ++i) {
        const float t = static_cast<float>(i) / 10;
        const float x = Lerp(a.x, b.x, t), z = Lerp(a.z, b.z, t);
        const float y = std::max(Lerp(a.y, b.y, t), derby::Surface(x, z, 1) + 1.6f) + rise * std::sin(Pi * t);
        path.push_back(M(x, y, z));
    }
    mb.Tube(I, path, 0.0013f, 8);
}

Mesh ShoeMesh(const std::string& name, int side) {
    MeshBuilder mb(name);
    mb.UvScale(40);
    // The upper: heel counter, quarters, vamp and toe cap; the lining inside.
    mb.Material("Heel");
    Upper(mb, derby::Heel, -20, 10, side, 0);
    mb.Material("Quarter");
    Upper(mb, -20, 45, 16, side, 0);
    mb.Material("Vamp");
    Upper(mb, 45, 150, 22, side, 0);
    mb.Material("Cap");
    Upper(mb, 150, derby::Toe, 14, side, 0);
    mb.Material("Lining");
    Upper(mb, derby::Heel + 2, 60, 20, side, -2.4f);
    // The collar's binding along the top line.
    mb.Material("Quarter");
    for (float sx : {1.0f, -1.0f}) {
        std::vector<Vector3> path;
        for (int i = 0; i <= 24; ++i) {
            const float z = Lerp(derby::Heel + 0.5f, derby::Throat + 2, static_cast<float>(i) / 24);
            path.push_back(M(derby::Arch(z, derby::Cut(z), sx, side, -0.8f)));
        }
        mb.Tube(I, path, 0.0019f, 8);
    }
    // The quarters' facings over the instep, laced over the tongue.
    for (float sx : {1.0f, -1.0f})
        mb.Surface(
            I, 4, 12,
            [=](float u, float v) {
                const float z = Lerp(26, 88, v);
                const float x = derby::Centre(z, side) + sx * Lerp(7.5f, 25, u);
                return M(x, derby::Surface(x, z, side) + 1.1f, z);
            },
            true);
    // The tongue, rising out of the opening.
    mb.Material("Vamp");
    mb.Surface(
        I, 6, 14,
        [=](float u, float v) {
            const float z = Lerp(-4, 60, v);
            const float x = derby::Centre(z, side) + 11 * (2 * u - 1);
            const float rise = 12 * (1 - derby::Smooth((z + 4) / 30));
            const float y = std::max(derby::Surface(x, z, side), derby::Crown(std::max(z, 30.0f)) - 1) +
                            0.5f + rise - 1.5f * (2 * u - 1) * (2 * u - 1);
            return M(x, y, z);
        },
        true);
    // The pull tab at the back of the heel.
    mb.Material("Pull");
    mb.BoxBetween(I, M(-6, 96, derby::Heel - 2.5f), M(6, 118, derby::Heel + 0.5f), 0.001f);
    // The welt with its stitching, the outsole and the footbed.
    mb.Material("Welt");
    mb.Surface(
        I, 96, 2, [=](float u, float v) { return Outline(u, 3.2f, Lerp(11, derby::Welt, v), side); }, true);
    mb.Surface(
        I, 96, 1, [=](float u, float v) { return Outline(u, Lerp(3.2f, -1.0f, v), derby::Welt, side); },
        true);
    mb.Material("Thread");
    {
        std::vector<Vector3> path;
        for (int i = 0; i <= 96; ++i) path.push_back(Outline(static_cast<float>(i) / 96, 3.4f, 14.2f, side));
        mb.Tube(I, path, 0.0005f, 4, false);
        for (float sx : {1.0f, -1.0f}) {
            std::vector<Vector3> seam;
            for (int i = 0; i <= 12; ++i) {
                const float z = Lerp(26, 88, static_cast<float>(i) / 12);
                const float x = derby::Centre(z, side) + sx * 23.5f;
                seam.push_back(M(x, derby::Surface(x, z, side) + 1.5f, z));
            }
            mb.Tube(I, seam, 0.0004f, 4, false);
        }
    }
    mb.Material("Outsole");
    mb.Surface(
        I, 96, 2, [=](float u, float v) { return Outline(u, 3.2f, Lerp(0.2f, 11, v), side); }, true);
    mb.Surface(
        I, 8, 40,
        [=](float u, float v) {
            const float z = Lerp(derby::Heel - 3, derby::Toe + 3, v);
            const float w = derby::HalfWidth(std::clamp(z, derby::Heel, derby::Toe)) + 3.2f;
            return M(derby::Centre(z, side) + w * (2 * u - 1), 0.2f, z);
        },
        true);
    mb.Material("Footbed");
    mb.Surface(
        I, 6, 30,
        [=](float u, float v) {
            const float z = Lerp(derby::Heel + 3, derby::Toe - 8, v);
            const float w = std::max(0.0f, derby::HalfWidth(z) - 3);
            return M(derby::Centre(z, side) + w * (2 * u - 1), derby::Insole - 2, z);
        },
        true);
    // Five pairs of brass eyelets and the laces crossed between them.
    mb.Material("Brass");
    for (int k = 0; k < derby::Eyelets; ++k)
        for (float sx : {1.0f, -1.0f}) Ring(mb, derby::Eyelet(k, sx, side), 2.3f, 0.75f);
    mb.Material("Laces");
    const int bottom = derby::Eyelets - 1;
    Crossing(mb, derby::Eyelet(bottom, 1, side), derby::Eyelet(bottom, -1, side), 1.5f);
    for (int k = bottom; k >= 1; --k) {
        Crossing(mb, derby::Eyelet(k, -1, side), derby::Eyelet(k - 1, 1, side), 1.4f);
        Crossing(mb, derby::Eyelet(k, 1, side), derby::Eyelet(k - 1, -1, side), 3.2f);
    }
    return mb.Build();
}

}  // namespace

void AddDerby(Outputs& out) {
    Document doc;
    SceneBuilder b(doc);
    const int root = b.Group("Derby");
    for (int side : {1, -1}) {
        const int shoe = b.Renderer(side > 0 ? "DerbyRight" : "DerbyLeft", root,
                                    ShoeMesh(side > 0 ? "DerbyRight" : "DerbyLeft", side));
        doc.Extras(shoe)["readable"] = true;
        b.Shadows(shoe, "on");
    }
    DefineUsedMaterials(doc);
    out["Derby.glb"] = doc.WriteGlb();
}

}  // namespace assetgen
