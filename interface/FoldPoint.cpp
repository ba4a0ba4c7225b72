#include "interface/FoldPoint.h"

#include "content/TextRows.h"
#include "platform/core/Errors.h"

namespace devezer {

namespace {
std::string_view TrimEnd(std::string_view text) {
    while (!text.empty() && IsWhiteSpace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> Split(std::string_view text, char at) {
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    for (std::size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == at) {
            parts.push_back(text.substr(from, i - from));
            from = i + 1;
        }
    return parts;
}
}  // namespace

FoldPoint::FoldPoint(std::string_view line, int number) {
    const std::vector<std::string_view> cells = Split(TrimEnd(line), '\t');
    const auto invalid = [number] { return platform::FormatError("Invalid garment note " + std::to_string(number)); };
    if (cells.size() != 10) throw invalid();
    const int s = ParseDecimal(cells[0]), k = ParseDecimal(cells[1]);
    if (k + 4 * s != number || k < 0 || k > 3) throw invalid();
    at = static_cast<float>(ParseDecimal(cells[2])) * 0.001f;
    en = cells[3];
    step = cells[4];
    reason = cells[5];
    he = cells[6];
    stepHe = cells[7];
    reasonHe = cells[8];
    for (std::string_view ref : Split(cells[9], ',')) refs.push_back(ParseDecimal(ref));
}

std::vector<FoldPoint> FoldPoint::Read(std::string_view text, int steps) {
    const std::vector<std::string_view> lines = Split(TrimEnd(text), '\n');
    if (static_cast<int>(lines.size()) != 4 * steps) throw platform::FormatError("Check garment study file");
    std::vector<FoldPoint> points;
    points.reserve(lines.size());
    for (std::size_t n = 0; n < lines.size(); ++n) points.emplace_back(lines[n], static_cast<int>(n));
    return points;
}

}  // namespace devezer
