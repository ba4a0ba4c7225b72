#pragma once
// The one right-to-left display routine: turns a logical Hebrew line into the order in which
// the left-to-right text drawing must receive it.
#include <string>
#include <string_view>

namespace devezer {

// The characters of the UTF-8 line in reverse order, with a zero-width space (U+200B) after
// every Hebrew letter (U+05D0..U+05F4) except after the last character written. Nothing else
// is reordered: Latin runs, digits and punctuation inside the line come out reversed too, and
// vowel points get no zero-width space. Malformed bytes are carried over one by one.
std::string VisualLine(std::string_view logical);

}  // namespace devezer
