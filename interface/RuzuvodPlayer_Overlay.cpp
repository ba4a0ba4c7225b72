// The overlay root: the one entry of the on-screen interface, and the presses on glowing scene
// objects it turns into commands. Sections: the root painter; object presses; walking by
// touch and the current task page.
#include <cmath>

#include "character/BedroomWalk.h"
#include "controller/ObjectGlow.h"
#include "controller/RuzuvodPlayer.h"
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
