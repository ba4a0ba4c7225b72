// The generated apartment holds what the game finds by name, at the places its code relies on,
// and the generator makes the same bytes every time.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "platform/scene/GltfImport.h"
#include "tools/assetgen/Content.h"
#include "tools/assetgen/Generator.h"
#include "tools/assetgen/Plan.h"

using namespace platform;
namespace plan = assetgen::plan;

namespace {

const assetgen::Outputs& Generated() {
    static const assetgen::Outputs out = assetgen::GenerateAll();
    return out;
}

const ImportedModel& Apartment() {
    static const ImportedModel m = ImportGltf(Generated().at(assetgen::SceneFile), "Apartment");
    return m;
}

std::string PathOf(const ImportedModel& m, int n) {
    std::string p = m.nodes[n].name;
    for (int q = m.nodes[n].parent; q >= 0; q = m.nodes[q].parent) p = m.nodes[q].name + "/" + p;
    return p;
}

// By name, or by "A/B" (B a direct child of some object named A).
int Find(const ImportedModel& m, const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    for (int i = 0; i < static_cast<int>(m.nodes.size()); ++i) {
        if (m.nodes[i].name != last) continue;
        const std::string full = PathOf(m, i);
        if (slash == std::string::npos || full == path ||
            (full.size() > path.size() && full.compare(full.size() - path.size() - 1, std::string::npos, "/" + path) == 0))
            return i;
    }
    return -1;
}

Matrix4x4 World(const ImportedModel& m, int n) {
    Matrix4x4 w = Matrix4x4::Identity();
    for (int q = n; q >= 0; q = m.nodes[q].parent)
        w = Matrix4x4::TRS(m.nodes[q].position, m.nodes[q].rotation, m.nodes[q].scale) * w;
    return w;
}

bool Near(Vector3 a, Vector3 b, float eps = 1e-4f) { return (a - b).Magnitude() < eps; }

struct WorldBox {
    std::string owner;
    Vector3 lo, hi;
};

std::vector<WorldBox> Colliders(const ImportedModel& m) {
    std::vector<WorldBox> out;
    for (int i = 0; i < static_cast<int>(m.nodes.size()); ++i) {
        const auto& ex = m.nodes[i].extras;
        if (!ex.contains("colliders")) continue;
        const Matrix4x4 w = World(m, i);
        for (const auto& c : ex["colliders"]) {
            const Vector3 centre{c["center"][0], c["center"][1], c["center"][2]};
            const Vector3 half = Vector3{c["size"][0], c["size"][1], c["size"][2]} * 0.5f;
            Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
            for (int k = 0; k < 8; ++k) {
                const Vector3 corner = centre + Vector3{k & 1 ? half.x : -half.x, k & 2 ? half.y : -half.y, k & 4 ? half.z : -half.z};
                const Vector3 p = w.MultiplyPoint3x4(corner);
                lo = Vector3::Min(lo, p);
                hi = Vector3::Max(hi, p);
            }
            out.push_back({PathOf(m, i), lo, hi});
        }
    }
    return out;
}

// Whether any collider (walls, furniture; not the floor and ceiling slabs) comes within
// `radius` of a vertical segment from y0 to y1 at (x, z).
std::string Blocking(const ImportedModel& m, float x, float z, float radius, float y0, float y1) {
    for (const WorldBox& b : Colliders(m)) {
        if (b.hi.y <= 0.001f || b.lo.y >= plan::Ceiling - 0.001f) continue;
        if (b.hi.y < y0 || b.lo.y > y1) continue;
        const float dx = std::max({b.lo.x - x, 0.0f, x - b.hi.x}), dz = std::max({b.lo.z - z, 0.0f, z - b.hi.z});
        if (dx * dx + dz * dz < radius * radius) return b.owner;
    }
    return "";
}

}  // namespace

TEST(Generator, MakesTheSameBytesEveryTime) {
    const assetgen::Outputs again = assetgen::GenerateAll();
    ASSERT_EQ(again.size(), Generated().size());
    for (const auto& [name, bytes] : Generated()) {
        ASSERT_TRUE(again.count(name)) << name;
        EXPECT_TRUE(again.at(name) == bytes) << name << " differs between two runs";
    }
}

