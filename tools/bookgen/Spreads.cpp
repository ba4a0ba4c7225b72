#include "tools/bookgen/Spreads.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "platform/gui/Font.h"

namespace bookgen {

using devezer::Stage;

namespace {
constexpr int largestEm = 44, smallestEm = 22;
constexpr float leadingEm = 1.62f;     // line pitch
constexpr float baselineEm = 1.0f;     // from a line's top to its baseline
constexpr float gapEm = 0.3f;          // the space between two words
constexpr float widestStretch = 1.6f;  // em a justified gap may grow by; a looser line is set from the right
constexpr int topMargin = 118, bottomMargin = 84;  // pixels above and below the text
constexpr float headingEm = 0.72f;
constexpr float paragraphGap = 0.8f;  // lines a short page opens between its paragraphs, at most
constexpr int pageWidth = SpreadWidth / 2;

struct Rgb {
    float r, g, b;
};
constexpr Rgb paperTone{0.93f, 0.885f, 0.775f};
constexpr Rgb ink{0.13f, 0.11f, 0.1f};
constexpr Rgb rubric{0.47f, 0.13f, 0.1f};  // the running heads

// A passage's place in the book: its spread, and whether it must begin the left-hand page.
struct Placement {
    int spread = -1;
    bool newPage = false;
};

Placement Place(const Prayer& p, const Prayer* before) {
    Placement at{SpreadOf(p), false};
    if (at.spread < 0 || !before) return at;
    // The second page of the morning blessings, and the passages learnt after the Torah
    // blessings, begin the left-hand page of their spread.
    at.newPage = (p.stage == Stage::Devezer && p.page == 1 && before->page == 0) ||
                 (p.stage == Stage::Learn && before->stage == Stage::Torah);
    return at;
}

// One set line: the words of one passage, each with its pen position across the spread.
struct SetLine {
    std::size_t prayer = 0;
    int spread = 0, side = 0;  // side 1 the right-hand page, 0 the left
    int top = 0;               // pixels from the spread's top
    int first = 0;             // the passage's word it begins with
    std::vector<float> pens;   // pixels from the spread's left edge
};

int Columns(int side, float& left, float& right) {
    const float inner = ColumnInner * SpreadWidth, outer = ColumnOuter * SpreadWidth;
    left = side == 1 ? pageWidth + inner : outer;
    right = side == 1 ? SpreadWidth - outer : pageWidth - inner;
    return static_cast<int>(right - left);
}

// A page with rows to spare opens them up between its paragraphs (at most most of a line each),
// so a short page reads as a page and not as a few lines at its top.
void Space(std::vector<SetLine>& lines, int rows, int leading) {
    for (std::size_t begin = 0; begin < lines.size();) {
        std::size_t end = begin;
        int breaks = 0;
        while (end < lines.size() && lines[end].spread == lines[begin].spread &&
               lines[end].side == lines[begin].side) {
            if (end > begin && lines[end].first == 0) ++breaks;
            ++end;
        }
        const int spare = rows - static_cast<int>(end - begin);
        if (breaks > 0 && spare > 0) {
            const float gap = std::min(paragraphGap, static_cast<float>(spare) / static_cast<float>(breaks));
            int before = 0;
            for (std::size_t i = begin; i < end; ++i) {
                if (i > begin && lines[i].first == 0) ++before;
                lines[i].top += static_cast<int>(std::lround(gap * static_cast<float>(before * leading)));
            }
        }
        begin = end;
    }
}

// Lays the printed passages out at em pixels per em; nothing when a spread cannot hold them.
// widths: each passage's words' advances in em.
std::optional<std::vector<SetLine>> Layout(const std::vector<Prayer>& prayers,
                                           const std::vector<std::vector<float>>& widths, int em) {
    const int leading = static_cast<int>(std::lround(leadingEm * static_cast<float>(em)));
    const int rows = (SpreadHeight - topMargin - bottomMargin) / leading;
    std::vector<SetLine> lines;
    int spread = -1, side = 1, row = 0;
    for (std::size_t i = 0; i < prayers.size(); ++i) {
        const Placement at = Place(prayers[i], i > 0 ? &prayers[i - 1] : nullptr);
        if (at.spread < 0) continue;
        if (at.spread != spread) {
            spread = at.spread;
            side = 1;
            row = 0;
        } else if (at.newPage && row > 0) {
            if (side == 0) return std::nullopt;
            side = 0;
            row = 0;
        }
        const std::vector<float>& w = widths[i];
        const float gap = gapEm * static_cast<float>(em);
        for (std::size_t first = 0; first < w.size();) {
            if (row == rows) {
                if (side == 0) return std::nullopt;
                side = 0;
                row = 0;
            }
            float left = 0, right = 0;
            const float room = static_cast<float>(Columns(side, left, right));
            std::size_t end = first + 1;
            float used = w[first] * static_cast<float>(em);
            while (end < w.size() && used + gap + w[end] * static_cast<float>(em) <= room) {
                used += gap + w[end] * static_cast<float>(em);
                ++end;
            }
            // Justified, unless it is the paragraph's last line or would stretch too far.
            const std::size_t n = end - first;
            float stretch = 0;
            if (end < w.size() && n > 1) {
                stretch = (room - used) / static_cast<float>(n - 1);
                if (stretch > widestStretch * static_cast<float>(em)) stretch = 0;
            }
            SetLine line{i, spread, side, topMargin + row * leading, static_cast<int>(first), {}};
            float x = right;  // the first word stands at the right
            for (std::size_t k = first; k < end; ++k) {
                x -= w[k] * static_cast<float>(em);
                line.pens.push_back(x);
                x -= gap + stretch;
            }
            lines.push_back(std::move(line));
            ++row;
            first = end;
        }
    }
    Space(lines, rows, leading);
    return lines;
}

// The paper: warm, a little darker toward the spine and the outer edges. Smooth, so the picture
// stays small and quick to write.
platform::Image Paper() {
    platform::Image image{SpreadWidth, SpreadHeight,
                          std::vector<std::uint8_t>(SpreadWidth * SpreadHeight * 4, 255)};
    for (int y = 0; y < SpreadHeight; ++y)
        for (int x = 0; x < SpreadWidth; ++x) {
            const float fromSpine =
                std::fabs(static_cast<float>(x) + 0.5f - pageWidth) / pageWidth;  // 0 spine, 1 edge
            const float t = std::min(fromSpine / 0.3f, 1.0f);
            const float gutter = t * t * (3 - 2 * t);  // the paper curving down into the spine
            const float shade = (0.86f + 0.14f * gutter) * (1 - 0.05f * std::pow(fromSpine, 6.0f));
            const Rgb c{paperTone.r * shade, paperTone.g * shade, paperTone.b * shade};
            std::uint8_t* px =
                &image.rgba[(static_cast<std::size_t>(y) * SpreadWidth + static_cast<std::size_t>(x)) * 4];
            px[0] = static_cast<std::uint8_t>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255));
            px[1] = static_cast<std::uint8_t>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255));
            px[2] = static_cast<std::uint8_t>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255));
        }
    return image;
}

