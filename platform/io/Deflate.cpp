#include "platform/io/Deflate.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#include "platform/core/Errors.h"

namespace platform {

std::vector<std::uint8_t> Inflate(std::span<const std::uint8_t> compressed) {
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK) throw InvalidDataError("Corrupt deflate stream");
    std::vector<std::uint8_t> out;
    std::uint8_t chunk[65536];
    zs.next_in = const_cast<Bytef*>(compressed.data());
    zs.avail_in = static_cast<uInt>(compressed.size());
    int status = Z_OK;
    // Read in a loop: one call may stop with output space left while input remains.
    while (status != Z_STREAM_END) {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        status = inflate(&zs, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            inflateEnd(&zs);
            throw InvalidDataError("Corrupt deflate stream");
        }
        const std::size_t produced = sizeof chunk - zs.avail_out;
        out.insert(out.end(), chunk, chunk + produced);
        if (status == Z_OK && produced == 0 && zs.avail_in == 0) {  // input ended before the stream did
            inflateEnd(&zs);
            throw InvalidDataError("Corrupt deflate stream");
        }
    }
    inflateEnd(&zs);
    return out;
}

std::size_t InflateInto(std::span<const std::uint8_t> compressed, std::span<std::uint8_t> out) {
    if (out.empty()) return 0;
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK) throw InvalidDataError("Corrupt deflate stream");
    zs.next_in = const_cast<Bytef*>(compressed.data());
    zs.avail_in = static_cast<uInt>(std::min<std::size_t>(compressed.size(), 0xffffffffu));
    std::size_t filled = 0;
    // Ask for the bytes still missing until the buffer is full; a call that brings nothing more
    // means the stream (or the input) has ended.
    while (filled < out.size()) {
        const std::size_t want = std::min<std::size_t>(out.size() - filled, 0x40000000u);
        zs.next_out = out.data() + filled;
        zs.avail_out = static_cast<uInt>(want);
        const int status = inflate(&zs, Z_NO_FLUSH);
        const std::size_t produced = want - zs.avail_out;
        filled += produced;
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
            inflateEnd(&zs);
            throw InvalidDataError("Corrupt deflate stream");
        }
        if (status == Z_STREAM_END || produced == 0) break;
    }
    inflateEnd(&zs);
    return filled;
}

struct Inflater::Stream {
    z_stream zs{};
    ~Stream() { inflateEnd(&zs); }
};

Inflater::Inflater(std::span<const std::uint8_t> compressed) : stream(std::make_unique<Stream>()) {
    if (inflateInit2(&stream->zs, -15) != Z_OK) throw InvalidDataError("Corrupt deflate stream");
    stream->zs.next_in = const_cast<Bytef*>(compressed.data());
    stream->zs.avail_in = static_cast<uInt>(std::min<std::size_t>(compressed.size(), 0xffffffffu));
}

Inflater::~Inflater() = default;

bool Inflater::Extend(std::vector<std::uint8_t>& out, std::size_t size) {
    z_stream& zs = stream->zs;
    std::uint8_t chunk[65536];
    // Through a chunk on the stack, so `out` grows only by what the stream really holds.
    while (!ended && out.size() < size) {
        const std::size_t ask = std::min(sizeof chunk, size - out.size());
        zs.next_out = chunk;
        zs.avail_out = static_cast<uInt>(ask);
        const int status = inflate(&zs, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            throw InvalidDataError("Corrupt deflate stream");
        const std::size_t produced = ask - zs.avail_out;
        out.insert(out.end(), chunk, chunk + produced);
        if (status == Z_STREAM_END || produced == 0) ended = true;
    }
    return out.size() >= size;
}

std::vector<std::uint8_t> DeflateRaw(std::span<const std::uint8_t> bytes, int level) {
    z_stream zs{};
    if (deflateInit2(&zs, level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflate could not start");
    std::vector<std::uint8_t> out(deflateBound(&zs, static_cast<uLong>(bytes.size())));
    zs.next_in = const_cast<Bytef*>(bytes.data());
    zs.avail_in = static_cast<uInt>(bytes.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&zs, Z_FINISH);
    deflateEnd(&zs);
    if (status != Z_STREAM_END) throw std::runtime_error("deflate failed");
    out.resize(zs.total_out);
    return out;
}

}  // namespace platform
