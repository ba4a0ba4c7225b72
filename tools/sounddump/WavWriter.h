#pragma once
// Writing RIFF WAVE files: integer samples of 8, 16 or 24 bits, or 32-bit floats. The reader is
// platform/audio/Wav.h.
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace devezer::tools {

enum class WavSamples { Pcm8, Pcm16, Pcm24, Float32 };

// Interleaved samples in -1..1 (integers are clamped and rounded) as the bytes of a WAV file.
std::vector<std::uint8_t> EncodeWav(std::span<const float> interleaved, int channels, int rate,
                                    WavSamples kind = WavSamples::Pcm16);
// Writes the file; false when it cannot be written.
bool WriteWav(const std::filesystem::path& file, std::span<const float> interleaved, int channels, int rate,
              WavSamples kind = WavSamples::Pcm16);

}  // namespace devezer::tools