TEST(Generator, SceneHoldsEveryObjectTheGameFindsAtItsPlace) {
    const ImportedModel& m = Apartment();
    struct Case {
        const char* path;
        Vector3 world;      // checked when not NaN
        bool checkPosition;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {"Devezer apartment/Walls and furniture/Private bathroom", {}, false},
        {"Devezer apartment/PrivateBath", {}, false},
        {"Devezer apartment/BathScreen", {}, false},
        {"Devezer apartment/BathDoor", {-3.815f, 0, -1.015f}, true},
        {"Devezer apartment/BathDoorRight", {-3.345f, 0, -1.015f}, true},
        {"Devezer apartment/WCDoor", {-3.815f, 0, -2.09f}, true},
        {"Devezer apartment/WCDoorRight", {-3.345f, 0, -2.09f}, true},
        {"Devezer apartment/ShowerGlass", {}, false},
        {"Bed body", plan::BedModel, true},
        {"Bed body/RuzuvodRig", plan::BedModel, true},
        {"RuzuvodRig/Spine", plan::BedModel, true},
        {"Spine/Neck", {}, false},
        {"Neck/OpenEyes", {}, false},
        {"Neck/ClosedEyes", {}, false},
        {"Spine/Nightshirt", {}, false},
        {"Spine/RightArm", {}, false},
        {"Spine/LeftArm", {}, false},
        {"RightArm/RightForearm/HandRight", {}, false},
        {"LeftArm/LeftForearm/HandLeft", {}, false},
        {"RightArm/SleeveRight", {}, false},
        {"LeftArm/SleeveLeft", {}, false},
        {"RuzuvodRig/FootHem", plan::FootHem, true},
        {"FootHem/FittedDuvet", plan::FootHem, true},
        {"FootHem/FittedThrow", plan::FootHem, true},
        {"RuzuvodRig/LowerBody", plan::BedModel, true},
        {"Player", {-0.866f, 0, -0.542f}, true},
        {"Main Camera", plan::BedModel + plan::InitialEyeOffset, true},
        {"Washstand", {}, false},
        {"Mirror and fixtures", {}, false},
        {"Wardrobe", {}, false},
        {"Dressing chair", {plan::SeatTop.x, 0, plan::SeatTop.z}, true},
        {"Bench cushion", {}, false},
        {"FrontDoor", {}, false},
        {"FrontMezuzah", {}, false},
        {"SittingRoomWindow", {}, false},
        {"Voile", {}, false},
        {"SunrisePrint", {}, false},
        {"BedsideHour", {1.30f, 1.62f, -1.806f}, true},
        {"StudyHour", {-7.75f, 1.9f, 3.356f}, true},
        {"NetilahCup", {}, false},
        {"WashBasin", {}, false},
        {"WashingCup", {}, false},
        {"TowelBag", plan::BagPlace, true},
        {"Devezer", {}, false},
        {"Bay daylight", {}, false},
        {"Soft daylight", {}, false},
        {"Brass sconces", {}, false},
        {"Lamp", {}, false},
        {"Kitchen daylight", {}, false},
    };
    (void)nan;
    for (const Case& c : cases) {
        const int n = Find(m, c.path);
        ASSERT_GE(n, 0) << c.path << " is missing";
        if (c.checkPosition) {
            EXPECT_TRUE(Near(World(m, n).Position(), c.world, 2e-3f)) << c.path;
        }
    }

    // The rig's frames: world-aligned root, the rig turned -90 about x, the neck and arm
    // joints where the posing assumes them, and no wrist yet (the game makes it).
    const ImportedNode& rig = m.nodes[Find(m, "Bed body/RuzuvodRig")];
    EXPECT_NEAR(std::fabs(Quaternion::Dot(rig.rotation, Quaternion::Euler(-90, 0, 0))), 1, 1e-5f);
    EXPECT_TRUE(m.nodes[Find(m, "Bed body")].rotation == Quaternion::Identity());
    EXPECT_TRUE(Near(m.nodes[Find(m, "Spine/Neck")].position, {0, -0.016f, 0.60f}));
    EXPECT_TRUE(Near(m.nodes[Find(m, "Spine/RightArm")].position, {0.19f, 0, 0.46f}));
    EXPECT_TRUE(Near(m.nodes[Find(m, "Spine/LeftArm")].position, {-0.19f, 0, 0.46f}));
    EXPECT_TRUE(Near(m.nodes[Find(m, "RightArm/RightForearm")].position, {0, 0, -0.29f}));
    EXPECT_EQ(Find(m, "Wrist"), -1);
    const Quaternion hem = World(m, Find(m, "RuzuvodRig/FootHem")).Rotation();
    EXPECT_NEAR(std::fabs(Quaternion::Dot(hem, Quaternion::Euler(-90, 0, 0))), 1, 1e-4f);
    EXPECT_TRUE(Near(m.nodes[Find(m, "RuzuvodRig/FootHem")].scale, {1, 0.871f, 1}));
    EXPECT_FALSE(m.nodes[Find(m, "Neck/OpenEyes")].extras.value("active", true));

    // The player's components and the eight scene references, each naming an object.
    const ImportedNode& player = m.nodes[Find(m, "Player")];
    EXPECT_EQ(player.extras.value("layer", 0), 2);
    std::set<std::string> types;
    for (const auto& c : player.extras["components"]) types.insert(c["type"].get<std::string>());
    EXPECT_EQ(types, (std::set<std::string>{"RuzuvodPlayer", "BedroomWalk", "CharacterController"}));
    for (const auto& c : player.extras["components"]) {
        if (c["type"] == "BedroomWalk") {
            EXPECT_EQ(c["settings"]["view"], "Main Camera");
        }
        if (c["type"] != "RuzuvodPlayer") continue;
        for (const char* field : {"model", "duvet", "topThrow", "bedCup", "basin", "shoes", "sinkCup", "bag"}) {
            ASSERT_TRUE(c["settings"].contains(field)) << field;
            const std::string path = c["settings"][field];
            const int n = Find(m, path);
            ASSERT_GE(n, 0) << field << " -> " << path;
            EXPECT_EQ(PathOf(m, n), path) << field;
        }
    }
    const ImportedNode& camera = m.nodes[Find(m, "Main Camera")];
    ASSERT_GE(camera.camera, 0);
    EXPECT_TRUE(m.cameras[camera.camera].main);
    EXPECT_GE(m.cameras[camera.camera].farClip, 40);
    EXPECT_EQ(camera.parent, -1);
}

