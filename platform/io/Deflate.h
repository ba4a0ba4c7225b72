#pragma once
// Raw deflate streams (RFC 1951, no zlib or gzip wrapper).
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// Decompresses a whole raw deflate stream. Throws InvalidDataError("Corrupt deflate stream")
// when the stream is malformed or ends early.
std::vector<std::uint8_t> Inflate(std::span<const std::uint8_t> compressed);
// Compresses into a raw deflate stream (level 0..9), for tools and test fixtures.
std::vector<std::uint8_t> DeflateRaw(std::span<const std::uint8_t> bytes, int level = 9);

}  // namespace platform
