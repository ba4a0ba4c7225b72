#include "tools/voicegen/SpokenForms.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace voicegen {

namespace {

constexpr char32_t hatafSegol = 0x05B1, hatafQamats = 0x05B3, segol = 0x05B6, qamats = 0x05B8, holam = 0x05B9,
                   holamForVav = 0x05BA, dagesh = 0x05BC, shinDot = 0x05C1, sinDot = 0x05C2,
                   qamatsQatan = 0x05C7;
// Sheva, hataf patah, hiriq, tsere, segol, patah, qubuts: read as they are.
constexpr char32_t readVowels[] = {0x05B0, 0x05B2, 0x05B4, 0x05B5, 0x05B6, 0x05B7, 0x05BB, 0};
constexpr char32_t vav = U'ו', tav = U'ת', samekh = U'ס', shin = U'ש';

bool IsMark(char32_t c) {
    return c >= 0x0591 && c <= 0x05C7 && c != 0x05BE && c != 0x05C0 && c != 0x05C3 && c != 0x05C6;
}

std::u32string Decode(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
        for (int k = 1; k < n && i + k < s.size(); ++k)
            c = c << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(c);
        i += static_cast<std::size_t>(n);
    }
    return out;
}

std::string Encode(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | c >> 6));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | c >> 12));
            out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | c >> 18));
            out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// The word without its trailing punctuation, then the punctuation.
std::pair<std::string_view, std::string_view> SplitPunctuation(std::string_view word) {
    std::size_t end = word.size();
    while (end > 0 && std::string_view(",.;:!?").find(word[end - 1]) != std::string_view::npos) --end;
    return {word.substr(0, end), word.substr(end)};
}

std::string Replace(std::string_view word,
                    std::initializer_list<std::pair<std::string_view, std::string_view>> forms) {
    const auto [bare, tail] = SplitPunctuation(word);
    for (const auto& [written, said] : forms)
        if (bare == written) return std::string(said) + std::string(tail);
    return std::string(word);
}

}  // namespace

char Punctuation(std::string_view word) {
    const auto [bare, tail] = SplitPunctuation(word);
    return tail.empty() ? '\0' : tail.front();
}

std::string SpokenEnglish(std::string_view word) { return Replace(word, {{"L-rd", "Lord"}, {"G-d", "God"}}); }

std::string SpokenRussian(std::string_view word) {
    return Replace(word, {{"Г-сподь", "Господь"},
                          {"Г-споди", "Господи"},
                          {"Б-г", "Бог"},
                          {"Б-же", "Боже"},
                          {"Б-га", "Бога"},
                          {"Б-гу", "Богу"}});
}

std::string SpokenHebrew(std::string_view pointedWord) {
    const auto [bare, tail] = SplitPunctuation(pointedWord);
    // The Name is said in its teaching form.
    const std::u32string word = bare == "יְיָ" ? Decode("אֲדוֹשֵׁם") : Decode(bare);

    // Letter by letter with its marks.
    std::u32string out;
    for (std::size_t i = 0; i < word.size();) {
        char32_t letter = word[i++];
        std::vector<char32_t> marks;
        while (i < word.size() && IsMark(word[i])) marks.push_back(word[i++]);
        const bool hard = std::find(marks.begin(), marks.end(), dagesh) != marks.end();
        if (letter == tav && !hard) letter = samekh;

        std::u32string first, vowels;  // the dots that change the letter, then the vowels
        for (char32_t m : marks) {
            switch (m) {
                case dagesh:
                    // Read only where it changes the sound: b, k, p, and the vav of shuruk (the
                    // synthesiser spells it out on a final kaf).
                    if (std::u32string_view(U"בכפו").find(letter) != std::u32string_view::npos)
                        first.push_back(m);
                    break;
                case shinDot:
                case sinDot:
                    if (letter == shin) first.push_back(m);
                    break;
                case qamats:
                case hatafQamats:
                    vowels.push_back(qamatsQatan);
                    break;
                case hatafSegol:
                    vowels.push_back(segol);
                    break;
                case holam:
                case holamForVav:
                    vowels.push_back(letter == vav ? holam : qamatsQatan);
                    break;
                default:
                    // The other vowels are read as written; cantillation and the meteg change
                    // nothing said.
                    if (std::u32string_view(readVowels).find(m) != std::u32string_view::npos)
                        vowels.push_back(m);
                    break;
            }
        }
        out.push_back(letter);
        out += first;
        out += vowels;
    }
    return Encode(out) + std::string(tail);
}

}  // namespace voicegen
