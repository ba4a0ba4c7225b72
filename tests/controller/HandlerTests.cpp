// The controller's handlers in the dispatch chain: which one takes a command in which state,
// and what the rising lesson, watch closely, the review quiz and the study book do with it.
#include <string>

#include "controller/Features.h"
#include "content/MotionLessons.h"
#include "tests/controller/ControllerHarness.h"

namespace devezer::testing {
namespace {

// The real handlers, each noting when it took the frame's command; watch closely and the picture
// level stand in for their own features.
class Handlers : public RuzuvodPlayer {
public:
    std::string consumer;  // the handler that took the last frame's command
    std::vector<std::string> started;
    int pictureLevel = -1;

    bool Took(const char* name, bool taken) {
        if (taken && consumer.empty()) consumer = name;
        return taken;
    }
    bool CommentaryCommand(Command c) override {
        return Took("Commentary", RuzuvodPlayer::CommentaryCommand(c));
    }
    bool WashCommand(Command& c) override { return Took("Wash", RuzuvodPlayer::WashCommand(c)); }
    bool RiseInput(Command c) override { return Took("Rise", RuzuvodPlayer::RiseInput(c)); }
    bool WatchCommand(Command c) override { return Took("Watch", RuzuvodPlayer::WatchCommand(c)); }
    bool SelectPicture(Command c) override { return Took("Picture", RuzuvodPlayer::SelectPicture(c)); }
    bool ReviewCommand(Command c) override { return Took("Review", RuzuvodPlayer::ReviewCommand(c)); }
    bool LearningCommand(Command c) override { return Took("Learning", RuzuvodPlayer::LearningCommand(c)); }
    void Browse(Command c) override {
        Took("Browse", true);
        RuzuvodPlayer::Browse(c);
    }

