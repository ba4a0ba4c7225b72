#pragma once
// Prayer passages and the word clocks that time their recitation.
//
// Prayer passage table "Siddur/Prayers" (rows in recitation order, at least 6 cells):
//   STAGE TAB KEY TAB ENGLISH-TITLE TAB ENGLISH TAB HEBREW TAB TRANSLITERATION [TAB ignored...]
// Russian prayer table "Siddur/PrayersRu" (one row per passage key, any order, at least 4 cells):
//   KEY TAB RUSSIAN-TITLE TAB RUSSIAN TAB CYRILLIC-TRANSLITERATION [TAB ignored...]
// Russian phrase count table "Siddur/PhrasesRu" (one row per word cue key):
//   KEY TAB COUNTS   (COUNTS: decimal 0..255 separated by single blanks, one per phrase group)
// Word cue table "Study/WordCues" (binary, optional, little-endian; strings are a 7-bit group
// length then UTF-8):
//   i32 count; count × { string key; u8 N; u8 G; N × u16 time (ms);
//                        G × (u8 hebrewEnd, u8 englishEnd) }
//
// A word of a text is a piece between single blanks (U+0020), counted from 0.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "controller/Enumerations.h"
#include "platform/io/BinaryReader.h"

namespace devezer {

// One recited passage.
struct Passage {
    std::string key;                            // ties the rows, clock, recordings, commentary and note
    std::string title;                          // English title
    std::string titleRu;                        // Russian title
    std::array<std::string, ScriptCount> words; // the text in each Script, indexed by its value

    Passage() = default;
    // `data`: a passage table row (6 cells or more); `ru`: its Russian row (4 cells or more).
    Passage(const std::vector<std::string>& data, const std::vector<std::string>& ru);
};

// The number of words of a text (pieces between single blanks).
int WordCount(std::string_view text);

// The timing of one passage as spoken by one voice, with the phrase groups that tie the words
// of one script to another. `ends[g]` is one past the last word of group g.
class WordClock {
public:
    using Ends = std::shared_ptr<const std::vector<std::uint8_t>>;

    // Book clock from the word cue table: N, G, N times, G (Hebrew end, English end) pairs; the
    // Russian ends are the running sums of `russianCounts`. Throws InvalidDataError "Russian
    // prayer phrase count" when the counts are not one per group, OverflowError when a sum
    // passes 255, EndOfDataError when the table ends early.
    WordClock(platform::BinaryReader& input, const std::vector<int>& russianCounts);
    // Voice clock: shares the book clock's groups and speaks `language`; reads N and N times.
    // Throws InvalidDataError "Voice word count" or "Voice word order".
    WordClock(const WordClock& book, StudyLocale language, platform::BinaryReader& input);

    std::vector<std::uint16_t> time;  // onsets in ms; the last is the end of the last word
    Ends hebrew, english, russian;    // group ends per language, G each
    Ends spoken;                      // the very same array as one of the three above

    int Count() const { return static_cast<int>(time.size()); }   // N
    int Groups() const { return hebrew ? static_cast<int>(hebrew->size()) : 0; }  // G

    // The group ends of a script: Russian, English, else the Hebrew ones (which also serve the
    // two transliterations).
    const Ends& Printed(Script script) const;
    // The voice speaks this script's words one by one.
    bool FollowsWords(Script script) const { return spoken == Printed(script); }

    // The spoken word at a voice time: current from 29 ms before its onset.
    int Word(float seconds) const;
    static int Group(int index, const std::vector<std::uint8_t>& ends);
    static int First(int group, const std::vector<std::uint8_t>& ends);
    int SpokenWord(int printedIndex, Script script) const;
    int Move(int word, int step, Script script) const;
    void Span(int word, Script script, int& start, int& end) const;
    int BookWord(int word) const;
    float Onset(int word) const;
    float EndOf(int word) const;

    // Throws InvalidDataError when the clock does not fit the passage's texts: fewer than one
    // word or one group, more spoken words than Hebrew words, group ends that go back or run
    // past the words of their script.
    void CheckAgainst(const Passage& passage) const;
};

// The printed words to highlight now: start = end = 0 unless a reading is active, words are
// followed, there is a clock and the recitation is not at its end.
void CurrentWords(const WordClock* timeline, bool readingActive, bool followWords, bool atEnd, float elapsed,
                  Script script, int& start, int& end);

// Book clocks by passage key, and the Russian words of each phrase group by passage key.
using BookClocks = std::map<std::string, WordClock, std::less<>>;
using PhraseCounts = std::map<std::string, std::vector<int>, std::less<>>;

// The Russian phrase count table "Siddur/PhrasesRu". Throws FormatError for a row without
// counts or a count that is not a number 0..255, InvalidDataError for a key given twice.
PhraseCounts ReadPhraseCounts();
// The word cue table; a repeated key replaces the earlier clock. Throws MissingKeyError for a
// key without phrase counts, and InvalidDataError(name + ": " + why) for the book clock's errors
// and for a file cut short ("Unexpected end of data").
BookClocks ReadWordCues(std::span<const std::uint8_t> bytes, const PhraseCounts& phrases,
                        std::string_view name = "Study/WordCues");

// The passage being recited is the last of the reading list.
bool LastOfReading(const std::vector<Passage>* reading, int line);

}  // namespace devezer
