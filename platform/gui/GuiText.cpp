// Labels and measurement: lines, alignment, and glyph quads from the atlas. On an unturned
// matrix glyphs land on whole pixels vertically and on quarter pixels horizontally, rendered
// at the exact pixel size the matrix gives them, so scaled interface text stays crisp; under a
// rotation the glyph quads turn with the matrix.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "platform/gui/Font.h"
#include "platform/gui/GlyphAtlas.h"
#include "platform/gui/GuiPainter.h"

namespace platform {

namespace {

std::vector<std::string_view> Paragraphs(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        std::string_view p = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        if (!p.empty() && p.back() == '\r') p.remove_suffix(1);
        out.push_back(p);
        if (end == std::string_view::npos) return out;
        start = end + 1;
    }
}

void WrapParagraph(const Font& font, float size, std::string_view paragraph, float width,
                   std::vector<std::string>& out) {
    std::string line;
    bool started = false;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = paragraph.find(' ', start);
        const std::string_view word =
            paragraph.substr(start, end == std::string_view::npos ? paragraph.npos : end - start);
        if (!started) {
            line.assign(word);
            started = true;
        } else {
            std::string candidate = line;
            candidate += ' ';
            candidate += word;
            if (font.Width(candidate, size) > width) {
                out.push_back(std::move(line));
                line.assign(word);
            } else {
                line = std::move(candidate);
            }
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    out.push_back(std::move(line));
}

bool Valid(const TextStyle& style) { return style.font && style.fontSize > 0 && std::isfinite(style.fontSize); }

int Column(TextAlign a) { return static_cast<int>(a) % 3; }  // 0 left, 1 centre, 2 right
int Row(TextAlign a) { return static_cast<int>(a) / 3; }     // 0 upper, 1 middle, 2 lower

// The atlas page of each glyph quad a label appends, in order: runs of quads on one page.
using PageRun = std::pair<int, std::uint32_t>;
using PageRuns = std::vector<PageRun>;
void NotePage(PageRuns* runs, int page) {
    if (!runs) return;
    if (!runs->empty() && runs->back().first == page) ++runs->back().second;
    else runs->push_back({page, 1});
}

// One line of glyphs with its pen start at (x, baseline) in the matrix's units; each quad's
// page noted in runs when given. False when the clip leaves nothing to draw.
bool DrawLine(GuiContext& c, const Font& font, float size, std::string_view line, float x, float baseline,
              Color32 color, PageRuns* runs = nullptr) {
    const Matrix4x4& m = Gui::Matrix();
    const ShapedLine& shaped = font.Shape(line);
    if (shaped.glyphs.empty()) return true;
    const bool upright = std::fabs(m(0, 1)) < 1e-6f && std::fabs(m(1, 0)) < 1e-6f && m(0, 0) > 0 && m(1, 1) > 0;
    GlyphAtlas& atlas = c.Atlas();

    if (c.Rehearsing()) {
        // The glyphs at the pixel size the drawing below would ask for, at whatever offset.
        const float pixels = upright ? size * m(1, 1) : size * std::sqrt(std::fabs(m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0)));
        if (!(pixels > 0.25f)) return true;
        for (const ShapedGlyph& g : shaped.glyphs) atlas.Queue(font, g.face, g.glyph, pixels, upright);
        return true;
    }

    if (upright) {
        const float sx = m(0, 0), sy = m(1, 1);
        const float pixels = size * sy;  // pixels per em on screen
        const Vector2 pen = m.MultiplyPoint3x4({x, baseline, 0}).XY();
        const float stretch = sx / sy;
        for (const ShapedGlyph& g : shaped.glyphs) {
            const float gx = pen.x + g.x * size * sx;
            const float gy = std::round(pen.y + g.y * size * sy);
            const bool large = pixels > GlyphAtlas::kMaxPixelSize;
            const float steps = static_cast<float>(GlyphAtlas::kSubpixelSteps);
            const float snapped = large ? gx : std::floor(gx * steps) / steps;
            const float whole = std::floor(snapped);
            const int subpixel = large ? 0 : static_cast<int>((snapped - whole) * steps + 0.5f);
            const AtlasGlyph& a = atlas.Get(font, g.face, g.glyph, pixels, subpixel);
            if (a.page < 0) continue;
            const AtlasPage& page = atlas.Page(a.page);
            OverlayCommand* command = GuiPainter::CommandFor(c, page.texture, true);
            if (!command) return false;
            const float k = pixels / a.pixelSize;  // 1 unless the glyph was too large to keep
            const float originX = large ? gx : whole;
            const float x0 = originX + static_cast<float>(a.left) * k * stretch;
            const float y0 = gy + static_cast<float>(a.top) * k;
            const float x1 = x0 + static_cast<float>(a.width) * k * stretch;
            const float y1 = y0 + static_cast<float>(a.height) * k;
            const Vector2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            const float w = static_cast<float>(page.width), h = static_cast<float>(page.height);
            const Rect uv{a.x / w, a.y / h, a.width / w, a.height / h};
            GuiPainter::Quad(c, *command, corners, uv, color);
            NotePage(runs, a.page);
        }
        return true;
    }

    const float perUnit = std::sqrt(std::fabs(m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0)));
    const float pixels = size * perUnit;
    if (!(pixels > 0.25f)) return true;
    for (const ShapedGlyph& g : shaped.glyphs) {
        const AtlasGlyph& a = atlas.Get(font, g.face, g.glyph, pixels, 0);
        if (a.page < 0) continue;
        const AtlasPage& page = atlas.Page(a.page);
        OverlayCommand* command = GuiPainter::CommandFor(c, page.texture, true);
        if (!command) return false;
        const float unitsPerPixel = size / a.pixelSize;
        const float ox = x + g.x * size, oy = baseline + g.y * size;
        const float x0 = ox + static_cast<float>(a.left) * unitsPerPixel;
        const float y0 = oy + static_cast<float>(a.top) * unitsPerPixel;
        const float x1 = x0 + static_cast<float>(a.width) * unitsPerPixel;
        const float y1 = y0 + static_cast<float>(a.height) * unitsPerPixel;
        Vector2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (Vector2& q : corners) q = m.MultiplyPoint3x4(Vector3(q, 0)).XY();
        const float w = static_cast<float>(page.width), h = static_cast<float>(page.height);
        const Rect uv{a.x / w, a.y / h, a.width / w, a.height / h};
        GuiPainter::Quad(c, *command, corners, uv, color);
        NotePage(runs, a.page);
    }
    return true;
}

