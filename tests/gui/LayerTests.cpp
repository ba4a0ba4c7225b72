// The layer in a running engine: the repaint's overlay reaches the renderer, with the glyph
// atlas in the renderer's 8-bit textures.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/core/Scene.h"
#include "platform/gui/Font.h"
#include "platform/gui/GlyphAtlas.h"
#include "platform/gui/GuiLayer.h"
#include "platform/render/Graphics.h"
#include "platform/render/Texture.h"
#include "platform/render/null/NullBackend.h"
#include "tests/TempFolder.h"

using namespace platform;

namespace {
class Caption final : public Component {
public:
    void Awake() override { font = Font::Load("Study/BayitText"); }
    void OnGui() override {
        Gui::DrawRect({10, 10, 200, 40}, {1, 0.974f, 0.912f, 1}, 8);
        Gui::Label({20, 10, 180, 40}, "Modeh Ani", {.font = font.get(), .fontSize = 20, .alignment = TextAlign::MiddleLeft});
    }
    std::unique_ptr<Font> font;
};
}  // namespace

TEST(GuiLayerInEngine, TheRepaintsOverlayReachesTheRendererWithTheAtlasInItsTextures) {
    EngineOptions options;
    options.headless = true;
    options.generated = DEVEZER_GENERATED_DIR;
    const devezer::testing::TempFolder folder("gui-layer");
    options.preferences = folder / "preferences.json";
    Engine engine(options);
    engine.AddLayer(std::make_unique<GuiLayer>());
    engine.SetSceneBuilder([](Scene& scene) { scene.CreateObject("card")->AddComponent<Caption>(); });
    Graphics::Start(std::make_unique<NullBackend>(320, 200));
    engine.Start();
    engine.RunFrame();
    Graphics::EndFrame();

    GuiLayer* layer = engine.FindLayer<GuiLayer>();
    ASSERT_NE(layer, nullptr);
    const OverlayBatch& overlay = layer->Overlay();
    ASSERT_EQ(overlay.commands.size(), 2u);  // the fill, then the glyphs
    const auto* atlas = dynamic_cast<const Texture2D*>(overlay.commands[1].texture);
    ASSERT_NE(atlas, nullptr);
    EXPECT_TRUE(overlay.commands[1].alphaOnly);
    EXPECT_EQ(atlas->Format(), TextureFormat::R8);
    // The texture holds the atlas page byte for byte, row for row.
    const AtlasPage& page = layer->Context().Atlas().Page(0);
    ASSERT_EQ(page.texture, atlas);
    const auto texels = atlas->PixelData();
    ASSERT_EQ(texels.size(), page.pixels.size());
    EXPECT_TRUE(std::equal(texels.begin(), texels.end(), page.pixels.begin()));

    std::vector<std::string> drawn;
    for (const NullEvent& e : NullBackend::Running()->Events())
        if (e.kind == "overlay") drawn.push_back(e.what);
    EXPECT_EQ(drawn, (std::vector<std::string>{"", "Interface glyphs"}));
    engine.Stop();
    Graphics::Stop();
    std::filesystem::remove(options.preferences);
}

// A new scene is painted once before its first frame, unseen, so that frame finds its glyphs.
TEST(GuiLayerInEngine, ANewSceneFindsItsGlyphsReadyOnItsFirstFrame) {
    EngineOptions options;
    options.headless = true;
    options.generated = DEVEZER_GENERATED_DIR;
    const devezer::testing::TempFolder folder("gui-layer");
    options.preferences = folder / "preferences.json";
    Engine engine(options);
    engine.AddLayer(std::make_unique<GuiLayer>());
    engine.SetSceneBuilder([](Scene& scene) { scene.CreateObject("card")->AddComponent<Caption>(); });
    Graphics::Start(std::make_unique<NullBackend>(320, 200));
    engine.Start();
    GuiLayer* layer = engine.FindLayer<GuiLayer>();
    ASSERT_NE(layer, nullptr);
    const int prepared = layer->Context().Atlas().GlyphCount();
    EXPECT_GT(prepared, 5) << "the letters of the caption, before any frame";
    engine.RunFrame();
    Graphics::EndFrame();
    EXPECT_EQ(layer->Context().Atlas().GlyphCount(), prepared) << "the first frame rasterises nothing new";
    EXPECT_EQ(layer->Overlay().commands.size(), 2u) << "and draws as before";
    engine.Stop();
    Graphics::Stop();
    std::filesystem::remove(options.preferences);
}
