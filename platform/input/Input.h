#pragma once
// Keyboard, mouse and touches as one frame sees them. A device backend (SDL, or a test) feeds
// events between frames; BeginFrame makes them this frame's. Screen positions are in pixels
// with the origin at the bottom left.
#include <bitset>
#include <cstdint>
#include <vector>

#include "platform/input/Keys.h"
#include "platform/math/Vector.h"

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int id = 0;                   // stable while the finger stays down
    TouchPhase phase = TouchPhase::Began;
    Vector2 position{};           // pixels, bottom-left origin
    Vector2 deltaPosition{};      // since the previous frame
    Vector2 startPosition{};
    double startTime = 0;         // real time of the touch-down
};

// One raw event of the frame, in arrival order; the GUI layer builds its event stream from them.
struct InputEvent {
    enum class Type { KeyDown, KeyUp, MouseDown, MouseUp, MouseMove, Scroll };
    Type type = Type::MouseMove;
    Key key = Key::None;
    char32_t character = 0;       // text typed with a key-down, 0 when none
    bool repeat = false;
    int button = 0;               // 0 left, 1 right, 2 middle
    int clickCount = 1;
    Vector2 position{};           // pixels, bottom-left origin
    Vector2 delta{};              // scroll amount (lines; +y away from the user)
    bool synthetic = false;
};

class InputState {
public:
    // Starts a frame: what was fed since the last call becomes this frame's input.
    void BeginFrame();

    // Feeding (device backends and tests), between frames.
    void FeedKey(Key key, bool down, bool repeat = false, char32_t character = 0);
    void FeedText(char32_t character);
    void FeedMouseMove(Vector2 position);
    void FeedMouseButton(int button, bool down, int clickCount = 1);
    void FeedScroll(Vector2 delta);
    void FeedTouch(int id, TouchPhase phase, Vector2 position);
    void ReleaseAll();

    // Polling, during a frame.
    bool GetKey(Key key) const;
    bool GetKeyDown(Key key) const;
    bool GetKeyUp(Key key) const;
    bool AnyKeyDown() const { return anyDown; }
    bool KeyboardPresent() const { return keyboardPresent; }
    void SetKeyboardPresent(bool present) { keyboardPresent = present; }

    Vector2 MousePosition() const { return mouse; }
    Vector2 MouseDelta() const { return mouseDelta; }
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    Vector2 ScrollDelta() const { return scroll; }
    bool MousePresent() const { return mousePresent; }
    void SetMousePresent(bool present) { mousePresent = present; }

    bool TouchEnabled() const { return touchEnabled; }
    void SetTouchEnabled(bool enabled);
    int TouchCount() const { return static_cast<int>(touches.size()); }
    const Touch& GetTouch(int index) const { return touches.at(static_cast<std::size_t>(index)); }
    const std::vector<Touch>& Touches() const { return touches; }

    const std::vector<InputEvent>& Events() const { return events; }

private:
    static constexpr int kKeys = static_cast<int>(Key::Count);
    std::bitset<kKeys> held, downNow, upNow;         // this frame
    std::bitset<kKeys> heldNext, downNext, upNext;   // being fed
    bool anyDown = false;
    bool keyboardPresent = true;
    bool mousePresent = true;

    Vector2 mouse{}, mouseNext{}, mouseDelta{};
    Vector2 scroll{}, scrollNext{};
    std::uint8_t buttons = 0, buttonsNext = 0, buttonsDown = 0, buttonsUp = 0, buttonsDownNext = 0,
                 buttonsUpNext = 0;
    bool mouseSeen = false;

    bool touchEnabled = false;
    struct Finger {
        Touch touch;
        bool ended = false;
        bool canceled = false;
        bool moved = false;
        bool fresh = true;
        Vector2 lastFramePosition{};
    };
    std::vector<Finger> fingers;
    std::vector<Touch> touches;

    std::vector<InputEvent> events, eventsNext;
};

// The running engine's input, for game code.
class Input {
public:
    static InputState& Current();
    static void Use(InputState* state);

    static bool GetKey(Key k) { return Current().GetKey(k); }
    static bool GetKeyDown(Key k) { return Current().GetKeyDown(k); }
    static bool GetKeyUp(Key k) { return Current().GetKeyUp(k); }
    static Vector2 MousePosition() { return Current().MousePosition(); }
    static bool GetMouseButton(int b) { return Current().GetMouseButton(b); }
    static bool GetMouseButtonDown(int b) { return Current().GetMouseButtonDown(b); }
    static bool GetMouseButtonUp(int b) { return Current().GetMouseButtonUp(b); }
    static int TouchCount() { return Current().TouchCount(); }
    static const Touch& GetTouch(int i) { return Current().GetTouch(i); }
};

}  // namespace platform
