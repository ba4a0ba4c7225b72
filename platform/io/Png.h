#pragma once
// PNG files through libpng: 8-bit RGBA in, 8-bit RGBA out, rows top first (or, decoding into a
// buffer, bottom first).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4, top row first
};

// The largest width or height a PNG may have: the game's largest pictures (the prayer book's
// spreads, 1,536 x 1,040) with room to spare, so no picture file decodes to more than 64 MiB.
inline constexpr std::uint32_t MaxPngSide = 4096;

// Decodes any PNG (palette, grey, 16-bit and interlaced included) to RGBA8. Throws
// InvalidDataError(name + ": Invalid PNG image (why)") when it cannot; a header whose size is
// out of range, whose bit depth or colour type PNG does not know, or whose rows the file is far
// too short to hold, fails before anything is allocated.
Image DecodePng(std::span<const std::uint8_t> bytes, std::string_view name = {});
// The width and height of a PNG from its header, after the checks DecodePng makes before it
// allocates anything (throws as it does); the rest of the file is not looked at.
struct PngSize {
    int width = 0, height = 0;
};
PngSize ReadPngSize(std::span<const std::uint8_t> bytes, std::string_view name = {});
// Decodes into rgba, which holds width x height x 4 bytes as ReadPngSize gives them (else
// std::invalid_argument), top row first or bottom row first. Throws like DecodePng above.
void DecodePng(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> rgba, bool bottomRowFirst,
               std::string_view name = {});
std::vector<std::uint8_t> EncodePng(const Image& image);
// Writes atomically (temporary file, then rename). False with a reason when it fails.
bool WritePng(const std::filesystem::path& file, const Image& image, std::string* error = nullptr);

}  // namespace platform
