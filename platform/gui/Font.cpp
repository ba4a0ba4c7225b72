// Fonts: FreeType for outlines and coverage, HarfBuzz (with its own OpenType functions, at
// the face's design units) for shaping.
//
// Sections: the FreeType library and shared faces; loading; coverage and itemisation;
// shaping and measurement; rasterising.
#include "platform/gui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_set>

#include "platform/core/Errors.h"
#include "platform/gui/Utf8.h"
#include "platform/io/Resources.h"

namespace platform {

namespace {

// Shaped lines kept per font before the cache starts again; layouts re-measure the same
// strings every frame, so the working set is small.
constexpr std::size_t kShapeCacheLimit = 8192;

struct Library {
    FT_Library handle = nullptr;
    Library() {
        if (FT_Init_FreeType(&handle) != 0) handle = nullptr;
    }
    ~Library() {
        if (handle) FT_Done_FreeType(handle);
    }
};

std::shared_ptr<Library> SharedLibrary() {
    static std::weak_ptr<Library> weak;
    std::shared_ptr<Library> lib = weak.lock();
    if (!lib) {
        lib = std::make_shared<Library>();
        weak = lib;
    }
    return lib;
}

std::uint64_t NextId() {
    static std::uint64_t next = 1;
    return next++;
}

}  // namespace

struct Font::Face {
    std::shared_ptr<Library> library;  // outlives the FreeType face
    std::vector<std::uint8_t> bytes;   // FreeType and HarfBuzz read from it in place
    FT_Face ft = nullptr;
    hb_blob_t* blob = nullptr;
    hb_face_t* hbFace = nullptr;
    hb_font_t* hbFont = nullptr;
    float unitsPerEm = 1000;
    float ascender = 0, descender = 0, height = 0;  // design units, descender positive
    std::uint64_t id = 0;
    FT_F26Dot6 charSize = 0;  // the size FreeType is set to, 26.6 pixels

    ~Face() {
        if (hbFont) hb_font_destroy(hbFont);
        if (hbFace) hb_face_destroy(hbFace);
        if (blob) hb_blob_destroy(blob);
        if (ft) FT_Done_Face(ft);
    }

