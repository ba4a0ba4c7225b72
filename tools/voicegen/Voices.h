#pragma once
// The stand-in voices of the recitation, made from the prayer tables with a speech synthesiser:
// the built-in Hebrew recording of every passage ("Siddur/" + key) with its word cues
// ("Study/WordCues"), mouth curves ("Character/Articulation") and breathing curves
// ("Character/Phrasing"), and a voice pack for each study language (VoiceFolder + "Performance"
// with its recordings). Every word is spoken on its own and the words are joined with short
// pauses, so each word's onset is known to the sample.
//
// Beyond the cells the game reads, the prayer passage table carries for the voices:
//   cell 6  the Hebrew text with vowel points, word for word as cell 4;
//   cell 7  the Hebrew words of each phrase group, decimal numbers separated by single blanks;
//   cell 8  the English words of each phrase group, as cell 7.
// The Russian words of each group come from the Russian phrase count table.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "content/WordClock.h"
#include "tools/voicegen/Speaker.h"

namespace voicegen {

using Bytes = std::vector<std::uint8_t>;

inline constexpr int PoseRate = 30;  // frames per second of every curve

// One passage as the voices need it.
struct Prayer {
    devezer::Passage passage;
    std::vector<std::string> pointed;                             // the pointed Hebrew words
    std::vector<int> hebrewGroups, englishGroups, russianGroups;  // words per phrase group
};

// The passages of the prayer tables under the current resource roots, in recitation order.
// Throws std::runtime_error naming the passage when the pointed text, the phrase groups and the
// texts do not agree word for word.
std::vector<Prayer> ReadPrayers();

// Who speaks which text into which folder.
struct Speaker {
    std::string folder;  // "Siddur/" or a voice folder
    Voice voice;
    devezer::Script script;  // English, Hebrew (read from the pointed text) or Russian
    int locale = -1;         // the pack's StudyLocale, -1 for the built-in voice
};
const std::vector<Speaker>& Speakers();

// The words a speaker says for a passage, and the punctuation after each.
std::vector<std::string> SpokenWords(const Speaker& speaker, const Prayer& prayer);

// Every file of the voices by resource path (recordings with ".wav"). Synthesises on up to
// `threads` threads; the bytes do not depend on how many.
std::map<std::string, Bytes> MakeVoices(const std::vector<Prayer>& prayers, int threads);

// Reads every file back as the game does and returns what does not hold (nothing when all is
// well): the word cues against the texts, the curves and packs against the word cues, the
// recordings against their clocks.
std::vector<std::string> CheckVoices(const std::map<std::string, Bytes>& files,
                                     const std::vector<Prayer>& prayers);

}  // namespace voicegen
