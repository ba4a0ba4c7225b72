/*
 * Converts between UTF-8 bytes and code points. Decoding moves a byte index through the text, one
 * code point per step, and encoding appends one to four bytes for each code point. Surrogates and
 * values above 0x10FFFF become U+FFFD in both directions, so neither one ever outputs them.
 */
#include "platform/gui/Utf8.h"

namespace platform {

char32_t NextCodePoint(std::string_view text, std::size_t& at) {
    constexpr char32_t bad = 0xFFFD;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    int extra = 0;
    char32_t c = 0;
    char32_t least = 0;
    // The lead byte's high bits give the number of bytes that follow, and least is the smallest
    // value that needs that length. E2 82 AC starts with extra 2 and c 2; folding in six bits from
    // each later byte gives 0x82, then 0x20AC.
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07, least = 0x10000;
    } else {
        ++at;
        return bad;
    }
    if (at + static_cast<std::size_t>(extra) >= text.size()) {
        ++at;
        return bad;
    }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char b = byte(at + i);
        // Only the lead byte is skipped, so the byte that broke the sequence is read again as a
        // possible start: C3 41 gives U+FFFD and then A.
        if ((b & 0xC0) != 0x80) {
            ++at;
            return bad;
        }
        c = (c << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past the last plane are not characters.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++at;
        return bad;
    }
    at += static_cast<std::size_t>(extra) + 1;
    return c;
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    // Each step consumes at least one byte, so the byte count is an upper bound on the code
    // points.
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) out.push_back(NextCodePoint(text, at));
    return out;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) AppendUtf8(out, c);
    return out;
}

}  // namespace platform
