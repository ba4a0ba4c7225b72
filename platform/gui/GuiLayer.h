#pragma once
// The interface layer of the engine. After the 3D frame it turns the frame's input into GUI
// events and, for each, makes it current and runs the scene's GUI phase (every component's
// OnGui); it ends with one repaint, whose drawing becomes the frame's overlay, handed to the
// renderer. The glyph atlas lives in 8-bit textures of the renderer.
#include <chrono>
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
    // Paints one repaint of the new scene that is never shown, so the glyphs, shaped lines and
    // layouts of its first frame are ready before that frame; then rehearses what comes next and
    // renders queued glyphs for a few milliseconds.
    void SceneLoaded(Scene& scene) override;
    void Stop() override;

    GuiContext& Context() { return context; }
    // The overlay the last repaint drew.
    const OverlayBatch& Overlay() const { return context.Overlay(); }

    // One frame of GUI events from the given input, without an engine (tests, tools).
    void RunEvents(Scene& scene, const InputState& input, float screenHeight);

    // After a frame's repaint the atlas renders glyphs queued ahead while the game's own code
    // of the frame (its updates, posing and this interface, by the wall clock) stays under
    // this, seconds; never in the first frame of a scene, which its unseen repaint prepared.
    static constexpr double AheadBudget = 0.45e-3;
    // Before that, when a component asked for it (Gui::RequestRehearsal) and the frame's own code
    // so far stays under this (seconds, never in the first frame of a scene), the scene's GUI
    // phase runs once more in a rehearsal (Gui::Rehearsing): components paint what they expect to
    // show next, unseen, so its lines are shaped and its glyphs queued ahead.
    static constexpr double RehearsalBudget = 0.3e-3;
    // After a scene's unseen repaint: this many rehearsals, then glyphs rendered ahead, while
    // the whole stays under LoadPreparation seconds.
    static constexpr int LoadRehearsals = 3;
    static constexpr double LoadPreparation = 6e-3;

private:
    void PrepareAhead(double spentBefore, std::chrono::steady_clock::time_point begun);
    void Rehearse(Scene& scene);

    Engine* engine = nullptr;
    std::unique_ptr<GuiTextureHost> textures;  // declared first: the atlas releases into it
    GuiContext context;
    Vector2 pointer{};        // screen pixels, top-left origin
    unsigned heldButtons = 0;
    bool sceneFresh = true;   // the next frame is the first of its scene
};

}  // namespace platform
