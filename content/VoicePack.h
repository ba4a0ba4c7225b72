#pragma once
// The recorded voices of the recitation and the curves that move the face with them.
//
// Curves are frames sampled at the articulation table's pose rate (frames per second) from the
// start of the recording; every byte is a channel value 0..255 meaning 0..1. A mouth frame holds
// six channels (three lip channels, then three consonant channels), a breathing frame three.
// Readers keep whole frames only.
//
// Articulation table "Character/Articulation" (required; little-endian; strings are a 7-bit
// group length then UTF-8):
//   i32 poseRate; i32 count; count × { string key; i32 F; F × 6 bytes }
//   A repeated key replaces the earlier curve; the last curve may be cut short by the end of
//   the file.
// Phrasing table "Character/Phrasing" (optional):
//   i32 poseRate; i32 count; count × { string key; i32 F; F × 3 bytes }
//   poseRate, count and every F must repeat the articulation table's.
// Voice pack VoiceFolder(locale) + "Performance" (optional):
//   string "ORV1"; u8 locale; u8 poseRate; u16 count (= the word cue table's passages);
//   count × { string key; u8 N; N × u16 ms (strictly rising); u16 F (≥ 2); F × 6 mouth bytes;
//             F × 3 breathing bytes }
//   and nothing after the last take.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/WordClock.h"
#include "controller/Enumerations.h"
#include "platform/io/BinaryReader.h"

namespace devezer {

using Curve = std::vector<std::uint8_t>;

inline constexpr int ChannelsPerFrame = 6;  // bytes per mouth frame
inline constexpr int BreathsPerFrame = 3;   // bytes per breathing frame

// One passage of a voice pack: its word clock and its two curves.
class VoiceTake {
public:
    // Reads the take after its key, timed against the passage's book clock: the voice clock
    // (throws "Voice word count", "Voice word order"), then F and both curves (throws
    // InvalidDataError "Incomplete voice animation" when F is below 2 or the curves are cut).
    VoiceTake(const WordClock& book, StudyLocale language, platform::BinaryReader& input);

    WordClock clock;
    Curve mouth;      // ChannelsPerFrame bytes per frame
    Curve breathing;  // BreathsPerFrame bytes per frame
};

using VoicePack = std::map<std::string, VoiceTake, std::less<>>;

// The mouth curves of the built-in voice.
struct Articulation {
    int poseRate = 0;
    int count = 0;  // as declared; the phrasing table must repeat it
    std::map<std::string, Curve, std::less<>> curves;
};

// "Siddur/Voices/en/", "Siddur/Voices/ru/", else "Siddur/Voices/he/".
std::string_view VoiceFolder(StudyLocale locale);
// "English", "Hebrew" or "Russian".
std::string_view LocaleName(StudyLocale locale);

// A curve shortened to whole frames of `frameBytes`: empty when not even one frame is there.
Curve WholeFrames(std::span<const std::uint8_t> bytes, int frameBytes);

// Throws EndOfDataError when a key or frame count is cut short. A curve cut short keeps its
// whole frames; one shorter than a frame is not stored.
Articulation ReadArticulation(std::span<const std::uint8_t> bytes);

// The breathing curves of the built-in voice, by key. Empty when the pose rate or count differ
// from the articulation's, or when a key has no mouth curve or another frame count (every
// curve read so far is then dropped). A curve cut short by the end of the file is not stored.
std::map<std::string, Curve, std::less<>> ReadPhrasing(std::span<const std::uint8_t> bytes,
                                                       const Articulation& articulation);

// One locale's pack, timed against the book clocks. Throws InvalidDataError "Mismatched voice
// pack for " + LocaleName when the magic, the locale, the pose rate or the take count differ;
// "Unexpected extra voice data for " + LocaleName when bytes follow the last take;
// MissingKeyError for a take without a book clock; InvalidDataError for a key given twice; the
// take's own errors; EndOfDataError when cut short.
VoicePack ReadVoicePack(std::span<const std::uint8_t> bytes, StudyLocale locale, int poseRate,
                        const std::map<std::string, WordClock, std::less<>>& books);

}  // namespace devezer
