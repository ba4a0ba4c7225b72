// One arm of a small synthetic rig: the bones found by name, the hand's pose shapes found by the
// ends of their names, the two-bone reach, palm placement weighted over the old pose, and the
// hand shapes with their weights.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "character/ArmPose.h"
#include "platform/core/Scene.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace devezer {
namespace {

using platform::Quaternion;
using platform::Vector3;

constexpr float upperArm = 0.29f, forearm = 0.245f;

// The shapes of the game's hands, in their order.
std::vector<std::string> HandShapes() {
    std::vector<std::string> n = {"Relax", "Grip"};
    for (int i = 0; i < 9; ++i) n.push_back("Bowl" + std::to_string(i));
    for (int i = 0; i < 11; ++i) n.push_back("Terry" + std::to_string(i));
    n.push_back("Gather");
    for (int i = 1; i <= 6; ++i) n.push_back("Wipe" + std::to_string(i));
    for (const char* s : {"Handle", "RimPad", "Unhook", "Pinch", "Palms", "Leather", "NearBar", "Guide", "Lacing",
                          "Yarn", "LooseYarn", "Falling", "Recoiling"})
        n.push_back(s);
    return n;
}

// A spine with a right arm (shoulder, elbow, wrist as the bed rig has them) whose forearm holds
// a skinned hand carrying the given shapes.
class ArmPoseTest : public ::testing::Test {
protected:
    void Build(const std::vector<std::string>& shapes, bool withWrist = true) {
        spine = &scene.CreateObject("Spine")->GetTransform();
        spine->SetPosition({0.3f, 0.9f, -0.2f});
        spine->SetRotation(Quaternion::Euler(-90, 20, 0));
        arm = &scene.CreateObject("RightArm", spine)->GetTransform();
        arm->SetLocalPosition({0.19f, 0, 0.46f});
        fore = &scene.CreateObject("RightForearm", arm)->GetTransform();
        fore->SetLocalPosition({0, 0, -upperArm});
        if (withWrist) scene.CreateObject("Wrist", fore)->GetTransform().SetLocalPosition({0, 0, -forearm});
        mesh = std::make_unique<platform::Mesh>("Hand");
        const std::vector<Vector3> points(3, Vector3{});
        mesh->SetVertices(points);
        for (const std::string& s : shapes) mesh->AddBlendShapeFrame(s, 100, points);
        hand = scene.CreateObject("HandRight", fore)->AddComponent<platform::SkinnedMeshRenderer>();
        hand->SetSharedMesh(mesh.get());
    }
    void TearDown() override { scene.Clear(); }
    float Weight(const std::string& name) const { return hand->GetBlendShapeWeight(mesh->GetBlendShapeIndex(name)); }
    Vector3 WristAt() const { return fore->TransformPoint({0, 0, -forearm}); }

    platform::Scene scene;
    platform::Transform *spine = nullptr, *arm = nullptr, *fore = nullptr;
    std::unique_ptr<platform::Mesh> mesh;
    platform::SkinnedMeshRenderer* hand = nullptr;
};

TEST_F(ArmPoseTest, FindsTheBonesTheSideAndTheShapes) {
    Build(HandShapes());
    const ArmPose a(*spine, "Right");
    EXPECT_EQ(a.upper, arm);
    EXPECT_EQ(a.fore, fore);
    ASSERT_NE(a.wrist, nullptr);
    EXPECT_EQ(a.sign, 1);
    EXPECT_EQ(a.hand, hand);
    EXPECT_EQ(a.cuff, hand);
    EXPECT_EQ(a.relaxed, 0);
    EXPECT_EQ(a.grip, 1);
    EXPECT_EQ(a.support, 2);
    EXPECT_EQ(a.terry, 11);
    EXPECT_EQ(a.cradle, 22);
    EXPECT_EQ(a.handle, 29);
    EXPECT_EQ(a.press, 33);
    EXPECT_EQ(a.yarn, 38);
    EXPECT_EQ(a.looseYarn, 39) << "LooseYarn sets only looseYarn";
    EXPECT_EQ(a.recoiling, 41);
    EXPECT_THROW(ArmPose(*spine, "Left"), std::runtime_error) << "no left arm on this rig";
}

TEST_F(ArmPoseTest, AGroupCutShortIsNotTaken) {
    // "Bowl0" followed by only 7 shapes: the bowl group would run past the mesh.
    std::vector<std::string> shapes = {"Relax", "Grip"};
    for (int i = 0; i < 8; ++i) shapes.push_back("Bowl" + std::to_string(i));
    Build(shapes);
    const ArmPose a(*spine, "Right");
    EXPECT_EQ(a.support, -1);
    a.Support(0.5f, 1);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Weight("Bowl" + std::to_string(i)), 0) << i;
    EXPECT_EQ(a.handle, -1);
}

