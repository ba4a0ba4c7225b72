#include "platform/core/FrameLoop.h"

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
}

void FrameLoop::Unload() { scene.reset(); }

void FrameLoop::RunFrame(double realSeconds) {
    Time::Use(&clock);
    clock.Advance(realSeconds);
    for (auto& h : hooks)
        if (h.beginFrame) h.beginFrame();
    if (scene) {
        scene->RunPhase(Phase::Update);
        scene->RunPhase(Phase::LateUpdate);
        for (auto& h : hooks)
            if (h.render) h.render(*scene);
        for (auto& h : hooks)
            if (h.gui) h.gui(*scene);
        scene->EndFrame();
    }
    for (auto& h : hooks)
        if (h.endFrame) h.endFrame();
    if (Application::TakeReloadRequest()) Load();
}

}  // namespace platform
