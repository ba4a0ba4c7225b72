#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "ContentFixtures.h"
#include "content/SourceLibrary.h"
#include "content/StudyContent.h"

using namespace devezer;
using namespace devezer::test;

namespace {

struct Loaded {
    ResourceFolder folder;
    StudyContent content;
    Loaded() {
        WriteCompleteTables(folder);
        content.LoadSiddur();
        content.LoadLessons(false, Garments());
    }
    const Entry& At(Stage s, int i) const {
        return content.entries[static_cast<std::size_t>(content.topicNumber.at({s, i}))];
    }
};

}  // namespace

TEST(StudyIndex, EntriesAndTitles) {
    Loaded book;
    const StudyContent& c = book.content;
    ASSERT_EQ(c.entries.size(), 102u);
    ASSERT_EQ(c.topicNumber.size(), 102u);
    // Every entry has its citation list, and the map has no other key.
    for (const Entry& e : c.entries) EXPECT_EQ(References().count({e.at, e.index}), 1u) << StageName(e.at) << e.index;

    const std::tuple<Stage, int, const char*> titles[] = {
        {Stage::BedWash, 0, "Pour 1 of 6   /   right hand"}, {Stage::BedWash, 1, "Pour 2 of 6   /   left hand"},
        {Stage::Wash, 5, "Pour 6 of 6   /   left hand"},     {Stage::Footwear, 0, "Put on the right shoe"},
        {Stage::Footwear, 1, "Put on the left shoe"},        {Stage::Footwear, 2, "Tie the left shoe"},
        {Stage::Footwear, 3, "Tie the right shoe"},          {Stage::Fringes, 2, "Check the back right corner"},
        {Stage::Fringes, 3, "Check the back left corner"},   {Stage::Dress, -1, "Set the clothes beside the bed"},
        {Stage::Dress, 0, "Take off the left sock"},         {Stage::Dress, 14, "Put on the left sock"},
        {Stage::Freshen, 1, "Wash your face"},               {Stage::Dry, 0, "Some rub their hands three times (optional)"},
        {Stage::Devezer, 6, "Title earth"},                  {Stage::Learn, 9, "Title eilu_peace"},
        {Stage::Ready, 0, "Ready for the men's mikveh"},
    };
    for (const auto& [stage, index, title] : titles) EXPECT_EQ(book.At(stage, index).title, title);
    for (int i = -1; i <= 14; ++i) EXPECT_EQ(book.At(Stage::Dress, i).index, i);
    EXPECT_EQ(c.topicNumber.count({Stage::Dress, 15}), 0u);
    // Entries follow the stages in order.
    for (std::size_t i = 1; i < c.entries.size(); ++i) EXPECT_LE(c.entries[i - 1].at, c.entries[i].at);
}

TEST(StudyIndex, ChaptersAndTaskCards) {
    Loaded book;
    const StudyContent& c = book.content;
    EXPECT_EQ(c.firstInChapter[0], 0);
    for (int ch = 0; ch < ChapterCount; ++ch) {
        EXPECT_LT(c.firstInChapter[ch], c.AtEndOfChapter(ch)) << ch;
        for (int i = c.firstInChapter[ch]; i < c.AtEndOfChapter(ch); ++i) EXPECT_EQ(c.lessons[i].chapter, ch);
    }
    EXPECT_EQ(c.AtEndOfChapter(7), 102);
    EXPECT_EQ(c.AtEndOfChapter(0), c.firstInChapter[1]);
    EXPECT_EQ(c.lessons[c.topicNumber.at({Stage::Devezer, 20})].chapter, 6);

    const Page fringe = c.TaskPage(Stage::Fringes, 1, false);
    EXPECT_EQ(fringe.hint, "Tzitzit   /   2 of 4     Separate the ends and check up to the cloth.");
    EXPECT_EQ(c.TaskPage(Stage::Dress, 14, false).hint, "Stay covered, then wash your hands.");
    EXPECT_EQ(c.TaskPage(Stage::Dress, 13, false).hint, "Keep your feet covered. One sock at a time.");
    EXPECT_EQ(c.TaskPage(Stage::Dress, -1, true).action, "Close the bathroom door");
    EXPECT_EQ(c.TaskPage(Stage::Devezer, 1, false).action, "Birkot HaShachar   /   2 of 3");
    EXPECT_EQ(c.TaskPage(Stage::Wake, 0, false).hint, "A weekday morning   /   Before the men's mikveh");
}

