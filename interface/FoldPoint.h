#pragma once
// The garment step table ("Study/GarmentSteps"): four key moments of each garment step of the
// change, one tab-separated line each, read in the order of the steps. A line holds the step and
// the moment (which must give the line's own number), the moment's place in the step in
// thousandths of its time, its English title, description and reason, the same three in
// Hebrew, and the rows of the source library it cites.
#include <string>
#include <string_view>
#include <vector>

namespace devezer {

struct FoldPoint {
    float at = 0;  // the moment's place in the step, 0..1
    std::string en, he, step, stepHe, reason, reasonHe;
    std::vector<int> refs;  // rows of the source library, at least one

    FoldPoint() = default;
    // Line number `number` of the table. Throws platform::FormatError "Invalid garment note "
    // and the number for a line without its 10 cells or numbered for another place, or the
    // number-format error for a cell that is not a whole number where one must stand.
    FoldPoint(std::string_view line, int number);

    // The whole table for `steps` garment steps (4 lines each): the text trimmed of trailing
    // white space, split at line feeds (a blank line inside counts). Throws
    // platform::FormatError "Check garment study file" for a wrong count of lines, and what a
    // line throws. Nothing is kept of a table that fails.
    static std::vector<FoldPoint> Read(std::string_view text, int steps);
};

}  // namespace devezer