TEST(Generator, MeshesCarryTheMaterialsShapesAndSkinsTheGameReads) {
    const ImportedModel& m = Apartment();
    auto materials = [&](const char* path) {
        std::set<std::string> names;
        const ImportedNode& n = m.nodes[Find(m, path)];
        for (const auto& s : m.meshes[n.mesh].subMeshes) names.insert(m.materials[s.material].name);
        return names;
    };
    EXPECT_TRUE(materials("NetilahCup").count("wave"));
    EXPECT_TRUE(materials("TowelBag").count("milk") && materials("TowelBag").count("teal"));
    for (const char* name : {"paper", "sea", "wave"}) EXPECT_TRUE(materials("FootHem/FittedDuvet").count(name)) << name;
    EXPECT_FALSE(m.meshes[m.nodes[Find(m, "TowelBag")].mesh].shapes.empty());
    EXPECT_FALSE(m.meshes[m.nodes[Find(m, "Bench cushion")].mesh].shapes.empty());
    // Cups stand z-up, turned upright; the basin is y-up.
    EXPECT_NEAR(std::fabs(Quaternion::Dot(World(m, Find(m, "NetilahCup")).Rotation(), Quaternion::Euler(-90, 0, 0))), 1, 1e-5f);
    EXPECT_TRUE(m.nodes[Find(m, "WashBasin")].rotation == Quaternion::Identity());

    const std::vector<std::string> expected = {
        "Relax", "Grip", "Bowl0", "Bowl1", "Bowl2", "Bowl3", "Bowl4", "Bowl5", "Bowl6", "Bowl7", "Bowl8",
        "Terry0", "Terry1", "Terry2", "Terry3", "Terry4", "Terry5", "Terry6", "Terry7", "Terry8", "Terry9", "Terry10",
        "Gather", "Wipe1", "Wipe2", "Wipe3", "Wipe4", "Wipe5", "Wipe6", "Handle", "RimPad", "Unhook", "Pinch", "Palms",
        "Leather", "NearBar", "Guide", "Lacing", "Yarn", "LooseYarn", "Falling", "Recoiling"};
    for (const char* hand : {"RightForearm/HandRight", "LeftForearm/HandLeft"}) {
        const ImportedNode& n = m.nodes[Find(m, hand)];
        const ImportedMesh& mesh = m.meshes[n.mesh];
        std::vector<std::string> names;
        for (const auto& s : mesh.shapes) names.push_back(s.name);
        EXPECT_EQ(names, expected) << hand;
        // Skinned to the forearm alone, bound where it stands.
        ASSERT_GE(n.skin, 0) << hand;
        const ImportedSkin& skin = m.skins[n.skin];
        ASSERT_EQ(skin.joints.size(), 1u);
        EXPECT_EQ(skin.joints[0], n.parent);
        EXPECT_TRUE(skin.bindPoses[0] == Matrix4x4::Identity());
        EXPECT_EQ(m.materials[mesh.subMeshes[0].material].name, "Skin") << hand;
        // Fingers point down the forearm past the wrist, toward -z.
        float tip = 0;
        for (Vector3 p : mesh.positions) tip = std::min(tip, p.z);
        EXPECT_NEAR(tip, -0.44f, 0.02f) << hand;
        // A fist moves the fingertips: the grip shape is not empty.
        float moved = 0;
        for (Vector3 d : mesh.shapes[1].positions) moved = std::max(moved, d.Magnitude());
        EXPECT_GT(moved, 0.05f) << hand;
    }
    // Exactly one skinned renderer under each forearm.
    for (const char* fore : {"RightArm/RightForearm", "LeftArm/LeftForearm"}) {
        int skinned = 0;
        const int f = Find(m, fore);
        for (int i = 0; i < static_cast<int>(m.nodes.size()); ++i)
            for (int q = m.nodes[i].parent; q >= 0; q = m.nodes[q].parent)
                if (q == f && m.nodes[i].skin >= 0) ++skinned;
        EXPECT_EQ(skinned, 1) << fore;
    }
}

