#pragma once
// The fringes of the undergarment's four corners. Here: the winding table of one fringe (the
// turn groups of the four winding sections between its five double knots) and the labels the
// study tables are built from. Constant data, usable from static initialisation on.
#include <array>
#include <span>
#include <string>

namespace devezer {

namespace fringe {
inline constexpr int sectionTurns0[] = {3, 3, 1};
inline constexpr int sectionTurns1[] = {2, 3, 3};
inline constexpr int sectionTurns2[] = {3, 3, 3, 2};
inline constexpr int sectionTurns3[] = {1, 3, 3, 3, 3};
}  // namespace fringe

class Tzitzit {
public:
    // Turn groups of the four winding sections, top to bottom: 7, 8, 11 and 13 turns.
    static constexpr std::array<std::span<const int>, 4> Turns = {
        fringe::sectionTurns0, fringe::sectionTurns1, fringe::sectionTurns2, fringe::sectionTurns3};

    // The turn groups of winding section i (0..3) joined by "+": "3+3+1", "2+3+3", "3+3+3+2",
    // "1+3+3+3+3".
    static std::string Groups(int section);
    // The sum of winding section i's groups as decimal text: "7", "8", "11", "13".
    static std::string CountTurns(int section);
};

}  // namespace devezer
