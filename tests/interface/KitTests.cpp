// The drawing kit: the scale, the fitted writer and its wrap cache, the faces of the study
// languages, the click, the phone labels and the study-language switch, in recording mode.
#include <gtest/gtest.h>

#include "content/VisualLine.h"
#include "interface/StudyKit.h"
#include "platform/gui/Font.h"
#include "platform/io/Resources.h"
#include "tests/interface/GuiHarness.h"

namespace devezer::testing {
namespace {

using platform::GuiEventType;
using platform::GuiRecord;
using platform::Rect;

class Kit : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Resources::SetRoots({DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
        kit.studyText = platform::Font::Load("Study/BayitText");
        kit.studyBold = platform::Font::Load("Study/BayitBold");
        kit.studyTitle = platform::Font::Load("Study/BayitTitle");
        kit.russian = std::make_unique<RussianText>();
        ASSERT_TRUE(kit.studyText && kit.studyBold && kit.studyTitle);
        platform::Device::SetScreen(1280, 720, 96);
    }
    std::vector<GuiRecord> Drawn() const { return gui.Of(GuiRecord::Kind::Text); }

    StudyKit kit;
    GuiRun gui;
};

TEST(Scale, PhonesAndDesktopsAsTheScreenAllows) {
    struct Case {
        float w, h;
        bool phone;
        float scale;
    } cases[] = {{2400, 1080, true, 1080.0f / 714},
                 {1920, 1080, false, 1080.0f / 825},
                 {3840, 2160, false, 2.5f},
                 {800, 480, false, 0.65f},
                 {1280, 720, true, 720.0f / 714},
                 // Portrait and square phones, where the width binds: W / 1060.
                 {1060, 1400, true, 1.0f},
                 {1590, 2400, true, 1.5f},
                 {2120, 1428, true, 2.0f},
                 // A small window: bound by its height, H / 665.
                 {400, 300, false, 300.0f / 665}};
    for (const Case& c : cases)
        EXPECT_NEAR(StudyKit::ScaleFor(c.w, c.h, c.phone), c.scale, 1e-4f) << c.w << "x" << c.h;
    EXPECT_NEAR(StudyKit::ScaleFor(2400, 1080, true), 1.513f, 5e-4f);
    EXPECT_NEAR(StudyKit::ScaleFor(1920, 1080, false), 1.309f, 5e-4f);
    EXPECT_EQ(StudyKit::LessonWidth(500), 289);
    EXPECT_EQ(StudyKit::LessonWidth(2000), 377);
}

TEST_F(Kit, ALongNoteShrinksToTheMinimumAndIsDrawnInItsRect) {
    const std::string note =
        "Wash each hand three times, alternating, from a cup held in the other hand; the water must reach "
        "the whole "
        "hand up to the wrist, and the fingers are held a little apart so that it reaches between them.";
    const Rect card{10, 10, 180, 40};
    float used = 0;
    gui.Repaint(
        [&] { used = kit.Write(card, note, kit.studyText.get(), 20, StudyKit::Print, false, false); });
    const auto drawn = Drawn();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].fontSize, StudyKit::MinimumSize) << "it stops at 14 even though it still overflows";
    EXPECT_GT(used, card.height);
    EXPECT_EQ(drawn[0].rect, card) << "drawn in the rect's own height, the pen clips the rest";
    EXPECT_TRUE(drawn[0].clipping);

    // One that fits keeps its size and is drawn in the height it uses.
    gui.Repaint([&] {
        used = kit.Write({10, 10, 400, 60}, "Wake gently", kit.studyBold.get(), 23, StudyKit::Paper, false,
                         false);
    });
    ASSERT_EQ(Drawn().size(), 1u);
    EXPECT_EQ(Drawn()[0].fontSize, 23);
    EXPECT_FLOAT_EQ(Drawn()[0].rect.height, used);
    EXPECT_LT(used, 60);
}

TEST_F(Kit, RussianNotesDrawLeftToRightStudyTextInTheRussianFaces) {
    kit.russianNotes = true;
    const auto serif = platform::Font::Load("Fonts/Serif");
    gui.Repaint([&] {
        kit.Caption({0, 0, 300, 40}, "Settings", "הגדרות", 18, StudyKit::Paper, true, true);
        kit.Write({0, 50, 300, 40}, "הגדרות", kit.studyBold.get(), 18, StudyKit::Paper, true, true);
        kit.Write({0, 100, 300, 40}, "Plain", serif.get(), 18, StudyKit::Paper, false, true);
    });
    const auto drawn = Drawn();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].font, kit.russian->bold.get());
    EXPECT_EQ(drawn[0].text, "Настройки") << "the Russian caption of the English text";
    EXPECT_EQ(drawn[1].font, kit.studyBold.get()) << "right-to-left text keeps the study face";
    EXPECT_EQ(drawn[2].font, serif.get()) << "a face that is not a study face stays";
}

