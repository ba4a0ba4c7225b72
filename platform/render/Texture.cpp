// Texture storage and pixel conversion.
//   formats and levels - sizes, offsets, the full mip chain
//   PixelTexture       - raw levels, Apply, box-filtered mips
//   Texture2D          - colour access, PNG, regions, read-back
//   3D, arrays, cubes  - constructors and the cubemap strip
#include "platform/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/io/Jobs.h"
#include "platform/io/Png.h"
#include "platform/io/Resources.h"
#include "platform/render/Backend.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderTexture.h"

namespace platform {

// Sizes, offsets and copies in this file scale by this value, so it must match what DecodePixel
// and EncodePixel touch: the channel count times 1, 2 or 4 bytes, except RG11B10F, which packs
// three channels into one 4-byte word.
int BytesPerPixel(TextureFormat f) {
    switch (f) {
        case TextureFormat::R8:
            return 1;
        case TextureFormat::RG8:
            return 2;
        case TextureFormat::RGBA8:
            return 4;
        case TextureFormat::R16F:
            return 2;
        case TextureFormat::RG16F:
            return 4;
        case TextureFormat::RGBA16F:
            return 8;
        case TextureFormat::R32F:
            return 4;
        case TextureFormat::RG32F:
            return 8;
        case TextureFormat::RGBA32F:
            return 16;
        case TextureFormat::Depth:
        case TextureFormat::RG11B10F:
            return 4;
    }
    return 4;
}

// The default stands for the RGBA formats. A new format with fewer channels has to be listed here,
// or the pixel loops would run past the end of its pixels.
int ChannelCount(TextureFormat f) {
    switch (f) {
        case TextureFormat::R8:
        case TextureFormat::R16F:
        case TextureFormat::R32F:
        case TextureFormat::Depth:
            return 1;
        case TextureFormat::RG8:
        case TextureFormat::RG16F:
        case TextureFormat::RG32F:
            return 2;
        case TextureFormat::RG11B10F:
            return 3;
        default:
            return 4;
    }
}

// Picks the path in FilterChain: false averages each byte as a channel of its own, true sends
// pixels through Decode and Encode.
bool IsFloatFormat(TextureFormat f) {
    return f == TextureFormat::R16F || f == TextureFormat::RG16F || f == TextureFormat::RGBA16F ||
           f == TextureFormat::R32F || f == TextureFormat::RG32F || f == TextureFormat::RGBA32F ||
           f == TextureFormat::RG11B10F;
}

// Halves the largest side until it is 1, so 256 x 64 gives 9 levels and 5 x 3 gives 3 (5, 2, 1).
// The 1 in the maximum keeps a zero or negative size at one level; the PixelTexture constructor
// calls this before Texture has checked the size.
int FullMipCount(int w, int h, int d) {
    int size = std::max({w, h, d, 1});
    int levels = 1;
    while (size > 1) {
        size >>= 1;
        ++levels;
    }
    return levels;
}

namespace {
// One unsigned float of the packed format: 5 exponent bits (bias 15) over `mantissa` bits.
float UnpackSmallFloat(std::uint32_t bits, int mantissa) {
    // The exponent is taken without a mask, so the caller must pass exactly 5 + mantissa bits; a
    // stray higher bit would break the tests against 0 and 31.
    const std::uint32_t e = bits >> mantissa, m = bits & ((1u << mantissa) - 1);
    const float fraction = static_cast<float>(m) / static_cast<float>(1u << mantissa);
    // Zero and subnormals have no implied leading 1 and a fixed exponent of -14: with 6 mantissa
    // bits, the value 1 means 1/64 x 2^-14 = 2^-20.
    if (e == 0) return std::ldexp(fraction, -14);
    if (e == 31) return m ? std::nanf("") : INFINITY;
    // Normal numbers: 0x3C0 with 6 mantissa bits has e = 15 and m = 0, which is 1.0.
    return std::ldexp(1 + fraction, static_cast<int>(e) - 15);
}
std::uint32_t PackSmallFloat(float v, int mantissa) {
    // NaN has to be caught first, because the next test is also true for it and would turn it into
    // 0.
    if (std::isnan(v)) return (31u << mantissa) | 1u;
    if (!(v > 0)) return 0;  // no sign: negatives become 0
    // The largest finite value, 65024 with 6 mantissa bits and 64512 with 5. Anything from there
    // up, infinity included, is stored as that value, so exponent 31 is written for NaN alone.
    const float largest = std::ldexp(2.0f - std::ldexp(1.0f, -mantissa), 15);
    if (v >= largest) return (30u << mantissa) | ((1u << mantissa) - 1);
    int e = 0;
    const float f = std::frexp(v, &e);  // v = f 2^e, f in [0.5, 1)
    // frexp puts the fraction in [0.5, 1) while the format wants [1, 2), hence the e - 1 before
    // the bias of 15 is added. For v = 1, e is 1 and biased is 15.
    int biased = e - 1 + 15;
    std::uint32_t m = 0;
    if (biased <= 0) {  // subnormal
        // Counts v in steps of 2^-(14 + mantissa), the spacing of the subnormals.
        m = static_cast<std::uint32_t>(std::lround(std::ldexp(v, 14 + mantissa)));
        biased = 0;
        // Rounding reached 2^mantissa, which is the smallest normal number: exponent 1 with an
        // empty mantissa.
        if (m >> mantissa) biased = 1, m = 0;
    } else {
        // 2f - 1 removes the implied leading 1. For v = 1.5, f is 0.75, so m is 0.5 x 64 = 32 and
        // the result is 15 x 64 + 32 = 992.
        m = static_cast<std::uint32_t>(std::lround((2 * f - 1) * static_cast<float>(1u << mantissa)));
        // A mantissa rounded up to full carries into the exponent. This cannot turn exponent 30
        // into 31, since v is below largest here and its mantissa rounds to at most all ones.
        if (m >> mantissa) ++biased, m = 0;
    }
    return (static_cast<std::uint32_t>(biased) << mantissa) | m;
}
}  // namespace

// One pixel of a format as floats (missing channels: 0, alpha 1).
Color DecodePixel(const std::uint8_t* p, TextureFormat f) {
    Color c{0, 0, 0, 1};
    if (f == TextureFormat::RG11B10F) {
        std::uint32_t packed;
        // Copied rather than cast, because p may point at any byte of a buffer and need not be
        // aligned for a 32-bit read. The half and float cases below do the same.
        std::memcpy(&packed, p, 4);
        // Red is in the low 11 bits, green in the next 11 and blue in the top 10, which has one
        // mantissa bit fewer. EncodePixel must keep the same layout.
        return {UnpackSmallFloat(packed & 0x7ffu, 6), UnpackSmallFloat((packed >> 11) & 0x7ffu, 6),
                UnpackSmallFloat(packed >> 22, 5), 1};
    }
    const int n = ChannelCount(f);
    // The loop indexes from c.r, so it relies on Color holding r, g, b and a as consecutive
    // floats.
    for (int i = 0; i < n; ++i) {
        float v = 0;
        switch (f) {
            case TextureFormat::R8:
            case TextureFormat::RG8:
            case TextureFormat::RGBA8:
                v = p[i] / 255.0f;
                break;
            case TextureFormat::R16F:
            case TextureFormat::RG16F:
            case TextureFormat::RGBA16F: {
                std::uint16_t h;
                std::memcpy(&h, p + i * 2, 2);
                v = HalfToFloat(h);
                break;
            }
            // The 32-bit float formats and Depth hold plain floats, 4 bytes a channel.
            default:
                std::memcpy(&v, p + i * 4, 4);
                break;
        }
        (&c.r)[i] = v;
    }
    return c;
}

// The inverse of DecodePixel. It writes BytesPerPixel(f) bytes at p and drops the channels the
// format lacks, so alpha is lost for all but the RGBA formats.
void EncodePixel(std::uint8_t* p, TextureFormat f, Color c) {
    if (f == TextureFormat::RG11B10F) {
        const std::uint32_t packed =
            PackSmallFloat(c.r, 6) | (PackSmallFloat(c.g, 6) << 11) | (PackSmallFloat(c.b, 5) << 22);
        std::memcpy(p, &packed, 4);
        return;
    }
    const int n = ChannelCount(f);
    for (int i = 0; i < n; ++i) {
        const float v = (&c.r)[i];
        switch (f) {
            case TextureFormat::R8:
            case TextureFormat::RG8:
            case TextureFormat::RGBA8:
                // Clamping comes first so that values outside 0..1 saturate instead of wrapping in
                // the cast. Rounding to nearest makes 0.5 (127.5) into 128, and gives back the
                // byte that DecodePixel divided by 255.
                p[i] = static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f));
                break;
            case TextureFormat::R16F:
            case TextureFormat::RG16F:
            case TextureFormat::RGBA16F: {
                const std::uint16_t h = FloatToHalf(v);
                std::memcpy(p + i * 2, &h, 2);
                break;
            }
            default:
                std::memcpy(p + i * 4, &v, 4);
                break;
        }
    }
}

