#pragma once
// The baked laces of the shoes: the lacing book ("Character/Lacing": the laces' points through
// the tying, in the shoe last's frame) and the lace hand tracks ("Character/Exchange": where the
// hands hold the laces while the knot and the bow are tied). The one reader of each format, for
// the game and for the bake's checks.
//
// Lacing book, little-endian, no magic. A point is three int16 in units of 1e-5 m, then moved
// 0.075 m down; a normal is three int16 in units of 1e-5, then normalised.
//   int32 F, int32 N; 2N loose points; F times (2N lace points, then for lace 0 and lace 1 in
//   turn the pinch point and its normal); 49 x 2N heel points. 8 + 12N + F(12N + 24) + 588N bytes.
// Hand tracks, little-endian, no magic: the knot's record, then the bow's. Each: int32 first
// lacing frame, int32 count, then 2 count entries of 8 float32 (position xyz, rotation xyzw,
// squeeze); entry 2m is the right hand at frame first + m, entry 2m + 1 the left hand.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

namespace devezer {

inline constexpr int LacingHeelFrames = 49;
// The laces the tube is built for: at least 10 points a lace and 2 frames; the file's sizes are
// refused past 4,096 of either before anything is allocated.
inline constexpr int LacingLeastPoints = 10, LacingLeastFrames = 2, LacingMost = 4096;

struct LacingFrame {
    std::vector<platform::Vector3> points;  // 2N: lace 0 then lace 1
    std::array<platform::Vector3, 2> pad;   // pinch point of lace 0 and lace 1
    std::array<platform::Vector3, 2> normal;
};

struct LacingBook {
    std::int32_t pointsPerLace = 0;                     // N
    std::vector<platform::Vector3> loose;               // 2N: the laces spread fully open
    std::vector<LacingFrame> frames;                    // F
    std::vector<std::vector<platform::Vector3>> heel;   // 49 frames of 2N points
};

// Size of a book of F frames and N points per lace.
constexpr std::size_t LacingBookBytes(std::size_t frames, std::size_t n) {
    return 8 + 12 * n + frames * (12 * n + 24) + 588 * n;
}

// Throws InvalidDataError(name + ": ...") for sizes out of range (N < 10, F < 2, either above
// 4,096) or a file whose length is not the size they give.
LacingBook ReadLacingBook(std::span<const std::uint8_t> bytes, std::string_view name = "Character/Lacing");

struct HandContact {
    platform::Vector3 position;
    platform::Quaternion rotation;
    float squeeze = 0;
};

struct HandTrack {
    std::int32_t first = 0;
    std::int32_t count = 0;
    std::vector<HandContact> entries;  // 2 count, right then left in each frame
};

struct HandTracks {
    HandTrack knot, bow;
};

// Throws InvalidDataError(name + ": ...") for a record whose count is below 2 (the hands are
// drawn between neighbouring frames) or more than the file holds (checked before anything is
// allocated), a first frame below 0, or a value that is not a finite number.
HandTracks ReadHandTracks(std::span<const std::uint8_t> bytes, std::string_view name = "Character/Exchange");

}  // namespace devezer
