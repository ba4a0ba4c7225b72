#include "tools/bake/Apartment.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <tuple>

#include "tools/assetgen/Content.h"
#include "rendering/DaylightLights.h"
#include "tools/assetgen/Plan.h"

namespace bake {

namespace plan = assetgen::plan;

namespace {

// Places the walk carries through that the plan does not name.
constexpr Vector2 RiseStand{-0.866f, -0.542f};  // where the body stands after rising, heading -43
constexpr float RiseHeading = -43;
constexpr Vector2 EmptyPoint{-5.1f, 0.046f};    // where the basin is emptied
constexpr Vector2 DoorwayPoint{-2.49f, 1.05f};  // the bedroom doorway
// The hallway points of the bag's walk toward the front door, in order; the walk adds the
// body's own x at z 1.217 and clamps it into x -5.748 .. -3.21 at z 0.622 (taken at a hall
// point here).
constexpr Vector2 CaseWaypoints[] = {{1.685f, 0.776f}, {0.893f, 1.181f},  {-1.622f, 0.412f}, {-1.622f, 1.217f},
                                     {-3.14f, 1.217f}, {-5.0f, 0.622f},   {-6.174f, 0.638f}};

Vector2 Stand(const char* station) {
    for (const plan::Station& s : plan::Stations)
        if (std::string(s.name) == station) return s.stand;
    throw std::logic_error(std::string("no station ") + station);
}

Vector3 FocusOf(const char* station) {
    for (const plan::Station& s : plan::Stations)
        if (std::string(s.name) == station) return s.focus;
    throw std::logic_error(std::string("no station ") + station);
}

std::vector<Solid> Solids(const std::vector<plan::Box>& boxes) {
    std::vector<Solid> out;
    for (const plan::Box& b : boxes) out.push_back({b.name, b.lo, b.hi, b.movable});
    return out;
}

HandSource Hand(const assetgen::Mesh& mesh) {
    HandSource h;
    h.positions = mesh.positions;
    h.normals = mesh.normals;
    for (const assetgen::SubMesh& s : mesh.subMeshes)
        if (s.material == "Skin" || s.material == "WarmSkin")  // the back and the inside of the hand
            h.skinVertices.insert(h.skinVertices.end(), s.indices.begin(), s.indices.end());
    for (const assetgen::SubMesh& s : mesh.subMeshes) {
        h.triangles.insert(h.triangles.end(), s.indices.begin(), s.indices.end());
        if (s.material == "Skin") h.backTriangles.insert(h.backTriangles.end(), s.indices.begin(), s.indices.end());
    }
    for (const assetgen::BlendShape& s : mesh.shapes) h.shapes.push_back({s.name, s.positions, s.normals});
    return h;
}

// The height (mm toward the palm's inside) of the hand's palm where the hollow is deepest, 60 mm
// from the wrist, from the skin of the palm's inside around that point.
float PalmBase(const assetgen::Mesh& right) {
    const float wristZ = -0.245f;
    const float x = 0.005f, z = wristZ - 0.060f;
    float sum = 0;
    int count = 0;
    for (const assetgen::SubMesh& s : right.subMeshes) {
        if (s.material != "WarmSkin") continue;
        for (std::uint32_t i : s.indices) {
            const Vector3 p = right.positions[i];
            if (std::fabs(p.x - x) < 0.008f && std::fabs(p.z - z) < 0.008f && p.y < 0) {
                sum += -p.y * 1000;
                ++count;
            }
        }
    }
    if (count == 0) throw std::runtime_error("the hand has no palm skin where the hollow lies");
    return sum / static_cast<float>(count);
}

Lamp Spot(Vector3 at, Vector3 facing, platform::Color colour, float intensity, float range, float cone, float inner) {
    Lamp l;
    l.position = at;
    l.direction = facing / facing.Magnitude();
    const platform::Color c = colour.Linear();
    l.light = Vector3{c.r, c.g, c.b} * intensity;
    l.range = range;
    l.spot = true;
    l.cosOuter = std::cos(cone * 0.5f * 3.14159265f / 180);
    l.cosInner = std::cos(std::min(inner, cone) * 0.5f * 3.14159265f / 180);
    return l;
}

// The scene's named lamps and the lights the daylight adds, as the game makes them.
std::vector<Lamp> Lamps() {
    std::vector<Lamp> out;
    for (const plan::RoomLamp& l : plan::RoomLamps()) {
        Lamp lamp = Spot(l.at, l.facing, l.colour, l.intensity, l.range, l.spotAngle, l.innerSpotAngle);
        lamp.spot = l.spot;
        out.push_back(lamp);
    }
    for (const devezer::AddedLight& l : devezer::AddedLights) {
        Lamp lamp = Spot(l.at, l.spot ? l.aim - l.at : Vector3{0, -1, 0}, l.colour, l.power,
                         l.spot ? l.reach : devezer::BounceRange, l.cone, devezer::InnerConeShare * l.cone);
        lamp.spot = l.spot;
        out.push_back(lamp);
    }
    return out;
}

}  // namespace

BakeInputs ApartmentInputs() {
    BakeInputs in;
    in.solids.shell = Solids(plan::ShellBoxes());
    in.solids.fixtures = Solids(plan::FurnitureBoxes());
    for (const Solid& s : Solids(plan::CodeBoxes())) in.solids.fixtures.push_back(s);
    // The front door leaf, shut (the scene gives it a collider of its own).
    {
        const float x0 = plan::EntryWestFace - plan::OuterWall + 0.01f;
        in.solids.fixtures.push_back({"FrontDoor",
                                      {x0, 0, -plan::FrontDoorHalfWidth},
                                      {x0 + 0.05f, plan::FrontDoorHeight, plan::FrontDoorHalfWidth}});
    }
    in.solids.ceiling = plan::Ceiling;
    in.floors = plan::FloorRects();
    in.lamps = Lamps();
    in.solids.inside = RiseStand;

    // Where the carried basin and bag must have room.
    const float h = RiseHeading * 3.14159265f / 180;
    const Vector2 minusZ{0, -1}, minusX{-1, 0};
    in.carryPoses = {
        {"stand spot after the rise", false, RiseStand, {std::sin(h), std::cos(h)}},
        {"emptying point", false, EmptyPoint, minusZ},
        {"washstand", false, Stand("Washstand"), minusZ},
        {"bedroom doorway", false, DoorwayPoint, minusX},
        {"entry bench", true, Stand("Entry bench"), minusX},
    };
    const Vector2 door = Stand("Front door");
    const Vector3 doorFocus = FocusOf("Front door");
    in.carryPoses.push_back({"front door", true, door, Vector2{doorFocus.x, doorFocus.z} - door});
    const std::size_t n = std::size(CaseWaypoints);
    for (std::size_t i = 0; i < n; ++i) {
        const Vector2 next = i + 1 < n ? CaseWaypoints[i + 1] : door;
        char what[64];
        std::snprintf(what, sizeof what, "bag waypoint %zu", i);
        in.carryPoses.push_back({what, true, CaseWaypoints[i], next - CaseWaypoints[i]});
    }
    for (bool bag : {false, true}) in.carryPoses.push_back({"west of the entry wall", bag, {-9.8f, 0}, minusX, false});

    in.cameraEyes = plan::CameraEyes();
    in.wallPoints = {
        {-2.49f, 1.5f, -1.0f},   // the wall between the bedroom and the hall
        {-8.89f, 1.5f, 1.5f},    // the entry's outer wall
        {0.5f, 1.5f, -1.92f},    // behind the bed
        {-3.58f, 2.5f, -1.015f}, // the bath door's lintel
    };

    const assetgen::Mesh right = assetgen::HandMesh("HandRight", 1);
    in.rightHand = Hand(right);
    in.leftHand = Hand(assetgen::HandMesh("HandLeft", -1));
    in.palmBase = PalmBase(right);
    in.duvet = assetgen::FittedDuvetMesh().positions;
    // The day shirt as the game tucks it (a copy named after it, two bones and the four
    // breathing shapes), and the pyjama top it skins in bed.
    for (auto [renderer, suffix, mesh] : {std::tuple{"Tucked shirt", " tucked", assetgen::DayShirtMesh()},
                                          std::tuple{"Navy sateen", "", assetgen::PyjamaTopMesh()}}) {
        BakeInputs::ShirtSource shirt{renderer, mesh.name + suffix, static_cast<int>(mesh.VertexCount()), 2, 4, {}};
        for (const assetgen::SubMesh& sub : mesh.subMeshes) shirt.parts.push_back(sub.indices);
        in.shirts.push_back(std::move(shirt));
    }
    return in;
}

}  // namespace bake
