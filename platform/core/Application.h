#pragma once
// Application state shared by the engine layer and the game: quitting, focus and pause,
// reloading the scene, the phone mode.
#include <string>

namespace platform {

class Application {
public:
    static bool IsPhone();              // phone layouts and touch paths (--phone on desktops)
    static void SetPhone(bool phone);
    // Runs without a window (headless frames, tests): nothing waits for a player's first
    // choice. True until a runner that opens a window says otherwise.
    static bool IsBatchMode();
    static void SetBatchMode(bool batch);
    static bool HasFocus();
    static bool IsPaused();
    static const std::string& Version();
    static const std::string& ScenePath();

    static void RequestQuit(int exitCode = 0);
    static bool QuitRequested();
    static int ExitCode();
    // The runner reloads the active scene at the end of this frame.
    static void ReloadScene();
    static bool TakeReloadRequest();

    // Set by the runner.
    static void SetFocus(bool focus);
    static void SetPaused(bool paused);
    static void SetScenePath(std::string path);
    static void Reset();
};

}  // namespace platform
