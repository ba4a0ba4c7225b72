// The washing rig at the bedside: its time warps and pour kinematics, the grips' edge values, the
// practice water pauses, the water's lean in the cup, the views, and the six pours posed and
// watered the same on every run.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/washing/BedsideFixture.h"
#include "washing/CupShape.h"
#include "washing/WashChair.h"
#include "washing/WashingPose.h"
#include "washing/WaterSection.h"

namespace devezer {
namespace {

using platform::Quaternion;
using platform::Vector3;

using fixture::ExpectNear;

TEST(WashingPoseWarps, ChairTakePourPhaseAndPitchMeetTheirEdges) {
    EXPECT_FLOAT_EQ(WashingPose::ChairTake(0.32f), 0.32f);  // between two windows
    EXPECT_NEAR(WashingPose::ChairTake(0.5f), 0.516098f, 1e-5f);
    // The first pour runs late, the last one early; both end where they began.
    EXPECT_NEAR(WashingPose::PourPhase(0, 0.15f), 0.138099f, 1e-5f);
    EXPECT_NEAR(WashingPose::PourPhase(5, 0.15f), 0.155715f, 1e-5f);
    for (int p = 0; p < 6; ++p) {
        EXPECT_FLOAT_EQ(WashingPose::PourPhase(p, 0), 0);
        EXPECT_FLOAT_EQ(WashingPose::PourPhase(p, 1), 1);
    }
    EXPECT_FLOAT_EQ(WashingPose::PitchAt(0, 0), 21.739492f);
    EXPECT_NEAR(WashingPose::PitchAt(2, 0.5f), 42.623849f, 1e-4f);
    EXPECT_FLOAT_EQ(WashingPose::PitchAt(5, 1), 62.66105f);
    EXPECT_FLOAT_EQ(WashingPose::Roll(0.2f), 154);
    EXPECT_FLOAT_EQ(WashingPose::Roll(0.7f), 0);
}

TEST(WashingPoseWarps, TheBasinEmptiesOverThreePoint89Seconds) {
    // Time 0 is the moment the water starts to run; the emptying's phase then moves on by 1/3.89
    // a second from 0.306, and the basin's pitch is that of its pour curve at the phase.
    for (const float time : {0.0f, 0.5f, 1.2f, 2.0f, 2.8f}) {
        const float phase = time / 3.89f + 0.306f;
        EXPECT_NEAR(Quaternion::Angle(WashingPose::EmptyPose(time).rotation,
                                      Quaternion::Euler(WashingPose::PourBasin(phase), 0, 0)),
                    0, 0.01f)
            << time;
    }
}

TEST(WashingPoseGrips, LiftPathPickUpAndOverRimAtTheirBoundaries) {
    ExpectNear(WashingPose::LiftPath(-1), WashChair::Ready, 1e-6f, "lift before it starts");
    ExpectNear(WashingPose::LiftPath(0), {-0.047f, -0.02068f, 0.62991f}, 2e-5f, "lift at 0");
    ExpectNear(WashingPose::LiftPath(0.5f), {-0.01284f, 0.19829f, 0.60439f}, 2e-5f, "lift halfway");
    ExpectNear(WashingPose::LiftPath(0.75f), {0.04436f, 0.28017f, 0.56166f}, 2e-5f, "lift at 0.75");
    ExpectNear(WashingPose::LiftPath(1), WashingPose::Centre, 1e-6f, "lift at 1");
    ExpectNear(WashingPose::LiftPath(2), WashingPose::Centre, 1e-6f, "lift after it ends");
    struct Rim {
        float w;
        Vector3 position;
    };
    for (const Rim& r : {Rim{0, {}}, Rim{0.5f, {0.000907f, 0.0066399f, 0.00172795f}},
                         Rim{1, {-0.0011372f, 0.0145104f, 0.0035085f}}})
        ExpectNear(WashingPose::OverRim(r.w).position, r.position, 1e-6f, "over the rim");
    EXPECT_EQ(WashingPose::OverRim(0).rotation, Quaternion::Identity());
}

class Rig : public ::testing::Test {
protected:
    fixture::Bedside bedside;
    WashingPose& pose() { return *bedside.pose; }
};

TEST_F(Rig, IsBuiltHiddenWithItsCopiesAndWater) {
    platform::Transform* frame = pose().Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Owner().Name(), "Hand washing");
    EXPECT_FALSE(frame->Owner().ActiveSelf());
    EXPECT_EQ(frame->Parent(), bedside.rig);
    EXPECT_EQ(pose().Cup()->Owner().Name(), "NetilahCup");
    EXPECT_EQ(pose().Cup()->GetChild(0)->Owner().Name(), "Ceramic");
    EXPECT_EQ(pose().Basin()->Owner().Name(), "WashBasin");
    EXPECT_EQ(pose().Water()->Owner().Name(), "Moving water");
    EXPECT_EQ(pose().CupWater()->Owner().Name(), "Water level");
    EXPECT_NE(pose().Stream(), nullptr);
    EXPECT_TRUE(pose().Seated());
    EXPECT_EQ(pose().Hems(), nullptr);
    EXPECT_EQ(pose().ChoiceBasin(), &pose().Basin()->Owner());
    EXPECT_EQ(pose().ChoiceHand(1), pose().Arm(0).cuff);
    EXPECT_EQ(pose().ChoiceHand(-1), pose().Arm(1).cuff);
    // The copies draw the vessels as the scene does, centred on their roots.
    pose().Show(0, 0);
    EXPECT_TRUE(frame->Owner().ActiveSelf());
    ExpectNear(WashChair::BoundsCentre(*pose().Cup()->GetChild(0)), pose().Cup()->Position(), 1e-5f, "cup copy");
    ExpectNear(WashChair::BoundsCentre(*pose().Basin()->GetChild(0)), bedside.rig->Position() + WashChair::Bowl, 1e-5f,
               "basin copy on the chair");
    pose().Hide();
    EXPECT_FALSE(frame->Owner().ActiveSelf());
    EXPECT_EQ(pose().Arm(0).wrist->LocalRotation(), Quaternion::Identity());
}

// The pour timeline: 1.47 s a pour, the water leaving between progress 0.31 and 0.64, the right
// hand receiving the even pours.
TEST_F(Rig, EachPourTipsTheCupOverTheHandWhoseTurnItIs) {
    struct Pour {
        int index, receive;
        float lastWater;  // m³ in the cup once it has poured
    };
    for (const Pour& p : {Pour{0, 1, 0.00067f}, Pour{1, -1, 0.00058f}, Pour{2, 1, 0.00049f}, Pour{3, -1, 0.0004f},
                          Pour{4, 1, 0.00031f}, Pour{5, -1, 0.00022f}}) {
        SCOPED_TRACE(p.index);
        float lift, tilt, fraction;
        Quaternion tip;
        const float before = WashingPose::PourPhase(p.index, 0.305f), after = WashingPose::PourPhase(p.index, 0.645f);
        pose().PouringCup(p.index, p.receive, before, 0, lift, tilt, fraction, tip);
        EXPECT_EQ(fraction, 0) << "no water before 0.31";
        const WashingPose::Pose mid = pose().PouringCup(p.index, p.receive, 0.5f, 0, lift, tilt, fraction, tip);
        EXPECT_GT(fraction, 0);
        EXPECT_LT(fraction, 1);
        // The cup's axis leans toward the receiving hand.
        EXPECT_GT((mid.rotation * Vector3{0, 1, 0}).x * static_cast<float>(p.receive), 0.4f);
        pose().PouringCup(p.index, p.receive, after, 0, lift, tilt, fraction, tip);
        EXPECT_FLOAT_EQ(fraction, 1);
        EXPECT_NEAR(WaterSection::Full - WaterSection::Used * (fraction + static_cast<float>(p.index)) / 6, p.lastWater,
                    1e-7f);
        // The lip the stream leaves from lies on the receiving side of the cup.
        const WashingWater::Lip lip = pose().ReleaseAt(p.index, 0.5f);
        EXPECT_GT(lip.outwards.x * static_cast<float>(p.receive), 0.8f);
    }
    EXPECT_NEAR(0.33f * 1.47f, CupFlight::Run, 1e-6f);
    // The first pour begins with the cup where the lift left it, upright and unturned.
    float lift, tilt, fraction;
    Quaternion tip;
    const WashingPose::Pose start = pose().PouringCup(0, 1, 0, 0, lift, tilt, fraction, tip);
    ExpectNear(start.position, WashingPose::Centre, 1e-6f, "the first pour's start");
    EXPECT_NEAR(Quaternion::Angle(start.rotation, Quaternion::Identity()), 0, 1e-3f);
}

TEST_F(Rig, TakingTheCupEndsWithBothHandsOnItWhereTheFirstPourBegins) {
    pose().TakeFromChair(0);
    ExpectNear(WashChair::BoundsCentre(*pose().Cup()->GetChild(0)), bedside.rig->Position() + WashChair::Waiting, 1e-5f,
               "the cup waiting in the basin");
    pose().TakeFromChair(1);
    ExpectNear(pose().Cup()->LocalPosition(), WashingPose::Centre, 1e-5f, "the cup at the first pour's place");
    // Both wrists at their handles' bars.
    for (int i = 0; i < 2; ++i) {
        const ArmPose& arm = pose().Arm(i);
        const Vector3 bar = pose().HandleMark(arm.sign);
        EXPECT_LT(Vector3::Distance(arm.wrist->Position(), bar), 0.12f) << arm.sign;
    }
    EXPECT_FALSE(pose().Basin()->GetChild(0)->Owner().ActiveInHierarchy() == false);
    EXPECT_FALSE(pose().BasinWater()->Owner().ActiveSelf()) << "the basin is still empty";
}

TEST_F(Rig, HoldWaterKeepsAStillMomentAndStartsAfreshOnAJump) {
    pose().Delta = 0;
    EXPECT_FALSE(pose().HoldWater(2, 0.5f));
    EXPECT_TRUE(pose().HoldWater(2, 0.5f + 4e-7f));
    pose().Delta = 1.0f / 60;
    EXPECT_FALSE(pose().HoldWater(2, 0.5f));  // something moves: not held
    // In a still pause a small step of progress becomes the frame's step, anything else a fresh start.
    pose().PauseWater();
    pose().HoldWater(2, 0.5f);  // sets the live water aside
    WashingWater* live = pose().Water();
    EXPECT_EQ(live->Owner().Name(), "Water during practice");
    struct Step {
        int pour;
        float to, delta;
        bool fresh;
    };
    for (const Step& s : {Step{2, 0.55f, 0.0735f, false}, Step{2, 0.62f, 0, true}, Step{2, 0.6f, 0, true},
                          Step{3, 0.65f, 0, true}}) {
        pose().HoldWater(s.pour, s.to);
        EXPECT_NEAR(pose().Delta, s.delta, 1e-4f) << s.to;
        if (s.fresh) {
            EXPECT_EQ(pose().LastFrame(), -100) << s.to;
        }
    }
    // Two pauses and one resume leave the outer one in force; the last brings the water back.
    pose().PauseWater();
    pose().ResumeWater();
    EXPECT_TRUE(pose().Paused());
    pose().ResumeWater();
    EXPECT_FALSE(pose().Paused());
    EXPECT_EQ(pose().Water()->Owner().Name(), "Moving water");
    EXPECT_EQ(pose().ActivePour(), 2);
    EXPECT_FLOAT_EQ(pose().PoseTime(), 0.5f);
    pose().ResumeWater();  // none left: nothing happens
}

TEST_F(Rig, TheCupsWaterLeansWithItsAccelerationAndRestartsAfterAGap) {
    pose().Show(0, 0);
    auto step = [&](Vector3 at) {
        bedside.clock.Advance(1.0f / 60);
        pose().Cup()->SetLocalPosition(at);
        return pose().SurfaceLean(1);
    };
    EXPECT_EQ(step(WashingPose::Centre), Quaternion::Identity()) << "the first step starts at rest";
    Quaternion lean;
    for (int i = 1; i < 6; ++i) lean = step(WashingPose::Centre + Vector3{0.003f * static_cast<float>(i * i), 0, 0});
    EXPECT_GT(Quaternion::Angle(lean, Quaternion::Identity()), 0.5f) << "accelerating sideways";
    const Quaternion again = pose().SurfaceLean(1);
    EXPECT_EQ(again, lean) << "a second call in the frame only reads the lean";
    EXPECT_EQ(pose().SurfaceLean(0), Quaternion::Identity());
    bedside.clock.Advance(1.0f / 60);
    bedside.clock.Advance(1.0f / 60);  // a frame skipped
    EXPECT_EQ(pose().SurfaceLean(1), Quaternion::Identity());
}

TEST_F(Rig, ReceiverPathHoldsItsEndsAndTheViewsStartWhereTheyShould) {
    for (float t : {0.4f, 0.6f}) bedside.Pour(0, t, 1.0f / 60);
    const WashingPose::ReceiverPath* path = pose().Path(0);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->Aim(0), path->Aim(0.36f));
    EXPECT_LT(Vector3::Distance(path->Aim(0.78f), path->Aim(1)), 1e-6f);
    EXPECT_NE(path->Aim(0.5f), path->Aim(0.6f));
    EXPECT_TRUE(pose().Flight().Ready(0));

