#pragma once
// The written sources every lesson rests on: one static library of 73 references, addressed
// by row number, and the citation map from each study-book entry (stage, step) to the rows it
// cites, in display order. Built once on first use and never changed.
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "controller/Enumerations.h"

namespace devezer {

// One cited source.
struct Reference {
    std::string name;       // English title (Russian through Translate)
    std::string hebrew;     // Hebrew title
    std::string host;       // label of the site that hosts the text
    std::string address;    // opened from the English and Russian study languages
    std::string addressHe;  // opened from the Hebrew study language; never empty

    Reference() = default;
    // `urlHe` empty means the Hebrew address is `url`.
    Reference(std::string title, std::string he, std::string site, std::string url, std::string urlHe = {});
};

inline constexpr int LibrarySize = 73;

const std::array<Reference, LibrarySize>& Library();

// (stage, step) of a study-book entry to the library rows it cites (1 to 5 rows each).
const std::map<std::pair<Stage, int>, std::vector<int>>& References();

}  // namespace devezer
