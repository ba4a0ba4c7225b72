#pragma once
// Textures: the common base (size, filtering, wrapping, LOD bias) and the CPU-filled kinds: 2D,
// 3D, 2D arrays and cubemaps. Pixel data stays in system memory (readable) until Apply releases
// it; rows are stored bottom row first, as the device samples them (v = 0 at the bottom).
// Textures read from files (Load) are the exception: they free their copy once the device holds
// the pixels, and read the file again should a new device need them.
//
// Raw pixel bytes are in the texture's format: R8 1 byte, RG8 2, RGBA8 4, R16F 2, RG16F 4,
// RGBA16F 8 (IEEE half floats), R32F 4, RG32F 8, RGBA32F 16 bytes per pixel.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Geometry.h"
#include "platform/render/GpuResource.h"

namespace platform {

// RG11B10F packs three unsigned floats (11, 11 and 10 bits) into 4 bytes: red, green, blue.
enum class TextureFormat { R8, RG8, RGBA8, R16F, RG16F, RGBA16F, R32F, RG32F, RGBA32F, Depth, RG11B10F };
enum class TextureDimension { Tex2D, Tex3D, Tex2DArray, Cube };
enum class FilterMode { Point, Bilinear, Trilinear };
enum class WrapMode { Repeat, Clamp, Mirror };
enum class CubemapFace { PositiveX, NegativeX, PositiveY, NegativeY, PositiveZ, NegativeZ };

// Bytes per pixel of a format (4 for Depth, which has no CPU pixels).
int BytesPerPixel(TextureFormat format);
int ChannelCount(TextureFormat format);
bool IsFloatFormat(TextureFormat format);
// The number of levels of a full mip chain for this size (1 for 1 x 1).
int FullMipCount(int width, int height, int depth = 1);
// The bytes of a full mip chain of a flat image in an 8-bit or float format.
std::size_t MipChainBytes(int width, int height, TextureFormat format);
// Fills levels 1 and on of a full chain (MipChainBytes long) from its level 0 as Apply does; pure
// computation, so it may run on any thread.
void FilterMipChain(std::span<std::uint8_t> chain, int width, int height, TextureFormat format);
// One pixel in a format from and to floats (8-bit channels as 0..1; missing ones 0, alpha 1).
Color DecodePixel(const std::uint8_t* bytes, TextureFormat format);
void EncodePixel(std::uint8_t* bytes, TextureFormat format, Color value);

class Texture : public GpuResource {
public:
    ~Texture() override = default;

    int Width() const { return width; }
    int Height() const { return height; }
    // Slices of an array, depth of a 3D texture, 6 for cubemaps, 1 otherwise.
    int Depth() const { return depth; }
    TextureFormat Format() const { return format; }
    TextureDimension Dimension() const { return dimension; }
    int MipCount() const { return mipCount; }
    // sRGB-encoded colour (RGBA8 only): the device decodes it to linear when sampling.
    bool IsSRGB() const { return srgb; }

    FilterMode GetFilterMode() const { return filter; }
    void SetFilterMode(FilterMode mode) {
        filter = mode;
        ++samplerVersion;
    }
    WrapMode WrapU() const { return wrapU; }
    WrapMode WrapV() const { return wrapV; }
    WrapMode WrapW() const { return wrapW; }
    void SetWrapMode(WrapMode mode) {
        wrapU = wrapV = wrapW = mode;
        ++samplerVersion;
    }
    void SetWrapModeU(WrapMode mode) {
        wrapU = mode;
        ++samplerVersion;
    }
    void SetWrapModeV(WrapMode mode) {
        wrapV = mode;
        ++samplerVersion;
    }
    void SetWrapModeW(WrapMode mode) {
        wrapW = mode;
        ++samplerVersion;
    }
    // Added to the mip level the device picks (negative: sharper). OpenGL ES has no such sampler
    // setting, so its backend keeps the value without applying it.
    float MipMapBias() const { return mipBias; }
    void SetMipMapBias(float bias) {
        mipBias = bias;
        ++samplerVersion;
    }
    // 1..16; above 1 asks for anisotropic filtering where the device has it.
    int AnisoLevel() const { return aniso; }
    void SetAnisoLevel(int level) {
        aniso = level < 1 ? 1 : (level > 16 ? 16 : level);
        ++samplerVersion;
    }
    std::uint64_t SamplerVersion() const { return samplerVersion; }

protected:
    Texture(TextureDimension dimension, int width, int height, int depth, TextureFormat format, int mipCount,
            bool srgb);

