// Text: measurement against the fonts' own shaping, display order, invisible characters,
// lines, alignment and the game's fonts.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <algorithm>
#include <numeric>

#include "GuiFixture.h"

using namespace platform;
using devezer_test::Displayed;
using devezer_test::GuiFixture;

namespace {

std::filesystem::path FontFile(const std::string& path) {
    auto file = Resources::Locate(path, {".ttf", ".otf", ".ttc"});
    EXPECT_TRUE(file) << path;
    return file.value_or("");
}

// The face's own HarfBuzz shaping, left to right, at design units scaled to size.
float ShapedWidth(const std::filesystem::path& file, const std::string& text, float size) {
    hb_blob_t* blob = hb_blob_create_from_file(file.c_str());
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    const unsigned upem = hb_face_get_upem(face);
    hb_font_set_scale(font, static_cast<int>(upem), static_cast<int>(upem));
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, -1);
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    double units = 0;
    for (unsigned i = 0; i < count; ++i) units += pos[i].x_advance;
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return static_cast<float>(units / upem * size);
}

std::string WithoutZeroWidthSpaces(std::string s) {
    const std::string zwsp = "\u200B";
    for (std::size_t at; (at = s.find(zwsp)) != std::string::npos;) s.erase(at, zwsp.size());
    return s;
}

}  // namespace

TEST_F(GuiFixture, WidthsMatchTheDrawingFacesOwnShaping) {
    struct Case {
        std::string font, face, text;
        float size;
    };
    // Hebrew arrives reversed with zero-width spaces; the face shapes the same letters
    // without them. The study text face has no Hebrew: its serif companion draws it.
    const Case cases[] = {
        {"Study/BayitText", "Study/BayitText", "Washing the hands: six pours, alternating", 18},
        {"Study/BayitBold", "Study/BayitBold", "Modeh Ani \u00B7 1\u00D7 AVATAR", 16},
        {"Study/BayitText", "Fonts/SerifHebrew", Displayed(U"נטילת ידיים"), 20},
        {"Study/BayitBold", "Fonts/SerifHebrewBold", Displayed(U"השהיה"), 18},
        {"Study/BayitTitle", "Study/BayitTitle", Displayed(U"מודה אני לפניך מלך חי וקים"), 32},
        {"Study/BayitRuText", "Study/BayitRuText", "Омовение рук утром", 18},
        {"Study/BayitRuTitle", "Study/BayitRuTitle", "Одно утро в восьми вопросах", 26},
    };
    for (const Case& c : cases) {
        auto font = LoadFont(c.font);
        const float expected = ShapedWidth(FontFile(c.face), WithoutZeroWidthSpaces(c.text), c.size);
        EXPECT_NEAR(font->Width(c.text, c.size), expected, 1e-3f) << c.font << ": " << c.text;
        TextStyle style{.font = font.get(), .fontSize = c.size};
        EXPECT_NEAR(Gui::CalcSize(c.text, style).x, expected, 1e-3f) << c.text;
    }
}