// The world centre of an object's mesh bounds.
Vector3 BoundsCentre(const ImportedModel& m, int node) {
    Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (Vector3 p : m.meshes[m.nodes[node].mesh].positions) {
        lo = Vector3::Min(lo, p);
        hi = Vector3::Max(hi, p);
    }
    return World(m, node).MultiplyPoint3x4((lo + hi) * 0.5f);
}

TEST(Generator, PropsAndFixturesSitWhereTheGameTakesThem) {
    const ImportedModel& m = Apartment();
    struct Case {
        const char* name;
        Vector3 centre;
        float tolerance;
    };
    const Case cases[] = {
        // The full cup waiting in the basin on the bedside chair's seat, and the basin there.
        {"NetilahCup", plan::BedModel + plan::WaitingOffset, 1e-3f},
        {"WashBasin", plan::BedModel + plan::BowlOffset, 1e-3f},
        // The cup on the washstand counter.
        {"WashingCup", plan::CleanCup, 1e-3f},
        // The doorpost case, its body up the slant from where the finger touches it.
        {"FrontMezuzah", plan::CaseCentre, 0.01f},
    };
    for (const Case& c : cases) {
        const int n = Find(m, c.name);
        ASSERT_GE(n, 0) << c.name;
        EXPECT_TRUE(Near(BoundsCentre(m, n), c.centre, c.tolerance)) << c.name;
    }
    // The basin sits on the seat (its bottom at the seat top, 0.55), the bag on the cushion.
    float bottom = 1e9f;
    const int basin = Find(m, "WashBasin");
    for (Vector3 p : m.meshes[m.nodes[basin].mesh].positions) bottom = std::min(bottom, World(m, basin).MultiplyPoint3x4(p).y);
    EXPECT_NEAR(bottom, 0.55f, 0.01f);
    // The sink's china follows the profile the water settles on: at the drain and at the rim.
    const int wash = Find(m, "Washstand");
    const ImportedMesh& sink = m.meshes[m.nodes[wash].mesh];
    float atDrain = 1e9f, atRim = -1e9f;
    for (Vector3 p : sink.positions) {
        const float r = std::sqrt((p.x - plan::Drain.x) * (p.x - plan::Drain.x) +
                                  ((p.z - plan::Drain.z) / 0.702f) * ((p.z - plan::Drain.z) / 0.702f));
        if (r < 0.004f && p.y > plan::CounterTop) atDrain = std::min(atDrain, p.y);
        if (std::fabs(r - 0.242f) < 0.002f) atRim = std::max(atRim, p.y);
    }
    EXPECT_NEAR(atDrain, plan::CounterTop + plan::SinkProfile(0), 1e-3f);
    EXPECT_NEAR(atRim, 0.964f, 2e-3f);
}

