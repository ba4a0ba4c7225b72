#pragma once
// A passage's recording made from the speech of its words, one after another, with the onset
// of every word known to the sample.
#include <cstdint>
#include <span>
#include <vector>

namespace voicegen {

// Samples quieter than this (about -50 dBFS) count as silence.
inline constexpr float SilenceLevel = 0.003f;

// Pauses, in seconds: before the first word, after a word, after a comma, semicolon or colon,
// after the end of a sentence, and after the last word.
inline constexpr float LeadIn = 0.25f;
inline constexpr float WordGap = 0.07f;
inline constexpr float ClauseGap = 0.24f;
inline constexpr float SentenceGap = 0.42f;
inline constexpr float TailOut = 0.3f;
// A word that makes no sound still takes this long, so onsets always rise.
inline constexpr float SilentWord = 0.08f;

struct SpokenPassage {
    std::vector<float> samples;        // mono at SpeechRate
    std::vector<std::uint16_t> times;  // ms: the onset of every word, then the end of the last
};

// The audible part of a word's speech: from its first to its last sample above SilenceLevel;
// empty when it makes no sound.
std::span<const float> Audible(std::span<const float> speech);

// The pieces of a recording that are separated by at least `gap` seconds of silence, each from
// its first to its last audible sample.
std::vector<std::span<const float>> SplitAtSilences(std::span<const float> speech, float gap);

// The words' speech joined in order; after[i] is the punctuation that follows word i ('\0',
// ',', ';', ':', '.', '!' or '?'). Throws std::runtime_error when the passage outlasts the
// 65.5 s a millisecond time of 16 bits can hold.
SpokenPassage Join(const std::vector<std::span<const float>>& words, const std::vector<char>& after);

}  // namespace voicegen
