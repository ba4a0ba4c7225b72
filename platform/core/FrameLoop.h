#pragma once
// The frame loop and its phases. Each frame:
//   1. the clock advances;
//   2. every layer's BeginFrame (window events, input polling, audio clock);
//   3. the update phase, then the after-frame (late) update phase of the scene;
//   4. every layer's Render;
//   5. every layer's Gui (the GUI layer runs the scene's GUI phase once per event);
//   6. deferred destruction;
//   7. every layer's EndFrame (present, read-back);
//   8. a requested scene reload.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace platform {

struct FrameHooks {
    std::string name;
    std::function<void()> beginFrame;
    std::function<void(Scene&)> render;
    std::function<void(Scene&)> gui;
    std::function<void()> endFrame;
    std::function<void(Scene&)> loaded;  // a scene was built (at Load and every reload)
};

// Wall-clock seconds of each part of the last frame.
struct FrameTimings {
    double begin = 0;    // the clock and every layer's BeginFrame
    double update = 0;   // the scene's update phase
    double late = 0;     // the after-frame update phase
    double render = 0;   // every layer's Render
    double gui = 0;      // every layer's Gui (the scene's GUI phase per event)
    double destroy = 0;  // deferred destruction
    double end = 0;      // every layer's EndFrame
    // The EndFrame of each hook in the order they were added (the first MaxHooks of them).
    static constexpr int MaxHooks = 8;
    std::array<double, MaxHooks> ends{};
};

class FrameLoop {
public:
    // builder fills a fresh scene; it runs at Load and at every reload, and may throw.
    using SceneBuilder = std::function<void(Scene&)>;

    explicit FrameLoop(SceneBuilder builder);
    ~FrameLoop();

    void AddHooks(FrameHooks hooks);
    // The index of the hooks of that name in FrameTimings::ends, or -1.
    int HookIndex(const std::string& name) const;
    // Creates the scene and builds it, then tells every hook that it is loaded. An exception
    // from the builder leaves no scene behind and is passed on.
    void Load();
    void RunFrame(double realSeconds);
    // Destroys the scene now (every OnDisable and OnDestroy runs).
    void Unload();

    bool HasScene() const { return scene != nullptr; }
    Scene& GetScene() { return *scene; }
    Clock& GetClock() { return clock; }
    // The wall-clock seconds of each part of the last frame; while a frame runs, of its parts
    // so far (the rest still zero).
    const FrameTimings& LastTimings() const { return timings; }
    // With on, every frame also records this thread's processor seconds in each of its parts
    // (a frame the system preempted does not count as slow); off by default, as it asks the
    // system for the time at every part.
    void MeasureThreadTime(bool on) { measureThread = on; }
    // This thread's processor seconds in each part of the last frame; zero unless measured.
    const FrameTimings& LastThreadTimings() const { return threadTimings; }

private:
    SceneBuilder builder;
    std::vector<FrameHooks> hooks;
    std::unique_ptr<Scene> scene;
    Clock clock;
    FrameTimings timings;
    FrameTimings threadTimings;
    bool measureThread = false;
};

}  // namespace platform