TEST(Generator, NamesFoundGloballyAreUniqueAndReservedOnesAbsent) {
    const ImportedModel& m = Apartment();
    std::map<std::string, int> count;
    for (const ImportedNode& n : m.nodes) ++count[n.name];
    for (const char* name : {"Washstand", "PrivateBath", "BathScreen", "FrontDoor", "FrontMezuzah", "Bench cushion",
                             "SittingRoomWindow", "Voile", "SunrisePrint", "Wardrobe", "Mirror and fixtures", "BedsideHour",
                             "BedsideMinute", "BedsideSecond", "StudyHour", "StudyMinute", "StudySecond", "Devezer",
                             "Walls and furniture", "Bed body", "NetilahCup", "WashBasin", "WashingCup", "TowelBag"})
        EXPECT_EQ(count[name], 1) << name;
    // Made by the game itself, or switching on features this flat does not have.
    for (const char* name : {"Bedside chair", "Faucet stream", "Walking character", "Bath suite", "Hand washing", "Laced shoes",
                             "Revu furnishings", "SouthWall", "Chair", "Hooks", "Bench", "Bag", "Kilim", "CurtainL", "CurtainR",
                             "Horizon", "OakBoards", "Devezer interiors", "Wrist", "Portrait"})
        EXPECT_EQ(count[name], 0) << name;
    for (const ImportedNode& n : m.nodes) {
        const int layer = n.extras.value("layer", 0);
        EXPECT_TRUE(layer != 4 && layer != 29) << n.name;
    }
}

