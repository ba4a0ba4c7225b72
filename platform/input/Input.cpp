/*
 * Gathers device input as it arrives and hands it out one frame at a time. The Feed methods record
 * into pending state and an event queue, and BeginFrame turns that into what the getters return,
 * so key and button answers hold still for the whole frame. Touches take a similar path through a
 * list of fingers that outlives single frames. Input forwards game code to the state last given to
 * Use, or to a built-in fallback.
 */
#include "platform/input/Input.h"

#include "platform/core/Time.h"

namespace platform {

namespace {
// The key bitsets hold Key::Count bits, so this check has to come before a key is used as an
// index.
bool InRange(Key k) { return static_cast<int>(k) > 0 && static_cast<int>(k) < static_cast<int>(Key::Count); }
}  // namespace

void InputState::BeginFrame() {
    // held is copied and its source kept, because a key stays down across frames; the down and up
    // edges are reset so that they last one frame. A key pressed and released between two calls
    // shows both edges while held is false.
    held = heldNext;
    downNow = downNext;
    upNow = upNext;
    anyDown = downNow.any();
    downNext.reset();
    upNext.reset();

    // mouse still has the previous frame's position here, so the difference must be taken before
    // the next line overwrites it.
    mouseDelta = mouseSeen ? mouseNext - mouse : Vector2{};
    mouse = mouseNext;
    scroll = scrollNext;
    scrollNext = {};
    buttons = buttonsNext;
    buttonsDown = buttonsDownNext;
    buttonsUp = buttonsUpNext;
    buttonsDownNext = buttonsUpNext = 0;

    // Fingers reported as ended or canceled last frame leave now.
    std::erase_if(fingers, [](const Finger& f) {
        return !f.fresh && (f.touch.phase == TouchPhase::Ended || f.touch.phase == TouchPhase::Canceled);
    });
    touches.clear();
    for (Finger& f : fingers) {
        if (f.fresh) {
            f.touch.phase = TouchPhase::Began;
            f.fresh = false;
            f.touch.deltaPosition = {};  // a finger already lifted again reports its end next frame
        } else if (f.canceled) {
            f.touch.phase = TouchPhase::Canceled;
            f.touch.deltaPosition = f.touch.position - f.lastFramePosition;
        } else if (f.ended) {
            f.touch.phase = TouchPhase::Ended;
            f.touch.deltaPosition = f.touch.position - f.lastFramePosition;
        } else {
            f.touch.deltaPosition = f.touch.position - f.lastFramePosition;
            f.touch.phase = f.moved ? TouchPhase::Moved : TouchPhase::Stationary;
        }
        f.moved = false;
        // Updated after the delta is taken, so several moves between two frames add up to one
        // delta.
        f.lastFramePosition = f.touch.position;
        touches.push_back(f.touch);
    }

    // This replaces last frame's events, so references into the list from Events() must not be
    // kept across frames.
    events = std::move(eventsNext);
    eventsNext.clear();
}

void InputState::FeedKey(Key key, bool down, bool repeat, char32_t character) {
    if (!InRange(key)) return;
    const auto i = static_cast<std::size_t>(key);
    if (down) {
        // Repeats, and a second down for a key already held, set no new edge but still queue an
        // event below.
        if (!repeat && !heldNext[i]) downNext.set(i);
        heldNext.set(i);
    } else {
        if (heldNext[i]) upNext.set(i);
        heldNext.reset(i);
    }
    InputEvent e;
    e.type = down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
    e.key = key;
    e.repeat = repeat;
    e.character = character;
    e.position = mouseNext;
    eventsNext.push_back(e);
}

void InputState::FeedText(char32_t character) {
    // Text arrives after its key-down; attach it to that event when it has none yet.
    for (auto it = eventsNext.rbegin(); it != eventsNext.rend(); ++it)
        if (it->type == InputEvent::Type::KeyDown) {
            if (it->character == 0) {
                it->character = character;
                return;
            }
            // Only the newest key-down is considered. If it already carries a character, this one
            // gets its own event with key None.
            break;
        }
    InputEvent e;
    e.type = InputEvent::Type::KeyDown;
    e.character = character;
    e.position = mouseNext;
    eventsNext.push_back(e);
}

void InputState::FeedMouseMove(Vector2 position) {
    // The first known position also becomes the current one, so the pointer does not seem to jump
    // there from the origin.
    if (!mouseSeen) {
        mouse = position;
        mouseSeen = true;
    }
    mouseNext = position;
    InputEvent e;
    e.type = InputEvent::Type::MouseMove;
    e.position = position;
    eventsNext.push_back(e);
}

void InputState::FeedMouseButton(int button, bool down, int clickCount) {
    // Each button is one bit of a uint8_t, which limits the range to 0 to 7; button 2 uses mask 4.
    if (button < 0 || button > 7) return;
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << button);
    if (down) {
        buttonsNext |= bit;
        buttonsDownNext |= bit;
    } else {
        buttonsNext &= static_cast<std::uint8_t>(~bit);
        buttonsUpNext |= bit;
    }
    InputEvent e;
    e.type = down ? InputEvent::Type::MouseDown : InputEvent::Type::MouseUp;
    e.button = button;
    e.clickCount = clickCount;
    e.position = mouseNext;
    eventsNext.push_back(e);
}

