#pragma once
// A small seeded generator for deterministic procedural content. Same seed, same sequence, on
// every platform.
#include <cstdint>

namespace platform {

class Random {
public:
    explicit Random(std::uint32_t seed = 1) { Seed(seed); }
    void Seed(std::uint32_t seed);
    std::uint32_t NextU32();
    // Uniform in [0, 1).
    float Value();
    // Uniform in [lo, hi).
    float Range(float lo, float hi) { return lo + (hi - lo) * Value(); }
    // Uniform integer in [lo, hi); lo when hi <= lo.
    int Range(int lo, int hi);

private:
    std::uint64_t state = 0;
};

}  // namespace platform
