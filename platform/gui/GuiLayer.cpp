#include "platform/gui/GuiLayer.h"

#include <map>

#include "platform/core/Scene.h"
#include "platform/gui/GlyphAtlas.h"
#include "platform/io/Device.h"
#include "platform/render/Graphics.h"
#include "platform/render/Texture.h"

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
// Atlas pages as the renderer's 8-bit textures. Page rows go in as they are, so row y of a page
// is texture row y and the page's own texture coordinates (v = row / height) address it.
class AtlasTextures final : public GuiTextureHost {
public:
    const Texture* CreateAlphaTexture(int width, int height) override {
        auto texture = std::make_unique<Texture2D>(width, height, TextureFormat::R8, false, true);
        texture->SetName("Interface glyphs");
        texture->SetFilterMode(FilterMode::Bilinear);
        texture->SetWrapMode(WrapMode::Clamp);
        const Texture* key = texture.get();
        pages[key] = std::move(texture);
        return key;
    }
    void UpdateAlphaTexture(const Texture* texture, RectInt rect, const std::uint8_t* pixels, int stride) override {
        auto it = pages.find(texture);
        if (it == pages.end() || rect.width <= 0 || rect.height <= 0) return;
        region.resize(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height));
        for (int row = 0; row < rect.height; ++row)
            std::copy(pixels + static_cast<std::ptrdiff_t>(row) * stride,
                      pixels + static_cast<std::ptrdiff_t>(row) * stride + rect.width,
                      region.begin() + static_cast<std::ptrdiff_t>(row) * rect.width);
        it->second->SetRegion(rect.x, rect.y, rect.width, rect.height, region);
    }
    void DestroyTexture(const Texture* texture) override { pages.erase(texture); }

private:
    std::map<const Texture*, std::unique_ptr<Texture2D>> pages;
    std::vector<std::uint8_t> region;
};
}  // namespace

GuiLayer::GuiLayer() : textures(std::make_unique<AtlasTextures>()) { context.SetTextureHost(textures.get()); }
GuiLayer::~GuiLayer() = default;

void GuiLayer::Start(Engine& e) { engine = &e; }

void GuiLayer::Stop() { engine = nullptr; }

void GuiLayer::Gui(Scene& scene) {
    if (!engine) return;
    const auto begun = std::chrono::steady_clock::now();
    // Mid-frame the loop's timings hold this frame's phases so far.
    const FrameTimings& frame = engine->Loop().LastTimings();
    const double before = frame.update + frame.late;
    RunEvents(scene, engine->GetInput(), static_cast<float>(Device::ScreenHeight()));
    // Without a running renderer nothing would ever draw (and empty) the queue.
    if (Graphics::IsStarted()) Graphics::SubmitOverlay(context.Overlay());
    if (sceneFresh) {
        sceneFresh = false;
    } else {
        if (context.RehearsalWanted() &&
            before + std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count() <
                RehearsalBudget)
            Rehearse(scene);
        PrepareAhead(before, begun);
    }
}

void GuiLayer::Rehearse(Scene& scene) {
    context.TakeRehearsalRequest();  // a component with more to rehearse asks again
    FrameScope scope(context);
    GuiRecorder* recorder = context.Recorder();
    context.SetRecorder(nullptr);
    context.SetRehearsing(true);
    GuiEvent repaint;
    repaint.type = GuiEventType::Repaint;
    repaint.screenPosition = {-1e6f, -1e6f};  // over nothing: no hover is painted or kept
    context.BeginEvent(repaint);
    scene.RunPhase(Phase::Gui);
    context.EndEvent();
    context.SetRehearsing(false);
    context.SetRecorder(recorder);
}

void GuiLayer::PrepareAhead(double spentBefore, std::chrono::steady_clock::time_point begun) {
    GlyphAtlas& atlas = context.Atlas();
    while (atlas.AheadCount() > 0) {
        const double spent = spentBefore + std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        if (spent > AheadBudget || !atlas.PrepareAhead()) break;
    }
}

void GuiLayer::SceneLoaded(Scene& scene) {
    if (!engine) return;
    sceneFresh = true;
    FrameScope scope(context);
    context.BeginFrame();
    GuiEvent repaint;
    repaint.type = GuiEventType::Repaint;
    repaint.screenPosition = pointer;
    context.BeginEvent(repaint);
    scene.RunPhase(Phase::Gui);
    context.EndEvent();
    // What the scene expects to show next is rehearsed too, and the glyphs queued so far are
    // rendered while this stays short, so the frames right after the first need few of their own.
    const auto begun = std::chrono::steady_clock::now();
    auto spent = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count(); };
    for (int i = 0; i < LoadRehearsals && context.RehearsalWanted() && spent() < LoadPreparation; ++i)
        Rehearse(scene);
    while (spent() < LoadPreparation && context.Atlas().PrepareAhead()) {
    }
    context.EndFrame();  // the atlas pages go up now; the drawing itself is dropped by the next frame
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