TEST_F(Kit, HebrewWrapsByWordsInDisplayOrderAndIsCachedOnce) {
    const std::string logical = "שמרו על כיסוי הגוף מתחת לסדין בזמן ההחלפה";
    const std::string& wrapped = kit.Lines(logical, 18, 150, kit.studyText.get(), true);
    const std::string copy = wrapped;
    ASSERT_NE(copy.find('\n'), std::string::npos) << "narrow enough to wrap";
    // Every line is the display form of a run of whole words, and the first logical word ends
    // the first line as displayed.
    const std::string firstLine = copy.substr(0, copy.find('\n'));
    EXPECT_EQ(firstLine.substr(firstLine.size() - VisualLine("שמרו").size()), VisualLine("שמרו"));
    for (std::size_t start = 0; start < copy.size();) {
        const std::size_t end = std::min(copy.find('\n', start), copy.size());
        EXPECT_LE(kit.studyText->Width(copy.substr(start, end - start), 18), 150) << "a line fits";
        start = end + 1;
    }
    const std::size_t entries = kit.WrapCacheSize();
    EXPECT_EQ(kit.Lines(logical, 18, 150, kit.studyText.get(), true), copy);
    EXPECT_EQ(kit.WrapCacheSize(), entries) << "the same text, size, width, face and direction: one entry";
    kit.Lines(logical, 18, 150, kit.studyText.get(), false);
    EXPECT_EQ(kit.WrapCacheSize(), entries + 1) << "the direction is part of the key";
}

// Wrapped greedily, as measuring each candidate line whole would: every line of more than one
// word fits, and none could have taken the first word of the line after it.
TEST_F(Kit, EveryLineFitsAndNoneCouldTakeTheNextWord) {
    const struct Text {
        std::string text;
        bool rightToLeft;
    } texts[] = {
        {"Wash each hand three times, alternating, from a cup held in the other hand; the water must reach the "
         "whole hand up to the wrist.\nThe fingers are held a little apart so that it reaches between them. "
         "Unbelievably-long-hyphenated-words-stand-alone.",
         false},
        {"Поочерёдно омойте каждую руку три раза из кружки, которую держит другая рука; вода должна покрыть "
         "всю кисть до запястья.",
         false},
        {"שמרו על כיסוי הגוף מתחת לסדין בזמן ההחלפה, ואחר כך ברכו על נטילת ידיים לפני שתגעו בדבר אחר.\nמודה "
         "אני לפניך מלך חי וקים",
         true},
    };
    const platform::Font& font = *kit.studyText;
    auto display = [](const std::string& line, bool rtl) { return rtl ? VisualLine(line) : line; };
    auto split = [](const std::string& text, char at) {
        std::vector<std::string> parts;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find(at, start)) != std::string::npos; start = end + 1)
            parts.push_back(text.substr(start, end - start));
        parts.push_back(text.substr(start));
        return parts;
    };
    for (const Text& t : texts)
        for (int size : {14, 18, 23})
            for (int width : {90, 150, 260, 377}) {
                const std::vector<std::string> shown = split(kit.Lines(t.text, size, width, &font, t.rightToLeft), '\n');
                std::size_t next = 0;  // the first shown line of each paragraph
                for (const std::string& paragraph : split(t.text, '\n')) {
                    const std::vector<std::string> words = split(paragraph, ' ');
                    std::size_t word = 0;
                    for (; word < words.size(); ++next) {
                        ASSERT_LT(next, shown.size()) << t.text;
                        const std::size_t count = split(shown[next], ' ').size();
                        std::string line = words[word];
                        for (std::size_t k = 1; k < count; ++k) line += " " + words[word + k];
                        word += count;
                        const std::string where = line + " at " + std::to_string(size) + "/" + std::to_string(width);
                        EXPECT_EQ(display(line, t.rightToLeft), shown[next]) << where;
                        if (count > 1) {
                            EXPECT_LE(font.Width(shown[next], size), width) << where;
                        }
                        if (word < words.size()) {
                            EXPECT_GT(font.Width(display(line + " " + words[word], t.rightToLeft), size), width)
                                << where << " could take " << words[word];
                        }
                    }
                }
                EXPECT_EQ(next, shown.size()) << t.text;
            }
}

TEST_F(Kit, TheWrapCacheEmptiesWhenANewEntryFindsItFull) {
    for (std::size_t i = 0; i <= StudyKit::WrapCacheLimit; ++i)
        kit.Lines(std::to_string(i), 16, 100, nullptr, false);
    EXPECT_EQ(kit.WrapCacheSize(), StudyKit::WrapCacheLimit + 1);
    kit.Lines("0", 16, 100, nullptr, false);
    EXPECT_EQ(kit.WrapCacheSize(), StudyKit::WrapCacheLimit + 1) << "a hit stores nothing";
    kit.Lines("one more", 16, 100, nullptr, false);
    EXPECT_EQ(kit.WrapCacheSize(), 1u) << "the 3802nd distinct wrap is stored alone";
}

