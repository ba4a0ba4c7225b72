// The commentary book: its ranges, each reading checked against its passage, and the Hebrew
// words a note shows; and the book shipped with the game against the prayer tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/Commentary.h"
#include "content/TextRows.h"
#include "content/WordClock.h"
#include "platform/core/Errors.h"
#include "platform/io/Resources.h"

namespace devezer {
namespace {

using nlohmann::json;
using platform::Vector2Int;

TEST(Commentary, RangesAreOneWordOrAFirstAndLast) {
    EXPECT_EQ(ReadingStudy::ParseRange("7"), (Vector2Int{7, 7}));
    EXPECT_EQ(ReadingStudy::ParseRange("3-5"), (Vector2Int{3, 5}));
    EXPECT_EQ(ReadingStudy::ParseRange("0-0"), (Vector2Int{0, 0}));
    for (const char* bad : {"", "-", "a", "3-", "-3", "1-2-3", "+1", " 1", "99999999999"})
        EXPECT_THROW(ReadingStudy::ParseRange(bad), platform::FormatError) << bad;
}

// A passage of four Hebrew words, three English and two Russian ones.
Passage Short() {
    Passage p;
    p.key = "sight";
    p.words[static_cast<int>(Script::Hebrew)] = "ברוך אתה, פוקח עורים.";
    p.words[static_cast<int>(Script::English)] = "Blessed, opens eyes.";
    p.words[static_cast<int>(Script::Russian)] = "Благословен, открывающий.";
    return p;
}

json Three(const std::string& s) { return json::array({s + " en", s + " he", s + " ru"}); }

json Reading() {
    json words = json::array();
    for (int i = 0; i < 4; ++i)
        words.push_back({{"g", Three("g" + std::to_string(i))}, {"p", i < 2 ? 0 : 1}});
    return {{"key", "sight"},
            {"words", words},
            {"phrases", json::array({{{"n", Three("blessed")}}, {{"n", Three("opens")}}})},
            {"en", json::array({"0-1", "2", "3"})},
            {"ru", json::array({"0-1", "2-3"})},
            {"paragraph", Three("paragraph")},
            {"source", Three("source")}};
}

CommentaryBook Load(const json& readings, std::vector<std::string>& warnings) {
    static const Passage passage = Short();
    return ReadCommentary(
        json{{"readings", readings}}.dump(),
        [](std::string_view key) { return key == "sight" ? &passage : nullptr; },
        [&](const std::string& w) { warnings.push_back(w); });
}

TEST(Commentary, AReadingThatFitsItsPassageLoadsWithItsRanges) {
    std::vector<std::string> warnings;
    const CommentaryBook book = Load(json::array({Reading()}), warnings);
    EXPECT_TRUE(warnings.empty());
    const ReadingStudy& s = book.at("sight");
    EXPECT_EQ(s.english, (std::vector<Vector2Int>{{0, 1}, {2, 2}, {3, 3}}));
    EXPECT_EQ(s.russian, (std::vector<Vector2Int>{{0, 1}, {2, 3}}));
    EXPECT_EQ(s.words[3].g[2], "g3 ru");
    EXPECT_EQ(s.phrases[s.words[2].p].n[0], "opens en");
    EXPECT_TRUE(s.hebrew.empty());
}

TEST(Commentary, AReadingThatDoesNotFitIsLeftOutWithAWarningNamingItsPassage) {
    struct Case {
        const char* what;
        void (*spoil)(json&);
    };
    const Case cases[] = {
        {"a word short", [](json& r) { r["words"].erase(3); }},
        {"a phrase past the phrases", [](json& r) { r["words"][1]["p"] = 2; }},
        {"a negative phrase", [](json& r) { r["words"][1]["p"] = -1; }},
        {"a word without a phrase", [](json& r) { r["words"][1].erase("p"); }},
        {"a gloss of two texts", [](json& r) { r["words"][0]["g"].erase(2); }},
        {"an English range short", [](json& r) { r["en"].erase(2); }},
        {"a Russian range too many", [](json& r) { r["ru"].push_back("3"); }},
        {"a range backwards", [](json& r) { r["en"][0] = "1-0"; }},
        {"a range past the Hebrew words", [](json& r) { r["ru"][1] = "2-4"; }},
        {"a range that is not a number", [](json& r) { r["en"][1] = "two"; }},
        {"a range that is not a text", [](json& r) { r["en"][1] = 2; }},
        {"a paragraph missing", [](json& r) { r.erase("paragraph"); }},
        {"a source of one text", [](json& r) { r["source"] = json::array({"only"}); }},
        {"shown words not one per word", [](json& r) { r["hebrew"] = json::array({"ברוך"}); }},
        {"no such passage", [](json& r) { r["key"] = "nowhere"; }},
    };
    for (const Case& c : cases) {
        json spoilt = Reading();
        c.spoil(spoilt);
        json other = Reading();
        other["key"] = "sight";
        std::vector<std::string> warnings;
        const CommentaryBook book = Load(json::array({spoilt}), warnings);
        EXPECT_TRUE(book.empty()) << c.what;
        ASSERT_EQ(warnings.size(), 1u) << c.what;
        EXPECT_NE(warnings[0].find(spoilt["key"].get<std::string>()), std::string::npos)
            << c.what << ": " << warnings[0];
    }
}

TEST(Commentary, TheRestLoadsBesideABadReadingButAKeyTwiceFails) {
    json bad = Reading();
    bad["key"] = "elsewhere";
    std::vector<std::string> warnings;
    EXPECT_EQ(Load(json::array({bad, Reading()}), warnings).size(), 1u);
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_THROW(Load(json::array({Reading(), Reading()}), warnings), platform::InvalidDataError);
    EXPECT_THROW(ReadCommentary("{\"readings\": [", nullptr, nullptr), platform::FormatError);
    EXPECT_THROW(ReadCommentary("{\"words\": []}", nullptr, nullptr), platform::FormatError);
}

TEST(Commentary, TheShownWordsDropTheirTrailingMarksOnly) {
    EXPECT_EQ(ShownHebrew("ברוך אתה ה׳, מלך העולם. חי:;"),
              (std::vector<std::string>{"ברוך", "אתה", "ה׳", "מלך", "העולם", "חי"}));
    EXPECT_EQ(ShownHebrew("a,b c!?"), (std::vector<std::string>{"a,b", "c"}));
}

}  // namespace
}  // namespace devezer
