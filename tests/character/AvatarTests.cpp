// The walking body built on a small bed rig and dressed from the generated wardrobe: its build
// and its failure, the clothes and shoes, the gestures, the feet on the floor, the step machine
// with its footfalls, and the stride rhythm table's limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "character/WalkingAvatar.h"
#include "platform/core/Errors.h"
#include "platform/core/Scene.h"
#include "platform/io/BinaryReader.h"
#include "platform/io/Resources.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Renderer.h"
#include "sound/RuzuvodAudio.h"

namespace devezer {
namespace {

using platform::Quaternion;
using platform::Vector3;

// Footfalls as the sound would get them.
class RecordingSteps : public RuzuvodAudio {
public:
    struct Fall {
        Vector3 at;
        bool shoe;
        float weight;
    };
    void Land(Vector3 position, bool shoe, float weight) override { falls.push_back({position, shoe, weight}); }
    std::vector<Fall> falls;
};

class AvatarTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Resources::SetRoots({DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
        bed = MakeBed(true);
        platform::SceneObject* quiet = scene.CreateObject("Sound");
        quiet->SetActive(false);  // the recorder needs none of the synthesised clips
        steps = quiet->AddComponent<RecordingSteps>();
        body = scene.CreateObject("Walking character");
        body->GetTransform().SetPositionAndRotation({0, 0.02f, 3}, Quaternion::Euler(0, 30, 0));
        avatar = body->AddComponent<WalkingAvatar>();
    }
    void TearDown() override { scene.Clear(); }

    // The bed model's rig as the scene has it: spine, neck with eyes, arms, nightshirt.
    platform::Transform* MakeBed(bool withNightshirt) {
        platform::SceneObject* model = scene.CreateObject("Bed body");
        model->GetTransform().SetPosition({-0.15f, 0.68f, -0.683f});
        auto child = [&](platform::SceneObject* parent, const std::string& name, Vector3 at = {}) {
            platform::SceneObject* o = scene.CreateObject(name, &parent->GetTransform());
            o->GetTransform().SetLocalPosition(at);
            return o;
        };
        platform::SceneObject* rig = child(model, "RuzuvodRig");
        rig->GetTransform().SetLocalRotation(Quaternion::Euler(-90, 0, 0));
        platform::SceneObject* spine = child(rig, "Spine");
        platform::SceneObject* neck = child(spine, "Neck", {0, -0.016f, 0.6f});
        child(neck, "OpenEyes");
        child(neck, "ClosedEyes");
        for (int sign : {1, -1}) {
            const std::string side = sign > 0 ? "Right" : "Left";
            platform::SceneObject* arm = child(spine, side + "Arm", {0.19f * sign, 0, 0.46f});
            child(arm, side + "Forearm", {0, 0, -0.29f});
        }
        if (withNightshirt) child(spine, "Nightshirt")->AddComponent<platform::MeshRenderer>();
        return &model->GetTransform();
    }
    void Frames(int n, float speed = 0, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) avatar->Animate(speed, dt);
    }
    // Moves the body along its forward at `speed` for n frames, animating each.
    void Walk(int n, float speed, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) {
            platform::Transform& t = body->GetTransform();
            t.SetPosition(t.Position() + t.Forward() * (speed * dt));
            avatar->Animate(speed, dt);
        }
    }
    bool Shown(const platform::Transform* part) const { return part && part->Owner().ActiveSelf(); }

    platform::Scene scene;
    platform::Transform* bed = nullptr;
    platform::SceneObject* body = nullptr;
    WalkingAvatar* avatar = nullptr;
    RecordingSteps* steps = nullptr;
};

