// The props the game moves: the two-handled washing cup by the bed, the basin it stands in, the
// cup at the washstand, the towel bag on the bench, the pair of shoes before the wardrobe.
#include <cmath>

#include "tools/assetgen/Content.h"

namespace assetgen {

using namespace plan;

namespace {

const Matrix4x4 I = Matrix4x4::Identity();

// The mesh's local bounds centre, carried by a rotation: where the object must stand for its
// mesh-bounds centre to land on a point.
Vector3 BoundsCentre(const Mesh& m) {
    Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (Vector3 p : m.positions) {
        lo = Vector3::Min(lo, p);
        hi = Vector3::Max(hi, p);
    }
    return (lo + hi) * 0.5f;
}

int PlaceByBounds(SceneBuilder& b, const std::string& name, int parent, Mesh mesh, Vector3 centre, Quaternion rotation) {
    const Vector3 local = BoundsCentre(mesh);
    return b.Renderer(name, parent, std::move(mesh), centre - rotation * local, rotation);
}

}  // namespace

Mesh CupMesh(const std::string& name, const std::string& body, const std::string& handles) {
    // Authored z-up: the cup's axis is +z, its origin halfway up. The inner floor lies at
    // z = -0.0613489 and the lip at 0.066975 with an inner mouth radius of 0.0550272; the outer
    // diameter is 0.125 and the height 0.14.
    constexpr float foot = -0.0613489f, lip = 0.0669750f, mouth = 0.0550272f;
    MeshBuilder mb(name);
    const Matrix4x4 zUp = AtEuler({0, 0, 0}, {90, 0, 0});
    mb.Material(body);
    std::vector<Vector2> profile = {{0, -0.0702f},      {0.046f, -0.0702f}, {0.05f, -0.066f}, {0.055f, -0.062f},
                                    {0.0612f, -0.05f},   {0.0625f, -0.02f},  {0.0625f, 0.03f}, {0.0632f, 0.055f},
                                    {0.0628f, lip - 0.002f}, {0.061f, lip},  {mouth, lip - 0.001f},
                                    {mouth - 0.0005f, 0.03f}, {mouth - 0.002f, -0.02f}, {0.05f, foot + 0.008f},
                                    {0.043f, foot}, {0, foot}};
    mb.Lathe(zUp, profile, 48);
    mb.Material(handles);
    // A brass band under the lip, and the two handles: vertical loops whose grip bars stand
    // 0.1205 from the axis, each swung 16 degrees toward the cup's back.
    mb.Lathe(zUp, {{0.0632f, 0.046f}, {0.0642f, 0.048f}, {0.0642f, 0.058f}, {0.0632f, 0.06f}}, 48);
    for (int side : {1, -1}) {
        const float turn = 16.0f * Pi / 180;
        const Vector3 dir{side * std::cos(turn), std::sin(turn), 0};
        std::vector<Vector3> path;
        for (int i = 0; i <= 16; ++i) {
            const float t = float(i) / 16;
            const float a = Pi * t;
            const float reach = 0.058f + (0.1205f - 0.058f) * std::sin(a);
            const float z = 0.036f - 0.081f * (1 - std::cos(a)) * 0.5f;
            path.push_back(dir * reach + Vector3{0, 0, z});
        }
        mb.Tube(I, path, 0.0075f, 12);
    }
    return mb.Build();
}

Mesh BasinMesh(const std::string& name, const std::string& outside, const std::string& inside) {
    // y-up, origin halfway up; a wide bowl with a pouring lip toward +z, whose tip is the spout
    // at (0, 0.063536, 0.21).
    MeshBuilder mb(name);
    const float bottom = -0.069f, rim = 0.0635f;
    mb.Material(outside);
    mb.Lathe(I, {{0, bottom}, {0.105f, bottom}, {0.112f, bottom + 0.006f}, {0.15f, bottom + 0.04f}, {0.178f, bottom + 0.09f},
                 {0.192f, rim - 0.008f}, {0.195f, rim}},
             64);
    mb.Material(inside);
    mb.Lathe(I, {{0.195f, rim}, {0.186f, rim + 0.0005f}, {0.178f, rim - 0.01f}, {0.165f, bottom + 0.09f},
                 {0.135f, bottom + 0.04f}, {0.095f, bottom + 0.012f}, {0, bottom + 0.01f}},
             64);
    mb.Material(outside);
    // The lip: a short trough from the rim out to the spout.
    mb.Surface(I, 8, 6, [](float u, float v) {
        const float x = (u - 0.5f) * 0.07f * (1 - 0.55f * v);
        const float z = 0.18f + 0.03f * v;
        const float sag = -0.012f * (1 - 4 * (u - 0.5f) * (u - 0.5f));
        return Vector3{x, 0.0635f + sag + 0.002f * v, z};
    }, true);
    return mb.Build();
}

PropNodes BuildProps(SceneBuilder& b, const ApartmentRoots& r) {
    PropNodes p;
    const int props = b.Group("Props");
    const Quaternion zUp = Quaternion::Euler(-90, 0, 0);
    const Vector3 spine = BedModel;
    // The basin on the bedside chair's seat, the full cup standing in it (the game seats them
    // there itself at start-up; they are authored where it will put them).
    p.basin = PlaceByBounds(b, "WashBasin", props, BasinMesh("WashBasin", "wave#basin", "milk#basin"), spine + BowlOffset,
                            Quaternion::Identity());
    p.bedCup = PlaceByBounds(b, "NetilahCup", props, CupMesh("NetilahCup", "wave#cup", "brass#cup"), spine + WaitingOffset, zUp);
    p.sinkCup = PlaceByBounds(b, "WashingCup", props, CupMesh("WashingCup", "wave#cup", "brass#cup"), CleanCup,
                              Quaternion::AngleAxis(132, {0, 1, 0}) * zUp);

    // The towel bag on the bench cushion: origin at its bottom centre, the grip 0.35 above.
    {
        MeshBuilder mb("TowelBag");
        mb.Material("teal#bag").UvScale(3);
        mb.Surface(I, 32, 14, [](float u, float v) {
            const float phi = 2 * Pi * u;
            const float h = 0.26f * v;
            const float bulge = 1 + 0.08f * std::sin(Pi * v);
            const float w = (0.14f + 0.01f * v) * bulge, d = (0.05f + 0.025f * std::sin(Pi * v * 0.9f)) * bulge;
            return Vector3{w * std::sin(phi), h, d * std::cos(phi)};
        }, true);
        mb.Ellipsoid(At({0, 0.008f, 0}), {0.14f, 0.008f, 0.05f}, 24, 6);
        // The handles: two loops rising to the grip.
        for (float z : {-0.045f, 0.045f}) {
            std::vector<Vector3> path;
            for (int i = 0; i <= 18; ++i) {
                const float a = Pi * i / 18;
                path.push_back({-0.085f * std::cos(a), 0.25f + 0.092f * std::sin(a), z * (1 - 0.6f * std::sin(a))});
            }
            mb.Tube(I, path, 0.008f, 10);
        }
        mb.Material("milk#towel").UvScale(4);
        mb.Cylinder(AtEuler({-0.13f, 0.25f, 0}, {0, 0, -90}), 0.04f, 0.26f, 24);
        Mesh m = mb.Build();
        // Shape 0: the handles stretched under the bag's weight (the grip rises a little).
        m.AddShape("Stretched", [](std::size_t, Vector3 q) {
            const float k = std::clamp((q.y - 0.27f) / 0.08f, 0.0f, 1.0f);
            return Vector3{0, 0.018f * k, 0};
        });
        p.bag = b.Renderer("TowelBag", props, std::move(m), BagPlace);
    }

    // The plain pair of shoes before the wardrobe, toes toward the wardrobe.
    {
        p.shoes = b.Group("Shoes", props);
        for (int sigma : {1, -1}) {
            const Vector3 at{sigma > 0 ? -1.761f : -1.559f, 0, -0.631f};
            MeshBuilder mb(sigma > 0 ? "Right shoe" : "Left shoe");
            mb.Material("Sole");
            mb.BoxBetween(I, {-0.04f, 0, -0.2f}, {0.04f, 0.016f, 0.07f}, 0.008f);
            mb.Material("Shoe leather");
            mb.Surface(I, 24, 12, [sigma](float u, float v) {
                // Round the foot: u along (heel to toe), v around the top.
                const float z = 0.072f - 0.272f * u;
                const float a = Pi * (1 - v);
                const float w = 0.038f + 0.013f * std::sin(Pi * std::pow(u, 0.8f));
                const float h = u < 0.35f ? 0.085f - 0.02f * u : 0.075f * std::pow(std::max(0.0f, 1 - (u - 0.35f) / 0.72f), 0.5f) + 0.012f;
                return Vector3{-w * std::cos(a) + sigma * 0.004f * std::sin(Pi * u), 0.016f + h * std::sin(a), z};
            });
            b.Renderer(sigma > 0 ? "Right shoe" : "Left shoe", p.shoes, mb.Build(), at);
        }
    }
    (void)r;
    return p;
}

}  // namespace assetgen
