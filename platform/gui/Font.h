#pragma once
// A font for the interface: a typeface read by FreeType and shaped by HarfBuzz, with optional
// fallback faces for the characters it lacks. Text is shaped left to right in the order it is
// given: there is no bidirectional reordering, so right-to-left text must arrive in display
// order already. Default-ignorable characters (the zero-width space among them) take no room
// and draw nothing.
//
// Sizes are the em size in GUI units; measurement is exact and linear in the size (the
// outlines' unhinted advances and the font's kerning), so a layout measured at one drawing
// scale holds at every other. Main thread only.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/math/Vector.h"

namespace platform {

struct ShapedGlyph {
    int face = 0;               // 0 the font's own face, then its fallbacks in order
    std::uint32_t glyph = 0;    // glyph index in that face
    std::uint32_t cluster = 0;  // byte offset, in the shaped line, of the character it draws
    float x = 0, y = 0;         // the glyph's origin from the line's start on the baseline, em, y down
    float advance = 0;          // em
};

struct ShapedLine {
    std::vector<ShapedGlyph> glyphs;
    float width = 0;  // em: the sum of the advances
};

// One glyph's coverage at a pixel size: 8-bit, rows top first. left and top place the
// bitmap's top-left pixel from the glyph origin (pixels, y down).
struct GlyphBitmap {
    int width = 0, height = 0;
    int left = 0, top = 0;
    std::vector<std::uint8_t> coverage;
};

class Font {
public:
    // The font resource at a path without extension (".ttf", ".otf" or ".ttc"), followed by
    // the default fallbacks that exist (see SetDefaultFallbacks). nullptr when no such
    // resource exists; throws InvalidDataError("Unreadable font " + path) when the file is
    // not a font.
    static std::unique_ptr<Font> Load(std::string_view path);
    // The fallback font resources Load appends, in order: one list for regular faces and one
    // for bold ones, so a bold face falls back on bold letters. By default the serif
    // companions the build provides: "Fonts/SerifHebrew", "Fonts/Serif", "Fonts/Symbols"
    // and their "…Bold" forms.
    static void SetDefaultFallbacks(std::vector<std::string> regular, std::vector<std::string> bold);
    static std::unique_ptr<Font> FromFile(const std::filesystem::path& file, std::string name);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Whether font is a font that exists now (made and not yet destroyed): a cache that keeps
    // fonts to use in a later frame asks before it uses one.
    static bool Alive(const Font* font);

    const std::string& Name() const { return name; }
    // Unique among every font loaded in this run; glyph caches key on it.
    std::uint64_t Id() const { return id; }

    // Appends another font resource's face as a fallback: characters the faces before it
    // lack are drawn from it. False when the resource does not exist.
    bool AddFallback(std::string_view path);
    // The same for a font file outside the resources (tools, tests). Throws like FromFile.
    void AddFallbackFile(const std::filesystem::path& file);
    int FaceCount() const { return static_cast<int>(faces.size()); }
    bool IsBold() const;
    // Unique per face file for the run, for glyph caches.
    std::uint64_t FaceId(int face) const;
    // Whether the font's own face or a fallback has a glyph for c.
    bool HasCharacter(char32_t c) const;

    // Vertical metrics of the font's own face at an em size, GUI units.
    float Ascent(float size) const;      // baseline up to the top of the line
    float Descent(float size) const;     // baseline down to the bottom of the line (positive)
    float LineHeight(float size) const;  // baseline to baseline

    // Shapes one line (line feeds are not interpreted). The reference stays valid until the
    // next call of Shape.
    const ShapedLine& Shape(std::string_view line) const;

    // Thrown by Shape while a ShapingDeadline is in force and past: a caller working ahead of
    // need stops there and comes back later, every line shaped so far kept.
    struct DeadlinePassed {};
    // For its scope, on the main thread: once a line has been shaped under it and the steady
    // clock has passed `at`, Shape throws DeadlinePassed for a line it has not shaped yet (lines
    // already shaped are still given). Scopes do not nest.
    class ShapingDeadline {
    public:
        explicit ShapingDeadline(std::chrono::steady_clock::time_point at);
        ~ShapingDeadline();
        ShapingDeadline(const ShapingDeadline&) = delete;
        ShapingDeadline& operator=(const ShapingDeadline&) = delete;
    };
    float Width(std::string_view line, float size) const { return Shape(line).width * size; }
    // Shapes one line of right-to-left text given in logical (reading) order, with the marks
    // placed on their letters: glyphs in display order, left to right, as Shape gives them. Not
    // cached; for tools that set pre-rendered text.
    ShapedLine ShapeRightToLeft(std::string_view logical) const;
    // Text split at line feeds: the widest line's width, and the line count x LineHeight.
    Vector2 Measure(std::string_view text, float size) const;

    // The coverage of one glyph rendered at pixelSize pixels per em, its origin offsetX pixels
    // right of a pixel boundary (0 <= offsetX < 1).
    GlyphBitmap Rasterize(int face, std::uint32_t glyph, float pixelSize, float offsetX) const;

    struct Face;

private:
    Font() = default;

    std::string name;
    std::uint64_t id = 0;
    std::vector<std::shared_ptr<Face>> faces;
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    mutable std::unordered_map<std::string, ShapedLine, TextHash, std::equal_to<>> shaped;
};

}  // namespace platform