TEST_F(AvatarTest, ANewBodyStandsOnBothFeetAtHome) {
    avatar->Initialize(*bed);
    ASSERT_TRUE(avatar->Built());
    EXPECT_TRUE(avatar->FeetReady());
    EXPECT_FALSE(avatar->SteppingNow());
    const platform::Transform& t = body->GetTransform();
    for (int i = 0; i < 2; ++i) {
        const WalkingAvatar::Side& side = avatar->GetSide(i);
        const Vector3 local = t.InverseTransformPoint(side.plant);
        EXPECT_NEAR(local.x, 0.095f * side.sign, 1e-4f) << i;
        EXPECT_NEAR(local.z, 0, 1e-4f) << i;
        EXPECT_NEAR(platform::DeltaAngle(30 + 4.0f * side.sign, side.footYaw), 0, 1e-3f) << "toes out";
        EXPECT_EQ(side.phase, side.sign > 0 ? 0.25f : 0.75f);
        // The ankle stands on the sock's sole, 74 mm above the floor at y = 0.
        EXPECT_NEAR(side.ankle->Position().y, 0.074f, 0.002f) << i;
    }
    // The hips at their resting height, no higher than the straight legs reach.
    EXPECT_LE(avatar->HipsBone()->LocalPosition().y, 0.906f + 1e-4f);
    EXPECT_GT(avatar->HipsBone()->LocalPosition().y, 0.88f);
    EXPECT_EQ(avatar->Time(), 0);
    // Built once: a second call changes nothing.
    const platform::Transform* hips = avatar->HipsBone();
    avatar->Initialize(*bed);
    EXPECT_EQ(avatar->HipsBone(), hips);
    // The clothes cloned on: both socks named "Sock", the fringes on the waist.
    EXPECT_EQ(avatar->GetSide(1).sock->Name(), "Sock");
    EXPECT_EQ(avatar->GetSide(0).front->Parent()->Owner().Name(), "Waist");
}

TEST_F(AvatarTest, AMissingPartLeavesNoHalfBuiltBody) {
    platform::Transform* broken = MakeBed(false);
    EXPECT_THROW(avatar->Initialize(*broken), platform::InvalidDataError);
    EXPECT_FALSE(avatar->Built());
    EXPECT_NO_THROW(avatar->Initialize(*broken)) << "reported once";
    EXPECT_NO_THROW(avatar->Animate(1, 0.02f));
    avatar->SetOutfit(true, 2, false);
    EXPECT_EQ(avatar->ShoeStep(), 0) << "nothing before the body is built";
    scene.EndFrame();
    EXPECT_EQ(body->GetTransform().ChildCount(), 0) << "what was made is gone";
}

TEST_F(AvatarTest, TheOutfitFollowsTheClothesAndTheShoeSteps) {
    avatar->Initialize(*bed);
    EXPECT_FALSE(avatar->Dressed());
    EXPECT_TRUE(avatar->Nightshirt()->ActiveSelf());
    EXPECT_FALSE(avatar->DayShirt()->ActiveSelf());
    avatar->SetOutfit(true, 0, false);
    EXPECT_TRUE(avatar->DayShirt()->ActiveSelf());
    EXPECT_FALSE(avatar->Nightshirt()->ActiveSelf());
    // The same state again switches nothing: a shirt hidden by hand stays hidden.
    avatar->Nightshirt()->SetActive(true);
    avatar->SetOutfit(true, 0, false);
    EXPECT_TRUE(avatar->Nightshirt()->ActiveSelf());
    avatar->Nightshirt()->SetActive(false);

    struct Step {
        int step;
        bool rightShoe, rightLoose, rightBow, leftShoe, leftLoose, leftBow;
    };
    const Step table[] = {
        {0, false, false, false, false, false, false}, {1, true, true, false, false, false, false},
        {2, true, true, false, true, true, false},     {3, true, true, false, true, false, true},
        {4, true, false, true, true, false, true},
    };
    for (const Step& s : table) {
        SCOPED_TRACE(s.step);
        avatar->SetOutfit(true, s.step, s.step == 4);
        const WalkingAvatar::Side &r = avatar->GetSide(0), &l = avatar->GetSide(1);
        EXPECT_EQ(r.shoe->ActiveSelf(), s.rightShoe);
        EXPECT_EQ(r.sock->ActiveSelf(), !s.rightShoe);
        EXPECT_EQ(r.loose->ActiveSelf(), s.rightLoose);
        EXPECT_EQ(r.bow->ActiveSelf(), s.rightBow);
        EXPECT_EQ(l.shoe->ActiveSelf(), s.leftShoe);
        EXPECT_EQ(l.sock->ActiveSelf(), !s.leftShoe);
        EXPECT_EQ(l.loose->ActiveSelf(), s.leftLoose);
        EXPECT_EQ(l.bow->ActiveSelf(), s.leftBow);
        EXPECT_EQ(avatar->Carrying(), s.step == 4);
    }
}

