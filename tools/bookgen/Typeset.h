#pragma once
// What the printed book and the pointed-word atlas are made from: the prayer passages with their
// pointed words, and pointed Hebrew words set with FreeType and HarfBuzz, right to left, with
// every vowel point on its letter.
//
// Beyond the cells the game reads, the prayer passage table carries in cell 6 the Hebrew text
// with vowel points, word for word as cell 4.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "controller/Enumerations.h"

namespace platform {
class Font;
}  // namespace platform

namespace bookgen {

// One passage as the book needs it.
struct Prayer {
    devezer::Stage stage = devezer::Stage::Wake;
    int page = 0;  // the page of its stage (the morning blessings have three)
    std::string key;
    std::vector<std::string> pointed;  // one per word of the Hebrew text
};

// The passages of "Siddur/Prayers" under the current resource roots, in recitation order, paged
// as the game pages them. Throws std::runtime_error naming the passage when a row has no pointed
// text or its words are not the Hebrew text's.
std::vector<Prayer> ReadPrayers();

// A word set at a pixel size: its coverage in a box placed from the pen (the left end of the
// word's advance) on the baseline.
struct SetWord {
    int left = 0, top = 0;  // the box's top left from the pen, pixels, y down
    int width = 0, height = 0;
    std::vector<std::uint8_t> coverage;  // width x height, rows top first
    float advance = 0;                   // pixels
};

// Sets one pointed word, given in reading order, in font at `pixels` per em, with `pad` empty
// pixels around its ink. A word without ink has an empty box at the pen.
SetWord SetHebrew(const platform::Font& font, std::string_view word, float pixels, int pad);

}  // namespace bookgen
