#pragma once
// PNG files through libpng: 8-bit RGBA in, 8-bit RGBA out, rows top first.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4, top row first
};

// Decodes any PNG (palette, grey, 16-bit and interlaced included) to RGBA8.
// Throws InvalidDataError("Invalid PNG image") when it cannot.
Image DecodePng(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> EncodePng(const Image& image);
// Writes atomically (temporary file, then rename). False with a reason when it fails.
bool WritePng(const std::filesystem::path& file, const Image& image, std::string* error = nullptr);

}  // namespace platform
