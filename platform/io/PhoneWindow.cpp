#include "platform/io/PhoneWindow.h"

namespace platform {

namespace {
struct WindowState {
    InsetsController* insets = nullptr;
};
WindowState& State() {
    static WindowState s;
    return s;
}
}  // namespace

// No backend of this build has a separate user-interface thread.
void PhoneWindow::RunOnUiThread(const std::function<void()>& task) {
    if (task) task();
}

InsetsController* PhoneWindow::Insets() { return State().insets; }
void PhoneWindow::Use(InsetsController* insets) { State().insets = insets; }

}  // namespace platform
