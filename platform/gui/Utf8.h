#pragma once
// UTF-8 to code points and back. Malformed bytes decode as U+FFFD, one per bad byte, so a
// broken string still measures and draws instead of failing.
#include <string>
#include <string_view>

namespace platform {

// The code point starting at text[at], advancing at past it. at must be below text.size().
char32_t NextCodePoint(std::string_view text, std::size_t& at);
std::u32string DecodeUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t c);
std::string EncodeUtf8(std::u32string_view text);

}  // namespace platform