TEST_F(Kit, AClickIsALeftPressInsideTheHalfOpenRect) {
    const Rect button{100, 50, 80, 40};
    struct Case {
        platform::Vector2 at;
        int button;
        GuiEventType type;
        bool clicks;
    } cases[] = {
        {{100, 50}, 0, GuiEventType::MouseDown, true},   {{179.9f, 89.9f}, 0, GuiEventType::MouseDown, true},
        {{180, 60}, 0, GuiEventType::MouseDown, false},  {{120, 90}, 0, GuiEventType::MouseDown, false},
        {{120, 60}, 1, GuiEventType::MouseDown, false},  {{120, 60}, 0, GuiEventType::MouseUp, false},
        {{99.9f, 60}, 0, GuiEventType::MouseDown, false}};
    for (const Case& c : cases) {
        kit.pending = Command::None;
        const platform::GuiEvent after = gui.Mouse(
            c.type, c.at, [&] { kit.Click(button, Command::Guide); }, c.button);
        EXPECT_EQ(kit.pending == Command::Guide, c.clicks)
            << c.at.x << "," << c.at.y << " button " << c.button;
        EXPECT_EQ(after.type == GuiEventType::Used, c.clicks);
    }
}

TEST(TouchLabel, PhonesDropOnlyTheKnownKeyHints) {
    struct Case {
        std::string_view label, shown;
    } cases[] = {{"Watch closely   I", "Watch closely"},
                 {"Pause     Space", "Pause"},
                 {"השהיה     רווח", "השהיה"},
                 {"Graphics   F2", "Graphics   F2"},
                 {"Sources    S", "Sources"},
                 {"Pause Space", "Pause Space"},
                 {"", ""},
                 {"Next   K", "Next"}};
    for (const Case& c : cases) EXPECT_EQ(StudyKit::TouchLabel(c.label), c.shown) << c.label;
}

TEST_F(Kit, TheStudySwitchShortensNarrowSegmentsAndPostsTheLanguage) {
    gui.Repaint([&] { kit.StudySwitch(0, 0, 150, 34); });
    std::vector<std::string> texts;
    for (const GuiRecord& r : Drawn()) texts.push_back(r.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"EN", VisualLine("עברית"), "РУС"}));
    gui.Repaint([&] { kit.StudySwitch(0, 0, 300, 34); });
    EXPECT_EQ(Drawn().front().text, "English");
    EXPECT_EQ(Drawn().back().text, "Русский");
    EXPECT_EQ(Drawn().back().font, kit.russian->bold.get());

    gui.Mouse(GuiEventType::MouseDown, {250, 17}, [&] { kit.StudySwitch(0, 0, 300, 34); });
    EXPECT_EQ(kit.pending, Command::StudyRussian);
}

TEST_F(Kit, TheStudyLanguageKeyNamesTheLanguageItSwitchesTo) {
    struct Case {
        bool hebrew, russian;
        std::string shown;
    } cases[] = {{false, false, VisualLine("עברית")}, {true, false, "Русский"}, {false, true, "English"}};
    for (const Case& c : cases) {
        kit.hebrewNotes = c.hebrew;
        kit.russianNotes = c.russian;
        gui.Repaint([&] { kit.ChoiceKey({0, 0, 118, 40}, "H", "", "", Command::StudyLanguage, false); });
        EXPECT_EQ(Drawn().back().text, c.shown);
    }
}

TEST_F(Kit, HebrewNotesMirrorABoxInsideItsSpan) {
    EXPECT_EQ(kit.MirrorX(120, 182, 100, 622), 120);
    kit.hebrewNotes = true;
    EXPECT_EQ(kit.MirrorX(120, 182, 100, 622), 100 + 622 - 20 - 182);
    EXPECT_EQ(kit.MirrorX(100, 622, 100, 622), 100) << "a box as wide as its span stays";
}

TEST_F(Kit, OrnamentsRestoreTheDrawingMatrix) {
    const platform::Matrix4x4 before = platform::Matrix4x4::Translate({5, 7, 0});
    gui.Repaint([&] {
        platform::Gui::SetMatrix(before);
        StudyKit::Sun(55, 60);
        StudyKit::BookIcon(40, 40, StudyKit::Jade);
        EXPECT_EQ(platform::Gui::Matrix(), before);
    });
    EXPECT_GT(gui.Of(GuiRecord::Kind::Fill).size(), 10u);
}

}  // namespace
}  // namespace devezer::testing
