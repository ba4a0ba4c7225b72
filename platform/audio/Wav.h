#pragma once
// Reading recorded sounds: RIFF WAVE files of 8, 16, 24 or 32-bit integer or 32-bit float
// samples, 1 to 8 channels. Chunks other than "fmt " and "data" are skipped.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace platform {

class AudioClip;

// Throws InvalidDataError(name + ": " + why), why being "Expected RIFF WAVE", "Unsupported
// audio format", "Incomplete audio data" (a chunk or the samples cut short, or no "fmt " before
// "data") or "Audio sample that is not a finite number" (a float sample that is NaN or infinite).
std::shared_ptr<AudioClip> ReadWav(std::span<const std::uint8_t> bytes, std::string name);
// The audio resource at `path` (a ".wav" file), or nullptr when there is none; a file that is
// there but broken throws as ReadWav does, with the file's path in front.
std::shared_ptr<AudioClip> LoadClip(std::string_view path);

}  // namespace platform