TEST_F(ArmPoseTest, HandShapesSetTheirWeights) {
    Build(HandShapes());
    const ArmPose a(*spine, "Right");
    struct CurlCase {
        float amount, relax, grip;
    };
    for (const CurlCase& c : {CurlCase{0.19f, 50, 0}, {0.38f, 100, 0}, {0.69f, 50, 50}, {1, 0, 100}, {-1, 0, 0}}) {
        a.Curl(c.amount);
        EXPECT_NEAR(Weight("Relax"), c.relax, 1e-3f) << c.amount;
        EXPECT_NEAR(Weight("Grip"), c.grip, 1e-3f) << c.amount;
    }
    // Curl clears every other pose shape.
    a.HoldHandle(0.2f, 0.5f, 1);
    a.GraspBar(0.7f);
    a.Curl(0.38f);
    for (const char* s : {"Handle", "RimPad", "Unhook", "Leather", "NearBar"}) EXPECT_EQ(Weight(s), 0) << s;

    // Under a bowl: pitch 0.25 falls between bowl shapes 4 and 5; pitch -1 is shape 0 alone.
    a.Support(0.25f, 1);
    EXPECT_NEAR(Weight("Bowl4"), 50, 1e-3f);
    EXPECT_NEAR(Weight("Bowl5"), 50, 1e-3f);
    EXPECT_EQ(Weight("Relax"), 0) << "the relaxed hand gives way to the bowl";
    a.Curl(0.38f);
    a.Support(-1, 0.5f);
    EXPECT_NEAR(Weight("Bowl0"), 50, 1e-3f);
    EXPECT_NEAR(Weight("Relax"), 50, 1e-3f);

    // A full wipe at its end is the sixth wipe shape alone.
    a.Curl(0.38f);
    a.Gather(1, 1, 1);
    EXPECT_EQ(Weight("Gather"), 0);
    EXPECT_NEAR(Weight("Wipe6"), 100, 1e-3f);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(Weight("Wipe" + std::to_string(i)), 0) << i;

    a.GraspBar(0.25f);
    EXPECT_NEAR(Weight("Leather"), 25, 1e-3f);
    EXPECT_NEAR(Weight("NearBar"), 75, 1e-3f);
    a.Curl(0.38f);
    a.HoldHandle(0.25f, 0.5f, 0.5f);
    EXPECT_NEAR(Weight("Relax"), 50, 1e-3f);
    EXPECT_NEAR(Weight("Handle"), 75, 1e-3f);
    EXPECT_NEAR(Weight("RimPad"), 37.5f, 1e-3f);
    EXPECT_NEAR(Weight("Unhook"), -25, 1e-3f) << "handle weights are not clamped";
    a.Curl(0.38f);
    a.RestingHand(0.25f, 0.8f);
    EXPECT_NEAR(Weight("Falling"), 60, 1e-3f);
    EXPECT_NEAR(Weight("Recoiling"), 20, 1e-3f);
    EXPECT_NEAR(Weight("Relax"), 20, 1e-3f);
    a.OnFold(3, 0.25f, 1);
    EXPECT_NEAR(Weight("Terry3"), 75, 1e-3f);
    EXPECT_NEAR(Weight("Terry4"), 25, 1e-3f);
}