TEST(StudyIndex, RouteRebuildPicksTheOtherVersions) {
    Loaded book;
    StudyContent& c = book.content;
    const int setup = c.topicNumber.at({Stage::Dress, -1});
    EXPECT_EQ(c.lessons[5].hebrew.law, "ליד המיטה");
    EXPECT_EQ(c.lessons[5].russian.law, "у кровати");
    EXPECT_EQ(c.lessons[setup].english, ClothingStudy(-1, false));
    const auto chapters = c.firstInChapter;
    c.firstInChapter.fill(999);  // nothing of an earlier build survives a rebuild
    c.BuildIndex(true);
    ASSERT_EQ(c.entries.size(), 102u);
    EXPECT_EQ(c.lessons[5].hebrew.law, "במקלחת");
    EXPECT_EQ(c.lessons[5].russian.law, "в душевой");
    EXPECT_EQ(c.lessons[setup].title, "Close the bathroom door");
    EXPECT_EQ(c.lessons[setup].english, ClothingStudy(-1, true));
    EXPECT_EQ(c.firstInChapter, chapters);
}

TEST(StudyIndex, LivePage) {
    Loaded book;
    const StudyContent& c = book.content;
    const auto at = [&](Stage s, int i) { return c.topicNumber.at({s, i}); };
    struct Case {
        Stage stage;
        int count, line;
        bool reading, wardrobe;
        int expected;
    };
    const Case cases[] = {
        {Stage::Dress, 3, 0, false, false, at(Stage::Dress, -1)},  // the set-up page until the wardrobe opens
        {Stage::Dress, 3, 0, false, true, at(Stage::Dress, 3)},
        {Stage::Devezer, 2, 3, true, false, at(Stage::Devezer, 13)},
        {Stage::Devezer, 2, 3, false, false, at(Stage::Devezer, 10)},
        {Stage::Devezer, 3, 0, false, false, at(Stage::Devezer, 23)},  // past the last page
        {Stage::Torah, 1, 0, false, false, at(Stage::Torah, 4)},
        {Stage::BedWash, 4, 0, false, false, at(Stage::BedWash, 4)},
        {Stage::BedWash, 6, 0, false, false, 0},  // no such step
    };
    for (const Case& k : cases)
        EXPECT_EQ(c.LivePage(k.stage, k.count, k.line, k.reading, k.wardrobe), k.expected)
            << StageName(k.stage) << " " << k.count;
}

TEST(StudyNotes, EveryStepHasItsNote) {
    Loaded book;
    const StudyContent& c = book.content;
    EXPECT_EQ(c.Study(Stage::Freshen, -1, false), c.Study(Stage::Freshen, 1, false));
    EXPECT_EQ(ClothingStudy(15, false), GeneralStudy());
    EXPECT_EQ(c.Study(Stage::Thanks, 0, false), PrayerStudy("modeh_ani"));
    EXPECT_EQ(c.Study(Stage::Thanks, 1, false), GeneralStudy());
    EXPECT_EQ(PrayerStudy("unknown"), GeneralStudy());
    EXPECT_EQ(PrayerStudyKeys().size(), 48u);
    for (const auto& [stage, key] : PrayerKeys()) EXPECT_NE(PrayerStudy(key), GeneralStudy()) << key;

    // Every entry has a note of its own on both routes, and the route variants differ where written.
    for (bool bath : {false, true})
        for (const Entry& e : c.entries) {
            const StudyNote& note = c.Study(e.at, e.index, bath);
            EXPECT_NE(note, GeneralStudy()) << StageName(e.at) << e.index;
            EXPECT_FALSE(note.law.empty() || note.custom.empty() || note.source.empty());
        }
    for (Stage s : {Stage::CheckClothes, Stage::AfterDress})
        EXPECT_NE(c.Study(s, 0, true).custom, c.Study(s, 0, false).custom);
    for (int i : {-1, 0, 3, 13}) EXPECT_NE(ClothingStudy(i, true), ClothingStudy(i, false)) << i;
    EXPECT_EQ(ClothingStudy(-1, true).source == ClothingStudy(-1, false).source, false);
}