TEST_F(GuiFixture, HeightIsTheLineCountTimesTheFacesLineSpacing) {
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (const char* path : {"Study/BayitText", "Study/BayitTitle", "Study/BayitRuTitle"}) {
        FT_Face face;
        ASSERT_EQ(FT_New_Face(library, FontFile(path).c_str(), 0, &face), 0);
        const float spacing = static_cast<float>(face->height) / static_cast<float>(face->units_per_EM);
        auto font = LoadFont(path);
        struct Case {
            std::string text;
            int lines;
        };
        for (const Case& c : {Case{"One line", 1}, Case{"Two\nlines", 2}, Case{"Ends in a break\n", 2},
                              Case{"\n\n", 3}, Case{"", 1}}) {
            const Vector2 size = font->Measure(c.text, 20);
            EXPECT_NEAR(size.y, c.lines * spacing * 20, 1e-3f) << path << " " << c.text;
        }
        // The widest line gives the width.
        EXPECT_NEAR(font->Measure("ab\nabcd\nabc", 20).x, font->Width("abcd", 20), 1e-4f);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
}

TEST_F(GuiFixture, TextKeepsTheOrderGivenAndInvisibleCharactersTakeNoRoom) {
    auto font = LoadFont("Study/BayitText");
    // Alef then bet, logically; the interface receives bet, a zero-width space, alef.
    const std::string shown = Displayed(U"אב");
    const ShapedLine line = font->Shape(shown);
    ASSERT_EQ(line.glyphs.size(), 2u);
    EXPECT_EQ(line.glyphs[0].cluster, 0u) << "the first character given is drawn first";
    EXPECT_LT(line.glyphs[0].x, line.glyphs[1].x) << "left to right";
    hb_blob_t* blob = hb_blob_create_from_file(FontFile("Fonts/SerifHebrew").c_str());
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* hb = hb_font_create(face);
    hb_codepoint_t bet = 0;
    ASSERT_TRUE(hb_font_get_nominal_glyph(hb, U'ב', &bet));
    EXPECT_EQ(line.glyphs[0].glyph, bet);
    hb_font_destroy(hb);
    hb_face_destroy(face);
    hb_blob_destroy(blob);

    // The zero-width space neither advances nor draws, in any script.
    struct Case {
        std::string with, without;
    };
    for (const Case& c : {Case{"a\u200Bb", "ab"}, Case{"\u200Bword\u200B", "word"}, Case{shown, "\u05D1\u05D0"},
                          Case{"при\u200Bвет", "привет"}}) {
        EXPECT_FLOAT_EQ(font->Width(c.with, 17), font->Width(c.without, 17)) << c.with;
        EXPECT_EQ(font->Shape(c.with).glyphs.size(), font->Shape(c.without).glyphs.size()) << c.with;
    }
    EXPECT_EQ(font->Width("\u200B", 20), 0.0f);
    TextStyle style{.font = font.get(), .fontSize = 20};
    Gui::Label({0, 0, 100, 40}, "\u200B\u200B", style);
    EXPECT_TRUE(context.Overlay().vertices.empty());
}

TEST_F(GuiFixture, WrappedLinesFitTheWidthAndKeepEveryWord) {
    auto font = LoadFont("Study/BayitText");
    TextStyle style{.font = font.get(), .fontSize = 16, .wordWrap = true};
    const std::string text = "Pour water over the right hand, then the left, three times in turn";
    const auto lines = Gui::Lines(text, 150, style);
    ASSERT_GT(lines.size(), 2u);
    std::string joined;
    for (const std::string& l : lines) {
        EXPECT_LE(font->Width(l, 16), 150.0f) << l;
        joined += (joined.empty() ? "" : " ") + l;
    }
    EXPECT_EQ(joined, text);
    // Each line is as long as it can be: its next word would not have fitted.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string next = lines[i + 1].substr(0, lines[i + 1].find(' '));
        EXPECT_GT(font->Width(lines[i] + " " + next, 16), 150.0f) << lines[i];
    }
    EXPECT_FLOAT_EQ(Gui::CalcHeight(text, 150, style), lines.size() * font->LineHeight(16));

    // A word wider than the rect stands alone; line feeds and empty paragraphs stay.
    const auto narrow = Gui::Lines("a Handwashing b\n\nc", 40, style);
    EXPECT_EQ(narrow, (std::vector<std::string>{"a", "Handwashing", "b", "", "c"}));
    style.wordWrap = false;
    EXPECT_EQ(Gui::Lines(text, 150, style), std::vector<std::string>{text});
}

TEST_F(GuiFixture, LabelsAreAlignedInTheirRect) {
    auto font = LoadFont("Study/BayitText");
    const Rect rect{40, 30, 300, 120};
    const std::string text = "Modeh Ani";
    const float size = 24;
    const float width = font->Width(text, size);
    const float line = font->LineHeight(size);
    struct Case {
        TextAlign align;
        float penX;       // where the line starts
        float lineTop;    // top of the line box
    };
    const float middle = rect.y + (rect.height - line) / 2;
    const Case cases[] = {
        {TextAlign::UpperLeft, rect.x, rect.y},
        {TextAlign::MiddleLeft, rect.x, middle},
        {TextAlign::MiddleCenter, rect.x + (rect.width - width) / 2, middle},
        {TextAlign::MiddleRight, rect.XMax() - width, middle},
        {TextAlign::LowerRight, rect.XMax() - width, rect.YMax() - line},
    };
    for (const Case& c : cases) {
        context.BeginFrame();
        Gui::Label(rect, text, {.font = font.get(), .fontSize = size, .alignment = c.align});
        const auto& v = context.Overlay().vertices;
        ASSERT_FALSE(v.empty());
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (const OverlayVertex& p : v) {
            x0 = std::min(x0, p.position.x), x1 = std::max(x1, p.position.x);
            y0 = std::min(y0, p.position.y), y1 = std::max(y1, p.position.y);
        }
        const int align = static_cast<int>(c.align);
        // Ink starts within a side bearing of the pen and ends within the advance box.
        EXPECT_NEAR(x0, c.penX, 3.0f) << align;
        EXPECT_NEAR(x1, c.penX + width, 3.0f) << align;
        EXPECT_GE(y0, c.lineTop - 1) << align;
        EXPECT_LE(y1, c.lineTop + line + 1) << align;
        EXPECT_GT(y1 - y0, size * 0.6f) << align;
    }
}