TEST_F(AvatarTest, GesturesSetTheirWeights) {
    avatar->Initialize(*bed);
    avatar->Gesture(0.5f, WalkingAvatar::Pose::Reach, -1, false);
    EXPECT_NEAR(avatar->Crouch(), 0, 1e-6f);
    avatar->Gesture(1, WalkingAvatar::Pose::Blessing, -1, false);
    avatar->Gesture(0.5f, WalkingAvatar::Pose::Shoes, 2, true);
    EXPECT_EQ(avatar->CompletedShoes(), 2) << "the gesture's shoe order while it runs";
    EXPECT_NEAR(avatar->Crouch(), 1, 1e-5f) << "crouched half way through the step";
    avatar->Gesture(0, WalkingAvatar::Pose::Shoes, 1, false);
    EXPECT_EQ(avatar->Crouch(), 0) << "no crouch without the laced pair at time 0";
    avatar->Gesture(0);
    EXPECT_EQ(avatar->CompletedShoes(), 0) << "the outfit's step once no shoe gesture runs";
    // A crouching shoe gesture bends the knees and lowers the hips.
    avatar->Gesture(0.5f, WalkingAvatar::Pose::Shoes, 0, false);
    Frames(3);
    EXPECT_LT(avatar->HipsBone()->LocalPosition().y, 0.906f - 0.4f);
}

TEST_F(AvatarTest, WalkingStepsFootByFootWithFootfalls) {
    avatar->Initialize(*bed);
    avatar->Steps = steps;
    Walk(90, 1.2f);
    EXPECT_GT(avatar->Gait(), 0.9f);
    EXPECT_GE(steps->falls.size(), 3u) << "about two steps a second";
    // Every footfall lands near the body's track; no shoes yet.
    const platform::Transform& t = body->GetTransform();
    for (std::size_t i = 0; i < steps->falls.size(); ++i) {
        const RecordingSteps::Fall& f = steps->falls[i];
        EXPECT_FALSE(f.shoe);
        EXPECT_GT(f.weight, 0.085f);
        EXPECT_LT(std::fabs(t.InverseTransformPoint(f.at).x), 0.2f) << i;
    }
    // Shoes on the right only: its falls sound the heel, the left's do not.
    avatar->SetOutfit(true, 1, false);
    steps->falls.clear();
    Walk(60, 1.2f);
    ASSERT_GE(steps->falls.size(), 2u);
    bool right = false, left = false;
    for (const RecordingSteps::Fall& f : steps->falls) {
        const bool onRight = t.InverseTransformPoint(f.at).x > 0;
        EXPECT_EQ(f.shoe, onRight);
        (onRight ? right : left) = true;
    }
    EXPECT_TRUE(right && left);
    // Coming to rest: the feet settle at home and stop stepping.
    Frames(120);
    EXPECT_FALSE(avatar->SteppingNow());
    EXPECT_LT(WalkingAvatar::Separation(avatar->GetSide(0), WalkingAvatar::Level(t.Position()), t.EulerAngles().y),
              0.013f);
}

TEST_F(AvatarTest, AJumpIsACutAndAZeroStepChangesNothing) {
    avatar->Initialize(*bed);
    Walk(30, 1.0f);
    // A zero step poses but moves no state that follows time.
    const float gait = avatar->Gait(), time = avatar->Time(), cycle = avatar->Cycle();
    const Vector3 plant = avatar->GetSide(0).plant;
    avatar->Animate(1.0f, 0);
    EXPECT_EQ(avatar->Gait(), gait);
    EXPECT_EQ(avatar->Time(), time);
    EXPECT_EQ(avatar->Cycle(), cycle);
    EXPECT_EQ(avatar->GetSide(0).plant, plant);
    // Half a metre in one frame: planted at the new place.
    platform::Transform& t = body->GetTransform();
    t.SetPosition(t.Position() + Vector3{0.5f, 0, 0});
    avatar->Animate(0, 1.0f / 60);
    EXPECT_FALSE(avatar->SteppingNow());
    EXPECT_NEAR((avatar->GetSide(1).plant - (WalkingAvatar::Level(t.Position()) + t.Rotation() * WalkingAvatar::Pad(-1)))
                    .Magnitude(),
                0, 1e-4f);
    EXPECT_EQ(avatar->Cycle(), 0.25f);
}