// Lays ink of a set word on the image at its pen on the baseline.
void Stamp(platform::Image& image, const SetWord& word, float pen, int baseline, Rgb colour) {
    const int ox = static_cast<int>(std::lround(pen)) + word.left, oy = baseline + word.top;
    for (int r = 0; r < word.height; ++r)
        for (int c = 0; c < word.width; ++c) {
            const int x = ox + c, y = oy + r;
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
            const float a =
                static_cast<float>(word.coverage[static_cast<std::size_t>(r * word.width + c)]) / 255;
            if (a <= 0) continue;
            std::uint8_t* px =
                &image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                             static_cast<std::size_t>(x)) *
                            4];
            const float channel[3] = {colour.r, colour.g, colour.b};
            for (int k = 0; k < 3; ++k)
                px[k] = static_cast<std::uint8_t>(std::lround(px[k] + (channel[k] * 255 - px[k]) * a));
        }
}

void Heading(platform::Image& image, const platform::Font& face, int side, std::string_view title, int em) {
    float left = 0, right = 0;
    Columns(side, left, right);
    const SetWord set = SetHebrew(face, title, headingEm * static_cast<float>(em), 0);
    const float pen = (left + right - set.advance) / 2;
    const int baseline = topMargin - static_cast<int>(std::lround(0.75f * static_cast<float>(em)));
    Stamp(image, set, pen, baseline, rubric);
    // A hairline under the heading across the column.
    const int rule = baseline + static_cast<int>(std::lround(0.3f * static_cast<float>(em)));
    for (int x = static_cast<int>(left); x < static_cast<int>(right); ++x)
        for (int y = rule; y < rule + 2; ++y) {
            std::uint8_t* px =
                &image.rgba[(static_cast<std::size_t>(y) * SpreadWidth + static_cast<std::size_t>(x)) * 4];
            const float channel[3] = {rubric.r, rubric.g, rubric.b};
            for (int k = 0; k < 3; ++k)
                px[k] = static_cast<std::uint8_t>(std::lround(px[k] + (channel[k] * 255 - px[k]) * 0.38f));
        }
}

}  // namespace

