// The shared predicates of the study modes: the recall question, the dragged garment's wait,
// the garment pages of the study book, and when watch closely may open.
#include "controller/Features.h"
#include "clothing/Dressing.h"
#include "tests/interface/InterfaceHarness.h"

namespace devezer::testing {
namespace {

TEST(Predicates, TheRecallQuestionIsAskedOnlyBeforeASideIsChosen) {
    struct Case {
        const char* what;
        Stage stage;
        bool practice = true, revealed = false, wardrobe = false;
        float duration = 0, retry = 0;
        bool asked;
    } cases[] = {
        {"the next pour", Stage::BedWash, true, false, false, 0, 0, true},
        {"the next shoe", Stage::Footwear, true, false, false, 0, 0, true},
        {"the next garment", Stage::Dress, true, false, true, 0, 0, true},
        {"practice off", Stage::BedWash, false, false, false, 0, 0, false},
        {"the answer shown", Stage::BedWash, true, true, false, 0, 0, false},
        {"a pour running", Stage::BedWash, true, false, false, 1.47f, 0, false},
        {"the retry hint showing", Stage::BedWash, true, false, false, 0, 2.4f, false},
        {"a step without sides", Stage::Thanks, true, false, false, 0, 0, false},
        {"dressing before the screen opens", Stage::Dress, true, false, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        Morning<> m;
        RuzuvodPlayer& p = *m.player;
        p.stage = c.stage;
        p.practice = c.practice;
        p.revealed = c.revealed;
        p.SetWardrobeOpen(c.wardrobe);
        p.duration = c.duration;
        p.retry = c.retry;
        m.Place(p.Target().stand);
        EXPECT_EQ(p.RecallQuestion(), c.asked) << c.what;
    }
    // Away from the washstand the question waits for the walk.
    Morning<> m;
    m.player->stage = Stage::Wash;
    m.player->practice = true;
    m.Place({0, 0, 3});
    EXPECT_FALSE(m.player->RecallQuestion());
    m.Place(RuzuvodPlayer::Stations[static_cast<int>(Place::Sink)].stand);
    EXPECT_TRUE(m.player->RecallQuestion());
}

TEST(Predicates, EachDressingStepDragsWithinItsOwnWindow) {
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    p.stage = Stage::Dress;
    // Steps 6 and 10 gather both sides (two windows, before and after the hand-off), step 9
    // buttons the shirt, every other step has the common window.
    for (int step = 0; step < 15; ++step) {
        p.count = step;
        const bool gathering = step == 6 || step == 10;
        struct Window {
            float start, end;
        };
        const Window before = gathering ? Window{0.014f, 0.371f} : step == 9 ? Window{0.035f, 0.906f} : Window{0.085f, 0.897f};
        const Window after = gathering ? Window{0.5f, 0.961f} : before;
        for (bool passed : {false, true}) {
            p.clothPassed = passed;
            const Window& w = passed ? after : before;
            EXPECT_FLOAT_EQ(p.ClothStart(), w.start) << "step " << step << " passed " << passed;
            EXPECT_FLOAT_EQ(p.ClothEnd(), w.end) << "step " << step << " passed " << passed;
        }
    }
}

TEST(Predicates, ADraggedGarmentWaitsInsideItsWindowUntilTheGoalReachesTheEnd) {
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    p.stage = Stage::Dress;
    p.SetWardrobeOpen(true);
    p.count = 6;  // a gathering step: two windows, 0.014..0.371 then 0.5..0.961
    p.duration = 10;
    p.manualCloth = true;
    p.clothGoal = p.ClothStart();
    struct Case {
        float progress;
        bool passed;
        float goal;
        bool waiting;
    } cases[] = {{0.01f, false, 0.014f, false},  {0.01395f, false, 0.014f, true}, {0.2f, false, 0.3f, true},
                 {0.371f, false, 0.371f, false}, {0.45f, true, 0.5f, false},      {0.5f, true, 0.5f, true},
                 {0.9f, true, 0.961f, false}};
    for (const Case& c : cases) {
        p.elapsed = c.progress * p.duration;
        p.clothPassed = c.passed;
        p.clothGoal = c.goal;
        EXPECT_EQ(p.WaitingForCloth(), c.waiting) << c.progress << " passed " << c.passed;
    }
    p.elapsed = 2;
    p.clothGoal = 0.2f;
    p.clothPassed = false;
    EXPECT_TRUE(p.WaitingForCloth());
    p.clothFree = true;
    EXPECT_FALSE(p.WaitingForCloth()) << "a freed garment runs by the clock";
    p.clothFree = false;
    p.manualCloth = false;
    EXPECT_FALSE(p.WaitingForCloth()) << "an automatic step never waits";
}

TEST(Predicates, TheViewerIsShownOnlyOnAGarmentPageItWasOpenedOn) {
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    int setUp = -1, garment = -1, other = -1;
    for (int i = 0; i < static_cast<int>(p.entries.size()); ++i) {
        const Entry& e = p.entries[static_cast<std::size_t>(i)];
        if (e.at == Stage::Dress && e.index == -1) setUp = i;
        if (e.at == Stage::Dress && e.index == 2) garment = i;
        if (e.at == Stage::Fringes && other < 0) other = i;
    }
    ASSERT_GE(setUp, 0);
    ASSERT_GE(garment, 0);
    ASSERT_GE(other, 0);
    struct Case {
        int selected, leaf;
        bool journal = true, review = false, options = false;
        bool page, shown;
    } cases[] = {{garment, garment, true, false, false, true, true},
                 {setUp, setUp, true, false, false, false, false},
                 {other, other, true, false, false, false, false},
                 {garment, -1, true, false, false, true, false},
                 {garment, garment, false, false, false, true, false},
                 {garment, garment, true, true, false, true, false},
                 {garment, garment, true, false, true, true, false},
                 {-1, -1, true, false, false, false, false},
                 {1000, 1000, true, false, false, false, false}};
    for (const Case& c : cases) {
        p.selected = c.selected;
        p.foldLeaf = c.leaf;
        p.journal = c.journal;
        p.reviewOpen = c.review;
        p.options = c.options;
        EXPECT_EQ(p.GarmentPage(), c.page) << c.selected;
        EXPECT_EQ(p.InFold(), c.shown) << c.selected << " leaf " << c.leaf;
    }
}

TEST(Predicates, WatchCloselyOpensWhereTheMotionCanBeShown) {
    struct Case {
        Stage stage;
        float duration;
        bool atStation, rehearsing;
        int beat;
        bool can;
    } cases[] = {
        {Stage::Wake, 0, false, false, 0, true},      {Stage::Wake, 0.74f, false, false, 0, false},
        {Stage::BedCup, 0, false, false, 0, true},    {Stage::BedCup, 0, false, true, 2, false},
        {Stage::BedCup, 0, false, true, 1, true},     {Stage::Wash, 0, false, true, 3, true},
        {Stage::Footwear, 0, false, false, 0, true},  {Stage::Drain, 0, false, false, 0, false},
        {Stage::Drain, 3.89f, false, false, 0, true}, {Stage::Door, 0, true, false, 0, true},
        {Stage::Thanks, 0, false, false, 0, false},   {Stage::Pack, 0, true, false, 0, false},
    };
    for (const Case& c : cases) {
        Morning<> m;
        RuzuvodPlayer& p = *m.player;
        p.stage = c.stage;
        p.duration = c.duration;
        p.rehearsing = c.rehearsing;
        p.handBeat = c.beat;
        const Station& at = p.Target();
        m.Place(c.atStation ? at.stand : platform::Vector3{0, 0, 3});
        m.avatar->GetTransform().SetRotation(platform::Quaternion::LookRotation(at.focus - at.stand));
        // Before waking it is the bedside study that opens, at every other moment watch closely.
        const bool built =
            c.stage == Stage::Wake && !c.rehearsing ? Features::BedsideStudy() : Features::WatchClosely();
        EXPECT_EQ(p.CanWatch(), c.can && built) << StageName(c.stage) << " " << c.duration << " beat " << c.beat;
        p.journal = true;
        EXPECT_FALSE(p.CanWatch()) << "never from the study book";
    }
}

}  // namespace
}  // namespace devezer::testing
