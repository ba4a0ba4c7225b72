// The garment step table's reader: the lines it takes and the errors of those it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "clothing/Dressing.h"
#include "content/SourceLibrary.h"
#include "interface/FoldPoint.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/io/Resources.h"
#include "tests/interface/InterfaceHarness.h"

namespace devezer::testing {
namespace {

// A well-formed table of `steps` steps, four moments each.
std::string Table(int steps) {
    std::string text;
    for (int s = 0; s < steps; ++s)
        for (int k = 0; k < 4; ++k)
            text += std::to_string(s) + "\t" + std::to_string(k) + "\t" + std::to_string(100 + 250 * k) +
                    "\tTitle\tWhat happens\tWhy\tכותרת\tמה קורה\tלמה\t" + std::to_string(k + 1) + ",12\n";
    return text;
}

std::string Error(const std::string& text, int steps) {
    try {
        FoldPoint::Read(text, steps);
    } catch (const platform::FormatError& e) {
        return e.what();
    }
    return "";
}

TEST(GarmentSteps, TheTableReadsItsMomentsInOrder) {
    // Trailing line feeds, blanks and carriage returns are trimmed.
    std::string text = Table(15);
    text += "  \r\n\n";
    const std::vector<FoldPoint> points = FoldPoint::Read(text, 15);
    ASSERT_EQ(points.size(), 60u);
    EXPECT_FLOAT_EQ(points[14].at, 0.6f);
    EXPECT_EQ(points[14].en, "Title");
    EXPECT_EQ(points[14].stepHe, "מה קורה");
    EXPECT_EQ(points[14].reasonHe, "למה");
    EXPECT_EQ(points[14].refs, (std::vector<int>{3, 12}));
    std::string crlf = Table(1);
    for (std::size_t at = crlf.find('\n'); at != std::string::npos; at = crlf.find('\n', at + 2)) crlf.insert(at, "\r");
    const std::vector<FoldPoint> windows = FoldPoint::Read(crlf, 1);
    EXPECT_EQ(windows[3].refs, (std::vector<int>{4, 12})) << "a carriage return ends no cell";
}

TEST(GarmentSteps, AMalformedTableFailsWithItsMessage) {
    std::string blank = Table(15);
    blank.insert(blank.find('\n') + 1, "\n");  // a blank line inside makes the count wrong
    std::string misplaced = Table(15);
    // Line 13 claims step 3, moment 2: it belongs on line 14.
    {
        std::size_t at = 0;
        for (int n = 0; n < 13; ++n) at = misplaced.find('\n', at) + 1;
        misplaced.replace(at, 4, "3\t2\t");
    }
    std::string cells = Table(15);
    cells.replace(cells.find("\tWhy"), 4, "");  // nine cells on line 0
    std::string number = Table(15);
    number.replace(number.find("\t100\t"), 5, "\tten\t");
    std::string noSource = Table(1), gap = Table(1);
    noSource.replace(noSource.find("1,12"), 4, "");  // the empty last cell is trimmed away
    gap.replace(gap.find("1,12"), 4, "1,,12");
    EXPECT_EQ(Error(Table(14), 15), "Check garment study file");
    EXPECT_EQ(Error(blank, 15), "Check garment study file");
    EXPECT_EQ(Error(misplaced, 15), "Invalid garment note 13");
    EXPECT_EQ(Error(cells, 15), "Invalid garment note 0");
    EXPECT_EQ(Error(number, 15), "Not a whole number: \"ten\"");
    EXPECT_EQ(Error(noSource, 1), "Invalid garment note 0") << "at least one source";
    EXPECT_EQ(Error(gap, 1), "Not a whole number: \"\"");
}

}  // namespace
}  // namespace devezer::testing

