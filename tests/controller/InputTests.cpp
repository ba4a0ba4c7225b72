// Keys and key events becoming the frame's command, the held keys of the walk vector, focus,
// and the order of the dispatch chain.
#include <string>

#include "controller/Features.h"
#include "platform/core/Application.h"
#include "tests/controller/ControllerHarness.h"

namespace devezer::testing {
namespace {

using platform::GuiEvent;
using platform::GuiEventType;
using platform::Key;

// Records which handlers of the chain saw the frame's command, and what it was.
class ChainProbe : public RuzuvodPlayer {
public:
    std::vector<std::string> calls;
    std::vector<Command> seen;  // the command as the first handler after the head got it
    std::string consumer;       // the handler that consumes every command, if any

    bool Log(const char* name, Command cmd) {
        if (calls.empty()) seen.push_back(cmd);
        calls.push_back(name);
        return consumer == name;
    }
    void LanguageInput(Command c) override { Log("LanguageInput", c); }
    bool CommentaryCommand(Command c) override { return Log("CommentaryCommand", c); }
    bool VoiceCommand(Command c) override { return Log("VoiceCommand", c); }
    bool WashCommand(Command& c) override { return Log("WashCommand", c) || RuzuvodPlayer::WashCommand(c); }
    bool StudyFrame(Command c) override { return Log("StudyFrame", c); }
    bool RiseInput(Command c) override { return Log("RiseInput", c); }
    void OpenObject() override { Log("OpenObject", Command::AtBedside); }
    bool WatchCommand(Command c) override { return Log("WatchCommand", c); }
    bool ClothingCommand(Command c) override { return Log("ClothingCommand", c); }
    bool SelectPicture(Command c) override { return Log("SelectPicture", c); }
    bool ReviewCommand(Command c) override { return Log("ReviewCommand", c); }
    bool FoldControl(Command c) override { return Log("FoldControl", c); }
    bool InspectCommand(Command c) override { return Log("InspectCommand", c); }
    void StudyControls(Command c) override { Log("StudyControls", c); }
    bool LearningCommand(Command c) override { return Log("LearningCommand", c); }
    void SelectText(Command c) override { Log("SelectText", c); }
    void Browse(Command c) override { Log("Browse", c); }
};

using Probe = Morning<ChainProbe>;

// The command the chain received in one frame in which the key went down.
Command Polled(Probe& m, Key key) {
    m.player->seen.clear();
    m.player->calls.clear();
    m.input.FeedKey(key, true);
    m.Frame();
    m.input.FeedKey(key, false);
    return m.player->seen.empty() ? Command::None : m.player->seen.front();
}

GuiEvent KeyEvent(Key key, bool down) {
    GuiEvent e;
    e.type = down ? GuiEventType::KeyDown : GuiEventType::KeyUp;
    e.keyCode = key;
    return e;
}

TEST(KeyMap, EIsTheSideInTheSidedStepsAndUseElsewhere) {
    struct Case {
        Stage stage;
        bool wardrobeOpen;
        Command e;
    } cases[] = {
        {Stage::BedWash, false, Command::Right}, {Stage::Wash, false, Command::Right},
        {Stage::Footwear, false, Command::Right}, {Stage::Dress, true, Command::Right},
        {Stage::Dress, false, Command::Use},     {Stage::Wake, false, Command::Use},
        {Stage::Drain, false, Command::Use},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(StageName(c.stage)));
        Probe m;
        m.player->stage = c.stage;
        m.player->SetWardrobeOpen(c.wardrobeOpen);
        // The key events map E the same way.
        GuiEvent e = KeyEvent(Key::E, true);
        m.player->HandleWindowKey(e);
        EXPECT_EQ(m.player->pending, c.e);
        EXPECT_EQ(e.type, GuiEventType::Used);
        m.player->pending = Command::None;
        EXPECT_EQ(Polled(m, Key::E), c.e);
        m.player->duration = 0;  // whatever it started
        EXPECT_EQ(Polled(m, Key::Q), Command::Left);
    }
}

// F9 takes the still picture once it is built, polled or as a window key; until then it is no
// key at all.
TEST(KeyMap, F9IsAKeyOnlyOnceTheStillPictureIsBuilt) {
    Probe m;
    const Command still = Features::StillPicture() ? Command::Still : Command::None;
    GuiEvent e = KeyEvent(Key::F9, true);
    m.player->HandleWindowKey(e);
    EXPECT_EQ(m.player->pending, still);
    m.player->pending = Command::None;
    EXPECT_EQ(Polled(m, Key::F9), still);
}

TEST(KeyMap, TheWashResultTakesEQAndR) {
    Probe m;
    m.player->washComplete = true;
    EXPECT_EQ(Polled(m, Key::E), Command::WashContinue);
    m.player->washComplete = true;
    EXPECT_EQ(Polled(m, Key::Q), Command::WashTry);
    m.player->washComplete = true;
    EXPECT_EQ(Polled(m, Key::R), Command::WashReplay);
    m.player->washComplete = false;
    EXPECT_EQ(Polled(m, Key::R), Command::Restart);
}

TEST(KeyMap, RowsAreTestedInOrder) {
    Probe m;
    RuzuvodPlayer& p = *m.player;
    EXPECT_EQ(Polled(m, Key::Escape), Command::Journal);
    p.journal = true;
    p.contents = true;
    EXPECT_EQ(Polled(m, Key::Escape), Command::PageBack) << "a journal sub-page goes back first";
    EXPECT_EQ(Polled(m, Key::C), Command::Contents);
    p.journal = p.contents = false;
    p.stage = Stage::BedCup;
    EXPECT_EQ(Polled(m, Key::C), Command::WatchWash);
    EXPECT_EQ(Polled(m, Key::Alpha1), Command::WashFirst) << "the washing views take the digits";
    p.choosingLanguage = true;
    EXPECT_EQ(Polled(m, Key::Alpha1), Command::StudyEnglish) << "the language choice comes first";
    EXPECT_EQ(Polled(m, Key::KeypadEnter), Command::ConfirmLanguage);
    p.choosingLanguage = false;
    EXPECT_EQ(Polled(m, Key::Period), Command::Advance);
    EXPECT_EQ(Polled(m, Key::Space), Command::Guide);
    EXPECT_EQ(Polled(m, Key::W), Command::None) << "walking keys make no command";
}

TEST(KeyMap, APolledKeyReplacesTheButtonsCommand) {
    Probe m;
    m.player->pending = Command::Notes;  // a button pressed during the last frame's interface
    EXPECT_EQ(Polled(m, Key::G), Command::Follow);
    m.player->pending = Command::Notes;
    m.player->seen.clear();
    m.player->calls.clear();
    m.Frame();
    EXPECT_EQ(m.player->seen.front(), Command::Notes) << "without a key the button's command goes on";
    EXPECT_EQ(m.player->pending, Command::None);
}

TEST(KeyMap, OnePressGivesOneCommand) {
    Probe m;
    RuzuvodPlayer& p = *m.player;
    EXPECT_EQ(Polled(m, Key::T), Command::Slower);
    // The same press reaches the interface as a key event in this frame: not written again.
    GuiEvent down = KeyEvent(Key::T, true);
    p.HandleWindowKey(down);
    EXPECT_EQ(p.pending, Command::None);
    EXPECT_EQ(down.type, GuiEventType::Used);
    // Held: the repeats are ignored.
    m.Frame();
    GuiEvent repeat = KeyEvent(Key::T, true);
    p.HandleWindowKey(repeat);
    EXPECT_EQ(p.pending, Command::None);
    EXPECT_EQ(repeat.type, GuiEventType::KeyDown);
    // A key event in a frame without polling writes the command.
    GuiEvent up = KeyEvent(Key::T, false), again = KeyEvent(Key::T, true);
    p.HandleWindowKey(up);
    p.HandleWindowKey(again);
    EXPECT_EQ(p.pending, Command::Slower);
}

TEST(KeyMap, StageCommandsAreNotWrittenWhileTheWashingRuns) {
    Probe m;
    RuzuvodPlayer& p = *m.player;
    p.stage = Stage::BedWash;
    p.duration = 1.47f;
    GuiEvent q = KeyEvent(Key::Q, true);
    p.HandleWindowKey(q);
    EXPECT_EQ(p.pending, Command::None);
    EXPECT_EQ(q.type, GuiEventType::Used);
    GuiEvent m2 = KeyEvent(Key::M, true);
    p.HandleWindowKey(m2);
    EXPECT_EQ(p.pending, Command::Mute);
}

TEST(KeyMap, HeldKeysMakeTheWalkVector) {
    Probe m;
    RuzuvodPlayer& p = *m.player;
    auto press = [&](Key k, bool down) {
        GuiEvent e = KeyEvent(k, down);
        p.HandleWindowKey(e);
        return m.walk->WindowMove();
    };
    EXPECT_EQ(press(Key::W, true), (platform::Vector3{0, 0, 1}));
    EXPECT_EQ(press(Key::S, true), (platform::Vector3{0, 0, 0})) << "opposite keys cancel";
    EXPECT_EQ(press(Key::W, false), (platform::Vector3{0, 0, -1}));
    EXPECT_EQ(press(Key::RightArrow, true), (platform::Vector3{1, 0, -1}));
    EXPECT_EQ(press(Key::D, true), (platform::Vector3{1, 0, -1})) << "a key and its alternative count once";
    EXPECT_EQ(press(Key::LeftArrow, true), (platform::Vector3{0, 0, -1}));

    // Losing focus lets go of everything held.
    platform::Application::SetFocus(false);
    m.Frame();
    EXPECT_EQ(m.walk->WindowMove(), (platform::Vector3{}));
    EXPECT_TRUE(p.windowKeys.empty());
    platform::Application::SetFocus(true);
    m.Frame();
    EXPECT_EQ(press(Key::A, true), (platform::Vector3{-1, 0, 0}));
}

// --- The dispatch chain ---------------------------------------------------------------------

TEST(Dispatch, HandlersSeeTheCommandInTheirOrder) {
    Probe m;
    m.Send(Command::Next);
    const std::vector<std::string> order = {
        "CommentaryCommand", "VoiceCommand",   "WashCommand",    "StudyFrame",    "RiseInput",
        "WatchCommand",      "ClothingCommand", "SelectPicture", "ReviewCommand", "FoldControl",
        "InspectCommand",    "StudyControls",  "LearningCommand"};
    EXPECT_EQ(m.player->calls, order);
    EXPECT_GT(m.player->timeHere, 0) << "the command went on to the stage machine";
}

TEST(Dispatch, WhereTheChainEnds) {
    struct Case {
        const char* what;
        std::function<void(ChainProbe&)> set;
        Command command;
        std::vector<std::string> calls;
        bool reachesStages;
    } cases[] = {
        {"the language choice takes everything", [](ChainProbe& p) { p.choosingLanguage = true; }, Command::Use,
         {"LanguageInput"}, false},
        {"the welcome panel drops every command", [](ChainProbe& p) { p.showingWelcome = true; }, Command::Right,
         {"CommentaryCommand", "VoiceCommand"}, false},
        {"a consuming handler ends the chain", [](ChainProbe& p) { p.consumer = "StudyFrame"; }, Command::Next,
         {"CommentaryCommand", "VoiceCommand", "WashCommand", "StudyFrame"}, false},
        {"the wash take skips the rising card", [](ChainProbe& p) { p.washAutoplay = true; p.consumer = "WatchCommand"; },
         Command::Next, {"CommentaryCommand", "VoiceCommand", "WashCommand", "StudyFrame", "WatchCommand"}, false},
        {"a press on the bedside opens it", [](ChainProbe&) {}, Command::AtBedside,
         {"CommentaryCommand", "VoiceCommand", "WashCommand", "StudyFrame", "RiseInput", "OpenObject"}, false},
        {"the settings panel stops the morning", [](ChainProbe& p) { p.options = true; }, Command::Use,
         {"CommentaryCommand", "VoiceCommand", "WashCommand", "StudyFrame", "RiseInput", "WatchCommand",
          "ClothingCommand", "SelectPicture", "ReviewCommand", "FoldControl", "InspectCommand", "StudyControls",
          "LearningCommand"},
         false},
        {"a prayer script goes to the text choice", [](ChainProbe&) {}, Command::Cyrillic,
         {"CommentaryCommand", "VoiceCommand", "WashCommand", "StudyFrame", "RiseInput", "WatchCommand",
          "ClothingCommand", "SelectPicture", "ReviewCommand", "FoldControl", "InspectCommand", "StudyControls",
          "LearningCommand", "SelectText"},
         true},
        {"the open journal browses", [](ChainProbe& p) { p.journal = true; }, Command::Next,
         {"CommentaryCommand", "VoiceCommand", "WashCommand", "StudyFrame", "RiseInput", "WatchCommand",
          "ClothingCommand", "SelectPicture", "ReviewCommand", "FoldControl", "InspectCommand", "StudyControls",
          "LearningCommand", "Browse"},
         false},
        {"the wash result switches the study language",
         [](ChainProbe& p) { p.washComplete = true; }, Command::StudyHebrew,
         {"CommentaryCommand", "VoiceCommand", "WashCommand", "StudyControls"}, false},
        {"the wash result takes every other command", [](ChainProbe& p) { p.washComplete = true; }, Command::Next,
         {"CommentaryCommand", "VoiceCommand", "WashCommand"}, false},
        {"a held action lets only Advance through", [](ChainProbe& p) { p.actionHeld = true; }, Command::Use,
         {"CommentaryCommand", "VoiceCommand", "WashCommand", "StudyFrame", "RiseInput", "WatchCommand",
          "ClothingCommand", "SelectPicture", "ReviewCommand", "FoldControl", "InspectCommand", "StudyControls",
          "LearningCommand"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Probe m;
        c.set(*m.player);
        m.Send(c.command);
        EXPECT_EQ(m.player->calls, c.calls);
        EXPECT_EQ(m.player->timeHere > 0, c.reachesStages);
    }
}

TEST(Dispatch, WelcomeAndSourcePreviewCloseOnTheirCommands) {
    Probe m;
    RuzuvodPlayer& p = *m.player;
    p.showingWelcome = true;
    m.Send(Command::Right);
    EXPECT_TRUE(p.showingWelcome);
    m.Send(Command::Use);
    EXPECT_FALSE(p.showingWelcome);
    EXPECT_EQ(m.audio->Count(Cue::Tap), 1);
    EXPECT_EQ(p.stage, Stage::Wake) << "the Use that closed the welcome does not wake him";
    p.sourcePreview = 2;
    m.Send(Command::Next);
    EXPECT_EQ(p.sourcePreview, 2);
    m.Send(Command::Examine);
    EXPECT_EQ(p.sourcePreview, -1);
}

TEST(Dispatch, PhotoTogglesTheCleanViewAndGoesOn) {
    Probe m;
    m.Send(Command::Photo);
    EXPECT_TRUE(m.player->cleanView);
    EXPECT_GT(m.player->timeHere, 0);
}

TEST(Dispatch, RestartReloadsOnlyAtTheEndOrFromTheJournal) {
    struct Case {
        Stage stage;
        bool journal, held;
        bool reload;
    } cases[] = {{Stage::Ready, false, false, true},
                 {Stage::Rise, true, false, true},
                 {Stage::Rise, false, false, false},
                 {Stage::Rise, false, true, false}};
    for (const Case& c : cases) {
        Probe m;
        platform::Application::TakeReloadRequest();
        m.player->stage = c.stage;
        m.player->journal = c.journal;
        m.player->actionHeld = c.held;
        m.Send(Command::Restart);
        EXPECT_EQ(platform::Application::TakeReloadRequest(), c.reload);
    }
}

TEST(Dispatch, WatchWashBecomesUseAndTheTakeStarts) {
    Probe m;
    m.player->stage = Stage::BedCup;
    m.Send(Command::WatchWash);
    EXPECT_TRUE(m.player->washAutoplay);
    EXPECT_FLOAT_EQ(m.player->duration, 5.27f);
    // The washing views follow the close-views preference until one is chosen.
    EXPECT_EQ(m.player->washView, WashView::Cinematic);
    m.Send(Command::WashFirst);
    EXPECT_EQ(m.player->washView, WashView::FirstPerson);
    m.Send(Command::CloseViews);
    EXPECT_EQ(m.player->washView, WashView::Cinematic);
    EXPECT_TRUE(m.player->washViewChosen);
}

}  // namespace
}  // namespace devezer::testing
