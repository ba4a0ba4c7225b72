// The game's own tables under assets/, loaded through the same checks as at start-up. The
// complete fixture tables lie behind them (the real folder is searched first) so that a missing
// table is reported by name rather than as a load failure.
#include <gtest/gtest.h>

#include <filesystem>

#include "ContentFixtures.h"
#include "content/Commentary.h"
#include "content/MotionLessons.h"
#include "content/SourceLibrary.h"
#include "content/StudyContent.h"
#include "platform/io/Resources.h"

using namespace devezer;
using namespace devezer::test;

namespace {

bool Real(const std::string& path) {
    return platform::Resources::Locate(path, {".txt", ".tsv"}).value_or("").string().rfind(DEVEZER_ASSETS_DIR, 0) == 0;
}

using AssetContent = GameContent;

}  // namespace

TEST(GameTables, LoadAndCoverTheIndex) {
    AssetContent game;
    const StudyContent& c = game.content;
    EXPECT_EQ(c.entries.size(), 102u);
    {
        // Every passage key in recitation order, with all five texts.
        std::vector<std::pair<Stage, std::string>> keys;
        for (const auto& [at, passages] : c.sections)
            for (const Passage& p : passages) keys.emplace_back(at.first, p.key);
        EXPECT_EQ(keys, PrayerKeys());
        for (const auto& [at, passages] : c.sections)
            for (const Passage& p : passages)
                for (const std::string& text : p.words) EXPECT_FALSE(text.empty()) << p.key;
    }
    // Review: three cases per chapter (the loader checks), every text written in both languages,
    // each case in its own lesson's chapter.
    for (int ch = 0; ch < ChapterCount; ++ch)
        for (const RuzuvodCase& item : c.cases[ch]) {
            EXPECT_EQ(c.lessons[item.lesson].chapter, ch);
            for (int part = 0; part < 5; ++part)
                for (bool he : {false, true}) EXPECT_FALSE(item.Text(part, he).empty()) << item.row[0] << part;
        }
    // Every lesson has its Hebrew and Russian texts on both routes.
    for (bool bath : {false, true}) {
        game.content.BuildIndex(bath);
        for (const Lesson& l : c.lessons)
            for (const std::string* t : {&l.titleHe, &l.titleRu, &l.hebrew.law, &l.hebrew.custom, &l.hebrew.source,
                                         &l.russian.law, &l.russian.custom, &l.russian.source})
                EXPECT_FALSE(t->empty()) << l.title << " " << bath;
    }
    for (const char* table : {"Siddur/Prayers", "Siddur/PrayersRu", "Study/Lessons", "Study/LessonsRu"})
        EXPECT_TRUE(Real(table)) << table;
    EXPECT_TRUE(Real("Study/Review"));
    EXPECT_TRUE(Real("Study/RiseNotes"));
    for (const char* table : {"Study/InterfaceRu", "Study/BookRu", "Study/DetailsRu"}) EXPECT_TRUE(Real(table));
}

// The commentary book shipped with the game: a reading for every passage, each fitting its passage
// (the reader's checks, with no reading left out), and every gloss and note written in all three
// languages.
TEST(GameTables, EveryPassageHasItsCommentaryInThreeLanguages) {
    AssetContent game;
    const auto text = platform::Resources::LoadText("Study/Commentary");
    ASSERT_TRUE(text);
    std::vector<std::string> warnings;
    const auto find = [&](std::string_view key) { return game.Find(key); };
    const CommentaryBook book = ReadCommentary(*text, find, [&](const std::string& w) { warnings.push_back(w); });
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    // The Hebrew texts are drawn right to left by reversing them, which would show brackets
    // mirrored: they have none.
    const auto written = [](const Texts& t) {
        return !t[0].empty() && !t[1].empty() && !t[2].empty() && t[1].find_first_of("()[]{}<>") == std::string::npos;
    };
    for (const auto& [at, passages] : game.content.sections)
        for (const Passage& p : passages) {
            const auto found = book.find(p.key);
            ASSERT_NE(found, book.end()) << p.key;
            const ReadingStudy& s = found->second;
            EXPECT_TRUE(written(s.paragraph) && written(s.source)) << p.key;
            for (const PhraseStudy& phrase : s.phrases) EXPECT_TRUE(written(phrase.n)) << p.key;
            for (const WordStudy& w : s.words) EXPECT_TRUE(written(w.g)) << p.key;
        }
}

TEST(GameTables, BathroomRouteLoads) {
    AssetContent game;
    game.content.BuildIndex(true);
    EXPECT_EQ(game.content.lessons.size(), 102u);
}

namespace {

// The English texts the panels show from these tables and the built-in ones, on the route the
// content was built for (the task cards of both routes).
std::vector<std::string> ShownEnglish(const StudyContent& c) {
    std::vector<std::string> texts;
    const auto add = [&](std::string_view t) { texts.emplace_back(t); };
    // The task card of every step on both routes (the three pages of the morning blessings).
    for (const Entry& e : c.entries)
        for (bool bath : {false, true}) {
            const Page page = c.TaskPage(e.at, e.at == Stage::Devezer ? std::min(e.index, 2) : e.index, bath);
            add(page.action);
            add(page.hint);
        }
    for (const Entry& e : c.entries)
        if (c.sections.count({e.at, 0}) == 0) add(e.title);
    for (auto t : BuiltInTables::Parts) add(t);
    for (auto t : BuiltInTables::EnglishSets) add(t);
    for (auto t : BuiltInTables::Stations) add(t.name);
    for (const char* k : {"Law", "Custom", "Kabbalah", "Prayer", "Study", "Preparation", "other"})
        add(StudyContent::Kind(k).first);
    for (const Reference& r : Library()) add(r.name);
    for (auto t : MotionLessonTexts(false)) add(t);
    for (const auto& chapter : c.cases)
        for (const RuzuvodCase& item : chapter)
            for (int part = 0; part < 5; ++part) add(item.Text(part, false));
    for (const Row& row : c.riseText)
        for (int cell : {1, 3, 5}) add(row[cell]);
    return texts;
}

}  // namespace

TEST(GameTables, EveryEnglishTextHasItsRussianCaption) {
    AssetContent game;
    const RussianText& ru = *game.content.russian;
    for (const std::string& t : ShownEnglish(game.content)) EXPECT_TRUE(ru.Has(t)) << t;
}

// The game's name stands only on the about page and in the window title; in the lessons, the
// sources, the prayers and the captions the morning is called by its word.
TEST(GameTables, NoEnglishTextShowsTheGamesName) {
    AssetContent game;
    for (bool bath : {false, true}) {
        game.content.BuildIndex(bath);
        std::vector<std::string> texts = ShownEnglish(game.content);
        for (const Lesson& l : game.content.lessons)
            for (const std::string* t : {&l.title, &l.english.law, &l.english.custom, &l.english.source})
                texts.push_back(*t);
        for (const auto& [at, passages] : game.content.sections)
            for (const Passage& p : passages) {
                texts.push_back(p.title);
                texts.push_back(p.words[static_cast<int>(Script::English)]);
            }
        for (const char* table : {"Study/InterfaceRu", "Study/BookRu", "Study/DetailsRu"})
            for (const Row& row : TextRows(table)) texts.push_back(row[0]);
        for (const std::string& t : texts) EXPECT_EQ(t.find("Devezer"), std::string::npos) << t;
    }
}
