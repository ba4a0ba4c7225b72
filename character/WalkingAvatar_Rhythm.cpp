// The stride rhythm table's reader, shared by the walking body and the bake's check of the file.
#include <cmath>

#include "character/WalkingAvatar.h"
#include "platform/io/BinaryReader.h"

namespace devezer {

namespace {
// "OML1", the row and component counts, then 96 rows of 8 accents in degrees.
constexpr std::size_t rhythmBytes = 12 + 4 * WalkingAvatar::RhythmCount * WalkingAvatar::Components;
constexpr float accentLimits[WalkingAvatar::Components] = {1.06f, 2.26f, 1.01f, 1.11f, 4.01f, 4.01f, 3.51f, 3.51f};
constexpr float accentStep = 0.95f;  // largest change between neighbouring rows, around the cycle
}  // namespace

std::optional<std::vector<float>> WalkingAvatar::ReadRhythm(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != rhythmBytes) return std::nullopt;
    platform::BinaryReader in(bytes);
    if (in.ReadU32() != platform::FourCC("OML1")) return std::nullopt;
    if (in.ReadI32() != RhythmCount || in.ReadI32() != Components) return std::nullopt;
    std::vector<float> samples(static_cast<std::size_t>(RhythmCount * Components));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const float v = in.ReadF32();
        if (!std::isfinite(v) || std::fabs(v) > accentLimits[i % Components]) return std::nullopt;
        samples[i] = v;
    }
    for (int i = 0; i < RhythmCount; ++i)
        for (int j = 0; j < Components; ++j) {
            const float a = samples[static_cast<std::size_t>(i * Components + j)];
            const float b = samples[static_cast<std::size_t>(((i + 1) % RhythmCount) * Components + j)];
            if (std::fabs(a - b) > accentStep) return std::nullopt;
        }
    return samples;
}

}  // namespace devezer