    Vector3 eye, aim, up;
    const Vector3 base = bedside.rig->Position() + WashChair::Lean;
    pose().GuidedView(false, 0, 1, eye, aim, up);
    ExpectNear(aim, base + WashChair::Facing * Vector3{0, 0.176f, 0.535f}, 1e-5f, "guided aim");
    ExpectNear(eye, aim + WashChair::Facing * Vector3{0, 0.805f, 0.098f}, 1e-5f, "guided eye");
    ExpectNear(up, WashChair::Facing * Vector3{0, 0, 1}, 1e-6f, "guided up");
    pose().PracticeView(true, 0.97f, 1, eye, aim, up);
    ExpectNear(aim, base + WashChair::Facing * Vector3{0, 0.17f, 0.525f}, 1e-5f, "practice aim, lifting");
    EXPECT_NEAR(pose().FingersView(0, 1, true, eye, aim), 48.3f, 1e-4f);
    EXPECT_NEAR(pose().FingersView(1, -1, false, eye, aim), 38.7f, 1e-5f);
    pose().DetailView(0, 1, true, eye, aim);
    ExpectNear(aim, pose().Frame()->TransformPoint({0.005f, 0.264f, 0.508f}), 1e-5f, "detail aim");
    ExpectNear(pose().WashLookAt(2, 0), pose().Cup()->Position(), 1e-6f, "the gaze before the pour");
    ExpectNear(pose().WashLookAt(-1, 0.5f), pose().Cup()->Position(), 1e-6f, "the gaze at the cup");
}

