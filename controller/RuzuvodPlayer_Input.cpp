// The head of every frame: the pending command, the polled key map that may replace it, the
// key events of the GUI stream with the held keys that make the walk vector, and what happens
// when the app is paused or loses focus.
//
// Sections: the polled key map (data); the head of the frame; key events; pause and focus.
#include <array>
#include <span>

#include "character/BedroomWalk.h"
#include "controller/Features.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/core/Application.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"

namespace devezer {

using platform::Key;
using C = Command;

namespace {

// --- The polled key map ---------------------------------------------------------------------
// Rows are tested in order and the first key pressed this frame wins; a row's keys are looked
// at only while its condition holds. Within a row the keys are tested in the order written.

enum class When {
    ChoosingLanguage,
    WashComplete,
    CanWatchWash,
    WashViewActive,
    JournalSubPage,   // journal open, settings closed, on a sub-page
    Always,
    Still,
    FoldKeys,         // the garment-step viewer, no contents, no source page
    Watching,
    ReviewKeys,       // review open in the journal, settings closed
    InspectKeys,      // fringe-corner model open in the journal, settings closed
    JournalOpen,
    SourcesKey,       // journal, watching, a still picture or the paused rising
    BrowseKeys,       // journal, watching or the paused rising
    ReadingWords,     // a recitation with the journal closed
    StillBuilt,       // the still picture is a feature of the game
};

// Use with sidedRight set is the E key: Right in the steps that need a side, else Use.
struct Binding {
    Key key;
    Command command;
    bool sidedRight = false;
};

struct KeyRow {
    When when;
    std::span<const Binding> keys;
};

constexpr Binding languageKeys[] = {
    {Key::Alpha1, C::StudyEnglish}, {Key::Keypad1, C::StudyEnglish}, {Key::Alpha2, C::StudyHebrew},
    {Key::Keypad2, C::StudyHebrew}, {Key::Alpha3, C::StudyRussian},  {Key::Keypad3, C::StudyRussian},
    {Key::LeftArrow, C::Previous},  {Key::RightArrow, C::Next},      {Key::Return, C::ConfirmLanguage},
    {Key::KeypadEnter, C::ConfirmLanguage},
};
constexpr Binding washResultKeys[] = {{Key::E, C::WashContinue}, {Key::R, C::WashReplay}, {Key::Q, C::WashTry}};
constexpr Binding watchWashKeys[] = {{Key::C, C::WatchWash}};
constexpr Binding washViewKeys[] = {{Key::Alpha1, C::WashFirst}, {Key::Alpha2, C::WashThird}, {Key::Alpha3, C::WashCinema}};
constexpr Binding pageBackKeys[] = {{Key::Escape, C::PageBack}};
constexpr Binding journalKeys[] = {{Key::Tab, C::Journal}, {Key::Escape, C::Journal}};
constexpr Binding stillPanKeys[] = {
    {Key::LeftArrow, C::PanLeft}, {Key::RightArrow, C::PanRight}, {Key::UpArrow, C::PanUp}, {Key::DownArrow, C::PanDown}};
constexpr Binding foldKeys[] = {{Key::Comma, C::StepFoldBack}, {Key::Alpha1, C::FocusOne}, {Key::Alpha2, C::FocusTwo},
                                {Key::Alpha3, C::FocusThree},  {Key::Alpha4, C::FocusFour}};
constexpr Binding pourKeys[] = {{Key::Alpha1, C::PourOne},   {Key::Alpha2, C::PourTwo}, {Key::Alpha3, C::PourThree},
                                {Key::Alpha4, C::PourFour},  {Key::Alpha5, C::PourFive}, {Key::Alpha6, C::PourSix}};
constexpr Binding reviewKey[] = {{Key::K, C::Review}};
constexpr Binding optionKeys[] = {{Key::Alpha1, C::OptionOne}, {Key::Alpha2, C::OptionTwo}, {Key::Alpha3, C::OptionThree}};
constexpr Binding examineKey[] = {{Key::I, C::Examine}};
constexpr Binding inspectKeys[] = {{Key::Alpha1, C::Eyelets}, {Key::Alpha2, C::Windings}, {Key::Alpha3, C::Ends}};
constexpr Binding contentsKey[] = {{Key::C, C::Contents}};
constexpr Binding sourcesKey[] = {{Key::S, C::Sources}};
constexpr Binding browseKeys[] = {{Key::LeftArrow, C::Previous}, {Key::RightArrow, C::Next}};
constexpr Binding muteKeys[] = {{Key::M, C::Mute}};
constexpr Binding stillKey[] = {{Key::F9, C::Still}};
constexpr Binding lensKeys[] = {
    {Key::F, C::FocusLens}, {Key::Return, C::CentreLens}, {Key::KeypadEnter, C::CentreLens}, {Key::Equals, C::ZoomIn},
    {Key::KeypadPlus, C::ZoomIn}, {Key::Minus, C::ZoomOut}, {Key::KeypadMinus, C::ZoomOut}, {Key::Alpha0, C::Fit},
    {Key::Keypad0, C::Fit}};
constexpr Binding generalKeys[] = {
    {Key::F8, C::Photo},        {Key::F1, C::Settings}, {Key::F2, C::Picture}, {Key::Period, C::Advance},
    {Key::V, C::CloseViews},    {Key::T, C::Slower},    {Key::G, C::Follow},   {Key::L, C::Language},
    {Key::J, C::NextVoice},     {Key::B, C::Vowels}};
constexpr Binding wordKeys[] = {{Key::LeftArrow, C::WordLeft}, {Key::RightArrow, C::WordRight}};
constexpr Binding playKeys[] = {
    {Key::H, C::StudyLanguage}, {Key::N, C::Notes}, {Key::P, C::Practice}, {Key::R, C::Restart},
    {Key::Space, C::Guide},     {Key::Q, C::Left},  {Key::E, C::Use, true}};

constexpr std::array<KeyRow, 22> keyMap = {{
    {When::ChoosingLanguage, languageKeys},
    {When::WashComplete, washResultKeys},
    {When::CanWatchWash, watchWashKeys},
    {When::WashViewActive, washViewKeys},
    {When::JournalSubPage, pageBackKeys},
    {When::Always, journalKeys},
    {When::Still, stillPanKeys},
    {When::FoldKeys, foldKeys},
    {When::Watching, pourKeys},
    {When::Always, reviewKey},
    {When::ReviewKeys, optionKeys},
    {When::Always, examineKey},
    {When::InspectKeys, inspectKeys},
    {When::JournalOpen, contentsKey},
    {When::SourcesKey, sourcesKey},
    {When::BrowseKeys, browseKeys},
    {When::Always, muteKeys},
    {When::StillBuilt, stillKey},
    {When::Still, lensKeys},
    {When::Always, generalKeys},
    {When::ReadingWords, wordKeys},
    {When::Always, playKeys},
}};

}  // namespace

bool RuzuvodPlayer::KeyRowHolds(int when) const {
    const bool browsingJournal = journal && !options;
    switch (static_cast<When>(when)) {
        case When::ChoosingLanguage: return choosingLanguage;
        case When::WashComplete: return washComplete;
        case When::CanWatchWash: return CanWatchWash();
        case When::WashViewActive: return WashViewActive();
        case When::JournalSubPage:
            return browsingJournal && (sourcePage || contents || inspecting || reviewOpen || InFold());
        case When::Always: return true;
        case When::Still: return still != nullptr;
        case When::FoldKeys: return InFold() && !contents && !sourcePage;
        case When::Watching: return watching;
        case When::ReviewKeys: return reviewOpen && browsingJournal;
        case When::InspectKeys: return browsingJournal && inspecting;
        case When::JournalOpen: return journal;
        case When::SourcesKey: return journal || watching || still || RisePaused();
        case When::BrowseKeys: return journal || watching || RisePaused();
        case When::ReadingWords: return Reciting() && !journal;
        case When::StillBuilt: return Features::StillPicture();
    }
    return false;
}

bool RuzuvodPlayer::PollKeys(Command& out) const {
    for (const KeyRow& row : keyMap) {
        if (!KeyRowHolds(static_cast<int>(row.when))) continue;
        for (const Binding& b : row.keys) {
            if (!platform::Input::GetKeyDown(b.key)) continue;
            out = b.sidedRight && Sided() ? C::Right : b.command;
            return true;
        }
    }
    return false;
}

// --- The head of the frame ------------------------------------------------------------------------

void RuzuvodPlayer::InputFrame() {
    oneStep = false;
    Command cmd = pending;
    pending = C::None;
    if (platform::Input::Current().KeyboardPresent()) {
        Command polled = C::None;
        if (PollKeys(polled)) {
            cmd = polled;
            inputFrame = platform::Time::FrameCount();
        }
    }
    Dispatch(cmd);
}

// --- Key events -------------------------------------------------------------------------------------

Command RuzuvodPlayer::MapKeyEvent(Key key) const {
    const bool browsingJournal = journal && !options;
    const bool foldKeys = InFold() && !contents && !sourcePage;
    // The digit keys 1 to 3 share one order of meanings.
    auto digit = [&](C language, C view, C focus, C pour, C option, C inspect) {
        if (choosingLanguage) return language;
        if (WashViewActive()) return view;
        if (foldKeys) return focus;
        if (watching) return pour;
        if (browsingJournal) {
            if (reviewOpen) return option;
            if (inspecting) return inspect;
        }
        return C::None;
    };
    switch (key) {
        case Key::Return:
        case Key::KeypadEnter:
            if (choosingLanguage) return C::ConfirmLanguage;
            return still ? C::CentreLens : C::None;
        case Key::Escape:
            if (browsingJournal && (sourcePage || contents || inspecting || reviewOpen || InFold())) return C::PageBack;
            return C::Journal;
        case Key::Tab: return C::Journal;
        case Key::Space: return C::Guide;
        case Key::Plus:
        case Key::Equals:
        case Key::KeypadPlus: return still ? C::ZoomIn : C::None;
        case Key::Minus:
        case Key::KeypadMinus: return still ? C::ZoomOut : C::None;
        case Key::Alpha0:
        case Key::Keypad0: return still ? C::Fit : C::None;
        case Key::Comma: return foldKeys ? C::StepFoldBack : C::None;
        case Key::Period: return C::Advance;
        case Key::Alpha1: return digit(C::StudyEnglish, C::WashFirst, C::FocusOne, C::PourOne, C::OptionOne, C::Eyelets);
        case Key::Alpha2: return digit(C::StudyHebrew, C::WashThird, C::FocusTwo, C::PourTwo, C::OptionTwo, C::Windings);
        case Key::Alpha3: return digit(C::StudyRussian, C::WashCinema, C::FocusThree, C::PourThree, C::OptionThree, C::Ends);
        case Key::Alpha4:
            if (foldKeys) return C::FocusFour;
            return watching ? C::PourFour : C::None;
        case Key::Alpha5: return watching ? C::PourFive : C::None;
        case Key::Alpha6: return watching ? C::PourSix : C::None;
        case Key::Keypad1: return choosingLanguage ? C::StudyEnglish : C::None;
        case Key::Keypad2: return choosingLanguage ? C::StudyHebrew : C::None;
        case Key::Keypad3: return choosingLanguage ? C::StudyRussian : C::None;
        case Key::B: return C::Vowels;
        case Key::C:
            if (CanWatchWash()) return C::WatchWash;
            return journal ? C::Contents : C::None;
        case Key::E:
            if (washComplete) return C::WashContinue;
            return Sided() ? C::Right : C::Use;
        case Key::F: return still ? C::FocusLens : C::None;
        case Key::G: return C::Follow;
        case Key::H: return C::StudyLanguage;
        case Key::I: return C::Examine;
        case Key::J: return C::NextVoice;
        case Key::K: return C::Review;
        case Key::L: return C::Language;
        case Key::M: return C::Mute;
        case Key::N: return C::Notes;
        case Key::P: return C::Practice;
        case Key::Q: return washComplete ? C::WashTry : C::Left;
        case Key::R: return washComplete ? C::WashReplay : C::Restart;
        case Key::S: return journal || watching || still || RisePaused() ? C::Sources : C::None;
        case Key::T: return C::Slower;
        case Key::V: return C::CloseViews;
        case Key::UpArrow: return still ? C::PanUp : C::None;
        case Key::DownArrow: return still ? C::PanDown : C::None;
        case Key::RightArrow:
            if (choosingLanguage || RisePaused()) return C::Next;
            if (still) return C::PanRight;
            if (Reciting()) return journal ? C::Next : C::WordRight;
            return journal || watching ? C::Next : C::None;
        case Key::LeftArrow:
            if (choosingLanguage || RisePaused()) return C::Previous;
            if (still) return C::PanLeft;
            if (Reciting()) return journal ? C::Previous : C::WordLeft;
            return journal || watching ? C::Previous : C::None;
        case Key::F1: return C::Settings;
        case Key::F2: return C::Picture;
        case Key::F8: return C::Photo;
        case Key::F9: return Features::StillPicture() ? C::Still : C::None;
        default: return C::None;
    }
}

void RuzuvodPlayer::HandleWindowKey(platform::GuiEvent& event) {
    const bool down = event.type == platform::GuiEventType::KeyDown;
    if (!down && event.type != platform::GuiEventType::KeyUp) return;
    const Key key = event.keyCode;
    if (key == Key::None) return;
    if (down) {
        if (!windowKeys.insert(key).second) return;  // a repeat of a held key
    } else {
        windowKeys.erase(key);
    }
    if (walk) {
        auto held = [&](Key key, Key alt) { return windowKeys.contains(key) || windowKeys.contains(alt) ? 1.0f : 0.0f; };
        walk->SetWindowMove({held(Key::D, Key::RightArrow) - held(Key::A, Key::LeftArrow), 0,
                             held(Key::W, Key::UpArrow) - held(Key::S, Key::DownArrow)});
    }
    if (!down) return;

    const Command cmd = MapKeyEvent(key);
    if (cmd == C::None) return;
    const bool stageCommand = cmd == C::Use || cmd == C::Left || cmd == C::Right;
    // One physical press gives one command: a key already polled this frame is not written again.
    if (platform::Time::FrameCount() != inputFrame && !(stageCommand && WashInputBlocked())) pending = cmd;
    event.Use();
}

// --- Pause and focus ------------------------------------------------------------------------------

void RuzuvodPlayer::OnApplicationPause(bool paused) {
    if (!paused || !touchEnabled) return;
    ReleaseTouch();
    windowKeys.clear();
    pending = C::None;
}

void RuzuvodPlayer::OnApplicationFocus(bool focused) {
    if (focused) {
        if (touchEnabled) FullPhoneView();
        return;
    }
    pressStop = 0;
    ReleaseTouch();
    if (rehearsing) {
        gripDrag = false;
        gripGoal = samplePosition;
    }
    windowKeys.clear();
    if (walk) walk->SetWindowMove({});
}

}  // namespace devezer