TEST_F(AvatarTest, TheFeetStandOnTheFloorModel) {
    avatar->Initialize(*bed);
    // On the bedroom rug and on the raised bathroom floor the ankles stand higher by the floor
    // (on the tiles, up to 4 mm more where a sole meets a tile dot).
    struct Place {
        Vector3 at;
        float floor, within;
    };
    for (const Place& p : {Place{{0, 0.02f, 0.75f}, 0.0091f, 0.002f},
                           {{-4.7f, 0.02f, -1.9f}, 0.01304f + 0.002f, 0.0025f},
                           {{0, 0.02f, 3}, 0, 0.001f}}) {
        body->GetTransform().SetPosition(p.at);
        avatar->PlantAfterCut();
        Frames(2);
        for (int i = 0; i < 2; ++i)
            EXPECT_NEAR(avatar->GetSide(i).ankle->Position().y, 0.074f + p.floor, p.within) << p.at.x << ", " << p.at.z;
    }
}

TEST(StrideRhythm, TheTableIsUsedOnlyWhenItPassesEveryTest) {
    auto table = [](auto change) {
        std::vector<float> v(96 * 8);
        for (int i = 0; i < 96; ++i)
            for (int j = 0; j < 8; ++j) v[i * 8 + j] = 0.9f * std::sin(2 * platform::Pi * i / 96 + j);
        platform::BinaryWriter w;
        std::uint32_t magic = platform::FourCC("OML1");
        int count = 96, components = 8;
        change(v, magic, count, components);
        w.WriteU32(magic);
        w.WriteI32(count);
        w.WriteI32(components);
        for (float f : v) w.WriteF32(f);
        return w.Take();
    };
    const auto good = table([](auto&, auto&, auto&, auto&) {});
    ASSERT_EQ(good.size(), 3084u);
    const auto read = WalkingAvatar::ReadRhythm(good);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->size(), 768u);

    struct Bad {
        const char* why;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> longer = good;
    longer.push_back(0);
    const Bad bad[] = {
        {"a byte short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"a byte long", longer},
        {"magic", table([](auto&, auto& m, auto&, auto&) { m = platform::FourCC("OML2"); })},
        {"rows", table([](auto&, auto&, auto& c, auto&) { c = 95; })},
        {"components", table([](auto&, auto&, auto&, auto& k) { k = 9; })},
        {"over the spine's limit", table([](auto& v, auto&, auto&, auto&) { v[8 * 10 + 0] = 1.07f; })},
        {"not finite", table([](auto& v, auto&, auto&, auto&) { v[8 * 3 + 4] = NAN; })},
        {"row 95 far from row 0", table([](auto& v, auto&, auto&, auto&) {
             for (int i = 0; i < 96; ++i) v[i * 8 + 5] = 0;
             v[94 * 8 + 5] = 0.5f;
             v[95 * 8 + 5] = 0.96f;
         })},
    };
    for (const Bad& b : bad) EXPECT_FALSE(WalkingAvatar::ReadRhythm(b.bytes).has_value()) << b.why;
}

}  // namespace
}  // namespace devezer