namespace {
Color Decode(const std::uint8_t* p, TextureFormat f) { return DecodePixel(p, f); }
void Encode(std::uint8_t* p, TextureFormat f, Color c) { EncodePixel(p, f, c); }

// Levels 1 .. mips - 1 of one slice's chain, each after the one before it in memory, made from
// level 0 (w x h x d pixels) by a box filter of 2 x 2 (x 2 in depth) taps.
void FilterChain(std::uint8_t* chain, int width, int height, int depth, int mips, TextureFormat format) {
    const int bpp = BytesPerPixel(format);
    const bool bytes8 = !IsFloatFormat(format);
    // The buffer must already hold level 0 and have room for the other levels; nothing here checks
    // its length.
    std::uint8_t* dst = chain;
    for (int m = 1; m < mips; ++m) {
        const int pw = std::max(1, width >> (m - 1)), ph = std::max(1, height >> (m - 1)),
                  pd = std::max(1, depth >> (m - 1));
        const int w = std::max(1, width >> m), h = std::max(1, height >> m), d = std::max(1, depth >> m);
        const std::uint8_t* src = dst;
        // src keeps the start of the previous level while dst steps over it. For 8 x 4 RGBA8,
        // level 1 begins at byte 128 and level 2 at 128 + 32 = 160.
        dst += static_cast<std::size_t>(pw) * ph * pd * bpp;
        // Both sides must be longer than 1 so that there are four distinct taps; a level one pixel
        // wide or high goes through the general loop.
        if (bytes8 && pd == 1 && pw > 1 && ph > 1) {
            // The common level of a flat 8-bit image, four taps each, in integers: the same
            // rounding as below at a fraction of the cost (textures made in code build their
            // chains at start-up).
            const std::size_t row = static_cast<std::size_t>(pw) * bpp;
            for (int y = 0; y < h; ++y) {
                const std::uint8_t* r0 = src + static_cast<std::size_t>(std::min(ph - 1, y * 2)) * row;
                const std::uint8_t* r1 = src + static_cast<std::size_t>(std::min(ph - 1, y * 2 + 1)) * row;
                std::uint8_t* q = dst + static_cast<std::size_t>(y) * w * bpp;
                // A level has half the pixels rounded down, so an odd side's last column or row
                // has no share: 5 pixels make 2, from pixels 0-1 and 2-3.
                for (int x = 0; x < w; ++x, q += bpp) {
                    const std::size_t a = static_cast<std::size_t>(std::min(pw - 1, x * 2)) * bpp;
                    const std::size_t b = static_cast<std::size_t>(std::min(pw - 1, x * 2 + 1)) * bpp;
                    // Adding 2 before dividing by 4 rounds to nearest with halves up: 10, 11, 11,
                    // 12 sum to 44 and give 11, while 1, 1, 0, 0 give (2 + 2) / 4 = 1.
                    for (int c = 0; c < bpp; ++c)
                        q[c] = static_cast<std::uint8_t>((r0[a + c] + r0[b + c] + r1[a + c] + r1[b + c] + 2) / 4);
                }
            }
            continue;
        }
        for (int z = 0; z < d; ++z)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    float sum[4] = {0, 0, 0, 0};
                    int taps = 0;
                    // An axis that is already 1 long gets one tap, not the same pixel twice, so
                    // taps ends up as 1, 2, 4 or 8 and is the right divisor.
                    for (int dz = 0; dz < (pd > 1 ? 2 : 1); ++dz)
                        for (int dy = 0; dy < (ph > 1 ? 2 : 1); ++dy)
                            for (int dx = 0; dx < (pw > 1 ? 2 : 1); ++dx) {
                                const int sx = std::min(pw - 1, x * 2 + dx);
                                const int sy = std::min(ph - 1, y * 2 + dy);
                                const int sz = std::min(pd - 1, z * 2 + dz);
                                const std::uint8_t* p = src + ((static_cast<std::size_t>(sz) * ph + sy) * pw + sx) * bpp;
                                if (bytes8) {
                                    for (int c = 0; c < bpp; ++c) sum[c] += p[c];
                                } else {
                                    // Packed and half-float pixels cannot be averaged as bytes, so
                                    // they are unpacked to four floats, summed and packed again. A
                                    // channel the format lacks is summed too, but Encode drops it.
                                    const Color col = Decode(p, format);
                                    for (int c = 0; c < 4; ++c) sum[c] += (&col.r)[c];
                                }
                                ++taps;
                            }
                    std::uint8_t* q = dst + ((static_cast<std::size_t>(z) * h + y) * w + x) * bpp;
                    if (bytes8) {
                        // taps / 2 is an integer division (0, 1, 2 or 4), and the cast cuts off
                        // the fraction, so halves round up as in the integer path. The sums stay
                        // at or below 8 x 255 = 2040, which a float holds exactly.
                        for (int c = 0; c < bpp; ++c) q[c] = static_cast<std::uint8_t>((sum[c] + taps / 2) / taps);
                    } else {
                        Encode(q, format, {sum[0] / taps, sum[1] / taps, sum[2] / taps, sum[3] / taps});
                    }
                }
    }
}

