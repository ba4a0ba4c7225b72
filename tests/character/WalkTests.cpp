// The walk controller on the player's capsule: guided walks round a wall by its doorway, on the
// floor grid where the straight line is blocked, given up when there is no way; the walking
// rules (keys, locking, braking, turning, the slow areas); the doorway curves; the bag's
// hallway waypoints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character/BedroomWalk.h"
#include "character/WalkingAvatar.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"

namespace devezer {
namespace {

using platform::Key;
using platform::Vector3;

constexpr float skin = 0.02f;

// A floor, a wall along x = 0 with a doorway 1 m wide between z = 1 and z = 2, and the walking
// capsule west of the wall, set up as the apartment's player object is, with a body to turn.
class WalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Time::Use(&clock);
        platform::Input::Use(&input);
        input.SetKeyboardPresent(true);
        Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
        Box("Wall", {0, 1.4f, -2}, {0.15f, 2.8f, 6});
        Box("Wall", {0, 1.4f, 3.5f}, {0.15f, 2.8f, 3});
        player = scene.CreateObject("Player");
        player->SetLayer(platform::Physics::IgnoreRaycastLayer);
        player->GetTransform().SetPosition({-2, skin, 0});
        body = player->AddComponent<platform::CharacterController>();
        body->SetHeight(1.77f);
        body->SetCenter({0, 0.885f, 0});
        body->SetRadius(0.29f);
        body->SetSkinWidth(skin);
        body->SetStepOffset(0.09f);
        walk = player->AddComponent<BedroomWalk>();
        avatar = scene.CreateObject("Walking character", &player->GetTransform())->AddComponent<WalkingAvatar>();
        walk->SetAvatar(avatar);
    }
    void TearDown() override {
        scene.Clear();
        platform::Time::Use(nullptr);
        platform::Input::Use(nullptr);
    }
    void Box(const std::string& name, Vector3 centre, Vector3 size) {
        platform::SceneObject* o = scene.CreateObject(name);
        o->GetTransform().SetPosition(centre);
        o->AddComponent<platform::BoxCollider>(Vector3::Zero(), size);
    }
    Vector3 Position() const { return walk->GetTransform().Position(); }
    float BodyHeading() const { return avatar->GetTransform().EulerAngles().y; }
    void Frame(float dt = 1.0f / 60) {
        clock.Advance(dt);
        input.BeginFrame();
        scene.RunPhase(platform::Phase::Update);
    }
    // Runs 60 Hz frames while the walk is guided, at most limit of them; where it crossed
    // x = 0 (the wall's line), z of the crossing, is kept.
    bool Walk(int limit) {
        for (int i = 0; i < limit && walk->Guiding(); ++i) {
            const Vector3 before = Position();
            Frame();
            const Vector3 after = Position();
            if ((before.x < 0) != (after.x < 0)) crossedZ.push_back(after.z);
        }
        return !walk->Guiding();
    }

    platform::Clock clock;
    platform::InputState input;
    platform::Scene scene;
    platform::SceneObject* player = nullptr;
    platform::CharacterController* body = nullptr;
    BedroomWalk* walk = nullptr;
    WalkingAvatar* avatar = nullptr;
    std::vector<float> crossedZ;
};

TEST_F(WalkTest, AGuidedWalkGoesRoundTheWallThroughItsDoorway) {
    walk->Guide({2, 0, 0}, {1, 0, 0});
    EXPECT_TRUE(walk->Guiding());
    ASSERT_TRUE(Walk(60 * 20));
    EXPECT_NEAR(Position().x, 2, 0.004f);
    EXPECT_NEAR(Position().z, 0, 0.004f);
    EXPECT_NEAR(Position().y, skin, 0.002f) << "on the floor all the way";
    ASSERT_EQ(crossedZ.size(), 1u);
    EXPECT_GT(crossedZ[0], 1 + 0.29f) << "through the doorway, clear of its jambs";
    EXPECT_LT(crossedZ[0], 2 - 0.29f);
    EXPECT_EQ(walk->Speed(), 0);
    EXPECT_TRUE(walk->Aligned({1, 0, 0})) << "arrived facing the look";
    EXPECT_FALSE(avatar->HasGoal);
}

