#include "platform/io/Png.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <fstream>
#include <system_error>

#include "platform/core/Errors.h"

namespace platform {

namespace {
std::uint32_t BigEndian(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}
}  // namespace

namespace {
InvalidDataError Invalid(std::string_view name, const std::string& why) {
    return InvalidDataError((name.empty() ? std::string() : std::string(name) + ": ") + "Invalid PNG image" +
                            (why.empty() ? "" : " (" + why + ")"));
}
}  // namespace

PngSize ReadPngSize(std::span<const std::uint8_t> bytes, std::string_view name) {
    auto fail = [&](const std::string& why) { return Invalid(name, why); };
    // The header is looked at before anything is allocated: the signature and the IHDR chunk.
    static constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 33 || !std::equal(std::begin(signature), std::end(signature), bytes.begin()) ||
        BigEndian(bytes, 12) != 0x49484452u)  // "IHDR"
        throw fail("");
    const std::uint64_t width = BigEndian(bytes, 16), height = BigEndian(bytes, 20);
    if (width == 0 || height == 0 || width > MaxPngSide || height > MaxPngSide)
        throw fail(std::to_string(width) + " x " + std::to_string(height) + " pixels, more than " +
                   std::to_string(MaxPngSide) + " a side");
    // Only the depths each colour type allows (grey any of 1 to 16, a palette up to 8, colour
    // and alpha 8 or 16); anything else would size the rows below from nonsense.
    const int depth = bytes[24], colour = bytes[25];
    const bool knownColour = colour == 0 || colour == 2 || colour == 3 || colour == 4 || colour == 6;
    if (!knownColour) throw fail("colour type " + std::to_string(colour));
    const bool lowDepth = depth == 1 || depth == 2 || depth == 4;
    if (!(depth == 8 || (depth == 16 && colour != 3) || (lowDepth && (colour == 0 || colour == 3))))
        throw fail("bit depth " + std::to_string(depth) + " for colour type " + std::to_string(colour));
    // Deflate packs at most about 1,032 bytes into one, so a file far smaller than its rows
    // need cannot hold them; it is refused before the rows are made.
    const int channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
    const std::uint64_t rows = height * (1 + (width * static_cast<std::uint64_t>(channels * depth) + 7) / 8);
    if (rows > static_cast<std::uint64_t>(bytes.size()) * 1100 + 4096)
        throw fail("its rows need " + std::to_string(rows) + " bytes, more than " + std::to_string(bytes.size()) +
                   " bytes of data can hold");
    return {static_cast<int>(width), static_cast<int>(height)};
}

void DecodePng(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> rgba, bool bottomRowFirst,
               std::string_view name) {
    auto fail = [&](const std::string& why) { return Invalid(name, why); };
    const PngSize size = ReadPngSize(bytes, name);
    const std::size_t row = static_cast<std::size_t>(size.width) * 4;
    if (rgba.size() != row * static_cast<std::size_t>(size.height))
        throw std::invalid_argument("DecodePng: " + std::to_string(rgba.size()) + " bytes for " +
                                    std::to_string(size.width) + " x " + std::to_string(size.height) + " pixels");
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) throw fail(image.message);
    if (image.width != static_cast<png_uint_32>(size.width) || image.height != static_cast<png_uint_32>(size.height)) {
        png_image_free(&image);
        throw fail("");
    }
    image.format = PNG_FORMAT_RGBA;
    // A negative stride has libpng write the bottom row at the start of the buffer.
    const auto stride = static_cast<png_int_32>(row) * (bottomRowFirst ? -1 : 1);
    if (!png_image_finish_read(&image, nullptr, rgba.data(), stride, nullptr)) {
        const std::string why = image.message;
        png_image_free(&image);
        throw fail(why);
    }
}

Image DecodePng(std::span<const std::uint8_t> bytes, std::string_view name) {
    const PngSize size = ReadPngSize(bytes, name);
    Image out;
    out.width = size.width;
    out.height = size.height;
    out.rgba.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * 4);
    DecodePng(bytes, out.rgba, false, name);
    return out;
}

std::vector<std::uint8_t> EncodePng(const Image& img) {
    if (img.width <= 0 || img.height <= 0 ||
        img.rgba.size() != static_cast<std::size_t>(img.width) * img.height * 4)
        throw InvalidDataError("Invalid image size");
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(img.width);
    image.height = static_cast<png_uint_32>(img.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, img.rgba.data(), 0, nullptr))
        throw InvalidDataError("The PNG image could not be encoded");
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, img.rgba.data(), 0, nullptr))
        throw InvalidDataError("The PNG image could not be encoded");
    out.resize(size);
    return out;
}

bool WritePng(const std::filesystem::path& file, const Image& image, std::string* error) {
    try {
        const auto bytes = EncodePng(image);
        std::filesystem::path temp = file;
        temp += ".tmp";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!out) throw std::runtime_error("cannot write " + temp.string());
        }
        std::error_code ec;
        std::filesystem::rename(temp, file, ec);
        if (ec) {
            std::filesystem::remove(temp, ec);
            throw std::runtime_error("cannot write " + file.string());
        }
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

}  // namespace platform
