/*
 * Translates SDL events into calls on an InputState. Keycodes and button numbers are mapped to the
 * platform's own, and positions are turned from SDL's top-left origin to a bottom-left one.
 * Nothing is stored here, but events must be passed on in the order SDL delivers them, because
 * typed text is joined to the key-down before it.
 */
#include "platform/input/sdl/SdlInput.h"

namespace platform {

Key KeyFromSdl(SDL_Keycode c) {
    // Both sides number the letters in sequence, so the offset carries over: SDLK_c is 2 past
    // SDLK_a and becomes Key::A + 2. The ranges below work the same way.
    if (c >= SDLK_a && c <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (c - SDLK_a));
    if (c >= SDLK_0 && c <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Alpha0) + (c - SDLK_0));
    if (c >= SDLK_F1 && c <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (c - SDLK_F1));
    // Keypad 0 is left to the switch because SDL numbers it after keypad 9, not before keypad 1.
    if (c >= SDLK_KP_1 && c <= SDLK_KP_9) return static_cast<Key>(static_cast<int>(Key::Keypad1) + (c - SDLK_KP_1));
    switch (c) {
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_TAB: return Key::Tab;
        case SDLK_RETURN: return Key::Return;
        case SDLK_PAUSE: return Key::Pause;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_SPACE: return Key::Space;
        case SDLK_QUOTE: return Key::Quote;
        case SDLK_PLUS: return Key::Plus;
        case SDLK_COMMA: return Key::Comma;
        case SDLK_MINUS: return Key::Minus;
        case SDLK_PERIOD: return Key::Period;
        case SDLK_SLASH: return Key::Slash;
        case SDLK_SEMICOLON: return Key::Semicolon;
        case SDLK_EQUALS: return Key::Equals;
        case SDLK_LEFTBRACKET: return Key::LeftBracket;
        case SDLK_BACKSLASH: return Key::Backslash;
        case SDLK_RIGHTBRACKET: return Key::RightBracket;
        case SDLK_BACKQUOTE: return Key::BackQuote;
        case SDLK_DELETE: return Key::Delete;
        case SDLK_KP_0: return Key::Keypad0;
        case SDLK_KP_PERIOD: return Key::KeypadPeriod;
        case SDLK_KP_DIVIDE: return Key::KeypadDivide;
        case SDLK_KP_MULTIPLY: return Key::KeypadMultiply;
        case SDLK_KP_MINUS: return Key::KeypadMinus;
        case SDLK_KP_PLUS: return Key::KeypadPlus;
        case SDLK_KP_ENTER: return Key::KeypadEnter;
        case SDLK_KP_EQUALS: return Key::KeypadEquals;
        case SDLK_UP: return Key::UpArrow;
        case SDLK_DOWN: return Key::DownArrow;
        case SDLK_RIGHT: return Key::RightArrow;
        case SDLK_LEFT: return Key::LeftArrow;
        case SDLK_INSERT: return Key::Insert;
        case SDLK_HOME: return Key::Home;
        case SDLK_END: return Key::End;
        case SDLK_PAGEUP: return Key::PageUp;
        case SDLK_PAGEDOWN: return Key::PageDown;
        case SDLK_RSHIFT: return Key::RightShift;
        case SDLK_LSHIFT: return Key::LeftShift;
        case SDLK_RCTRL: return Key::RightControl;
        case SDLK_LCTRL: return Key::LeftControl;
        case SDLK_RALT: return Key::RightAlt;
        case SDLK_LALT: return Key::LeftAlt;
        default: return Key::None;
    }
}

namespace {
// Reads the first code point of a null-terminated string and ignores the rest. An empty string, a
// byte that cannot start a sequence and a sequence cut short by the terminator all give 0. The
// bytes are tested from left to right, so nothing past the terminator is read.
char32_t DecodeFirst(const char* utf8) {
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    if (s[0] < 0x80) return s[0];
    // For C3 A9 this is 3 shifted left by six, plus 0x29, which gives 0xE9.
    if ((s[0] & 0xE0) == 0xC0 && s[1]) return ((s[0] & 0x1F) << 6) | (s[1] & 0x3F);
    if ((s[0] & 0xF0) == 0xE0 && s[1] && s[2]) return ((s[0] & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F);
    if ((s[0] & 0xF8) == 0xF0 && s[1] && s[2] && s[3])
        return ((s[0] & 0x07) << 18) | ((s[1] & 0x3F) << 12) | ((s[2] & 0x3F) << 6) | (s[3] & 0x3F);
    return 0;
}
int ButtonFromSdl(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        // SDL's numbers for the extra buttons follow on from X1, so X1 becomes 3 and X2 becomes 4.
        // FeedMouseButton ignores results outside 0 to 7.
        default: return 3 + (b - SDL_BUTTON_X1);
    }
}
}  // namespace

bool FeedSdlEvent(InputState& input, const SDL_Event& e, int width, int height) {
    // SDL's y grows downwards from the top; at height 600, a y of 10 becomes 590.
    auto flip = [&](float x, float y) { return Vector2{x, static_cast<float>(height) - y}; };
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // No character is passed, since SDL reports typed text in a separate SDL_TEXTINPUT
            // event that FeedText then attaches.
            input.FeedKey(KeyFromSdl(e.key.keysym.sym), e.type == SDL_KEYDOWN, e.key.repeat != 0);
            return true;
        case SDL_TEXTINPUT:
            if (char32_t c = DecodeFirst(e.text.text)) input.FeedText(c);
            return true;
        case SDL_MOUSEMOTION:
            // SDL also produces mouse events from touches and marks them with this id. Those
            // touches arrive as finger events too, so they are dropped here to avoid counting them
            // twice, yet still reported as handled.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            input.FeedMouseMove(flip(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;
            // The position goes first because FeedMouseButton stamps its event with the latest one
            // fed; otherwise the click could carry an older place.
            input.FeedMouseMove(flip(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            input.FeedMouseButton(ButtonFromSdl(e.button.button), e.type == SDL_MOUSEBUTTONDOWN, e.button.clicks);
            return true;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
            // The wheel values are amounts, not positions, so they are not flipped.
            input.FeedScroll({static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)});
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const TouchPhase phase = e.type == SDL_FINGERDOWN   ? TouchPhase::Began
                                     : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                              : TouchPhase::Moved;
            // SDL gives finger positions as fractions of the window, so they are scaled before the
            // flip: y 0.25 at height 600 is 150 from the top and becomes 450.
            input.FeedTouch(static_cast<int>(e.tfinger.fingerId), phase,
                            flip(e.tfinger.x * static_cast<float>(width), e.tfinger.y * static_cast<float>(height)));
            return true;
        }
        default:
            // False tells the caller that this event type is not handled here and nothing was fed.
            return false;
    }
}

}  // namespace platform