// Everything a label's glyph quads follow from but its text, bit for bit: the font and size,
// the rect, the layout, the ink, the matrix's turn, scale and offset, and the atlas's
// generation (the glyphs' places on its pages).
struct LabelKey {
    std::array<std::uint32_t, 20> bits{};

    static LabelKey Of(const TextStyle& style, Rect r, Color32 ink, const Matrix4x4& m, std::uint64_t generation) {
        LabelKey k;
        const float values[11] = {style.fontSize, r.x, r.y, r.width, r.height, m(0, 0),
                                  m(0, 1),        m(0, 3), m(1, 0), m(1, 1),    m(1, 3)};
        std::memcpy(k.bits.data(), values, sizeof values);
        const std::uint64_t wide[2] = {style.font->Id(), generation};
        std::memcpy(&k.bits[11], wide, sizeof wide);
        std::memcpy(&k.bits[15], &ink, sizeof ink);
        k.bits[16] = static_cast<std::uint32_t>(style.alignment) | (style.wordWrap ? 0x100u : 0u) |
                     (style.clipping ? 0x200u : 0u);
        return k;
    }
    std::size_t Hash(std::string_view text) const {
        return GuiPainter::HashBits(bits, std::hash<std::string_view>{}(text));
    }
    bool operator==(const LabelKey&) const = default;
};

// The glyph quads of the labels drawn lately, so that a label drawn again unchanged (most of
// the interface's text holds still from frame to frame) is copied instead of laid out, shaped
// and looked up in the atlas glyph by glyph. Kept like the fills' (see GuiShapes).
class LabelCache {
public:
    struct Slot {
        LabelKey key;
        bool held = false;
        KeptRing<char>::Place text;
        KeptTriangles quads;  // four corners and two triangles a glyph
        KeptRing<PageRun>::Place runs;
    };