// The storage of a texture read from a PNG file, with its chain of levels when mipChain: one
// image, bottom row first, or a strip of six square cube faces side by side, each top row first.
// Throws InvalidDataError like DecodePng, or "Invalid cubemap strip".
struct Storage {
    // For a cube this is the size of one face, not of the strip.
    int width = 0, height = 0;
    std::vector<std::uint8_t> bytes;
};

// The size of the texture a PNG file makes, from its header (throws as ReadPngSize does).
PngSize StorageSize(std::span<const std::uint8_t> png, std::string_view name, bool cube) {
    // Only the header is read, so a file whose pixel data is broken passes here and fails later,
    // when FillStorage decodes it.
    PngSize size = ReadPngSize(png, name);
    if (cube) {
        // Six square faces side by side: a 1536 x 256 strip is accepted and becomes a size of 256
        // x 256.
        if (size.width != size.height * 6) throw InvalidDataError("Invalid cubemap strip");
        size.width = size.height;
    }
    return size;
}

}  // namespace

std::size_t MipChainBytes(int width, int height, TextureFormat format) {
    // Each side is halved on its own and stops at 1, as in FilterChain. 4 x 2 in RGBA8 takes 32 +
    // 8 + 4 = 44 bytes.
    std::size_t bytes = 0;
    for (int m = 0, mips = FullMipCount(width, height); m < mips; ++m)
        bytes += static_cast<std::size_t>(std::max(1, width >> m)) * std::max(1, height >> m) * BytesPerPixel(format);
    return bytes;
}

void FilterMipChain(std::span<std::uint8_t> chain, int width, int height, TextureFormat format) {
    // A chain that is too short is left untouched, without an error; bytes beyond the needed
    // length are ignored. Level 0 must already be at the front.
    if (chain.size() < MipChainBytes(width, height, format)) return;
    FilterChain(chain.data(), width, height, 1, FullMipCount(width, height), format);
}

