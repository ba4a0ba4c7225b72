#include "platform/core/FrameLoop.h"

#include <chrono>

#include "platform/core/Application.h"

namespace platform {

FrameLoop::FrameLoop(SceneBuilder sceneBuilder) : builder(std::move(sceneBuilder)) { Time::Use(&clock); }

FrameLoop::~FrameLoop() {
    Unload();
    if (&Time::Current() == &clock) Time::Use(nullptr);
}

void FrameLoop::AddHooks(FrameHooks h) { hooks.push_back(std::move(h)); }

void FrameLoop::Load() {
    Unload();
    auto fresh = std::make_unique<Scene>(Application::ScenePath().empty() ? "Scene" : Application::ScenePath());
    scene = std::move(fresh);
    try {
        if (builder) builder(*scene);
    } catch (...) {
        scene.reset();
        throw;
    }
    for (auto& h : hooks)
        if (h.loaded) h.loaded(*scene);
}

void FrameLoop::Unload() { scene.reset(); }

void FrameLoop::RunFrame(double realSeconds) {
    using Steady = std::chrono::steady_clock;
    Steady::time_point mark = Steady::now();
    auto lap = [&mark](double& into) {
        const Steady::time_point now = Steady::now();
        into = std::chrono::duration<double>(now - mark).count();
        mark = now;
    };
    timings = {};
    Time::Use(&clock);
    clock.Advance(realSeconds);
    for (auto& h : hooks)
        if (h.beginFrame) h.beginFrame();
    lap(timings.begin);
    if (scene) {
        scene->RunPhase(Phase::Update);
        lap(timings.update);
        scene->RunPhase(Phase::LateUpdate);
        lap(timings.late);
        for (auto& h : hooks)
            if (h.render) h.render(*scene);
        lap(timings.render);
        for (auto& h : hooks)
            if (h.gui) h.gui(*scene);
        lap(timings.gui);
        scene->EndFrame();
        lap(timings.destroy);
    }
    for (auto& h : hooks)
        if (h.endFrame) h.endFrame();
    lap(timings.end);
    if (Application::TakeReloadRequest()) Load();
}

}  // namespace platform
