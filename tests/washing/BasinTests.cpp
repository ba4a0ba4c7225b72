// The basin after the bedside pours: the hands' rim poses, setting the cup down and raising the
// basin, rising with it, carrying, tipping and emptying it over the sink and storing it on the
// rack; the two springs of the carried basin.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "tests/washing/BedsideFixture.h"
#include "washing/WashChair.h"
#include "washing/WashingPose.h"
#include "washing/WashingWater.h"
#include "washing/WaterSection.h"

namespace devezer {
namespace {

using platform::Quaternion;
using platform::Vector3;

using fixture::ExpectNear;

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(BasinGrips, SeatAndLowRimMeetTheirRowsAndEnds) {
    for (int s : {1, -1}) {
        SCOPED_TRACE(s);
        const float f = static_cast<float>(s);
        float pitch = 9;
        const WashingPose::Pose level = WashingPose::Seat(s, 0, 0, pitch);
        EXPECT_FLOAT_EQ(pitch, 0);
        ExpectNear(level.position, {0.230446f * f, 0.025419f, -0.012279f}, 1e-6f, "level rim");
        const Quaternion want = Quaternion::AngleAxis(-19.574f * f, {0, 0, 1}) * Quaternion::AngleAxis(-4.12f * f, {0, 1, 0}) *
                                Quaternion::AngleAxis(-7.69f, {1, 0, 0}) * Quaternion::LookRotation({0, 0, -1}, {f, 0, 0});
        EXPECT_LT(Quaternion::Angle(level.rotation, want), 0.01f);

        // Fully tipped the pitch is 1.965; it is continuous where the row pair changes at 1.
        WashingPose::Seat(s, 94, 0, pitch);
        EXPECT_NEAR(pitch, 1.965f, 1e-5f);
        float below, above;
        float lo = 0, hi = 94;  // the tilt whose pitch is 1
        for (int i = 0; i < 40; ++i) {
            const float mid = (lo + hi) / 2;
            WashingPose::Seat(s, mid, 0, pitch);
            (pitch < 1 ? lo : hi) = mid;
        }
        const WashingPose::Pose a = WashingPose::Seat(s, lo - 0.001f, 0, below), b = WashingPose::Seat(s, hi + 0.001f, 0, above);
        EXPECT_LT(below, 1);
        EXPECT_GE(above, 1);
        ExpectNear(a.position, b.position, 1e-5f, "across the row change");
        EXPECT_LT(Quaternion::Angle(a.rotation, b.rotation), 0.01f);

        // Raising: on the standing basin pitched -1, level and turned 22.5 degrees once raised.
        const WashingPose::Pose low = WashingPose::LowRim(s, 0, pitch);
        EXPECT_FLOAT_EQ(pitch, -1);
        EXPECT_LT(Quaternion::Angle(low.rotation, Quaternion::AngleAxis(10.8f, {0, 1, 0}) * Quaternion::Euler(31, -8.36f * f, 0) * level.rotation), 0.01f);
        const WashingPose::Pose raised = WashingPose::LowRim(s, 1, pitch);
        EXPECT_FLOAT_EQ(pitch, 0);
        const Quaternion turn = Quaternion::AngleAxis(-22.5f * f, {0, 1, 0});
        ExpectNear(raised.position, turn * level.position, 1e-6f, "raised rim");
        EXPECT_LT(Quaternion::Angle(raised.rotation, turn * level.rotation), 0.01f);
    }
    // The left hand on the way to the rack: the pitch below the rows and the bulge negative.
    float pitch;
    const WashingPose::Pose stored = WashingPose::Seat(-1, 0, 1, pitch);
    EXPECT_NEAR(pitch, -0.43f, 1e-6f);
    ExpectNear(stored.position, Vector3{-(230.446f - 0.762476f), 25.419f, -12.279f} * 0.001f, 1e-6f, "stored rim");
}

TEST(BasinCarry, PitchArcAndEaseAtTheirEdges) {
    // The pitch climbs without a step from 0 to 87 degrees.
    EXPECT_FLOAT_EQ(WashingPose::PourBasin(0.1f), 0);
    EXPECT_NEAR(WashingPose::PourBasin(WashingPose::EmptyStart), 42.291992f, 1e-4f);
    EXPECT_NEAR(WashingPose::PourBasin(WashingPose::EmptyEnd), 68.7204f, 1e-4f);
    EXPECT_FLOAT_EQ(WashingPose::PourBasin(0.609f), 87);
    EXPECT_FLOAT_EQ(WashingPose::PourBasin(2), 87);
    float last = -1, worstStep = 0;
    for (int i = 0; i <= 4000; ++i) {
        const float p = WashingPose::PourBasin(static_cast<float>(i) / 4000);
        EXPECT_GE(p, last - 1e-4f) << i;
        if (i > 0) worstStep = std::max(worstStep, p - last);
        last = p;
    }
    EXPECT_LT(worstStep, 0.2f) << "a jump in the pitch";
    for (float edge : {WashingPose::EmptyStart, WashingPose::EmptyEnd})
        EXPECT_NEAR(WashingPose::PourBasin(edge - 1e-5f), WashingPose::PourBasin(edge + 1e-5f), 0.01f);

    float lift = -1;
    ExpectNear(WashingPose::BowlArc(0, 0, lift), {0, 0.222f, 0.379f}, 1e-6f, "carrying point");
    EXPECT_FLOAT_EQ(lift, 0);
    for (float t : {0.0f, 0.1f, 0.62f, 1.0f}) {
        ExpectNear(WashingPose::BowlArc(t, 87, lift), {0, 0.365f, 0.525f}, 1e-5f, "fully tipped");
        EXPECT_FLOAT_EQ(lift, 1);
    }
    // Rounding past 87 degrees does not reach the arc sine.
    EXPECT_TRUE(Finite(WashingPose::BowlArc(0.62f, 87.0001f, lift)));
    const WashingPose::Pose atRun = WashingPose::EmptyPose(0);
    EXPECT_NEAR(Quaternion::Angle(atRun.rotation, Quaternion::Euler(42.291992f, 0, 0)), 0, 0.02f);
    EXPECT_FLOAT_EQ(WashingPose::Ease(0.3f, 0.3f, 0.5f), 0);
    EXPECT_FLOAT_EQ(WashingPose::Ease(0.2f, 0.4f, 0.3f), 0.5f);
}

class SettingDown : public ::testing::Test {
protected:
    fixture::Bedside bedside;
    WashingPose& pose() { return *bedside.pose; }
    void At(float t, float step = 1.0f / 60) {
        bedside.clock.Advance(step);
        pose().Delta = step;
        bedside.Sit();
        pose().PutDown(t);
    }
};

TEST_F(SettingDown, TheCupStandsOnTheSeatAndTheBasinRisesWithBothHandsOnItsRim) {
    // At 0 the end of the sixth pour.
    At(0);
    ExpectNear(pose().Cup()->LocalPosition(), {0, 0.27f, 0.544f}, 1e-4f, "where the sixth pour left the cup");
    for (int f = 1; f <= 340; ++f) {
        At(static_cast<float>(f) / 340);
        ASSERT_TRUE(Finite(pose().Basin()->Position())) << f;
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(Finite(pose().Arm(i).fore->Position())) << f;
    }
    // Done: the cup on the seat turned 116 degrees with the water left, the basin on the lap.
    const Vector3 seat = bedside.rig->Position() + WashChair::Natlah;
    ExpectNear(pose().Cup()->Position(), seat, 1e-5f, "the cup set down");
    EXPECT_LT(Quaternion::Angle(pose().Cup()->Rotation(), Quaternion::AngleAxis(116, {0, 1, 0})), 0.01f);
    EXPECT_FLOAT_EQ(pose().InsideCup()->Filled(), 0.00022f);
    ExpectNear(pose().Basin()->LocalPosition(), {0, 0.361f, 0.365f}, 1e-5f, "the basin raised");
    EXPECT_EQ(pose().Basin()->LocalRotation(), Quaternion::Identity());
    EXPECT_FLOAT_EQ(pose().InsideBasin()->Filled(), 0.00054f);
    EXPECT_FALSE(pose().Water()->Flowing());

    // Both hands on the rim, fully blended: the grip that the rising takes on from here.
    Vector3 wrists[2];
    for (int i = 0; i < 2; ++i) wrists[i] = pose().Arm(i).wrist->Position();
    for (int i = 0; i < 2; ++i) pose().GripBasin(pose().Arm(i), 0, 0, 1, 0, 0);
    for (int i = 0; i < 2; ++i) ExpectNear(pose().Arm(i).wrist->Position(), wrists[i], 0.002f, "the rim grip");
}

TEST_F(SettingDown, TheCupGoesFromTheHandsToTheSeatAtChairContact) {
    // The warped time 0.337 is reached a little after t = 0.337; find the seam.
    float lo = 0.2f, hi = 0.5f;
    for (int i = 0; i < 40; ++i) {
        const float mid = (lo + hi) / 2;
        (WashingPose::ChairReturn(mid) < WashingPose::ChairContact ? lo : hi) = mid;
    }
    At(lo);
    const Vector3 before = pose().Cup()->Position();
    At(hi);
    ExpectNear(pose().Cup()->Position(), before, 0.002f, "the cup at the seam");
    ExpectNear(pose().Cup()->Position(), bedside.rig->Position() + WashChair::Natlah, 1e-5f, "on the seat");
}

class Carrying : public ::testing::Test {
protected:
    void Step(float step) { standing.Step(step); }
    fixture::Standing standing;
    fixture::Bedside& bedside = standing.bedside;
    std::unique_ptr<WashingPose>& rig = standing.rig;
};

TEST_F(Carrying, RisingEndsAtTheCarryingPointWhereTheDrainBegins) {
    for (int f = 0; f <= 298; ++f) {
        Step(1.0f / 60);
        rig->LeaveBed(static_cast<float>(f) / 298, 1.0f / 60);
        ASSERT_TRUE(Finite(rig->Basin()->LocalPosition())) << f;
    }
    const Vector3 risen = rig->Basin()->LocalPosition();
    ExpectNear(risen, {0, 0.222f, 0.379f}, 0.01f, "risen with the basin");
    EXPECT_FLOAT_EQ(rig->InsideBasin()->Filled(), 0.00054f);
    Step(1.0f / 60);
    rig->Carry(0);
    ExpectNear(rig->Basin()->LocalPosition(), risen, 0.002f, "no jump into the drain");
    EXPECT_LT(Quaternion::Angle(bedside.spine->Find("Neck")->LocalRotation(), Quaternion::Euler(4, 0, 0)), 0.05f);
}

TEST_F(Carrying, TheBasinIsTippedEmptiedAndLeftOnTheRack) {
    for (int f = 0; f <= 233; ++f) {
        Step(1.0f / 60);
        rig->Carry(static_cast<float>(f) / 233);
        ASSERT_TRUE(Finite(rig->Basin()->Position())) << f;
    }
    Step(1.0f / 60);
    rig->Carry(0.4215f);
    EXPECT_NEAR(rig->InsideBasin()->Filled(), 0.00027f, 1e-8f) << "half the water gone midway";
    Step(1.0f / 60);
    rig->Carry(1);
    ExpectNear(rig->Basin()->Position(), WashChair::Rack, 1e-4f, "on the rack");
    EXPECT_LT(Quaternion::Angle(rig->Basin()->Rotation(), WashChair::Racked), 0.05f);
    EXPECT_LE(rig->InsideBasin()->Filled(), 0);

    // The scene's basin is stored there with its mesh centre on the rack point.
    bedside.basin->SetActive(false);
    rig->StoreBasin(bedside.basin->GetTransform());
    EXPECT_TRUE(bedside.basin->ActiveSelf());
    ExpectNear(WashChair::BoundsCentre(bedside.basin->GetTransform()), WashChair::Rack, 1e-5f, "stored");
}

TEST_F(Carrying, TheEmptiedWaterFallsFromTheSpoutIntoTheSink) {
    const WashingWater& water = *rig->Water();
    float last = 0;
    auto at = [&](float clock) {
        Step(1.0f / 60);
        rig->Carry(WashingPose::EmptyStart + clock / 3.89f);
        last = clock;
    };
    at(-0.1f);
    EXPECT_FALSE(water.Flowing()) << "before the water runs";
    const Vector3 landing = rig->Frame()->InverseTransformPoint(WashingWater::Outlet + Vector3{0, -0.303f, 0});

    // Falling, not yet landed: the stream ends above the landing and is not pinned to it.
    for (float c = 0.01f; c < 0.06f; c += 1.0f / 60) at(c);
    ASSERT_TRUE(water.Flowing());
    EXPECT_GT(water.Arcs().back().y, landing.y + 0.02f);
    ExpectNear(water.LipPoint(), WashingWater::Spout(last), 1e-3f, "leaves at the spout");
    // The water leaves where the basin in his hands has its lip (the spout is 9 mm below the lip
    // and 33 mm beyond it).
    ExpectNear(rig->Frame()->InverseTransformPoint(rig->Spout()) + Vector3{0, -0.009f, 0.033f}, WashingWater::Spout(last),
               1e-4f, "the basin's own lip");

    // Landed while the basin still pours over its lip: the stream reaches the sink, joined to the
    // basin water by the sheet; the flow at the spout's youngest end is zero at the start.
    for (float c = 0.06f; c < 0.45f; c += 1.0f / 60) at(c);
    at(0.45f);
    ASSERT_TRUE(water.Flowing());
    ExpectNear(water.Arcs().back(), landing, 1e-6f, "lands below the tap");
    ASSERT_TRUE(rig->InsideBasin()->Overflow());
    EXPECT_GE(water.Points().size(), static_cast<std::size_t>((39 + 22) * WashingWater::Wet)) << "the sheet and the stream";
    const std::vector<Vector3> once = water.Points();
    rig->Delta = 0;
    rig->Carry(WashingPose::EmptyStart + 0.45f / 3.89f);
    EXPECT_EQ(water.Points(), once) << "the same moment twice";

    // All of it landed: only the spray of the last water is left.
    for (float c = 0.45f; c < 2.2f; c += 1.0f / 60) at(c);
    EXPECT_LT(water.Points().size(), static_cast<std::size_t>(39 * WashingWater::Wet));
}

TEST_F(Carrying, TheSpringsHoldStillWithoutAStepAndRestartAfterAGapOrAJump) {
    // Carried sideways and stopped: the load sways, the water leans.
    Vector3 sway;
    for (int f = 0; f < 30; ++f) {
        Step(1.0f / 60);
        sway = rig->Weigh({0.01f * static_cast<float>(f * f), 0.222f, 0.379f}, 0, 1.0f / 60);
    }
    EXPECT_GT(sway.Magnitude(), 0.01f);
    const Vector3 held = rig->Weigh({5, 5, 5}, 0, 0);
    ExpectNear(held, sway, 1e-7f, "no step: the spring is untouched");
    ExpectNear(rig->Weigh({5, 5, 5}, 0.25f, 0), sway * 0.75f, 1e-7f, "scaled by what is not lifted");

    Quaternion lean = Quaternion::Identity();
    rig->Delta = 1.0f / 60;
    for (int f = 0; f < 30; ++f) lean = rig->FreeSurface({0.02f * static_cast<float>(f), 1, 0}, 0);
    EXPECT_GT(Quaternion::Angle(lean, Quaternion::Identity()), 0.1f);
    rig->Delta = 0;
    EXPECT_EQ(rig->FreeSurface({9, 9, 9}, 0), lean) << "no step: the lean is held";
    rig->Delta = 0.2f;
    EXPECT_LT(Quaternion::Angle(rig->FreeSurface({0.6f, 1, 0}, 0), Quaternion::Identity()), 1e-3f) << "a long gap";
    rig->Delta = 1.0f / 60;
    for (int f = 0; f < 10; ++f) rig->FreeSurface({0.6f + 0.02f * static_cast<float>(f), 1, 0}, 0);
    EXPECT_LT(Quaternion::Angle(rig->FreeSurface({2, 1, 0}, 0), Quaternion::Identity()), 1e-3f) << "a jump";
}

}  // namespace
}  // namespace devezer