    TextureDimension dimension;
    int width, height, depth;
    TextureFormat format;
    int mipCount;
    bool srgb;
    FilterMode filter = FilterMode::Bilinear;
    WrapMode wrapU = WrapMode::Repeat, wrapV = WrapMode::Repeat, wrapW = WrapMode::Repeat;
    float mipBias = 0;
    int aniso = 1;
    std::uint64_t samplerVersion = 1;
};

// A texture whose pixels the CPU writes: the shared storage of 2D, 3D, array and cube textures.
// Level l of slice s holds max(1, w >> l) x max(1, h >> l) (x max(1, d >> l) for 3D) pixels.
class PixelTexture : public Texture {
public:
    // Whether the CPU copy still exists (false after Apply(..., true)).
    bool IsReadable() const { return readable; }
    // Raw bytes of one level of one slice (or face); empty when not readable.
    std::span<const std::uint8_t> PixelData(int mip = 0, int slice = 0) const;
    // Replaces one level of one slice with raw bytes in the texture's format. Throws
    // std::invalid_argument when the byte count does not match the level's size.
    void SetPixelData(std::span<const std::uint8_t> bytes, int mip = 0, int slice = 0);
    // Sends the changed pixels to the device on its next use. updateMipmaps rebuilds levels
    // 1.. from level 0 (box filter); makeNoLongerReadable uploads now and frees the CPU copy.
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);

    // For backends: which levels changed since the last upload (and the dirty rectangle of
    // level 0 when only a part of it changed; width 0 = all of it).
    std::uint64_t PixelVersion() const { return pixelVersion; }
    RectInt DirtyRect() const { return dirtyRect; }
    void MarkUploaded();
    std::uint64_t UploadedVersion() const { return lastUploadedVersion; }
    // Frees the CPU copy (the backend has uploaded it).
    void DropPixels();
    // Whether the CPU copy is freed as soon as the device holds the pixels (MarkUploaded). On by
    // Load; a caller that reads a loaded texture's pixels back after it was drawn turns it off.
    bool ReleasesAfterUpload() const { return releaseAfterUpload; }
    void SetReleaseAfterUpload(bool release) { releaseAfterUpload = release; }
    // For backends making a device copy of a texture that is not readable: reads the pixels
    // again from the file the texture was loaded from. False (and nothing changed) when it was
    // not loaded from a file or the file cannot be read now; the failure is logged once.
    bool RestorePixels();
    // A texture read from a file gives its pixels back, in memory and on the device; they are
    // read from the file again when the device next needs them. Other textures keep theirs.
    void Unload();
    // A texture read from a file that holds its pixels neither in memory nor on the device starts
    // reading them again on a decoder thread, so they are at hand when it is next drawn. Nothing
    // is done for any other texture, so it may be asked every frame.
    void ReadAhead();

protected:
    // fill = false leaves the storage empty for Expect to fill.
    PixelTexture(TextureDimension dimension, int width, int height, int depth, TextureFormat format,
                 bool mipChain, bool srgb, bool fill = true);
    struct Unfilled {};
    // Decodes the PNG file (a 2D image or a cube strip, its size checked already) into the
    // storage on a decoder thread; the pixels are taken (Settle) when first needed.
    void Expect(std::vector<std::uint8_t> file, std::string name, bool cube);
    void Settle() const;
    std::size_t LevelOffset(int mip, int slice) const;
    std::size_t LevelSize(int mip) const;
    // The bytes of one slice's whole chain of levels.
    std::size_t ChainSize() const;
    int LevelWidth(int mip) const { return std::max(1, width >> mip); }
    int LevelHeight(int mip) const { return std::max(1, height >> mip); }
    int LevelDepth(int mip) const {
        return dimension == TextureDimension::Tex3D ? std::max(1, depth >> mip) : 1;
    }
    void RequireReadable(const char* what) const;
    void MarkChanged(RectInt rect);

    // The file behind a loaded texture (empty otherwise), and how it is laid out.
    enum class Source { None, Image, CubeStrip };
    void SetSource(std::string file, Source kind);

    std::vector<std::uint8_t> pixels;  // all slices, each with its full chain of levels
    bool readable = true;
    bool releaseAfterUpload = false;
    std::string sourceFile;
    Source source = Source::None;
    struct Arrival;
    mutable std::shared_ptr<Arrival> arrival;  // the decoding of a loaded file, until settled
    std::uint64_t pixelVersion = 1;
    std::uint64_t lastUploadedVersion = 0;
    RectInt dirtyRect{};
};