namespace devezer {
namespace {

TEST(StepMachine, SwingTurnAndClearanceOfThePlantedFoot) {
    // The swing foot's turn: eased in and out over the first and last 20.8%, complete at 0.984.
    struct Turn {
        float t, share;
    };
    for (const Turn& c : {Turn{0, 0}, Turn{0.492f, 0.5f}, Turn{0.984f, 1}, Turn{1, 1}, Turn{-1, 0}})
        EXPECT_NEAR(WalkingAvatar::SwingTurn(c.t), c.share, 1e-5f) << c.t;
    EXPECT_NEAR(WalkingAvatar::SwingTurn(0.3f) + WalkingAvatar::SwingTurn(0.984f - 0.3f), 1, 1e-5f) << "symmetric";

    // A right swing foot planned 5 cm beside the planted left foot, level with it, is pushed out
    // by the whole penetration once the clearance weight is full; feet well apart are untouched.
    WalkingAvatar::Side fixed, swing;
    fixed.sign = -1;
    swing.sign = 1;
    fixed.plant = {0, 0, 0};
    const Vector3 beside{0.05f, 0, 0};
    const Vector3 pushed = WalkingAvatar::Beside(swing, fixed, beside, 0, 1);
    EXPECT_NEAR(pushed.x, 0.05f + (0.138f - 0.05f), 1e-4f);
    EXPECT_NEAR(pushed.z, 0, 1e-6f);
    EXPECT_EQ(WalkingAvatar::Beside(swing, fixed, beside, 0, 0), beside) << "no weight, no push";
    EXPECT_EQ(WalkingAvatar::Beside(swing, fixed, {0.2f, 0, 0}, 0, 1), (Vector3{0.2f, 0, 0}));
}

TEST_F(AvatarTest, TurningOnTheSpotStepsWithTheLeadingFoot) {
    avatar->Initialize(*bed);
    // 20 degrees a second, standing still: not idle, and the foot on the side turned to steps
    // first (the right one turning right).
    for (float rate : {20.0f, -20.0f}) {
        avatar->PlantAfterCut();
        for (int i = 0; i < 6 && !avatar->SteppingNow(); ++i) {
            body->GetTransform().Rotate({0, rate / 60, 0});
            avatar->Animate(0, 1.0f / 60);
        }
        ASSERT_TRUE(avatar->SteppingNow()) << rate;
        EXPECT_EQ(avatar->ActiveFoot(), rate > 0 ? 0 : 1) << rate;
    }
}

TEST_F(AvatarTest, RisingEndsStandingWithBothFeetPlanted) {
    avatar->Initialize(*bed);
    const Vector3 seat = bed->Position();
    avatar->SitToStand(seat, 0, 0);
    EXPECT_LT((avatar->HipsBone()->Position() - seat).Magnitude(), 1e-4f) << "seated in bed";
    EXPECT_LT(Quaternion::Angle(avatar->HipsBone()->Rotation(), Quaternion::Euler(-90, 0, 0)), 0.01f);
    avatar->SitToStand(seat, 1, 0);
    const Vector3 standing = body->GetTransform().Position() + Vector3{0, 0.8945f, 0};
    EXPECT_LT((avatar->HipsBone()->Position() - standing).Magnitude(), 1e-4f);
    EXPECT_LT(Quaternion::Angle(avatar->HipsBone()->Rotation(),
                                Quaternion::AngleAxis(-43, Vector3::Up()) * Quaternion::Euler(-90, 0, 0)),
              0.01f);
    EXPECT_TRUE(avatar->FeetReady());
    EXPECT_FALSE(avatar->SteppingNow());
    // The corners he can be asked to check: the right side's rear one, on the waist.
    EXPECT_EQ(avatar->ChoiceCorner(true, false), &avatar->GetSide(0).rear->Owner());
}

TEST_F(AvatarTest, TheHeadTurnsTowardAPointAheadWithinReach) {
    avatar->Initialize(*bed);
    const platform::Transform& t = body->GetTransform();
    auto headTurn = [&](Vector3 local) {
        avatar->LookToward = t.TransformPoint(local);
        Frames(120);
        return platform::DeltaAngle(0, avatar->HeadBone()->LocalEulerAngles().z);
    };
    // Ahead and to his right within a metre the head turns toward it, up to its limit; the same
    // point 3 m away or behind him draws nothing.
    const float near = headTurn({0.6f, 1.59f, 0.6f});
    const float far = headTurn({1.8f, 1.59f, 1.8f});
    const float behind = headTurn({0.3f, 1.59f, -0.6f});
    EXPECT_GT(std::fabs(near - far), 8);
    EXPECT_LT(std::fabs(far - behind), 3);
}

}  // namespace
}  // namespace devezer