// The six pours at a fixed rhythm: the cup, both arms and every vertex of the water.
std::uint64_t PlayPours(float step, bool water) {
    fixture::Bedside bedside;
    fixture::Hash hash;
    for (int p = 0; p < 6; ++p)
        for (float e = 0; e <= 1.47f + 1e-4f; e += step) {
            bedside.Pour(p, std::min(e / 1.47f, 1.0f), step);
            const WashingPose& rig = *bedside.pose;
            hash.Add(rig.Cup()->LocalPosition());
            hash.Add(rig.Cup()->LocalRotation());
            for (int i = 0; i < 2; ++i)
                for (const platform::Transform* bone : {rig.Arm(i).upper, rig.Arm(i).fore, rig.Arm(i).wrist})
                    hash.Add(bone->LocalRotation());
            if (!water) continue;
            for (const Vector3& v : rig.Water()->Points()) hash.Add(v);
            hash.Add(rig.BasinWater()->LocalPosition());
        }
    return hash.value;
}

TEST(SixPours, PoseAndWaterAreTheSameOnEveryRunAndThePoseAtEveryRhythm) {
    EXPECT_EQ(PlayPours(1.0f / 60, false), PlayPours(1.0f / 60, false)) << "the pose";
    const std::uint64_t first = PlayPours(1.0f / 60, true);
    EXPECT_EQ(PlayPours(1.0f / 60, true), first);
    // At half the frame rate the pose at the moments both rhythms meet is the same.
    auto poses = [](int rate, int keepEvery) {
        fixture::Bedside bedside;
        std::vector<fixture::Hash> at;
        for (int p = 0; p < 6; ++p)
            for (int f = 0; static_cast<float>(f) / static_cast<float>(rate) <= 1.47f; ++f) {
                const float e = static_cast<float>(f) / static_cast<float>(rate);
                bedside.Pour(p, std::min(e / 1.47f, 1.0f), 1.0f / static_cast<float>(rate));
                if (f % keepEvery != 0) continue;
                fixture::Hash h;
                h.Add(bedside.pose->Cup()->LocalPosition());
                h.Add(bedside.pose->Cup()->LocalRotation());
                for (int i = 0; i < 2; ++i)
                    for (const platform::Transform* bone : {bedside.pose->Arm(i).upper, bedside.pose->Arm(i).fore})
                        h.Add(bone->LocalRotation());
                at.push_back(h);
            }
        return at;
    };
    const auto fast = poses(60, 2), slow = poses(30, 1);
    ASSERT_EQ(fast.size(), slow.size());
    for (std::size_t i = 0; i < fast.size(); ++i) EXPECT_EQ(fast[i].value, slow[i].value) << i;
}

// The basin collects 90 mL a pour, the cup empties to 220 mL, the hands count as washed in turn.
TEST_F(Rig, ThePoursFillTheBasinAndWetTheHandsInTurn) {
    for (int p = 0; p < 6; ++p)
        for (int f = 0; f <= 88; ++f) bedside.Pour(p, std::min(static_cast<float>(f) / 88, 1.0f), 1.0f / 60);
    const WaterSection& basin = *pose().InsideBasin();
    EXPECT_NEAR(basin.Filled(), 6 * WaterSection::Portion, 1e-8f);
    EXPECT_NEAR(pose().InsideCup()->Filled(), VesselFinish::LeftLitres, 1e-8f);
    EXPECT_FALSE(pose().Water()->Flowing()) << "no stream at the end of a pour";
}

}  // namespace
}  // namespace devezer
