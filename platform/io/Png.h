#pragma once
// PNG files through libpng: 8-bit RGBA in, 8-bit RGBA out, rows top first.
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

// The largest width or height a PNG may have (the largest texture a device is asked for).
inline constexpr std::uint32_t MaxPngSide = 16384;

// Decodes any PNG (palette, grey, 16-bit and interlaced included) to RGBA8. Throws
// InvalidDataError(name + ": Invalid PNG image (why)") when it cannot; a header whose size is
// out of range, or whose rows the file is far too short to hold, fails before anything is
// allocated.
Image DecodePng(std::span<const std::uint8_t> bytes, std::string_view name = {});
std::vector<std::uint8_t> EncodePng(const Image& image);
// Writes atomically (temporary file, then rename). False with a reason when it fails.
bool WritePng(const std::filesystem::path& file, const Image& image, std::string* error = nullptr);

}  // namespace platform
