#pragma once
// The output for runs without a sound device: the DSP clock moves with the frame clock. Each
// step renders exactly the samples its time covers, the rounding carried over, so sixty steps
// of 1/60 s at 48 kHz are 48,000 samples, neither more nor fewer.
#include <cstdint>

namespace platform {

class AudioSystem;

class NullAudio {
public:
    explicit NullAudio(AudioSystem& system) : system(system) {}
    // Advances the clock by `seconds` (negative counts as 0).
    void Step(double seconds);

private:
    AudioSystem& system;
    double elapsed = 0;
    std::int64_t rendered = 0;
};

}  // namespace platform