namespace {

// The bytes of a texture's storage: a chain of levels from w x h (six of them for a cube).
std::size_t StorageBytes(PngSize size, bool cube, bool mipChain) {
    // Decoded files are RGBA8, hence the 4 bytes a pixel below. A 4 x 4 cube with its chain takes
    // 64 + 16 + 4 = 84 bytes a face, 504 in all.
    const int mips = mipChain ? FullMipCount(size.width, size.height) : 1;
    std::size_t chain = 0;
    for (int m = 0; m < mips; ++m)
        chain += static_cast<std::size_t>(std::max(1, size.width >> m)) * std::max(1, size.height >> m) * 4;
    return chain * (cube ? 6 : 1);
}

// Decodes into storage (StorageBytes long) and builds its chains; a cube strip passes through
// strip (its width x height x 4 bytes), which a 2D image does not need. Allocates nothing
// itself, so it may run on a decoder thread with the buffers made by the caller.
void FillStorage(std::span<const std::uint8_t> png, std::string_view name, bool cube, bool mipChain,
                 std::span<std::uint8_t> storage, std::span<std::uint8_t> strip) {
    // The size comes from the header again, so storage and strip must have been sized for this
    // same file and the same cube and mipChain.
    const PngSize size = StorageSize(png, name, cube);
    const int w = size.width, h = size.height;
    const int mips = mipChain ? FullMipCount(w, h) : 1;
    if (!cube) {
        // Straight into level 0, bottom row first as textures store it.
        DecodePng(png, storage.first(static_cast<std::size_t>(w) * h * 4), true, name);
        FilterChain(storage.data(), w, h, 1, mips, TextureFormat::RGBA8);
        return;
    }
    // The strip's faces side by side, each face top row first as cubemaps store them.
    DecodePng(png, strip, false, name);
    // A face is stored together with its smaller levels, so face f starts at f x chain. This is
    // the order LevelOffset expects, with the face as the slice.
    const std::size_t row = static_cast<std::size_t>(w) * 4, chain = storage.size() / 6;
    for (int f = 0; f < 6; ++f) {
        std::uint8_t* face = storage.data() + chain * f;
        // A row of the strip holds 6 x w pixels, so row y of face f starts at pixel y x 6w + f x
        // w: for w = 256, f = 2 and y = 1 that is 1536 + 512 = 2048.
        for (int y = 0; y < h; ++y)
            std::memcpy(face + row * y, strip.data() + (static_cast<std::size_t>(y) * 6 * w + f * w) * 4, row);
        FilterChain(face, w, h, 1, mips, TextureFormat::RGBA8);
    }
}

Storage StorageFromPng(std::span<const std::uint8_t> png, std::string_view name, bool cube, bool mipChain) {
    const PngSize size = StorageSize(png, name, cube);
    Storage out{size.width, size.height, std::vector<std::uint8_t>(StorageBytes(size, cube, mipChain))};
    // The strip is needed only while decoding a cube; for a 2D image it stays empty.
    std::vector<std::uint8_t> strip(cube ? static_cast<std::size_t>(size.width) * 6 * size.height * 4 : 0);
    FillStorage(png, name, cube, mipChain, out.bytes, strip);
    return out;
}

// A loaded texture's file read again and decoded, the texture's size (width x height) checked.
Storage StorageFromFile(const std::string& file, int width, int height, bool cube, bool mipChain) {
    const auto bytes = Resources::ReadFile(file);
    if (!bytes) throw InvalidDataError(file + ": the file cannot be read");
    Storage read = StorageFromPng(*bytes, file, cube, mipChain);
    // The caller's levels and offsets are laid out for the old size, so a replaced file of another
    // size must not get through. For a cube the face sizes are compared.
    if (read.width != width || read.height != height)
        throw InvalidDataError(file + ": the file no longer has the texture's size");
    return read;
}

// The threads that decode the files of loaded textures.
JobSystem& Decoders() {
    // Created at the first call and shared by the textures, for decoding in Expect and ReadAhead
    // and for freeing memory in Unload.
    static JobSystem decoders;
    return decoders;
}
}  // namespace

// ---- Texture

Texture::Texture(TextureDimension dim, int w, int h, int d, TextureFormat f, int mips, bool s)
    : dimension(dim), width(w), height(h), depth(d), format(f), mipCount(mips), srgb(s) {
    // This base constructor runs before the body of PixelTexture's, so a bad size throws before
    // any pixels are allocated.
    if (w < 1 || h < 1 || d < 1)
        throw std::invalid_argument("Texture size must be at least 1 x 1, not " + std::to_string(w) + " x " +
                                    std::to_string(h));
}

// ---- PixelTexture

// A loaded texture's file being decoded on a decoder thread into the texture's storage.
struct PixelTexture::Arrival {
    // The job fills storage, and the texture may look at it only after waiting for the job, which
    // Settle does. Shared ownership keeps the buffer alive for the job even if the texture goes
    // first.
    JobHandle job;
    std::shared_ptr<Storage> storage;
};

// Takes over a file whose header has already given this texture its size. Until Settle runs,
// pixels is still empty, so code that touches pixels has to call Settle or RequireReadable first.
void PixelTexture::Expect(std::vector<std::uint8_t> file, std::string name, bool cube) {
    // The buffers are made here, on the caller's thread, so a decoder allocates nothing.
    auto storage = std::make_shared<Storage>();
    storage->width = width;
    storage->height = height;
    // mipCount > 1 stands for the chain that was asked for. A 1 x 1 texture has a single level
    // either way, so the size comes out the same.
    storage->bytes.resize(StorageBytes({width, height}, cube, mipCount > 1));
    struct Input {
        std::vector<std::uint8_t> file, strip;
        std::string name;
    };
    auto in = std::make_shared<Input>();
    in->file = std::move(file);
    in->strip.resize(cube ? static_cast<std::size_t>(width) * 6 * height * 4 : 0);
    in->name = std::move(name);
    const bool chain = mipCount > 1;
    arrival = std::make_shared<Arrival>();
    arrival->storage = storage;
    // The job captures its input and output but not the texture, so it never reads or writes a
    // member while the texture is in use.
    arrival->job = Decoders().Schedule(
        [storage, in, cube, chain] { FillStorage(in->file, in->name, cube, chain, storage->bytes, in->strip); });
    Decoders().Flush();
}

void PixelTexture::Settle() const {
    if (!arrival) return;
    // Taking arrival out first makes it null, so a second call returns at once and a failed decode
    // is handled a single time.
    const std::shared_ptr<Arrival> waited = std::move(arrival);
    // Reading is const for callers such as PixelData, yet the first read has to move the decoded
    // pixels in.
    auto& self = const_cast<PixelTexture&>(*this);
    const std::size_t total = ChainSize() * (dimension == TextureDimension::Cube ? 6 : 1);
    try {
        Decoders().Complete(waited->job);
        // LevelOffset computes positions from the texture's own size, so a buffer of another
        // length must never become pixels.
        if (waited->storage->bytes.size() != total) throw InvalidDataError("the file changed while it was read");
        self.pixels = std::move(waited->storage->bytes);
    } catch (const std::exception& e) {
        // Its header was sound when it was loaded; the rest is found broken only now. The
        // texture stays transparent black, and is not read again.
        Log::Error(std::string("The texture \"") + GetName() + "\" could not be read: " + e.what());
        // A block of the full size, not an empty one, keeps later reads and writes by offset
        // within bounds.
        self.pixels.assign(total, 0);
        self.source = Source::None;
    }
}

