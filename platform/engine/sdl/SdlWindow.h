#pragma once
// The desktop or phone window through SDL2: device events, input, focus, resizing. The
// rendering layer makes its OpenGL ES context on NativeWindow().
#include <SDL.h>

#include "platform/engine/Engine.h"

namespace platform {

class SdlWindow final : public EngineLayer {
public:
    SdlWindow() = default;
    ~SdlWindow() override;

    const char* Name() const override { return "window"; }
    void Start(Engine& engine) override;
    void Poll() override;
    void Stop() override;

    SDL_Window* NativeWindow() const { return window; }
    // Drawable size in pixels (may exceed the window size on high-density screens).
    int PixelWidth() const { return pixelWidth; }
    int PixelHeight() const { return pixelHeight; }

private:
    void UpdateSize();

    Engine* engine = nullptr;
    SDL_Window* window = nullptr;
    int pixelWidth = 0, pixelHeight = 0;
    bool touch = false;
};

}  // namespace platform