TEST(Generator, FloorIsFlatDoorwaysAreClearAndEveryStationHasRoomToStand) {
    const ImportedModel& m = Apartment();
    // The floor colliders lie at y = 0; nothing solid sits in the two suite doorways.
    bool floor = false;
    for (const WorldBox& b : Colliders(m)) {
        if (b.hi.y <= 0.001f) {
            EXPECT_NEAR(b.hi.y, 0, 1e-5f) << b.owner;
            floor = floor || (b.lo.x < -8.9f && b.hi.x > 2.5f);
        }
        for (float wall : {plan::BathWallZ, plan::WcWallZ}) {
            const bool inOpening = b.hi.x > -4.04f && b.lo.x < -3.12f && b.hi.z > wall - 0.09f && b.lo.z < wall + 0.09f &&
                                   b.hi.y > 0.001f && b.lo.y < plan::LintelBottom - 0.01f;
            EXPECT_FALSE(inOpening) << b.owner << " blocks the door in the wall at z " << wall;
        }
    }
    EXPECT_TRUE(floor);
    // The door leaves have no colliders of their own.
    for (const char* leaf : {"BathDoor", "BathDoorRight", "WCDoor", "WCDoorRight"})
        EXPECT_FALSE(m.nodes[Find(m, leaf)].extras.contains("colliders")) << leaf;
    // The walking capsule (radius 0.29 and its 0.02 skin) fits at every station.
    for (const plan::Station& s : plan::Stations)
        EXPECT_EQ(Blocking(m, s.stand.x, s.stand.y, 0.31f, 0.0f, 1.77f), "") << s.name;
    // Where he stands once out of bed, and the waypoints of the bag's way to the door, have room
    // for the route sweep's capsule (radius 0.302 between 0.35 and 1.43 m).
    EXPECT_EQ(Blocking(m, -0.866f, -0.542f, 0.31f, 0.0f, 1.77f), "") << "the stand spot after the rise";
    const Vector2 waypoints[] = {{1.685f, 0.776f}, {0.893f, 1.181f}, {-1.622f, 0.412f}, {-1.622f, 1.217f}, {-3.14f, 1.217f},
                                 {-3.21f, 0.622f}, {-5.748f, 0.622f}, {-6.174f, 0.638f}};
    for (Vector2 w : waypoints) EXPECT_EQ(Blocking(m, w.x, w.y, 0.302f, 0.35f, 1.43f), "") << w.x << ", " << w.y;
    // Every camera eye of the game's shots lies in open space, at least 5 cm from anything solid
    // (some stand that close to the washstand's mirror and the suite's walls by design).
    for (Vector3 eye : plan::CameraEyes())
        EXPECT_EQ(Blocking(m, eye.x, eye.z, 0.05f, eye.y - 0.05f, eye.y + 0.05f), "") << eye.x << ", " << eye.y << ", " << eye.z;
    // The passage along x = -3.58 is free from the WC entrance to inside the WC with the
    // game's own suite boxes in place (the leaves open).
    for (float z = -0.39f; z >= -2.65f; z -= 0.05f) EXPECT_EQ(Blocking(m, plan::PassageAxis, z, 0.29f, 0.0f, 1.77f), "") << z;
    // The code-made washing chair stands clear of the bed.
    const Vector3 chair = plan::BedModel + plan::ChairOffset;
    EXPECT_EQ(Blocking(m, chair.x, chair.z, 0.259f, 0.0f, 0.55f), "");
}

TEST(Generator, SurfacesFaceOutwardAtTheirPoles) {
    // A sphere by its grid: both poles gather a whole row into one point, where the surface's
    // own derivatives are rounding noise.
    assetgen::MeshBuilder mb("Ball");
    mb.Material("linen");
    mb.Surface(Matrix4x4::Identity(), 24, 12, [](float u, float v) {
        const float theta = Pi * v, phi = 2 * Pi * u;
        return Vector3{std::sin(theta) * std::sin(phi), -std::cos(theta), std::sin(theta) * std::cos(phi)};
    });
    const assetgen::Mesh ball = mb.Build();
    for (std::size_t i = 0; i < ball.positions.size(); ++i)
        EXPECT_GT(Vector3::Dot(ball.normals[i], ball.positions[i]), 0.95f) << "vertex " << i;
}