    void Watch(bool open) override {
        watching = open;
        started.push_back(open ? "watch" : "unwatch");
    }
    float SampleDuration() const override { return 2; }
    bool ShoeStepShown(int) const override { return true; }  // the laced pair, all four steps
    float Moment(int i) const override { return 0.1f + 0.2f * static_cast<float>(i); }
    int Detail() const override {
        return std::clamp(static_cast<int>((samplePosition - 0.1f) / 0.2f + 0.5f), 0, 3);
    }
    void BeginHands() override { started.push_back("hands"); }
    void HandCommand(Command) override { started.push_back("hand command"); }
    void BedsideCommand(Command) override { started.push_back("bedside"); }
    const ReadingStudy* CurrentCommentary() const override {
        static const char study = 0;  // stands for the passage's commentary; only its presence counts
        return hasCommentary ? reinterpret_cast<const ReadingStudy*>(&study) : nullptr;
    }
    void PronounceSelection() override { started.push_back("pronounce"); }
    bool hasCommentary = false;
    // Creation applies the stored level itself; the commands' levels are only noted.
    void Picture(int index, bool remember) override {
        if (!remember) return RuzuvodPlayer::Picture(index, remember);
        pictureLevel = index;
    }
};

using Play = Morning<Handlers>;

void Send(Play& m, Command cmd) {
    m.player->consumer.clear();
    m.Send(cmd);
}

TEST(Handlers, WhichHandlerTakesTheCommand) {
    struct Case {
        const char* what;
        std::function<void(Handlers&)> set;
        Command command;
        std::string consumer;  // "" when the command reaches the stage machine
    } cases[] = {
        {"the bedside study opens in bed, once it is built", [](Handlers&) {}, Command::Examine,
         Features::BedsideStudy() ? "Watch" : ""},
        {"watch closely cannot open on the walk", [](Handlers& p) { p.stage = Stage::Drain; },
         Command::Examine, ""},
        {"watching takes every command", [](Handlers& p) { p.watching = true; }, Command::Use, "Watch"},
        {"the level cycles", [](Handlers&) {}, Command::Picture, "Picture"},
        {"a level by name", [](Handlers&) {}, Command::Ultra, "Picture"},
        {"the review opens from play", [](Handlers&) {}, Command::Review, "Review"},
        {"the review takes a step", [](Handlers& p) { p.reviewOpen = p.journal = true; }, Command::Next,
         "Review"},
        {"the review lets the mute on to the book", [](Handlers& p) { p.reviewOpen = p.journal = true; },
         Command::Mute, "Browse"},
        {"the settings pass the review by", [](Handlers& p) { p.reviewOpen = p.journal = p.options = true; },
         Command::Next, ""},
        {"the open book browses", [](Handlers& p) { p.journal = true; }, Command::Next, "Browse"},
        {"the rising lesson begins with the rising", [](Handlers& p) { p.stage = Stage::Rise; },
         Command::Examine, "Rise"},
        {"outside the rising its lesson takes nothing", [](Handlers& p) { p.stage = Stage::Thanks; },
         Command::Notes, ""},
        {"the wash result waits for its choice", [](Handlers& p) { p.washComplete = true; }, Command::Next,
         "Wash"},
        {"no commentary to open", [](Handlers&) {}, Command::OpenCommentary, ""},
        {"a held commentary takes every command", [](Handlers& p) { p.commentaryHeld = true; }, Command::Use,
         "Commentary"},
        {"a held commentary takes a second opening", [](Handlers& p) { p.commentaryHeld = true; },
         Command::OpenCommentary, "Commentary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Play m;
        c.set(*m.player);
        Send(m, c.command);
        EXPECT_EQ(m.player->consumer, c.consumer);
    }
}

TEST(Handlers, TheCommentaryHoldsTheReadingUntilItIsLetGo) {
    Play m;
    Handlers& p = *m.player;
    p.hasCommentary = true;
    p.requestedSelection = {2, 4};
    Send(m, Command::OpenCommentary);
    EXPECT_TRUE(p.commentaryHeld && p.commentaryOpen && p.paused);
    EXPECT_EQ(p.selectedHebrew, (platform::Vector2Int{2, 4}));
    Send(m, Command::Pronounce);
    EXPECT_EQ(p.started, std::vector<std::string>{"pronounce"});
    Send(m, Command::Use);
    EXPECT_EQ(p.consumer, "Commentary");
    EXPECT_FLOAT_EQ(p.duration, 0) << "nothing starts under the commentary";

    // The book's key closes the card but keeps the hold while the reading goes on.
    Send(m, Command::Journal);
    EXPECT_FALSE(p.commentaryOpen);
    EXPECT_TRUE(p.commentaryHeld);
    EXPECT_FALSE(p.journal);
    Send(m, Command::Pronounce);
    EXPECT_EQ(p.started.size(), 1u) << "no word spoken with the card closed";
    Send(m, Command::ResumeReading);
    EXPECT_FALSE(p.commentaryHeld);
    EXPECT_FALSE(p.paused);

    // At the end of the recitation the book's key lets the hold go too.
    Send(m, Command::OpenCommentary);
    p.atEnd = true;
    Send(m, Command::DismissCommentary);
    EXPECT_FALSE(p.commentaryHeld);
    EXPECT_FALSE(p.paused);
}

TEST(Handlers, PictureCommandsChooseTheirLevel) {
    const std::pair<Command, int> cases[] = {{Command::Cinema, 0},
                                             {Command::High, 1},
                                             {Command::Smooth, 2},
                                             {Command::Ultra, 3},
                                             {Command::Picture, 0}};
    for (auto [command, level] : cases) {
        Play m;
        m.player->picture = 3;
        Send(m, command);
        EXPECT_EQ(m.player->pictureLevel, level) << static_cast<int>(command);
    }
}

TEST(RisingLesson, HoldsAtEachStopAndSwitchesSheets) {
    Play m;
    Handlers& p = *m.player;
    p.stage = Stage::Rise;
    Send(m, Command::Examine);
    ASSERT_GT(p.duration, 0) << "Examine starts the rising";
    EXPECT_TRUE(p.riseGuide);
    EXPECT_EQ(p.riseTarget, 0);
    ASSERT_TRUE(m.RunWhile([&] { return !p.actionHeld; }, 400));
    EXPECT_NEAR(p.elapsed, RuzuvodPlayer::RiseStop(0), 0.02f);
    EXPECT_EQ(p.riseTarget, -1);
    EXPECT_EQ(p.RiseMoment(), 0);

    Send(m, Command::Next);
    EXPECT_EQ(p.riseSheet, 1);
    Send(m, Command::Sources);
    EXPECT_EQ(p.riseSheet, 2);
    Send(m, Command::Previous);
    EXPECT_EQ(p.riseSheet, 0);
    Send(m, Command::Sources);
    const float held = p.elapsed;
    Send(m, Command::Advance);
    EXPECT_EQ(p.riseSheet, 0);
    EXPECT_NEAR(p.elapsed, held + 1.0f / 15, 1e-4f) << "one single step";
    EXPECT_TRUE(p.actionHeld);

    // The next Examine runs on to the second stop.
    Send(m, Command::Examine);
    EXPECT_FALSE(p.actionHeld);
    EXPECT_EQ(p.riseTarget, 1);
    ASSERT_TRUE(m.RunWhile([&] { return !p.actionHeld; }, 400));
    EXPECT_NEAR(p.elapsed, RuzuvodPlayer::RiseStop(1), 0.02f);
    EXPECT_EQ(p.RiseMoment(), 1);
    Send(m, Command::Guide);
    EXPECT_FALSE(p.riseGuide) << "walking on closes the lesson";
}

TEST(RisingLesson, TheStopReachedCountsAMillisecondEarly) {
    Play m;
    Handlers& p = *m.player;
    const float first = MotionLessons::riseTimes[0], second = MotionLessons::riseTimes[1];
    const std::pair<float, int> cases[] = {
        {0, 0}, {first - 0.002f, 0}, {first - 0.0009f, 0}, {second - 0.0009f, 1}, {100, 6}};
    for (auto [at, moment] : cases) {
        p.elapsed = at;
        EXPECT_EQ(p.RiseMoment(), moment) << at;
    }
}

TEST(WatchClosely, TheSampleMovesByMomentsStepsAndPlay) {
    Play m;
    Handlers& p = *m.player;
    p.stage = Stage::Drain;
    p.watching = true;
    p.samplePosition = p.Moment(0);
    Send(m, Command::Next);
    EXPECT_FLOAT_EQ(p.samplePosition, p.Moment(1));
    Send(m, Command::Previous);
    Send(m, Command::Previous);
    EXPECT_FLOAT_EQ(p.samplePosition, p.Moment(3)) << "the moments wrap";
    Send(m, Command::PourTwo);
    EXPECT_FLOAT_EQ(p.samplePosition, p.Moment(1)) << "outside the pours the digits pick moments";
    Send(m, Command::Advance);
    EXPECT_FLOAT_EQ(p.samplePosition, p.Moment(1) + 1.0f / (30 * 2));

    // Played, it runs at half speed outside the pours and stops at the end.
    Send(m, Command::Guide);
    EXPECT_TRUE(p.watchRun);
    const float from = p.samplePosition;
    m.Frame(0.05f);
    EXPECT_NEAR(p.samplePosition, from + 0.05f * 0.5f / 2, 1e-5f);
    ASSERT_TRUE(m.RunWhile([&] { return p.watchRun; }, 1000, 0.5f));
    EXPECT_FLOAT_EQ(p.samplePosition, 1);
    Send(m, Command::Guide);
    EXPECT_TRUE(p.watchRun);
    EXPECT_LT(p.samplePosition, 0.1f) << "played again from the start";

    const std::pair<bool, bool> views[] = {{true, false}, {false, true}, {false, false}};
    for (auto [high, hands] : views) {
        Send(m, Command::CloseViews);
        EXPECT_EQ(p.watchHigh, high);
        EXPECT_EQ(p.watchHands, hands);
    }
}

TEST(WatchClosely, PracticeAndExamineGoStraightToTheSampleClock) {
    struct Case {
        Stage stage;
        Command command;
        std::vector<std::string> started;
        bool sources = false;  // the sheet lists the sources
    } cases[] = {
        {Stage::BedCup, Command::Practice, {"hands"}}, {Stage::BedWash, Command::Practice, {"hands"}},
        {Stage::Wash, Command::Examine, {"unwatch"}},  {Stage::Wake, Command::Examine, {"unwatch"}},
        {Stage::Wake, Command::Next, {"bedside"}},
        {Stage::Wake, Command::Journal, {}, true},     {Stage::Footwear, Command::Examine, {"unwatch"}},
        {Stage::Drain, Command::Practice, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(StageName(c.stage)) + " " + std::to_string(static_cast<int>(c.command)));
        Play m;
        Handlers& p = *m.player;
        p.stage = c.stage;
        p.watching = true;
        p.watchRun = true;
        p.samplePosition = 0.5f;
        p.sampleShoe = 3;
        p.watchSources = c.sources;
        Send(m, c.command);
        EXPECT_EQ(p.consumer, "Watch");
        EXPECT_EQ(p.started, c.started);
        EXPECT_EQ(p.sampleShoe, 3) << "no shoe was chosen";
        EXPECT_EQ(p.samplePour, 0) << "no pour was chosen";
        const bool clock = p.watching && c.stage != Stage::Wake;
        EXPECT_EQ(p.samplePosition > 0.5f, clock)
            << "the sample clock runs only while watching, never in bed";
    }
}

TEST(WatchClosely, TheShoesAndTheSide) {
    Play m;
    Handlers& p = *m.player;
    p.stage = Stage::Footwear;
    p.watching = true;
    p.samplePosition = 0.05f;
    Send(m, Command::PourTwo);
    EXPECT_EQ(p.sampleShoe, 1);
    EXPECT_FLOAT_EQ(p.samplePosition, 0.05f) << "the same pair keeps the moment";
    Send(m, Command::PourFour);
    EXPECT_EQ(p.sampleShoe, 3);
    EXPECT_FLOAT_EQ(p.samplePosition, p.Moment(2)) << "the tying pair opens on its moment";
    Send(m, Command::PourOne);
    EXPECT_FLOAT_EQ(p.samplePosition, p.Moment(1));
    Send(m, Command::Left);
    EXPECT_TRUE(p.studyLeft);
    Send(m, Command::PourFive);
    EXPECT_FALSE(p.studyLeft);
    Send(m, Command::PourSix);
    EXPECT_TRUE(p.studyLeft);
}

// A review with every case on its own lesson, so that the chapter a case opens can be seen.
void NumberCases(RuzuvodPlayer& p) {
    for (int ch = 0; ch < ChapterCount; ++ch)
        for (int set = 0; set < ReviewSets; ++set)
            p.cases[static_cast<std::size_t>(ch)][static_cast<std::size_t>(set)].lesson = 10 * ch + set;
}

TEST(ReviewQuiz, OpensAnswersAdvancesAndReturns) {
    Play m;
    Handlers& p = *m.player;
    NumberCases(p);
    Send(m, Command::Review);
    EXPECT_TRUE(p.reviewOpen && p.journal && p.reviewFromPlay);
    EXPECT_EQ(p.caseChapter, 0);
    EXPECT_EQ(p.selected, 0);

    Send(m, Command::Next);
    EXPECT_EQ(p.caseChapter, 1) << "an open question moves on with Next only";
    Send(m, Command::Use);
    EXPECT_EQ(p.caseChapter, 1);
    Send(m, Command::Previous);
    Send(m, Command::Previous);
    EXPECT_EQ(p.caseChapter, 7) << "chapters wrap";
    EXPECT_EQ(p.selected, 70);

    Send(m, Command::OptionTwo);
    EXPECT_EQ(p.Answer(), 2);
    Send(m, Command::OptionThree);
    EXPECT_EQ(p.Answer(), 2) << "an answer stays until tried again";
    Send(m, Command::Sources);
    EXPECT_TRUE(p.sourcePage);
    Send(m, Command::Next);
    EXPECT_FALSE(p.sourcePage) << "Next first closes the sources";
    Send(m, Command::Next);
    EXPECT_EQ(p.caseChapter, 0) << "the next open question";
    Send(m, Command::TryAgain);
    Send(m, Command::Chapter);
    EXPECT_EQ(p.caseChapter, 0);

    // From the summary, with only the current chapter still open, going on opens it again.
    for (int ch = 0; ch < ChapterCount; ++ch) p.answers[static_cast<std::size_t>(ch)][0] = ch == 3 ? 0 : 1;
    p.jumpTo = 3;
    Send(m, Command::Chapter);
    Send(m, Command::ReviewList);
    ASSERT_TRUE(p.caseSummary);
    Send(m, Command::Use);
    EXPECT_FALSE(p.caseSummary) << "the one open question is asked again";
    EXPECT_EQ(p.caseChapter, 3);
    EXPECT_EQ(p.selected, 30);

    // Answering every chapter of the set ends on the summary.
    for (int ch = 0; ch < ChapterCount; ++ch) p.answers[static_cast<std::size_t>(ch)][0] = 1;
    Send(m, Command::Next);
    EXPECT_TRUE(p.caseSummary);
    EXPECT_EQ(p.Answered(), 8);

    Send(m, Command::Journal);
    EXPECT_FALSE(p.reviewOpen);
    EXPECT_FALSE(p.journal) << "back to play";
    EXPECT_EQ(p.selected, 0) << "the book as the review found it";
}

TEST(ReviewQuiz, NextSetCyclesAndOpensItsFirstOpenCase) {
    Play m;
    Handlers& p = *m.player;
    NumberCases(p);
    p.journal = true;
    p.selected = 7;
    Send(m, Command::Review);
    EXPECT_FALSE(p.reviewFromPlay);
    p.answers[0][1] = 3;
    const std::pair<int, int> sets[] = {{1, 1}, {2, 0}, {0, 0}};
    for (auto [set, chapter] : sets) {
        Send(m, Command::NextSet);
        EXPECT_EQ(p.caseSet, set);
        EXPECT_EQ(p.caseChapter, chapter);
        EXPECT_EQ(p.selected, 10 * chapter + set);
    }
    Send(m, Command::PageBack);
    EXPECT_FALSE(p.reviewOpen);
    EXPECT_TRUE(p.journal) << "opened from the book, back to the book";
    EXPECT_EQ(p.selected, 7);
}

TEST(StudyBook, BrowsingStaysInItsBounds) {
    Play m;
    Handlers& p = *m.player;
    ASSERT_GT(p.entries.size(), 20u);
    const int last = static_cast<int>(p.entries.size()) - 1;
    p.journal = true;
    p.selected = 0;
    Send(m, Command::Previous);
    EXPECT_EQ(p.selected, 0);
    p.selected = last;
    Send(m, Command::Next);
    EXPECT_EQ(p.selected, last);

    // The contents show the page of eight that holds the selected entry; Next stops at the
    // chapter's last page.
    int chapter = 0;
    while (chapter < ChapterCount && p.AtEndOfChapter(chapter) - p.firstInChapter[chapter] <= 8) ++chapter;
    ASSERT_LT(chapter, ChapterCount) << "no chapter of more than one page";
    const int first = p.firstInChapter[chapter], end = p.AtEndOfChapter(chapter);
    p.selected = first + 8;
    Send(m, Command::Contents);
    EXPECT_TRUE(p.contents);
    EXPECT_EQ(p.firstShown, first + 8);
    while (p.firstShown + 8 < end) Send(m, Command::Next);
    const int lastPage = p.firstShown;
    Send(m, Command::Next);
    EXPECT_EQ(p.firstShown, lastPage);
    p.pick = lastPage;
    Send(m, Command::Pick);
    EXPECT_FALSE(p.contents);
    EXPECT_EQ(p.selected, lastPage);
    p.jumpTo = 2;
    Send(m, Command::Chapter);
    EXPECT_TRUE(p.contents);
    EXPECT_EQ(p.selected, p.firstInChapter[2]);
}

}  // namespace
}  // namespace devezer::testing