TEST_F(WalkTest, TheGridPathLeadsToACellInClearViewOfTheEnd) {
    const Vector3 start = Position(), end{2, skin, 0};
    ASSERT_FALSE(BedroomWalk::Clear(scene, start, end));
    std::vector<Vector3> path;
    BedroomWalk::ApartmentPath::Find(scene, start, end, path);
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(BedroomWalk::Clear(scene, path.back(), end));
    Vector3 from = start;
    for (const Vector3& p : path) {
        const Vector3 cell = (p - start) / BedroomWalk::ApartmentPath::Unit;
        EXPECT_NEAR(cell.x, std::round(cell.x), 1e-3f) << "on the grid";
        EXPECT_NEAR(cell.z, std::round(cell.z), 1e-3f) << "on the grid";
        EXPECT_NEAR((p - from).Magnitude(), BedroomWalk::ApartmentPath::Unit, 1e-4f) << "one cell at a time";
        EXPECT_TRUE(BedroomWalk::Clear(scene, from, p));
        from = p;
    }
    // In clear view already: nothing to add. Walled in: nothing found, nothing added.
    path.clear();
    BedroomWalk::ApartmentPath::Find(scene, start, {-2, skin, 3}, path);
    EXPECT_TRUE(path.empty());
    Box("Door", {0, 1.4f, 1.5f}, {0.15f, 2.8f, 1});
    BedroomWalk::ApartmentPath::Find(scene, start, end, path);
    EXPECT_TRUE(path.empty());
}

TEST_F(WalkTest, ARoutePointThatHidesTheNextIsPassedWithin63Millimetres) {
    // The doorway narrowed to 0.65 m (z 1.35 to 2), with the grid's cells on its middle line: the
    // sweep toward a point past the wall fits only from near that line, so the points before the
    // doorway hide the next one and are passed by the distance rule. A route point counts as
    // passed once the walker is nearer than 6.3 cm to it (flat).
    Box("Jamb", {0, 1.4f, 1.175f}, {0.15f, 2.8f, 0.35f});
    player->GetTransform().SetPosition({-2, skin, -0.03f});
    walk->Guide({2, 0, -0.03f}, {1, 0, 0});
    ASSERT_TRUE(walk->Guiding());
    Frame();
    Vector3 goal = avatar->Goal;
    int hidden = 0;  // the points passed while the next was out of sight
    for (int i = 0; i < 60 * 20 && walk->Guiding(); ++i) {
        const Vector3 here = Position();
        Frame();
        if (!walk->Guiding() || (avatar->Goal - goal).SqrMagnitude() < 1e-10f) continue;
        if (!BedroomWalk::Clear(scene, here, avatar->Goal)) {
            ++hidden;
            EXPECT_LT(BedroomWalk::Flat(goal - here).Magnitude(), 0.063f)
                << "the point at " << goal.x << ", " << goal.z << " passed from " << here.x << ", " << here.z;
        }
        goal = avatar->Goal;
    }
    EXPECT_FALSE(walk->Guiding()) << "arrived";
    EXPECT_NEAR(Position().x, 2, 0.004f);
    EXPECT_GT(hidden, 0) << "some point hid the next one";
}

