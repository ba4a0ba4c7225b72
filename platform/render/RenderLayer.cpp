#include "platform/render/RenderLayer.h"

#include <stdexcept>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/engine/sdl/SdlWindow.h"
#include "platform/io/Png.h"
#include "platform/render/Graphics.h"
#include "platform/render/gles/GlesBackend.h"
#include "platform/render/null/NullBackend.h"

namespace platform {

RenderLayer::~RenderLayer() { Stop(); }

void RenderLayer::Start(Engine& e) {
    engine = &e;
    const EngineOptions& o = e.Options();
    if (choice == RenderBackendChoice::Null) {
        Graphics::Start(std::make_unique<NullBackend>(o.width, o.height));
    } else {
        window = e.FindLayer<SdlWindow>();
        GlesOptions g;
        g.width = o.width;
        g.height = o.height;
        if (window && window->NativeWindow()) {
            g.window = window->NativeWindow();
            g.width = window->PixelWidth();
            g.height = window->PixelHeight();
        }
        // Throws with the reason; the engine reports it and does not run.
        Graphics::Start(CreateGlesBackend(g));
    }
    started = true;
    frames = 0;
    shotTaken = false;
    // Without a frame number the screenshot is of the last frame: the final one of a counted
    // run, else the one shown when the run stops.
    shotFrame = o.screenshot.empty()
                    ? -2
                    : (o.screenshotFrame >= 0 ? o.screenshotFrame : (o.frames > 0 ? o.frames - 1 : -1));
}

void RenderLayer::BeginFrame() {}

void RenderLayer::Render(Scene&) {
    if (started && drawing) Graphics::RenderCameras();
}

void RenderLayer::SubmitOverlay(const OverlayBatch& batch) { Graphics::SubmitOverlay(batch); }

void RenderLayer::EndFrame() {
    if (!started) return;
    if (!drawing) {
        Graphics::DiscardOverlays();
        return;
    }
    Graphics::EndFrame();
    if (!shotTaken && shotFrame == frames) WriteScreenshot();
    ++frames;
}

void RenderLayer::WriteScreenshot() {
    shotTaken = true;
    const auto& file = engine->Options().screenshot;
    std::string error;
    if (frames == 0 && Graphics::FrameCount() == 0) error = "no frame was rendered";
    if (error.empty() && WritePng(file, Graphics::ReadScreen(), &error)) return;
    Log::Error("The screenshot " + file.string() + " could not be written: " + error);
    Application::RequestQuit(1);
}

void RenderLayer::Stop() {
    if (!started) return;
    if (!shotTaken && shotFrame == -1) WriteScreenshot();
    if (!shotTaken && shotFrame >= 0)
        Log::Error("The screenshot " + engine->Options().screenshot.string() +
                   " was not written: the run ended after " + std::to_string(frames) +
                   " frames, before frame " + std::to_string(shotFrame));
    Graphics::Stop();
    started = false;
    window = nullptr;
}

}  // namespace platform
