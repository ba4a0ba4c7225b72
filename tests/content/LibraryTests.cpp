#include <gtest/gtest.h>

#include <set>

#include "content/MotionLessons.h"
#include "content/SourceLibrary.h"

using namespace devezer;

TEST(SourceLibrary, RowsAndSites) {
    const auto& library = Library();
    std::map<std::string, std::set<int>> bySite;
    for (int i = 0; i < LibrarySize; ++i) {
        const Reference& r = library[i];
        EXPECT_EQ(r.address.rfind("https://", 0), 0u) << i;
        EXPECT_EQ(r.addressHe.rfind("https://", 0), 0u) << i;
        EXPECT_FALSE(r.name.empty() || r.hebrew.empty()) << i;
        EXPECT_EQ(r.addressHe == r.address, i != 46) << i;
        bySite[r.host].insert(i);
    }
    ASSERT_EQ(bySite.size(), 7u);
    EXPECT_EQ(bySite["Wikisource"], (std::set<int>{2, 3, 4, 7, 38}));
    // HaYom Yom and Sefer HaMinhagim open at the sites that hold them, the rest as before.
    const std::set<int> siteA{14, 17, 19, 20, 21, 35, 39, 43, 45, 48, 50, 51};
    const std::set<int> daily{56, 57, 59, 61, 63, 64, 65, 66, 67, 68, 69, 70};
    const std::set<int> customs{5, 6, 40, 42};
    int matched = 0;
    for (const auto& [host, rows] : bySite) {
        if (rows == siteA || rows == std::set<int>{52, 53} || rows == std::set<int>{44} || rows == daily ||
            rows == customs)
            ++matched;
        if (host != "Wikisource") {
            EXPECT_NE(host.find('.'), std::string::npos) << host;  // a web domain
            for (int i : rows) EXPECT_NE(library[i].address.find(host), std::string::npos) << i;
        }
    }
    EXPECT_EQ(matched, 5);
    const std::pair<int, const char*> titles[] = {
        {0, "Shulchan Aruch HaRav 2 · Dress and modesty · early edition"}, {23, "Numbers 15 · The commandment of tzitzit"},
        {38, "Kaf HaChayim · Orach Chayim 4"},               {46, "By the bed · Preparing the water"},
        {47, "Mishneh Torah · De’ot 4:5 · Sleep posture"},   {72, "Talmud · Bava Kamma 82a · Ezra’s immersion"},
    };
    for (const auto& [row, title] : titles) EXPECT_EQ(library[row].name, title);
    const std::pair<int, const char*> hebrew[] = {
        {0, "שו״ע הרב ב · לבוש וצניעות · מהדורה קמא"}, {2, "סידור תורה אור · השכמת הבוקר"},
        {23, "במדבר טו · מצוות ציצית"},                 {38, "כף החיים · אורח חיים ד"},
        {46, "נטילת ידיים · הכנת המים ליד המיטה"},
    };
    for (const auto& [row, title] : hebrew) EXPECT_EQ(library[row].hebrew, title);
    // A rabbi named in the English title is a rabbi in the Hebrew one too.
    for (int i = 0; i < LibrarySize; ++i) {
        const std::string& name = library[i].name;
        if (name.rfind("R. ", 0) == 0 || name.find("Rabbi ") != std::string::npos) {
            EXPECT_NE(library[i].hebrew.find("הרב "), std::string::npos) << i;
        }
    }
}

TEST(SourceLibrary, CitationMap) {
    const auto& refs = References();
    ASSERT_EQ(refs.size(), 102u);
    std::map<std::size_t, int> lengths;
    std::set<int> cited(MotionLessons::thresholdSources.begin(), MotionLessons::thresholdSources.end());
    for (const auto& [key, rows] : refs) {
        ++lengths[rows.size()];
        for (int r : rows) {
            EXPECT_TRUE(r >= 0 && r < LibrarySize);
            cited.insert(r);
        }
    }
    EXPECT_EQ(lengths, (std::map<std::size_t, int>{{1, 2}, {2, 33}, {3, 47}, {4, 10}, {5, 10}}));
    EXPECT_EQ(cited.size(), static_cast<std::size_t>(LibrarySize));
    EXPECT_EQ(refs.at({Stage::Dress, -1}), (std::vector<int>{1, 17}));
    EXPECT_EQ(refs.at({Stage::Learn, 2}), (std::vector<int>{29}));
    EXPECT_EQ(refs.at({Stage::Learn, 3}), (std::vector<int>{29}));
    EXPECT_EQ(refs.at({Stage::Wake, 0}).front(), 8);
    EXPECT_EQ(refs.at({Stage::Wake, 0}).back(), 48);
}

TEST(MotionLessons, MomentTables) {
    using M = MotionLessons;
    for (const auto* times : {&M::takingTimes, &M::pouringTimes, &M::drainTimes, &M::onClock, &M::tieClock,
                              &M::thresholdCues, &M::sinkCues[0], &M::sinkCues[1], &M::sinkCues[2], &M::sinkCues[3]})
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_TRUE((*times)[i] > 0 && (*times)[i] <= 1);
            if (i) {
                EXPECT_LT((*times)[i - 1], (*times)[i]);
            }
        }
    EXPECT_EQ(M::sinkCues[1][0], 0.094729416f);
    EXPECT_EQ(M::sinkCards[4 * 3 + 3][0], "Raise the hands apart to the level of the peyot. Point the fingers up.");
    for (std::size_t i = 1; i < 7; ++i) EXPECT_LT(M::riseTimes[i - 1], M::riseTimes[i]);
    std::vector<std::size_t> sizes;
    for (const auto& s : M::prepareSources()) sizes.push_back(s.size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{4, 3, 3, 4}));
    const auto windings = M::Windings([](int i) { return std::to_string(i * 2); });
    EXPECT_EQ(windings[3], "6");
}
