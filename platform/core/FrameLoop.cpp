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

int FrameLoop::HookIndex(const std::string& name) const {
    for (std::size_t i = 0; i < hooks.size() && i < FrameTimings::MaxHooks; ++i)
        if (hooks[i].name == name) return static_cast<int>(i);
    return -1;
}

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
    double threadMark = measureThread ? Time::ThreadSeconds() : 0;
    auto lap = [&](double FrameTimings::*part) {
        const Steady::time_point now = Steady::now();
        timings.*part = std::chrono::duration<double>(now - mark).count();
        mark = now;
        if (!measureThread) return;
        const double thread = Time::ThreadSeconds();
        threadTimings.*part = thread - threadMark;
        threadMark = thread;
    };
    timings = {};
    threadTimings = {};
    Time::Use(&clock);
    clock.Advance(realSeconds);
    for (auto& h : hooks)
        if (h.beginFrame) h.beginFrame();
    lap(&FrameTimings::begin);
    if (scene) {
        scene->RunPhase(Phase::Update);
        lap(&FrameTimings::update);
        scene->RunPhase(Phase::LateUpdate);
        lap(&FrameTimings::late);
        for (auto& h : hooks)
            if (h.render) h.render(*scene);
        lap(&FrameTimings::render);
        for (auto& h : hooks)
            if (h.gui) h.gui(*scene);
        lap(&FrameTimings::gui);
        scene->EndFrame();
        lap(&FrameTimings::destroy);
    }
    // Each hook's end of frame on its own, so that presenting is told from the rest.
    double endWall = 0, endThread = 0;
    for (std::size_t i = 0; i < hooks.size(); ++i) {
        if (hooks[i].endFrame) hooks[i].endFrame();
        lap(&FrameTimings::end);
        endWall += timings.end;
        endThread += threadTimings.end;
        if (i < FrameTimings::MaxHooks) {
            timings.ends[i] = timings.end;
            threadTimings.ends[i] = threadTimings.end;
        }
    }
    timings.end = endWall;
    threadTimings.end = endThread;
    if (Application::TakeReloadRequest()) Load();
}

}  // namespace platform