void InputState::FeedScroll(Vector2 delta) {
    // Polling sees the sum of the frame's scrolling, while each queued event keeps its own delta.
    scrollNext += delta;
    InputEvent e;
    e.type = InputEvent::Type::Scroll;
    e.delta = delta;
    e.position = mouseNext;
    eventsNext.push_back(e);
}

void InputState::FeedTouch(int id, TouchPhase phase, Vector2 position) {
    if (!touchEnabled) return;
    Finger* finger = nullptr;
    for (Finger& f : fingers)
        if (f.touch.id == id && !f.ended && !f.canceled) finger = &f;
    if (phase == TouchPhase::Began || !finger) {
        if (phase != TouchPhase::Began) return;  // a finger we never saw go down
        Finger f;
        f.touch.id = id;
        f.touch.position = f.touch.startPosition = f.lastFramePosition = position;
        f.touch.startTime = Time::RealtimeSinceStartup();
        fingers.push_back(f);
        return;
    }
    // The flag stays set if the finger returns to where it was within the frame, which then
    // reports Moved with a zero delta.
    if (finger->touch.position != position) finger->moved = true;
    finger->touch.position = position;
    if (phase == TouchPhase::Ended) finger->ended = true;
    if (phase == TouchPhase::Canceled) finger->canceled = true;
}

void InputState::SetTouchEnabled(bool enabled) {
    touchEnabled = enabled;
    if (!enabled) {
        fingers.clear();
        touches.clear();
    }
}

void InputState::ReleaseAll() {
    for (std::size_t i = 0; i < static_cast<std::size_t>(kKeys); ++i)
        if (heldNext[i]) upNext.set(i);
    heldNext.reset();
    // The held buttons must be copied into the up edges before they are cleared. Like the key
    // edges, these show after the next BeginFrame.
    buttonsUpNext |= buttonsNext;
    buttonsNext = 0;
    for (Finger& f : fingers) f.canceled = true;
}

bool InputState::GetKey(Key key) const { return InRange(key) && held[static_cast<std::size_t>(key)]; }
bool InputState::GetKeyDown(Key key) const { return InRange(key) && downNow[static_cast<std::size_t>(key)]; }
bool InputState::GetKeyUp(Key key) const { return InRange(key) && upNow[static_cast<std::size_t>(key)]; }
bool InputState::GetMouseButton(int b) const { return b >= 0 && b < 8 && (buttons >> b) & 1; }
bool InputState::GetMouseButtonDown(int b) const { return b >= 0 && b < 8 && (buttonsDown >> b) & 1; }
bool InputState::GetMouseButtonUp(int b) const { return b >= 0 && b < 8 && (buttonsUp >> b) & 1; }

namespace {
InputState fallbackInput;
InputState* currentInput = &fallbackInput;
}  // namespace

InputState& Input::Current() { return *currentInput; }
// Only the pointer is stored, so the caller must keep the state alive until another one, or null
// for the fallback, is installed.
void Input::Use(InputState* state) { currentInput = state ? state : &fallbackInput; }

}  // namespace platform