int SpreadOf(const Prayer& prayer) {
    if (prayer.stage == Stage::Devezer) return prayer.page >= 2 ? 1 : 0;
    if (prayer.stage == Stage::Torah || prayer.stage == Stage::Learn) return 2;
    return -1;
}

Book PrintBook(const std::vector<Prayer>& prayers, const platform::Font& face) {
    std::vector<std::vector<float>> widths;
    for (const Prayer& p : prayers) {
        std::vector<float> w;
        for (const std::string& word : p.pointed) w.push_back(face.ShapeRightToLeft(word).width);
        widths.push_back(std::move(w));
    }
    std::optional<std::vector<SetLine>> lines;
    int em = largestEm;
    for (; em >= smallestEm; --em)
        if ((lines = Layout(prayers, widths, em))) break;
    if (!lines) throw std::runtime_error("the printed passages do not fit their spreads");

    Book book;
    book.em = em;
    for (platform::Image& spread : book.spreads) spread = Paper();
    for (int s = 0; s < 3; ++s)
        for (int side = 0; side < 2; ++side)
            Heading(book.spreads[static_cast<std::size_t>(s)], face, side,
                    s < 2 ? "ברכות השחר" : "ברכות התורה", em);

    const int leading = static_cast<int>(std::lround(leadingEm * static_cast<float>(em)));
    const int baselineDrop = static_cast<int>(std::lround(baselineEm * static_cast<float>(em)));
    for (const SetLine& line : *lines) {
        const Prayer& p = prayers[line.prayer];
        bake::PrintedLineRecord record;
        record.key = p.key;
        record.spread = line.spread;
        const float top = 1 - static_cast<float>(line.top) / SpreadHeight;
        const float bottom = 1 - static_cast<float>(line.top + leading) / SpreadHeight;
        record.mark = {bottom, static_cast<float>(line.side), (top + bottom) / 2, top};
        for (std::size_t k = 0; k < line.pens.size(); ++k) {
            const std::string& word = p.pointed[static_cast<std::size_t>(line.first) + k];
            const SetWord set = SetHebrew(face, word, static_cast<float>(em), 0);
            Stamp(book.spreads[static_cast<std::size_t>(line.spread)], set, line.pens[k],
                  line.top + baselineDrop, ink);
            record.words.push_back({line.pens[k] / SpreadWidth, (line.pens[k] + set.advance) / SpreadWidth});
        }
        book.lines.push_back(std::move(record));
    }
    return book;
}

}  // namespace bookgen