class Texture2D final : public PixelTexture {
public:
    // linear = false makes an RGBA8 texture sRGB (colour maps); other formats are always linear.
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA8, bool mipChain = false,
              bool linear = false);

    // From PNG bytes as RGBA8. Throws InvalidDataError(name + ": Invalid PNG image (why)").
    static std::unique_ptr<Texture2D> FromPng(std::span<const std::uint8_t> png, bool linear = false,
                                              bool mipChain = true, std::string_view name = {});
    // From a PNG resource by path without extension; nullptr when it does not exist. Throws like
    // FromPng for a broken header; the rest of the file is decoded on a decoder thread, and a
    // fault found there is logged when the pixels are first needed, the texture left
    // transparent black.
    static std::unique_ptr<Texture2D> Load(std::string_view resourcePath, bool linear = false,
                                           bool mipChain = true);
    // Like Load, but only the file's header is read now: the pixels are read when the device
    // first needs them (the texture is not readable before), for pictures that may never be drawn.
    static std::unique_ptr<Texture2D> LoadUnread(std::string_view resourcePath, bool linear = false,
                                                 bool mipChain = true);
    // The one texture of a resource path with these settings for everyone who asks for it while
    // one of them holds it: a path asked for again is not read again. Like Load otherwise.
    static std::shared_ptr<Texture2D> Shared(std::string_view resourcePath, bool linear = false,
                                             bool mipChain = true);

    // Colours of one level, converted from and to the texture's format (bottom row first).
    std::vector<Color32> GetPixels32(int mip = 0) const;
    void SetPixels32(std::span<const Color32> colors, int mip = 0);
    std::vector<Color> GetPixels(int mip = 0) const;
    void SetPixels(std::span<const Color> colors, int mip = 0);
    Color GetPixel(int x, int y, int mip = 0) const;
    void SetPixel(int x, int y, Color c, int mip = 0);
    // Bilinear sample at normalised coordinates (clamped or wrapped by the wrap mode).
    Color GetPixelBilinear(float u, float v, int mip = 0) const;
    // Writes a rectangle of level 0 from raw bytes in the format, rows of w pixels bottom first;
    // only that rectangle is sent to the device (glyph atlases). Throws std::invalid_argument when
    // the rectangle leaves the texture or the byte count is wrong.
    void SetRegion(int x, int y, int w, int h, std::span<const std::uint8_t> bytes);
    // Copies pixels of the active render texture (or the screen when none) into level 0 at
    // (destX, destY); source rows as the target stores them (bottom first). Call Apply after.
    void ReadPixels(RectInt source, int destX, int destY);
    // Changes size and format; the contents become transparent black.
    void Reinitialize(int width, int height, TextureFormat format, bool mipChain);

private:
    Texture2D(int width, int height, bool mipChain, bool linear, Unfilled);
    // Load (read: the pixels are decoded on a decoder thread now) and LoadUnread (only the header).
    static std::unique_ptr<Texture2D> Open(std::string_view resourcePath, bool linear, bool mipChain, bool read);
};

class Texture3D final : public PixelTexture {
public:
    Texture3D(int width, int height, int depth, TextureFormat format = TextureFormat::RGBA8,
              bool mipChain = false);
};

class Texture2DArray final : public PixelTexture {
public:
    Texture2DArray(int width, int height, int slices, TextureFormat format = TextureFormat::RGBA8,
                   bool mipChain = false, bool linear = true);
};

// Six square faces, slice i = CubemapFace i. Unlike other textures, each face's rows are stored
// top row first, as seen from the cube's centre looking along the face's axis with +y up (for
// +Y: +z down, for -Y: -z down), so world directions look the cubemap up directly.
class Cubemap final : public PixelTexture {
public:
    Cubemap(int size, TextureFormat format = TextureFormat::RGBA8, bool mipChain = true, bool linear = false);
    // A cubemap resource: a PNG strip of six square faces side by side in the order +X, -X, +Y,
    // -Y, +Z, -Z (width = 6 x height), each face top row first. nullptr when missing; throws
    // InvalidDataError("Invalid cubemap strip") when the image is not such a strip.
    static std::unique_ptr<Cubemap> Load(std::string_view resourcePath, bool linear = false);
    void SetFacePixels32(CubemapFace face, std::span<const Color32> colors, int mip = 0);

private:
    Cubemap(int size, bool linear, Unfilled);
};

}  // namespace platform
