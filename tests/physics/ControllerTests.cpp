#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"

using namespace platform;

namespace {

constexpr float skin = 0.02f;
constexpr float reach = 0.29f + skin;  // how far the capsule's axis keeps from a wall

BoxCollider* AddBox(Scene& scene, const std::string& name, Vector3 position, Vector3 size,
                    Quaternion rotation = Quaternion::Identity()) {
    SceneObject* o = scene.CreateObject(name);
    o->GetTransform().SetPositionAndRotation(position, rotation);
    return o->AddComponent<BoxCollider>(Vector3::Zero(), size);
}

// A floor whose top is y = 0 and the walking capsule standing on it at the origin, set up as
// the walk sets it up.
class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddBox(scene, "Floor", {0, -0.5f, 0}, {40, 1, 40});
        SceneObject* player = scene.CreateObject("Player");
        player->SetLayer(Physics::IgnoreRaycastLayer);
        player->GetTransform().SetPosition({0, skin, 0});
        body = player->AddComponent<CharacterController>();
        body->SetHeight(1.77f);
        body->SetCenter({0, 0.885f, 0});
        body->SetRadius(0.29f);
        body->SetSkinWidth(skin);
        body->SetSlopeLimit(42);
        body->SetStepOffset(0.09f);
        body->SetMinMoveDistance(0);
        body->Move({0, -0.01f, 0});
    }
    Vector3 Position() const { return body->GetTransform().Position(); }
    // Walks `distance` along the level `direction` in steps of a 72 Hz frame at 0.9 m/s, held
    // down the way the walk holds a grounded body; the flags of the last step.
    CollisionFlags Walk(Vector3 direction, float distance) {
        const float step = 0.9f / 72;
        CollisionFlags last = CollisionFlags::None;
        for (float done = 0; done < distance; done += step)
            last = body->Move(direction.Normalized() * step + Vector3{0, -1.1f / 72, 0});
        return last;
    }
    Scene scene;
    CharacterController* body = nullptr;
};

TEST_F(ControllerTest, StandsOnTheFloorAndFallsOffNothing) {
    EXPECT_TRUE(body->IsGrounded());
    EXPECT_EQ(body->Flags(), CollisionFlags::Below);
    EXPECT_NEAR(Position().y, skin, 1e-4f);

    // Lifted into the air it is not grounded until it lands again, hovering the skin above.
    body->GetTransform().SetPosition({0, 0.5f, 0});
    EXPECT_EQ(body->Move({0, -0.1f, 0}), CollisionFlags::None);
    EXPECT_FALSE(body->IsGrounded());
    EXPECT_NEAR(Position().y, 0.4f, 1e-5f);
    for (int i = 0; i < 10; ++i) body->Move({0, -0.1f, 0});
    EXPECT_TRUE(body->IsGrounded());
    EXPECT_NEAR(Position().y, skin, 1e-4f);

    // Walking on the level keeps it on the floor.
    Walk({1, 0, 0}, 1);
    EXPECT_TRUE(body->IsGrounded());
    EXPECT_NEAR(Position().y, skin, 1e-4f);
    EXPECT_NEAR(Position().x, 1, 0.02f);
}

TEST_F(ControllerTest, SlidesAlongAWallAndStopsInACorner) {
    AddBox(scene, "Wall", {1.1f, 1.5f, 0}, {0.2f, 3, 10});
    // Diagonally into the wall: the part along it is kept.
    const CollisionFlags flags = Walk({1, 0, 1}, 2);
    EXPECT_TRUE(Any(flags & CollisionFlags::Sides));
    EXPECT_TRUE(Any(flags & CollisionFlags::Below));
    EXPECT_NEAR(Position().x, 1 - reach, 1e-3f);
    EXPECT_NEAR(Position().z, 2 / std::sqrt(2.0f), 0.02f);
    EXPECT_NEAR(Position().y, skin, 1e-4f);

    // One long move of the same kind ends at the same wall, not beyond it.
    body->GetTransform().SetPosition({0, skin, 0});
    body->Move({3, -0.01f, 3});
    EXPECT_NEAR(Position().x, 1 - reach, 1e-3f);
    EXPECT_NEAR(Position().z, 3, 1e-3f);

    // Into the corner with a second wall: it stays there.
    AddBox(scene, "End", {0, 1.5f, 5.1f}, {2, 3, 0.2f});
    Walk({1, 0, 1}, 4);
    const Vector3 corner{1 - reach, skin, 5 - reach};
    EXPECT_NEAR(Position().x, corner.x, 1e-3f);
    EXPECT_NEAR(Position().z, corner.z, 1e-3f);
    Walk({1, 0, 1}, 0.5f);
    EXPECT_NEAR(Position().x, corner.x, 1e-3f);
    EXPECT_NEAR(Position().z, corner.z, 1e-3f);
}

