#pragma once
// The generated files of the pointed words and the printed book, and their checks.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/bookgen/Typeset.h"

namespace bookgen {

using Files = std::map<std::string, std::vector<std::uint8_t>>;

// "Study/Vowels", "Study/PrintedLines" and "Study/Reading0.png".."2.png" from the prayer tables,
// set in "Fonts/SerifHebrew" (the atlas) and "Study/BayitTitle" (the book). Throws
// std::runtime_error when a font is missing or the texts do not fit.
Files MakeBook();

// Reads the files back with the game's readers and returns what does not hold (nothing when
// all is well): every passage's pointed words one per Hebrew word; every printed passage's
// lines on one spread, together one word per Hebrew word, each word and line inside the spread;
// the spreads of the right size.
std::vector<std::string> CheckBook(const Files& files, const std::vector<Prayer>& prayers);

}  // namespace bookgen
