#include <gtest/gtest.h>

#include <functional>

#include "ContentFixtures.h"
#include "content/ContentErrors.h"
#include "content/StudyContent.h"
#include "platform/core/Errors.h"

using namespace devezer;
using namespace devezer::test;

namespace {

// Loads complete tables after `change` has rewritten some of them; returns the error text.
template <typename Error>
std::string LoadFails(const std::function<void(ResourceFolder&)>& change) {
    ResourceFolder folder;
    WriteCompleteTables(folder);
    change(folder);
    StudyContent content;
    try {
        content.LoadSiddur();
        content.LoadLessons(false, Garments());
    } catch (const Error& e) {
        return e.what();
    }
    return "(loaded)";
}

std::string Review(const std::vector<std::string>& keys, const std::string& correct = "1", int cells = 12) {
    std::string text;
    for (const auto& key : keys) {
        std::vector<std::string> row{key, correct};
        while (static_cast<int>(row.size()) < cells) row.push_back("x");
        text += Cells(row) + "\n";
    }
    return text;
}

std::vector<std::string> FullReview() {
    return {"Wake",    "Reflect", "Thanks",    "BedCup",  "BedWash.0", "Rise",     "Drain",       "Freshen.0",
            "Bathroom", "Refill", "Wash.0",    "Dry.1",   "Netilah",   "Asher.0",  "Soul.0",      "ChoosePlace",
            "Dress.-1", "Footwear.2", "Devezer.0", "Torah.0", "Learn.0", "Pack",   "Door",        "Ready"};
}

std::string Rise(int row, int cell, const std::string& value, int rows = 7) {
    const char* names[] = {"Cup", "Basin", "Turn", "Left", "Right", "Lean", "Stand"};
    std::string text;
    for (int i = 0; i < rows; ++i) {
        std::vector<std::string> cells{names[i], "t", "כ", "a", "פ", "r", "ס", "8"};
        if (i == row) cells[static_cast<std::size_t>(cell)] = value;
        text += Cells(cells) + "\n";
    }
    return text;
}

}  // namespace

TEST(LessonLoading, CompleteTablesLoad) {
    ResourceFolder folder;
    WriteCompleteTables(folder);
    StudyContent content;
    content.LoadSiddur();
    content.LoadLessons(false, Garments());
    EXPECT_EQ(content.lessons.size(), 102u);
    EXPECT_EQ(content.cases[5][1].lesson, content.topicNumber.at({Stage::Dress, -1}));
    EXPECT_EQ(content.cases[5][1].Text(0, true), "ש");
    EXPECT_EQ(content.cases[7][2].Text(4, false), "why");
    EXPECT_EQ(content.cases[7][2].correct, 2);
    EXPECT_EQ(content.riseLinks[6], (std::vector<int>{8, 39}));
    EXPECT_EQ(content.lessons[0].kind, "Halachah");
}

TEST(LessonLoading, ReviewAndRiseMessages) {
    using FE = platform::FormatError;
    const std::pair<std::string, std::function<void(ResourceFolder&)>> cases[] = {
        // A fourth case for the first chapter, though every other chapter is complete.
        {"Check review case Reflect",
         [](ResourceFolder& f) {
             auto keys = FullReview();
             keys.push_back("Reflect");
             f.Write("Study/Review", Review(keys));
         }},
        {"Check review case Wake", [](ResourceFolder& f) { f.Write("Study/Review", Review({"Wake"}, "4")); }},
        {"Check review case Wake", [](ResourceFolder& f) { f.Write("Study/Review", Review({"Wake"}, "1", 11)); }},
        {"Missing review case for At the door",
         [](ResourceFolder& f) {
             auto keys = FullReview();
             keys.pop_back();
             f.Write("Study/Review", Review(keys));
         }},
        {"Expected seven stops when rising.", [](ResourceFolder& f) { f.Write("Study/RiseNotes", Rise(0, 0, "Cup", 6)); }},
        {"Check the bed exit lesson at 3", [](ResourceFolder& f) { f.Write("Study/RiseNotes", Rise(3, 6, "   ")); }},
        // Blank in Unicode terms: no-break, ideographic and typographic spaces, line separator.
        {"Check the bed exit lesson at 1",
         [](ResourceFolder& f) { f.Write("Study/RiseNotes", Rise(1, 5, "\u00A0\u3000")); }},
        {"Check the bed exit lesson at 6",
         [](ResourceFolder& f) { f.Write("Study/RiseNotes", Rise(6, 2, " \u2009\u2028\u0085")); }},
        {"Check the bed exit lesson at 0", [](ResourceFolder& f) { f.Write("Study/RiseNotes", Rise(0, 0, "Basin")); }},
        {"Check the bed exit source at 2", [](ResourceFolder& f) { f.Write("Study/RiseNotes", Rise(2, 7, "1,2,3")); }},
        {"Check the bed exit source at 4", [](ResourceFolder& f) { f.Write("Study/RiseNotes", Rise(4, 7, "-1")); }},
        {"Check the bed exit source at 5", [](ResourceFolder& f) { f.Write("Study/RiseNotes", Rise(5, 7, "73")); }},
    };
    for (const auto& [message, change] : cases) EXPECT_EQ(LoadFails<FE>(change), message);
}

