#include "platform/gui/GuiLayer.h"

#include "platform/core/Scene.h"
#include "platform/io/Device.h"

namespace platform {

namespace {
// Keeps the context current for a frame and ends an event even when a component throws.
class FrameScope {
public:
    explicit FrameScope(GuiContext& c) : context(c), previous(GuiContext::Current()) { GuiContext::MakeCurrent(&c); }
    ~FrameScope() {
        context.EndEvent();
        GuiContext::MakeCurrent(previous);
    }

private:
    GuiContext& context;
    GuiContext* previous;
};
}  // namespace

GuiLayer::GuiLayer() = default;
GuiLayer::~GuiLayer() = default;

void GuiLayer::Start(Engine& e) { engine = &e; }

void GuiLayer::Stop() { engine = nullptr; }

void GuiLayer::Gui(Scene& scene) {
    if (!engine) return;
    RunEvents(scene, engine->GetInput(), static_cast<float>(Device::ScreenHeight()));
    if (overlaySink) overlaySink(context.Overlay());
}

void GuiLayer::RunEvents(Scene& scene, const InputState& input, float screenHeight) {
    FrameScope scope(context);
    context.BeginFrame();
    std::vector<GuiEvent> events = BuildGuiEvents(input.Events(), screenHeight, pointer, heldButtons);
    for (GuiEvent& e : events) {
        context.BeginEvent(e);
        scene.RunPhase(Phase::Gui);
        context.EndEvent();
    }
    // The device's own view of the buttons wins: a release lost with the focus frees them.
    heldButtons = 0;
    for (int b = 0; b < 8; ++b)
        if (input.GetMouseButton(b)) heldButtons |= 1u << b;
    pointer = {input.MousePosition().x, screenHeight - input.MousePosition().y};

    GuiEvent repaint;
    repaint.type = GuiEventType::Repaint;
    repaint.screenPosition = pointer;
    context.BeginEvent(repaint);
    scene.RunPhase(Phase::Gui);
    context.EndEvent();
    context.EndFrame();
}

}  // namespace platform
