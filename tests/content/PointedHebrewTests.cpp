// The pointed-word atlas: its reader's errors, the word pictures it reads back, and the words
// drawn from it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/PointedHebrew.h"
#include "platform/core/Errors.h"
#include "platform/gui/Gui.h"
#include "platform/render/Texture.h"
#include "tools/bake/Writers.h"

namespace devezer {
namespace {

// Two pictures in a 16 x 8 atlas at 64 pixels per em, one passage of three words using both.
bake::VowelAtlasFile SmallAtlas() {
    bake::VowelAtlasFile a;
    a.width = 16;
    a.height = 8;
    a.em = 64;
    a.ascent = 32;
    a.descent = 16;
    a.pictures = {{0, 0, 8, 4, -3, -40, 4096}, {8, 2, 6, 6, 2, -20, 2048}};
    a.passages = {{"sight", {1, 0, 1}}, {"empty", {}}};
    a.alpha.assign(16 * 8, 0);
    for (int x = 0; x < 16; ++x)
        a.alpha[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(10 + x);  // the bottom row
    a.alpha[16 * 7] = 200;  // the top row's first pixel
    return a;
}

TEST(PointedHebrew, AnAtlasReadsBackWithItsPictures) {
    const PointedHebrew::Contents atlas = PointedHebrew::Read(bake::WriteVowelAtlas(SmallAtlas()));
    EXPECT_EQ(atlas.width, 16);
    EXPECT_EQ(atlas.height, 8);
    EXPECT_FLOAT_EQ(atlas.rise, 0.5f + 0.108f);
    EXPECT_FLOAT_EQ(atlas.leading, 0.5f + 0.108f + 0.25f + 0.183f);
    ASSERT_EQ(atlas.pages.at("sight").size(), 3u);
    // One picture serves two words of the passage; the words keep the passage's order.
    const PointedHebrew::Word& first = atlas.pages.at("sight")[1];
    EXPECT_FLOAT_EQ(first.advance, 1);          // 4096 / (64 x 64)
    EXPECT_FLOAT_EQ(first.ink.y, -40.0f / 64);  // its top 40/64 em above the baseline
    EXPECT_FLOAT_EQ(first.ink.x, -3.0f / 64);
    EXPECT_FLOAT_EQ(first.ink.width, 8.0f / 64);
    EXPECT_FLOAT_EQ(first.ink.height, 4.0f / 64);
    EXPECT_EQ(first.uv, (platform::Rect{0, 0, 0.5f, 0.5f}));
    const PointedHebrew::Word& second = atlas.pages.at("sight")[0];
    EXPECT_FLOAT_EQ(second.advance, 0.5f);
    EXPECT_EQ(second.uv, (platform::Rect{0.5f, 0.25f, 6.0f / 16, 0.75f}));
    // An empty passage stays empty (the panel then uses the font).
    EXPECT_TRUE(atlas.pages.at("empty").empty());
    // The first alpha row is the atlas's bottom row.
    EXPECT_EQ(atlas.alpha[0], 10);
    EXPECT_EQ(atlas.alpha[15], 25);
    EXPECT_EQ(atlas.alpha[16 * 7], 200);
}

TEST(PointedHebrew, TheTextureIsWhiteWithTheAtlasAlpha) {
    PointedHebrew vowels(bake::WriteVowelAtlas(SmallAtlas()));
    ASSERT_TRUE(vowels.font);
    EXPECT_EQ(vowels.font->GetName(), "Noto Serif Hebrew · pointed words");
    EXPECT_EQ(vowels.font->MipCount(), platform::FullMipCount(16, 8));
    EXPECT_FALSE(vowels.font->IsSRGB());
    EXPECT_EQ(vowels.font->GetFilterMode(), platform::FilterMode::Trilinear);
    EXPECT_EQ(vowels.font->WrapU(), platform::WrapMode::Clamp);
    EXPECT_FLOAT_EQ(vowels.font->MipMapBias(), -0.32f);
    EXPECT_FALSE(vowels.font->IsReadable());  // the CPU copy is released
    EXPECT_EQ(vowels.Passage("sight")->size(), 3u);
    EXPECT_EQ(vowels.Passage("modeh_ani"), nullptr);
    vowels.Dispose();
    EXPECT_FALSE(vowels.font);
}

// Prepared ahead, the atlas's alpha carries its whole chain, each level what the texture's own
// filtering makes of the white atlas with that alpha (odd sizes, down to 1 x 1).
TEST(PointedHebrew, ThePreparedChainIsTheTexturesOwn) {
    bake::VowelAtlasFile a = SmallAtlas();
    a.width = 13;
    a.height = 6;
    a.alpha.resize(13 * 6);
    for (std::size_t i = 0; i < a.alpha.size(); ++i) a.alpha[i] = static_cast<std::uint8_t>(i * 37 % 251);
    a.pictures = {{0, 0, 4, 4, 0, 0, 64}};
    a.passages = {{"sight", {0}}};
    const std::vector<std::uint8_t> bytes = bake::WriteVowelAtlas(a);
    const PointedHebrew::Contents prepared = PointedHebrew::Prepare(bytes);
    platform::Texture2D own(13, 6, platform::TextureFormat::RGBA8, true, true);
    std::vector<std::uint8_t> texels(13 * 6 * 4, 255);
    for (std::size_t i = 0; i < a.alpha.size(); ++i) texels[i * 4 + 3] = a.alpha[i];
    own.SetPixelData(texels);
    own.Apply(true, false);
    ASSERT_EQ(prepared.alpha.size(), platform::MipChainBytes(13, 6, platform::TextureFormat::R8));
    std::size_t at = 0;
    for (int m = 0; m < own.MipCount(); ++m) {
        const std::span<const std::uint8_t> level = own.PixelData(m);
        for (std::size_t i = 0; i < level.size() / 4; ++i, ++at) {
            ASSERT_EQ(prepared.alpha[at], level[i * 4 + 3]) << "level " << m << ", pixel " << i;
            ASSERT_EQ(level[i * 4], 255);
        }
    }
    EXPECT_EQ(at, prepared.alpha.size());
    PointedHebrew vowels(PointedHebrew::Prepare(bytes));
    EXPECT_EQ(vowels.font->MipCount(), own.MipCount());
    EXPECT_FALSE(vowels.font->IsReadable());
}

// The small atlas at another size, with all its pixels.
std::vector<std::uint8_t> WholeAtlas(int width, int height) {
    bake::VowelAtlasFile a = SmallAtlas();
    a.width = static_cast<std::uint16_t>(width);
    a.height = static_cast<std::uint16_t>(height);
    a.alpha.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    return bake::WriteVowelAtlas(a);
}

TEST(PointedHebrew, BrokenAtlasesFailWithTheirMessages) {
    struct Case {
        const char* what;
        std::function<std::vector<std::uint8_t>()> bytes;
        const char* message;
    };
    const Case cases[] = {
        {"another magic",
         [] {
             bake::VowelAtlasFile a = SmallAtlas();
             a.magic = "OVM2";
             return bake::WriteVowelAtlas(a);
         },
         "Unknown vowel type table"},
        {"too short for a magic",
         [] {
             return std::vector<std::uint8_t>{'O', 'V'};
         },
         "Unknown vowel type table"},
        {"no pixels per em",
         [] {
             bake::VowelAtlasFile a = SmallAtlas();
             a.em = 0;
             return bake::WriteVowelAtlas(a);
         },
         "Invalid vowel atlas size"},
        {"pixel data cut short", [] { return bake::WriteVowelAtlas(SmallAtlas(), 3); },
         "Incomplete vowel atlas"},
        {"pixel data of a smaller atlas",
         [] {
             bake::VowelAtlasFile a = SmallAtlas();
             a.alpha.resize(16 * 7);
             return bake::WriteVowelAtlas(a);
         },
         "Incomplete vowel atlas"},
        {"a huge atlas with a few bytes of pixels",
         [] {
             bake::VowelAtlasFile a = SmallAtlas();
             a.width = a.height = 65535;
             return bake::WriteVowelAtlas(a);
         },
         "Invalid vowel atlas size"},
        // All their pixels, but wider or taller than any atlas the game reads: refused before
        // the pixels or the texture are made.
        {"wider than 4,096 pixels", [] { return WholeAtlas(4097, 8); }, "Invalid vowel atlas size"},
        {"taller than 4,096 pixels", [] { return WholeAtlas(16, 4097); }, "Invalid vowel atlas size"},
        {"a word index past the pictures",
         [] {
             bake::VowelAtlasFile a = SmallAtlas();
             a.passages[0].second[1] = 2;
             return bake::WriteVowelAtlas(a);
         },
         "Pointed word index out of range"},
        {"a passage given twice",
         [] {
             bake::VowelAtlasFile a = SmallAtlas();
             a.passages[1].first = "sight";
             return bake::WriteVowelAtlas(a);
         },
         "Pointed passage given twice: sight"},
        {"more pictures than the bytes hold",
         [] {
             auto bytes = bake::WriteVowelAtlas(SmallAtlas());
             bytes[14] = 0xff;
             return bytes;
         },
         "Incomplete vowel atlas"},
    };
    for (const Case& c : cases) {
        try {
            PointedHebrew::Read(c.bytes());
            ADD_FAILURE() << c.what << ": read";
        } catch (const platform::InvalidDataError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.what;
        }
    }
    // The short pixel data is an end of the stream.
    EXPECT_THROW(PointedHebrew::Read(bake::WriteVowelAtlas(SmallAtlas(), 3)), platform::EndOfDataError);
}

TEST(PointedHebrew, WordsAreDrawnOnlyOnRepaintAtTheirPensAndInk) {
    PointedHebrew vowels(bake::WriteVowelAtlas(SmallAtlas()));
    const std::vector<PointedHebrew::Word>& words = *vowels.Passage("sight");
    const std::vector<platform::Vector2> bounds = {{10, 42}, {60, 92}};
    platform::GuiRecorder recorder;
    platform::GuiContext context;
    context.SetRecorder(&recorder);
    platform::GuiContext::MakeCurrent(&context);
    const platform::Color tint{0.5f, 1, 1, 1};

    platform::GuiEvent press;
    press.type = platform::GuiEventType::MouseDown;
    context.BeginEvent(press);
    platform::Gui::SetColor(tint);
    vowels.Draw(words, 1, bounds, 100, 200, 32, platform::Color{1, 0, 0, 1});
    EXPECT_EQ(platform::Gui::GetColor(), tint);
    context.EndEvent();
    EXPECT_TRUE(recorder.Of(platform::GuiRecord::Kind::Texture).empty());

    platform::GuiEvent repaint;
    context.BeginFrame();
    context.BeginEvent(repaint);
    platform::Gui::SetColor(tint);
    vowels.Draw(words, 1, bounds, 100, 200, 32, platform::Color{1, 0, 0, 1});
    EXPECT_EQ(platform::Gui::GetColor(), tint);  // the tint comes back
    context.EndEvent();
    context.EndFrame();
    platform::GuiContext::MakeCurrent(nullptr);

    const auto drawn = recorder.Of(platform::GuiRecord::Kind::Texture);
    ASSERT_EQ(drawn.size(), 2u);
    // Word 1 at pen 10: x + pen + ink.x·size, y + rise·size + ink.y·size.
    const float rise = vowels.rise * 32;
    EXPECT_FLOAT_EQ(drawn[0].rect.x, 100 + 10 - 3.0f / 64 * 32);
    EXPECT_FLOAT_EQ(drawn[0].rect.y, 200 + rise - 40.0f / 64 * 32);
    EXPECT_FLOAT_EQ(drawn[0].rect.width, 8.0f / 64 * 32);
    EXPECT_EQ(drawn[0].uv, words[1].uv);
    EXPECT_EQ(drawn[0].texture, vowels.font.get());
    EXPECT_EQ(drawn[0].color, (platform::Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(drawn[1].rect.x, 100 + 60 + 2.0f / 64 * 32);
    EXPECT_EQ(drawn[1].uv, words[2].uv);
}

}  // namespace
}  // namespace devezer