TEST(LessonLoading, TableFaultsFail) {
    // A trailing comma fails in the number parser, not as a source error.
    const std::string trailing =
        LoadFails<platform::FormatError>([](ResourceFolder& f) { f.Write("Study/RiseNotes", Rise(1, 7, "8,")); });
    EXPECT_EQ(trailing.rfind("Not a whole number", 0), 0u) << trailing;
    // A review case naming no index entry.
    EXPECT_NE(LoadFails<MissingKeyError>([](ResourceFolder& f) { f.Write("Study/Review", Review({"Dress.20"})); }),
              "(loaded)");
    // A lesson key twice, a short lesson row, a lesson row missing for an entry.
    EXPECT_NE(LoadFails<platform::InvalidDataError>([](ResourceFolder& f) {
                  f.Write("Study/LessonsRu", "Wake\t\tа\tб\tв\tг\nWake\t\tа\tб\tв\tг\n");
              }),
              "(loaded)");
    EXPECT_NE(LoadFails<platform::FormatError>([](ResourceFolder& f) { f.Write("Study/LessonsRu", "Wake\t\tа\tб\tв\n"); }),
              "(loaded)");
    EXPECT_NE(LoadFails<MissingKeyError>([](ResourceFolder& f) { f.Write("Study/LessonsRu", "Wake\t\tа\tб\tв\tг\n"); }),
              "(loaded)");
    EXPECT_NE(LoadFails<platform::FormatError>([](ResourceFolder& f) { f.Write("Study/Lessons", "Walk\tLaw\tа\tб\tв\tг\n"); }),
              "(loaded)");
}

TEST(LessonLoading, RouteVersionsAndKinds) {
    const std::tuple<const char*, bool, const char*> picks[] = {
        {"A~B", false, "A"}, {"A~B", true, "B"}, {"A~B~C", true, "B~C"}, {"A~B~C", false, "A"},
        {"~B", false, ""},   {"~B", true, "B"},  {"Plain", true, "Plain"},
    };
    for (const auto& [text, bath, want] : picks) EXPECT_EQ(Lesson::Pick(text, bath), want) << text << bath;

    const std::pair<const char*, const char*> kinds[] = {
        {"Law", "Halachah"}, {"Custom", "Custom"}, {"Kabbalah", "Kabbalistic custom"}, {"Prayer", "Prayer"},
        {"Study", "Torah study"}, {"Preparation", "Preparation"}, {"law", "In practice"}, {"", "In practice"},
    };
    for (const auto& [keyword, kind] : kinds) EXPECT_EQ(StudyContent::Kind(keyword).first, kind) << keyword;
    EXPECT_EQ(StudyContent::Kind("Kabbalah").second, "מנהג על פי הקבלה");
}

TEST(LessonLoading, StudyLanguageFromPreferences) {
    struct Case {
        int stored;  // -1: not stored
        int script;
        StudyLocale expected;
    };
    const Case cases[] = {{-1, 1, StudyLocale::Hebrew}, {-1, 0, StudyLocale::English}, {7, 1, StudyLocale::English},
                          {2, 0, StudyLocale::Russian}, {0, 1, StudyLocale::English}};
    for (const Case& c : cases) {
        ResourceFolder folder;
        WriteCompleteTables(folder);
        if (c.stored >= 0) folder.Preferences().SetInt("Devezer.Study.Hebrew", c.stored);
        folder.Preferences().SetInt("Devezer.PrayerScript", c.script);
        StudyContent content;
        content.LoadSiddur();
        content.LoadLessons(false, Garments());
        EXPECT_EQ(content.StudyLanguage(), c.expected) << c.stored << " " << c.script;
        EXPECT_TRUE(content.showNotes);
        EXPECT_FALSE(content.practice);
    }
}

TEST(LessonLoading, TranslateFollowsTheStudyLanguage) {
    ResourceFolder folder;
    WriteCompleteTables(folder);
    folder.Write("Study/BookRu", "Contents\tСодержание\n");
    StudyContent content;
    content.LoadSiddur();
    content.LoadLessons(false, Garments());
    EXPECT_EQ(content.Translate("Contents"), "Contents");
    content.SelectStudyLanguage(StudyLocale::Russian);
    EXPECT_EQ(content.Translate("Contents"), "Содержание");
    EXPECT_EQ(content.Translate("Unlisted"), "Unlisted");
    EXPECT_EQ(content.Translate(std::string_view{}).data(), nullptr);
    EXPECT_EQ(content.NextLanguage(), StudyLocale::English);
    content.SelectStudyLanguage(StudyLocale::Hebrew);
    EXPECT_EQ(content.Translate("Contents"), "Contents");  // never Hebrew
    EXPECT_EQ(content.NextLanguage(), StudyLocale::Russian);
    EXPECT_EQ(content.LessonTitle(content.lessons[0]), content.lessons[0].titleHe);
}
