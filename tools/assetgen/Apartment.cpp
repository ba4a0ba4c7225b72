// The apartment's shell: walls with their colliders, floors, the ceiling, skirting and door
// casings, windows, rugs and thresholds (visual only: the walk adds their heights itself), and
// the named lights.
#include <cmath>
#include <map>

#include "tools/assetgen/Content.h"

namespace assetgen {

using namespace plan;

namespace {

struct Rect {
    float x0, z0, x1, z1;
};

// A flat floor piece facing up at height y.
void Floor(MeshBuilder& mb, Rect r, float y = 0) {
    mb.Plane(At({(r.x0 + r.x1) * 0.5f, y, (r.z0 + r.z1) * 0.5f}), {r.x1 - r.x0, r.z1 - r.z0});
    // The plane's texture coordinates are local; move them to world metres so boards line up.
    Mesh& m = mb.Peek();
    for (std::size_t i = m.positions.size() - 4; i < m.positions.size(); ++i)
        m.uv[0][i] = {m.positions[i].x / 1.2f, m.positions[i].z / 1.2f, 0, 0};
}

// Walls are drawn a little past the ceiling so no light slips in along the seam.
Vector3 AboveCeiling(Vector3 top) { return top.y >= Ceiling - 1e-4f ? Vector3{top.x, Ceiling + 0.12f, top.z} : top; }

const char* WallMaterial(const std::string& name) {
    if (name == "BackWall" || name == "FrontWall" || name == "EastWall") return "wall#bedroom";
    if (name == "HallNorthWall" || name == "BayWall" || name == "HallSouthWall") return "wall#hall";
    return "wall";
}

// Skirting along one side of a room: from a to b along the side, with gaps.
struct Side {
    char axis;      // 'x': the side runs along x at z = at; 'z': along z at x = at
    float at;       // the wall face
    float inward;   // +1 or -1: which way the room lies
    float a, b;
    std::vector<std::pair<float, float>> gaps;
};
void Skirting(MeshBuilder& mb, const Side& s) {
    const float h = 0.085f, t = 0.014f;
    std::vector<std::pair<float, float>> runs;
    float from = s.a;
    for (auto [g0, g1] : s.gaps) {
        if (g0 > from) runs.push_back({from, g0});
        from = std::max(from, g1);
    }
    if (s.b > from) runs.push_back({from, s.b});
    for (auto [r0, r1] : runs) {
        const float c0 = s.at, c1 = s.at + s.inward * t;
        if (s.axis == 'x') mb.BoxBetween(Matrix4x4::Identity(), {r0, 0, std::min(c0, c1)}, {r1, h, std::max(c0, c1)}, 0.003f);
        else mb.BoxBetween(Matrix4x4::Identity(), {std::min(c0, c1), 0, r0}, {std::max(c0, c1), h, r1}, 0.003f);
    }
}

// Casings around an opening on one face of a wall.
void Casing(MeshBuilder& mb, char axis, float face, float outward, float a, float b, float head) {
    const float w = 0.07f, t = 0.016f;
    const float f0 = std::min(face, face + outward * t), f1 = std::max(face, face + outward * t);
    auto box = [&](float u0, float u1, float y0, float y1) {
        if (axis == 'x') mb.BoxBetween(Matrix4x4::Identity(), {u0, y0, f0}, {u1, y1, f1}, 0.004f);
        else mb.BoxBetween(Matrix4x4::Identity(), {f0, y0, u0}, {f1, y1, u1}, 0.004f);
    };
    box(a - w, a, 0, head + w);
    box(b, b + w, 0, head + w);
    box(a, b, head, head + w);
}

// A window in an opening of a wall running along z (east wall) or x: frame, mullion, glass.
struct WindowSpec {
    char axis;          // the wall runs along this axis
    float face0, face1; // wall faces (room side first)
    float a, b;         // opening along the wall
    float sill, head;
    int panes;
};
void Window(MeshBuilder& frame, MeshBuilder& glass, const WindowSpec& w) {
    const float mid = (w.face0 + w.face1) * 0.5f;
    const float depth = 0.06f, bar = 0.05f;
    auto box = [&](MeshBuilder& mb, float u0, float u1, float y0, float y1, float d0, float d1) {
        if (w.axis == 'z') mb.BoxBetween(Matrix4x4::Identity(), {d0, y0, u0}, {d1, y1, u1}, 0.004f);
        else mb.BoxBetween(Matrix4x4::Identity(), {u0, y0, d0}, {u1, y1, d1}, 0.004f);
    };
    const float d0 = mid - depth * 0.5f, d1 = mid + depth * 0.5f;
    frame.Material("teal#frame");
    box(frame, w.a, w.a + bar, w.sill, w.head, d0, d1);
    box(frame, w.b - bar, w.b, w.sill, w.head, d0, d1);
    box(frame, w.a, w.b, w.sill, w.sill + bar, d0, d1);
    box(frame, w.a, w.b, w.head - bar, w.head, d0, d1);
    const float transom = w.sill + (w.head - w.sill) * 0.72f;
    box(frame, w.a, w.b, transom - bar * 0.4f, transom + bar * 0.4f, d0 + 0.01f, d1 - 0.01f);
    for (int i = 1; i < w.panes; ++i) {
        const float u = w.a + (w.b - w.a) * i / w.panes;
        box(frame, u - bar * 0.4f, u + bar * 0.4f, w.sill, w.head, d0 + 0.01f, d1 - 0.01f);
    }
    // The inner sill, proud of the room face.
    const float room = w.face0, out = w.face0 < w.face1 ? -1.0f : 1.0f;
    box(frame, w.a - 0.04f, w.b + 0.04f, w.sill - 0.025f, w.sill, std::min(room, room + out * 0.07f),
        std::max(mid, room + out * 0.07f));
    glass.Material("glass");
    box(glass, w.a + bar, w.b - bar, w.sill + bar, w.head - bar, mid - 0.003f, mid + 0.003f);
}

struct RugSpec {
    const char* name;
    const char* material;  // the woven field, whose picture the finishes lay into it
    Vector2 centre, half;  // half along x and z
    float tails;           // fringe beyond the x ends (along z for the door mat)
    float pile;
    bool tailsAlongZ;
    const char* border = "wool border";
    const char* fringe = "Wool";
};
Mesh Rug(const RugSpec& s) {
    MeshBuilder mb(s.name);
    const float x0 = s.centre.x - s.half.x, x1 = s.centre.x + s.half.x;
    const float z0 = s.centre.y - s.half.y, z1 = s.centre.y + s.half.y;
    mb.Material(s.border);
    mb.BoxBetween(Matrix4x4::Identity(), {x0, 0.0005f, z0}, {x1, s.pile - 0.0015f, z1}, 0.003f);
    mb.Material(s.material);
    // The top, slightly wavy at its edges like a hand-woven piece, texture 0..1 across it.
    mb.Surface(Matrix4x4::Identity(), 24, 16, [&](float u, float v) {
        const float wave = 0.0025f * std::sin(u * 37.0f) * (v < 0.02f || v > 0.98f ? 1.0f : 0.0f);
        return Vector3{x0 + (x1 - x0) * u, s.pile, z1 - (z1 - z0) * v + wave};
    });
    if (s.tails > 0) {
        mb.Material(s.fringe);
        for (int end = 0; end < 2; ++end) {
            if (s.tailsAlongZ) {
                const float za = end == 0 ? z0 - s.tails : z1, zb = end == 0 ? z0 : z1 + s.tails;
                mb.Surface(Matrix4x4::Identity(), 1, 1, [&](float u, float v) {
                    return Vector3{x0 + 0.02f + (x1 - x0 - 0.04f) * u, 0.002f, zb - (zb - za) * v};
                });
            } else {
                const float xa = end == 0 ? x0 - s.tails : x1, xb = end == 0 ? x0 : x1 + s.tails;
                mb.Surface(Matrix4x4::Identity(), 1, 1, [&](float u, float v) {
                    return Vector3{xa + (xb - xa) * u, 0.002f, z1 - 0.02f - (z1 - z0 - 0.04f) * v};
                });
            }
        }
    }
    return mb.Build();
}

}  // namespace

void BayWindowFrame(MeshBuilder& frame, MeshBuilder& glass) {
    Window(frame, glass, {'x', 3.70f, 3.70f + OuterWall, -5.30f, -4.10f, 0.62f, 2.30f, 3});
}

ApartmentRoots BuildShell(SceneBuilder& b) {
    ApartmentRoots r;
    r.root = b.Group("Devezer apartment");
    r.walls = b.Group("Walls and furniture", r.root);
    r.shell = b.Group("Shell", r.walls);
    r.bedroom = b.Group("Bedroom", r.walls);
    r.hall = b.Group("Hall", r.walls);
    r.study = b.Group("Study", r.walls);
    r.entry = b.Group("Entry", r.walls);
    r.kitchen = b.Group("Kitchen", r.walls);
    // The suite's walls and fixtures as solid boxes; the game replaces them with its own when it
    // installs the bathroom suite and switches this group off.
    r.privateBathroom = b.Group("Private bathroom", r.walls);
    for (const Box& box : CodeBoxes())
        if (!box.movable) {
            const int n = b.Group(box.name, r.privateBathroom);
            b.Collider(n, box);
        }

    // Walls, one renderer per named wall, each piece also a collider.
    std::map<std::string, std::vector<Box>> walls;
    std::vector<std::string> order;
    for (const Box& box : ShellBoxes()) {
        if (box.name == "Floor" || box.name == "Ceiling") continue;
        if (!walls.count(box.name)) order.push_back(box.name);
        walls[box.name].push_back(box);
    }
    for (const std::string& name : order) {
        MeshBuilder mb(name);
        mb.Material(WallMaterial(name));
        for (const Box& box : walls[name]) mb.BoxBetween(Matrix4x4::Identity(), box.lo, AboveCeiling(box.hi));
        const int n = b.Renderer(name, r.shell, mb.Build());
        for (const Box& box : walls[name]) b.Collider(n, box);
    }
    // The suite's walls are drawn here too (their colliders are the suite's own, above): the
    // walls of the bath and WC doors, with pockets for the sliding leaves, the bath wall and
    // the shower return.
    {
        MeshBuilder mb("BathWalls");
        mb.Material("wall");
        for (float z : {BathWallZ, WcWallZ}) {
            const float west = z == BathWallZ ? SuiteWest : -4.61f;
            const float zl = z - PassageWallHalf, zh = z + PassageWallHalf;
            const float pocket = 0.43f, skin = 0.042f;  // leaves slide 0.389 into the pockets
            mb.BoxBetween(Matrix4x4::Identity(), {west, 0, zl}, AboveCeiling({DoorWest - pocket, Ceiling, zh}));
            mb.BoxBetween(Matrix4x4::Identity(), {DoorEast + pocket, 0, zl}, AboveCeiling({SuiteEast, Ceiling, zh}));
            for (float x0 : {DoorWest - pocket, DoorEast}) {
                const float x1 = x0 + pocket;
                mb.BoxBetween(Matrix4x4::Identity(), {x0, 0, zl}, AboveCeiling({x1, LeafHeight + 0.02f, zl + skin}));
                mb.BoxBetween(Matrix4x4::Identity(), {x0, 0, zh - skin}, AboveCeiling({x1, LeafHeight + 0.02f, zh}));
                mb.BoxBetween(Matrix4x4::Identity(), {x0, LeafHeight + 0.02f, zl}, AboveCeiling({x1, Ceiling, zh}));
            }
            mb.BoxBetween(Matrix4x4::Identity(), {DoorWest, LintelBottom, zl}, AboveCeiling({DoorEast, Ceiling, zh}));
        }
        mb.BoxBetween(Matrix4x4::Identity(), {-5.95f, 0, SuiteSouth}, AboveCeiling({-5.82f, Ceiling, BathWallZ - PassageWallHalf}));
        mb.BoxBetween(Matrix4x4::Identity(), {-4.61f, 0, SuiteSouth}, AboveCeiling({-4.51f, Ceiling, WcWallZ - PassageWallHalf}));
        b.Renderer("BathWalls", r.shell, mb.Build());
    }

    // The collision floor lies at y = 0 everywhere; rugs, sills and tiles are drawn only.
    {
        const int n = b.Group("Foundation", r.shell);
        for (const Box& box : ShellBoxes())
            if (box.name == "Floor" || box.name == "Ceiling") b.Collider(n, box);
    }
    {
        // The fitted board mesh of the same name replaces it when the room light is installed.
        MeshBuilder mb("OakFloor");
        mb.Material("oak floor");
        for (const FloorRect& f : FloorRects()) Floor(mb, {f.x0, f.z0, f.x1, f.z1});
        b.Renderer("OakFloor", r.shell, mb.Build());
    }
    {
        MeshBuilder mb("EntryCeramics");
        mb.Material("milk#floortile").UvScale(1 / 0.6f);
        mb.Plane(At({-7.384f, 0, -2.16f}), {2.868f, 2.28f});
        b.Renderer("EntryCeramics", r.kitchen, mb.Build());
    }
    {
        MeshBuilder mb("HomeCeiling");
        mb.Material("milk#ceiling");
        mb.Plane(AtEuler({-3.22f, Ceiling, 0.2f}, {180, 0, 0}), {11.8f, 7.6f});
        // Faced down into the rooms, and casting from both sides, so the low sun comes in only
        // through the windows.
        const int n = b.Renderer("HomeCeiling", r.shell, mb.Build());
        b.Shadows(n, "twoSided");
    }

    // Skirting along the rooms, casings round the doorways.
    {
        MeshBuilder mb("Skirting");
        mb.Material("oak skirting");
        Skirting(mb, {'x', -1.85f, 1, Wall1East, 2.38f, {{WardrobeWest, WardrobeEast}}});
        Skirting(mb, {'x', 1.95f, -1, Wall1East, 2.38f, {}});
        Skirting(mb, {'z', 2.38f, -1, -1.85f, 1.95f, {}});
        Skirting(mb, {'z', Wall1East, 1, -1.85f, 1.95f, {{BedroomDoorSouth - 0.07f, BedroomDoorNorth + 0.07f}}});
        Skirting(mb, {'x', HallSouthFace, 1, -6.43f, Wall1West, {{CounterWest, CounterEast}, {DoorWest - 0.07f, DoorEast + 0.07f}}});
        Skirting(mb, {'x', 3.20f, -1, -6.43f, Wall1West, {{-5.50f, -3.90f}}});
        Skirting(mb, {'z', Wall1West, -1, HallSouthFace, 3.20f, {{BedroomDoorSouth - 0.07f, BedroomDoorNorth + 0.07f}}});
        Skirting(mb, {'z', -6.43f, 1, HallSouthFace, 3.20f, {{-0.07f, 1.27f}}});
        Skirting(mb, {'z', EntryWestFace, 1, -0.90f, 3.40f, {{-FrontDoorHalfWidth - 0.07f, FrontDoorHalfWidth + 0.07f}}});
        Skirting(mb, {'z', -6.55f, -1, -0.90f, 3.40f, {{-0.07f, 1.27f}}});
        Skirting(mb, {'x', 3.40f, -1, EntryWestFace, -6.55f, {}});
        Skirting(mb, {'x', -0.90f, 1, EntryWestFace, -6.55f, {{-7.92f, -6.88f}}});
        // Trims too thin to throw a shadow worth drawing.
        const int n = b.Renderer("Skirting", r.shell, mb.Build());
        b.Shadows(n, "off");
    }
    {
        MeshBuilder mb("DoorFrames");
        mb.Material("oak trim");
        Casing(mb, 'z', Wall1East, 1, BedroomDoorSouth, BedroomDoorNorth, BedroomDoorHeight);
        Casing(mb, 'z', Wall1West, -1, BedroomDoorSouth, BedroomDoorNorth, BedroomDoorHeight);
        Casing(mb, 'z', -6.43f, 1, 0.0f, 1.2f, 2.2f);
        Casing(mb, 'z', -6.55f, -1, 0.0f, 1.2f, 2.2f);
        Casing(mb, 'z', EntryWestFace, 1, -FrontDoorHalfWidth, FrontDoorHalfWidth, FrontDoorHeight);
        Casing(mb, 'x', -0.90f, 1, -7.85f, -6.95f, 2.1f);
        Casing(mb, 'x', -1.02f, -1, -7.85f, -6.95f, 2.1f);
        Casing(mb, 'x', HallSouthFace, 1, DoorWest, DoorEast, LintelBottom);
        Casing(mb, 'x', BathWallZ - PassageWallHalf, -1, DoorWest, DoorEast, LintelBottom);
        Casing(mb, 'x', WcWallZ + PassageWallHalf, 1, DoorWest, DoorEast, LintelBottom);
        const int n = b.Renderer("DoorFrames", r.shell, mb.Build());
        b.Shadows(n, "off");
    }

    // Windows: the bedroom's in the east wall, the bay in the hall, the study's, the kitchen's.
    {
        MeshBuilder frame("Window"), glass("Window glass");
        Window(frame, glass, {'z', 2.38f, 2.38f + OuterWall, -0.68f, 0.42f, 0.95f, 2.45f, 2});
        b.Renderer("Window", r.bedroom, frame.Build());
        const int g = b.Renderer("Window glass", r.bedroom, glass.Build());
        b.Shadows(g, "off");
    }
    {
        MeshBuilder frame("SittingRoomWindow"), glass("Bay glass");
        BayWindowFrame(frame, glass);
        b.Renderer("SittingRoomWindow", r.hall, frame.Build());
        const int g = b.Renderer("Bay glass", r.hall, glass.Build());
        b.Shadows(g, "off");
        MeshBuilder voile("Voile");
        voile.Material("voile");
        voile.Surface(Matrix4x4::Identity(), 24, 6, [](float u, float v) {
            const float x = -5.36f + 1.32f * u;
            return Vector3{x, 2.36f - 1.74f * v, 3.64f + 0.012f * std::sin(u * 60.0f)};
        });
        const int vn = b.Renderer("Voile", r.hall, voile.Build());
        b.Shadows(vn, "off");
    }
    {
        MeshBuilder frame("StudyWindow"), glass("Study glass");
        Window(frame, glass, {'x', 3.40f, 3.40f + OuterWall, StudyWindowWest, StudyWindowEast, StudyWindowSill,
                              StudyWindowHead, 2});
        b.Renderer("StudyWindow", r.study, frame.Build());
        const int g = b.Renderer("Study glass", r.study, glass.Build());
        b.Shadows(g, "off");
    }
    {
        MeshBuilder frame("KitchenWindow"), glass("Kitchen glass");
        Window(frame, glass, {'x', SuiteSouth, SuiteSouth - OuterWall, -8.11f, -7.11f, 1.1f, 2.45f, 2});
        b.Renderer("KitchenWindow", r.kitchen, frame.Build());
        const int g = b.Renderer("Kitchen glass", r.kitchen, glass.Build());
        b.Shadows(g, "off");
    }

    // Rugs and thresholds follow the walk's floor model; they have no colliders.
    const RugSpec rugs[] = {
        {"Soumak", "brick#soumak", {-0.0565f, 0.75f}, {1.445f, 0.8145f}, 0.054f, 0.0091f, false},
        {"KilimLounge", "brick#kilim", {-4.954f, 1.378f}, {1.415f, 0.8135f}, 0.057f, 0.011f, false},
        {"DoorMat", "honeyx#coir", {-8.491f, 0.02f}, {0.3565f, 0.5565f}, 0, 0.013f, false},
        {"WashDetails", "mint#runner", {-5.1f, -0.055f}, {0.656f, 0.3035f}, 0.038f, 0.0082f, false, "linen#rug",
         "saffron#rug"},
    };
    const int rugParents[] = {r.bedroom, r.hall, r.entry, r.hall};
    for (int i = 0; i < 4; ++i) {
        const int n = b.Renderer(rugs[i].name, rugParents[i], Rug(rugs[i]));
        b.Shadows(n, "off");
    }
    {
        MeshBuilder mb("ThresholdTrim");
        mb.Material("oak trim");
        mb.BoxBetween(Matrix4x4::Identity(), {-2.5915f, 0, 0.4365f}, {-2.3885f, 0.01404f, 1.6635f}, 0.004f);
        mb.BoxBetween(Matrix4x4::Identity(), {-4.052f, 0, -1.1055f}, {-3.108f, 0.01504f, -0.9245f}, 0.004f);
        b.Renderer("ThresholdTrim", r.shell, mb.Build());
    }
    return r;
}

void BuildLights(SceneBuilder& b) {
    const int lights = b.Group("Lights");
    auto light = [&](const char* name, Vector3 at, Vector3 facing, LightDef def) {
        const int n = b.Group(name, lights, at, Quaternion::LookRotation(facing));
        b.doc.Node(n).light = b.doc.AddLight(def);
        return n;
    };
    // The morning sun, low in the east, through the bedroom window.
    LightDef sun{.kind = LightKind::Directional, .color = {1, 0.793f, 0.562f, 1}, .intensity = 3.94f};
    sun.extras = {{"shadows", "soft"}, {"shadowStrength", Num(0.985f)}, {"shadowBias", Num(0.025f)},
                  {"shadowNormalBias", Num(0.16f)}};
    light("Devezer", {6, 4, -0.5f}, {-1, -0.319f, -0.507f}, sun);
    for (const RoomLamp& l : RoomLamps()) {
        LightDef def{.kind = l.spot ? LightKind::Spot : LightKind::Point, .color = l.colour, .intensity = l.intensity,
                     .range = l.range};
        if (l.spot) def.spotAngle = l.spotAngle, def.innerSpotAngle = l.innerSpotAngle;
        light(l.name, l.at, l.facing, def);
    }
}

}  // namespace assetgen
