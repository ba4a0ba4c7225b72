// The interface on a real frame (OpenGL ES on Mesa's software rasteriser on CI), judged by
// regions: fills with rounded corners, glyphs from the 8-bit atlas standing upright, and a
// texture's uv rect the right way up.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/core/Scene.h"
#include "platform/gui/Font.h"
#include "platform/gui/GuiLayer.h"
#include "platform/io/Resources.h"
#include "platform/render/Graphics.h"
#include "platform/render/Texture.h"
#include "platform/render/gles/GlesBackend.h"

using namespace platform;

namespace {

constexpr int kWidth = 200, kHeight = 120;

class Painter final : public Component {
public:
    explicit Painter(std::function<void()> f) : paint(std::move(f)) {}
    void OnGui() override {
        if (Gui::IsRepaint()) paint();
    }
    std::function<void()> paint;
};

Color32 At(const Image& image, int x, int y) {
    const std::uint8_t* p = &image.rgba[static_cast<std::size_t>((y * image.width + x) * 4)];
    return {p[0], p[1], p[2], p[3]};
}

// Pixels of a row band brighter than the black ground.
int Lit(const Image& image, int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (At(image, x, y).r > 128) ++n;
    return n;
}

}  // namespace

TEST(GuiFrame, PanelsTextAndTexturesLandOnTheFrameUpright) {
    Resources::SetRoots({DEVEZER_GENERATED_DIR});
    Graphics::Start(CreateGlesBackend({.window = nullptr, .width = kWidth, .height = kHeight}));
    auto font = Font::Load("Study/BayitBold");
    ASSERT_TRUE(font);
    // Red over blue: rows are stored bottom first, so the red rows are the top of the picture.
    Texture2D picture(4, 4, TextureFormat::RGBA8, false, true);
    std::vector<Color32> texels(16, Color32{0, 0, 255, 255});
    for (int i = 8; i < 16; ++i) texels[static_cast<std::size_t>(i)] = {255, 0, 0, 255};
    picture.SetPixels32(texels);
    picture.SetFilterMode(FilterMode::Point);
    picture.Apply(false);

    Scene scene;
    scene.CreateObject("painter")->AddComponent<Painter>([&] {
        Gui::DrawRect({10, 10, 80, 60}, Color::White(), 16);
        Gui::Label({110, 10, 80, 100}, "T",
                   {.font = font.get(), .fontSize = 90, .alignment = TextAlign::MiddleCenter, .textColor = Color::White()});
        Gui::DrawTexture({10, 80, 40, 30}, &picture);
    });
    InputState input;
    input.BeginFrame();
    GuiLayer layer;
    layer.RunEvents(scene, input, kHeight);
    Graphics::RenderCameras();
    Graphics::SubmitOverlay(layer.Overlay());
    Graphics::EndFrame();
    const Image frame = Graphics::ReadScreen();
    if (const char* out = std::getenv("DEVEZER_GUI_STILL")) WritePng(out, frame);

    // The panel: filled in the middle, rounded away at the corner.
    EXPECT_GT(At(frame, 50, 40).r, 250);
    EXPECT_LT(At(frame, 11, 11).r, 10);
    EXPECT_GT(At(frame, 11, 40).r, 200) << "the straight edge is not rounded";
    // The letter T: a wide bar over a narrow stem (measured halfway down, above the serifs of
    // its foot), so glyphs are not upside down.
    int top = -1, bottom = -1;
    for (int y = 0; y < kHeight; ++y)
        if (Lit(frame, 110, 190, y, y + 1) > 0) {
            if (top < 0) top = y;
            bottom = y;
        }
    ASSERT_GT(bottom - top, 40);
    const int bar = Lit(frame, 110, 190, top + 2, top + 4);
    const int stem = Lit(frame, 110, 190, (top + bottom) / 2, (top + bottom) / 2 + 2);
    EXPECT_GT(bar, 2 * stem) << "bar " << bar << ", stem " << stem;
    // The picture: red on top, blue below.
    const Color32 upper = At(frame, 30, 84), lower = At(frame, 30, 106);
    EXPECT_GT(upper.r, 200);
    EXPECT_LT(upper.b, 50);
    EXPECT_GT(lower.b, 200);
    EXPECT_LT(lower.r, 50);

    scene.Clear();
    Graphics::Stop();
}
