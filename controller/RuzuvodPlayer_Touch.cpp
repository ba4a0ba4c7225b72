// Touch input and the phone display. On phones the interface never sees a touch: each frame,
// before the interface is painted, the touch pass sorts the active touches into four roles (a
// pinch on the still picture, the walk pad at the lower left, a look-around drag on the right
// that also presses glowing objects, and a button touch replayed to the interface as a left
// mouse press, drag and release). Also here: the switch of touch input, the phone's full view
// and its delayed repeat, the release of every touch role, and the walk pad's drawing.
//
// Sections: GUI events on phones; the touch pass; the pinch; one touch; the replayed mouse
// event; the walk pad; switching touch input; the phone's full view; releasing touches.
#include <cmath>
#include <exception>
#include <string>

#include "character/BedroomWalk.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/gui/Gui.h"
#include "platform/input/Input.h"
#include "platform/io/Device.h"
#include "platform/io/PhoneWindow.h"

namespace devezer {

using platform::GuiEventType;
using platform::TouchPhase;
using platform::Vector2;

namespace {
// The walk pad, in GUI units from the bottom left of the screen.
constexpr float padCaptureSq = 86.0f * 86.0f;  // a finger this close to its centre takes the pad
constexpr float padReach = 53;                 // deflection for full speed
constexpr float padDeadSq = 0.035f;            // squared deflection below which he stands
constexpr float thumbTravel = 42;              // how far the drawn thumb moves
// The band of the screen where a finger looks around: right of 43 % of the width, clear of the
// action bar at the bottom and the header at the top (GUI units).
constexpr float lookLeft = 0.43f;
constexpr float lookBottom = 129, lookTop = 107;
constexpr float pinchMinimum = 5;  // pixels: a smaller span is not a pinch

constexpr int touchFrameRate = 30;
constexpr double insetsDelaySeconds = 1.7;  // real time, after touch input starts
constexpr int neverSleep = -1, systemSleep = -2;
constexpr int fullViewApiLevel = 30;  // the first Android level with an insets controller
constexpr int barsBySwipe = 2;        // hidden bars return for a moment after a swipe

float ScreenWidth() { return static_cast<float>(platform::Device::ScreenWidth()); }
float ScreenHeight() { return static_cast<float>(platform::Device::ScreenHeight()); }
float LengthSq(Vector2 v) { return v.x * v.x + v.y * v.y; }
bool Ends(TouchPhase phase) { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }
}  // namespace

// --- GUI events on phones ------------------------------------------------------------------------------

void RuzuvodPlayer::OnGui() {
    if (failed) return;
    if (platform::Gui::Rehearsing()) {
        RehearseNext();
        return;
    }
    if (platform::Gui::IsRepaint()) NoteRehearsal();
    if (!platform::Application::IsPhone()) {
        PaintRuzuvod();
        return;
    }
    platform::GuiEvent& e = platform::Gui::Current();
    if (e.IsKey()) {
        PaintRuzuvod();
        return;
    }
    // The engine's own mouse events are not used on phones: touches stand in for them.
    if (e.type != GuiEventType::Repaint || ScreenWidth() <= 0 || ScreenHeight() <= 0) return;
    const int frame = platform::Time::FrameCount();
    if (touchEnabled && lastDraw != frame) {
        TouchPass();
        lastDraw = frame;
    }
    PaintRuzuvod();
}

// --- The touch pass ---------------------------------------------------------------------------------------

void RuzuvodPlayer::TouchPass() {
    if (!WalkByTouch() && (padId >= 0 || lookId >= 0)) {
        padId = lookId = -1;
        if (walk) walk->SetWindowMove({});
        thumb = {};
    }
    if (PinchStill()) return;
    for (const platform::Touch& t : platform::Input::Current().Touches()) TouchContact(t);
}

// --- The pinch
// ----------------------------------------------------------------------------------------------

bool RuzuvodPlayer::PinchStill() {
    if (!StillTakesPinch()) {
        pinchA = pinchB = -1;
        return false;
    }
    const platform::Touch* fingers[2] = {nullptr, nullptr};
    int found = 0;
    for (const platform::Touch& t : platform::Input::Current().Touches()) {
        if (Ends(t.phase)) continue;
        fingers[found++] = &t;
        if (found == 2) break;
    }
    if (found < 2) {
        if (found == 0 || pinchB < 0) {
            pinchA = pinchB = -1;
            return false;
        }
        return true;  // the finger left from a pinch does nothing until it is lifted
    }
    buttonId = -1;
    const Vector2 a = fingers[0]->position, b = fingers[1]->position;
    const float span = std::sqrt(LengthSq(b - a));
    const Vector2 mid = (a + b) * 0.5f;
    const bool moved = fingers[0]->id == pinchA && fingers[1]->id == pinchB && span > pinchMinimum &&
                       spanBefore > pinchMinimum;
    const float w = ScreenWidth(), h = ScreenHeight();
    PinchedStill({-(mid.x - midBefore.x) / w, -(mid.y - midBefore.y) / h}, moved ? span / spanBefore : 1,
                 {mid.x / w - 0.5f, mid.y / h - 0.5f}, moved);
    pinchA = fingers[0]->id;
    pinchB = fingers[1]->id;
    spanBefore = span;
    midBefore = mid;
    return true;
}

// --- One touch
// ------------------------------------------------------------------------------------------------

void RuzuvodPlayer::TouchContact(const platform::Touch& touch) {
    const float s = LessonScale();
    const float w = ScreenWidth(), h = ScreenHeight();
    const Vector2 p = touch.position / s;  // GUI units, origin bottom left
    const Vector2 v = p - PadPosition();
    const bool began = touch.phase == TouchPhase::Began;
    const bool ended = Ends(touch.phase);
    const bool cancelled = touch.phase == TouchPhase::Canceled;

    if (began) {
        const bool walking = WalkByTouch();
        const Vector2 fromTop{p.x, h / s - p.y};
        const bool onViewRow = WashViewActive() && !cleanView && WashViewRow(w / s).Contains(fromTop);
        if (walking && padId < 0 && LengthSq(v) < padCaptureSq) {
            padId = touch.id;
        } else if (walking && lookId < 0 && p.x > lookLeft * w / s && p.y > lookBottom &&
                   p.y < h / s - lookTop && !onViewRow) {
            lookId = touch.id;
            lookAt = p;
            if (buttonId < 0 && padId < 0) PressObject({touch.position.x / w, touch.position.y / h});
        } else if (buttonId < 0) {
            // With the interface hidden, a tap brings it back and does nothing else.
            if (still ? StillHidden() : cleanView && !washComplete) {
                pending = Command::Photo;
                return;
            }
            buttonId = touch.id;
            pressAt = touch.position;
        }
    }

    if (touch.id == padId) {
        Vector2 d = v / padReach;
        if (LengthSq(d) > 1) d = d / std::sqrt(LengthSq(d));
        if (ended || LengthSq(d) < padDeadSq) d = {};
        if (ended) padId = -1;
        thumb = d;
        if (walk) walk->SetWindowMove({d.x, 0, d.y});
    } else if (touch.id == lookId) {
        if (cancelled || padId >= 0 || buttonId >= 0) pressStop = 0;  // a scene press is abandoned
        if (!cancelled) {
            TrackObject({touch.position.x / w, touch.position.y / h}, ended);
            if (walk) walk->LookAround(p - lookAt);
        }
        lookAt = p;
        if (ended) lookId = -1;
    } else if (touch.id == buttonId) {
        if (ended) buttonId = -1;
        if (cancelled) {
            ReleaseTouch();
            return;
        }
        if (touch.phase == TouchPhase::Stationary) return;
        const Vector2 d = touch.position - pressAt;
        if (ended && LengthSq(d) > 1) DispatchTouch(GuiEventType::MouseDrag, touch.position, d);
        DispatchTouch(began   ? GuiEventType::MouseDown
                      : ended ? GuiEventType::MouseUp
                              : GuiEventType::MouseDrag,
                      touch.position, d);
        pressAt = touch.position;
    }
}

// --- The replayed mouse event
// ------------------------------------------------------------------------------------

void RuzuvodPlayer::DispatchTouch(GuiEventType kind, Vector2 position, Vector2 delta) {
    touchEvent.type = kind;
    touchEvent.button = 0;
    touchEvent.clickCount = 1;
    touchEvent.synthetic = true;
    touchEvent.screenPosition = {position.x, ScreenHeight() - position.y};
    touchEvent.delta = {delta.x, -delta.y};
    dispatchedPosition = touchEvent.screenPosition;
    // The real event and the drawing matrix come back, and the flag goes down, also when
    // painting throws.
    struct Replaying {
        bool& flag;
        explicit Replaying(bool& f) : flag(f) { flag = true; }
        ~Replaying() { flag = false; }
    } replaying(touchInProgress);
    platform::SyntheticEvent current(touchEvent);
    PaintRuzuvod();
}

// --- The walk pad
// ----------------------------------------------------------------------------------------------------

void RuzuvodPlayer::DrawPad() {
    if (!WalkByTouch()) return;
    const Vector2 c{PadPosition().x, height - PadPosition().y};
    auto disc = [](Vector2 at, float r, Color colour) {
        Fill({at.x - r, at.y - r, 2 * r, 2 * r}, colour, r);
    };
    disc(c, 77, {0.04f, 0.11f, 0.13f, 0.55f});
    disc(c, 70, {0.92f, 0.84f, 0.67f, 0.56f});
    disc(c, 68, {0.03f, 0.15f, 0.17f, 0.83f});
    for (int i = 0; i < 4; ++i) {
        const float a = static_cast<float>(i) * 1.5707964f;  // below, right, above, left
        disc(c + Vector2{std::sin(a), std::cos(a)} * 54, 4, Paper);
    }
    const bool touched = padId >= 0;
    const Vector2 t{c.x + thumbTravel * thumb.x, c.y - thumbTravel * thumb.y};
    disc(t + Vector2{0, 3}, 26, Shade);
    disc(t, 26, touched ? Paper : Brass);
    disc(t, 22, touched ? Brass : Color{0.928f, 0.645f, 0.337f, 1});
}

// --- Switching touch input
// ------------------------------------------------------------------------------------------

void RuzuvodPlayer::SetTouch(bool active) {
    if (!platform::Application::IsPhone() || active == touchEnabled) return;
    if (active) {
        touchEnabled = true;
        platform::Input::Current().SetTouchEnabled(true);
        platform::Time::SetTargetFrameRate(touchFrameRate);
        FullPhoneView();
        ApplyPhoneInsets();
        platform::Device::SetSleepTimeout(neverSleep);
    } else {
        ReleaseTouch();
        touchEnabled = false;
        insetsDue = -1;
        platform::Input::Current().SetTouchEnabled(false);
        platform::Device::SetSleepTimeout(systemSleep);
    }
}

// --- The phone's full view
// ------------------------------------------------------------------------------------------

void RuzuvodPlayer::FullPhoneView() {
    if (!platform::Application::IsPhone()) return;
    platform::PhoneWindow::RunOnUiThread([] {
        try {
            if (platform::Device::ApiLevel() < fullViewApiLevel) return;
            platform::InsetsController* insets = platform::PhoneWindow::Insets();
            if (!insets) return;
            insets->SetSystemBarsBehavior(barsBySwipe);
            insets->HideSystemBars();
        } catch (const std::exception& e) {
            platform::Log::Warning(std::string("Using the available display area. ") + e.what());
        }
    });
}

void RuzuvodPlayer::ApplyPhoneInsets() {
    insetsDue = platform::Time::RealtimeSinceStartup() + insetsDelaySeconds;
}

// --- Releasing touches
// ------------------------------------------------------------------------------------------------

void RuzuvodPlayer::ReleaseTouch() {
    if (!platform::Application::IsPhone()) return;
    pressStop = 0;
    buttonId = pinchA = pinchB = padId = lookId = -1;
    if (walk) walk->SetWindowMove({});
    watchDragging = false;
    foldSliding = false;
    thumb = {};
    pulling = false;
    ReleaseStillPointer();
    if (rehearsing) {
        gripDrag = false;
        gripGoal = samplePosition;
    }
}

}  // namespace devezer
