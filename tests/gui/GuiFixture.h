#pragma once
// A GUI context in a repaint event, with the game's fonts reachable by resource path and a
// CPU texture host for the atlas.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SoftOverlay.h"
#include "platform/gui/Font.h"
#include "platform/gui/Gui.h"
#include "platform/gui/Utf8.h"
#include "platform/io/Resources.h"

namespace devezer_test {

// Logical Hebrew to the display order the interface receives: reversed, with a zero-width
// space after every Hebrew letter but the logical first.
inline std::string Displayed(std::u32string_view logical) {
    std::u32string out;
    for (std::size_t i = logical.size(); i-- > 0;) {
        out.push_back(logical[i]);
        if (logical[i] >= 0x05D0 && logical[i] <= 0x05F4 && i > 0) out.push_back(0x200B);
    }
    return platform::EncodeUtf8(out);
}

class GuiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Resources::SetRoots({DEVEZER_GENERATED_DIR});
        context.SetTextureHost(&host);
        platform::GuiContext::MakeCurrent(&context);
        context.BeginFrame();
        repaint.type = platform::GuiEventType::Repaint;
        context.BeginEvent(repaint);
    }
    void TearDown() override {
        context.EndEvent();
        platform::GuiContext::MakeCurrent(nullptr);
    }
    // Ends the frame and draws the overlay on a blank image.
    platform::Image Paint(int width, int height, platform::Color32 ground = {255, 255, 255, 255}) {
        context.EndFrame();
        platform::Image image = Blank(width, height, ground);
        Rasterise(context.Overlay(), host, image);
        return image;
    }
    std::unique_ptr<platform::Font> LoadFont(const std::string& path) {
        auto font = platform::Font::Load(path);
        EXPECT_TRUE(font) << path;
        return font;
    }

    SoftTextureHost host;
    platform::GuiContext context;
    platform::GuiEvent repaint;
};

// How much ink (difference from the ground) a region of an image holds, 0..1 per pixel summed.
inline float Ink(const platform::Image& image, int x0, int y0, int x1, int y1, platform::Color32 ground) {
    float ink = 0;
    for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x) {
            const std::uint8_t* p = &image.rgba[static_cast<std::size_t>((y * image.width + x) * 4)];
            ink += (std::abs(p[0] - ground.r) + std::abs(p[1] - ground.g) + std::abs(p[2] - ground.b)) / (3 * 255.0f);
        }
    return ink;
}

}  // namespace devezer_test
