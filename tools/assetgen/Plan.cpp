#include "tools/assetgen/Plan.h"

#include <algorithm>
#include <cmath>

namespace assetgen::plan {

const Station Stations[8] = {
    {"Bedside", {-0.96f, -0.47f}, {-0.86f, 0.83f, -1.29f}},
    {"Washstand", {-5.1f, -0.055f}, {-5.1f, 1.23f, -0.66f}},
    {"WC entrance", {-3.58f, -0.39f}, {-3.58f, 1.37f, -0.89f}},
    {"Wardrobe", {-1.66f, -0.336f}, {-1.66f, 1.31f, -1.15f}},
    {"Reading table", {-7.2f, 2.259f}, {-7.2f, 1.1f, 2.84f}},
    {"Entry bench", {-8.05f, 1.654f}, {-8.73f, 0.98f, 1.654f}},
    {"Front door", {-8.32f, -0.26f}, {-8.87f, 1.55f, -0.48f}},
    {"Shower room", {-4.78f, -1.58f}, {-4.49f, 1.3f, -1.385f}},
};

float SinkProfile(float r) {
    // The china's inner surface, piece by piece from the drain to the rim, exactly as the
    // water fitting reads it.
    if (r <= 0.053f) return 0.012f + std::max(r - 0.02f, 0.0f) * 0.030303031f;
    if (r <= 0.123f) return 0.013f + (r - 0.053f) * 0.17142858f;
    if (r <= 0.192f) return 0.025f + (r - 0.123f) * 0.42028984f;
    if (r <= 0.225f) return 0.054f + (r - 0.192f) * 0.9090909f;
    if (r <= 0.242f) return 0.084f + (r - 0.225f) * 2.2352939f;
    return 0.122f;
}

namespace {

void Add(std::vector<Box>& out, const std::string& name, Vector3 lo, Vector3 hi, bool movable = false) {
    out.push_back({name, Vector3::Min(lo, hi), Vector3::Max(lo, hi), movable});
}

// A wall along x (between z0 and z1) from x0 to x1, with openings (x from, x to, sill, head).
struct Opening {
    float from, to, sill, head;
};
void WallAlongX(std::vector<Box>& out, const std::string& name, float x0, float x1, float z0, float z1,
                std::vector<Opening> openings) {
    std::sort(openings.begin(), openings.end(), [](const Opening& a, const Opening& b) { return a.from < b.from; });
    float x = x0;
    for (const Opening& o : openings) {
        if (o.from > x) Add(out, name, {x, 0, z0}, {o.from, Ceiling, z1});
        if (o.sill > 0) Add(out, name, {o.from, 0, z0}, {o.to, o.sill, z1});
        if (o.head < Ceiling) Add(out, name, {o.from, o.head, z0}, {o.to, Ceiling, z1});
        x = o.to;
    }
    if (x1 > x) Add(out, name, {x, 0, z0}, {x1, Ceiling, z1});
}
void WallAlongZ(std::vector<Box>& out, const std::string& name, float z0, float z1, float x0, float x1,
                std::vector<Opening> openings) {
    std::vector<Box> flat;
    WallAlongX(flat, name, z0, z1, x0, x1, std::move(openings));
    for (const Box& b : flat) Add(out, b.name, {b.lo.z, b.lo.y, b.lo.x}, {b.hi.z, b.hi.y, b.hi.x});
}

}  // namespace

std::vector<Box> ShellBoxes() {
    std::vector<Box> b;
    const float t = OuterWall;
    // Floor and ceiling slabs over the whole flat.
    Add(b, "Floor", {-9.10f, -0.1f, -3.60f}, {2.70f, 0, 3.95f});
    Add(b, "Ceiling", {-9.10f, Ceiling, -3.60f}, {2.70f, Ceiling + 0.1f, 3.95f});
    // Bedroom: south (behind the bed), north, east with the window.
    WallAlongX(b, "BackWall", Wall1East, 2.38f + t, -1.85f - t, -1.85f, {});
    WallAlongX(b, "FrontWall", Wall1East, 2.38f + t, 1.95f, 1.95f + t, {});
    WallAlongZ(b, "EastWall", -1.85f - t, 1.95f + t, 2.38f, 2.38f + t, {{-0.68f, 0.42f, 0.95f, 2.45f}});
    // Wall 1 between the bedroom and the hall and bath suite, with the bedroom doorway.
    WallAlongZ(b, "BedroomPassage", SuiteSouth - t, 3.20f + t, Wall1West, Wall1East,
               {{BedroomDoorSouth, BedroomDoorNorth, 0, BedroomDoorHeight}});
    // Hall: the north wall with the bay, the bay's own walls and window.
    WallAlongX(b, "HallNorthWall", -6.43f, Wall1West, 3.20f, 3.20f + t, {{-5.50f, -3.90f, 0, 2.45f}});
    WallAlongX(b, "BayWall", -5.50f - t, -3.90f + t, 3.70f, 3.70f + t, {{-5.30f, -4.10f, 0.62f, 2.30f}});
    WallAlongZ(b, "BayWall", 3.20f + t, 3.70f, -5.50f - t, -5.50f, {});
    WallAlongZ(b, "BayWall", 3.20f + t, 3.70f, -3.90f, -3.90f + t, {});
    // Wall 2 west of the suite (the suite's own stretch is in SuiteWallBoxes).
    Add(b, "HallSouthWall", {-6.43f, 0, BathWallZ - PassageWallHalf}, {SuiteWest, Ceiling, HallSouthFace});
    // The wall between the hall and the entry and study, with the opening near the entry.
    WallAlongZ(b, "WestWall", -1.02f, 3.40f + t, -6.55f, -6.43f, {{0.0f, 1.2f, 0, 2.2f}});
    // Entry and study: the outer west wall with the front door, the study's north wall.
    WallAlongZ(b, "EntryWall", SuiteSouth, 3.40f + t, EntryWestFace - t, EntryWestFace,
               {{-FrontDoorHalfWidth, FrontDoorHalfWidth, 0, FrontDoorHeight}});
    WallAlongX(b, "StudyNorthWall", EntryWestFace - t, -6.43f, 3.40f, 3.40f + t, {{StudyWindowWest, StudyWindowEast, StudyWindowSill, StudyWindowHead}});
    // Between the entry and the kitchen, with the kitchen doorway.
    WallAlongX(b, "KitchenWall", EntryWestFace, -6.55f, -1.02f, -0.90f, {{-7.85f, -6.95f, 0, 2.1f}});
    // The south wall along the kitchen and the suite, with the kitchen window.
    WallAlongX(b, "OuterSouthWall", EntryWestFace - t, Wall1East, SuiteSouth - t, SuiteSouth,
               {{-8.11f, -7.11f, 1.1f, 2.45f}});
    return b;
}

std::vector<FloorRect> FloorRects() {
    return {
        {Wall1East, -1.85f, 2.38f, 1.95f},                              // bedroom
        {-6.43f, HallSouthFace, Wall1West, 3.20f},                      // hall
        {-5.50f, 3.20f, -3.90f, 3.70f},                                 // bay
        {EntryWestFace, -0.90f, -6.55f, 3.40f},                         // entry and study
        {Wall1West, BedroomDoorSouth, Wall1East, BedroomDoorNorth},     // the bedroom doorway
        {-6.55f, 0.0f, -6.43f, 1.2f},                                   // the hall's opening to the entry
        {-7.85f, -1.02f, -6.95f, -0.90f},                               // the kitchen doorway
        {EntryWestFace - OuterWall, -FrontDoorHalfWidth, EntryWestFace, FrontDoorHalfWidth},  // the front door
    };
}

std::vector<RoomLamp> RoomLamps() {
    return {
        {"Bay daylight", true, {-4.7f, 2.3f, 3.45f}, {0, -0.45f, -1}, {0.86f, 0.92f, 1, 1}, 1.37f, 7, 120, 60},
        {"Soft daylight", true, {1.6f, 2.2f, -0.1f}, {-1, -0.35f, 0}, {0.95f, 0.95f, 1, 1}, 0.63f, 6.5f, 130, 70},
        {"Brass sconces", false, {-4.2f, 2.05f, 2.9f}, {0, -1, 0}, {1, 0.86f, 0.66f, 1}, 0.64f, 4.5f},
        {"Lamp", false, {-7.55f, 1.35f, 3.05f}, {0, -1, 0}, {1, 0.84f, 0.62f, 1}, 0.21f, 3},
        {"Kitchen daylight", true, {-7.6f, 2.1f, -2.9f}, {0, -0.5f, 1}, {0.9f, 0.94f, 1, 1}, 1.13f, 6, 120, 60},
    };
}

std::vector<Box> CodeBoxes() {
    std::vector<Box> b;
    // The suite's own boxes.
    Add(b, "Bath wall", {-5.95f, 0, -3.3f}, {-5.82f, Ceiling, -1.08f});
    Add(b, "Shower return", {-4.61f, 0, -3.3f}, {-4.51f, Ceiling, -2.03f});
    Add(b, "Glazed shower", {-5.82f, 0, -3.3f}, {-4.61f, 2.22f, -2.065f});
    Add(b, "Basin", {-5.82f, 0, -2.03f}, {-5.326f, 1.19f, -1.13f});
    Add(b, "Mirror", {-5.82f, 1.19f, -2.03f}, {-5.68f, 2.08f, -1.13f});
    Add(b, "Lavatory", {-3.26f, 0, -2.93f}, {-2.57f, 0.91f, -2.49f});
    Add(b, "Linen shelf", {-2.87f, 1.27f, -3.16f}, {-2.57f, 1.67f, -2.26f});
    // The passage walls of both doors, their lintels, and the shut leaves.
    struct Door {
        const char* name;
        float z, west;
    };
    for (const Door& d : {Door{"BathDoor", BathWallZ, SuiteWest}, Door{"WCDoor", WcWallZ, -4.61f}}) {
        const std::string n = d.name;
        Add(b, n + " west", {d.west, 0, d.z - PassageWallHalf}, {-4.04f, Ceiling, d.z + PassageWallHalf});
        Add(b, n + " east", {-3.12f, 0, d.z - PassageWallHalf}, {SuiteEast, Ceiling, d.z + PassageWallHalf});
        Add(b, n + " lintel", {-4.04f, LintelBottom, d.z - 0.094f}, {-3.12f, Ceiling, d.z + 0.094f});
        Add(b, n + " L", {DoorWest, 0, d.z - LeafHalfThickness}, {PassageAxis, LeafHeight, d.z + LeafHalfThickness}, true);
        Add(b, n + " R", {PassageAxis, 0, d.z - LeafHalfThickness}, {DoorEast, LeafHeight, d.z + LeafHalfThickness}, true);
    }
    // The bedside chair's contact boxes at the chair's place (their rakes are a few degrees;
    // the boxes here are their upright extents, slightly grown to cover the tilt).
    const Vector3 chair = BedModel + ChairOffset;
    auto chairBox = [&](const char* name, Vector3 centre, Vector3 size, float grow) {
        const Vector3 h = size * 0.5f + Vector3{grow, 0, grow};
        Add(b, name, chair + centre - h, chair + centre + h, true);
    };
    chairBox("Chair seat", {-0.003f, 0.501f, 0}, {0.518f, 0.098f, 0.752f}, 0);
    chairBox("Chair back", {0.255f, 0.821f, 0}, {0.071f, 0.604f, 0.682f}, 0.05f);
    for (int i : {-1, 1})
        for (int j : {-1, 1}) chairBox("Chair leg", {0.213f * i, 0.228f, 0.311f * j}, {0.051f, 0.456f, 0.057f}, 0.01f);
    return b;
}

std::vector<Box> FurnitureBoxes() {
    std::vector<Box> b;
    // Bedroom.
    // The bed's solid box stops at the mattress on the west, where he stands up beside it.
    Add(b, "Bed", {MattressWest, 0, MattressHead - 0.05f}, {MattressEast + 0.04f, MattressTop, MattressFoot + 0.03f});
    Add(b, "Headboard", {MattressWest - 0.06f, 0, -1.85f}, {MattressEast + 0.06f, 1.08f, -1.78f});
    Add(b, "Wardrobe", {WardrobeWest, 0, -1.85f}, {WardrobeEast, 2.30f, WardrobeFront});
    Add(b, "Dressing chair", {SeatTop.x - 0.23f, 0, SeatTop.z - 0.23f}, {SeatTop.x + 0.23f, 0.92f, SeatTop.z + 0.23f});
    // Hall: washstand counter, sink, tap and mirror frame; the bookshelves and the armchair.
    Add(b, "Washstand", {CounterWest, 0, HallSouthFace}, {CounterEast, CounterTop, CounterFront});
    Add(b, "Sink", {-5.35f, CounterTop, -0.82f}, {-4.85f, 0.966f, -0.474f});
    Add(b, "Tap", {-5.135f, 1.15f, HallSouthFace}, {-5.065f, 1.235f, -0.615f});
    Add(b, "Mirror and fixtures", {-5.48f, 1.24f, HallSouthFace}, {-4.72f, 2.0f, -0.845f});
    Add(b, "BookShelves", {-3.70f, 0, 2.88f}, {-2.60f, 2.05f, 3.20f});
    Add(b, "Armchair", {-5.30f, 0, 2.91f}, {-4.45f, 0.95f, 3.54f});
    // Study and entry.
    // The desk's top overhangs its frame toward the reader, who stands 0.26 m from its edge:
    // the solid part starts 0.08 m behind the edge so the walking capsule fits at the stand.
    Add(b, "ReadingDesk", {-7.78f, 0, DeskFront + 0.08f}, {-6.62f, DeskTop, DeskBack});
    Add(b, "Bookshelf", {-8.80f, 0, 2.45f}, {-8.45f, 2.10f, 3.40f});
    Add(b, "EntryBench", {-8.80f, 0, 1.20f}, {-8.38f, 0.45f, 2.00f});
    Add(b, "Coat rail", {-8.818f, 1.45f, 1.20f}, {-8.72f, 1.95f, 2.00f});
    // Kitchen.
    Add(b, "KitchenRun", {-8.80f, 0, SuiteSouth}, {-6.10f, 0.92f, -2.68f});
    Add(b, "KitchenReturn", {-8.818f, 0, -2.68f}, {-8.20f, 0.92f, -1.40f});
    Add(b, "KitchenTable", {-7.45f, 0, -2.15f}, {-6.55f, 0.76f, -1.45f});
    return b;
}

std::vector<Vector3> CameraEyes() {
    const Vector3 m = BedModel;
    std::vector<Vector3> e = {
        m + InitialEyeOffset,
        m + Vector3{-0.9f, 0.53f, 1.1f},
        {1.253f, 1.672f, -0.542f},
        m + Vector3{1.84f, 1.066f, 1.438f},
        m + Vector3{1.73f, 1.044f, 0.372f},
        m + Vector3{0.633f, 1.59f, -0.742f},
        // Carry shot track.
        {0.443f, 1.516f, -1.71f}, {0.5914f, 1.7523f, -0.9508f}, {0.2649f, 1.8261f, 0.3631f},
        {-0.4529f, 1.8353f, 1.2799f}, {-1.289f, 1.7796f, 1.6391f}, {-2.0972f, 1.673f, 1.5422f},
        {-2.8718f, 1.622f, 1.377f}, {-3.6524f, 1.5892f, 1.3248f}, {-4.4024f, 1.6182f, 1.3747f},
        {-5.069f, 1.647f, 1.47f},
        // Wardrobe.
        {-0.712f, 1.597f, 0.428f}, {-1.073f, 1.658f, -0.545f}, {-1.338f, 1.533f, -0.778f},
        {-1.045f, 1.226f, -0.882f}, {-0.694f, 1.514f, -0.802f}, {0.112f, 1.493f, -1.61f}, {-0.043f, 1.222f, -1.263f},
        // Washstand.
        {-4.126f, 1.542f, -0.178f}, {-4.622f, 1.608f, -0.728f}, {-4.689f, 1.625f, -0.804f},
        {-4.95f, 1.77f, -0.788f}, {-5.25f, 1.77f, -0.788f}, {-4.074f, 1.394f, -0.641f}, {-6.012f, 1.277f, 0.535f},
        // Suite shots and the passage.
        {-3.98f, 1.647f, -1.532f}, {-3.07f, 2.21f, -1.28f}, {-3.79f, 2.21f, -1.28f}, {-3.02f, 2.29f, -1.855f},
        {-4.457f, 1.54f, -0.186f}, {-4.495f, 1.668f, -0.441f}, {-4.337f, 1.637f, -1.175f}, {-4.567f, 1.637f, -1.385f},
        {-4.192f, 1.572f, 0.678f}, {-4.095f, 1.453f, 1.601f},
        // Study.
        {-6.854f, 1.408f, 2.557f}, {-7.054f, 1.463f, 2.697f}, {-7.346f, 1.463f, 2.697f}, {-7.613f, 1.29f, 2.989f},
        {-6.683f, 1.287f, 2.923f},
        // Entry and the door.
        {-8.01f, 1.317f, 0.082f}, {-8.059f, 1.371f, 0.635f}, {-8.324f, 1.69f, 0.544f}, {-8.479f, 1.69f, 0.29f},
        {-8.187f, 1.77f, 0.59f}, {-7.007f, 1.145f, 1.511f},
    };
    return e;
}

}  // namespace assetgen::plan