// d is the depth of a 3D texture but the slice count of the others, so only Tex3D lets it lengthen
// the mip chain. The sRGB flag is kept for RGBA8 alone. Without fill, pixels stays empty and the
// caller must provide them, as Load does through Expect.
PixelTexture::PixelTexture(TextureDimension dim, int w, int h, int d, TextureFormat f, bool mipChain, bool s,
                           bool fill)
    : Texture(dim, w, h, d, f, mipChain ? FullMipCount(w, h, dim == TextureDimension::Tex3D ? d : 1) : 1,
              s && f == TextureFormat::RGBA8) {
    if (f == TextureFormat::Depth) throw std::invalid_argument("A depth texture must be a render texture");
    // The depth of a 3D texture is already part of each level's size; counting it as slices too
    // would multiply it twice.
    const int slices = dim == TextureDimension::Tex3D ? 1 : d;
    if (fill) pixels.assign(ChainSize() * slices, 0);
}

std::size_t PixelTexture::LevelSize(int mip) const {
    return static_cast<std::size_t>(LevelWidth(mip)) * LevelHeight(mip) * LevelDepth(mip) *
           BytesPerPixel(format);
}

std::size_t PixelTexture::ChainSize() const {
    std::size_t chain = 0;
    for (int m = 0; m < mipCount; ++m) chain += LevelSize(m);
    return chain;
}

// A slice's whole chain comes before the next slice. For 4 x 4 RGBA8 slices with all levels, a
// chain is 84 bytes, so level 1 of slice 2 starts at 168 + 64 = 232. Callers must check mip and
// slice themselves.
std::size_t PixelTexture::LevelOffset(int mip, int slice) const {
    std::size_t offset = ChainSize() * static_cast<std::size_t>(slice);
    for (int m = 0; m < mip; ++m) offset += LevelSize(m);
    return offset;
}

void PixelTexture::RequireReadable(const char* what) const {
    // A decode still under way has to finish before the caller touches pixels; otherwise its
    // result would later replace what the caller wrote.
    Settle();
    if (!readable)
        throw std::logic_error(std::string(what) + ": the texture \"" + GetName() + "\" is not readable");
}

// Where the setters throw, this answers an unreadable texture or a missing level with an empty
// span. The span points into pixels, so it must not be used after a call that drops or replaces
// them, such as Unload or Reinitialize.
std::span<const std::uint8_t> PixelTexture::PixelData(int mip, int slice) const {
    Settle();
    if (!readable || mip < 0 || mip >= mipCount || slice < 0 ||
        slice >= (dimension == TextureDimension::Tex3D ? 1 : depth))
        return {};
    return {pixels.data() + LevelOffset(mip, slice), LevelSize(mip)};
}

// Replaces one level and leaves the others as they are. The bytes must be in the texture's own
// format and fill the level exactly.
void PixelTexture::SetPixelData(std::span<const std::uint8_t> bytes, int mip, int slice) {
    RequireReadable("SetPixelData");
    const int slices = dimension == TextureDimension::Tex3D ? 1 : depth;
    if (mip < 0 || mip >= mipCount || slice < 0 || slice >= slices)
        throw std::invalid_argument("SetPixelData: no level " + std::to_string(mip) + " of slice " +
                                    std::to_string(slice));
    if (bytes.size() != LevelSize(mip))
        throw std::invalid_argument("SetPixelData: " + std::to_string(bytes.size()) +
                                    " bytes for a level of " + std::to_string(LevelSize(mip)));
    std::memcpy(pixels.data() + LevelOffset(mip, slice), bytes.data(), bytes.size());
    // An empty rectangle stands for the whole texture.
    MarkChanged({});
}

void PixelTexture::MarkChanged(RectInt rect) {
    // Several partial changes before an upload merge into their bounding rectangle.
    const bool wasPartial = dirtyRect.width > 0;
    // Compared before the version goes up below; afterwards the change being recorded would itself
    // look like one still waiting.
    const bool pending = lastUploadedVersion != pixelVersion;
    // When a change of the whole texture is already waiting, a smaller one must not shrink it, so
    // the rectangle stays empty.
    if (rect.width <= 0 || (pending && !wasPartial)) {
        dirtyRect = {};
    } else if (pending && wasPartial) {
        // Corners are compared, not sizes: {2, 3, 1, 1} merged with {5, 1, 2, 2} spans 2..7 by
        // 1..4 and becomes {2, 1, 5, 3}.
        const int x0 = std::min(dirtyRect.x, rect.x), y0 = std::min(dirtyRect.y, rect.y);
        const int x1 = std::max(dirtyRect.x + dirtyRect.width, rect.x + rect.width);
        const int y1 = std::max(dirtyRect.y + dirtyRect.height, rect.y + rect.height);
        dirtyRect = {x0, y0, x1 - x0, y1 - y0};
    } else {
        dirtyRect = rect;
    }
    ++pixelVersion;
}

void PixelTexture::MarkUploaded() {
    dirtyRect = {};
    lastUploadedVersion = pixelVersion;
    // A texture with a source file gives up its CPU copy here, since RestorePixels can read it
    // again.
    if (releaseAfterUpload) DropPixels();
}

void PixelTexture::SetSource(std::string file, Source kind) {
    sourceFile = std::move(file);
    source = kind;
    releaseAfterUpload = kind != Source::None;
}

