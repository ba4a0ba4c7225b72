#pragma once
// The engine: the frame loop with every layer of the platform plugged in (window and input,
// rendering, interface, audio, physics), in a window or headless.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/FrameLoop.h"
#include "platform/input/Input.h"
#include "platform/io/Preferences.h"

namespace platform {

struct EngineOptions {
    bool headless = false;
    int frames = -1;                  // stop after this many frames; -1 runs until asked to stop
    bool phone = false;
    int width = 1280, height = 720;
    std::filesystem::path assets;     // hand-made assets
    std::filesystem::path generated;  // generated assets
    std::filesystem::path preferences;  // empty: the user's configuration folder
    std::string title = "Devezer";
    std::string scene;                // the scene's resource path
    std::filesystem::path screenshot; // written after frame `screenshotFrame` when set
    int screenshotFrame = -1;         // -1: the last frame
};

class Engine;

// One part of the platform taking part in every frame. Layers start in the order they were
// added and stop in reverse.
class EngineLayer {
public:
    virtual ~EngineLayer() = default;
    virtual const char* Name() const = 0;
    virtual void Start(Engine& engine) {}
    // Before the frame's input is taken: gather device events.
    virtual void Poll() {}
    virtual void BeginFrame() {}
    virtual void Render(Scene& scene) {}
    virtual void Gui(Scene& scene) {}
    virtual void EndFrame() {}
    // A scene was built, at the start and at every reload, before its first frame.
    virtual void SceneLoaded(Scene& scene) {}
    virtual void Stop() {}
};

class Engine {
public:
    explicit Engine(EngineOptions options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EngineOptions& Options() const { return options; }
    void AddLayer(std::unique_ptr<EngineLayer> layer);
    template <class T>
    T* FindLayer() const {
        for (const auto& l : layers)
            if (auto* t = dynamic_cast<T*>(l.get())) return t;
        return nullptr;
    }
    void SetSceneBuilder(FrameLoop::SceneBuilder builder);

    // Starts the layers and loads the scene; throws with the message when that fails.
    void Start();
    void RunFrame();
    // Runs frames until the frame count is reached or quitting is requested; the exit code.
    int Run();
    void Stop();

    FrameLoop& Loop() { return *loop; }
    InputState& GetInput() { return input; }
    PreferenceStore& GetPreferences() { return *preferences; }

private:
    EngineOptions options;
    InputState input;
    std::unique_ptr<PreferenceStore> preferences;
    std::vector<std::unique_ptr<EngineLayer>> layers;
    FrameLoop::SceneBuilder builder;
    std::unique_ptr<FrameLoop> loop;
    bool started = false;
    double lastTick = 0;
};

}  // namespace platform
