// The reading panel's line breaking and hit testing.
#include "content/ReadingPanel.h"

#include <cmath>
#include <limits>

namespace devezer {

namespace {
constexpr float sideRoom = 10;               // GUI units a line keeps free of the area's width
constexpr float unpunctuatedBreak = 0.034f;  // cost of ending a line on a word without a stop or comma
constexpr float lineCost = 5;                // every line costs as much, so fewer lines win

bool EndsClause(std::string_view word) {
    return !word.empty() && std::string_view("!,.?").find(word.back()) != std::string_view::npos;
}
}  // namespace

int ReadingPanel::FittedSize(float height) {
    if (!std::isfinite(height) || height >= 2147483648.0f || height < -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(height);
}

std::vector<int> ReadingPanel::GreedyBreaks(int count, float limit,
                                            const std::function<float(int, int)>& span) {
    std::vector<int> ends;
    for (int f = 0; f < count;) {
        int e = f + 1;
        while (e < count && span(f, e + 1 - f) <= limit) ++e;
        ends.push_back(e);
        f = e;
    }
    return ends;
}

// From the last word back, the cheapest way to set words i.. in lines: each line costs the
// square of its unused share of the width, a little more when it ends mid-clause, and a fixed
// amount, so the lines come out even, break at punctuation where they can and stay few. Among
// equal costs the shorter line wins.
std::vector<int> ReadingPanel::BalancedBreaks(const std::vector<std::string_view>& words, float width,
                                              const std::function<float(int, int)>& span) {
    const int count = static_cast<int>(words.size());
    std::vector<float> cost(static_cast<std::size_t>(count) + 1, 0);
    std::vector<int> brk(static_cast<std::size_t>(count) + 1, count);
    for (int i = count - 1; i >= 0; --i) {
        float best = std::numeric_limits<float>::infinity();
        for (int j = i + 1; j <= count; ++j) {
            const float s = span(i, j - i);
            if (j > i + 1 && s > width - sideRoom) break;
            const float unused = (width - s) / width;
            const float p = EndsClause(words[static_cast<std::size_t>(j - 1)]) ? 0 : unpunctuatedBreak;
            const float candidate = p + unused * unused + cost[static_cast<std::size_t>(j)] + lineCost;
            if (candidate < best) {
                best = candidate;
                brk[static_cast<std::size_t>(i)] = j;
            }
        }
        cost[static_cast<std::size_t>(i)] = best;
    }
    std::vector<int> ends;
    for (int i = 0; i < count; i = brk[static_cast<std::size_t>(i)])
        ends.push_back(brk[static_cast<std::size_t>(i)]);
    return ends;
}

int ReadingPanel::HitWord(const ReadingLine& row, float x, bool rightToLeft) {
    const auto& b = row.bounds;
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (b[i].x <= x && x <= b[i].y) return static_cast<int>(i);
        if (i == 0) continue;
        // The gap between this word and the one before it, and which of the two is on its left.
        const float from = rightToLeft ? b[i].y : b[i - 1].y;
        const float to = rightToLeft ? b[i - 1].x : b[i].x;
        if (x < from || x > to) continue;
        const int left = static_cast<int>(rightToLeft ? i : i - 1);
        const int right = static_cast<int>(rightToLeft ? i - 1 : i);
        return x < (from + to) / 2 ? left : right;
    }
    return -1;
}

}  // namespace devezer
