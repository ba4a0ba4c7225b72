#include "content/VisualLine.h"

#include <vector>

namespace devezer {

namespace {
struct Character {
    std::string_view bytes;
    char32_t code;
};

// Splits UTF-8 into characters; a byte that does not start a well-formed sequence is a
// character of its own (code 0), so nothing is lost.
std::vector<Character> Split(std::string_view s) {
    std::vector<Character> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        char32_t code = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = n > 0 && i + n <= s.size();
        for (std::size_t k = 1; ok && k < n; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) ok = false;
            code = (code << 6) | (c & 0x3F);
        }
        if (!ok) {
            n = 1;
            code = 0;
        }
        out.push_back({s.substr(i, n), code});
        i += n;
    }
    return out;
}

bool HebrewLetter(char32_t c) { return c >= 0x05D0 && c <= 0x05F4; }
}  // namespace

std::string VisualLine(std::string_view logical) {
    const std::vector<Character> chars = Split(logical);
    std::string out;
    out.reserve(logical.size() * 2);
    for (std::size_t k = chars.size(); k-- > 0;) {
        out += chars[k].bytes;
        if (HebrewLetter(chars[k].code) && k != 0) out += "\u200B";
    }
    return out;
}

}  // namespace devezer
