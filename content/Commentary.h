#pragma once
// The word-by-word commentary of the prayer passages: what each Hebrew word means, what its
// phrase says and what the whole passage is about, with the source of the explanation.
//
// Commentary book "Study/Commentary" (JSON, optional; other keys are ignored; arrays of three
// texts are English, Hebrew, Russian):
//   {"readings": [{"key": passage key (unique),
//                  "words": [{"g": [3 glosses], "p": phrase index}, …]  one per Hebrew word,
//                  "phrases": [{"n": [3 notes]}, …],
//                  "en": ["a" or "a-b", …]  one per word of the English text: the Hebrew words
//                                            (first, last, 0-based, inclusive) it renders,
//                  "ru": [...]               the same for the Russian text,
//                  "paragraph": [3], "source": [3],
//                  "hebrew": [...]           optional: the Hebrew words as the note shows them}]}
#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Vector.h"

namespace devezer {

struct Passage;

using Texts = std::array<std::string, 3>;  // English, Hebrew, Russian

struct WordStudy {
    Texts g;    // the word's gloss
    int p = 0;  // its phrase
};

struct PhraseStudy {
    Texts n;  // the note on the phrase
};

// The commentary of one passage.
struct ReadingStudy {
    std::string key;
    std::vector<WordStudy> words;  // one per Hebrew word, in reading order
    std::vector<PhraseStudy> phrases;
    std::vector<std::string> en, ru;  // ranges as written
    Texts paragraph, source;
    std::vector<std::string> hebrew;  // the words as shown; filled on first display when absent
    // Parsed from en and ru by Prepare: (first, last) Hebrew word of each English and Russian word.
    std::vector<platform::Vector2Int> english, russian;

    // Parses en and ru into english and russian (replacing what they held).
    void Prepare();
    // "7" → (7, 7), "3-5" → (3, 5): the text before the first "-" and after it. Throws FormatError
    // "Invalid commentary range " + text when a part is not a non-negative decimal integer.
    static platform::Vector2Int ParseRange(std::string_view range);
};

using CommentaryBook = std::map<std::string, ReadingStudy, std::less<>>;

// Reads a commentary book. Each reading is checked against its passage (found by key): the
// passage exists; one word study per Hebrew word, each in a phrase of the reading; one range per
// English and Russian word, each in order (first ≤ last) and within the Hebrew words; three texts
// wherever three are due; the shown words, when given, one per Hebrew word. A reading that fails
// is left out and `warn` is called once with a message naming its passage; the rest load.
// Throws FormatError "Invalid commentary book: " + why when the text is not JSON or has no
// readings array, and InvalidDataError "Commentary given twice: " + key.
CommentaryBook ReadCommentary(std::string_view json,
                              const std::function<const Passage*(std::string_view)>& passage,
                              const std::function<void(const std::string&)>& warn);

// The Hebrew words a note shows for a passage's Hebrew text: split at blanks, each without the
// trailing , . ! ? : ; it carries (marks inside a word stay).
std::vector<std::string> ShownHebrew(std::string_view hebrewText);

}  // namespace devezer