TEST_F(WalkTest, AWalkWithNoWayIsGivenUpAtTheWall) {
    // The doorway closed: the walk heads straight for the far side, meets the wall and stops.
    Box("Door", {0, 1.4f, 1.5f}, {0.15f, 2.8f, 1});
    walk->Guide({2, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(Walk(60 * 8)) << "given up once stuck";
    EXPECT_TRUE(crossedZ.empty());
    EXPECT_LT(Position().x, -0.075f - 0.29f + 0.001f);
    EXPECT_GT(Position().x, -0.075f - 0.29f - skin - 0.01f) << "it walked up to the wall";
}

TEST_F(WalkTest, AWalkStalledAgainstAWallIsGivenUpAfter045Seconds) {
    // The doorway closed: he walks into the wall facing his way. From the first frame slower than
    // 0.045 m/s, the walk is given up once it has been stalled for more than 0.45 s.
    Box("Door", {0, 1.4f, 1.5f}, {0.15f, 2.8f, 1});
    walk->Guide({2, 0, 0}, {1, 0, 0});
    int frame = 0, slowFrom = -1;
    for (; frame < 60 * 8 && walk->Guiding(); ++frame) {
        Frame();
        if (!walk->Guiding()) break;
        if (walk->Speed() >= 0.045f) slowFrom = -1;
        else if (slowFrom < 0) slowFrom = frame;
    }
    ASSERT_FALSE(walk->Guiding()) << "given up";
    ASSERT_GE(slowFrom, 0);
    EXPECT_NEAR((frame - slowFrom) / 60.0f, 0.45f, 1.5f / 60) << "stalled for 0.45 s";
}

TEST_F(WalkTest, KeysWalkAndTakeOverFromAGuidedWalk) {
    walk->Guide({-2, 0, -3}, {});
    Frame();
    ASSERT_TRUE(walk->Guiding());
    // W: the walk is given up and the same frame already walks ahead (along the view's heading,
    // +z without a view).
    const Vector3 before = Position();
    input.FeedKey(Key::W, true);
    Frame();
    EXPECT_FALSE(walk->Guiding());
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_GT(Position().z, before.z + 0.3f);
    EXPECT_NEAR(walk->Speed(), 1.296f, 0.02f) << "the top walking speed";
    // Let go: braking at 7.88 m/s^2 brings him to rest in about 0.16 s, and he stops steering.
    input.FeedKey(Key::W, false);
    Frame();
    EXPECT_FALSE(avatar->Steering);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_LT(walk->Speed(), 0.01f);
    // Locked: keys move nothing, and a guided walk is stopped every frame.
    walk->SetLocked(true);
    input.FeedKey(Key::W, true);
    walk->Guide({-2, 0, -3}, {});
    const Vector3 locked = Position();
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_FALSE(walk->Guiding());
    EXPECT_EQ(Position(), locked);
    // A zero time step changes nothing.
    walk->SetLocked(false);
    const Vector3 still = Position();
    Frame(0);
    EXPECT_EQ(Position(), still);
}

TEST_F(WalkTest, TurningNeverOvershootsAndKeepsItsRates) {
    struct Case {
        bool basin;
        float top;  // degrees per second
    };
    for (const Case& c : {Case{false, 146}, Case{true, 127}}) {
        walk->SetHoldingBasin(c.basin);
        avatar->GetTransform().SetRotation(platform::Quaternion::Euler(0, 0, 0));
        float last = BodyHeading(), fastest = 0;
        for (int i = 0; i < 120; ++i) {
            walk->Face({0, 0, -1}, 1.0f / 60);  // half a turn away
            const float now = BodyHeading();
            fastest = std::max(fastest, std::fabs(platform::DeltaAngle(last, now)) * 60);
            last = now;
            EXPECT_LE(std::fabs(platform::DeltaAngle(now, 180)), 180.0f);
        }
        EXPECT_NEAR(std::fabs(platform::DeltaAngle(BodyHeading(), 180)), 0, 0.01f) << "arrived, not past";
        EXPECT_LE(fastest, c.top + 0.01f);
        EXPECT_GT(fastest, c.top - 1);
        EXPECT_TRUE(avatar->Steering);
        EXPECT_NEAR(avatar->Heading, 180, 0.01f);
    }
}

TEST_F(WalkTest, TheSuiteSlowsEveryWalk) {
    // Walking west inside the suite's area: 1.01 m/s for any load.
    player->GetTransform().SetPosition({-3.2f, skin, -1.6f});
    scene.DestroyImmediate(scene.Find("Wall"));
    scene.DestroyImmediate(scene.Find("Wall"));
    avatar->GetTransform().SetRotation(platform::Quaternion::Euler(0, -90, 0));
    input.FeedKey(Key::A, true);
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_NEAR(walk->Speed(), 1.01f, 0.01f);
}

TEST(PassagePath, CurvesPassTheirDoorways) {
    platform::Scene empty;
    BedroomWalk::PassagePath curve;
    // Ends in neither doorway's areas: no curve, nothing tested.
    EXPECT_FALSE(curve.Plot(empty, {0, 0, 3}, {-5, 0, 3}));
    EXPECT_FALSE(curve.Active());

    // Doorway B from the bedroom into the hall and back: both pass the doorway point heading along
    // x, and the west side's control point differs with the direction.
    const Vector3 bedroom{-0.96f, 0, -0.47f}, hall{-5.1f, 0, -0.055f};
    ASSERT_TRUE(curve.Plot(empty, bedroom, hall));
    EXPECT_TRUE(curve.Active());
    const auto west = curve.Points();
    EXPECT_EQ(west[0], bedroom);
    EXPECT_EQ(west[BedroomWalk::PassagePath::Count - 1], hall);
    EXPECT_NEAR(west[BedroomWalk::PassagePath::Samples].x, -2.49f, 1e-5f);
    EXPECT_NEAR(west[BedroomWalk::PassagePath::Samples].z, 1.036f, 1e-5f);
    ASSERT_TRUE(curve.Plot(empty, hall, bedroom));
    const auto east = curve.Points();
    EXPECT_NE(west[BedroomWalk::PassagePath::Samples + 10], east[BedroomWalk::PassagePath::Samples - 10]);
    // At: the first point at 0, the last point beyond the end.
    EXPECT_EQ(curve.At(0), east[0]);
    EXPECT_EQ(curve.At(curve.Length() + 5), east[BedroomWalk::PassagePath::Count - 1]);

    // Aim from well along the curve: the pursuit jumps ahead and never goes back.
    Vector3 gaze;
    float pace = 0;
    const Vector3 mid = east[40];
    const Vector3 aim = curve.Aim(mid, 1, gaze, pace);
    EXPECT_GT(aim.Magnitude(), 0.2f);
    EXPECT_GE(pace, 0.691f);
    EXPECT_LE(pace, 1);
    const Vector3 back = curve.Aim(east[5], 1, gaze, pace);
    EXPECT_GT(BedroomWalk::Flat(east[5] + back - east[40]).Magnitude(), 0) << "still ahead of where it was";
    EXPECT_LT((east[5] + back - curve.At(curve.Length())).Magnitude(), (east[5] - curve.At(curve.Length())).Magnitude());

    // A wall across the doorway: the curve is not clear and stays inactive.
    platform::Scene walled;
    platform::SceneObject* wall = walled.CreateObject("Door");
    wall->GetTransform().SetPosition({-2.49f, 1.2f, 1.036f});
    wall->AddComponent<platform::BoxCollider>(Vector3::Zero(), Vector3{0.1f, 2.4f, 1.4f});
    EXPECT_FALSE(curve.Plot(walled, bedroom, hall));
    EXPECT_FALSE(curve.Active());
    walled.Clear();
}

TEST(CaseWaypoints, TheBagGoesOutByTheHallway) {
    struct Case {
        Vector3 from;
        std::vector<std::pair<float, float>> passes;
    };
    const Case cases[] = {
        {{1.7f, 0, 0.5f}, {{1.685f, 0.776f}, {0.893f, 1.181f}, {-1.622f, 1.217f}, {-3.14f, 1.217f}, {-6.174f, 0.638f}}},
        {{-1.8f, 0, 0}, {{-1.622f, 0.412f}, {-1.622f, 1.217f}, {-3.14f, 1.217f}, {-6.174f, 0.638f}}},
        {{-2.3f, 0, 0.5f}, {{-2.3f, 1.217f}, {-3.14f, 1.217f}, {-6.174f, 0.638f}}},
        {{-5.1f, 0, -0.055f}, {{-5.1f, 0.622f}, {-6.174f, 0.638f}}},
        {{-6.2f, 0, 0.5f}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<float, float>> got;
        BedroomWalk::CaseWaypoints(c.from, [&](float x, float z) { got.emplace_back(x, z); });
        EXPECT_EQ(got, c.passes) << c.from.x << ", " << c.from.z;
    }
}

}  // namespace
}  // namespace devezer
