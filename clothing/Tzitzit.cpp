#include "clothing/Tzitzit.h"

#include <numeric>

namespace devezer {

std::string Tzitzit::Groups(int section) {
    std::string text;
    for (int turns : Turns.at(static_cast<std::size_t>(section)))
        text += (text.empty() ? "" : "+") + std::to_string(turns);
    return text;
}

std::string Tzitzit::CountTurns(int section) {
    const std::span<const int> groups = Turns.at(static_cast<std::size_t>(section));
    return std::to_string(std::accumulate(groups.begin(), groups.end(), 0));
}

}  // namespace devezer
