/*
 * Packs rasterised glyphs into square alpha pages and remembers where each one lies, so a glyph is
 * drawn by FreeType once per size and subpixel offset. Get looks a glyph up or rasterises it,
 * Place finds it room, and Upload sends the changed pixels to the host's textures. Pages only fill
 * up; space comes back when BeginFrame finds more pages in use than the budget and calls Reset,
 * which ends every reference Get has returned. PrepareAhead uses spare time to rasterise queued
 * glyphs before they are asked for.
 */
#include "platform/gui/GlyphAtlas.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/gui/Font.h"

namespace platform {

namespace {
// Empty pixels kept around every glyph, so filtering never reads a neighbour.
constexpr int kPadding = 1;
// A glyph may go on a shelf up to this much taller than itself.
constexpr float kShelfSlack = 1.3f;

// Smallest rectangle around both, where zero width means empty. {0, 0, 10, 10} with {20, 5, 4, 4}
// gives {0, 0, 24, 10}.
RectInt Union(RectInt a, RectInt b) {
    if (a.width == 0) return b;
    if (b.width == 0) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}
// Generations over every atlas of the run.
std::uint64_t NextGeneration() {
    // No number is given twice, so a stored generation tells apart both a reset and a different
    // atlas.
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

}  // namespace

std::size_t GlyphAtlas::KeyHash::operator()(const Key& k) const {
    std::uint64_t h = k.face * 0x9E3779B97F4A7C15ull;
    h ^= (static_cast<std::uint64_t>(k.glyph) << 20) ^ (static_cast<std::uint64_t>(k.quarterPixels) << 4) ^
         static_cast<std::uint64_t>(k.subpixel);
    h *= 0xBF58476D1CE4E5B9ull;
    // The high bits are folded down because Get picks its recent slot from the low bits alone.
    return static_cast<std::size_t>(h ^ (h >> 31));
}

GlyphAtlas::GlyphAtlas(int size, int budget)
    : pageSize(std::max(64, size)), pagesBeforeReset(std::max(1, budget)), generation(NextGeneration()) {
    // Both places that append to ahead check this limit, so the list does not grow past the
    // reserved room.
    ahead.reserve(kAheadLimit);
}

GlyphAtlas::~GlyphAtlas() {
    // The host must still exist here, unless SetHost(nullptr) has detached it.
    if (host)
        for (AtlasPage& p : pages)
            if (p.texture) host->DestroyTexture(p.texture);
}

void GlyphAtlas::SetHost(GuiTextureHost* newHost) {
    if (host == newHost) return;
    // Textures go back to the host that made them, before host changes. The pixels stay in memory,
    // so known glyphs remain valid and the fully dirty pages refill the new textures at the next
    // Upload.
    for (AtlasPage& p : pages) {
        if (host && p.texture) host->DestroyTexture(p.texture);
        p.texture = nullptr;
        p.dirty = {0, 0, p.width, p.height};
    }
    host = newHost;
    if (host)
        for (AtlasPage& p : pages) p.texture = host->CreateAlphaTexture(p.width, p.height);
}

void GlyphAtlas::AddPage() {
    AtlasPage page;
    page.width = page.height = pageSize;
    page.pixels.assign(static_cast<std::size_t>(pageSize) * static_cast<std::size_t>(pageSize), 0);
    page.dirty = {0, 0, pageSize, pageSize};
    // The texture exists from the start, so draw commands of this frame can name it.
    if (host) page.texture = host->CreateAlphaTexture(page.width, page.height);
    pages.push_back(std::move(page));
    // pageBottom runs parallel to pages and holds the first row no shelf has taken yet.
    pageBottom.push_back(0);
}

void GlyphAtlas::Reset() {
    generation = NextGeneration();
    glyphs.clear();
    // These slots point into glyphs, so they must be emptied together with it.
    std::fill(recent.begin(), recent.end(), Recent{});
    ahead.clear();
    queued.clear();
    aheadNext = 0;
    shelves.clear();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Get never writes the padding around a glyph, so old pixels must be zeroed here. The
        // pages and their textures are kept for reuse.
        std::fill(pages[i].pixels.begin(), pages[i].pixels.end(), 0);
        pages[i].dirty = {0, 0, pages[i].width, pages[i].height};
        pageBottom[i] = 0;
    }
    usedPages = 0;
}

void GlyphAtlas::BeginFrame() {
    // Checked only between frames, because draw commands of a running frame rely on glyph
    // positions. A frame may therefore exceed the budget for a while.
    if (usedPages > pagesBeforeReset) Reset();
}

bool GlyphAtlas::Place(int width, int height, int& page, int& x, int& y) {
    if (width > pageSize || height > pageSize) return false;
    for (Shelf& s : shelves) {
        // The upper bound stops small glyphs from wasting tall shelves: a height of 10 accepts
        // shelves from 10 to 14 pixels. Sizes here include the padding.
        if (s.height >= height && s.height <= static_cast<int>(std::ceil(height * kShelfSlack)) + 1 &&
            s.x + width <= pageSize) {
            page = s.page, x = s.x, y = s.y;
            s.x += width;
            return true;
        }
    }
    // A new shelf on the newest page in use, else on the next page.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (usedPages > 0) {
            const int p = usedPages - 1;
            if (pageBottom[static_cast<std::size_t>(p)] + height <= pageSize) {
                Shelf s{p, pageBottom[static_cast<std::size_t>(p)], height, width};
                pageBottom[static_cast<std::size_t>(p)] += height;
                shelves.push_back(s);
                page = p, x = 0, y = s.y;
                return true;
            }
        }
        // After a Reset there are more pages than usedPages, so an emptied page is taken before a
        // new one is made.
        if (usedPages == static_cast<int>(pages.size())) AddPage();
        ++usedPages;
    }
    return false;
}

