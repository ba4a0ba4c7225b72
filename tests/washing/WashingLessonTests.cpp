// The washing as the lesson teaches it, in the numbers a learner sees: six pours of 90 mL from a
// cup filled to 760 mL, the right hand receiving first and the hands alternating, each hand
// counted washed once it has had its first pour, a pour every 1.47 s, and the wet hands rubbed
// together three times. Every value here is written out from the lesson, not read from the code.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/Transform.h"
#include "tests/washing/BedsideFixture.h"
#include "washing/WashingPose.h"
#include "washing/WaterSection.h"

namespace devezer {
namespace {

using platform::Vector3;
using platform::Vector4;

class WashingLesson : public ::testing::Test {
protected:
    WashingPose& pose() { return *bedside.pose; }

    // The wetness the rig last gave arm i's hand: (saturation, front, clock).
    Vector4 Wetness(int i) { return pose().Wetness(i)->Asked(); }

    // Plays pour `index` from its start up to progress `until`, a frame at a time.
    void PlayPour(int index, float until) {
        for (int f = 0; f <= 88; ++f) {
            const float t = std::min(static_cast<float>(f) / 88, 1.0f);
            if (t > until) break;
            bedside.Pour(index, t, 1.0f / 60);
        }
        bedside.Pour(index, until, 1.0f / 60);
    }

    fixture::Bedside bedside;
};

TEST_F(WashingLesson, TheRightHandReceivesFirstTheHandsAlternateAndEachCountsWashedAfterItsFirstPour) {
    constexpr int Right = 0, Left = 1;
    struct Row {
        int pour;
        int receiving;             // the hand under the water
        bool rightWashed, leftWashed;  // counted washed before this pour's water reaches it
    };
    // Right, left, right, left, right, left; a hand is washed once its first pour is done.
    const Row rows[] = {{0, Right, false, false}, {1, Left, true, false}, {2, Right, true, true},
                        {3, Left, true, true},    {4, Right, true, true}, {5, Left, true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pour);
        // Before the water leaves the cup (it leaves from 0.31 of the pour).
        PlayPour(row.pour, 0.2f);
        for (int hand : {Right, Left}) {
            const bool washed = hand == Right ? row.rightWashed : row.leftWashed;
            const Vector4 wet = Wetness(hand);
            if (washed) {
                EXPECT_FLOAT_EQ(wet.x, 0.75f) << "a washed hand stays wet, hand " << hand;
                EXPECT_FLOAT_EQ(wet.y, -0.01f) << "the whole hand wet, hand " << hand;
            } else {
                EXPECT_FLOAT_EQ(wet.x, 0) << "not yet washed, hand " << hand;
            }
        }
        // Well after the water has reached the receiving hand.
        PlayPour(row.pour, 0.75f);
        const int other = 1 - row.receiving;
        EXPECT_GT(Wetness(row.receiving).x, 0.95f) << "the water lands on the hand whose turn it is";
        const bool otherWashed = other == Right ? row.rightWashed : row.leftWashed;
        EXPECT_FLOAT_EQ(Wetness(other).x, otherWashed ? 0.75f : 0.0f) << "the holding hand gets no water";
        // The skin's clock counts 1.47 s a pour from the first pour's start.
        EXPECT_NEAR(Wetness(row.receiving).z, (static_cast<float>(row.pour) + 0.75f) * 1.47f, 1e-4f);
    }
}

TEST_F(WashingLesson, TheCupAndTheBasinHoldWhatPoursOfNinetyMillilitresLeave) {
    constexpr float mL = 1e-6f;  // m³
    EXPECT_FLOAT_EQ(WaterSection::Portion, 90 * mL);
    for (int pour = 0; pour < 6; ++pour) {
        SCOPED_TRACE(pour);
        PlayPour(pour, 0.0f);
        EXPECT_NEAR(pose().InsideCup()->Filled(), (760 - 90 * pour) * mL, 0.5f * mL) << "in the cup as the pour begins";
        PlayPour(pour, 1.0f);
        EXPECT_NEAR(pose().InsideCup()->Filled(), (670 - 90 * pour) * mL, 0.5f * mL) << "in the cup once it has poured";
        EXPECT_NEAR(pose().InsideBasin()->Filled(), 90 * (pour + 1) * mL, 0.5f * mL) << "in the basin";
    }
    EXPECT_NEAR(pose().InsideBasin()->Filled(), 540 * mL, 0.5f * mL);
    EXPECT_NEAR(pose().InsideCup()->Filled(), 220 * mL, 0.5f * mL);
}

TEST(WashingLessonRub, TheWetHandsAreRubbedTogetherThreeTimes) {
    fixture::Standing standing;
    WashingPose& rig = *standing.rig;
    const platform::Transform& spine = *standing.bedside.spine;
    const Vector3 forward = WashingPose::Facing(spine) * Vector3{0, 0, 1};
    // The right palm slides forward along the left and back: count its forward turns.
    std::vector<float> along;
    for (int i = 0; i <= 600; ++i) {
        rig.Rub(static_cast<float>(i) / 600, false);
        along.push_back(Vector3::Dot(rig.Arm(0).wrist->Position() - rig.Arm(1).wrist->Position(), forward));
    }
    // A stroke: the right palm 3 cm ahead of the left, after having been 3 cm behind it (or at
    // the start); the palms slide about 6 cm each way.
    int strokes = 0;
    bool ahead = false;
    for (float d : along) {
        if (!ahead && d > 0.03f) {
            ++strokes;
            ahead = true;
        } else if (ahead && d < -0.03f) {
            ahead = false;
        }
    }
    EXPECT_EQ(strokes, 3);
}

}  // namespace
}  // namespace devezer