namespace devezer::testing {
namespace {

// The game's own table: the four moments of each of the 15 garment steps in their order, each
// citing rows of the source library, every English text with its Russian caption.
TEST(GarmentSteps, TheGamesTableHoldsFourMomentsOfEachStep) {
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    const std::optional<std::string> text = platform::Resources::LoadText("Study/GarmentSteps");
    ASSERT_TRUE(text.has_value());
    const std::vector<FoldPoint> points = FoldPoint::Read(*text, Dressing::Count);
    ASSERT_EQ(points.size(), 60u);
    ASSERT_NE(p.russian, nullptr);
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        const FoldPoint& f = points[i];
        EXPECT_GE(f.at, 0);
        EXPECT_LE(f.at, 1);
        if (i % 4 != 0) {
            EXPECT_GT(f.at, points[i - 1].at) << "the moments of a step in their order";
        }
        EXPECT_FALSE(f.refs.empty());
        for (const int r : f.refs) {
            EXPECT_GE(r, 0);
            EXPECT_LT(r, LibrarySize);
        }
        for (const std::string* t : {&f.en, &f.step, &f.reason}) EXPECT_TRUE(p.russian->Has(*t)) << *t;
        for (const std::string* t : {&f.he, &f.stepHe, &f.reasonHe}) EXPECT_FALSE(t->empty());
    }
}

// The first garment page of the study book (step 0 of the change) and the last one.
std::pair<int, int> GarmentPages(const RuzuvodPlayer& p) {
    int first = -1, last = -1;
    for (int i = 0; i < static_cast<int>(p.entries.size()); ++i)
        if (p.entries[static_cast<std::size_t>(i)].at == Stage::Dress && p.entries[static_cast<std::size_t>(i)].index >= 0) {
            if (first < 0) first = i;
            last = i;
        }
    return {first, last};
}

// A table that cannot be read is caught where the command arrives: one warning, the viewer
// stays closed and nothing of the table is kept; once it can be read, I opens the viewer.
TEST(GarmentViewer, ABrokenTableWarnsOnceAndTheViewerStaysClosed) {
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    const auto [first, last] = GarmentPages(p);
    ASSERT_GE(first, 0);
    p.journal = true;
    p.selected = first;
    const std::filesystem::path broken = std::filesystem::temp_directory_path() / "devezer-broken-steps";
    std::filesystem::create_directories(broken / "Study");
    {
        std::string text = Table(15);
        text.insert(text.find('\n') + 1, "\n");  // a blank line inside: 61 lines
        std::ofstream(broken / "Study" / "GarmentSteps.txt") << text;
    }
    platform::Resources::SetRoots({broken.string(), DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
    const int warnings = platform::Log::Count(platform::LogLevel::Warning);
    p.Dispatch(Command::Examine);
    platform::Resources::SetRoots({DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
    std::filesystem::remove_all(broken);
    EXPECT_EQ(platform::Log::Count(platform::LogLevel::Warning) - warnings, 1);
    EXPECT_FALSE(p.InFold());
    EXPECT_EQ(p.foldLeaf, -1);
    EXPECT_TRUE(p.clothNotes.empty()) << "a table that failed is not kept";
    EXPECT_TRUE(p.journal) << "the page stays open";

    p.Dispatch(Command::Examine);
    ASSERT_TRUE(p.InFold());
    EXPECT_EQ(p.clothNotes.size(), 60u);
    EXPECT_EQ(p.foldTime, 0) << "opened from the book it starts at the beginning";
    EXPECT_EQ(p.FoldNumber(), 0);
}

// The viewer's keys: the tabs jump to their moments, the frame step is one frame at 30 per
// second, Space replays from the end, I closes it, and Next past the last garment page closes
// it and leaves the turn to the book.
TEST(GarmentViewer, ItsKeysMoveThroughTheStep) {
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    const auto [first, last] = GarmentPages(p);
    p.journal = true;
    p.selected = first;
    p.Dispatch(Command::Examine);
    ASSERT_TRUE(p.InFold());
    p.Dispatch(Command::FocusThree);
    EXPECT_FLOAT_EQ(p.foldTime, p.clothNotes[2].at);
    EXPECT_EQ(p.FoldIndex(), 2);
    const float at = p.foldTime;
    p.Dispatch(Command::Advance);
    EXPECT_NEAR(p.foldTime, at + 1 / (Dressing::Duration(0) * 30), 1e-6f);
    p.foldTime = 1;
    p.Dispatch(Command::Guide);
    EXPECT_TRUE(p.foldPlaying);
    EXPECT_EQ(p.foldTime, 0) << "Space at the end replays from the beginning";
    p.Dispatch(Command::Guide);
    EXPECT_FALSE(p.foldPlaying);
    p.Dispatch(Command::Next);
    EXPECT_EQ(p.selected, first + 1);
    EXPECT_TRUE(p.InFold()) << "the next garment step opens in the viewer at its start";
    p.Dispatch(Command::Examine);
    EXPECT_FALSE(p.InFold()) << "Lesson   I closes it";

    p.selected = last;
    p.Dispatch(Command::Examine);
    ASSERT_TRUE(p.InFold());
    EXPECT_FALSE(p.FoldControl(Command::Next));
    EXPECT_EQ(p.foldLeaf, -1);

    // The gathering steps (6 and 10) change tab at fixed cut points, not at their moments.
    p.selected = first + 6;
    p.Dispatch(Command::Examine);
    ASSERT_EQ(p.FoldNumber(), 6);
    const std::pair<float, int> cuts[] = {{0.26f, 0}, {0.27f, 1}, {0.498f, 1}, {0.5f, 2}, {0.875f, 2}, {0.877f, 3}};
    for (const auto& [time, tab] : cuts) {
        p.foldTime = time;
        EXPECT_EQ(p.FoldIndex(), tab) << time;
    }
}

}  // namespace
}  // namespace devezer::testing