// Returns whether the pixels can be used. Unlike ReadAhead, it reads and decodes on the calling
// thread, so the caller waits for the file.
bool PixelTexture::RestorePixels() {
    if (readable) return true;
    if (source == Source::None) return false;
    try {
        pixels = StorageFromFile(sourceFile, width, height, source == Source::CubeStrip, mipCount > 1).bytes;
    } catch (const std::exception& e) {
        // Logged once: the texture stays without pixels on this device.
        source = Source::None;
        Log::Error(std::string("The texture \"") + GetName() + "\" could not be read again: " + e.what());
        return false;
    }
    readable = true;
    // Raises the version, so the pixels just read count as not yet uploaded.
    MarkChanged({});
    return true;
}

void PixelTexture::Unload() {
    // Without a file to read again the contents would be lost for good, so such a texture keeps
    // its pixels.
    if (source == Source::None) return;
    Settle();
    // Some megabytes go back: the CPU copy on a decoder thread, the device copy once the frame
    // is shown, so the frame that lets a picture go does not wait for either.
    if (!pixels.empty()) {
        // The vector moves into the job, and swapping it with an empty temporary frees the memory
        // when the job runs. The lambda is mutable because the swap changes its capture.
        Decoders().Schedule([gone = std::move(pixels)]() mutable { std::vector<std::uint8_t>().swap(gone); });
        Decoders().Flush();
    }
    // A moved-from vector has no promised contents, so it is emptied explicitly.
    pixels = {};
    readable = false;
    Graphics::ReleaseAfterFrame(TakeNative());
}

void PixelTexture::ReadAhead() {
    // Does nothing when the pixels are here or on their way, or when a device copy exists. Cube
    // strips are left out as well: the job below decodes a plain image.
    if (readable || arrival || source != Source::Image || Native()) return;
    // The file is read and the storage made on the decoder thread too: a frame only schedules.
    auto storage = std::make_shared<Storage>();
    arrival = std::make_shared<Arrival>();
    arrival->storage = storage;
    arrival->job = Decoders().Schedule([storage, file = sourceFile, w = width, h = height, chain = mipCount > 1] {
        *storage = StorageFromFile(file, w, h, false, chain);
    });
    Decoders().Flush();
    // Set although pixels is still empty: readers go through Settle, which waits for the job. It
    // also makes a second call return at the top.
    readable = true;
    MarkChanged({});
}

void PixelTexture::DropPixels() {
    // Without this, a decode still under way would put the pixels back after they were dropped.
    Settle();
    pixels.clear();
    // clear alone keeps the capacity, and the point here is to give the memory back.
    pixels.shrink_to_fit();
    readable = false;
}

// Rebuilding the levels starts from level 0 and overwrites whatever SetPixelData or SetPixels put
// in the smaller ones; pass false for updateMipmaps to keep them.
void PixelTexture::Apply(bool updateMipmaps, bool makeNoLongerReadable) {
    RequireReadable("Apply");
    if (updateMipmaps && mipCount > 1) {
        const int slices = dimension == TextureDimension::Tex3D ? 1 : depth;
        // Array slices and cube faces are filtered one by one, so they never mix; a 3D texture is
        // one slice whose depth is filtered too.
        for (int s = 0; s < slices; ++s)
            FilterChain(pixels.data() + LevelOffset(0, s), width, height, LevelDepth(0), mipCount, format);
        MarkChanged({});
    }
    if (makeNoLongerReadable) {
        // The upload must come first, because it needs the pixels the next line drops.
        Graphics::Current().Upload(*this);
        DropPixels();
    }
}

// ---- Texture2D

Texture2D::Texture2D(int w, int h, TextureFormat f, bool mipChain, bool linear)
    : PixelTexture(TextureDimension::Tex2D, w, h, 1, f, mipChain, !linear) {}

// For Open: the pixels are left empty, to be supplied by a decode.
Texture2D::Texture2D(int w, int h, bool mipChain, bool linear, Unfilled)
    : PixelTexture(TextureDimension::Tex2D, w, h, 1, TextureFormat::RGBA8, mipChain, !linear, false) {}

std::unique_ptr<Texture2D> Texture2D::FromPng(std::span<const std::uint8_t> png, bool linear, bool mipChain,
                                              std::string_view name) {
    // Decodes on the calling thread, so the texture is complete on return and broken data throws
    // here instead of being logged later.
    Storage image = StorageFromPng(png, name, false, mipChain);
    auto t = std::make_unique<Texture2D>(image.width, image.height, TextureFormat::RGBA8, mipChain, linear);
    t->pixels = std::move(image.bytes);
    t->MarkChanged({});
    return t;
}

// Returns while the file may still be decoding; the first access to the pixels waits for it.
// Damage beyond the header is therefore logged by Settle, not thrown here.
std::unique_ptr<Texture2D> Texture2D::Load(std::string_view path, bool linear, bool mipChain) {
    return Open(path, linear, mipChain, true);
}

// Gives a texture with its size and name but no readable pixels, until ReadAhead or RestorePixels
// brings them.
std::unique_ptr<Texture2D> Texture2D::LoadUnread(std::string_view path, bool linear, bool mipChain) {
    return Open(path, linear, mipChain, false);
}

std::unique_ptr<Texture2D> Texture2D::Open(std::string_view path, bool linear, bool mipChain, bool read) {
    const auto file = Resources::Locate(path, {".png"});
    // A file that is missing or cannot be read gives null, while one with a bad PNG header throws
    // from StorageSize.
    if (!file) return nullptr;
    auto bytes = Resources::ReadFile(*file);
    if (!bytes) return nullptr;
    const PngSize size = StorageSize(*bytes, file->string(), false);
    std::unique_ptr<Texture2D> t(new Texture2D(size.width, size.height, mipChain, linear, Unfilled{}));
    t->SetName(std::string(path));
    t->SetSource(file->string(), Source::Image);
    if (read)
        t->Expect(std::move(*bytes), file->string(), false);
    else
        t->readable = false;
    return t;
}