TEST_F(ArmPoseTest, ReachPlacesTheWristOrStopsShortOfFullExtension) {
    Build(HandShapes());
    const ArmPose a(*spine, "Right");
    const Vector3 shoulder = arm->Position();
    const Vector3 pole{0.3f, -1, -0.4f};
    // In reach: the wrist lands on the goal with the elbow bent toward the pole.
    const Vector3 goal = shoulder + Vector3{0.1f, -0.32f, 0.25f};
    a.Reach(goal, pole, {0, 1, 0}, forearm, 1, 0.32f);
    EXPECT_LT((WristAt() - goal).Magnitude(), 1e-4f);
    EXPECT_NEAR((fore->Position() - shoulder).Magnitude(), upperArm, 1e-4f);
    EXPECT_GT(Vector3::Dot(fore->Position() - (shoulder + goal) * 0.5f, pole), 0) << "the elbow bends to the pole";
    // Far out of reach: straight toward the goal, but short of full extension.
    const Vector3 away = shoulder + Vector3{2, -1, 1};
    a.Reach(away, pole, {0, 1, 0}, forearm, 1, 0.32f);
    const float reach = (WristAt() - shoulder).Magnitude();
    EXPECT_LE(reach, upperArm + forearm - 0.001f + 1e-5f);
    EXPECT_GT(reach, upperArm + forearm - 0.002f);
    EXPECT_GT(Vector3::Dot((WristAt() - shoulder).Normalized(), (away - shoulder).Normalized()), 0.9999f);
    // Nearer the shoulder than the arm can fold: met at |H - L| + 1 mm in the same direction.
    const Vector3 near = shoulder + Vector3{0.01f, -0.02f, 0};
    a.Reach(near, pole, {0, 1, 0}, forearm, 1, 0.32f);
    EXPECT_NEAR((WristAt() - shoulder).Magnitude(), upperArm - forearm + 0.001f, 1e-4f);
    EXPECT_GT(Vector3::Dot((WristAt() - shoulder).Normalized(), (near - shoulder).Normalized()), 0.9999f);
}

TEST_F(ArmPoseTest, PalmIsWeightedOverThePoseBeforeIt) {
    Build(HandShapes());
    const ArmPose a(*spine, "Right");
    a.Curl(0.2f);
    const Quaternion shoulder = arm->LocalRotation(), elbow = fore->LocalRotation();
    const float relaxBefore = Weight("Relax");
    const Vector3 pivot = arm->Position() + Vector3{0.05f, -0.3f, 0.3f};
    const Quaternion rotation = Quaternion::Euler(20, 40, 10);

    a.Palm(pivot, {1, -1, 0}, rotation, 0.6f, 0, 1);
    EXPECT_EQ(arm->LocalRotation(), shoulder) << "weight 0 changes nothing";
    EXPECT_EQ(Weight("Relax"), relaxBefore);

    a.Palm(pivot, {1, -1, 0}, rotation, 0.6f, 1, 0.8f);
    EXPECT_LT((a.wrist->Position() - pivot).Magnitude(), 1e-4f);
    EXPECT_LT(Quaternion::Angle(a.wrist->Rotation(), rotation), 0.05f);
    EXPECT_NEAR(Weight("Palms"), 80, 1e-3f);
    const Quaternion placedShoulder = arm->LocalRotation(), placedElbow = fore->LocalRotation();
    const float relaxPlaced = Weight("Relax");

    // Back to the old pose, then half way toward the placed one.
    ArmPose::Snapshot placed(a);
    arm->SetLocalRotation(shoulder);
    fore->SetLocalRotation(elbow);
    a.wrist->SetLocalRotation(Quaternion::Identity());
    a.Curl(0.2f);
    a.RestWrist();
    a.Palm(pivot, {1, -1, 0}, rotation, 0.6f, 0.5f, 0.8f);
    EXPECT_LT(Quaternion::Angle(arm->LocalRotation(), Quaternion::Slerp(shoulder, placedShoulder, 0.5f)), 0.01f);
    EXPECT_LT(Quaternion::Angle(fore->LocalRotation(), Quaternion::Slerp(elbow, placedElbow, 0.5f)), 0.01f);
    EXPECT_NEAR(Weight("Relax"), (relaxBefore + relaxPlaced) / 2, 1e-3f);
    EXPECT_NEAR(Weight("Palms"), 40, 1e-3f);

    // A snapshot blended at 0 restores exactly; at 1 it changes nothing.
    const Quaternion now = arm->LocalRotation();
    placed.Blend(a, 1);
    EXPECT_EQ(arm->LocalRotation(), now);
    placed.Blend(a, 0);
    EXPECT_EQ(arm->LocalRotation(), placedShoulder);
    EXPECT_EQ(fore->LocalRotation(), placedElbow);
    EXPECT_EQ(Weight("Relax"), relaxPlaced);
    EXPECT_EQ(Weight("Palms"), 80);
}

