// Hand practice: the answers and badges of each beat, the drag of the cup along its path, the
// beats played through, and the watch study given back on leaving.
#include <array>

#include "interface/HandPractice.h"
#include "tests/interface/InterfaceHarness.h"

namespace devezer::testing {
namespace {

using platform::Vector2;
using Outcome = HandPracticeState::Outcome;

TEST(HandPractice, TheAnswersAndBadgesOfEachBeat) {
    // The right hand takes the cup, the left takes the other handle; the pours alternate from
    // the right. Use answers as Right.
    struct Case {
        int beat;
        Command answer;
        bool picked;  // else the hint shows and the question stays open
    } cases[] = {
        {0, Command::Right, true}, {0, Command::Use, true},   {0, Command::Left, false},
        {1, Command::Left, true},  {1, Command::Right, false}, {1, Command::Use, false},
        {2, Command::Right, true}, {2, Command::Left, false},  {3, Command::Left, true},
        {3, Command::Use, false},  {6, Command::Right, true},  {7, Command::Left, true},
        {7, Command::Right, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "beat " << c.beat << " command " << static_cast<int>(c.answer));
        HandPracticeState s;
        s.rehearsing = true;
        s.handBeat = c.beat;
        ASSERT_TRUE(s.AnswerOpen());
        const Outcome o = s.Take(c.answer);
        EXPECT_EQ(s.handPicked, c.picked);
        EXPECT_EQ(s.watchRun, c.picked) << "the right answer plays the beat";
        EXPECT_EQ(s.handHint, !c.picked);
        EXPECT_EQ(o, c.picked ? Outcome::Step : Outcome::Hold) << "a wrong hand does not step";
        EXPECT_EQ(s.AnswerOpen(), !c.picked);
        // With the hint up the right side's badge is lit in Brass, the other is not.
        if (!c.picked) {
            const bool right = c.beat % 2 == 0;
            EXPECT_TRUE(s.BadgeLit(right ? 1 : -1, false));
            EXPECT_FALSE(s.BadgeLit(right ? -1 : 1, false));
        }
    }
    HandPracticeState s;
    EXPECT_FALSE(s.BadgeLit(1, false) || s.BadgeLit(-1, false)) << "no hint: neither is lit";
    EXPECT_TRUE(s.BadgeLit(-1, true)) << "under the pointer";
    // Space shows and hides the hint while the question is open.
    s.Take(Command::Guide);
    EXPECT_TRUE(s.handHint);
    s.Take(Command::Guide);
    EXPECT_FALSE(s.handHint);
    // The badges stand beside their handles, kept right of the sheet (377 + 43 on a 1400 wide
    // screen) and above the bottom card.
    const platform::Rect left = HandPracticeState::BadgeRect(-1, {900, 400}, 1400, 800);
    EXPECT_EQ(left.x, 757);
    EXPECT_EQ(left.y, 379);
    EXPECT_EQ(HandPracticeState::BadgeRect(1, {900, 400}, 1400, 800).x, 930);
    EXPECT_EQ(HandPracticeState::BadgeRect(-1, {450, 790}, 1400, 800).x, 420);
    EXPECT_EQ(HandPracticeState::BadgeRect(-1, {450, 790}, 1400, 800).y, 595);
}

TEST(HandPractice, StartsAtTheCupBesideTheBedAndAtTheFirstPourAtTheSink) {
    HandPracticeState s;
    s.handBeat = 5;
    s.handPicked = s.watchRun = s.watchSources = true;
    s.samplePour = 3;
    s.Reset(true);
    EXPECT_EQ(s.handBeat, 0);
    EXPECT_FLOAT_EQ(s.samplePosition, 0.348f);
    EXPECT_FALSE(s.handPicked || s.watchRun || s.watchSources);
    EXPECT_EQ(s.Question(false), "Which hand takes the cup first?");
    s.Reset(false);
    EXPECT_EQ(s.handBeat, 2);
    EXPECT_EQ(s.samplePosition, 0);
    EXPECT_EQ(s.samplePour, 0);
    EXPECT_EQ(s.Question(false), "Which hand receives water first?");
    EXPECT_EQ(s.Question(true), "על איזו יד יוצקים תחילה?");
}

TEST(HandPractice, TheBeatsPlayThroughToThreeRounds) {
    HandPracticeState s;
    s.rehearsing = true;
    s.Reset(true);
    for (int beat = 0; beat < 8; ++beat) {
        SCOPED_TRACE(beat);
        ASSERT_EQ(s.handBeat, beat);
        EXPECT_EQ(s.samplePour, std::max(beat - 2, 0));
        EXPECT_FLOAT_EQ(s.samplePosition, beat == 0 ? 0.348f : beat == 1 ? 0.739f : 0.0f);
        s.Take(beat % 2 == 0 ? Command::Right : Command::Left);
        // A long frame counts 0.075 s of action time, halved at half speed.
        int frames = 0;
        while (s.handBeat == beat && frames++ < 1000) s.Animate(s.StepOf(0.5f));
        const float length = beat < 2 ? 5.27f : 1.47f;
        const float span = beat == 0 ? 0.739f - 0.348f : beat == 1 ? 1 - 0.739f : 1;
        EXPECT_EQ(frames, static_cast<int>(std::ceil(span * length / 0.0375f - 1e-4f)));
    }
    EXPECT_TRUE(s.HandsDone());
    EXPECT_EQ(s.samplePour, 5) << "the last pour stays shown";
    EXPECT_EQ(s.samplePosition, 1);
    EXPECT_EQ(s.Title(false), "Three rounds");
    EXPECT_EQ(s.Question(false), "Both hands received water three times.");
    EXPECT_EQ(s.Heading(false), "Remember");
    EXPECT_FALSE(s.AnswerOpen());
    // Nothing plays on past the end; Restart is the controller's.
    s.Take(Command::Right);
    s.Animate(1);
    EXPECT_EQ(s.handBeat, 8);
    EXPECT_EQ(s.Take(Command::Restart), Outcome::Restart);
    // Advance steps a thirtieth of a second of the action.
    s.Reset(false);
    s.Take(Command::Right);
    const float at = s.samplePosition;
    EXPECT_EQ(s.Take(Command::Advance), Outcome::Hold);
    EXPECT_NEAR(s.samplePosition, at + 1 / (30 * 1.47f), 1e-6f);
    EXPECT_FALSE(s.watchRun);
}

TEST(HandPractice, TheCupWaitsAtTheHandleForTheDrag) {
    // A straight path of 33 dots, 10 units apart, from (500, 300) to (820, 300).
    std::array<Vector2, 33> dots{};
    for (int i = 0; i <= 32; ++i) dots[static_cast<std::size_t>(i)] = {500 + 10.0f * static_cast<float>(i), 300};
    HandPracticeState s;
    s.rehearsing = true;
    s.Reset(true);
    EXPECT_EQ(s.Take(Command::Follow), Outcome::Hold);
    ASSERT_TRUE(s.guideCup);
    s.Take(Command::Right);
    for (int i = 0; i < 200; ++i) s.Animate(0.05f);
    EXPECT_FLOAT_EQ(s.samplePosition, 0.619f) << "the beat waits at the start of the drag window";
    EXPECT_FALSE(s.watchRun);
    ASSERT_TRUE(s.AtHandle());
    EXPECT_EQ(s.Question(false), "Drag the ring to the dot.");
    // Half way along the path asks for half the window; a pointer pulled back or far from the
    // path changes nothing.
    s.PointAlong(dots, {660, 310});
    EXPECT_NEAR(s.gripGoal, 0.619f + 0.5f * 0.12f, 1e-5f);
    s.PointAlong(dots, {520, 300});
    EXPECT_NEAR(s.gripGoal, 0.679f, 1e-5f) << "the goal never moves back";
    s.PointAlong(dots, {900, 400});
    EXPECT_NEAR(s.gripGoal, 0.679f, 1e-5f) << "more than 52 units from the path";
    // The cup follows at the action's own speed.
    s.Animate(0.1f);
    EXPECT_NEAR(s.samplePosition, 0.619f + 0.1f / 5.27f, 1e-5f);
    for (int i = 0; i < 100; ++i) s.Animate(0.1f);
    EXPECT_NEAR(s.samplePosition, 0.679f, 1e-5f);
    // Within the snap radius of the end dot (0.21 x 320 = 67, clamped to 21) the goal is the
    // window's end; once there the rest of the beat plays by itself.
    s.PointAlong(dots, {800, 300});
    EXPECT_FLOAT_EQ(s.gripGoal, 0.739f);
    for (int i = 0; i < 100 && s.handBeat == 0; ++i) s.Animate(0.1f);
    EXPECT_EQ(s.handBeat, 1) << "the cup reached the handle and the beat ended";
    // Changing hands never waits for a drag.
    s.Take(Command::Left);
    EXPECT_FALSE(s.GuideStep());
    for (int i = 0; i < 100 && s.handBeat == 1; ++i) s.Animate(0.1f);
    EXPECT_EQ(s.handBeat, 2);
    // Past 98.2 % of the path is the end too.
    s.Take(Command::Right);
    for (int i = 0; i < 100; ++i) s.Animate(0.02f);
    ASSERT_TRUE(s.AtHandle());
    s.PointAlong(dots, {500 + 0.985f * 320, 330});
    EXPECT_FLOAT_EQ(s.gripGoal, 0.266f);
    // Leaving drag mode while the cup waits lets the beat go on by itself; Space skips a drag.
    s.gripGoal = 0;
    s.SetGripMode();
    EXPECT_FALSE(s.guideCup);
    EXPECT_TRUE(s.watchRun);
    s.guideCup = true;
    s.samplePosition = 0.1f;
    s.watchRun = false;
    ASSERT_TRUE(s.AtHandle());
    s.Take(Command::Guide);
    EXPECT_TRUE(s.gripPlay);
    EXPECT_TRUE(s.watchRun);
    s.Animate(0.1f);
    EXPECT_NEAR(s.samplePosition, 0.1f + 0.1f / 1.47f, 1e-5f) << "played on past the drag";
}

TEST(HandPractice, LeavingGivesTheWatchStudyBack) {
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    p.stage = Stage::BedWash;
    m.Send(Command::Examine);
    ASSERT_TRUE(p.watching);
    m.Send(Command::PourThree);
    p.samplePosition = 0.42f;
    p.watchHigh = p.watchFullSpeed = true;
    m.Send(Command::Practice);
    ASSERT_TRUE(p.rehearsing);
    EXPECT_EQ(p.handBeat, 0) << "the bedside practice starts at taking the cup, also from BedWash";
    EXPECT_FLOAT_EQ(p.samplePosition, 0.348f);
    EXPECT_FALSE(p.watchHigh || p.watchFullSpeed);
    m.Send(Command::Right);
    EXPECT_TRUE(p.handPicked);
    for (int i = 0; i < 30; ++i) m.Frame();
    // Back to the viewer: the instant, the pour, the speed and the view as they were.
    m.Send(Command::Practice);
    EXPECT_FALSE(p.rehearsing);
    EXPECT_TRUE(p.watching);
    EXPECT_FLOAT_EQ(p.samplePosition, 0.42f);
    EXPECT_EQ(p.samplePour, 2);
    EXPECT_TRUE(p.watchHigh && p.watchFullSpeed);
    EXPECT_FALSE(p.handPicked);
    // Resume leaves the practice and the study together.
    m.Send(Command::Practice);
    ASSERT_TRUE(p.rehearsing);
    m.Send(Command::Examine);
    EXPECT_FALSE(p.rehearsing);
    EXPECT_FALSE(p.watching);
}

}  // namespace
}  // namespace devezer::testing
