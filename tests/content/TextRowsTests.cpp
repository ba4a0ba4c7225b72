#include <gtest/gtest.h>

#include "ContentFixtures.h"
#include "content/RussianText.h"
#include "content/TextRows.h"
#include "platform/core/Errors.h"

using namespace devezer;
using devezer::test::ResourceFolder;

TEST(TextRows, LinesAndCellsFollowTheTableRule) {
    // CR and LF both end lines, empty lines go, a line of blanks stays; empty cells stay.
    const auto lines = SplitLines("a\r\n\r\nb\tc\n\n \rd\t\t");
    ASSERT_EQ(lines, (std::vector<std::string>{"a", "b\tc", " ", "d\t\t"}));
    EXPECT_EQ(SplitCells(lines[3]), (Row{"d", "", ""}));
    EXPECT_EQ(SplitCells(""), (Row{""}));
}

TEST(TextRows, EachPassLoadsTheResourceAgain) {
    ResourceFolder folder;
    folder.Write("Study/Table", "one\ttwo\n");
    TextRows rows("Study/Table");
    std::vector<Row> first(rows.begin(), rows.end());
    folder.Write("Study/Table", "three\n\nfour\n");
    std::vector<Row> second(rows.begin(), rows.end());
    EXPECT_EQ(first, (std::vector<Row>{{"one", "two"}}));
    EXPECT_EQ(second, (std::vector<Row>{{"three"}, {"four"}}));
    EXPECT_THROW(TextRows("Study/Absent").begin(), platform::InvalidDataError);
}

TEST(TextRows, LessonKeys) {
    const std::pair<const char*, LessonKey> cases[] = {
        {"Dress.-1", {Stage::Dress, -1}}, {"Wake", {Stage::Wake, 0}},   {"Wake.2.9", {Stage::Wake, 2}},
        {"BedWash.5", {Stage::BedWash, 5}}, {"Devezer.23", {Stage::Devezer, 23}},
    };
    for (const auto& [text, key] : cases) EXPECT_EQ(ParseLessonKey(text), key) << text;
    for (const char* bad : {"wake", "Dress.x", "Dress.", "Walk.1", "Dress.1x"})
        EXPECT_THROW(ParseLessonKey(bad), platform::FormatError) << bad;
}

TEST(RussianText, CaptionsUnescapeAndFallBackToEnglish) {
    ResourceFolder folder;
    folder.Write("Study/InterfaceRu", "Two\\nlines\tДве\\nстроки\textra\nSettings\tНастройки\n");
    folder.Write("Study/BookRu", "Sources\tИсточники\n");
    folder.Write("Study/DetailsRu", "");
    RussianText russian;
    EXPECT_EQ(russian.Get("Two\nlines"), "Две\nстроки");
    EXPECT_EQ(russian.Get("Sources"), "Источники");
    EXPECT_EQ(russian.Get("Not there"), "Not there");
    EXPECT_EQ(russian.Get(std::string_view{}).data(), nullptr);
    EXPECT_EQ(RussianText::Unescape("a\\nb\\\\"), "a\nb\\\\");

    // An English text given twice across the tables, or a row without a TAB, is refused.
    folder.Write("Study/DetailsRu", "Settings\tПараметры\n");
    EXPECT_THROW(RussianText(), platform::InvalidDataError);
    folder.Write("Study/DetailsRu", "Lonely\n");
    EXPECT_THROW(RussianText(), platform::FormatError);
}

#include "content/ReadingPanel.h"

TEST(ReadingLines, ABalancedLineKeepsTenUnitsOfTheWidthFree) {
    // Three words of 30 units each, measured without gaps. A line of two (60 units) fits an
    // area only when it leaves 10 units of the width free: not 65 wide, but 70; a single word
    // always makes a line.
    const std::vector<std::string_view> words = {"one", "two", "three"};
    const auto span = [](int, int n) { return 30.0f * static_cast<float>(n); };
    struct Case {
        float width;
        std::size_t lines;
    } cases[] = {{65, 3}, {69.9f, 3}, {70, 2}, {95, 2}, {20, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(ReadingPanel::BalancedBreaks(words, c.width, span).size(), c.lines) << c.width;
}
