#pragma once
// The phone's window: its system bars (status and navigation bar) and the user-interface
// thread that may change them. A desktop, also in the phone mode, has no system bars, so it
// has no insets controller and nothing of the screen is taken from the game. A phone backend
// (or a test) installs its window's insets controller with Use.
#include <functional>

namespace platform {

// What the window's insets controller does for the game (a phone OS gives one from Android
// API level 30 on).
class InsetsController {
public:
    virtual ~InsetsController() = default;
    // How hidden bars return: 2 shows them for a moment after a swipe from the screen's edge.
    virtual void SetSystemBarsBehavior(int behavior) = 0;
    // Hides the status and navigation bars.
    virtual void HideSystemBars() = 0;
};

class PhoneWindow {
public:
    // Runs task on the platform's user-interface thread, or at once on the calling thread where
    // there is none (every desktop). The task may only call the platform, never game state.
    static void RunOnUiThread(const std::function<void()>& task);
    // The current window's insets controller; none without a phone window.
    static InsetsController* Insets();
    // Installs the window's insets controller (not owned; nullptr removes it).
    static void Use(InsetsController* insets);
};

}  // namespace platform
