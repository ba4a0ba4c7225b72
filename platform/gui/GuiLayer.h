#pragma once
// The interface layer of the engine. After the 3D frame it turns the frame's input into GUI
// events and, for each, makes it current and runs the scene's GUI phase (every component's
// OnGui); it ends with one repaint, whose drawing becomes the frame's overlay.
#include <functional>
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/gui/Gui.h"

namespace platform {

class GuiLayer final : public EngineLayer {
public:
    GuiLayer();
    ~GuiLayer() override;

    const char* Name() const override { return "gui"; }
    void Start(Engine& engine) override;
    void Gui(Scene& scene) override;
    void Stop() override;

    GuiContext& Context() { return context; }
    // The overlay the last repaint drew.
    const OverlayBatch& Overlay() const { return context.Overlay(); }
    // Receives every frame's overlay once it is painted (the renderer draws it on the frame).
    void SetOverlaySink(std::function<void(const OverlayBatch&)> sink) { overlaySink = std::move(sink); }

    // One frame of GUI events from the given input, without an engine (tests, tools).
    void RunEvents(Scene& scene, const InputState& input, float screenHeight);

private:
    Engine* engine = nullptr;
    GuiContext context;
    Vector2 pointer{};        // screen pixels, top-left origin
    unsigned heldButtons = 0;
    std::function<void(const OverlayBatch&)> overlaySink;
};

}  // namespace platform