std::shared_ptr<Texture2D> Texture2D::Shared(std::string_view path, bool linear, bool mipChain) {
    // Held weakly: the texture goes when its last user lets it go, and is read again if asked for later.
    static std::map<std::tuple<std::string, bool, bool>, std::weak_ptr<Texture2D>, std::less<>> alive;
    // The flags are part of the key, so one file asked for as linear and as sRGB makes two
    // textures. A reference into a std::map stays valid while other entries are added.
    std::weak_ptr<Texture2D>& slot = alive[{std::string(path), linear, mipChain}];
    if (std::shared_ptr<Texture2D> t = slot.lock()) return t;
    std::shared_ptr<Texture2D> t = Load(path, linear, mipChain);
    // When Load finds no file, the slot stays empty and the next call looks for the file again.
    slot = t;
    return t;
}

std::vector<Color32> Texture2D::GetPixels32(int mip) const {
    std::vector<Color32> out;
    for (const Color& c : GetPixels(mip)) out.push_back(Color32::From(c));
    return out;
}

void Texture2D::SetPixels32(std::span<const Color32> colors, int mip) {
    std::vector<Color> c;
    c.reserve(colors.size());
    for (const Color32& v : colors) c.push_back(v.ToColor());
    SetPixels(c, mip);
}

// Pixels come in storage order, row after row, and the result is empty for an unreadable texture
// or a missing level.
std::vector<Color> Texture2D::GetPixels(int mip) const {
    const auto data = PixelData(mip);
    std::vector<Color> out;
    if (data.empty()) return out;
    const int bpp = BytesPerPixel(format);
    out.reserve(data.size() / bpp);
    for (std::size_t i = 0; i < data.size(); i += bpp) out.push_back(Decode(data.data() + i, format));
    return out;
}

// Needs exactly one colour for each pixel of the level. The smaller levels keep their old contents
// until Apply rebuilds them.
void Texture2D::SetPixels(std::span<const Color> colors, int mip) {
    RequireReadable("SetPixels");
    if (mip < 0 || mip >= mipCount) throw std::invalid_argument("SetPixels: no level " + std::to_string(mip));
    const std::size_t n = static_cast<std::size_t>(LevelWidth(mip)) * LevelHeight(mip);
    if (colors.size() != n)
        throw std::invalid_argument("SetPixels: " + std::to_string(colors.size()) + " colours for " +
                                    std::to_string(n) + " pixels");
    std::uint8_t* p = pixels.data() + LevelOffset(mip, 0);
    const int bpp = BytesPerPixel(format);
    for (std::size_t i = 0; i < n; ++i) Encode(p + i * bpp, format, colors[i]);
    MarkChanged({});
}

Color Texture2D::GetPixel(int x, int y, int mip) const {
    const auto data = PixelData(mip);
    if (data.empty()) return Color::Clear();
    const int w = LevelWidth(mip), h = LevelHeight(mip);
    // Coordinates outside the level take the nearest edge pixel, whatever the wrap mode;
    // GetPixelBilinear relies on this at the borders.
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    return Decode(data.data() + (static_cast<std::size_t>(y) * w + x) * BytesPerPixel(format), format);
}

void Texture2D::SetPixel(int x, int y, Color c, int mip) {
    RequireReadable("SetPixel");
    const int w = LevelWidth(mip), h = LevelHeight(mip);
    // A position or level outside the texture is ignored silently, unlike in SetPixels, which
    // throws for a missing level.
    if (mip < 0 || mip >= mipCount || x < 0 || y < 0 || x >= w || y >= h) return;
    Encode(
        pixels.data() + LevelOffset(mip, 0) + (static_cast<std::size_t>(y) * w + x) * BytesPerPixel(format),
        format, c);
    // The changed rectangle is measured in level 0 pixels, so a change in a smaller level marks
    // the whole texture instead.
    MarkChanged(mip == 0 ? RectInt{x, y, 1, 1} : RectInt{});
}

Color Texture2D::GetPixelBilinear(float u, float v, int mip) const {
    const int w = LevelWidth(mip), h = LevelHeight(mip);
    auto wrap = [](float t, WrapMode mode) {
        if (mode == WrapMode::Clamp) return Clamp01(t);
        float f = t - std::floor(t);
        // Odd periods run backwards: t = 1.25 has f = 0.25 and becomes 0.75, and t = -0.25 has f =
        // 0.75 and becomes 0.25. The test is != 0 because -1 % 2 is -1.
        if (mode == WrapMode::Mirror && static_cast<long>(std::floor(t)) % 2 != 0) f = 1 - f;
        return f;
    };
    // Pixel centres lie at half positions, hence the - 0.5: with w = 4, u = 0.5 gives x = 1.5, an
    // equal mix of pixels 1 and 2.
    const float x = wrap(u, wrapU) * w - 0.5f, y = wrap(v, wrapV) * h - 0.5f;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    auto at = [&](int px, int py) {
        // % keeps the sign in C++, so w is added before the second one: -1 with w = 4 becomes 3.
        // In the other modes GetPixel clamps the neighbour to the edge.
        if (wrapU == WrapMode::Repeat) px = ((px % w) + w) % w;
        if (wrapV == WrapMode::Repeat) py = ((py % h) + h) % h;
        return GetPixel(px, py, mip);
    };
    const Color a = Color::Lerp(at(x0, y0), at(x0 + 1, y0), fx);
    const Color b = Color::Lerp(at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx);
    return Color::Lerp(a, b, fy);
}

