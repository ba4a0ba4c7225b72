#pragma once
// The events of the immediate-mode interface. Every frame the GUI layer turns the frame's raw
// input into a stream of these, in arrival order, and ends it with one repaint; components
// see each one in OnGui through Gui::Current(). Positions are screen pixels with the origin
// at the top left and y down.
#include <vector>

#include "platform/input/Input.h"
#include "platform/math/Vector.h"

namespace platform {

enum class GuiEventType { MouseDown, MouseUp, MouseDrag, ScrollWheel, KeyDown, KeyUp, Repaint, Used };

struct GuiEvent {
    GuiEventType type = GuiEventType::Repaint;
    Vector2 screenPosition{};  // the pointer, screen pixels, top-left origin; Gui::MousePosition()
                               // gives it in the drawing matrix's coordinates
    Vector2 delta{};           // drag: pixels moved since the last event (y down); scroll: lines (+y toward the user)
    int button = 0;            // 0 left, 1 right, 2 middle
    int clickCount = 0;        // mouse down and up: 1 single, 2 double...
    Key keyCode = Key::None;
    char32_t character = 0;    // the text typed with a key-down, 0 when none
    bool synthetic = false;    // made by game code rather than by a device

    bool IsMouse() const {
        return type == GuiEventType::MouseDown || type == GuiEventType::MouseUp || type == GuiEventType::MouseDrag ||
               type == GuiEventType::ScrollWheel;
    }
    bool IsKey() const { return type == GuiEventType::KeyDown || type == GuiEventType::KeyUp; }
    // Marks the event as taken: later handlers see the type Used. A repaint is never used up,
    // since every component must draw.
    void Use() {
        if (type != GuiEventType::Repaint) type = GuiEventType::Used;
    }
};

// Turns one frame's raw input into GUI events, in order, without the closing repaint.
// Raw positions have the origin at the bottom left of a screen screenHeight pixels tall.
// Moves become drags while a button is held (heldButtons: a bit per button, as held when the
// frame began; updated to the state after the frame) and are otherwise folded into the
// pointer position of the next event.
std::vector<GuiEvent> BuildGuiEvents(const std::vector<InputEvent>& raw, float screenHeight, Vector2& pointer,
                                     unsigned& heldButtons);

}  // namespace platform
