// Guided walks move the player's capsule through the colliders of the scene: round a wall by its
// doorway, planned on the floor grid where the straight line is blocked, and given up when
// there is no way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character/BedroomWalk.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"

namespace devezer {
namespace {

using platform::Vector3;

constexpr float skin = 0.02f;

// A floor, a wall along x = 0 with a doorway 1 m wide between z = 1 and z = 2, and the walking
// capsule west of the wall, set up as the apartment's player object is.
class WalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Time::Use(&clock);
        Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
        Box("Wall", {0, 1.4f, -2}, {0.15f, 2.8f, 6});
        Box("Wall", {0, 1.4f, 3.5f}, {0.15f, 2.8f, 3});
        platform::SceneObject* player = scene.CreateObject("Player");
        player->SetLayer(platform::Physics::IgnoreRaycastLayer);
        player->GetTransform().SetPosition({-2, skin, 0});
        body = player->AddComponent<platform::CharacterController>();
        body->SetHeight(1.77f);
        body->SetCenter({0, 0.885f, 0});
        body->SetRadius(0.29f);
        body->SetSkinWidth(skin);
        body->SetStepOffset(0.09f);
        walk = player->AddComponent<BedroomWalk>();
    }
    void TearDown() override {
        scene.Clear();
        platform::Time::Use(nullptr);
    }
    void Box(const std::string& name, Vector3 centre, Vector3 size) {
        platform::SceneObject* o = scene.CreateObject(name);
        o->GetTransform().SetPosition(centre);
        o->AddComponent<platform::BoxCollider>(Vector3::Zero(), size);
    }
    Vector3 Position() const { return walk->GetTransform().Position(); }
    // Runs 60 Hz frames while the walk is guided, at most limit of them; where it crossed
    // x = 0 (the wall's line), z of the crossing, is kept.
    bool Walk(int limit) {
        for (int i = 0; i < limit && walk->Guiding(); ++i) {
            const Vector3 before = Position();
            clock.Advance(1.0 / 60);
            scene.RunPhase(platform::Phase::Update);
            const Vector3 after = Position();
            if ((before.x < 0) != (after.x < 0)) crossedZ.push_back(after.z);
        }
        return !walk->Guiding();
    }

    platform::Clock clock;
    platform::Scene scene;
    platform::CharacterController* body = nullptr;
    BedroomWalk* walk = nullptr;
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
    // In clear view already: nothing to add.
    path.clear();
    BedroomWalk::ApartmentPath::Find(scene, start, {-2, skin, 3}, path);
    EXPECT_TRUE(path.empty());
}

TEST_F(WalkTest, AWalkWithNoWayIsGivenUpAtTheWall) {
    // The doorway closed: the walk heads straight for the far side, meets the wall and stops.
    Box("Door", {0, 1.4f, 1.5f}, {0.15f, 2.8f, 1});
    walk->Guide({2, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(Walk(60 * 5)) << "given up once stuck";
    EXPECT_TRUE(crossedZ.empty());
    EXPECT_LT(Position().x, -0.075f - 0.29f + 0.001f);
    EXPECT_GT(Position().x, -0.075f - 0.29f - skin - 0.01f) << "it walked up to the wall";
}

}  // namespace
}  // namespace devezer