// Writes into level 0 only. The bytes are in the texture's format, with rows packed tightly and in
// storage order.
void Texture2D::SetRegion(int x, int y, int w, int h, std::span<const std::uint8_t> bytes) {
    RequireReadable("SetRegion");
    if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > width || y + h > height)
        throw std::invalid_argument("SetRegion: the rectangle leaves the texture");
    const int bpp = BytesPerPixel(format);
    if (bytes.size() != static_cast<std::size_t>(w) * h * bpp)
        throw std::invalid_argument("SetRegion: " + std::to_string(bytes.size()) + " bytes for " +
                                    std::to_string(w) + " x " + std::to_string(h) + " pixels");
    // Must return before MarkChanged, which would take a rectangle of zero width for the whole
    // texture.
    if (w == 0 || h == 0) return;
    std::uint8_t* base = pixels.data() + LevelOffset(0, 0);
    for (int row = 0; row < h; ++row)
        std::memcpy(base + ((static_cast<std::size_t>(y) + row) * width + x) * bpp,
                    bytes.data() + static_cast<std::size_t>(row) * w * bpp,
                    static_cast<std::size_t>(w) * bpp);
    MarkChanged({x, y, w, h});
}

void Texture2D::ReadPixels(RectInt source, int destX, int destY) {
    RequireReadable("ReadPixels");
    Graphics::RunDeferred();  // the deferred device work may write the texture read
    // Clip the copy to the destination; rows outside are left alone.
    if (destX < 0) {
        // Cuts off the part left of the texture: destX = -3 with a width of 10 moves source.x by 3
        // and leaves 7 pixels written from column 0. destY works the same way.
        source.x -= destX;
        source.width += destX;
        destX = 0;
    }
    if (destY < 0) {
        source.y -= destY;
        source.height += destY;
        destY = 0;
    }
    source.width = std::min(source.width, width - destX);
    source.height = std::min(source.height, height - destY);
    if (source.width <= 0 || source.height <= 0) return;
    // The backend is asked for this texture's own format, so the rows can be copied in without
    // conversion.
    const std::vector<std::uint8_t> got =
        Graphics::Current().ReadPixels(RenderTexture::Active(), source, format);
    const int bpp = BytesPerPixel(format);
    const std::size_t row = static_cast<std::size_t>(source.width) * bpp;
    // Checked before the copy, which would otherwise read past the end of a short result.
    if (got.size() < row * source.height) throw std::runtime_error("ReadPixels: the read-back failed");
    std::uint8_t* base = pixels.data() + LevelOffset(0, 0);
    for (int r = 0; r < source.height; ++r)
        std::memcpy(base + ((static_cast<std::size_t>(destY) + r) * width + destX) * bpp,
                    got.data() + row * r, row);
    MarkChanged({destX, destY, source.width, source.height});
}

void Texture2D::Reinitialize(int w, int h, TextureFormat f, bool mipChain) {
    if (w < 1 || h < 1) throw std::invalid_argument("Texture size must be at least 1 x 1");
    // Has to come before the size changes: Settle compares the decoded bytes with a total computed
    // from the current size and level count.
    Settle();
    ReleaseNative();
    width = w;
    height = h;
    format = f;
    // Once a format other than RGBA8 has cleared the flag, going back to RGBA8 does not bring it
    // back.
    srgb = srgb && f == TextureFormat::RGBA8;
    mipCount = mipChain ? FullMipCount(w, h) : 1;
    // The old contents are not carried over; every level starts as zeros.
    pixels.assign(ChainSize(), 0);
    readable = true;
    MarkChanged({});
}

// ---- 3D, arrays, cubes

Texture3D::Texture3D(int w, int h, int d, TextureFormat f, bool mipChain)
    : PixelTexture(TextureDimension::Tex3D, w, h, d, f, mipChain, false) {}

// The slice count goes in as the depth, which PixelTexture treats as slices for anything but
// Tex3D.
Texture2DArray::Texture2DArray(int w, int h, int slices, TextureFormat f, bool mipChain, bool linear)
    : PixelTexture(TextureDimension::Tex2DArray, w, h, slices, f, mipChain, !linear) {}

Cubemap::Cubemap(int size, TextureFormat f, bool mipChain, bool linear)
    : PixelTexture(TextureDimension::Cube, size, size, 6, f, mipChain, !linear) {
    // Each face is an image of its own, so sampling at its edge should not wrap round to the
    // opposite side.
    SetWrapMode(WrapMode::Clamp);
}

// For Load: a chain of levels is always asked for, and the six faces stay empty until the decode
// delivers them.
Cubemap::Cubemap(int size, bool linear, Unfilled)
    : PixelTexture(TextureDimension::Cube, size, size, 6, TextureFormat::RGBA8, true, !linear, false) {
    SetWrapMode(WrapMode::Clamp);
}

void Cubemap::SetFacePixels32(CubemapFace face, std::span<const Color32> colors, int mip) {
    const int w = LevelWidth(mip), h = LevelHeight(mip);
    if (colors.size() != static_cast<std::size_t>(w) * h)
        throw std::invalid_argument("SetFacePixels32: wrong pixel count");
    // Converted in a separate buffer, so SetPixelData can check readability, level and face before
    // the texture is touched. The value of face is used as the slice index.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * h * BytesPerPixel(format));
    for (std::size_t i = 0; i < colors.size(); ++i)
        Encode(bytes.data() + i * BytesPerPixel(format), format, colors[i].ToColor());
    SetPixelData(bytes, mip, static_cast<int>(face));
}

std::unique_ptr<Cubemap> Cubemap::Load(std::string_view path, bool linear) {
    const auto file = Resources::Locate(path, {".png"});
    if (!file) return nullptr;
    auto bytes = Resources::ReadFile(*file);
    if (!bytes) return nullptr;
    // The strip's header yields the size of one face, and the constructor makes a square cube from
    // its width.
    const PngSize size = StorageSize(*bytes, file->string(), true);
    std::unique_ptr<Cubemap> cube(new Cubemap(size.width, linear, Unfilled{}));
    cube->SetName(std::string(path));
    // Marks the file as a strip, so RestorePixels cuts it into faces again; ReadAhead skips this
    // kind.
    cube->SetSource(file->string(), Source::CubeStrip);
    cube->Expect(std::move(*bytes), file->string(), true);
    return cube;
}

}  // namespace platform
