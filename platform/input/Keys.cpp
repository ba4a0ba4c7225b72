/*
 * Gives the short display text for a key, such as "Enter" or "F5". Letters, digits and function
 * keys are found by their distance from the first key of their run, and the other named keys go
 * through a switch. A key with no name yields an empty view.
 */
#include "platform/input/Keys.h"

#include <array>
#include <string>

namespace platform {

std::string_view KeyName(Key key) {
    const int k = static_cast<int>(key);
    // The tables are static because the returned views point into them; local strings would be
    // gone when the caller reads the name.
    static const std::array<std::string, 26> letters = [] {
        std::array<std::string, 26> a;
        for (int i = 0; i < 26; ++i) a[i] = std::string(1, static_cast<char>('A' + i));
        return a;
    }();
    static const std::array<std::string, 10> digits = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    static const std::array<std::string, 15> functions = {"F1", "F2",  "F3",  "F4",  "F5",  "F6",  "F7", "F8",
                                                          "F9", "F10", "F11", "F12", "F13", "F14", "F15"};
    // This relies on A to Z being consecutive in Key: C is at offset 2, which selects "C". The
    // digit and function key lookups below need the same of their runs.
    if (k >= static_cast<int>(Key::A) && k <= static_cast<int>(Key::Z)) return letters[k - static_cast<int>(Key::A)];
    if (k >= static_cast<int>(Key::Alpha0) && k <= static_cast<int>(Key::Alpha9))
        return digits[k - static_cast<int>(Key::Alpha0)];
    if (k >= static_cast<int>(Key::F1) && k <= static_cast<int>(Key::F15))
        return functions[k - static_cast<int>(Key::F1)];
    // Some keys share a text, such as Return and KeypadEnter, so a name cannot be mapped back to
    // one key.
    switch (key) {
        case Key::Backspace: return "Backspace";
        case Key::Tab: return "Tab";
        case Key::Return: return "Enter";
        case Key::Escape: return "Esc";
        case Key::Space: return "Space";
        case Key::Plus: return "+";
        case Key::Comma: return ",";
        case Key::Minus: return "-";
        case Key::Period: return ".";
        case Key::Equals: return "=";
        case Key::UpArrow: return "Up";
        case Key::DownArrow: return "Down";
        case Key::LeftArrow: return "Left";
        case Key::RightArrow: return "Right";
        case Key::KeypadEnter: return "Enter";
        case Key::KeypadPlus: return "+";
        case Key::KeypadMinus: return "-";
        default: return {};
    }
}

}  // namespace platform