namespace {

// The library rows a citation of a source line may name, by its opening words.
std::vector<int> RowsOf(const std::string& citation) {
    static const std::vector<std::pair<std::string, std::vector<int>>> forms = {
        {"Revised 1", {8}},  {"Revised 2", {1}},  {"Revised 3", {11}}, {"Revised 4", {9}},
        {"First 2", {0}},    {"First 4", {10}},   {"First 5", {15}},   {"First 6", {13}},
        {"First 7", {16}},   {"First 8", {22}},   {"First 11", {41}},  {"First 25", {34}},
        {"First 27", {24}},  {"First 46", {26}},  {"First 47", {28}},  {"First 58", {36}},
        {"First 85", {12}},  {"First 88", {33}},  {"First 89", {37}},  {"First 215", {27}},
        {"Shulchan Aruch HaRav 63:1", {49}}, {"Seder HaNetilah", {3}}, {"Siddur Torah Or, Birkot", {4}},
        {"Siddur Torah Or", {2, 4}}, {"Sefer HaMinhagim, Birkot HaShachar", {6}},
        {"Sefer HaMinhagim, Tzitzit diagrams", {40}}, {"Sefer HaMinhagim", {5, 42}},
        {"Shaar HaKavanot", {7}}, {"Kaf HaChayim", {38}}, {"Numbers 15", {23}}, {"Numbers 6", {29}},
        {"Peah", {30}}, {"Shabbat 127a", {31}}, {"Kiddushin 40b", {32}}, {"When to wash hands", {25}},
        {"Daat", {44}}, {"Preparing the water by the bed", {46}}, {"Mishneh Torah, De’ot", {47}},
        {"Mishneh Torah, Mezuzah", {55}}, {"Shabbat 61a", {18}}, {"Ask the Rav, Hands", {52}},
        {"Ask the Rav, A left-handed", {53}}, {"Shulchan Aruch 2:4", {62}}, {"Bava Kamma 82a", {72}},
        {"Washing alternately", {58}}, {"Elokai Neshamah, the soul", {60}}, {"Likkutei Sichot", {71}},
        {"Article, Morning washing", {14}}, {"Article, Changing", {17}},
        {"Article, Order of dressing", {19}}, {"Article, Right and left", {20}},
        {"Article, When the hands", {21}}, {"Article, Morning blessings", {35}},
        {"Article, Chabad morning washing", {39}}, {"Article, Touching", {43}},
        {"Article, Checking", {45}}, {"Article, Sleeping position", {48}}, {"Article, How to hold", {50}},
        {"Article, Saying Modeh Ani", {51}}, {"HaYom Yom, 5 Tishrei", {56}}, {"HaYom Yom, 11 Shevat", {57}},
        {"HaYom Yom, 22 Menachem Av", {59}}, {"HaYom Yom, 14 Sivan", {61}}, {"HaYom Yom, 5 Sivan", {63}},
        {"HaYom Yom, 10 Tammuz", {64}}, {"HaYom Yom, 2 Cheshvan", {65}}, {"HaYom Yom, 23 Sivan", {66}},
        {"HaYom Yom, 13 Cheshvan", {67}}, {"HaYom Yom, 8 Adar I", {68}}, {"HaYom Yom, 22 Adar II", {69}},
        {"HaYom Yom, 5 Iyar", {70}},
    };
    // The longest matching form, ending at a word boundary.
    std::vector<int> best;
    std::size_t length = 0;
    for (const auto& [form, rows] : forms) {
        if (citation.rfind(form, 0) != 0 || form.size() <= length) continue;
        const char next = citation.size() > form.size() ? citation[form.size()] : ' ';
        if (std::isalnum(static_cast<unsigned char>(next))) continue;
        best = rows;
        length = form.size();
    }
    return best;
}

}  // namespace

TEST(StudyNotes, SourceLinesCiteOnlyTheEntrysSources) {
    Loaded book;
    for (bool bath : {false, true})
        for (const Entry& e : book.content.entries) {
            const auto& listed = References().at({e.at, e.index});
            const std::string source = book.content.Study(e.at, e.index, bath).source;
            std::size_t start = 0;
            while (start < source.size()) {
                const std::size_t dot = source.find(" · ", start);
                const std::string citation = source.substr(start, dot == std::string::npos ? dot : dot - start);
                const auto rows = RowsOf(citation);
                EXPECT_FALSE(rows.empty()) << citation;
                EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](int r) {
                    return std::find(listed.begin(), listed.end(), r) != listed.end();
                })) << StageName(e.at) << "." << e.index << ": " << citation;
                if (dot == std::string::npos) break;
                start = dot + std::string(" · ").size();
            }
        }
}