TEST_F(ControllerTest, ClimbsStepsUpToTheStepOffset) {
    struct Case {
        float height;
        bool climbs;
    };
    for (const Case c : {Case{0.05f, true}, Case{0.09f, true}, Case{0.12f, false}, Case{0.3f, false}}) {
        BoxCollider* step = AddBox(scene, "Step", {2, c.height / 2, 0}, {2, c.height, 4});
        body->GetTransform().SetPosition({0, skin, 0});
        body->Move({0, -0.01f, 0});
        const CollisionFlags flags = Walk({1, 0, 0}, 1.8f);
        if (c.climbs) {
            EXPECT_NEAR(Position().y, c.height + skin, 1e-3f) << c.height;
            EXPECT_NEAR(Position().x, 1.8f, 0.03f) << c.height;
            EXPECT_TRUE(body->IsGrounded()) << c.height;
        } else {
            EXPECT_NEAR(Position().y, skin, 1e-3f) << c.height;
            EXPECT_LT(Position().x, 1 - 0.2f) << c.height;
            EXPECT_TRUE(Any(flags & CollisionFlags::Sides)) << c.height;
        }
        scene.DestroyImmediate(&step->Owner());
    }
}

TEST_F(ControllerTest, ClimbsOnlySlopesWithinTheLimit) {
    for (const float degrees : {30.0f, 40.0f, 50.0f, 65.0f}) {
        // A ramp rising along +x from the floor at x = 1.
        const float a = degrees * Deg2Rad, length = 6, thickness = 0.4f;
        const Vector3 topCentre{1 + 0.5f * length * std::cos(a), 0.5f * length * std::sin(a), 0};
        const Vector3 normal{-std::sin(a), std::cos(a), 0};
        BoxCollider* ramp = AddBox(scene, "Ramp", topCentre - normal * (thickness / 2),
                                   {length, thickness, 4}, Quaternion::Euler(0, 0, degrees));
        ASSERT_NEAR(ramp->GetTransform().Up().x, normal.x, 1e-5f);
        body->GetTransform().SetPosition({0, skin, 0});
        body->Move({0, -0.01f, 0});
        Walk({1, 0, 0}, 2.5f);
        if (degrees <= 42) {
            EXPECT_GT(Position().y, 0.8f * (Position().x - 1) * std::tan(a)) << degrees;
            EXPECT_GT(Position().x, 2) << degrees;
            EXPECT_TRUE(body->IsGrounded()) << degrees;
        } else {
            EXPECT_LT(Position().y, skin + 0.01f) << degrees;
            EXPECT_LT(Position().x, 1) << degrees;
        }
        scene.DestroyImmediate(&ramp->Owner());
    }
}

TEST_F(ControllerTest, StopsUnderACeilingAndLeavesWhatMovedIntoIt) {
    AddBox(scene, "Ceiling", {0, 2.5f, 0}, {4, 1, 4});
    EXPECT_TRUE(Any(body->Move({0, 1, 0}) & CollisionFlags::Above));
    EXPECT_NEAR(Position().y, 2 - 1.77f - skin, 1e-3f);
    body->Move({0, -1, 0});

    // A sliding door leaf that closes on the capsule pushes it out on its next move.
    BoxCollider* leaf = AddBox(scene, "Leaf", {-2, 1, 0}, {1, 2, 0.1f}, Quaternion::Euler(0, 90, 0));
    leaf->GetTransform().SetPosition({0.2f, 1, 0});
    body->Move({0, -0.01f, 0});
    EXPECT_NEAR(Position().x, 0.2f - 0.05f - reach, 1e-3f);
    EXPECT_TRUE(body->IsGrounded());
}

TEST_F(ControllerTest, KeepsAPositionSetWhileDisabled) {
    body->SetEnabled(false);
    body->GetTransform().SetPosition({5, skin, 5});
    EXPECT_EQ(body->Move({1, 0, 0}), CollisionFlags::None);  // disabled: nothing moves
    EXPECT_NEAR(Position().x, 5, 1e-6f);
    EXPECT_FALSE(Physics::Raycast(scene, {5, 1, 0}, {0, 0, 1}, Physics::Infinity, Physics::AllLayers));

    body->SetEnabled(true);
    body->Move({0.1f, -0.01f, 0});
    EXPECT_NEAR(Position().x, 5.1f, 1e-5f);
    EXPECT_NEAR(Position().z, 5, 1e-5f);
    // Its capsule is a collider there, seen by queries that take its layer only.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(scene, {5.1f, 1, 0}, {0, 0, 1}, hit, Physics::Infinity, Physics::AllLayers));
    EXPECT_EQ(hit.collider, body);
    EXPECT_NEAR(hit.distance, 5 - 0.29f, 1e-4f);
    EXPECT_FALSE(Physics::Raycast(scene, {5.1f, 1, 0}, {0, 0, 1}));
}

}  // namespace