TEST_F(GuiFixture, TheGameFontsCoverTheirScripts) {
    const std::string latin = "The morning blessings \u00B7 1\u00D7 \u2013 \u2014 \u2026 \u2019\u201C\u201D";
    const std::string hebrew = Displayed(U"בָּרוּךְ אַתָּה שַׁחֲרִית");
    const std::string russian = "Утренние благословения \u00AB\u043C\u0438\u0440\u00BB \u00B7 1\u00D7";
    struct Case {
        std::string font;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"Study/BayitText", {latin, hebrew, russian}},  {"Study/BayitBold", {latin, hebrew, russian}},
        {"Study/BayitTitle", {latin, hebrew, russian}}, {"Study/BayitRuText", {latin, russian}},
        {"Study/BayitRuBold", {latin, russian}},        {"Study/BayitRuTitle", {latin, russian}},
    };
    for (const Case& c : cases) {
        auto font = LoadFont(c.font);
        ASSERT_TRUE(font);
        for (const std::string& text : c.texts)
            for (const ShapedGlyph& g : font->Shape(text).glyphs)
                EXPECT_NE(g.glyph, 0u) << c.font << " lacks the character at byte " << g.cluster << " of " << text;
    }
    // The prayer face draws pointed Hebrew itself.
    auto title = LoadFont("Study/BayitTitle");
    for (const ShapedGlyph& g : title->Shape(hebrew).glyphs) EXPECT_EQ(g.face, 0) << g.cluster;
    // A bold face falls back on bold letters.
    auto bold = LoadFont("Study/BayitBold");
    EXPECT_TRUE(bold->IsBold());
    EXPECT_FALSE(LoadFont("Study/BayitText")->IsBold());
    EXPECT_EQ(Font::Load("Study/NoSuchFont"), nullptr);
}

TEST_F(GuiFixture, ThreeScriptsDrawInkInsideTheirLabelsOnly) {
    auto text = LoadFont("Study/BayitText");
    auto title = LoadFont("Study/BayitTitle");
    auto russian = LoadFont("Study/BayitRuText");
    const Color ink{0.067f, 0.164f, 0.174f, 1};
    const Rect rows[3] = {{20, 10, 340, 40}, {20, 60, 340, 40}, {20, 110, 340, 40}};
    Gui::Label(rows[0], "Netilat yadayim", {.font = text.get(), .fontSize = 24, .textColor = ink});
    Gui::Label(rows[1], Displayed(U"נְטִילַת יָדַיִם"),
               {.font = title.get(), .fontSize = 28, .alignment = TextAlign::UpperRight, .textColor = ink});
    Gui::Label(rows[2], "Омовение рук", {.font = russian.get(), .fontSize = 24, .textColor = ink});
    const Color32 ground{255, 248, 232, 255};
    const Image image = Paint(400, 160, ground);
    if (const char* out = std::getenv("DEVEZER_GUI_STILL")) WritePng(out, image);
    for (const Rect& r : rows)
        EXPECT_GT(devezer_test::Ink(image, static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.XMax()),
                                    static_cast<int>(r.YMax()), ground),
                  60.0f);
    // Nothing lands far left or right of the rows (glyphs may overhang their advance a little).
    EXPECT_EQ(devezer_test::Ink(image, 0, 0, 15, 160, ground), 0.0f);
    EXPECT_EQ(devezer_test::Ink(image, 370, 0, 400, 160, ground), 0.0f);
}
