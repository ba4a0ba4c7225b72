#pragma once
// Raw deflate streams (RFC 1951, no zlib or gzip wrapper).
#include <cstdint>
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
// Inflates a raw deflate stream of unknown length up to at most `limit` bytes, growing its
// result as the stream yields them: the whole stream when it is shorter, else its first `limit`
// bytes. Throws InvalidDataError("Corrupt deflate stream") when the stream is malformed.
std::vector<std::uint8_t> InflateAtMost(std::span<const std::uint8_t> compressed, std::size_t limit);
// The most bytes a raw deflate stream of `compressed` bytes can inflate to (a stream expands at
// most 1032 times, plus a few bytes for its last block).
constexpr std::uint64_t MostInflated(std::uint64_t compressed) { return compressed * 1032 + 258; }
// Compresses into a raw deflate stream (level 0..9), for tools and test fixtures.
std::vector<std::uint8_t> DeflateRaw(std::span<const std::uint8_t> bytes, int level = 9);

}  // namespace platform
