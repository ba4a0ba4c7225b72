#include "content/TextRows.h"

#include <charconv>
#include <limits>

#include "platform/core/Errors.h"
#include "platform/gui/Utf8.h"
#include "platform/io/Resources.h"

namespace devezer {

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
            if (i > start) lines.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

Row SplitCells(std::string_view line) {
    Row cells;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            cells.emplace_back(line.substr(start));
            return cells;
        }
        cells.emplace_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

std::string RequiredText(std::string_view path) {
    auto text = platform::Resources::LoadText(path);
    if (!text) throw platform::InvalidDataError("Missing resource " + std::string(path));
    return std::move(*text);
}

std::unique_ptr<platform::Font> RequiredFont(std::string_view path) {
    auto font = platform::Font::Load(path);
    if (!font) throw platform::InvalidDataError("Missing font " + std::string(path));
    return font;
}

TextRows::Iterator::Iterator(std::shared_ptr<const std::vector<std::string>> all) : lines(std::move(all)) {
    ++*this;
}

TextRows::Iterator& TextRows::Iterator::operator++() {
    if (AtEnd()) return *this;
    if (next < lines->size()) row = SplitCells((*lines)[next]);
    ++next;
    return *this;
}

TextRows::Iterator TextRows::begin() const {
    return Iterator(std::make_shared<const std::vector<std::string>>(SplitLines(RequiredText(path))));
}

std::vector<Row> ReadRows(std::string_view path) {
    std::vector<Row> rows;
    for (const Row& row : TextRows(std::string(path))) rows.push_back(row);
    return rows;
}

int ParseDecimal(std::string_view text) {
    // The standard decimal reading: optional blanks around, an optional sign, digits only.
    std::size_t a = 0, b = text.size();
    while (a < b && text[a] == ' ') ++a;
    while (b > a && text[b - 1] == ' ') --b;
    std::string_view digits = text.substr(a, b - a);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        (digits.front() == '-' && digits.size() == 1))
        throw platform::FormatError("Not a whole number: \"" + std::string(text) + "\"");
    return value;
}

bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

bool IsBlank(std::string_view cell) {
    for (char32_t c : platform::DecodeUtf8(cell))
        if (!IsWhiteSpace(c)) return false;
    return true;
}

LessonKey ParseLessonKey(std::string_view key) {
    const std::size_t dot = key.find('.');
    const std::string_view name = key.substr(0, dot);
    const auto stage = StageFromName(name);
    if (!stage) throw platform::FormatError("Unknown stage in lesson key \"" + std::string(key) + "\"");
    if (dot == std::string_view::npos) return {*stage, 0};
    std::string_view step = key.substr(dot + 1);
    step = step.substr(0, step.find('.'));
    return {*stage, ParseDecimal(step)};
}

}  // namespace devezer
