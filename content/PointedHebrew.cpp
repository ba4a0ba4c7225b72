// Reading the pointed-word atlas and drawing its words.
#include "content/PointedHebrew.h"

#include <algorithm>

#include "platform/core/Errors.h"
#include "platform/gui/Gui.h"
#include "platform/io/BinaryReader.h"
#include "platform/io/Deflate.h"
#include "platform/render/Texture.h"

namespace devezer {

namespace {
constexpr std::uint32_t magic = platform::FourCC("OVM1");
constexpr std::size_t wordRecord = 14;  // bytes of one word picture
// Space a reading line keeps above the ascent and below the descent, em.
constexpr float riseMargin = 0.108f, leadingMargin = 0.183f;
constexpr float mipBias = -0.32f;
// The widest and tallest atlas read: the baked one is 2,048 x 1,536, and its texture with mipmaps
// at this size is about 90 MB.
constexpr int maxSide = 4096;
}  // namespace

PointedHebrew::Contents PointedHebrew::Read(std::span<const std::uint8_t> bytes) {
    platform::BinaryReader in(bytes);
    if (bytes.size() < 4 || in.ReadU32() != magic)
        throw platform::InvalidDataError("Unknown vowel type table");
    Contents out;
    out.width = in.ReadU16();
    out.height = in.ReadU16();
    const int em = in.ReadU16();
    const int ascent = in.ReadU16();
    const int descent = in.ReadU16();
    if (out.width == 0 || out.height == 0 || em == 0 || out.width > maxSide || out.height > maxSide)
        throw platform::InvalidDataError("Invalid vowel atlas size");
    out.rise = static_cast<float>(ascent) / static_cast<float>(em) + riseMargin;
    out.leading = out.rise + static_cast<float>(descent) / static_cast<float>(em) + leadingMargin;

    const std::size_t n = in.ReadU16();
    if (n * wordRecord > in.Remaining()) throw platform::EndOfDataError("Incomplete vowel atlas");
    std::vector<Word> table(n);
    const float w = static_cast<float>(out.width), h = static_cast<float>(out.height),
                e = static_cast<float>(em);
    for (Word& word : table) {
        const float x = in.ReadU16(), y = in.ReadU16(), pw = in.ReadU16(), ph = in.ReadU16();
        const float inkX = in.ReadI16(), inkY = in.ReadI16();
        word.advance = static_cast<float>(in.ReadU16()) / (e * 64);
        word.uv = {x / w, y / h, pw / w, ph / h};
        word.ink = {inkX / e, inkY / e, pw / e, ph / e};
    }

    const int passages = in.ReadU8();
    for (int p = 0; p < passages; ++p) {
        std::string key = in.ReadString();
        const std::size_t count = in.ReadU8();
        if (count * 2 > in.Remaining()) throw platform::EndOfDataError("Incomplete vowel atlas");
        std::vector<Word> words;
        words.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t index = in.ReadU16();
            if (index >= table.size()) throw platform::InvalidDataError("Pointed word index out of range");
            words.push_back(table[index]);
        }
        if (out.pages.contains(key)) throw platform::InvalidDataError("Pointed passage given twice: " + key);
        out.pages.emplace(std::move(key), std::move(words));
    }

    // The pixels are sized from the header; the stream can only fill them when it is long enough
    // to inflate that far, which is known before anything is allocated.
    const std::span<const std::uint8_t> stream = bytes.subspan(in.Position());
    const std::uint64_t pixels =
        static_cast<std::uint64_t>(out.width) * static_cast<std::uint64_t>(out.height);
    if (pixels > platform::MostInflated(stream.size()))
        throw platform::EndOfDataError("Incomplete vowel atlas");
    out.alpha.resize(static_cast<std::size_t>(pixels));
    if (platform::InflateInto(stream, out.alpha) != out.alpha.size())
        throw platform::EndOfDataError("Incomplete vowel atlas");
    return out;
}

PointedHebrew::Contents PointedHebrew::Prepare(std::span<const std::uint8_t> bytes) {
    Contents atlas = Read(bytes);
    const std::size_t top = atlas.alpha.size();
    atlas.alpha.resize(platform::MipChainBytes(atlas.width, atlas.height, platform::TextureFormat::R8));
    if (atlas.alpha.size() > top) platform::FilterMipChain(atlas.alpha, atlas.width, atlas.height, platform::TextureFormat::R8);
    return atlas;
}

PointedHebrew::PointedHebrew(std::span<const std::uint8_t> bytes) : PointedHebrew(Prepare(bytes)) {}

PointedHebrew::PointedHebrew(Contents atlas) {
    rise = atlas.rise;
    leading = atlas.leading;
    pages = std::move(atlas.pages);
    font = std::make_unique<platform::Texture2D>(atlas.width, atlas.height, platform::TextureFormat::RGBA8,
                                                 true, true);
    font->SetName("Noto Serif Hebrew · pointed words");
    font->SetFilterMode(platform::FilterMode::Trilinear);
    font->SetWrapMode(platform::WrapMode::Clamp);
    font->SetMipMapBias(mipBias);
    // White with the chain's alpha, level by level: the box filter treats each channel alike, so
    // the levels are those the texture would filter from the top one.
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(atlas.width) * atlas.height * 4, 255);
    std::size_t at = 0;
    for (int m = 0; m < font->MipCount() && at < atlas.alpha.size(); ++m) {
        const std::size_t n = static_cast<std::size_t>(std::max(1, atlas.width >> m)) * std::max(1, atlas.height >> m);
        for (std::size_t i = 0; i < n && at + i < atlas.alpha.size(); ++i) texels[i * 4 + 3] = atlas.alpha[at + i];
        font->SetPixelData(std::span<const std::uint8_t>(texels.data(), n * 4), m);
        at += n;
    }
    font->Apply(false, true);
}

PointedHebrew::~PointedHebrew() = default;

const std::vector<PointedHebrew::Word>* PointedHebrew::Passage(std::string_view name) const {
    const auto it = pages.find(name);
    return it == pages.end() ? nullptr : &it->second;
}

void PointedHebrew::Draw(std::span<const Word> words, int from, std::span<const platform::Vector2> bounds,
                         float x, float y, float size, platform::Color colour) const {
    if (!platform::Gui::IsRepaint() || !font) return;
    const platform::Color tint = platform::Gui::GetColor();
    platform::Gui::SetColor(colour);
    for (std::size_t i = 0; i < bounds.size(); ++i) {
        const Word& word = words[static_cast<std::size_t>(from) + i];
        platform::Gui::DrawTexture({x + bounds[i].x + word.ink.x * size, y + rise * size + word.ink.y * size,
                                    word.ink.width * size, word.ink.height * size},
                                   font.get(), word.uv);
    }
    platform::Gui::SetColor(tint);
}

void PointedHebrew::Dispose() { font.reset(); }

}  // namespace devezer