TEST_F(ArmPoseTest, FittersAndLeadKeepTheWristWithinItsLimit) {
    Build(HandShapes());
    const ArmPose a(*spine, "Right");
    const Vector3 target = arm->Position() + Vector3{0.05f, -0.25f, 0.35f};
    const Vector3 pole{1, -1, 0};
    // A hand already in line with the forearm it would get is returned as it is.
    const Quaternion straight = a.FitDigit(target, pole, Quaternion::Euler(10, 0, 0), {0.04f, -0.02f, -0.15f}, 180);
    EXPECT_EQ(straight, Quaternion::Euler(10, 0, 0));

    // Led by the index finger: the pad on the target, the wrist bent no more than 36 degrees.
    a.Lead(target, pole, Quaternion::Euler(80, 0, 0), 1);
    EXPECT_LT((a.IndexPad() - target).Magnitude(), 0.003f);
    EXPECT_LT(Quaternion::Angle(a.wrist->LocalRotation(), Quaternion::Identity()), 36.5f);
    EXPECT_NEAR(Weight("Guide"), 100, 1e-3f);

    // A pinch puts the pinch pad on its contact.
    const Vector3 contact = arm->Position() + Vector3{0.02f, -0.3f, 0.3f};
    a.Pinch(contact, pole, Quaternion::Euler(30, 10, 0), 1, 1, 0, -1);
    EXPECT_LT((a.FingerPad() - contact).Magnitude(), 1e-3f);
    EXPECT_NEAR(Weight("Pinch"), 100, 1e-3f);
    EXPECT_EQ(Weight("Relax"), 0);
}

TEST_F(ArmPoseTest, WithoutAWristTheHandFollowsTheForearm) {
    Build(HandShapes(), false);
    const ArmPose a(*spine, "Right");
    EXPECT_EQ(a.wrist, nullptr);
    const Quaternion rotation = Quaternion::Euler(5, 6, 7);
    EXPECT_EQ(a.FitPinch({0, 0, 0}, {1, 0, 0}, rotation, 10), rotation);
    EXPECT_EQ(a.RollGrip(rotation, {0, 1, 0}, {0, 0, 0}, {0, 0, -0.1f}, {1, 0, 0}), rotation);
    const Quaternion before = arm->LocalRotation();
    a.Lead(arm->Position() + Vector3{0, -0.4f, 0.2f}, {1, 0, 0}, rotation, 1);
    EXPECT_EQ(arm->LocalRotation(), before) << "no lead without a wrist";
    EXPECT_LT((a.FingerPad() - fore->TransformPoint({0.038f, -0.054f, -0.345f})).Magnitude(), 1e-6f);
    // A palm without a wrist reaches with a 0.3 m forearm.
    const Vector3 pivot = arm->Position() + Vector3{0.05f, -0.35f, 0.2f};
    a.Palm(pivot, {1, -1, 0}, rotation, 0.4f, 1, 0);
    EXPECT_LT((fore->TransformPoint({0, 0, -0.3f}) - pivot).Magnitude(), 1e-4f);
}

TEST(ArmPoseAim, TurnsOneDirectionOntoAnother) {
    struct Case {
        Vector3 from, to;
    };
    for (const Case& c : {Case{{0, 0, 1}, {1, 0, 0}}, {{0, 2, 0}, {0, 0, -3}}, {{1, 0, 0}, {-1, 0.0001f, 0}},
                          {{0, 0, 1}, {0, 0, -1}}, {{0.3f, -0.2f, 0.9f}, {0.3f, -0.2f, 0.9f}}}) {
        const Vector3 turned = ArmPose::Aim(c.from, c.to) * c.from.Normalized();
        EXPECT_LT((turned - c.to.Normalized()).Magnitude(), 1e-3f) << c.to.x << " " << c.to.y << " " << c.to.z;
    }
    EXPECT_EQ(ArmPose::Aim({}, {1, 0, 0}), Quaternion::Identity());
}

}  // namespace
}  // namespace devezer
