#pragma once
// What a voice says for a printed word of the prayer texts. The texts write the Divine Names
// in their written forms ("L-rd", "G-d", "Г-сподь", the Name in Hebrew as "יְיָ"); the voices
// say the teaching forms. The Hebrew voice reads the pointed words in the Chabad pronunciation
// of the transliteration: a qamats as "o", a tav without dagesh as "s", holam as "o".
#include <string>
#include <string_view>

namespace voicegen {

// The printed word's trailing punctuation (",", ".", ";", ":", "!", "?"), or '\0'.
char Punctuation(std::string_view word);

std::string SpokenEnglish(std::string_view word);
std::string SpokenRussian(std::string_view word);
// A pointed Hebrew word written so that espeak-ng's Hebrew voice reads it in that
// pronunciation rather than spelling out marks it does not know: every mark it cannot read is
// replaced by one it reads the same way, or dropped where it changes nothing said.
std::string SpokenHebrew(std::string_view pointedWord);

}  // namespace voicegen
