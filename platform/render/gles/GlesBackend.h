#pragma once
// The OpenGL ES 3.1 backend, through libepoxy: in an SDL2 window for play, or in an EGL
// surfaceless context (Mesa's software rasteriser on CI) for headless frames of a fixed size.
#include <memory>
#include <string>

#include "platform/render/Backend.h"

namespace platform {

struct GlesOptions {
    // The SDL_Window* to draw into; nullptr makes a headless frame of width x height.
    void* window = nullptr;
    int width = 1280, height = 720;
    bool vsync = true;
};

// Makes the context and the backend. Throws std::runtime_error with the reason when the device
// cannot give an OpenGL ES 3.1 context.
std::unique_ptr<Backend> CreateGlesBackend(const GlesOptions& options);

}  // namespace platform
