// The reading panel of the prayer card in recording mode on the headless morning: every passage
// laid out in every script at desktop and phone sizes, the spoken word lit, a word picked in a
// reversed Hebrew line, the commentary's selection and note panel, and the pointed words.
#include <cmath>
#include <limits>

#include "content/VisualLine.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "tests/interface/GuiHarness.h"
#include "tests/interface/InterfaceHarness.h"

namespace devezer::testing {
namespace {

using platform::GuiEventType;
using platform::GuiRecord;
using platform::Rect;
using platform::Vector2;
using platform::Vector2Int;

struct Screen {
    int w, h;
    bool phone;
};
const Screen screens[] = {{1280, 720, false}, {842, 665, false}, {2400, 1080, true}, {1060, 714, true}};

class Reading : public ::testing::Test {
protected:
    void TearDown() override {
        p.reading = nullptr;
        platform::Application::SetPhone(false);
    }
    void Use(Screen s) {
        platform::Application::SetPhone(s.phone);
        platform::Device::SetScreen(s.w, s.h, 96);
        p.scale = StudyKit::LessonScale();
        p.width = static_cast<float>(s.w) / p.scale;
        p.height = static_cast<float>(s.h) / p.scale;
    }
    // Recites passage `line` of a stage's first page.
    void Recite(Stage stage, int line, Script script, int page = 0) {
        p.stage = stage;
        p.reading = &p.sections.at({stage, page});
        p.line = line;
        p.script = script;
        const auto clock = p.wordTimes.find(p.Spoken().key);
        p.timeline = clock == p.wordTimes.end() ? nullptr : &clock->second;
        p.atEnd = false;
    }
    // The reading area as the prayer card gives it, in GUI units.
    Rect Area() const {
        const float w = std::min(p.width - 36, 810.0f), h = p.height < 620 ? 236 : 259;
        const float x = (p.width - w) / 2, y = p.height - h - 18;
        return {x + 29, y + 63, w - 58, h - 152};
    }
    // Paints the reading text under the overlay's scale, as the prayer card does.
    void Draw(platform::GuiEvent e = {}) {
        gui.Run(e, [&] {
            platform::MatrixScope keep;
            platform::Gui::Scale({p.scale, p.scale});
            p.commentaryHover = false;
            p.DrawReading(Area());
        });
    }
    void Press(Vector2 at, GuiEventType type = GuiEventType::MouseDown) {
        platform::GuiEvent e;
        e.type = type;
        e.screenPosition = at * p.scale;
        e.button = 0;
        e.clickCount = 1;
        Draw(e);
    }
    // Where word k of line row lies on screen, GUI units: its middle, and its row's middle.
    Vector2 WordAt(int row, int k) const {
        const Rect a = Area();
        const ReadingLine& line = p.captionLines[static_cast<std::size_t>(row)];
        const Vector2 b = line.bounds[static_cast<std::size_t>(k)];
        const float top = a.y + (a.height - p.leading * static_cast<float>(p.captionLines.size())) / 2;
        return {a.x + line.x + (b.x + b.y) / 2, top + p.leading * (static_cast<float>(row) + 0.5f)};
    }

