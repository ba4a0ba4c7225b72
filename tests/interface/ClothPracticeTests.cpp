// The garment clock of the change in drag mode: the goal windows it waits in, the drag that
// moves its goal along the path, and its keys.
#include <gtest/gtest.h>

#include "clothing/Dressing.h"
#include "clothing/GarmentStudio.h"
#include "tests/interface/InterfaceHarness.h"

namespace devezer::testing {
namespace {

constexpr float frame = 1.0f / 30;

// A dragged step of the change, 10 s long, just started.
void Dragged(RuzuvodPlayer& p, int step) {
    p.stage = Stage::Dress;
    p.SetWardrobeOpen(true);
    p.count = step;
    p.duration = 10;
    p.elapsed = 0;
    p.ReadyCloth();
    p.manualCloth = true;  // the landmarks of the garment card are the GPU's; here the drag is given
}

void Clock(RuzuvodPlayer& p, float seconds) {
    for (float t = 0; t < seconds; t += frame) p.AdvanceCloth(frame);
}

// A gathering step waits twice: at 0.014 until its first window is done (0.371), then runs by
// itself to the hand-off at 0.5 and waits until 0.961; past that it runs by the clock.
TEST(ClothClock, AGatheringStepWaitsInBothItsWindows) {
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    Dragged(p, 6);
    Clock(p, 3);
    EXPECT_NEAR(p.Progress(), 0.014f, 1e-4f) << "it runs by itself to the first window and waits";
    EXPECT_TRUE(p.WaitingForCloth());
    p.Dispatch(Command::Guide);  // Space finishes the window by itself
    EXPECT_FLOAT_EQ(p.clothGoal, 0.371f);
    Clock(p, 5);
    EXPECT_TRUE(p.clothPassed);
    EXPECT_NEAR(p.Progress(), 0.5f, 1e-4f) << "after the hand-off it runs to the second window";
    EXPECT_TRUE(p.WaitingForCloth());
    Clock(p, 2);
    EXPECT_NEAR(p.Progress(), 0.5f, 1e-4f) << "and waits there";
    p.clothGoal = 0.961f;
    Clock(p, 4.7f);
    EXPECT_TRUE(p.clothFree);
    const float free = p.elapsed;
    p.AdvanceCloth(0.1f);
    EXPECT_FLOAT_EQ(p.elapsed, free + 0.1f) << "the rest runs by the clock";

    // Buttoning (step 9) and the other steps wait at their own window starts.
    Dragged(p, 9);
    Clock(p, 2);
    EXPECT_NEAR(p.Progress(), 0.035f, 1e-4f);
    Dragged(p, 3);
    Clock(p, 2);
    EXPECT_NEAR(p.Progress(), 0.085f, 1e-4f);
    EXPECT_FLOAT_EQ(p.ClothEnd(), 0.897f);
}

// The drag: the nearest point of the path sets the goal, which never moves back; a pointer
// more than 44 card units from the path is ignored; the end point's snap radius or 98.6 % of
// the path finish the window. The garment follows the goal at the action's own speed.
TEST(ClothClock, TheDragMovesTheGoalForwardOnly) {
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    Dragged(p, 0);
    for (int i = 0; i <= 32; ++i) p.clothPath[static_cast<std::size_t>(i)] = {10.0f * static_cast<float>(i), 0};
    const float start = 0.085f, end = 0.897f;
    struct Case {
        platform::Vector2 pointer;
        float goal;
    } cases[] = {
        {{160, 10}, start + 0.5f * (end - start)},   // half way along, beside the path
        {{80, 0}, start + 0.5f * (end - start)},     // back along the path: the goal stays
        {{240, 45}, start + 0.5f * (end - start)},   // 45 units off the path: ignored
        {{240, 43}, start + 0.75f * (end - start)},  // 43 units off: followed
        {{300, 0}, start + (300.0f / 320) * (end - start)},
        {{310, -8}, end},  // within 16 units (0.17 of the path, at most 16) of the end point
    };
    for (const Case& c : cases) {
        p.SlideCloth(c.pointer);
        EXPECT_NEAR(p.clothGoal, c.goal, 1e-5f) << c.pointer.x << ", " << c.pointer.y;
    }
    p.clothGoal = start;
    p.SlideCloth({316, 30});  // 98.75 % of the path, farther than the snap radius
    EXPECT_FLOAT_EQ(p.clothGoal, end);

    p.clothGoal = 0.5f;
    p.elapsed = 0.1f * p.duration;
    p.AdvanceCloth(0.5f);
    EXPECT_FLOAT_EQ(p.elapsed, 1.5f) << "the garment moves toward the goal by the clock step";
}

// On the last step, once freed, the action slows to 0.3 of its rate past 0.897 of its length.
TEST(ClothClock, TheLastGarmentSettlesSlowly) {
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    Dragged(p, Dressing::Count - 1);
    p.clothFree = true;
    p.elapsed = 8.9f;
    p.AdvanceCloth(0.1f);
    EXPECT_NEAR(p.elapsed, 8.97f + 0.03f * 0.3f, 1e-5f);
    p.AdvanceCloth(0.1f);
    EXPECT_NEAR(p.elapsed, 8.979f + 0.1f * 0.3f, 1e-5f);
}

// G, the mode key: consumed always; without the garment card's landmarks it changes nothing.
// Journal, Settings and Review stop a drag and go on to their own handlers.
TEST(ClothClock, TheModeKeyAndTheKeysThatStopADrag) {
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    Dragged(p, 2);
    p.studio.reset();
    EXPECT_TRUE(p.ClothingCommand(Command::Follow));
    EXPECT_FALSE(p.guideClothing);
    for (Command c : {Command::Journal, Command::Settings, Command::Review}) {
        p.pulling = true;
        EXPECT_FALSE(p.ClothingCommand(c));
        EXPECT_FALSE(p.pulling);
    }
    p.SetWardrobeOpen(false);
    EXPECT_FALSE(p.ClothingCommand(Command::Follow)) << "outside the change the key is not the garment's";
}

}  // namespace
}  // namespace devezer::testing