// The curtain rail's joinery lies where the bay window is (within the 0.2 m the game allows), and
// its panels hang inside the bay with room for their sway (14 mm) between them and its walls,
// and clear of the armchair in it: the voiles by as much as they billow into the room (19 mm),
// the cotton by as much as it swells along the rail (11 mm).
TEST(Generator, TheCurtainRailFitsTheBayWindowWithinItsWalls) {
    const ImportedModel rail = ImportGltf(Generated().at("Interiors/CurtainRail.glb"), "CurtainRail");
    const int joinery = Find(rail, "BayJoinery");
    ASSERT_GE(joinery, 0);
    const int window = Find(Apartment(), "SittingRoomWindow");
    ASSERT_GE(window, 0);
    EXPECT_LT((BoundsCentre(rail, joinery) - BoundsCentre(Apartment(), window)).Magnitude(), 0.2f);
    // The armchair as it is drawn.
    const int couch = Find(Apartment(), "Couch");
    ASSERT_GE(couch, 0);
    Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (Vector3 p : Apartment().meshes[Apartment().nodes[couch].mesh].positions) {
        const Vector3 w = World(Apartment(), couch).MultiplyPoint3x4(p);
        lo = Vector3::Min(lo, w);
        hi = Vector3::Max(hi, w);
    }
    for (const char* panel : {"VoileWest", "VoileEast", "CottonWest", "CottonEast"}) {
        const int n = Find(rail, panel);
        ASSERT_GE(n, 0) << panel;
        ASSERT_GE(rail.nodes[n].mesh, 0) << panel;
        for (Vector3 p : rail.meshes[rail.nodes[n].mesh].positions) {
            const Vector3 w = World(rail, n).MultiplyPoint3x4(p);
            ASSERT_GT(w.x, -5.50f + 0.014f) << panel;
            ASSERT_LT(w.x, -3.90f - 0.014f) << panel;
            ASSERT_GT(w.z, 3.32f) << panel;   // inside the bay
            ASSERT_LT(w.z, 3.625f) << panel;  // before the window's inner sill
            ASSERT_GT(w.y, 0.02f) << panel;
            const bool voile = panel[0] == 'V';
            const float along = voile ? 0.014f : 0.011f, across = voile ? 0.019f : 0.014f;
            const bool clear = w.y > hi.y || w.x < lo.x - along || w.x > hi.x + along || w.z > hi.z + across;
            ASSERT_TRUE(clear) << panel << " through the armchair at " << w.x << ", " << w.y << ", " << w.z;
        }
    }
}

TEST(Generator, TheWalkingOutfitHoldsEveryPartInItsJointsFrame) {
    const ImportedModel m = ImportGltf(Generated().at("WalkingOutfit.glb"), "WalkingOutfit");
    auto bounds = [&](const char* part, Vector3& lo, Vector3& hi) {
        const int n = Find(m, std::string("Wardrobe/") + part);
        ASSERT_GE(n, 0) << part;
        ASSERT_GE(m.nodes[n].mesh, 0) << part;
        lo = {1e9f, 1e9f, 1e9f}, hi = {-1e9f, -1e9f, -1e9f};
        for (Vector3 p : m.meshes[m.nodes[n].mesh].positions) lo = Vector3::Min(lo, p), hi = Vector3::Max(hi, p);
    };
    Vector3 lo, hi;
    for (const char* part : {"Kippah", "DayShirt", "PajamaWaist", "Waist", "Thigh", "Shin", "Sock", "SockInside", "Shoe",
                             "Bow", "Loose", "Fringes"})
        bounds(part, lo, hi);
    // The legs hang down their bones; the socks and shoes stand on the sole 75 mm below the
    // ankle with the toes toward -y; the fringes hang down from the corner.
    bounds("Thigh", lo, hi);
    EXPECT_LT(lo.z, -0.421f);
    EXPECT_GT(hi.z, 0);
    bounds("Sock", lo, hi);
    EXPECT_NEAR(lo.z, -0.074f, 0.001f);
    EXPECT_LT(lo.y, -0.18f);
    bounds("Shoe", lo, hi);
    EXPECT_NEAR(lo.z, -0.075f, 0.0005f);
    bounds("Fringes", lo, hi);
    EXPECT_LT(lo.z, -0.35f);
    EXPECT_LT(hi.z, 0.01f);
    // The materials the walking body looks up by name.
    auto materials = [&](const char* part) {
        std::set<std::string> names;
        for (const auto& s : m.meshes[m.nodes[Find(m, std::string("Wardrobe/") + part)].mesh].subMeshes)
            names.insert(m.materials[s.material].name);
        return names;
    };
    for (const char* name : {"Cotton", "EyeWhite", "Skin"}) EXPECT_TRUE(materials("DayShirt").count(name)) << name;
    EXPECT_TRUE(materials("Thigh").count("Trouser"));
    EXPECT_TRUE(m.nodes[Find(m, "Wardrobe/DayShirt")].extras.value("readable", false));
}
