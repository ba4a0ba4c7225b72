// The built-in tables: stations by place, the drain point, the blessing pages, chapter and
// set names, and the prepared right-to-left lines.
#include <gtest/gtest.h>

#include "content/BuiltInTables.h"
#include "content/VisualLine.h"

namespace devezer {
namespace {

using T = BuiltInTables;

TEST(BuiltInTables, StationsFollowThePlacesAndStandOnTheFloor) {
    const char* names[] = {"Bedside",       "Washstand",   "WC entrance", "Wardrobe",
                           "Reading table", "Entry bench", "Front door",  "Shower room"};
    ASSERT_EQ(T::Stations.size(), 8u);
    for (int i = 0; i < PlaceCount; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(T::Stations[i].name, names[i]);
        EXPECT_EQ(T::Stations[i].stand.y, 0.0f);
    }
    // The constructor takes the focus height after the focus x.
    const Station& exit = T::Stations[static_cast<int>(Place::Exit)];
    EXPECT_EQ(exit.stand, (platform::Vector3{-8.32f, 0, -0.26f}));
    EXPECT_EQ(exit.focus, (platform::Vector3{-8.87f, 1.55f, -0.48f}));
    EXPECT_EQ(T::Stations[static_cast<int>(Place::ShowerRoom)].stand.z, -1.58f);
}

TEST(BuiltInTables, TheDrainPointIsTheWashstandMovedAlongZ) {
    const Station& sink = T::Stations[static_cast<int>(Place::Sink)];
    EXPECT_EQ(T::EmptyPoint.name, sink.name);
    EXPECT_EQ(T::EmptyPoint.focus, sink.focus);
    EXPECT_EQ(T::EmptyPoint.stand.x, sink.stand.x);
    EXPECT_EQ(T::EmptyPoint.stand.z, 0.046f);
    EXPECT_EQ(sink.stand.z, -0.055f);
}

TEST(BuiltInTables, BlessingPagesBelongToTheSiddurChapter) {
    ASSERT_EQ(T::RuzuvodPages().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const Page& page = T::RuzuvodPages()[i];
        EXPECT_EQ(page.part, 6);
        EXPECT_EQ(page.action, "Birkot HaShachar   /   " + std::to_string(i + 1) + " of 3");
    }
    EXPECT_EQ(T::Parts[6], "With the siddur");
    EXPECT_EQ(T::RuzuvodPages()[2].hint, "Dignity, identity and the gift of waking. Ask for a good day.");
}

TEST(BuiltInTables, NamesInOrder) {
    EXPECT_EQ(T::ArmNames[0], "Right");
    EXPECT_EQ(T::ArmNames[1], "Left");
    EXPECT_EQ(T::Parts.front(), "Waking up");
    EXPECT_EQ(T::Parts.back(), "At the door");
    EXPECT_EQ(T::HebrewParts[3], "ליד הכיור");
    EXPECT_EQ(T::HebrewSets[1], "סדרה שנייה");
}

TEST(BuiltInTables, SeatGrainTurnsAboutTheVertical) {
    const platform::Vector3 e = T::SeatGrain().EulerAngles();
    EXPECT_NEAR(e.x, 0, 1e-3);
    EXPECT_NEAR(e.y, 173, 1e-3);
    EXPECT_NEAR(e.z, 0, 1e-3);
}

TEST(VisualLine, ReversesAndMarksHebrewLetters) {
    struct Case {
        const char* logical;
        const char* display;
    } cases[] = {
        {"אב", "ב\u200Bא"},          // bet, zero-width space, alef
        {"ab", "ba"},                 // nothing inserted for Latin
        {"", ""},
        {"א", "א"},                  // no mark after the last character written
        {"E א", "א\u200B E"},        // a Latin key inside a Hebrew line is reversed too
        {"\xFF" "a", "a\xFF"},        // a stray byte is carried over
        {"ת״ש", "ש\u200B״\u200Bת"},  // gershayim (U+05F4) counts as a letter
        {"ר׳", "׳\u200Bר"},          // and so does geresh (U+05F3)
        {"אָ", "ָא"},                 // a vowel point (U+05B8) gets no mark
    };
    for (const Case& c : cases) EXPECT_EQ(VisualLine(c.logical), c.display) << c.logical;
}

TEST(BuiltInTables, WelcomeLinesAreInDisplayOrder) {
    EXPECT_EQ(T::HebrewContinue(), VisualLine("לחצו על E כדי להמשיך"));
    const std::string& support = T::HebrewSupport();
    EXPECT_EQ(support.rfind(std::string(T::MakerDomain) + " ", 0), 0u);
    EXPECT_EQ(support.substr(T::MakerDomain.size() + 1), VisualLine("אם תרצו לתמוך ביוצר המשחק, אפשר לתרום באתר"));
}

}  // namespace
}  // namespace devezer