    StudyMorning<> m;
    RuzuvodPlayer& p = *m.player;
    GuiRun gui;
};

TEST_F(Reading, EveryPassageFitsItsAreaInEveryScriptAndSize) {
    int laid = 0;
    for (const Screen& screen : screens) {
        Use(screen);
        const Rect area = Area();
        for (const auto& [at, passages] : p.sections)
            for (int line = 0; line < static_cast<int>(passages.size()); ++line)
                for (int s = 0; s < ScriptCount; ++s)
                    for (bool vowels : {false, true}) {
                        if (vowels && s != static_cast<int>(Script::Hebrew)) continue;
                        p.pointed = vowels;
                        Recite(at.first, line, static_cast<Script>(s), at.second);
                        Draw();
                        const std::string where = passages[static_cast<std::size_t>(line)].key +
                                                  " in script " + std::to_string(s) +
                                                  (vowels ? " pointed " : " ") + std::to_string(screen.w) +
                                                  "x" + std::to_string(screen.h);
                        EXPECT_GE(p.readingStyle.fontSize, 14) << where;
                        EXPECT_EQ(p.pointedWords != nullptr, vowels) << where;
                        const float tall = p.leading * static_cast<float>(p.captionLines.size());
                        EXPECT_LE(tall, area.height + 0.5f) << where;
                        // Every word within the area, the lines in reading order without a word lost.
                        int next = 0;
                        for (const ReadingLine& row : p.captionLines) {
                            EXPECT_EQ(row.from, next) << where;
                            next += static_cast<int>(row.bounds.size());
                            for (const Vector2 b : row.bounds) {
                                EXPECT_GE(row.x + b.x, -0.5f) << where;
                                EXPECT_LE(row.x + b.y, area.width + 0.5f) << where;
                            }
                        }
                        EXPECT_EQ(next, WordCount(p.Spoken().words[static_cast<std::size_t>(s)])) << where;
                        // What is drawn lies in the area (its rows, its width).
                        const auto drawn =
                            vowels ? gui.Of(GuiRecord::Kind::Texture) : gui.Of(GuiRecord::Kind::Text);
                        for (const GuiRecord& r : drawn) {
                            const Rect on = OnScreen(r);
                            const float x0 = area.x * p.scale, x1 = (area.x + area.width) * p.scale;
                            const float y0 = (area.y + (area.height - tall) / 2) * p.scale - 1;
                            EXPECT_GE(on.x, x0 - 2 * p.scale) << where << ": " << r.text;
                            EXPECT_LE(on.XMax(), x1 + 3 * p.scale) << where << ": " << r.text;
                            EXPECT_GE(on.y, y0 - 0.5f * p.leading * p.scale) << where;
                            EXPECT_LE(on.YMax(), y0 + (tall + 0.5f * p.leading) * p.scale) << where;
                        }
                        ++laid;
                    }
    }
    EXPECT_EQ(laid, 4 * 48 * 6);
}

TEST_F(Reading, ThePassagesStartAt32PointsInHebrewAnd26InTheOtherScripts) {
    // The layout shrinks from its starting size only as far as a passage needs: the largest size
    // any passage keeps on a desktop is the starting size of its script.
    Use(screens[0]);
    p.pointed = false;
    for (int s = 0; s < ScriptCount; ++s) {
        float largest = 0;
        for (const auto& [at, passages] : p.sections)
            for (int line = 0; line < static_cast<int>(passages.size()); ++line) {
                Recite(at.first, line, static_cast<Script>(s), at.second);
                Draw();
                largest = std::max(largest, p.readingStyle.fontSize);
            }
        EXPECT_EQ(largest, s == static_cast<int>(Script::Hebrew) ? 32 : 26) << "script " << s;
    }
}

TEST_F(Reading, LinesAreCentredOrSetFromTheRightAndEachWordEndsWhereTheNextBegins) {
    Use(screens[0]);
    const Rect area = Area();
    Recite(Stage::Devezer, 10, Script::English, 2);  // a long passage: several lines
    Draw();
    ASSERT_GE(p.captionLines.size(), 2u);
    for (const ReadingLine& row : p.captionLines) {
        const float width = row.bounds.back().y;
        EXPECT_NEAR(row.x, (area.width - width) / 2, 0.01f);
        for (std::size_t k = 1; k < row.bounds.size(); ++k) EXPECT_LT(row.bounds[k - 1].y, row.bounds[k].x);
    }
    Recite(Stage::Devezer, 10, Script::Hebrew, 2);
    p.pointed = false;
    Draw();
    ASSERT_GE(p.captionLines.size(), 2u);
    for (const ReadingLine& row : p.captionLines) {
        // The first word is the rightmost; its right edge is the line's full width.
        const float width = row.bounds.front().y;
        EXPECT_NEAR(row.x, area.width - width - 4, 0.01f);
        for (std::size_t k = 1; k < row.bounds.size(); ++k) EXPECT_LT(row.bounds[k].y, row.bounds[k - 1].x);
    }
}

TEST_F(Reading, TheLayoutIsComposedOncePerPassageAndScript) {
    Use(screens[0]);
    Recite(Stage::Asher, 0, Script::English);
    Draw();
    EXPECT_FALSE(gui.Of(GuiRecord::Kind::Measure).empty());
    Draw();
    EXPECT_TRUE(gui.Of(GuiRecord::Kind::Measure).empty()) << "the second repaint draws from the stored lines";
    p.script = Script::Russian;
    Draw();
    EXPECT_FALSE(gui.Of(GuiRecord::Kind::Measure).empty()) << "another script is composed anew";
}

TEST_F(Reading, TheLitWordsAreTheOnesTheVoiceIsSaying) {
    for (const Screen& screen : {screens[0], screens[2]}) {
        Use(screen);
        for (Script script : {Script::Hebrew, Script::English, Script::Transliteration}) {
            Recite(Stage::Asher, 1, script);
            ASSERT_TRUE(p.timeline);
            p.pointed = script == Script::Hebrew;
            for (int word = 0; word < p.timeline->Count() - 1; word += 3) {
                p.elapsed = p.timeline->Onset(word) + 0.05f;
                Draw();
                int start = 0, end = 0;
                CurrentWords(p.timeline, true, p.followWords, p.atEnd, p.elapsed, p.script, start, end);
                ASSERT_LT(start, end);
                // The underline of the spoken words spans from the first word's edge to the last's.
                const Rect a = Area();
                const float top =
                    a.y + (a.height - p.leading * static_cast<float>(p.captionLines.size())) / 2;
                float left = 1e9f, right = -1e9f, underY = 0;
                float rowTop = top;
                for (const ReadingLine& row : p.captionLines) {
                    for (int k = 0; k < static_cast<int>(row.bounds.size()); ++k)
                        if (row.from + k == start) {
                            left = std::min(left, a.x + row.x + row.bounds[static_cast<std::size_t>(k)].x);
                            right = std::max(right, a.x + row.x + row.bounds[static_cast<std::size_t>(k)].y);
                            underY = rowTop + p.leading - 2;
                        }
                    rowTop += p.leading;
                }
                bool found = false;
                for (const GuiRecord& f : gui.Of(GuiRecord::Kind::Fill)) {
                    const Rect on = OnScreen(f);
                    if (std::fabs(on.height - 1.65f * p.scale) > 0.01f) continue;
                    if (std::fabs(on.y - underY * p.scale) > 0.5f) continue;
                    if (on.x <= left * p.scale + 0.5f && on.XMax() >= right * p.scale - 0.5f) found = true;
                }
                EXPECT_TRUE(found) << "word " << word << " in script " << static_cast<int>(script);
            }
        }
    }
}

TEST_F(Reading, APressOnAWordOfAReversedHebrewLineReplaysThatWord) {
    Use(screens[0]);
    p.commentary.clear();
    p.pointed = false;
    Recite(Stage::Asher, 1, Script::Hebrew);
    Draw();
    ASSERT_FALSE(p.captionLines.empty());
    const ReadingLine& first = p.captionLines[0];
    ASSERT_GE(first.bounds.size(), 3u);
    // The first logical word is the rightmost.
    const Vector2 onFirst = WordAt(0, 0), onSecond = WordAt(0, 1);
    EXPECT_GT(onFirst.x, onSecond.x);
    for (int k = 0; k < 3; ++k) {
        p.pending = Command::None;
        Press(WordAt(0, k));
        EXPECT_EQ(p.pending, Command::PlayWord) << k;
        EXPECT_EQ(p.chosenWord, p.timeline->SpokenWord(k, Script::Hebrew)) << k;
    }
    // The midpoint of the gap between words 1 and 0 goes to the right-hand word, word 0.
    const Rect a = Area();
    const float gapMiddle = a.x + first.x + (first.bounds[1].y + first.bounds[0].x) / 2 + 0.01f;
    Press({gapMiddle, WordAt(0, 0).y});
    EXPECT_EQ(p.chosenWord, p.timeline->SpokenWord(0, Script::Hebrew));
    // Off the line nothing is picked.
    p.pending = Command::None;
    Press({a.x + 2, WordAt(0, 0).y});
    EXPECT_EQ(p.pending, Command::None);
}

TEST_F(Reading, HitsFallOnWordsAndOnTheNearerWordOfAGap) {
    ReadingLine ltr{0, "", 0, {{0, 10}, {14, 20}, {30, 40}}};
    ReadingLine rtl{0, "", 0, {{30, 40}, {14, 20}, {0, 10}}};
    const std::pair<float, int> leftToRight[] = {{5, 0},  {11, 0},    {12, 1},  {13, 1},
                                                 {25, 2}, {24.9f, 1}, {41, -1}, {-1, -1}};
    for (auto [x, k] : leftToRight) EXPECT_EQ(ReadingPanel::HitWord(ltr, x, false), k) << x;
    const std::pair<float, int> rightToLeft[] = {{35, 0},    {25, 0}, {24.9f, 1}, {12, 1},
                                                 {11.9f, 2}, {13, 1}, {45, -1}};
    for (auto [x, k] : rightToLeft) EXPECT_EQ(ReadingPanel::HitWord(rtl, x, true), k) << x;
}

TEST_F(Reading, TheAreaHeightKeysTheCacheWithoutAnInfiniteConversion) {
    EXPECT_EQ(ReadingPanel::FittedSize(107.9f), 107);
    EXPECT_EQ(ReadingPanel::FittedSize(-3.5f), -3);
    EXPECT_EQ(ReadingPanel::FittedSize(std::numeric_limits<float>::infinity()),
              std::numeric_limits<int>::min());
    EXPECT_EQ(ReadingPanel::FittedSize(std::nanf("")), std::numeric_limits<int>::min());
    EXPECT_EQ(ReadingPanel::FittedSize(3e9f), std::numeric_limits<int>::min());
}

TEST_F(Reading, ThePointedWordsComeFromTheAtlasOrElseTheFont) {
    Use(screens[0]);
    p.pointed = true;
    Recite(Stage::Thanks, 0, Script::Hebrew);
    Draw();
    ASSERT_TRUE(p.vowels);
    ASSERT_TRUE(p.pointedWords);
    EXPECT_EQ(gui.Of(GuiRecord::Kind::Texture).size(), p.pointedWords->size());
    EXPECT_TRUE(gui.Of(GuiRecord::Kind::Text).empty());
    // Without its atlas the plain font serves, and the atlas is asked for once.
    p.vowels.reset();
    platform::Resources::SetRoots({DEVEZER_ASSETS_DIR});  // the generated atlas out of reach
    const int warnings = platform::Log::Count(platform::LogLevel::Warning);
    for (int i = 0; i < 3; ++i) {
        p.previousText.clear();  // composed again each time
        Draw();
    }
    platform::Resources::SetRoots({DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
    EXPECT_EQ(platform::Log::Count(platform::LogLevel::Warning) - warnings, 1);
    EXPECT_TRUE(p.vowelsFailed);
    EXPECT_FALSE(p.pointedWords);
    EXPECT_FALSE(gui.Of(GuiRecord::Kind::Text).empty());
}

// A commentary of the passage made here: every English word on Hebrew words 0..1, and one
// Russian range that runs past the Hebrew words, as a hand-made entry could.
ReadingStudy Made(const Passage& passage) {
    ReadingStudy s;
    s.key = passage.key;
    const int hebrew = WordCount(passage.words[static_cast<int>(Script::Hebrew)]);
    s.phrases = {{{"first phrase", "ביטוי ראשון", "первая фраза"}},
                 {{"second phrase", "ביטוי שני", "вторая фраза"}}};
    for (int i = 0; i < hebrew; ++i)
        s.words.push_back(
            {{"gloss " + std::to_string(i), "ביאור " + std::to_string(i), "слово " + std::to_string(i)},
             i < 2 ? 0 : 1});
    s.english.assign(static_cast<std::size_t>(WordCount(passage.words[static_cast<int>(Script::English)])),
                     {0, 1});
    s.russian.assign(static_cast<std::size_t>(WordCount(passage.words[static_cast<int>(Script::Russian)])),
                     {hebrew - 2, hebrew + 5});
    s.paragraph = {"the passage", "הקטע", "отрывок"};
    s.source = {"the source", "המקור", "источник"};
    return s;
}

TEST_F(Reading, WithACommentaryAWordOpensTheHebrewWordsItRenders) {
    Use(screens[0]);
    Recite(Stage::Asher, 1, Script::English);
    p.commentary[p.Spoken().key] = Made(p.Spoken());
    Draw();
    Press(WordAt(0, 0));
    EXPECT_EQ(p.pending, Command::OpenCommentary);
    EXPECT_EQ(p.requestedSelection, (Vector2Int{0, 1}));
    // A range past the printed words is kept to them.
    const int hebrew = WordCount(p.Spoken().words[static_cast<int>(Script::Hebrew)]);
    p.script = Script::Russian;
    EXPECT_EQ(p.HebrewSelection(0), (Vector2Int{hebrew - 2, hebrew - 1}));
    EXPECT_EQ(p.HebrewSelection(1000), (Vector2Int{hebrew - 2, hebrew - 1}));
    p.script = Script::Cyrillic;
    EXPECT_EQ(p.HebrewSelection(1000), (Vector2Int{hebrew - 1, hebrew - 1}));
    // Hovering on a desktop previews the words; a phone has no hover.
    p.script = Script::English;
    for (bool phone : {false, true}) {
        Use(phone ? screens[2] : screens[0]);
        Draw();
        platform::GuiEvent hover;
        hover.screenPosition = WordAt(0, 1) * p.scale;
        Draw(hover);
        EXPECT_EQ(p.commentaryHover, !phone);
        if (!phone) {
            EXPECT_EQ(p.hoverSelection, (Vector2Int{0, 1}));
        }
    }
    p.commentary.clear();
}

TEST_F(Reading, TheNoteShowsTheSpanFromTheRightAndMirrorsForHebrewNotes) {
    Use(screens[0]);
    Recite(Stage::Asher, 1, Script::Hebrew);
    p.commentary[p.Spoken().key] = Made(p.Spoken());
    p.commentaryOpen = p.commentaryHeld = true;
    p.selectedHebrew = {3, 5};
    const auto shown = ShownHebrew(p.Spoken().words[static_cast<int>(Script::Hebrew)]);
    const float w = std::min(p.width - 36, 810.0f), x = (p.width - w) / 2, bottom = p.height - 259 - 18;
    for (StudyLocale language : {StudyLocale::English, StudyLocale::Hebrew}) {
        p.SelectStudyLanguage(language);
        gui.Repaint([&] { p.CommentaryPanel(x, bottom, w); });
        // Three columns of Hebrew words, word 3 rightmost.
        std::vector<GuiRecord> words;
        for (const GuiRecord& t : gui.Of(GuiRecord::Kind::Text))
            for (int i = 3; i <= 5; ++i)
                if (t.text == VisualLine(shown[static_cast<std::size_t>(i)]) && t.fontSize == 32)
                    words.push_back(t);
        ASSERT_EQ(words.size(), 3u) << static_cast<int>(language);
        EXPECT_TRUE(words[0].text == VisualLine(shown[3]));
        EXPECT_GT(words[0].rect.x, words[1].rect.x);
        EXPECT_GT(words[1].rect.x, words[2].rect.x);
        // The language switch and the phrase section change sides with Hebrew notes.
        float phraseX = -1;
        for (const GuiRecord& t : gui.Of(GuiRecord::Kind::Text))
            if (t.text ==
                (language == StudyLocale::Hebrew ? VisualLine("ביטוי שני") : std::string("second phrase")))
                phraseX = t.rect.x;
        ASSERT_GE(phraseX, 0);
        if (language == StudyLocale::Hebrew)
            EXPECT_GT(phraseX, x + w / 2) << "the phrase at the right";
        else
            EXPECT_LT(phraseX, x + w / 2) << "the phrase at the left";
        const float wordsLeft = words[2].rect.x;
        if (language == StudyLocale::Hebrew)
            EXPECT_GT(wordsLeft, x + 24 + 220) << "the strip right of the switch";
        else
            EXPECT_LT(words[0].rect.x + words[0].rect.width, x + w - 24 - 220)
                << "the strip left of the switch";
    }
    p.SelectStudyLanguage(StudyLocale::English);
    p.commentary.clear();
    p.commentaryOpen = p.commentaryHeld = false;
}

TEST_F(Reading, TheActionRowClosesAtTheEndAndHasNoVoiceWhenMuted) {
    Use(screens[0]);
    Recite(Stage::Asher, 1, Script::English);
    p.commentary[p.Spoken().key] = Made(p.Spoken());
    p.commentaryHeld = p.commentaryOpen = true;
    const float w = std::min(p.width - 36, 810.0f), x = (p.width - w) / 2, row = p.height - 18 - 78;
    const auto texts = [&] {
        gui.Repaint([&] { p.CommentaryActions(x, row, w); });
        return gui.Texts();
    };
    const auto has = [](const std::vector<std::string>& all, const std::string& s) {
        return std::find(all.begin(), all.end(), s) != all.end();
    };
    auto shown = texts();
    EXPECT_TRUE(has(shown, "Close") && has(shown, "Resume") && has(shown, "Hear Hebrew"));
    p.atEnd = true;
    shown = texts();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Close"), 1) << "only the resume button, reading Close";
    EXPECT_FALSE(has(shown, "Resume"));
    p.atEnd = false;
    p.voiceMuted = true;
    shown = texts();
    EXPECT_TRUE(has(shown, "Voice off"));
    p.pending = Command::None;
    const float right = x + w - 22;
    platform::GuiEvent press;
    press.type = GuiEventType::MouseDown;
    press.screenPosition = Vector2{right - 388 + 100, row + 14 + 24};
    gui.Run(press, [&] { p.CommentaryActions(x, row, w); });
    EXPECT_EQ(p.pending, Command::None) << "the voice-off button does nothing";
    p.voiceMuted = false;
    press.screenPosition = Vector2{right - 388 + 100, row + 14 + 24};
    gui.Run(press, [&] { p.CommentaryActions(x, row, w); });
    EXPECT_EQ(p.pending, Command::Pronounce);
    p.commentary.clear();
    p.commentaryHeld = p.commentaryOpen = false;
}

TEST_F(Reading, HearingASelectionPlaysItsWordsOfTheBookClockOnly) {
    Recite(Stage::Asher, 1, Script::Hebrew);
    const WordClock& book = *p.timeline;
    const int words = book.Count() - 1;
    for (const Vector2Int selection :
         {Vector2Int{1, 2}, Vector2Int{words - 1, words + 30}, Vector2Int{-4, 0}}) {
        p.selectedHebrew = selection;
        p.PronounceSelection();
        ASSERT_TRUE(p.pronunciation);
        const auto& clip = p.pronunciation->Clip();
        ASSERT_TRUE(clip);
        const int first = std::clamp(selection.x, 0, words - 1);
        EXPECT_EQ(p.pronunciation->TimeSamples(),
                  static_cast<int>(std::nearbyint(book.Onset(first) * clip->Frequency())))
            << selection.x << "-" << selection.y;
    }
    p.voiceMuted = true;
    p.pronunciation->Stop();
    p.selectedHebrew = {0, 0};
    p.PronounceSelection();
    EXPECT_FALSE(p.pronunciation->IsPlaying());
    p.voiceMuted = false;
}

}  // namespace
}  // namespace devezer::testing
