#include "tools/bookgen/Atlas.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <stdexcept>

namespace bookgen {

bake::VowelAtlasFile MakeAtlas(const std::vector<Prayer>& prayers, const platform::Font& font) {
    // One picture per word as written (points and punctuation included), in order of first use.
    std::map<std::string, std::uint16_t> index;
    std::vector<SetWord> set;
    bake::VowelAtlasFile atlas;
    if (prayers.size() > 255) throw std::runtime_error("more passages than the atlas can list");
    for (const Prayer& p : prayers) {
        if (p.pointed.size() > 255) throw std::runtime_error(p.key + ": more words than the atlas can list");
        std::vector<std::uint16_t> words;
        for (const std::string& w : p.pointed) {
            auto [it, added] = index.emplace(w, static_cast<std::uint16_t>(set.size()));
            if (added) set.push_back(SetHebrew(font, w, AtlasEm, AtlasPad));
            words.push_back(it->second);
        }
        atlas.passages.emplace_back(p.key, std::move(words));
    }

    // Shelves, tallest pictures first; ties in order of first use, so the packing never changes.
    std::vector<std::size_t> order(set.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return set[a].height > set[b].height; });
    struct Spot {
        int x = 0, top = 0;  // from the atlas's top left
    };
    std::vector<Spot> spots(set.size());
    int x = 0, shelf = 0, shelfHeight = 0;
    for (const std::size_t i : order) {
        if (set[i].width > AtlasWidth) throw std::runtime_error("a pointed word is wider than the atlas");
        if (x + set[i].width > AtlasWidth) {
            shelf += shelfHeight;
            x = 0;
            shelfHeight = 0;
        }
        spots[i] = {x, shelf};
        x += set[i].width;
        shelfHeight = std::max(shelfHeight, set[i].height);
    }
    const int height = (shelf + shelfHeight + 3) / 4 * 4;
    if (height > 65535) throw std::runtime_error("the pointed words do not fit the atlas");

    atlas.width = AtlasWidth;
    atlas.height = static_cast<std::uint16_t>(std::max(height, 4));
    atlas.em = AtlasEm;
    atlas.alpha.assign(static_cast<std::size_t>(atlas.width) * atlas.height, 0);
    int above = 0, below = 0;  // the ink's extent over all words, pixels
    for (std::size_t i = 0; i < set.size(); ++i) {
        const SetWord& w = set[i];
        const Spot s = spots[i];
        // Rows are stored bottom first: the picture's top row is the highest of its rows.
        for (int r = 0; r < w.height; ++r) {
            const std::size_t row = static_cast<std::size_t>(atlas.height - 1 - (s.top + r));
            std::copy_n(w.coverage.begin() + static_cast<std::ptrdiff_t>(r * w.width), w.width,
                        atlas.alpha.begin() +
                            static_cast<std::ptrdiff_t>(row * atlas.width + static_cast<std::size_t>(s.x)));
        }
        bake::WordPicture picture;
        picture.x = static_cast<std::uint16_t>(s.x);
        picture.y = static_cast<std::uint16_t>(atlas.height - s.top - w.height);
        picture.w = static_cast<std::uint16_t>(w.width);
        picture.h = static_cast<std::uint16_t>(w.height);
        picture.inkX = static_cast<std::int16_t>(w.left);
        picture.inkY = static_cast<std::int16_t>(w.top);
        picture.advance = static_cast<std::uint16_t>(std::lround(w.advance * 64));
        atlas.pictures.push_back(picture);
        if (w.height > 0) {
            above = std::max(above, -(w.top + AtlasPad));
            below = std::max(below, w.top + w.height - AtlasPad);
        }
    }
    atlas.ascent = static_cast<std::uint16_t>(above);
    atlas.descent = static_cast<std::uint16_t>(below);
    return atlas;
}

}  // namespace bookgen
