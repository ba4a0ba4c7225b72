// Touch input and the phone display: the switch of touch input, the phone's full view and its
// delayed repeat, and the release of every touch role.
//
// Sections: switching touch input; the phone's full view; releasing touches.
#include <exception>
#include <string>

#include "character/BedroomWalk.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/io/Device.h"
#include "platform/io/PhoneWindow.h"

namespace devezer {

namespace {
constexpr int touchFrameRate = 30;
constexpr double insetsDelaySeconds = 1.7;  // real time, after touch input starts
constexpr int neverSleep = -1, systemSleep = -2;
constexpr int fullViewApiLevel = 30;  // the first Android level with an insets controller
constexpr int barsBySwipe = 2;        // hidden bars return for a moment after a swipe
}  // namespace

// --- Switching touch input ------------------------------------------------------------------------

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

// --- The phone's full view --------------------------------------------------------------------------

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

// --- Releasing touches --------------------------------------------------------------------------------

void RuzuvodPlayer::ReleaseTouch() {
    if (!platform::Application::IsPhone()) return;
    pressStop = 0;
    buttonId = pinchA = pinchB = padId = lookId = -1;
    if (walk) walk->SetWindowMove({});
    watchDragging = false;
    foldSliding = false;
    thumb = {};
    pulling = false;
    if (rehearsing) {
        gripDrag = false;
        gripGoal = samplePosition;
    }
}

}  // namespace devezer
