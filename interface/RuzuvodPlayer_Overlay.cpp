// The overlay root: the one entry of the on-screen interface, and the presses on glowing scene
// objects it turns into commands. Sections: the root painter; the rehearsal of what comes next;
// object presses; walking by touch and the current task page.
#include <array>
#include <chrono>
#include <cmath>

#include "character/BedroomWalk.h"
#include "controller/ObjectGlow.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/gui/Font.h"
#include "platform/gui/Gui.h"
#include "platform/io/Device.h"

namespace devezer {

using platform::Gui;
using platform::GuiEvent;
using platform::GuiEventType;
using platform::Vector2;

namespace {
bool LeftPress(const GuiEvent& e) { return e.type == GuiEventType::MouseDown && e.button == 0; }
bool LeftRelease(const GuiEvent& e) { return e.type == GuiEventType::MouseUp && e.button == 0; }
bool LeftDrag(const GuiEvent& e) { return e.type == GuiEventType::MouseDrag && e.button == 0; }
float ScreenWidth() { return static_cast<float>(platform::Device::ScreenWidth()); }
float ScreenHeight() { return static_cast<float>(platform::Device::ScreenHeight()); }
}  // namespace

// --- The root painter -----------------------------------------------------------------------------

void RuzuvodPlayer::PaintRuzuvod() {
    GuiEvent& e = Gui::Current();
    // A tracked press follows the pointer in screen pixels, before any scaling.
    if (pressStop != 0 && (LeftRelease(e) || LeftDrag(e))) {
        const Vector2 p = PanelPointer();
        TrackObject({p.x / ScreenWidth(), 1 - p.y / ScreenHeight()}, LeftRelease(e));
    }
    if (LeftPress(e)) pressStop = 0;
    if (e.IsKey()) {
        HandleWindowKey(e);
        return;
    }
    const bool repaintOrPress = e.type == GuiEventType::Repaint || e.type == GuiEventType::MouseDown;
    if (choosingLanguage || showingWelcome || sourcePreview >= 0) {
        if (repaintOrPress) DrawReadingDialog();
        return;
    }
    if (still) {
        DrawStill();
        return;
    }
    const bool dragsWanted = watching || WardrobeOpen() || (InFold() && !contents && !sourcePage);
    const bool upOrDrag = e.type == GuiEventType::MouseUp || e.type == GuiEventType::MouseDrag;
    if (!repaintOrPress && !(upOrDrag && dragsWanted)) return;
    if (cleanView && !washComplete && !watching && !journal && !WardrobeOpen() &&
        stage != Stage::ChoosePlace && stage != Stage::Ready && fade <= 0)
        return;

    scale = LessonScale();
    width = ScreenWidth() / scale;
    height = ScreenHeight() / scale;
    platform::MatrixScope keep;  // the caller's matrix comes back on every path out, a throw included
    Gui::Scale({scale, scale});

    if (WardrobeOpen() && !journal) GarmentPanel();
    if (watching) {
        MotionLesson();
    } else if (options) {
        SettingsPanel();
    } else if (journal) {
        Journal();
    } else if (washComplete) {
        WashResultPanel();
    } else {
        if (!Reciting()) Header();
        if (WashViewActive()) WashViewSelector();
        if (stage == Stage::Ready) {
            EndCard();
        } else {
            const bool guided = walk && walk->Guiding();
            if (!Nearby() && duration <= 0 && !guided) Direction();
            if (stage == Stage::ChoosePlace) {
                PlaceChoice();
            } else if (Reciting()) {
                PrayerCard();
                if (!commentaryHeld && (!commentaryHover || height >= 745)) Header();
            } else if (CanWatchWash()) {
                WashModePanel();
            } else if (washAutoplay && duration > 0 && !approach) {
                WashPreviewBar();
            } else if (RisingNow()) {
                RisePlayback();
            } else {
                ActionBar();
            }
        }
        if (HasMargin() && !commentaryHeld && !(Reciting() && commentaryHover) &&
            !(washAutoplay && stage == Stage::Rise))
            SideNote();
        if (Phone()) DrawPad();
        PictureNotice();

        const Vector2 p = PanelPointer();
        if (stage == Stage::Wake && CanWatch() && fade <= 0 && LeftPress(e) && p.y > 105) {
            if (pending == Command::None) {
                pending = Command::AtBedside;
                tapPoint = {p.x / width, 1 - p.y / height};
            }
            e.Use();
        }
        if (!commentaryHeld && stage != Stage::Wake && LeftPress(e) && p.y > 91 && p.y < height - 120)
            PressObject({p.x / width, 1 - p.y / height});
    }

    if (fade > 0) {
        Fill({0, 0, width, height}, {0.025f, 0.069f, 0.095f, fade}, 0);
        if (fade > 0.8f && stage == Stage::Bathroom)
            Caption({0, height / 2 - 20, width, 40}, "A moment of privacy", "רגע של פרטיות", 22, Paper, true,
                    true);
    }
}

// --- The rehearsal -------------------------------------------------------------------------------------

namespace {
// The screen's size as one number, for the rehearsals' keys.
int ScreenKey() { return platform::Device::ScreenWidth() * 8192 + platform::Device::ScreenHeight(); }
}  // namespace

bool RuzuvodPlayer::InterfaceAside() const {
    return ReadingDialogOpen() || still || watching || options || journal || washComplete;
}

int RuzuvodPlayer::NotesKey() const { return (hebrewNotes ? 1 : 0) | (russianNotes ? 2 : 0) | (pointed ? 4 : 0); }

void RuzuvodPlayer::NoteRehearsal() {
    const int notes = NotesKey() | (InterfaceAside() ? 8 : 0) | (duration > 0 ? 16 : 0);
    const auto now = std::make_tuple(static_cast<int>(stage), count, static_cast<const void*>(reading), line,
                                     static_cast<int>(script), notes, ScreenKey());
    if (now != rehearsalFor) {
        rehearsalFor = now;
        rehearsalDue = true;
    }
    if (rehearsalDue) platform::Gui::RequestRehearsal();
}

void RuzuvodPlayer::RehearseNext() {
    rehearsalDue = false;  // until a rehearsal below is painted
    if (InterfaceAside()) return;
    struct Step {
        Stage stage;
        int count;
        const std::vector<Passage>* reading;
        int line;
        bool running = false;  // its action under way
    };
    // The step's own action under way, when none runs; the next two passages (a passage may be
    // heard only for a moment), or the reading this step begins; then the next step and the
    // reading it begins.
    std::array<Step, 5> ahead{};
    int n = 0;
    auto readingOf = [this](Stage s, int c) -> const std::vector<Passage>* {
        const auto it = sections.find({s, c});
        return it != sections.end() && !it->second.empty() ? &it->second : nullptr;
    };
    if (!reading && duration <= 0 && stage != Stage::Ready)
        ahead[static_cast<std::size_t>(n++)] = {stage, count, nullptr, line, true};
    if (reading) {
        for (int k = line + 1; k <= line + 2 && k < static_cast<int>(reading->size()); ++k)
            ahead[static_cast<std::size_t>(n++)] = {stage, count, reading, k};
    } else if (const auto* begins = readingOf(stage, count)) {
        ahead[static_cast<std::size_t>(n++)] = {stage, count, begins, 0};
    }
    if (stage != Stage::Ready) {
        Step next{stage, count + 1, nullptr, 0};
        if (next.count >= StepsIn(stage)) {
            next.count = 0;
            next.stage = StageAfter(stage);
        }
        ahead[static_cast<std::size_t>(n++)] = next;
        if (const auto* begins = readingOf(next.stage, next.count))
            ahead[static_cast<std::size_t>(n++)] = {next.stage, next.count, begins, 0};
    }
    const int notes = NotesKey();
    const int screen = ScreenKey();
    for (int i = 0; i < n; ++i) {
        const Step& step = ahead[static_cast<std::size_t>(i)];
        const auto key = std::make_tuple(static_cast<int>(step.stage), step.count,
                                         static_cast<const void*>(step.reading), step.line,
                                         static_cast<int>(script), notes | (step.running ? 8 : 0), screen);
        if (rehearsed.count(key)) continue;
        rehearsalDue = true;  // the next of them, or the rest of this one, in a later frame
        // The step as it begins; the painting's own fields and the reading's layout as they were
        // (its lines and text in their own storage, which callers may still point into).
        struct Kept {
            Stage stage;
            int count, line;
            const std::vector<Passage>* reading;
            float elapsed, duration, timeHere;
            bool atEnd, paused, commentaryOpen, commentaryHover, styled, lastHebrew, lastPointed;
            platform::Vector2Int hoverSelection;
            platform::TextStyle readingStyle;
            std::string previousText;
            float lastWidth, leading;
            int fittedSize;
            std::vector<ReadingLine> captionLines;
            const std::vector<PointedHebrew::Word>* pointedWords;
        } kept{stage, count, line, reading, elapsed, duration, timeHere, atEnd, paused, commentaryOpen,
               commentaryHover, styled, lastHebrew, lastPointed, hoverSelection, readingStyle, {},
               lastWidth, leading, fittedSize, {}, pointedWords};
        std::swap(kept.previousText, previousText);
        std::swap(kept.captionLines, captionLines);
        stage = step.stage;
        count = step.count;
        reading = step.reading;
        line = step.line;
        elapsed = 0;
        duration = step.running ? 1.0f : 0.0f;
        if (step.stage != kept.stage || step.count != kept.count) timeHere = 0;
        atEnd = paused = commentaryOpen = commentaryHover = false;
        // A rehearsal shapes for a while and comes back for the rest in a later frame, from where
        // it stopped: the lines shaped so far are kept.
        bool whole = true;
        try {
            const platform::Font::ShapingDeadline stop(std::chrono::steady_clock::now() + RehearsalShaping);
            PaintRuzuvod();
        } catch (const platform::Font::DeadlinePassed&) {
            whole = false;
        } catch (...) {
            // Only a rehearsal: the step itself paints (and reports) when it comes.
        }
        if (whole) rehearsed.insert(key);
        stage = kept.stage;
        count = kept.count;
        line = kept.line;
        reading = kept.reading;
        elapsed = kept.elapsed, duration = kept.duration, timeHere = kept.timeHere;
        atEnd = kept.atEnd, paused = kept.paused, commentaryOpen = kept.commentaryOpen;
        commentaryHover = kept.commentaryHover;
        hoverSelection = kept.hoverSelection;
        styled = kept.styled, lastHebrew = kept.lastHebrew, lastPointed = kept.lastPointed;
        readingStyle = kept.readingStyle;
        std::swap(kept.previousText, previousText);
        lastWidth = kept.lastWidth, leading = kept.leading, fittedSize = kept.fittedSize;
        std::swap(kept.captionLines, captionLines);
        pointedWords = kept.pointedWords;
        return;
    }
}

// --- Object presses ----------------------------------------------------------------------------------

void RuzuvodPlayer::PressObject(Vector2 uv) {
    pressStop = 0;
    const int stop = ObjectStop();
    if (stop < 2 || pending != Command::None || !activeObjects || !activeObjects->Ready(stop)) return;
    pressId = activeObjects->Read(uv);
    if (pressId != 1 && pressId != 2) return;
    pressUV = uv;
    pressStop = stop;
}

void RuzuvodPlayer::TrackObject(Vector2 uv, bool release) {
    if (pressStop == 0) return;
    const Vector2 moved{(uv.x - pressUV.x) * ScreenWidth(), (uv.y - pressUV.y) * ScreenHeight()};
    const float limit = (Phone() ? 13.0f : 6.0f) * LessonScale();
    if (std::sqrt(moved.x * moved.x + moved.y * moved.y) > limit || ObjectStop() != pressStop ||
        pending != Command::None) {
        pressStop = 0;  // abandoned: on phones the drag looks around instead
        return;
    }
    if (!release) return;
    const int stop = pressStop;
    pressStop = 0;
    if (!activeObjects || !activeObjects->Ready(stop)) return;
    const bool sided =
        stage == Stage::BedWash || stage == Stage::Wash || stage == Stage::Footwear || WardrobeOpen();
    pending = !sided ? Command::Use : pressId == 1 ? Command::Left : Command::Right;
}

// --- Walking by touch and the current task page ---------------------------------------------------------

bool RuzuvodPlayer::WalkByTouch() const {
    if (!walk || !walk->IsActiveAndEnabled() || walk->Paused() || walk->Locked()) return false;
    if (journal || watching || still || duration > 0 || Anchored() || PrivateAction()) return false;
    return stage >= Stage::Drain && stage != Stage::ChoosePlace && stage != Stage::Ready && fade <= 0;
}

Page RuzuvodPlayer::Current() const {
    const int step = stage == Stage::Dress && !WardrobeOpen() ? -1 : count;
    return TaskPage(stage, step, bathroomRoute);
}

}  // namespace devezer
