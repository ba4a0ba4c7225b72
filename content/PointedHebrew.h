#pragma once
// The pointed Hebrew words of the prayers, pre-rendered into one alpha atlas. The interface's
// text drawing receives Hebrew reversed for display, which would put every vowel point before
// its letter, so with the vowels shown the reading panel draws each word of the recited passage
// as a picture cut from this atlas instead, at positions it lays out itself.
//
// Atlas "Study/Vowels" (binary, little-endian, no padding):
//   u32 magic "OVM1"; u16 W, H (pixels); u16 em (atlas pixels per em); u16 ascent, descent
//   (pixels); u16 N;
//   N × { u16 x, y, w, h: the picture's rectangle, x columns from the left, y rows from the
//         bottom (its top row is y + h − 1); i16 inkX, inkY: that rectangle's top left from the
//         word's pen position on the baseline, pixels, y down; u16 advance, 1/64 pixel };
//   u8 P; P × { string key (7-bit length, UTF-8); u8 n; n × u16 index into the N pictures, one
//               per word of the passage's Hebrew text, in its order };
//   then to the end: a raw deflate stream of W × H alpha bytes, row by row, the bottom row first.
//
// A plain class owned by the controller; made on the first pointed layout, immutable after.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Geometry.h"
#include "platform/math/Vector.h"

namespace platform {
class Texture2D;
}  // namespace platform

namespace devezer {

class PointedHebrew {
public:
    // One word picture. All in em except uv.
    struct Word {
        float advance = 0;     // the word's advance width
        platform::Rect uv{};   // its part of the atlas, texture coordinates from the bottom left
        platform::Rect ink{};  // its picture from the pen on the baseline (y down): x, y, w, h
    };
    using Pages = std::map<std::string, std::vector<Word>, std::less<>>;

    // What an atlas holds, read and checked, before a texture is made of it.
    struct Contents {
        int width = 0, height = 0;    // W, H
        float rise = 0, leading = 0;  // em, as below
        Pages pages;
        std::vector<std::uint8_t> alpha;  // W × H, the bottom row first
    };

    // Reads and checks an atlas. Throws InvalidDataError "Unknown vowel type table" for another
    // magic, "Invalid vowel atlas size" when W, H or em is 0 or W or H is over 4,096, "Pointed word index out of range"
    // for an index not below N and "Pointed passage given twice: " + key; EndOfDataError when the
    // table or the pixel data ends early, and InvalidDataError "Corrupt deflate stream" when the
    // pixel data is not one.
    static Contents Read(std::span<const std::uint8_t> bytes);
    // Read, with alpha grown into its full mipmap chain (each level after the one before, as
    // the texture filters its own): all of the atlas's work that needs no device, so that it may
    // be done ahead on another thread. Throws as Read.
    static Contents Prepare(std::span<const std::uint8_t> bytes);

    // Reads the atlas (as Read) and makes its texture: W × H white with the atlas's alpha, a
    // full mipmap chain, linear, trilinear, clamped, mipmap bias −0.32.
    explicit PointedHebrew(std::span<const std::uint8_t> bytes);
    // The same from an atlas Prepare made.
    explicit PointedHebrew(Contents prepared);
    ~PointedHebrew();
    PointedHebrew(const PointedHebrew&) = delete;
    PointedHebrew& operator=(const PointedHebrew&) = delete;

    // The words of a passage in its order, or nullptr when the atlas has none for the key.
    const std::vector<Word>* Passage(std::string_view name) const;

    // On repaint events only (any other event draws nothing and changes nothing): draws words
    // from, from + 1, … for every entry of bounds, in colour. (x, y) is the left edge and top of
    // the reading line and size the em size, in the drawing matrix's units; bounds[i].x is word
    // from + i's left edge (its pen position) from x. The words and bounds must cover the range.
    void Draw(std::span<const Word> words, int from, std::span<const platform::Vector2> bounds, float x,
              float y, float size, platform::Color colour) const;

    // Destroys the texture; later draws draw nothing.
    void Dispose();

    // From the top of a reading line down to the baseline (ascent / em + 0.108), and the line
    // height (rise + descent / em + 0.183), em.
    float rise = 0, leading = 0;
    Pages pages;
    std::unique_ptr<platform::Texture2D> font;
};

}  // namespace devezer
