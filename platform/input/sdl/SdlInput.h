#pragma once
// Turns SDL events into input for the frame. Used by the window layer only.
#include <SDL.h>

#include "platform/input/Input.h"

namespace platform {

Key KeyFromSdl(SDL_Keycode code);
// Feeds one SDL event; windowHeight (pixels) flips y to the bottom-left origin. Returns false
// when the event is not an input event.
bool FeedSdlEvent(InputState& input, const SDL_Event& event, int windowWidth, int windowHeight);

}  // namespace platform
