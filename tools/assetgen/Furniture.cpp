// The furniture of every room: bedroom (bed, pillows, wardrobe, dressing chair, clock, print,
// curtains), hall (washstand with its sink, tap, towel rail and mirror frame; sitting corner),
// study and entry (desk, shelves, clock, bench and cushion, front door and its case), kitchen,
// and the bathroom suite (tiles, vanity, shower, lavatory, doors, screen).
#include <cmath>

#include "tools/assetgen/Content.h"

namespace assetgen {

using namespace plan;

namespace {

const Matrix4x4 I = Matrix4x4::Identity();

void Legs(MeshBuilder& mb, Vector3 centre, float dx, float dz, float height, float radius) {
    for (int i : {-1, 1})
        for (int j : {-1, 1}) mb.Cylinder(At(centre + Vector3{dx * i, 0, dz * j}), radius, height, 12);
}

// A soft pillow of half sizes (a, b, c): a rounded slab, fullest in the middle.
Vector3 PillowPoint(float u, float v, Vector3 half) {
    const float theta = Pi * v, phi = 2 * Pi * u;
    const float dy = -std::cos(theta);
    const float s = std::sin(theta);
    const float dx = s * std::sin(phi), dz = s * std::cos(phi);
    auto soft = [](float d) { return (d < 0 ? -1.0f : 1.0f) * std::pow(std::fabs(d), 0.45f); };
    const float x = half.x * soft(dx), z = half.z * soft(dz);
    const float edge = (x * x) / (half.x * half.x) * 0.6f + (z * z) / (half.z * half.z) * 0.6f;
    return {x, half.y * dy * std::max(0.12f, 1.0f - edge), z};
}

// A shelf of books between x0 and x1 standing on y, spines facing +z (or -z when turned).
void Books(MeshBuilder& mb, const Matrix4x4& at, float x0, float x1, float y, float depth, int seed) {
    // Leather bindings by the dye names the finishes know; their tooling is laid per book.
    static const char* colours[] = {"red#book", "navy#book", "pine#book", "coffee#book", "brick#book", "navy#book"};
    float x = x0;
    int k = seed;
    while (x < x1 - 0.02f) {
        const float w = 0.018f + 0.012f * ((k * 7) % 5) / 4.0f;
        const float h = 0.19f + 0.05f * ((k * 3) % 4) / 3.0f;
        if (x + w > x1) break;
        mb.Material(colours[k % 6]).UvScale(5);
        mb.BoxBetween(at, {x, y, -depth * 0.5f}, {x + w, y + h, depth * 0.5f});
        x += w + 0.002f;
        ++k;
    }
}

// A round wall clock facing local +z: rim, face and the twelve marks. The hands are separate.
Mesh ClockMesh(const std::string& name) {
    MeshBuilder mb(name);
    mb.Material("oak trim");
    mb.Cylinder(AtEuler({0, 0, 0}, {90, 0, 0}), 0.155f, 0.04f, 48);
    mb.Material("clock face");
    mb.Cylinder(AtEuler({0, 0, 0.0405f}, {90, 0, 0}), 0.135f, 0.001f, 48);
    mb.Material("clock hand");
    for (int i = 0; i < 12; ++i) {
        const float a = i * 30.0f;
        const float len = i % 3 == 0 ? 0.022f : 0.012f;
        const Matrix4x4 m = At({0, 0, 0.042f}, Quaternion::Euler(0, 0, -a));
        mb.BoxBetween(m, {-0.003f, 0.118f - len, 0}, {0.003f, 0.118f, 0.002f});
    }
    return mb.Build();
}

Mesh HandOfClock(const std::string& name, float length, float width) {
    MeshBuilder mb(name);
    mb.Material("clock hand");
    mb.BoxBetween(I, {-width * 0.5f, -0.018f, 0}, {width * 0.5f, length, 0.002f});
    return mb.Build();
}

// Clock hands at `centre`, resting at twelve; the face looks along `facing` (+z or -z).
void Clock(SceneBuilder& b, int parent, const std::string& prefix, Vector3 centre, bool facesBack) {
    const Quaternion face = facesBack ? Quaternion::Euler(0, 180, 0) : Quaternion::Identity();
    b.Renderer(prefix + " clock", parent, ClockMesh(prefix + " clock"), centre, face);
    const float out = facesBack ? -1.0f : 1.0f;
    struct HandSpec {
        const char* name;
        float length, width, lift;
    };
    for (const HandSpec& h : {HandSpec{"Hour", 0.072f, 0.008f, 0.044f}, HandSpec{"Minute", 0.104f, 0.006f, 0.047f},
                              HandSpec{"Second", 0.112f, 0.002f, 0.050f}}) {
        // The hands lie in front of the face and turn about world z, so their own frame stays
        // world-aligned, pointing up to twelve.
        Mesh m = HandOfClock(prefix + h.name, h.length, h.width);
        const int n = b.Renderer(prefix + h.name, parent, std::move(m), centre + Vector3{0, 0, out * h.lift});
        b.Shadows(n, "off");
    }
}

}  // namespace

Mesh SiddurBindingMesh(const std::string& name) {
    MeshBuilder mb(name);
    mb.Material("leather");
    mb.BoxBetween(I, {-7.2f - 0.212f, DeskTop, 2.718f}, {-7.2f + 0.212f, DeskTop + 0.012f, 3.01f}, 0.004f);
    mb.BoxBetween(I, {-7.2f - 0.012f, DeskTop, 2.718f}, {-7.2f + 0.012f, DeskTop + 0.02f, 3.01f}, 0.006f);
    mb.Material("page");
    for (float side : {-1.0f, 1.0f})
        mb.BoxBetween(I, {-7.2f + side * 0.01f - (side < 0 ? 0.19f : 0), DeskTop + 0.012f, 2.735f},
                      {-7.2f + side * 0.01f + (side > 0 ? 0.19f : 0), 0.862f, 2.993f});
    return mb.Build();
}

Mesh SiddurPagesMesh(const std::string& name) {
    // The open pages exactly as the reading code computes their surface: u from -1 to 1 across
    // both pages (spine at x = -7.2), v from the reader's edge; texture u 0..1 across the spread.
    MeshBuilder mb(name);
    mb.Material("page#printed");
    mb.Surface(I, 64, 24, [](float su, float v) {
        const float u = 2 * su - 1;
        const float a = std::fabs(u);
        const float y = 0.865f + 0.013f * a + 0.021f * std::pow(std::max(std::sin(Pi * a), 0.0f), 0.81f) +
                        0.003f * a * a * std::cos(1.41f * Pi * v + u);
        return Vector3{0.198f * u - 7.2f, y, 0.268f * v + 2.73f};
    });
    Mesh m = mb.Build();
    // u runs along x and v along z, so cross(du, dv) points down; turn the faces up.
    for (SubMesh& s : m.subMeshes)
        for (std::size_t k = 0; k + 2 < s.indices.size(); k += 3) std::swap(s.indices[k + 1], s.indices[k + 2]);
    for (Vector3& nrm : m.normals) nrm = -nrm;
    return m;
}

Mesh BedMesh(const std::string& name, const std::string& top) {
    MeshBuilder mb(name);
    const float cx = (MattressWest + MattressEast) * 0.5f, cz = (MattressHead + MattressFoot) * 0.5f;
    mb.Material("walnut").UvScale(1.5f);
    // A low platform frame on turned legs, with a panelled headboard.
    mb.BoxBetween(I, {MattressWest - 0.04f, 0.2f, MattressHead - 0.01f}, {MattressEast + 0.04f, 0.37f, MattressFoot + 0.03f}, 0.012f);
    Legs(mb, {cx, 0, cz}, 0.5f + 0.005f, (MattressFoot - MattressHead) * 0.5f - 0.01f, 0.2f, 0.028f);
    mb.BoxBetween(I, {MattressWest - 0.07f, 0.2f, -1.848f}, {MattressEast + 0.07f, 1.0f, -1.805f}, 0.014f);
    mb.Cylinder(AtEuler({MattressWest - 0.08f, 1.02f, -1.826f}, {0, 0, -90}), 0.03f, 1.16f, 16);
    for (float x : {MattressWest - 0.07f, MattressEast + 0.07f}) mb.Cylinder(At({x, 0, -1.826f}), 0.032f, 1.06f, 16);
    mb.Material("dark walnut");
    for (int i = 0; i < 3; ++i) {
        const float x0 = MattressWest + 0.04f + i * 0.32f;
        mb.BoxBetween(I, {x0, 0.62f, -1.81f}, {x0 + 0.28f, 0.93f, -1.798f}, 0.006f);
    }
    // The mattress: welted sides, and a finely divided top that can be pressed in.
    mb.Material("dune").UvScale(3);
    mb.BoxBetween(I, {MattressWest, 0.37f, MattressHead}, {MattressEast, MattressTop - 0.006f, MattressFoot}, 0.045f, 3);
    mb.Material(top).UvScale(1);
    mb.Surface(I, 25, 55, [](float u, float v) {
        const float x = MattressWest + 0.02f + (MattressEast - MattressWest - 0.04f) * u;
        const float z = MattressFoot - 0.02f - (MattressFoot - MattressHead - 0.04f) * v;
        return Vector3{x, MattressTop, z};
    });
    return mb.Build();
}

Mesh PillowMesh(const std::string& name, const std::string& cover) {
    MeshBuilder mb(name);
    mb.Material(cover).UvScale(2);
    // The head pillow lies against the bolster, tilted toward the foot of the bed.
    mb.Surface(AtEuler({-0.08f, 0.72f, -1.47f}, {26, 0, 0}), 32, 20,
               [](float u, float v) { return PillowPoint(u, v, {0.36f, 0.085f, 0.27f}); });
    return mb.Build();
}

Mesh BolsterMesh(const std::string& name, const std::string& cover) {
    MeshBuilder mb(name);
    mb.Material(cover).UvScale(2);
    std::vector<Vector2> profile;
    for (int i = 0; i <= 8; ++i) {
        const float a = Pi * 0.5f * i / 8;
        profile.push_back({0.11f * std::sin(a), -0.45f + 0.04f * (1 - std::cos(a))});
    }
    // Rings along the length too, so that the bolster can give where the head lies.
    for (int i = 1; i < 28; ++i) profile.push_back({0.11f, -0.41f + 0.82f * i / 28});
    for (int i = 0; i <= 8; ++i) {
        const float a = Pi * 0.5f * (8 - i) / 8;
        profile.push_back({0.11f * std::sin(a), 0.45f - 0.04f * (1 - std::cos(a))});
    }
    mb.Lathe(AtEuler({-0.05f, 0.70f, -1.69f}, {0, 0, -90}), profile, 28);
    return mb.Build();
}

Mesh WardrobeCarcass(const std::string& name) {
    MeshBuilder mb(name);
    const float x0 = WardrobeWest, x1 = WardrobeEast, back = -1.85f, front = WardrobeFront;
    mb.Material("walnut").UvScale(1.2f);
    mb.BoxBetween(I, {x0, 0.08f, back}, {x0 + 0.022f, 2.28f, front}, 0.004f);            // sides
    mb.BoxBetween(I, {x1 - 0.022f, 0.08f, back}, {x1, 2.28f, front}, 0.004f);
    mb.BoxBetween(I, {x0 - 0.015f, 2.28f, back}, {x1 + 0.015f, 2.31f, front + 0.02f}, 0.006f);  // top
    mb.BoxBetween(I, {x0, 0.08f, back}, {x1, 0.1f, front}, 0.002f);                      // floor
    mb.BoxBetween(I, {x0, 0.08f, back}, {x1, 2.28f, back + 0.012f});                     // back
    mb.BoxBetween(I, {-1.79f, 0.1f, back}, {-1.775f, 2.28f, front - 0.06f});              // divider
    mb.BoxBetween(I, {x0 + 0.022f, 1.72f, back}, {-1.79f, 1.74f, front - 0.06f});         // left shelves
    mb.BoxBetween(I, {x0 + 0.022f, 0.5f, back}, {-1.79f, 0.52f, front - 0.06f});
    mb.BoxBetween(I, {-1.775f, 1.85f, back}, {x1 - 0.022f, 1.87f, front - 0.06f});         // right: hat shelf
    mb.Material("dark walnut");
    mb.BoxBetween(I, {x0 + 0.01f, 0, back + 0.02f}, {x1 - 0.01f, 0.08f, front - 0.02f});  // plinth
    mb.Material("brass");
    mb.Cylinder(AtEuler({-1.775f, 1.78f, -1.45f}, {0, 0, -90}), 0.012f, 0.6f, 12);       // hanging rail
    // The fixed left door in the back track.
    mb.Material("walnut");
    mb.BoxBetween(I, {x0 + 0.022f, 0.1f, -1.09f}, {-1.77f, 2.27f, -1.072f}, 0.004f);
    mb.Material("dark walnut");
    mb.BoxBetween(I, {x0 + 0.08f, 0.2f, -1.073f}, {-1.83f, 2.17f, -1.069f});
    return mb.Build();
}

namespace {

Mesh SlidingPanelMesh() {
    // In the panel's own space, centred; the handle sits at the handle point.
    MeshBuilder mb("Sliding panel");
    mb.Material("walnut").UvScale(1.2f);
    mb.BoxBetween(I, {-0.3125f, -1.05f, -0.009f}, {0.3125f, 1.12f, 0.009f}, 0.004f);
    mb.Material("dark walnut");
    mb.BoxBetween(I, {-0.25f, -0.95f, 0.008f}, {0.25f, 1.02f, 0.012f});
    mb.Material("brass");
    const Vector3 bar = WardrobeBar - Vector3{-1.4625f, 1.15f, -1.059f};
    mb.Cylinder(At(bar + Vector3{0, -0.09f, 0}), 0.006f, 0.18f, 10);
    for (float dy : {-0.08f, 0.08f}) mb.BoxBetween(I, bar + Vector3{-0.004f, dy - 0.004f, -0.012f}, bar + Vector3{0.004f, dy + 0.004f, 0});
    return mb.Build();
}

Mesh GlidingShelfMesh() {
    MeshBuilder mb("Gliding shelf");
    mb.Material("honey").UvScale(1.5f);
    mb.BoxBetween(I, {-0.28f, -0.02f, -0.70f}, {0.28f, 0, 0}, 0.003f);
    mb.BoxBetween(I, {-0.28f, 0, -0.02f}, {0.28f, 0.035f, 0}, 0.003f);
    mb.Material("silver");
    for (float x : {-0.285f, 0.275f}) mb.BoxBetween(I, {x, -0.03f, -0.70f}, {x + 0.01f, -0.005f, 0});
    return mb.Build();
}

// A folded garment lying on a shelf, z up from the shelf (x across the fold, y along it).
Mesh FoldedMesh(const std::string& name, const std::string& cloth, Vector3 half, bool collar) {
    MeshBuilder mb(name);
    mb.Material(cloth).UvScale(4);
    mb.Surface(I, 20, 14, [&](float u, float v) {
        // A rounded slab, slightly domed on top.
        Vector3 p = PillowPoint(u, v, {half.x, half.z * 0.5f, half.y});
        return Vector3{p.x, -p.z, p.y + half.z * 0.5f};
    });
    if (collar) {
        mb.Material("paper#shirt");
        // Collar band and placket at the top end, the breast pocket on the front.
        mb.Tube(I, {{-0.05f, half.y - 0.03f, half.z + 0.004f}, {0, half.y - 0.012f, half.z + 0.006f},
                    {0.05f, half.y - 0.03f, half.z + 0.004f}},
                0.008f, 8);
        mb.BoxBetween(I, {-0.012f, -half.y + 0.02f, half.z}, {0.012f, half.y - 0.03f, half.z + 0.003f});
        mb.BoxBetween(I, {0.04f, 0.0f, half.z}, {0.12f, 0.09f, half.z + 0.002f}, 0.001f);
    }
    return mb.Build();
}

}  // namespace

void WardrobePieces(SceneBuilder& b, int parent) {
    b.Renderer("Wardrobe carcass", parent, WardrobeCarcass("Wardrobe carcass"));
    b.Renderer("Sliding panel", parent, SlidingPanelMesh(), {-1.4625f, 1.15f, -1.059f});
    const Vector3 shelf{-1.465f, 0.95f, -1.10f};
    b.Renderer("Gliding shelf", parent, GlidingShelfMesh(), shelf);
    // The day clothes on the shelf: trousers under, socks beside, the shirt on top. Their meshes
    // are z-up, so each stands turned -90 about x.
    const Quaternion zUp = Quaternion::Euler(-90, 0, 0);
    b.Renderer("Folded trousers", parent, FoldedMesh("Folded trousers", "denim", {0.16f, 0.19f, 0.045f}, false),
               shelf + Vector3{0.0f, 0.0f, -0.30f}, zUp);
    b.Renderer("Folded socks", parent, FoldedMesh("Folded socks", "ink", {0.055f, 0.075f, 0.035f}, false),
               shelf + Vector3{0.20f, 0.0f, -0.22f}, zUp);
    b.Renderer("Folded shirt", parent, FoldedMesh("Folded shirt", "milk#shirt", {0.15f, 0.17f, 0.04f}, true),
               shelf + Vector3{0.0f, 0.045f, -0.30f}, zUp);
}

void BuildBedroom(SceneBuilder& b, const ApartmentRoots& r) {
    // The old bed and pillows, switched off when the bedroom furnishing model is placed.
    const int bed = b.Renderer("Bed", r.bedroom, BedMesh("Bed", "linen"));
    for (const Box& box : FurnitureBoxes())
        if (box.name == "Bed" || box.name == "Headboard") b.Collider(bed, box);
    Mesh pillows = PillowMesh("Pillows", "linen#sham");
    pillows.Append(BolsterMesh("Pillows", "saffron#bolster"));
    b.Renderer("Pillows", r.bedroom, std::move(pillows));

    // The old wardrobe: the carcass with both doors shut. When the cabinet model is placed the
    // game switches this renderer off and the model's pieces take over.
    {
        Mesh m = WardrobeCarcass("Wardrobe");
        Mesh panel = SlidingPanelMesh();
        panel.Transform(Matrix4x4::Translate({-1.4625f, 1.15f, -1.059f}));
        m.Append(panel);
        const int n = b.Renderer("Wardrobe", r.bedroom, std::move(m));
        for (const Box& box : FurnitureBoxes())
            if (box.name == "Wardrobe") b.Collider(n, box);
    }

    // The dressing chair: its seat top is where the clothes are laid.
    {
        MeshBuilder mb("Dressing chair");
        const float top = SeatTop.y;
        mb.Material("walnut").UvScale(2);
        Legs(mb, {0, 0, 0}, 0.19f, 0.19f, top - 0.04f, 0.017f);
        mb.BoxBetween(I, {-0.215f, top - 0.07f, -0.215f}, {0.215f, top - 0.04f, 0.215f}, 0.006f);
        for (float x : {-0.19f, 0.19f}) mb.Cylinder(At({x, top - 0.04f, -0.19f}), 0.017f, 0.44f, 12);
        mb.BoxBetween(I, {-0.21f, top + 0.28f, -0.21f}, {0.21f, top + 0.37f, -0.18f}, 0.01f);
        mb.BoxBetween(I, {-0.19f, top + 0.12f, -0.205f}, {0.19f, top + 0.15f, -0.185f}, 0.006f);
        mb.Material("teal#velvet").UvScale(4);
        mb.BoxBetween(I, {-0.205f, top - 0.04f, -0.2f}, {0.205f, top, 0.205f}, 0.015f);
        const int n = b.Renderer("Dressing chair", r.bedroom, mb.Build(), {SeatTop.x, 0, SeatTop.z});
        for (const Box& box : FurnitureBoxes())
            if (box.name == "Dressing chair") b.Collider(n, box);
    }

    // A framed print over the bed; its fourth material is the picture.
    {
        MeshBuilder mb("SunrisePrint");
        const Vector3 c{0.167f, 1.763f, -1.85f};
        const float w = 1.096f * 0.5f, h = 0.618f * 0.5f;
        mb.Material("gold");
        mb.BoxBetween(I, c + Vector3{-w - 0.06f, -h - 0.06f, 0}, c + Vector3{w + 0.06f, -h, 0.045f}, 0.01f);
        mb.BoxBetween(I, c + Vector3{-w - 0.06f, h, 0}, c + Vector3{w + 0.06f, h + 0.06f, 0.045f}, 0.01f);
        mb.BoxBetween(I, c + Vector3{-w - 0.06f, -h, 0}, c + Vector3{-w, h, 0.045f}, 0.01f);
        mb.BoxBetween(I, c + Vector3{w, -h, 0}, c + Vector3{w + 0.06f, h, 0.045f}, 0.01f);
        mb.Material("oak trim");
        mb.BoxBetween(I, c + Vector3{-w, -h, 0.02f}, c + Vector3{w, -h + 0.012f, 0.04f});
        mb.Material("linen");
        mb.BoxBetween(I, c + Vector3{-w, -h, 0.002f}, c + Vector3{w, h, 0.02f});
        mb.Material("print#sunrise");
        mb.Surface(I, 1, 1, [&](float u, float v) { return c + Vector3{-w + 2 * w * u, -h + 2 * h * v, 0.036f}; });
        b.Renderer("SunrisePrint", r.bedroom, mb.Build());
    }

    // Clock on the wall beside the bed, looking into the room.
    Clock(b, r.bedroom, "Bedside", {1.30f, 1.62f, -1.85f}, false);

    // Curtains drawn back beside the window.
    {
        MeshBuilder mb("BedroomCurtains");
        mb.Material("Cotton");
        for (float z0 : {-0.98f, 0.42f}) {
            mb.Surface(I, 12, 8, [z0](float u, float v) {
                const float z = z0 + 0.3f * u;
                return Vector3{2.33f - 0.025f * std::sin(u * Pi * 5), 2.5f - 2.42f * v, z};
            }, true);
        }
        mb.Material("brass");
        mb.Cylinder(AtEuler({2.30f, 2.56f, -1.05f}, {90, 0, 0}), 0.012f, 1.60f, 12);
        b.Renderer("BedroomCurtains", r.bedroom, mb.Build());
    }
}

void BuildHall(SceneBuilder& b, const ApartmentRoots& r) {
    // The washstand: cabinet, stone counter, the china bowl to its exact profile, the tap.
    {
        MeshBuilder mb("Washstand");
        const float front = CounterFront, back = HallSouthFace;
        mb.Material("walnut").UvScale(1.5f);
        mb.BoxBetween(I, {CounterWest + 0.01f, 0.09f, back}, {CounterEast - 0.01f, CounterTop - 0.03f, front + 0.005f}, 0.008f);
        mb.Material("dark walnut");
        mb.BoxBetween(I, {CounterWest + 0.03f, 0, back}, {CounterEast - 0.03f, 0.09f, front - 0.03f});
        for (int i = 0; i < 2; ++i) {
            const float x0 = CounterWest + 0.04f + i * 0.515f;
            mb.BoxBetween(I, {x0, 0.13f, front}, {x0 + 0.49f, CounterTop - 0.07f, front + 0.008f}, 0.003f);
        }
        mb.Material("milk#stone").UvScale(1);
        mb.BoxBetween(I, {CounterWest, CounterTop - 0.03f, back}, {CounterEast, CounterTop, front}, 0.004f);
        mb.BoxBetween(I, {CounterWest, CounterTop, back}, {CounterEast, CounterTop + 0.1f, back + 0.015f}, 0.003f);
        // The china: outside down to the counter, over the rim, and in along the profile the
        // water settles on, made elliptic with the z half-axis 0.702 of the x one.
        std::vector<Vector2> profile = {{0.16f, 0}, {0.205f, 0.03f}, {0.238f, 0.075f}, {0.252f, 0.112f},
                                        {0.256f, 0.122f}, {0.252f, 0.1225f}, {0.246f, 0.1222f}};
        for (int i = 48; i >= 0; --i) {
            const float rr = 0.242f * i / 48;
            profile.push_back({rr, SinkProfile(rr)});
        }
        mb.Material("mint");
        mb.Lathe(At({Drain.x, CounterTop, Drain.z}, Quaternion::Identity(), {1, 1, 0.702f}), profile, 64);
        mb.Material("brass");
        mb.Cylinder(At({Drain.x, CounterTop + 0.0118f, Drain.z}), 0.02f, 0.0012f, 20);
        // The tap: a wall plate, the spout out over the drain, two cross handles.
        const float spoutY = TapOutlet.y + 0.035f;
        mb.Cylinder(AtEuler({Drain.x, spoutY, back}, {90, 0, 0}), 0.032f, 0.012f, 24);
        mb.Tube(I, {{Drain.x, spoutY, back + 0.01f}, {Drain.x, spoutY, Drain.z - 0.05f}, {Drain.x, spoutY - 0.008f, Drain.z - 0.012f},
                    {Drain.x, TapOutlet.y + 0.006f, Drain.z}},
                0.0125f, 16, false);
        mb.Cylinder(At({Drain.x, TapOutlet.y, Drain.z}), 0.0135f, 0.012f, 16);
        for (float dx : {-0.085f, 0.085f}) {
            const Vector3 h{Drain.x + dx, spoutY + 0.055f, back};
            mb.Cylinder(AtEuler(h, {90, 0, 0}), 0.018f, 0.03f, 16);
            mb.BoxBetween(I, h + Vector3{-0.03f, -0.005f, 0.03f}, h + Vector3{0.03f, 0.005f, 0.04f}, 0.003f);
            mb.BoxBetween(I, h + Vector3{-0.005f, -0.03f, 0.03f}, h + Vector3{0.005f, 0.03f, 0.04f}, 0.003f);
        }
        const int n = b.Renderer("Washstand", r.hall, mb.Build());
        for (const Box& box : FurnitureBoxes())
            if (box.name == "Washstand" || box.name == "Sink" || box.name == "Tap") b.Collider(n, box);
    }
    // The towel rail on the counter's front, where the hand towel hangs.
    {
        MeshBuilder mb("Towel rail");
        mb.Material("brass");
        const Vector3 rail = TowelRail;
        mb.Cylinder(AtEuler(rail + Vector3{-0.17f, 0, 0}, {0, 0, -90}), 0.008f, 0.34f, 14);
        for (float dx : {-0.16f, 0.16f})
            mb.Tube(I, {rail + Vector3{dx, 0, 0}, rail + Vector3{dx, 0.015f, -0.04f}, {rail.x + dx, rail.y + 0.02f, CounterFront}}, 0.006f, 10);
        b.Renderer("Towel rail", r.hall, mb.Build());
    }
    // The mirror's frame on the wall; the glass itself is made by the game.
    {
        MeshBuilder mb("Mirror frame");
        mb.Material("oak trim");
        std::vector<Vector2> ring;
        const float depth = MirrorCentre.z - HallSouthFace + 0.004f;
        ring.push_back({MirrorRadius - 0.004f, 0});
        ring.push_back({MirrorRadius + 0.045f, 0});
        ring.push_back({MirrorRadius + 0.055f, depth * 0.8f});
        ring.push_back({MirrorRadius + 0.03f, depth});
        ring.push_back({MirrorRadius - 0.004f, depth});
        mb.Lathe(AtEuler({MirrorCentre.x, MirrorCentre.y, HallSouthFace}, {90, 0, 0}), ring, 64);
        mb.Material("mirror glass");
        mb.Cylinder(AtEuler({MirrorCentre.x, MirrorCentre.y, HallSouthFace}, {90, 0, 0}), MirrorRadius, depth - 0.01f, 64);
        const int n = b.Renderer("Mirror frame", r.hall, mb.Build());
        const int fix = b.Group("Mirror and fixtures", r.hall);
        for (const Box& box : FurnitureBoxes())
            if (box.name == "Mirror and fixtures") b.Collider(fix, box);
        (void)n;
    }
    // The sitting corner: an armchair in the bay (its back clear of the curtains hanging in
    // front of the window), shelves of books by the bedroom door, a sconce over them.
    {
        MeshBuilder mb("Armchair");
        const Vector3 c{-4.88f, 0, 3.22f};
        mb.Material("walnut");
        Legs(mb, c + Vector3{0, 0, 0}, 0.34f, 0.26f, 0.16f, 0.02f);
        mb.Material("teal#velvet").UvScale(3);
        mb.BoxBetween(I, c + Vector3{-0.38f, 0.16f, -0.31f}, c + Vector3{0.38f, 0.43f, 0.31f}, 0.05f);
        mb.BoxBetween(I, c + Vector3{-0.38f, 0.43f, 0.16f}, c + Vector3{0.38f, 0.92f, 0.31f}, 0.06f);
        for (float x : {-0.38f, 0.26f}) mb.BoxBetween(I, c + Vector3{x, 0.43f, -0.3f}, c + Vector3{x + 0.12f, 0.64f, 0.3f}, 0.04f);
        mb.Material("linen").UvScale(3);
        mb.BoxBetween(I, c + Vector3{-0.27f, 0.43f, -0.28f}, c + Vector3{0.27f, 0.52f, 0.15f}, 0.04f);
        const int n = b.Renderer("Couch", r.hall, mb.Build(), {}, {});
        for (const Box& box : FurnitureBoxes())
            if (box.name == "Armchair") b.Collider(n, box);
    }
    {
        MeshBuilder mb("BookShelves");
        const float x0 = -3.70f, x1 = -2.60f, z0 = 2.88f, z1 = 3.20f;
        mb.Material("walnut");
        mb.BoxBetween(I, {x0, 0, z0}, {x0 + 0.025f, 2.05f, z1}, 0.003f);
        mb.BoxBetween(I, {x1 - 0.025f, 0, z0}, {x1, 2.05f, z1}, 0.003f);
        mb.BoxBetween(I, {x0, 0, z1 - 0.012f}, {x1, 2.05f, z1});
        for (int i = 0; i < 6; ++i) {
            const float y = 0.06f + i * 0.39f;
            mb.BoxBetween(I, {x0, y - 0.025f, z0}, {x1, y, z1}, 0.003f);
            if (i < 5) Books(mb, At({0, 0, (z0 + z1) * 0.5f}), x0 + 0.04f, x1 - 0.04f - 0.1f * (i % 2), y, 0.22f, i * 5 + 1);
        }
        const int n = b.Renderer("BookShelves", r.hall, mb.Build());
        for (const Box& box : FurnitureBoxes())
            if (box.name == "BookShelves") b.Collider(n, box);
    }
    {
        MeshBuilder mb("Sconce");
        for (float x : {-4.05f, -5.55f}) {
            mb.Material("brass");
            mb.Cylinder(AtEuler({x, 1.95f, 3.20f}, {-90, 0, 0}), 0.04f, 0.012f, 20);
            mb.Tube(I, {{x, 1.95f, 3.19f}, {x, 1.97f, 3.10f}, {x, 2.02f, 3.08f}}, 0.007f, 8, false);
            mb.Material("Alabaster");
            mb.Lathe(At({x, 2.0f, 3.08f}), {{0.07f, 0}, {0.045f, 0.11f}}, 24);
        }
        b.Renderer("Sconce", r.hall, mb.Build());
    }
}

void BuildStudyAndEntry(SceneBuilder& b, const ApartmentRoots& r) {
    // The reading desk: a plain table whose top lies under the open book.
    {
        MeshBuilder mb("ReadingDesk");
        const float x0 = -7.78f, x1 = -6.62f;
        mb.Material("walnut").UvScale(1.2f);
        mb.BoxBetween(I, {x0, DeskTop - 0.035f, DeskFront}, {x1, DeskTop, DeskBack}, 0.008f);
        mb.BoxBetween(I, {x0 + 0.04f, DeskTop - 0.12f, DeskFront + 0.04f}, {x1 - 0.04f, DeskTop - 0.035f, DeskBack - 0.04f});
        Legs(mb, {(x0 + x1) * 0.5f, 0, (DeskFront + DeskBack) * 0.5f}, (x1 - x0) * 0.5f - 0.05f,
             (DeskBack - DeskFront) * 0.5f - 0.05f, DeskTop - 0.035f, 0.024f);
        const int n = b.Renderer("ReadingDesk", r.study, mb.Build());
        for (const Box& box : FurnitureBoxes())
            if (box.name == "ReadingDesk") b.Collider(n, box);
    }
    // The old open book on the desk; the furnishing model brings the printed pages and their
    // binding, and the game then switches this one off.
    {
        Mesh m = SiddurBindingMesh("SiddurOpen");
        Mesh pages = SiddurPagesMesh("SiddurOpen");
        for (SubMesh& sub : pages.subMeshes) sub.material = "page";
        m.Append(pages);
        b.Renderer("SiddurOpen", r.study, std::move(m));
    }
    {
        MeshBuilder mb("Bookshelf"), books("BoundVolumes");
        const float x0 = -8.80f, x1 = -8.45f, z0 = 2.45f, z1 = 3.40f;
        mb.Material("walnut");
        mb.BoxBetween(I, {x0, 0, z0}, {x1, 2.10f, z0 + 0.025f}, 0.003f);
        mb.BoxBetween(I, {x0, 0, z1 - 0.025f}, {x1, 2.10f, z1}, 0.003f);
        mb.BoxBetween(I, {x0, 0, z0}, {x0 + 0.012f, 2.10f, z1});
        for (int i = 0; i < 6; ++i) {
            const float y = 0.06f + i * 0.4f;
            mb.BoxBetween(I, {x0, y - 0.025f, z0}, {x1, y, z1}, 0.003f);
            if (i < 5) {
                // Books along z, spines toward +x: build along x and turn.
                const Matrix4x4 at = At({(x0 + x1) * 0.5f, 0, 0}, Quaternion::Euler(0, 90, 0));
                Books(books, at, -z1 + 0.04f, -z0 - 0.04f - 0.12f * (i % 2), y, 0.24f, i * 3 + 2);
            }
        }
        b.Renderer("BoundVolumes", r.study, books.Build());
        const int n = b.Renderer("Bookshelf", r.study, mb.Build());
        for (const Box& box : FurnitureBoxes())
            if (box.name == "Bookshelf") b.Collider(n, box);
    }
    {
        MeshBuilder mb("LibraryLamp");
        mb.Material("brass");
        mb.Cylinder(At({-7.58f, DeskTop, 3.0f}), 0.06f, 0.015f, 24);
        mb.Cylinder(At({-7.58f, DeskTop, 3.0f}), 0.008f, 0.42f, 10);
        mb.Material("linen#shade");
        mb.Lathe(At({-7.58f, DeskTop + 0.34f, 3.0f}), {{0.13f, 0}, {0.08f, 0.16f}}, 28);
        b.Renderer("LibraryLamp", r.study, mb.Build());
    }
    Clock(b, r.study, "Study", {-7.75f, 1.9f, 3.40f}, true);

    // The entry: the bench with its cushion, a coat rail, the front door and its case.
    {
        MeshBuilder mb("EntryBench");
        mb.Material("walnut");
        mb.BoxBetween(I, {-8.80f, 0.40f, 1.20f}, {-8.38f, 0.43f, 2.00f}, 0.008f);
        for (float z : {1.22f, 1.94f}) mb.BoxBetween(I, {-8.78f, 0, z}, {-8.40f, 0.40f, z + 0.04f}, 0.006f);
        mb.BoxBetween(I, {-8.78f, 0.08f, 1.26f}, {-8.40f, 0.10f, 1.94f}, 0.004f);
        const int n = b.Renderer("EntryBench", r.entry, mb.Build());
        for (const Box& box : FurnitureBoxes())
            if (box.name == "EntryBench") b.Collider(n, box);
    }
    {
        MeshBuilder mb("Bench cushion");
        mb.Material("sage").UvScale(3);
        mb.Surface(I, 24, 36, [](float u, float v) {
            Vector3 p = PillowPoint(u, v, {0.205f, 0.02f, 0.39f});
            return Vector3{-8.59f + p.x, 0.45f + p.y, 1.60f + p.z};
        });
        Mesh m = mb.Build();
        // Shape 0: pressed by the bag's weight, deepest under the bag.
        m.AddShape("Pressed", [](std::size_t, Vector3 p) {
            const float d2 = (p.x - BagPlace.x) * (p.x - BagPlace.x) + (p.z - BagPlace.z) * (p.z - BagPlace.z);
            const float top = std::max(0.0f, p.y - 0.45f) / 0.02f;
            return Vector3{0, -0.012f * std::exp(-d2 / 0.02f) * top, 0};
        });
        b.Renderer("Bench cushion", r.entry, std::move(m));
    }
    {
        MeshBuilder mb("Coat rail");
        mb.Material("walnut");
        mb.BoxBetween(I, {-8.818f, 1.60f, 1.25f}, {-8.79f, 1.72f, 1.95f}, 0.006f);
        mb.Material("brass");
        for (int i = 0; i < 4; ++i) {
            const float z = 1.33f + i * 0.18f;
            mb.Tube(I, {{-8.79f, 1.66f, z}, {-8.74f, 1.66f, z}, {-8.72f, 1.70f, z}}, 0.007f, 8);
        }
        b.Renderer("Coat rail", r.entry, mb.Build());
    }
    {
        MeshBuilder mb("FrontDoor");
        const float x1 = FrontLeafInside, x0 = x1 - 0.05f;
        mb.Material("pine").UvScale(1);
        mb.BoxBetween(I, {x0, 0.005f, FrontLeafEdge}, {x1, FrontDoorHeight - 0.004f, -FrontLeafEdge}, 0.006f);
        mb.Material("teal");
        for (int i = 0; i < 2; ++i) {
            const float y0 = 0.25f + i * 0.95f;
            mb.BoxBetween(I, {x1 - 0.004f, y0, -0.36f}, {x1 + 0.006f, y0 + 0.75f, 0.36f}, 0.004f);
        }
        mb.Material("brass");
        mb.BoxBetween(I, {x1, 0.93f, 0.33f}, {x1 + 0.008f, 1.13f, 0.38f}, 0.003f);
        mb.Tube(I, {{x1 + 0.008f, 1.04f, 0.36f}, {x1 + 0.05f, 1.04f, 0.36f}, {x1 + 0.06f, 1.04f, 0.26f}}, 0.01f, 10);
        const int n = b.Renderer("FrontDoor", r.entry, mb.Build());
        b.WorldCollider(n, {x0, 0, -FrontDoorHalfWidth}, {x1, FrontDoorHeight, FrontDoorHalfWidth});
    }
    {
        // The doorpost case, on the right-hand post as one comes in, in the upper third of the
        // doorway, slanting with its top toward the inside of the home.
        MeshBuilder mb("FrontMezuzah");
        const Matrix4x4 at = At(CaseCentre, Quaternion::Euler(0, 0, CaseSlant));
        mb.Material("silver");
        mb.BoxBetween(at, CaseLow, CaseHigh, 0.006f);
        mb.Material("gold");
        mb.BoxBetween(at, {-0.006f, 0.02f, CaseHigh.z - 0.001f}, {0.006f, 0.045f, CaseHigh.z + 0.0035f}, 0.002f);
        b.Renderer("FrontMezuzah", r.entry, mb.Build());
    }
}

void BuildKitchen(SceneBuilder& b, const ApartmentRoots& r) {
    MeshBuilder run("KitchenRun"), ret("KitchenReturn"), det("KitchenDetails");
    auto cabinets = [](MeshBuilder& mb, Vector3 lo, Vector3 hi, bool alongX) {
        mb.Material("teal").UvScale(1);
        mb.BoxBetween(I, lo + Vector3{0, 0.1f, 0}, {hi.x, 0.88f, hi.z}, 0.006f);
        mb.Material("dark walnut");
        mb.BoxBetween(I, lo + Vector3{0.03f, 0, 0.03f}, {hi.x - 0.03f, 0.1f, hi.z - 0.03f});
        mb.Material("oak");
        mb.BoxBetween(I, {lo.x - 0.01f, 0.88f, lo.z - 0.01f}, {hi.x + 0.01f, 0.92f, hi.z + 0.01f}, 0.006f);
        mb.Material("brass");
        const float len = alongX ? hi.x - lo.x : hi.z - lo.z;
        for (float s = 0.3f; s < len; s += 0.6f) {
            if (alongX) mb.Cylinder(AtEuler({lo.x + s - 0.06f, 0.8f, hi.z + 0.018f}, {0, 0, -90}), 0.006f, 0.12f, 8);
            else mb.Cylinder(AtEuler({hi.x + 0.018f, 0.8f, lo.z + s - 0.06f}, {90, 0, 0}), 0.006f, 0.12f, 8);
        }
    };
    cabinets(run, {-8.80f, 0, SuiteSouth}, {-6.10f, 0.92f, -2.70f}, true);
    cabinets(ret, {-8.818f, 0, -2.70f}, {-8.22f, 0.92f, -1.40f}, false);
    // Wall cabinets either side of the window.
    run.Material("teal");
    for (auto [x0, x1] : {std::pair{-8.80f, -8.20f}, std::pair{-7.02f, -6.10f}})
        run.BoxBetween(I, {x0, 1.50f, SuiteSouth}, {x1, 2.20f, SuiteSouth + 0.34f}, 0.006f);
    // The sink and the hob in the worktop.
    det.Material("silver");
    det.BoxBetween(I, {-7.95f, 0.87f, -3.22f}, {-7.35f, 0.925f, -2.80f}, 0.01f);
    det.Tube(I, {{-7.65f, 0.92f, -3.24f}, {-7.65f, 1.18f, -3.24f}, {-7.65f, 1.22f, -3.12f}, {-7.65f, 1.16f, -3.05f}}, 0.012f, 12, false);
    det.Material("iron");
    det.BoxBetween(I, {-6.95f, 0.92f, -3.20f}, {-6.35f, 0.935f, -2.78f}, 0.004f);
    for (int i = 0; i < 4; ++i)
        det.Cylinder(At({-6.8f + 0.3f * (i % 2), 0.935f, -3.08f + 0.19f * (i / 2)}), 0.09f, 0.004f, 24, true, false);
    det.Material("silver");
    det.Lathe(At({-6.5f, 0.939f, -2.9f}), {{0, 0}, {0.09f, 0}, {0.1f, 0.02f}, {0.1f, 0.14f}, {0.085f, 0.16f}, {0, 0.165f}}, 24);
    det.Material("terracotta");
    det.Lathe(At({-8.55f, 0.92f, -1.6f}), {{0, 0}, {0.07f, 0}, {0.09f, 0.1f}, {0.075f, 0.16f}, {0.08f, 0.18f}}, 20);
    det.Material("plant");
    det.Ellipsoid(At({-8.55f, 1.18f, -1.6f}), {0.12f, 0.12f, 0.12f}, 12, 8);
    // A small table with two stools.
    det.Material("oak");
    det.BoxBetween(I, {-7.45f, 0.73f, -2.15f}, {-6.55f, 0.76f, -1.45f}, 0.01f);
    Legs(det, {-7.0f, 0, -1.8f}, 0.4f, 0.3f, 0.73f, 0.022f);
    for (float x : {-7.25f, -6.75f}) {
        det.Cylinder(At({x, 0.44f, -1.32f}), 0.16f, 0.03f, 24);
        Legs(det, {x, 0, -1.32f}, 0.09f, 0.09f, 0.44f, 0.014f);
    }
    const int a = b.Renderer("KitchenRun", r.kitchen, run.Build());
    const int c = b.Renderer("KitchenReturn", r.kitchen, ret.Build());
    const int d = b.Renderer("KitchenDetails", r.kitchen, det.Build());
    for (const Box& box : FurnitureBoxes()) {
        if (box.name == "KitchenRun") b.Collider(a, box);
        if (box.name == "KitchenReturn") b.Collider(c, box);
        if (box.name == "KitchenTable") b.Collider(d, box);
    }
}

void BuildBathSuite(SceneBuilder& b, const ApartmentRoots& r) {
    // The visual shell under "PrivateBath": tiles, vanity, shower, lavatory, fittings.
    const int bath = b.Group("PrivateBath", r.root);
    {
        MeshBuilder mb("BathTile");
        mb.Material("milk#tile").UvScale(1 / 0.3f);
        // The raised tiled floor, then wall tiles to 1.25 m on the suite's walls.
        mb.BoxBetween(I, {-5.82f, 0, -3.301f}, {-2.57f, 0.01304f, -1.079f}, 0.002f);
        const float h = 1.25f, t = 0.008f;
        mb.BoxBetween(I, {-5.82f, 0, -3.30f}, {-2.57f, h, -3.30f + t});                 // south
        mb.BoxBetween(I, {-5.82f, 0, -3.30f}, {-5.82f + t, h, -1.108f});               // west
        mb.BoxBetween(I, {-2.57f - t, 0, -3.30f}, {-2.57f, h, -1.108f});               // east
        mb.BoxBetween(I, {-4.51f, 0, -3.30f}, {-4.51f + t, 2.2f, -2.183f});             // shower return, WC side
        mb.BoxBetween(I, {-4.61f - t, 0, -3.30f}, {-4.61f, 2.2f, -2.065f});             // shower side
        mb.BoxBetween(I, {-5.82f, 0, -3.30f}, {-4.61f, 2.2f, -3.30f + t + 0.001f});      // shower back, full height
        b.Renderer("BathTile", bath, mb.Build());
    }
    {
        MeshBuilder mb("BathVanity");
        const float x0 = -5.82f, x1 = -5.34f, z0 = -2.02f, z1 = -1.14f, top = 0.97f;
        mb.Material("walnut");
        mb.BoxBetween(I, {x0, 0.2f, z0}, {x1, top - 0.04f, z1}, 0.008f);
        mb.Material("milk#stone");
        mb.BoxBetween(I, {x0, top - 0.04f, z0 - 0.01f}, {x1 + 0.015f, top, z1 + 0.01f}, 0.004f);
        mb.Material("milk#china");
        mb.Lathe(At({-5.56f, top - 0.075f, -1.58f}, Quaternion::Identity(), {1, 1, 1.3f}),
                 {{0, 0}, {0.1f, 0.006f}, {0.15f, 0.035f}, {0.17f, 0.075f}, {0.16f, 0.076f}, {0.15f, 0.04f}, {0.1f, 0.012f}, {0, 0.008f}}, 40);
        // The tap from the mirror wall; its spout ends over the basin where the water falls.
        mb.Material("silver");
        mb.Tube(I, {{x0, 1.12f, -1.58f}, {-5.6f, 1.12f, -1.58f}, {-5.53f, 1.11f, -1.58f}, {-5.511f, 1.09f, -1.58f}}, 0.011f, 14, false);
        mb.Cylinder(At({-5.511f, 1.082f, -1.58f}), 0.012f, 0.01f, 14);
        mb.Material("oak trim");
        mb.BoxBetween(I, {x0, 1.19f, -2.03f}, {-5.74f, 2.08f, -1.13f}, 0.006f);
        for (auto [a0, a1] : {std::pair{-2.03f, -1.93f}, std::pair{-1.23f, -1.13f}})
            mb.BoxBetween(I, {-5.74f, 1.19f, a0}, {-5.68f, 2.08f, a1}, 0.006f);
        mb.BoxBetween(I, {-5.74f, 1.19f, -1.93f}, {-5.68f, 1.32f, -1.23f}, 0.006f);
        mb.BoxBetween(I, {-5.74f, 1.98f, -1.93f}, {-5.68f, 2.08f, -1.23f}, 0.006f);
        mb.Material("mirror glass");
        mb.Cylinder(AtEuler({-5.7395f, 1.666f, -1.58f}, {0, 0, -90}), 0.309f, 0.004f, 48);
        // Globe lamps over the mirror.
        mb.Material("brass");
        mb.BoxBetween(I, {-5.76f, 2.1f, -1.80f}, {-5.70f, 2.14f, -1.36f}, 0.006f);
        mb.Material("Alabaster");
        for (float z : {-1.75f, -1.58f, -1.41f}) mb.Ellipsoid(At({-5.66f, 2.1f, z}), {0.05f, 0.05f, 0.05f}, 16, 10);
        b.Renderer("BathVanity", bath, mb.Build());
    }
    {
        MeshBuilder mb("BathShower");
        mb.Material("milk#tile").UvScale(1 / 0.15f);
        mb.BoxBetween(I, {-5.82f, 0.01304f, -3.30f}, {-4.61f, 0.03f, -2.065f}, 0.004f);
        mb.Material("silver");
        mb.Cylinder(At({-5.2f, 0.03f, -2.7f}), 0.05f, 0.002f, 20);
        b.Renderer("BathShower", bath, mb.Build());
    }
    {
        MeshBuilder mb("ShowerFittings");
        mb.Material("silver");
        mb.Cylinder(At({-5.2f, 1.0f, -3.29f}), 0.012f, 1.15f, 12);
        mb.Tube(I, {{-5.2f, 2.1f, -3.29f}, {-5.2f, 2.12f, -3.1f}, {-5.2f, 2.1f, -2.95f}}, 0.012f, 12, false);
        mb.Cylinder(At({-5.2f, 2.06f, -2.95f}), 0.09f, 0.02f, 28);
        mb.Cylinder(AtEuler({-5.2f, 1.1f, -3.29f}, {90, 0, 0}), 0.05f, 0.05f, 24);
        b.Renderer("ShowerFittings", bath, mb.Build());
    }
    {
        MeshBuilder mb("Lavatory");
        mb.Material("milk#china");
        // Cistern against the east wall, the pan reaching toward the room.
        mb.BoxBetween(I, {-2.78f, 0.42f, -2.90f}, {-2.58f, 0.88f, -2.52f}, 0.03f);
        mb.Lathe(At({-2.98f, 0, -2.71f}, Quaternion::Identity(), {1.25f, 1, 1}),
                 {{0.09f, 0}, {0.12f, 0.2f}, {0.17f, 0.38f}, {0.175f, 0.4f}, {0.14f, 0.4f}, {0.08f, 0.25f}, {0, 0.22f}}, 32);
        mb.Material("paint");
        mb.Lathe(At({-2.98f, 0.4f, -2.71f}, Quaternion::Identity(), {1.25f, 1, 1}), {{0.12f, 0}, {0.18f, 0}, {0.18f, 0.02f}, {0.12f, 0.02f}}, 32, false);
        mb.Material("silver");
        mb.BoxBetween(I, {-2.595f, 0.86f, -2.74f}, {-2.57f, 0.9f, -2.68f}, 0.005f);
        // The linen shelf above, with folded towels.
        mb.Material("walnut");
        mb.BoxBetween(I, {-2.87f, 1.27f, -3.16f}, {-2.57f, 1.295f, -2.26f}, 0.004f);
        mb.Material("milk#towel");
        for (int i = 0; i < 3; ++i)
            mb.BoxBetween(I, {-2.85f, 1.295f + 0.06f * i, -3.1f + 0.0f}, {-2.6f, 1.35f + 0.06f * i, -2.72f}, 0.02f);
        b.Renderer("Lavatory", bath, mb.Build());
    }

    // The sliding leaves of both doors, exactly the boxes the game's door colliders take; they
    // carry no collider of their own. Pull handles near the meeting edge on both faces.
    auto leaf = [&](const char* name, float z, bool left) {
        const float xc = left ? (DoorWest + PassageAxis) * 0.5f : (PassageAxis + DoorEast) * 0.5f;
        const float half = (DoorEast - PassageAxis) * 0.5f;
        MeshBuilder mb(name);
        mb.Material("teal").UvScale(1);
        mb.BoxBetween(I, {-half, 0, -LeafHalfThickness}, {half, LeafHeight, LeafHalfThickness}, 0.004f);
        mb.Material("pine");
        for (float face : {-1.0f, 1.0f})
            for (int i = 0; i < 3; ++i) {
                const float y0 = 0.18f + i * 0.66f;
                const float f0 = face * LeafHalfThickness, f1 = f0 + face * 0.003f;
                mb.BoxBetween(I, {-half + 0.08f, y0, std::min(f0, f1)}, {half - 0.08f, y0 + 0.56f, std::max(f0, f1)});
            }
        mb.Material("brass");
        const float edge = left ? half : -half;
        const float hx = edge - (left ? 1.0f : -1.0f) * 0.051f;
        for (float face : {-1.0f, 1.0f}) {
            const float f0 = face * LeafHalfThickness, f1 = f0 + face * 0.004f;
            mb.BoxBetween(I, {hx - 0.014f, 1.125f - 0.075f, std::min(f0, f1)}, {hx + 0.014f, 1.125f + 0.075f, std::max(f0, f1)}, 0.003f);
        }
        return b.Renderer(name, r.root, mb.Build(), {xc, 0, z});
    };
    leaf("BathDoor", BathWallZ, true);
    leaf("BathDoorRight", BathWallZ, false);
    leaf("WCDoor", WcWallZ, true);
    leaf("WCDoorRight", WcWallZ, false);

    // The shower's glass panes along its front, with a gap to step in at the east end.
    {
        MeshBuilder mb("ShowerGlass");
        mb.Material("glass");
        mb.BoxBetween(I, {-5.82f, 0.03f, -2.07f}, {-5.05f, 2.0f, -2.062f});
        mb.BoxBetween(I, {-5.80f, 0.03f, -2.12f}, {-5.05f, 2.0f, -2.112f});
        mb.Material("silver");
        mb.BoxBetween(I, {-5.82f, 2.0f, -2.075f}, {-4.61f, 2.02f, -2.057f}, 0.003f);
        const int n = b.Renderer("ShowerGlass", r.root, mb.Build());
        b.Shadows(n, "off");
    }
    // The privacy screen beside the changing spot: three linen panels on walnut frames.
    {
        MeshBuilder mb("BathScreen");
        const Vector3 base{-4.52f, 0, -1.60f};
        for (int i = 0; i < 3; ++i) {
            const float a = (i - 1) * 24.0f;
            const Vector3 c = base + Vector3{std::sin(a * Pi / 180) * 0.05f * float(i - 1), 0, (i - 1) * 0.40f};
            const Matrix4x4 at = At(c, Quaternion::Euler(0, a, 0));
            mb.Material("walnut");
            for (float dz : {-0.19f, 0.19f}) mb.BoxBetween(at, {-0.015f, 0.02f, dz - 0.015f}, {0.015f, 1.42f, dz + 0.015f}, 0.004f);
            mb.BoxBetween(at, {-0.015f, 1.40f, -0.19f}, {0.015f, 1.43f, 0.19f}, 0.004f);
            mb.Material("linen");
            mb.BoxBetween(at, {-0.004f, 0.12f, -0.175f}, {0.004f, 1.38f, 0.175f});
        }
        b.Renderer("BathScreen", r.root, mb.Build());
    }
}

}  // namespace assetgen
