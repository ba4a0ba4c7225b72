#pragma once
// The engine layer that renders: it starts the graphics device (on the window when there is one,
// else a headless frame; or the CPU-only null backend), renders every enabled camera of the
// scene each frame, draws the 2D overlay on top, shows the frame, and writes the screenshot the
// options ask for.
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/render/Overlay.h"

namespace platform {

class SdlWindow;

enum class RenderBackendChoice { Automatic, Null };

class RenderLayer final : public EngineLayer {
public:
    explicit RenderLayer(RenderBackendChoice choice = RenderBackendChoice::Automatic) : choice(choice) {}
    ~RenderLayer() override;

    const char* Name() const override { return "render"; }
    // Throws std::runtime_error("The graphics device could not be started: ...") on failure.
    void Start(Engine& engine) override;
    void BeginFrame() override;
    void Render(Scene& scene) override;
    void EndFrame() override;
    void Stop() override;

    // The overlay of this frame (the same as Graphics::SubmitOverlay).
    void SubmitOverlay(const OverlayBatch& batch);
    int FramesRendered() const { return frames; }
    // While off, frames run without drawing: no camera renders and the overlay is dropped
    // (for headless runs that only look at some frames). On by default.
    void SetDrawing(bool on) { drawing = on; }
    bool Drawing() const { return drawing; }

private:
    void WriteScreenshot();
    RenderBackendChoice choice;
    Engine* engine = nullptr;
    SdlWindow* window = nullptr;
    bool started = false;
    int frames = 0;
    int shotFrame = -1;
    bool shotTaken = false;
    bool drawing = true;
};

}  // namespace platform
