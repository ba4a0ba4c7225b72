#include "platform/core/Application.h"

#ifndef DEVEZER_VERSION
#define DEVEZER_VERSION "0.1.0"
#endif

namespace platform {

namespace {
struct AppState {
    bool phone = false;
    bool batch = true;
    bool focus = true;
    bool paused = false;
    bool quit = false;
    int exitCode = 0;
    bool reload = false;
    std::string scenePath;
};
AppState& State() {
    static AppState s;
    return s;
}
}  // namespace

bool Application::IsPhone() { return State().phone; }
void Application::SetPhone(bool phone) { State().phone = phone; }
bool Application::IsBatchMode() { return State().batch; }
void Application::SetBatchMode(bool batch) { State().batch = batch; }
bool Application::HasFocus() { return State().focus; }
bool Application::IsPaused() { return State().paused; }
const std::string& Application::Version() {
    static const std::string version = DEVEZER_VERSION;
    return version;
}
const std::string& Application::ScenePath() { return State().scenePath; }
void Application::RequestQuit(int exitCode) {
    State().quit = true;
    State().exitCode = exitCode;
}
bool Application::QuitRequested() { return State().quit; }
int Application::ExitCode() { return State().exitCode; }
void Application::ReloadScene() { State().reload = true; }
bool Application::TakeReloadRequest() {
    const bool r = State().reload;
    State().reload = false;
    return r;
}
void Application::SetFocus(bool focus) { State().focus = focus; }
void Application::SetPaused(bool paused) { State().paused = paused; }
void Application::SetScenePath(std::string path) { State().scenePath = std::move(path); }
void Application::Reset() { State() = AppState{}; }

}  // namespace platform
