// The changing pose behind the screen, the garment card's fixed pins and hit test, and the garment
// study picture's pose, worked from the lesson's formulas.
#include <gtest/gtest.h>

#include <cmath>

#include "clothing/Dressing.h"
#include "clothing/GarmentStudio.h"

namespace devezer {
namespace {

using platform::Vector2;
using platform::Vector3;

void ExpectNear(Vector3 a, Vector3 b, float tolerance, const char* what, int i) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what << " of step " << i;
    EXPECT_NEAR(a.y, b.y, tolerance) << what << " of step " << i;
    EXPECT_NEAR(a.z, b.z, tolerance) << what << " of step " << i;
}

// At the start and the end of every step the body stands straight: no sway, turn or lift.
TEST(BehindScreen, EveryStepStartsAndEndsStanding) {
    for (int i = 0; i < Dressing::Count; ++i)
        for (const float u : {0.0f, 1.0f, -0.5f, 1.5f}) {
            const Dressing::ChangePose p = Dressing::BehindScreen(i, u);
            ExpectNear(p.hips, {0, 0, 0}, 1e-5f, "hips", i);
            ExpectNear(p.neck, {8, 0, 0}, 1e-4f, "neck", i);
            ExpectNear(p.focus, {0, 1.238f, 0.406f}, 1e-5f, "focus", i);
            EXPECT_NEAR(p.pitch, 0, 1e-5f);
            EXPECT_NEAR(p.height, 0, 1e-6f);
            EXPECT_NEAR(p.forward, 0, 1e-6f);
            EXPECT_EQ(p.side, Dressing::IsRight(i) ? 1 : -1);
        }
}

// Mid-step values worked by hand from the lesson's windows.
TEST(BehindScreen, TheFootLiftsIntoTheTrousersAndTheHeadTurnsToTheSleeve) {
    // Step 11, the right leg into the trousers, at 0.4: lift E = 0.9018, dressed g = 0.3102.
    const Dressing::ChangePose leg = Dressing::BehindScreen(11, 0.4f);
    EXPECT_EQ(leg.side, 1);
    EXPECT_NEAR(leg.height, 0.136f * 0.9018f, 2e-4f);
    EXPECT_NEAR(leg.pitch, 13 * 0.9018f, 2e-3f);
    EXPECT_NEAR(leg.forward, 0.9018f * 0.105f * (0.87f + 0.19f * 0.3102f), 2e-4f);
    // Legs look down to the feet: focus height toward 0.464 as the turn D rises (D = 1 at 0.4).
    EXPECT_NEAR(leg.focus.y, 0.464f, 1e-3f);
    EXPECT_NEAR(leg.focus.x, 0.131f, 1e-3f);
    // Step 4, the left sleeve off, at 0.5: no foot lifts, the head turns left to the sleeve.
    const Dressing::ChangePose sleeve = Dressing::BehindScreen(4, 0.5f);
    EXPECT_EQ(sleeve.side, -1);
    EXPECT_EQ(sleeve.height, 0);
    EXPECT_NEAR(sleeve.focus.x, -0.238f, 1e-3f);
    EXPECT_NEAR(sleeve.focus.y, 1.257f, 1e-3f);
    EXPECT_NEAR(sleeve.neck.x, 12, 1e-3f);
    EXPECT_NEAR(sleeve.neck.z, -9.2f, 1e-3f);
    // Step 6, the shirt gathered: the twist swings from right (+8.4) to left as the side passes.
    EXPECT_GT(Dressing::BehindScreen(6, 0.3f).spine.z, 0);
    EXPECT_LT(Dressing::BehindScreen(6, 0.8f).spine.z, 0);
}

// Without a studio the card uses its fixed pins; a point near a pin or in a tag chooses that side.
TEST(GarmentCard, FixedPinsAndTheHitTest) {
    // Socks, sleeves and legs out of the garment (c = 1): the pins of the lesson's table.
    EXPECT_EQ(Dressing::Pin(0, -1, nullptr).x, -77);
    EXPECT_EQ(Dressing::Pin(0, -1, nullptr).y, 24);
    EXPECT_EQ(Dressing::Pin(4, 1, nullptr).x, 72);
    EXPECT_EQ(Dressing::Pin(4, 1, nullptr).y, -4);
    EXPECT_EQ(Dressing::Pin(11, -1, nullptr).x, -38);
    EXPECT_EQ(Dressing::Pin(11, -1, nullptr).y, -2);
    EXPECT_EQ(Dressing::Pin(9, 1, nullptr).x, 31);
    EXPECT_EQ(Dressing::Pin(9, -1, nullptr).y, -38);
    EXPECT_EQ(Dressing::Pin(6, -1, nullptr).x, -86);
    // Tags sit at ±242 with their y clamped to the card's band.
    const platform::Rect tag = Dressing::Choice(0, 1, nullptr);
    EXPECT_EQ(tag.x, 167.5f);
    EXPECT_EQ(tag.y, 3);
    EXPECT_EQ(Dressing::Choice(4, -1, nullptr).y, -25);
    const Vector2 pin = Dressing::Pin(3, -1, nullptr);
    EXPECT_EQ(Dressing::At(3, nullptr, {pin.x + 8, pin.y + 8}), -1);  // 11.3 units away
    EXPECT_EQ(Dressing::At(3, nullptr, {pin.x + 9, pin.y + 9}), 0);   // 12.7 units away
    const platform::Rect right = Dressing::Choice(3, 1, nullptr);
    EXPECT_EQ(right.y, -23);
    EXPECT_EQ(Dressing::At(3, nullptr, {right.x + 1, right.y + 41}), 1);
    EXPECT_EQ(Dressing::At(3, nullptr, {right.x + 1, right.y + 42}), 0);  // the tag's edges are half-open
    EXPECT_EQ(Dressing::At(3, nullptr, {-242, 0}), -1);
}

// The study pose of the steps the lesson names.
TEST(GarmentStudio, StudyPose) {
    const GarmentStudio::Posed fasten = GarmentStudio::Pose(9, 1, false);
    EXPECT_EQ(fasten.fold.x, 1);
    EXPECT_EQ(fasten.fold.y, 1);
    EXPECT_NEAR(fasten.fold.w, 1, 1e-6f);
    EXPECT_EQ(fasten.guide.x, 2);
    EXPECT_EQ(GarmentStudio::Pose(9, 1, true).guide.x, 0);
    EXPECT_FLOAT_EQ(fasten.field, 0.892f);
    EXPECT_FLOAT_EQ(GarmentStudio::Pose(0, 0, false).field, 0.447f);
    EXPECT_FLOAT_EQ(GarmentStudio::Pose(11, 0, false).field, 1.103f);
    // Taking off the left sleeve: the left goes out of the garment, the right stays in.
    const GarmentStudio::Posed off = GarmentStudio::Pose(4, 1, false);
    EXPECT_NEAR(off.fold.x, 0, 1e-6f);
    EXPECT_EQ(off.fold.y, 1);
    EXPECT_EQ(off.fold.w, 1);  // the pajama shirt is buttoned
    EXPECT_EQ(off.guide.x, -1);
    EXPECT_EQ(off.guide.y, 0);
    // Passing the shirt's left side: the marker turns to the left hand after the middle.
    const GarmentStudio::Posed before = GarmentStudio::Pose(6, 0.49f, false), after = GarmentStudio::Pose(6, 0.75f, false);
    EXPECT_EQ(before.guide.x, 1);
    EXPECT_EQ(before.guide.z, 0);
    EXPECT_EQ(after.guide.x, -1);
    EXPECT_GT(after.guide.z, 0.9f);
    EXPECT_GT(before.fold.z, 0.9f);  // gathered
    // The markers: mirrored by sign, the placket's marker running down as the shirt closes.
    EXPECT_FLOAT_EQ(GarmentStudio::Mark(7, -1, 0).x, -0.329f);
    EXPECT_FLOAT_EQ(GarmentStudio::Mark(9, 1, 1).y, 0.243f - 0.51f);
    EXPECT_FLOAT_EQ(GarmentStudio::Mark(9, 1, -1).y, 0.243f);
    EXPECT_EQ(GarmentStudio::Mark(10, 1, 0).w, 2);
}

}  // namespace
}  // namespace devezer
