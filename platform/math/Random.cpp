/*
 * Turns a 32-bit seed into a repeatable stream of numbers, advancing the 64-bit state once per
 * NextU32 call.
 */
#include "platform/math/Random.h"

namespace platform {

// SplitMix64 seeds a 64-bit state; the stream is PCG-XSH-RR.
void Random::Seed(std::uint32_t seed) {
    std::uint64_t z = seed + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    state = z ^ (z >> 31);
}

std::uint32_t Random::NextU32() {
    const std::uint64_t old = state;
    state = old * 6364136223846793005ull + 1442695040888963407ull;
    const std::uint32_t xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const std::uint32_t rot = static_cast<std::uint32_t>(old >> 59u);
    // The mask makes the left shift 0 rather than 32 when rot is 0.
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
}

// A float holds 24 bits exactly, so the largest result is 16777215/16777216.
float Random::Value() { return (NextU32() >> 8) * (1.0f / 16777216.0f); }

int Random::Range(int lo, int hi) {
    // An empty range draws nothing, so the sequence does not advance.
    if (hi <= lo) return lo;
    return lo + static_cast<int>(NextU32() % static_cast<std::uint32_t>(hi - lo));
}

}  // namespace platform
