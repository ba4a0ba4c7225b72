#pragma once
// Raw deflate streams (RFC 1951, no zlib or gzip wrapper).
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace platform {

// Decompresses a whole raw deflate stream. Throws InvalidDataError("Corrupt deflate stream")
// when the stream is malformed or ends early.
std::vector<std::uint8_t> Inflate(std::span<const std::uint8_t> compressed);
// Inflates a raw deflate stream into `out` until it is full or the stream ends, and returns how
// many bytes were written; bytes the stream holds beyond `out` are left unread. Throws
// InvalidDataError("Corrupt deflate stream") when the stream is malformed.
std::size_t InflateInto(std::span<const std::uint8_t> compressed, std::span<std::uint8_t> out);
// A raw deflate stream inflated as far as its reader asks, for packs whose counts, read first,
// say how much more there is: nothing past what was asked for is inflated.
class Inflater {
public:
    explicit Inflater(std::span<const std::uint8_t> compressed);
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Inflates onto the end of `out` until it holds `size` bytes or the stream ends; true when
    // it holds them. Throws InvalidDataError("Corrupt deflate stream") when the stream is
    // malformed.
    bool Extend(std::vector<std::uint8_t>& out, std::size_t size);

private:
    struct Stream;
    std::unique_ptr<Stream> stream;
    bool ended = false;
};

// The most bytes a raw deflate stream of `compressed` bytes can inflate to (a stream expands at
// most 1032 times, plus a few bytes for its last block).
constexpr std::uint64_t MostInflated(std::uint64_t compressed) { return compressed * 1032 + 258; }
// Compresses into a raw deflate stream (level 0..9), for tools and test fixtures.
std::vector<std::uint8_t> DeflateRaw(std::span<const std::uint8_t> bytes, int level = 9);

}  // namespace platform
