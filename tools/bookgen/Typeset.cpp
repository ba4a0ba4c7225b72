#include "tools/bookgen/Typeset.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "content/TextRows.h"
#include "content/WordClock.h"
#include "platform/gui/Font.h"

namespace bookgen {

namespace {
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    for (;;) {
        const std::size_t blank = text.find(' ', start);
        words.push_back(text.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
        if (blank == std::string::npos) return words;
        start = blank + 1;
    }
}
}  // namespace

std::vector<Prayer> ReadPrayers() {
    std::vector<Prayer> prayers;
    int dividers = 0;  // the morning blessings' pages begin at "strength" and "glory"
    for (const devezer::Row& row : devezer::TextRows("Siddur/Prayers")) {
        const std::string& key = row.size() > 1 ? row[1] : row[0];
        if (row.size() < 7) throw std::runtime_error(key + ": the prayer row has no pointed text");
        const auto stage = devezer::StageFromName(row[0]);
        if (!stage) throw std::runtime_error(key + ": unknown stage " + row[0]);
        if (key == "strength" || key == "glory") ++dividers;
        Prayer p{*stage, *stage == devezer::Stage::Devezer ? dividers : 0, key, Words(row[6])};
        if (static_cast<int>(p.pointed.size()) != devezer::WordCount(row[4]))
            throw std::runtime_error(key + ": the pointed text does not have the Hebrew text's words");
        prayers.push_back(std::move(p));
    }
    return prayers;
}

SetWord SetHebrew(const platform::Font& font, std::string_view word, float pixels, int pad) {
    const platform::ShapedLine line = font.ShapeRightToLeft(word);
    struct Placed {
        platform::GlyphBitmap bitmap;
        int x, y;  // its top-left pixel from the pen
    };
    std::vector<Placed> glyphs;
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    for (const platform::ShapedGlyph& g : line.glyphs) {
        const float ox = g.x * pixels, oy = g.y * pixels;
        const float whole = std::floor(ox);
        platform::GlyphBitmap b = font.Rasterize(g.face, g.glyph, pixels, ox - whole);
        if (b.width == 0 || b.height == 0) continue;
        const int x = static_cast<int>(whole) + b.left, y = static_cast<int>(std::lround(oy)) + b.top;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x + b.width);
        y1 = std::max(y1, y + b.height);
        glyphs.push_back({std::move(b), x, y});
    }
    SetWord out;
    out.advance = line.width * pixels;
    if (glyphs.empty()) return out;
    out.left = x0 - pad;
    out.top = y0 - pad;
    out.width = x1 - x0 + 2 * pad;
    out.height = y1 - y0 + 2 * pad;
    out.coverage.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
    for (const Placed& p : glyphs)
        for (int r = 0; r < p.bitmap.height; ++r)
            for (int c = 0; c < p.bitmap.width; ++c) {
                const std::size_t at =
                    static_cast<std::size_t>(p.y - out.top + r) * static_cast<std::size_t>(out.width) +
                    static_cast<std::size_t>(p.x - out.left + c);
                // Marks touch their letters: the darker coverage of the two, never their sum.
                out.coverage[at] = std::max(
                    out.coverage[at], p.bitmap.coverage[static_cast<std::size_t>(r * p.bitmap.width + c)]);
            }
    return out;
}

}  // namespace bookgen
