#pragma once
// The speech synthesiser the stand-in voices are made with: espeak-ng, run as a program for
// each piece of text (never through a shell; the text goes in on its standard input).
#include <string>
#include <vector>

namespace voicegen {

inline constexpr int SpeechRate = 22050;  // samples per second of everything espeak-ng speaks

struct Voice {
    std::string espeak;  // espeak-ng voice name, with a variant after "+"
    int wordsPerMinute = 150;
    int pitch = 50;  // 0..99
};

// The speech of `text` as samples in -1..1 at SpeechRate, without the sentence pause at the
// end; `markup`: the text is SSML. Throws std::runtime_error when espeak-ng cannot be run or its
// output is not 16-bit mono speech at SpeechRate.
std::vector<float> Speak(const Voice& voice, const std::string& text, bool markup = false);

// SSML that speaks the words in order with a break of `breakMs` after each, the text escaped.
std::string WordsWithBreaks(const std::vector<std::string>& words, int breakMs);

// The phoneme mnemonics espeak-ng reads `text` as (its -x output), to check a pronunciation.
std::string Phonemes(const Voice& voice, const std::string& text);

}  // namespace voicegen
