// The stage machine's rules around the walkthrough: refusals and their hints, the action
// clock's step, nearness to the stations, the step count's reset, and the wash take.
#include <string>

#include "tests/controller/ControllerHarness.h"
#include "washing/WashingWater.h"

namespace devezer::testing {
namespace {

using platform::Vector3;

Vector3 StandOf(Place place) { return RuzuvodPlayer::Stations[static_cast<int>(place)].stand; }

TEST(StageMachine, RefusalsPlayRetryWithTheirHintOrAreIgnored) {
    struct Case {
        const char* what;
        Stage stage;
        int count;
        Vector3 at;
        Command command;
        float hint;  // 0: ignored silently
    } cases[] = {
        {"Use where a hand is asked", Stage::BedWash, 0, {}, Command::Use, 2.4f},
        {"the left hand for the first pour", Stage::BedWash, 0, {}, Command::Left, 2.4f},
        {"the right hand for the second pour", Stage::BedWash, 1, {}, Command::Right, 2.4f},
        {"the right hand for the sixth pour at the sink", Stage::Wash, 5, StandOf(Place::Sink), Command::Right, 2.4f},
        {"the left shoe first", Stage::Footwear, 0, StandOf(Place::Wardrobe), Command::Left, 2.4f},
        {"the right shoe to tie first", Stage::Footwear, 2, StandOf(Place::Wardrobe), Command::Right, 2.4f},
        {"too far from the drain point", Stage::Drain, 0, {}, Command::Use, 2},
        {"too far, even with a wrong hand", Stage::Wash, 0, {}, Command::Left, 2},
        {"near the shower room but outside it", Stage::Dress, 0, {-4.78f, 0, -1.2f}, Command::Use, 2},
        {"Right while sitting up", Stage::Reflect, 0, {}, Command::Right, 0},
        {"Left in the thanks", Stage::Thanks, 0, {}, Command::Left, 0},
        {"Right at the drain point", Stage::Drain, 0, RuzuvodPlayer::EmptyPoint.stand, Command::Right, 0},
        {"Left at the desk", Stage::Devezer, 0, StandOf(Place::Desk), Command::Left, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Morning<> m;
        RuzuvodPlayer& p = *m.player;
        p.stage = c.stage;
        p.count = c.count;
        p.bathroomRoute = c.stage == Stage::Dress;
        m.Place(c.at);
        p.Interact(c.command);
        EXPECT_EQ(p.duration, 0);
        EXPECT_FALSE(p.approach);
        EXPECT_EQ(p.retry, c.hint);
        EXPECT_EQ(m.audio->Count(Cue::Retry), c.hint > 0 ? 1 : 0);
        if (c.hint > 0) {
            // The hint counts down with the action clock.
            m.Frame(0.5f);
            EXPECT_FLOAT_EQ(p.retry, c.hint - 0.5f);
        }
    }
}

TEST(StageMachine, AcceptedCommandsStartTheirAction) {
    struct Case {
        Stage stage;
        int count;
        Command command;
        float length;
    } cases[] = {
        // The steps whose prayers are recited last as long as their recitation instead.
        {Stage::BedWash, 0, Command::Right, 1.47f},  {Stage::BedWash, 3, Command::Left, 1.47f},
        {Stage::Reflect, 0, Command::Left, 1.825f},  {Stage::Reflect, 0, Command::Use, 1.825f},
        {Stage::Wake, 0, Command::Use, 0.74f},       {Stage::Rise, 0, Command::Use, 10.64f},
        {Stage::BedCup, 0, Command::Use, 5.27f},
        {Stage::Drain, 0, Command::Use, 3.89f},      {Stage::Freshen, 0, Command::Use, 5.56f},
        {Stage::Freshen, 1, Command::Use, 10.2f},    {Stage::Bathroom, 0, Command::Use, 13.742f},
        {Stage::Refill, 0, Command::Use, 10.31f},    {Stage::Wash, 0, Command::Right, 1.47f},
        {Stage::Wash, 4, Command::Right, 1.47f},     {Stage::Wash, 5, Command::Left, 3.72f},
        {Stage::Dry, 0, Command::Use, 1.95f},        {Stage::Dry, 1, Command::Use, 7.188f},
        {Stage::CheckClothes, 0, Command::Use, 7.62f},
        {Stage::AfterDress, 0, Command::Use, 4.38f}, {Stage::Fringes, 2, Command::Use, 4.46f},
        {Stage::Footwear, 0, Command::Right, 2.52f}, {Stage::Footwear, 1, Command::Left, 2.52f},
        {Stage::Footwear, 2, Command::Left, 6.32f},  {Stage::Footwear, 3, Command::Right, 6.32f},
        {Stage::Clean, 0, Command::Use, 4.38f},      {Stage::Pack, 0, Command::Use, 3.17f},
        {Stage::Door, 0, Command::Use, 3.19f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(StageName(c.stage)));
        Morning<> m;
        RuzuvodPlayer& p = *m.player;
        p.stage = c.stage;
        p.count = c.count;
        p.retry = 1;
        m.Place(p.Target().stand);
        p.Interact(c.command);
        EXPECT_FLOAT_EQ(p.duration, c.length);
        EXPECT_EQ(p.retry, 0) << "a started action clears the hint";
        EXPECT_EQ(p.onSide, c.stage == Stage::Reflect && c.command == Command::Left);
        EXPECT_TRUE(m.audio->played.empty());
    }
}

TEST(StageMachine, ActionDeltaFollowsSlowModeHoldsAndStudies) {
    const float dt = 0.02f;
    struct Case {
        const char* what;
        std::function<void(RuzuvodPlayer&)> set;
        float delta;
    } cases[] = {
        {"idle", [](RuzuvodPlayer&) {}, dt},
        {"running", [](RuzuvodPlayer& p) { p.duration = 1; }, dt},
        {"slow and running", [](RuzuvodPlayer& p) { p.slowActions = true; p.duration = 1; }, dt / 2},
        {"slow and idle", [](RuzuvodPlayer& p) { p.slowActions = true; }, dt},
        {"slow while walking to the station",
         [](RuzuvodPlayer& p) { p.slowActions = true; p.duration = 1; p.approach = true; }, dt},
        {"slow while reciting",
         [](RuzuvodPlayer& p) {
             static int passages;
             p.slowActions = true;
             p.duration = 1;
             p.reading = reinterpret_cast<const std::vector<Passage>*>(&passages);
         },
         dt},
        {"a held action's single step, slow or not",
         [](RuzuvodPlayer& p) { p.slowActions = true; p.duration = 1; p.oneStep = true; }, 1.0f / 15},
        {"a commentary held open", [](RuzuvodPlayer& p) { p.duration = 1; p.commentaryHeld = true; }, 0},
        {"watching closely", [](RuzuvodPlayer& p) { p.duration = 1; p.watching = true; p.oneStep = true; }, 0},
        {"restoring the view after watching", [](RuzuvodPlayer& p) { p.restoreAfterWatch = true; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Morning<> m;
        m.clock.Advance(dt);
        c.set(*m.player);
        EXPECT_FLOAT_EQ(m.player->ActionDelta(), c.delta);
        m.player->reading = nullptr;
    }
}

TEST(StageMachine, SlowModeDoublesTheRealTimeOfAnAction) {
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    p.stage = Stage::BedWash;
    p.slowActions = true;
    m.Send(Command::Right, 0.01f);
    int frames = 1;
    while (p.count == 0 && frames < 1000) {
        m.Frame(0.01f);
        ++frames;
    }
    EXPECT_EQ(p.count, 1);
    EXPECT_NEAR(frames * 0.01f, 2.94f, 0.011f);
}

TEST(StageMachine, AHeldActionMovesOnlyByAdvanceStepsWithoutCues) {
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    p.stage = Stage::Rise;
    m.Send(Command::Use);
    const float start = p.elapsed, breath = p.breath;
    p.actionHeld = true;
    for (Command c : {Command::None, Command::Use, Command::Left, Command::Right}) m.Send(c);
    EXPECT_EQ(p.elapsed, start) << "a held action stands still";
    EXPECT_EQ(p.breath, breath);
    m.audio->played.clear();
    for (int i = 0; i < 10; ++i) m.Send(Command::Advance, 0.5f);
    EXPECT_FLOAT_EQ(p.elapsed, start + 10.0f / 15);
    EXPECT_TRUE(m.audio->played.empty()) << "no cue plays during single steps";
    EXPECT_TRUE(p.oneStep);
    m.Frame();
    EXPECT_FALSE(p.oneStep) << "a single step lasts one frame";
    EXPECT_FLOAT_EQ(p.elapsed, start + 10.0f / 15);
}

TEST(StageMachine, AStepThatReachesItsEndWhileHeldFinishesAndReleases) {
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    p.stage = Stage::Wake;
    m.Send(Command::Use);
    p.actionHeld = true;
    for (int i = 0; i < 20 && p.stage == Stage::Wake; ++i) m.Send(Command::Advance);
    EXPECT_EQ(p.stage, Stage::Reflect);
    EXPECT_FALSE(p.actionHeld);
    EXPECT_FALSE(m.walk->Paused());
}

TEST(StageMachine, NearbyAtTheShowerRoomOnlyInsideIt) {
    struct Case {
        Vector3 at;
        bool nearby;
    } cases[] = {
        {{-4.78f, 0, -1.58f}, true},   // on the stand point
        {{-4.78f, 0, -1.26f}, true},
        {{-4.78f, 0, -1.24f}, false},  // within reach, still in front of the bathroom wall
        {{-4.5f, 0, -1.3f}, true},
        {{-4.78f, 0, -2.33f}, false},  // inside, but 0.75 m away
        {{-4.1f, 0, -1.58f}, true},
    };
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    p.stage = Stage::Dress;
    p.bathroomRoute = true;
    for (const Case& c : cases) {
        m.Place(c.at);
        EXPECT_EQ(p.Nearby(), c.nearby) << c.at.x << ", " << c.at.z;
    }
    // In bed every position counts as near.
    p.stage = Stage::Rise;
    m.Place({40, 0, 40});
    EXPECT_TRUE(p.Nearby());
}

// The fringe-corner study's labels come from the fringe table, section by section.
TEST(StageMachine, FringeWindingLabels) {
    using Labels = std::array<std::string, 4>;
    EXPECT_EQ(RuzuvodPlayer::windingGroups, (Labels{"3+3+1", "2+3+3", "3+3+3+2", "1+3+3+3+3"}));
    EXPECT_EQ(RuzuvodPlayer::windingCounts, (Labels{"7", "8", "11", "13"}));
}

TEST(StageMachine, TargetAndDestinationByStage) {
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    p.stage = Stage::Drain;
    EXPECT_EQ(p.Destination(), Place::Sink);
    EXPECT_EQ(p.Target().stand, RuzuvodPlayer::EmptyPoint.stand);
    p.stage = Stage::Dress;
    EXPECT_EQ(p.Target().name, "Bedside");
    p.bathroomRoute = true;
    EXPECT_EQ(p.Target().name, "Shower room");
    EXPECT_EQ(p.Destination(), Place::ShowerRoom);
    p.stage = Stage::Ready;
    EXPECT_EQ(p.Target().name, "Front door");
    // With no action running the progress reads 0 whatever the clock says.
    p.elapsed = 3;
    EXPECT_EQ(p.Progress(), 0);
    EXPECT_EQ(p.PoseProgress(), 0);
}

TEST(StageMachine, AnApproachThatEndsAwayFromTheStationCancelsTheAction) {
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    p.stage = Stage::Door;
    m.walk->SetEnabled(true);
    m.Place(StandOf(Place::Exit) + Vector3{0.3f, 0, 0});
    m.Send(Command::Use);
    ASSERT_TRUE(p.approach);
    m.walk->Stop();  // the walk gave up on the way
    m.Frame();
    EXPECT_FALSE(p.approach);
    EXPECT_EQ(p.duration, 0);
    EXPECT_TRUE(m.audio->played.empty());
}

TEST(StageMachine, GuideWaitsForTheDoorsAndTogglesTheWalk) {
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    p.stage = Stage::Refill;
    m.walk->SetEnabled(true);
    m.suite->SetDoors(true, true);  // both start to open
    m.Send(Command::Guide);
    EXPECT_TRUE(p.guideQueued);
    EXPECT_EQ(m.walk->guides, 0);
    m.RunWhile([&] { return !m.suite->Ready(); });
    m.Frame();
    EXPECT_FALSE(p.guideQueued);
    EXPECT_EQ(m.walk->guides, 1);
    // Guide again while walking stops the walk.
    m.walk->SetPaused(true);
    m.walk->Guide(StandOf(Place::Desk), {0, 0, 1});
    m.Send(Command::Guide);
    EXPECT_FALSE(m.walk->Guiding());
    EXPECT_FALSE(p.journey);
}

TEST(StageMachine, StepCountStartsOverInEveryNewStage) {
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    p.stage = Stage::CheckClothes;
    m.Place(StandOf(Place::Wardrobe));
    m.walk->SetEnabled(true);
    m.Send(Command::Use);
    m.RunWhile([&] { return p.duration > 0; });
    ASSERT_EQ(p.stage, Stage::Dress);
    EXPECT_EQ(p.count, 0) << "changing in bed begins with the first garment";
}

TEST(StageMachine, ChoosingThePlace) {
    struct Case {
        Command command;
        bool bathroom;
    } cases[] = {{Command::Use, false}, {Command::Right, false}, {Command::Left, true}};
    for (const Case& c : cases) {
        Morning<> m;
        RuzuvodPlayer& p = *m.player;
        p.stage = Stage::ChoosePlace;
        m.Place(StandOf(Place::Sink));
        m.Send(c.command);
        EXPECT_EQ(p.stage, Stage::CheckClothes);
        EXPECT_EQ(p.bathroomRoute, c.bathroom);
        EXPECT_EQ(m.audio->Count(Cue::Tap), 1);
        EXPECT_EQ(p.duration, 0);
        // The study book's index follows the chosen route: the set-up page of the change.
        const int setUp = p.topicNumber.at({Stage::Dress, -1});
        EXPECT_EQ(p.entries[static_cast<std::size_t>(setUp)].title, p.TaskPage(Stage::Dress, -1, c.bathroom).action);
    }
}

// --- The wash take --------------------------------------------------------------------------------

TEST(WashTake, TheBedsideTakeChainsThePoursAndHoldsEarlyInTheRising) {
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    p.stage = Stage::BedCup;
    p.breath = 0.7f;
    p.timeHere = 3;
    m.Send(Command::WatchWash);
    ASSERT_TRUE(p.washAutoplay);
    ASSERT_FLOAT_EQ(p.duration, 5.27f);
    EXPECT_EQ(m.bedside->playbacks, 1);
    EXPECT_FALSE(m.bedCup->ActiveSelf());

    std::vector<std::pair<Stage, int>> steps{{p.stage, p.count}};
    EXPECT_TRUE(m.RunWhile(
        [&] {
            if (steps.back() != std::make_pair(p.stage, p.count)) steps.emplace_back(p.stage, p.count);
            return !p.washComplete;
        },
        3000));
    const std::vector<std::pair<Stage, int>> expected = {
        {Stage::BedCup, 0},  {Stage::BedWash, 0}, {Stage::BedWash, 1}, {Stage::BedWash, 2},
        {Stage::BedWash, 3}, {Stage::BedWash, 4}, {Stage::BedWash, 5}, {Stage::Rise, 0}};
    EXPECT_EQ(steps, expected);
    EXPECT_FLOAT_EQ(p.elapsed, RuzuvodPlayer::WashReleased);
    EXPECT_FLOAT_EQ(p.duration, 10.64f);
    EXPECT_FALSE(p.washNeedsPose) << "the take's last frame was posed after its update";
    EXPECT_EQ(m.towel->hangs, 0) << "no step of the take is finished the ordinary way";
    EXPECT_EQ(m.audio->flow, Flow::Quiet);

    // While the result waits, the stage commands are blocked and the clock stands.
    m.Send(Command::Use);
    m.Send(Command::Right);
    EXPECT_FLOAT_EQ(p.elapsed, RuzuvodPlayer::WashReleased);

    // Try: back to the cup on the chair, as the take found it.
    m.Send(Command::WashTry);
    EXPECT_EQ(p.stage, Stage::BedCup);
    EXPECT_EQ(p.count, 0);
    EXPECT_EQ(p.duration, 0);
    EXPECT_FALSE(p.washAutoplay);
    EXPECT_FALSE(p.washComplete);
    // As they were when the take began, in its first frame.
    EXPECT_FLOAT_EQ(p.breath, 0.7f + 1.65f / 60);
    EXPECT_FLOAT_EQ(p.timeHere, 3 + 1.0f / 60);
    EXPECT_TRUE(m.bedCup->ActiveSelf());
    EXPECT_TRUE(m.basin->ActiveSelf());
    EXPECT_EQ(m.bedside->resumes, 1);
    EXPECT_EQ(m.bedside->hides, 1);
}

TEST(WashTake, ReplayStartsTheTakeAgainAndContinueKeepsTheRising) {
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    p.stage = Stage::BedCup;
    m.Send(Command::WatchWash);
    m.RunWhile([&] { return !p.washComplete; });
    m.Send(Command::WashReplay);
    EXPECT_EQ(p.stage, Stage::BedCup);
    EXPECT_TRUE(p.washAutoplay);
    EXPECT_FLOAT_EQ(p.duration, 5.27f);
    EXPECT_EQ(m.bedside->playbacks, 2);

    m.RunWhile([&] { return !p.washComplete; });
    m.Send(Command::WashContinue);
    EXPECT_EQ(p.stage, Stage::Rise);
    EXPECT_FALSE(p.washAutoplay);
    m.RunWhile([&] { return p.stage == Stage::Rise; });
    EXPECT_EQ(p.stage, Stage::Drain);
}

TEST(WashTake, TheWashstandTakeEndsWithTheSixthPourAndContinueFinishesTheWash) {
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    p.stage = Stage::Refill;
    m.walk->SetEnabled(true);
    m.Place(StandOf(Place::Sink));
    m.Turn(RuzuvodPlayer::Stations[1].focus - StandOf(Place::Sink));
    const auto tap = p.tap;
    m.Send(Command::WatchWash);
    ASSERT_TRUE(p.washAutoplay);
    EXPECT_NE(p.tap, tap) << "the take has its own tap water";
    EXPECT_EQ(m.washstand->playbacks, 1);
    int pours = 0;
    int lastCount = -1;
    m.RunWhile([&] {
        if (p.stage == Stage::Wash && p.count != lastCount) {
            lastCount = p.count;
            ++pours;
        }
        return !p.washComplete;
    });
    EXPECT_EQ(p.stage, Stage::Wash);
    EXPECT_EQ(p.count, 5);
    EXPECT_EQ(pours, 6);
    EXPECT_FLOAT_EQ(p.elapsed, 3.72f);
    EXPECT_FLOAT_EQ(p.duration, 3.72f);

    m.Send(Command::WashContinue);
    m.Frame();
    EXPECT_EQ(p.tap, tap) << "the take's tap is gone";
    EXPECT_EQ(p.stage, Stage::Dry);
    EXPECT_EQ(p.count, 0);
    EXPECT_TRUE(m.sinkCup->ActiveSelf());
}

}  // namespace
}  // namespace devezer::testing