    // The slot holding the label's quads, else the one to keep them in.
    KeptDrawings<Slot, 256>::Found At(const LabelKey& k, std::string_view text) {
        return kept.At(k.Hash(text), [&](const Slot& s) { return Holds(s, k, text); });
    }
    void Keep(Slot& s, const LabelKey& k, std::string_view t, const OverlayBatch& batch, std::size_t firstVertex,
              std::size_t firstIndex, const PageRuns& pages) {
        s.key = k;
        s.held = false;
        char* text = texts.Take(t.size(), s.text);
        PageRun* runs = text ? pageRuns.Take(pages.size(), s.runs) : nullptr;
        if (!runs || !s.quads.Keep(rings, batch, firstVertex, firstIndex)) return;
        std::copy(t.begin(), t.end(), text);
        std::copy(pages.begin(), pages.end(), runs);
        s.held = true;
    }
    // The quads appended run by run, each under the command of its page's texture; stops
    // where the clip leaves nothing to draw.
    void AppendTo(const Slot& s, GuiContext& c, const GlyphAtlas& atlas) const {
        std::size_t first = 0;  // quads
        for (const auto& [page, count] : pageRuns.At(s.runs)) {
            OverlayCommand* command = GuiPainter::CommandFor(c, atlas.Page(page).texture, true);
            if (!command) return;
            s.quads.AppendTo(rings, GuiPainter::Batch(c), *command, 6 * first, 6 * count, 4 * first, 4 * count);
            first += count;
        }
    }

private:
    bool Holds(const Slot& s, const LabelKey& k, std::string_view t) const {
        if (!s.held || !(s.key == k) || s.text.count != t.size()) return false;
        if (!texts.Holds(s.text) || !pageRuns.Holds(s.runs) || !s.quads.HeldIn(rings)) return false;
        const std::span<const char> kept = texts.At(s.text);
        return std::string_view(kept.data(), kept.size()) == t;
    }

    KeptDrawings<Slot, 256> kept;
    KeptTriangles::Rings rings{KeptRing<OverlayVertex>(keptLabelVertices), KeptRing<std::uint32_t>(keptLabelIndices)};
    KeptRing<char> texts{keptLabelChars};
    KeptRing<PageRun> pageRuns{keptLabelChars / 16};
};

}  // namespace

std::vector<std::string> Gui::Lines(std::string_view text, float width, const TextStyle& style) {
    std::vector<std::string> out;
    for (std::string_view p : Paragraphs(text)) {
        if (style.wordWrap && Valid(style) && width > 0)
            WrapParagraph(*style.font, style.fontSize, p, width, out);
        else
            out.emplace_back(p);
    }
    return out;
}

Vector2 Gui::CalcSize(std::string_view text, const TextStyle& style) {
    Vector2 size{};
    if (Valid(style)) size = style.font->Measure(text, style.fontSize);
    if (GuiContext* c = GuiContext::Current(); c && c->Recorder()) {
        GuiRecord r;
        r.kind = GuiRecord::Kind::Measure;
        r.matrix = Matrix();
        r.text.assign(text);
        r.font = style.font;
        r.fontSize = style.fontSize;
        r.alignment = style.alignment;
        r.size = size;
        GuiPainter::Record(*c, std::move(r));
    }
    return size;
}

float Gui::CalcHeight(std::string_view text, float width, const TextStyle& style) {
    float height = 0;
    if (Valid(style))
        height = static_cast<float>(Lines(text, width, style).size()) * style.font->LineHeight(style.fontSize);
    if (GuiContext* c = GuiContext::Current(); c && c->Recorder()) {
        GuiRecord r;
        r.kind = GuiRecord::Kind::Measure;
        r.rect = {0, 0, width, 0};
        r.matrix = Matrix();
        r.text.assign(text);
        r.font = style.font;
        r.fontSize = style.fontSize;
        r.alignment = style.alignment;
        r.wordWrap = style.wordWrap;
        r.size = {width, height};
        GuiPainter::Record(*c, std::move(r));
    }
    return height;
}

