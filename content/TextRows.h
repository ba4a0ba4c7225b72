#pragma once
// Reading of the tab-separated text resources and the lesson keys that index them.
//
// Text layout (every table of "Study/..." and "Siddur/..." read through these helpers):
//   - the resource is UTF-8 text, split into lines at every CR and every LF;
//   - empty lines are dropped (a line of blanks is kept and counts as a row);
//   - a line is split at every TAB into cells; empty cells stay, so a row has one cell more
//     than it has TABs.
//
// Lesson key (cell 0 of the lesson and review tables):  STAGE ["." STEP ["." ignored]]
//   STAGE is a `Stage` name matched exactly; STEP is a decimal integer, may be negative
//   ("Dress.-1"); without "." the step is 0.
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controller/Enumerations.h"
#include "platform/gui/Font.h"

namespace devezer {

using Row = std::vector<std::string>;

// The lines of a text, by the rule above.
std::vector<std::string> SplitLines(std::string_view text);
// The cells of one line.
Row SplitCells(std::string_view line);

// The whole text of a required resource; throws InvalidDataError when it is missing.
std::string RequiredText(std::string_view path);
// A required font resource; throws InvalidDataError when it is missing.
std::unique_ptr<platform::Font> RequiredFont(std::string_view path);

// The rows of a text resource as a lazy sequence: the resource is loaded when the first row
// is asked for, and every new pass (each call of begin()) loads it again.
class TextRows {
public:
    explicit TextRows(std::string path) : path(std::move(path)) {}

    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Row;
        using difference_type = std::ptrdiff_t;
        using pointer = const Row*;
        using reference = const Row&;
        Iterator() = default;
        const Row& operator*() const { return row; }
        const Row* operator->() const { return &row; }
        Iterator& operator++();
        void operator++(int) { ++*this; }
        bool operator==(const Iterator& other) const { return AtEnd() == other.AtEnd(); }

    private:
        friend class TextRows;
        explicit Iterator(std::shared_ptr<const std::vector<std::string>> lines);
        bool AtEnd() const { return !lines || next > lines->size(); }
        std::shared_ptr<const std::vector<std::string>> lines;
        std::size_t next = 0;  // the line after the current row; size + 1 at the end
        Row row;
    };

    Iterator begin() const;
    Iterator end() const { return {}; }

private:
    std::string path;
};

// All rows of a resource at once.
std::vector<Row> ReadRows(std::string_view path);

// The (stage, step) pair a lesson key names.
using LessonKey = std::pair<Stage, int>;

// Throws FormatError when the stage name matches no stage or the step is not a decimal integer.
LessonKey ParseLessonKey(std::string_view key);

// A whole decimal integer with an optional leading minus; throws FormatError otherwise.
int ParseDecimal(std::string_view text);

// Unicode white space (the White_Space property: tab to carriage return, blank, U+0085, the
// no-break and typographic spaces, the line and paragraph separators, the ideographic space).
bool IsWhiteSpace(char32_t c);
// A cell that is empty or holds white space only, by the rule above; UTF-8 that does not
// decode is not white space.
bool IsBlank(std::string_view cell);

}  // namespace devezer