    bool Covers(char32_t c) const {
        hb_codepoint_t g = 0;
        return hb_font_get_nominal_glyph(hbFont, c, &g) && g != 0;
    }
};

namespace {

// ---------------------------------------------------------------- shared faces and loading

// Faces by file, so a fallback face used by several fonts is read once.
std::map<std::filesystem::path, std::weak_ptr<Font::Face>>& FaceFiles() {
    static std::map<std::filesystem::path, std::weak_ptr<Font::Face>> files;
    return files;
}

std::shared_ptr<Font::Face> OpenFace(const std::filesystem::path& file, const std::string& label) {
    auto& files = FaceFiles();
    if (auto it = files.find(file); it != files.end())
        if (auto face = it->second.lock()) return face;

    auto bytes = Resources::ReadFile(file);
    if (!bytes || bytes->empty()) throw InvalidDataError("Unreadable font " + label);
    auto face = std::make_shared<Font::Face>();
    face->library = SharedLibrary();
    face->bytes = std::move(*bytes);
    if (!face->library->handle ||
        FT_New_Memory_Face(face->library->handle, face->bytes.data(), static_cast<FT_Long>(face->bytes.size()), 0,
                           &face->ft) != 0 ||
        !FT_IS_SCALABLE(face->ft)) {
        throw InvalidDataError("Unreadable font " + label);
    }
    face->blob = hb_blob_create(reinterpret_cast<const char*>(face->bytes.data()),
                                static_cast<unsigned>(face->bytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    face->hbFace = hb_face_create(face->blob, 0);
    face->hbFont = hb_font_create(face->hbFace);
    const int upem = face->ft->units_per_EM > 0 ? face->ft->units_per_EM : 1000;
    hb_font_set_scale(face->hbFont, upem, upem);
    face->unitsPerEm = static_cast<float>(upem);
    face->ascender = static_cast<float>(face->ft->ascender);
    face->descender = -static_cast<float>(face->ft->descender);
    face->height = static_cast<float>(face->ft->height);
    if (face->height <= 0) face->height = face->ascender + face->descender;
    // A face read again from the same file (after a scene reload) keeps its id, so the glyphs
    // the atlas already holds for it serve again instead of piling up under a new id.
    static std::map<std::filesystem::path, std::uint64_t> ids;
    auto [known, fresh] = ids.try_emplace(file, 0);
    if (fresh) known->second = NextId();
    face->id = known->second;
    files[file] = face;
    return face;
}

std::optional<std::filesystem::path> LocateFont(std::string_view path) {
    return Resources::Locate(path, {".ttf", ".otf", ".ttc"});
}

// -------------------------------------------------------------- coverage and itemisation

bool IsDefaultIgnorable(char32_t c) {
    return c == 0x00AD || c == 0x034F || c == 0x061C || (c >= 0x115F && c <= 0x1160) || (c >= 0x17B4 && c <= 0x17B5) ||
           (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF ||
           c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0xE0000 && c <= 0xE0FFF);
}

bool IsMark(char32_t c) {
    const hb_unicode_general_category_t cat = hb_unicode_general_category(hb_unicode_funcs_get_default(), c);
    return cat == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK || cat == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
           cat == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}

struct Run {
    int face = 0;
    std::size_t begin = 0, end = 0;  // bytes
};

// Splits a line into runs of one face each: a character goes to the first face that has it;
// a combining mark stays with its base's face when that face has it too; invisible
// characters join the run they are in.
std::vector<Run> Itemise(const std::vector<std::shared_ptr<Font::Face>>& faces, std::string_view line) {
    std::vector<Run> runs;
    int previous = -1;
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t start = at;
        const char32_t c = NextCodePoint(line, at);
        int face = -1;
        if (IsDefaultIgnorable(c) || c < 0x20) {
            face = previous >= 0 ? previous : 0;
        } else if (previous >= 0 && IsMark(c) && faces[previous]->Covers(c)) {
            face = previous;
        } else {
            for (std::size_t i = 0; i < faces.size(); ++i)
                if (faces[i]->Covers(c)) {
                    face = static_cast<int>(i);
                    break;
                }
            if (face < 0) face = previous >= 0 ? previous : 0;  // drawn as the missing-glyph box
        }
        if (runs.empty() || runs.back().face != face)
            runs.push_back({face, start, at});
        else
            runs.back().end = at;
        previous = face;
    }
    return runs;
}

}  // namespace

// ------------------------------------------------------------------------------ loading

namespace {
struct Fallbacks {
    std::vector<std::string> regular{"Fonts/SerifHebrew", "Fonts/Serif", "Fonts/Symbols"};
    std::vector<std::string> bold{"Fonts/SerifHebrewBold", "Fonts/SerifBold", "Fonts/SymbolsBold"};
};
Fallbacks& DefaultFallbacks() {
    static Fallbacks lists;
    return lists;
}
}  // namespace

namespace {
std::unordered_set<const Font*>& LiveFonts() {
    static std::unordered_set<const Font*> live;
    return live;
}
}  // namespace

bool Font::Alive(const Font* font) { return font && LiveFonts().count(font) > 0; }

void Font::SetDefaultFallbacks(std::vector<std::string> regular, std::vector<std::string> bold) {
    DefaultFallbacks() = {std::move(regular), std::move(bold)};
}

std::unique_ptr<Font> Font::Load(std::string_view path) {
    const auto file = LocateFont(path);
    if (!file) return nullptr;
    std::unique_ptr<Font> font = FromFile(*file, std::string(path));
    const Fallbacks& lists = DefaultFallbacks();
    for (const std::string& fallback : font->IsBold() ? lists.bold : lists.regular) {
        const auto other = LocateFont(fallback);
        if (!other) continue;
        std::shared_ptr<Face> face = OpenFace(*other, fallback);
        if (std::find(font->faces.begin(), font->faces.end(), face) == font->faces.end())
            font->faces.push_back(std::move(face));
    }
    return font;
}

bool Font::IsBold() const { return (faces[0]->ft->style_flags & FT_STYLE_FLAG_BOLD) != 0; }

std::unique_ptr<Font> Font::FromFile(const std::filesystem::path& file, std::string name) {
    std::unique_ptr<Font> font(new Font());
    font->faces.push_back(OpenFace(file, name));
    font->name = std::move(name);
    font->id = NextId();
    LiveFonts().insert(font.get());
    return font;
}

Font::~Font() { LiveFonts().erase(this); }

bool Font::AddFallback(std::string_view path) {
    const auto file = LocateFont(path);
    if (!file) return false;
    faces.push_back(OpenFace(*file, std::string(path)));
    shaped.clear();
    return true;
}

void Font::AddFallbackFile(const std::filesystem::path& file) {
    faces.push_back(OpenFace(file, file.string()));
    shaped.clear();
}

std::uint64_t Font::FaceId(int face) const { return faces.at(static_cast<std::size_t>(face))->id; }

bool Font::HasCharacter(char32_t c) const {
    return std::any_of(faces.begin(), faces.end(), [c](const auto& f) { return f->Covers(c); });
}

float Font::Ascent(float size) const { return faces[0]->ascender / faces[0]->unitsPerEm * size; }
float Font::Descent(float size) const { return faces[0]->descender / faces[0]->unitsPerEm * size; }
float Font::LineHeight(float size) const { return faces[0]->height / faces[0]->unitsPerEm * size; }

// ------------------------------------------------------------------ shaping and measuring

namespace {
// Shapes one run of one face in a direction and appends its glyphs at the pen, which it moves.
void ShapeRun(const Font::Face& face, const Run& run, std::string_view line, hb_direction_t direction,
              unsigned flags, hb_buffer_t* buffer, float& pen, ShapedLine& out) {
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf8(buffer, line.data(), static_cast<int>(line.size()), static_cast<unsigned>(run.begin),
                       static_cast<int>(run.end - run.begin));
    hb_buffer_set_direction(buffer, direction);
    hb_buffer_guess_segment_properties(buffer);
    flags |= HB_BUFFER_FLAG_REMOVE_DEFAULT_IGNORABLES;
    if (run.begin == 0) flags |= HB_BUFFER_FLAG_BOT;
    if (run.end == line.size()) flags |= HB_BUFFER_FLAG_EOT;
    hb_buffer_set_flags(buffer, static_cast<hb_buffer_flags_t>(flags));
    hb_shape(face.hbFont, buffer, nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    const float toEm = 1.0f / face.unitsPerEm;
    for (unsigned i = 0; i < count; ++i) {
        ShapedGlyph g;
        g.face = run.face;
        g.glyph = info[i].codepoint;
        g.cluster = info[i].cluster;
        g.x = pen + static_cast<float>(pos[i].x_offset) * toEm;
        g.y = -static_cast<float>(pos[i].y_offset) * toEm;
        g.advance = static_cast<float>(pos[i].x_advance) * toEm;
        pen += g.advance;
        out.glyphs.push_back(g);
    }
}
}  // namespace

namespace {
struct Deadline {
    bool on = false;
    bool shaped = false;  // a line was shaped under it
    std::chrono::steady_clock::time_point at{};
};
Deadline shapingDeadline;
}  // namespace

Font::ShapingDeadline::ShapingDeadline(std::chrono::steady_clock::time_point at) {
    shapingDeadline = {true, false, at};
}

Font::ShapingDeadline::~ShapingDeadline() { shapingDeadline = {}; }

const ShapedLine& Font::Shape(std::string_view line) const {
    if (auto it = shaped.find(line); it != shaped.end()) return it->second;
    if (shapingDeadline.on) {
        if (shapingDeadline.shaped && std::chrono::steady_clock::now() > shapingDeadline.at) throw DeadlinePassed{};
        shapingDeadline.shaped = true;
    }
    if (shaped.size() >= kShapeCacheLimit) shaped.clear();

    ShapedLine out;
    hb_buffer_t* buffer = hb_buffer_create();
    float pen = 0;
    // Left to right whatever the script: right-to-left text arrives in display order. Text in
    // display order may begin with a combining mark; it is drawn as it stands, never on an
    // inserted placeholder circle.
    for (const Run& run : Itemise(faces, line))
        ShapeRun(*faces[static_cast<std::size_t>(run.face)], run, line, HB_DIRECTION_LTR,
                 HB_BUFFER_FLAG_DO_NOT_INSERT_DOTTED_CIRCLE, buffer, pen, out);
    hb_buffer_destroy(buffer);
    out.width = pen;
    return shaped.emplace(std::string(line), std::move(out)).first->second;
}

ShapedLine Font::ShapeRightToLeft(std::string_view logical) const {
    ShapedLine out;
    hb_buffer_t* buffer = hb_buffer_create();
    // The runs of faces follow each other from right to left, so the last one is drawn first.
    const std::vector<Run> runs = Itemise(faces, logical);
    float pen = 0;
    for (auto run = runs.rbegin(); run != runs.rend(); ++run)
        ShapeRun(*faces[static_cast<std::size_t>(run->face)], *run, logical, HB_DIRECTION_RTL, 0, buffer, pen, out);
    hb_buffer_destroy(buffer);
    out.width = pen;
    return out;
}

Vector2 Font::Measure(std::string_view text, float size) const {
    float widest = 0;
    int lines = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        widest = std::max(widest, Width(line, size));
        ++lines;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return {widest, static_cast<float>(lines) * LineHeight(size)};
}

// ---------------------------------------------------------------------------- rasterising

GlyphBitmap Font::Rasterize(int faceIndex, std::uint32_t glyph, float pixelSize, float offsetX) const {
    GlyphBitmap out;
    Face& face = *faces.at(static_cast<std::size_t>(faceIndex));
    const FT_F26Dot6 size = std::max<FT_F26Dot6>(64, static_cast<FT_F26Dot6>(std::lround(pixelSize * 64)));
    if (face.charSize != size) {
        if (FT_Set_Char_Size(face.ft, 0, size, 72, 72) != 0) return out;
        face.charSize = size;
    }
    // Light hinting snaps only vertically, so the horizontal shapes keep the unhinted
    // advances the layout was measured with.
    if (FT_Load_Glyph(face.ft, glyph, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return out;
    FT_GlyphSlot slot = face.ft->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline_Translate(&slot->outline, static_cast<FT_Pos>(std::lround(offsetX * 64)), 0);
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return out;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0) return out;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = slot->bitmap_left;
    out.top = -slot->bitmap_top;
    out.coverage.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    for (int row = 0; row < out.height; ++row) {
        const unsigned char* src = bitmap.pitch >= 0 ? bitmap.buffer + row * bitmap.pitch
                                                     : bitmap.buffer + (out.height - 1 - row) * -bitmap.pitch;
        std::copy(src, src + out.width, out.coverage.begin() + static_cast<std::ptrdiff_t>(row * out.width));
    }
    return out;
}

}  // namespace platform