void Gui::Label(Rect rect, std::string_view text, const TextStyle& style) {
    GuiContext* c = GuiContext::Current();
    if (!c || !IsRepaint() || !Valid(style)) return;
    const Font& font = *style.font;
    const float size = style.fontSize;
    const Color color = style.textColor * GetColor();
    const Color32 ink = Color32::From(color);
    // Drawn as it was lately, unless it is listed or rehearsed.
    LabelCache& cache = PerThread<LabelCache>();
    LabelCache::Slot* kept = nullptr;
    LabelKey key;
    if (!c->Recorder() && !c->Rehearsing()) {
        if (color.a <= 0) return;
        key = LabelKey::Of(style, rect, ink, Matrix(), c->Atlas().Generation());
        const auto [slot, held] = cache.At(key, text);
        if (held) {
            if (style.clipping) PushClip(rect);
            cache.AppendTo(slot, *c, c->Atlas());
            if (style.clipping) PopClip();
            return;
        }
        kept = &slot;
    }
    // The lines as views: of the text itself when it is not wrapped (most labels), else of the
    // wrapped lines. Both lists are scratch kept from label to label (the interface is drawn on
    // one thread), so a label allocates nothing once they have their room.
    thread_local std::vector<std::string> wrapped;
    thread_local std::vector<std::string_view> lines;
    lines.clear();
    if (style.wordWrap && rect.width > 0) {
        wrapped.clear();
        for (std::string_view p : Paragraphs(text)) WrapParagraph(font, size, p, rect.width, wrapped);
        lines.assign(wrapped.begin(), wrapped.end());
    } else {
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = text.find('\n', start);
            std::string_view p = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
            if (!p.empty() && p.back() == '\r') p.remove_suffix(1);
            lines.push_back(p);
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
    }

    const float lineHeight = font.LineHeight(size);
    const float ascent = font.Ascent(size), descent = font.Descent(size);
    const float block = static_cast<float>(lines.size()) * lineHeight;

    if (c->Recorder()) {
        float widest = 0;
        for (std::string_view l : lines) widest = std::max(widest, font.Width(l, size));
        GuiRecord record;
        record.kind = GuiRecord::Kind::Text;
        record.rect = rect;
        record.matrix = Matrix();
        record.color = color;
        record.text.assign(text);
        record.font = style.font;
        record.fontSize = size;
        record.alignment = style.alignment;
        record.wordWrap = style.wordWrap;
        record.clipping = style.clipping;
        record.size = {widest, block};
        GuiPainter::Record(*c, std::move(record));
    }
    if (color.a <= 0 && !c->Rehearsing()) return;  // a rehearsal prepares text still faded out

    float top = rect.y;
    if (Row(style.alignment) == 1) top = rect.y + (rect.height - block) * 0.5f;
    if (Row(style.alignment) == 2) top = rect.YMax() - block;

    // The clip is internal to the label: it is not listed as a call of its own.
    GuiRecorder* recorder = c->Recorder();
    c->SetRecorder(nullptr);
    if (style.clipping) PushClip(rect);
    thread_local PageRuns runs;  // scratch, as the lines
    runs.clear();
    const std::size_t firstVertex = GuiPainter::Batch(*c).vertices.size();
    const std::size_t firstIndex = GuiPainter::Batch(*c).indices.size();
    const std::uint64_t generation = c->Atlas().Generation();
    bool whole = true;  // every line drawn, none cut off by an empty clip
    for (std::size_t i = 0; i < lines.size() && whole; ++i) {
        const float width = font.Width(lines[i], size);
        float x = rect.x;
        if (Column(style.alignment) == 1) x = rect.x + (rect.width - width) * 0.5f;
        if (Column(style.alignment) == 2) x = rect.XMax() - width;
        const float baseline = top + static_cast<float>(i) * lineHeight + (lineHeight - ascent - descent) * 0.5f + ascent;
        whole = DrawLine(*c, font, size, lines[i], x, baseline, ink, kept ? &runs : nullptr);
    }
    if (style.clipping) PopClip();
    c->SetRecorder(recorder);
    if (kept && whole && c->Atlas().Generation() == generation)
        cache.Keep(*kept, key, text, GuiPainter::Batch(*c), firstVertex, firstIndex, runs);
}

}  // namespace platform