const AtlasGlyph& GlyphAtlas::Get(const Font& font, int face, std::uint32_t glyph, float pixelSize, int subpixel) {
    subpixel = std::clamp(subpixel, 0, kSubpixelSteps - 1);
    // Sizes snap to quarter pixels so that close sizes share a bitmap: 13.3 becomes 13.25, with 53
    // in the key. The size really used is returned in pixelSize.
    const float size = std::clamp(std::round(pixelSize * 4) / 4, 1.0f, kMaxPixelSize);
    const Key key{font.FaceId(face), glyph, static_cast<std::int32_t>(size * 4), subpixel};
    // A small table in front of the map, one entry per slot, where a newer glyph simply replaces
    // the older. The mask needs kRecent to be a power of two.
    Recent& slot = recent[KeyHash{}(key) & (kRecent - 1)];
    if (slot.glyph && slot.key == key) return *slot.glyph;
    if (auto it = glyphs.find(key); it != glyphs.end()) {
        slot = {key, &it->second};
        return it->second;
    }

    // Text that moves will probably need the glyph's other offsets soon. While preparing, nothing
    // is added, or each prepared glyph would queue its siblings again.
    if (!preparing && size < kMaxPixelSize)
        for (int other = 0; other < kSubpixelSteps; ++other)
            if (other != subpixel && ahead.size() < kAheadLimit) ahead.push_back({&font, face, glyph, size, other});

    AtlasGlyph out;
    out.pixelSize = size;
    const GlyphBitmap bitmap =
        font.Rasterize(face, glyph, size, static_cast<float>(subpixel) / static_cast<float>(kSubpixelSteps));
    int page = 0, x = 0, y = 0;
    if (bitmap.width > 0 && Place(bitmap.width + 2 * kPadding, bitmap.height + 2 * kPadding, page, x, y)) {
        // The page is looked up only after Place, which may append to pages.
        AtlasPage& p = pages[static_cast<std::size_t>(page)];
        for (int row = 0; row < bitmap.height; ++row) {
            const std::uint8_t* src = bitmap.coverage.data() + static_cast<std::size_t>(row * bitmap.width);
            std::uint8_t* dst = p.pixels.data() + static_cast<std::size_t>((y + kPadding + row) * p.width + x + kPadding);
            std::copy(src, src + bitmap.width, dst);
        }
        // The padding is part of the dirty area, so its empty pixels reach the texture too.
        p.dirty = Union(p.dirty, {x, y, bitmap.width + 2 * kPadding, bitmap.height + 2 * kPadding});
        out.page = page;
        out.x = x + kPadding;
        out.y = y + kPadding;
        out.width = bitmap.width;
        out.height = bitmap.height;
        out.left = bitmap.left;
        out.top = bitmap.top;
    }
    // A glyph without a bitmap, such as a space, or one too large for a page is stored as well, so
    // it is not rasterised again on each request.
    const AtlasGlyph& kept = glyphs.emplace(key, out).first->second;
    slot = {key, &kept};
    return kept;
}

