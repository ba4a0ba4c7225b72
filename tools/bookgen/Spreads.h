#pragma once
// The printed prayer book on the desk: its three two-page spreads as pictures ("Study/Reading0"
// .. "2") and every printed line of them ("Study/PrintedLines"), both from one layout, so the
// book marks the very word the voice is saying.
//
// Spread 0 holds the first two pages of the morning blessings (the first on the right-hand page,
// the second on the left, as a Hebrew book is read), spread 1 their third page across both pages,
// spread 2 the blessings over the Torah on the right and the passages studied after them on the
// left. Each passage begins a paragraph of its own; lines are justified, a paragraph's last line
// set from the right.
#include <array>
#include <vector>

#include "platform/io/Png.h"
#include "tools/bake/Writers.h"
#include "tools/bookgen/Typeset.h"

namespace bookgen {

inline constexpr int SpreadWidth = 1536, SpreadHeight = 1040;
// The text column of a page, from its spine edge and from its outer edge, as a share of the
// spread's width (the paper shader's line band uses the same column).
inline constexpr float ColumnInner = 0.045f, ColumnOuter = 0.045f;

struct Book {
    std::array<platform::Image, 3> spreads;
    std::vector<bake::PrintedLineRecord> lines;
    int em = 0;  // pixels per em of the text
};

// The spread a passage is printed on, or −1 for the passages said away from the desk.
int SpreadOf(const Prayer& prayer);

// Sets the printed passages in face at the largest size from 44 pixels per em down at which
// every spread holds its pages. Throws std::runtime_error when they do not fit even at the
// smallest.
Book PrintBook(const std::vector<Prayer>& prayers, const platform::Font& face);

}  // namespace bookgen
