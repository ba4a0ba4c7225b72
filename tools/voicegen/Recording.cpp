#include "tools/voicegen/Recording.h"

#include <cmath>
#include <stdexcept>

#include "tools/voicegen/Speaker.h"

namespace voicegen {

namespace {
std::size_t Samples(float seconds) { return static_cast<std::size_t>(std::lround(seconds * SpeechRate)); }

std::uint16_t Milliseconds(std::size_t sample) {
    const long ms = std::lround(static_cast<double>(sample) * 1000.0 / SpeechRate);
    if (ms > 65535) throw std::runtime_error("a passage longer than 65.5 s cannot be timed in milliseconds");
    return static_cast<std::uint16_t>(ms);
}

float GapAfter(char punctuation) {
    switch (punctuation) {
        case ',':
        case ';':
        case ':':
            return ClauseGap;
        case '.':
        case '!':
        case '?':
            return SentenceGap;
        default:
            return WordGap;
    }
}
}  // namespace

std::span<const float> Audible(std::span<const float> speech) {
    std::size_t first = 0, last = speech.size();
    while (first < speech.size() && std::abs(speech[first]) <= SilenceLevel) ++first;
    while (last > first && std::abs(speech[last - 1]) <= SilenceLevel) --last;
    return speech.subspan(first, last - first);
}

std::vector<std::span<const float>> SplitAtSilences(std::span<const float> speech, float gap) {
    std::vector<std::span<const float>> pieces;
    const std::size_t quiet = Samples(gap);
    std::size_t start = 0, last = 0;  // of the piece being read: its first and one past its last sound
    bool inPiece = false;
    for (std::size_t i = 0; i < speech.size(); ++i) {
        if (std::abs(speech[i]) <= SilenceLevel) {
            if (inPiece && i - last >= quiet) {
                pieces.push_back(speech.subspan(start, last - start));
                inPiece = false;
            }
            continue;
        }
        if (!inPiece) start = i;
        inPiece = true;
        last = i + 1;
    }
    if (inPiece) pieces.push_back(speech.subspan(start, last - start));
    return pieces;
}

SpokenPassage Join(const std::vector<std::span<const float>>& words, const std::vector<char>& after) {
    SpokenPassage p;
    p.samples.assign(Samples(LeadIn), 0.0f);
    for (std::size_t i = 0; i < words.size(); ++i) {
        p.times.push_back(Milliseconds(p.samples.size()));
        const std::span<const float> sound = Audible(words[i]);
        if (sound.empty()) {
            p.samples.resize(p.samples.size() + Samples(SilentWord), 0.0f);
        } else {
            p.samples.insert(p.samples.end(), sound.begin(), sound.end());
        }
        if (i + 1 < words.size()) p.samples.resize(p.samples.size() + Samples(GapAfter(after[i])), 0.0f);
    }
    p.times.push_back(Milliseconds(p.samples.size()));
    p.samples.resize(p.samples.size() + Samples(TailOut), 0.0f);
    return p;
}

}  // namespace voicegen
