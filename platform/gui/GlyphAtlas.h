#pragma once
// The glyph atlas of the interface: glyph coverage rendered once per face, glyph, pixel size
// and quarter-pixel offset, packed into 8-bit pages. Pages live as CPU bytes with a dirty
// rectangle; a texture host (the renderer) mirrors them into alpha textures.
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/math/Geometry.h"

namespace platform {

class Font;
class Texture;

// Alpha textures on the graphics side for the atlas pages. The GUI layer plugs in the
// renderer's 8-bit textures; without a host the atlas stays on the CPU (tests, tools).
class GuiTextureHost {
public:
    virtual ~GuiTextureHost() = default;
    virtual const Texture* CreateAlphaTexture(int width, int height) = 0;
    // Copies rect of an 8-bit image (rows top first, stride bytes apart) into the texture.
    virtual void UpdateAlphaTexture(const Texture* texture, RectInt rect, const std::uint8_t* pixels, int stride) = 0;
    virtual void DestroyTexture(const Texture* texture) = 0;
};

struct AtlasGlyph {
    int page = -1;             // -1: nothing to draw (a space, or too large to keep)
    int x = 0, y = 0;          // top-left of the coverage in the page, pixels
    int width = 0, height = 0;
    int left = 0, top = 0;     // coverage top-left from the glyph origin, pixels, y down
    float pixelSize = 0;       // the size it was rendered at
};

struct AtlasPage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // width * height coverage bytes, top row first
    RectInt dirty{};                   // changed since the host last copied it; width 0: none
    const Texture* texture = nullptr;  // the host's mirror, nullptr without a host
};

class GlyphAtlas {
public:
    // Glyphs are rendered at most this many pixels per em; larger text scales the quads.
    static constexpr float kMaxPixelSize = 160;
    static constexpr int kSubpixelSteps = 4;

    explicit GlyphAtlas(int pageSize = 1024, int pagesBeforeReset = 4);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // The host that mirrors the pages; existing pages get their textures at the next Upload.
    void SetHost(GuiTextureHost* host);

    // The glyph at a pixel size (quantised to a quarter pixel) and subpixel step
    // (0..kSubpixelSteps-1), rendered and packed on first use.
    const AtlasGlyph& Get(const Font& font, int face, std::uint32_t glyph, float pixelSize, int subpixel);

    // At the start of a frame: when the pages outgrew their budget, every glyph is dropped
    // and packing starts again on cleared pages (the pages and their textures are kept).
    void BeginFrame();

    // A glyph rendered on demand queues its other quarter-pixel offsets: the same letters of
    // the next card or passage, set elsewhere along a line, ask for them. PrepareAhead renders
    // the oldest queued glyph that is still missing (a font since destroyed is passed over);
    // it renders nothing once the pages in use reach the budget's last page, so that working
    // ahead never starts the atlas again. False when nothing is left to render.
    bool PrepareAhead();
    // Queues a glyph expected soon (a rehearsal's): at every quarter-pixel offset, or at the
    // first alone (turned text), each unless it is kept or queued already.
    void Queue(const Font& font, int face, std::uint32_t glyph, float pixelSize, bool everyOffset);
    int AheadCount() const { return static_cast<int>(ahead.size() - aheadNext); }
    // Copies the dirty part of every page to the host, creating missing textures.
    void Upload();

    // Changes whenever the glyphs are dropped and packing starts again, and is never the same
    // for two atlases: what was read of the atlas (places, pages) holds while it stays.
    std::uint64_t Generation() const { return generation; }
    int PageCount() const { return static_cast<int>(pages.size()); }
    const AtlasPage& Page(int index) const { return pages.at(static_cast<std::size_t>(index)); }
    int GlyphCount() const { return static_cast<int>(glyphs.size()); }

private:
    struct Key {
        std::uint64_t face = 0;
        std::uint32_t glyph = 0;
        std::int32_t quarterPixels = 0;
        std::int32_t subpixel = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Shelf {
        int page = 0, y = 0, height = 0, x = 0;
    };
    // A glyph asked for lately: a frame asks for the same few hundred again and again, so a
    // direct-mapped table by the key's hash answers before the map is searched. The map's
    // entries stay where they are until a reset, which empties the table too.
    struct Recent {
        Key key;
        const AtlasGlyph* glyph = nullptr;
    };
    static constexpr std::size_t kRecent = 2048;  // a power of two
    // A glyph to render ahead of its first use.
    struct Ahead {
        const Font* font = nullptr;
        int face = 0;
        std::uint32_t glyph = 0;
        float pixelSize = 0;
        int subpixel = 0;
    };
    static constexpr std::size_t kAheadLimit = 4096;  // queued at most

    bool Place(int width, int height, int& page, int& x, int& y);
    void Enqueue(const Ahead& a, const Key& key);
    void AddPage();
    void Reset();

    int pageSize;
    int pagesBeforeReset;
    GuiTextureHost* host = nullptr;
    std::vector<AtlasPage> pages;
    std::vector<Shelf> shelves;
    std::vector<int> pageBottom;  // first free row under the last shelf of each page
    int usedPages = 0;            // pages holding glyphs since the last reset
    std::unordered_map<Key, AtlasGlyph, KeyHash> glyphs;
    std::vector<Recent> recent = std::vector<Recent>(kRecent);
    std::vector<Ahead> ahead;      // queued in order; the first aheadNext are done
    std::size_t aheadNext = 0;
    std::unordered_set<Key, KeyHash> queued;  // the keys Queue put in ahead
    bool preparing = false;        // rendering ahead: queues nothing more
    std::uint64_t generation;
};

}  // namespace platform
