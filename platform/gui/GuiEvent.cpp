/*
 * Converts raw input to GUI events in one pass, flipping y to a top-left origin. The pointer and
 * held-button mask belong to the caller and carry over between calls, so a drag can span frames
 * and its delta starts from the last known position.
 */
#include "platform/gui/GuiEvent.h"

namespace platform {

std::vector<GuiEvent> BuildGuiEvents(const std::vector<InputEvent>& raw, float screenHeight, Vector2& pointer,
                                     unsigned& heldButtons) {
    std::vector<GuiEvent> out;
    out.reserve(raw.size());
    for (const InputEvent& in : raw) {
        // On a screen 1080 high, a raw y of 1000 becomes 80.
        const Vector2 at{in.position.x, screenHeight - in.position.y};
        GuiEvent e;
        e.screenPosition = at;
        e.synthetic = in.synthetic;
        switch (in.type) {
            case InputEvent::Type::MouseMove: {
                const Vector2 moved = at - pointer;
                pointer = at;
                // The pointer is already updated here, so a skipped move still counts for later
                // deltas.
                if (heldButtons == 0 || moved == Vector2{}) continue;
                e.type = GuiEventType::MouseDrag;
                e.delta = moved;
                // The lowest held button names the drag: with 1 and 2 held, it is 1.
                for (int b = 0; b < 8; ++b)
                    if (heldButtons & (1u << b)) {
                        e.button = b;
                        break;
                    }
                break;
            }
            case InputEvent::Type::MouseDown:
            case InputEvent::Type::MouseUp: {
                const bool down = in.type == InputEvent::Type::MouseDown;
                e.type = down ? GuiEventType::MouseDown : GuiEventType::MouseUp;
                e.button = in.button;
                e.clickCount = in.clickCount;
                // Buttons outside the mask still give an event but never start a drag.
                if (in.button >= 0 && in.button < 8) {
                    const unsigned bit = 1u << in.button;
                    heldButtons = down ? (heldButtons | bit) : (heldButtons & ~bit);
                }
                break;
            }
            case InputEvent::Type::Scroll:
                e.type = GuiEventType::ScrollWheel;
                e.delta = {in.delta.x, -in.delta.y};
                break;
            case InputEvent::Type::KeyDown:
            case InputEvent::Type::KeyUp:
                e.type = in.type == InputEvent::Type::KeyDown ? GuiEventType::KeyDown : GuiEventType::KeyUp;
                e.keyCode = in.key;
                e.character = in.character;
                break;
        }
        pointer = at;
        out.push_back(e);
    }
    return out;
}

}  // namespace platform