void GlyphAtlas::Enqueue(const Ahead& a, const Key& key) {
    // The insert comes last, so a key is marked as queued only when its entry really is added.
    if (ahead.size() >= kAheadLimit || glyphs.count(key) || !queued.insert(key).second) return;
    ahead.push_back(a);
}

void GlyphAtlas::Queue(const Font& font, int face, std::uint32_t glyph, float pixelSize, bool everyOffset) {
    const float size = std::clamp(std::round(pixelSize * 4) / 4, 1.0f, kMaxPixelSize);
    // At the largest size only offset 0 is queued, in line with Get, which queues no siblings
    // there.
    const int offsets = everyOffset && size < kMaxPixelSize ? kSubpixelSteps : 1;
    const std::uint64_t faceId = font.FaceId(face);
    for (int subpixel = 0; subpixel < offsets; ++subpixel)
        Enqueue({&font, face, glyph, size, subpixel}, {faceId, glyph, static_cast<std::int32_t>(size * 4), subpixel});
}

bool GlyphAtlas::PrepareAhead() {
    while (aheadNext < ahead.size()) {
        // Stopping at the budget means that work done ahead never causes a Reset by itself.
        if (usedPages >= pagesBeforeReset) break;
        const Ahead a = ahead[aheadNext++];
        // The font may have been destroyed since it was queued, and another may now live at its
        // address, so the face index is checked before FaceId, which throws when it is out of
        // range.
        if (!Font::Alive(a.font) || a.face >= a.font->FaceCount()) continue;
        const Key key{a.font->FaceId(a.face), a.glyph, static_cast<std::int32_t>(a.pixelSize * 4), a.subpixel};
        if (glyphs.count(key)) continue;
        // The destructor clears the flag even if Get throws.
        struct Preparing {
            bool& on;
            explicit Preparing(bool& flag) : on(flag) { on = true; }
            ~Preparing() { on = false; }
        } scope(preparing);
        Get(*a.font, a.face, a.glyph, a.pixelSize, a.subpixel);
        // One glyph per call keeps each step short; the result tells the caller whether to call
        // again.
        break;
    }
    if (aheadNext < ahead.size() && usedPages < pagesBeforeReset) return true;
    ahead.clear();
    queued.clear();
    aheadNext = 0;
    return false;
}

void GlyphAtlas::Upload() {
    if (!host) return;
    for (AtlasPage& p : pages) {
        // Creation is tried again for a page that has no texture yet.
        if (!p.texture) {
            p.texture = host->CreateAlphaTexture(p.width, p.height);
            p.dirty = {0, 0, p.width, p.height};
        }
        if (p.texture && p.dirty.width > 0) {
            // The pointer is to the first dirty pixel and the page width is the row stride: on a
            // page 512 wide, x = 10 and y = 5 start at 2570.
            host->UpdateAlphaTexture(p.texture, p.dirty,
                                     p.pixels.data() + static_cast<std::size_t>(p.dirty.y * p.width + p.dirty.x),
                                     p.width);
            p.dirty = {};
        }
    }
}

}  // namespace platform
