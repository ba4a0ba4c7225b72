/*
 * Opens one SDL window set up for OpenGL ES and turns SDL's event queue into input, focus, pause
 * and quit state. Start must succeed before Poll does anything; Stop undoes Start and may run
 * twice, since the destructor calls it again. UpdateSize stores the drawable size, which Poll uses
 * to scale mouse positions before handing them to the input state.
 */
#include "platform/engine/sdl/SdlWindow.h"

#include <stdexcept>
#include <string>

#include "platform/core/Application.h"
#include "platform/io/Device.h"
#include "platform/input/sdl/SdlInput.h"

namespace platform {

SdlWindow::~SdlWindow() { Stop(); }

void SdlWindow::Start(Engine& e) {
    engine = &e;
    const EngineOptions& o = e.Options();
    // The game replays touches as mouse events itself.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // In phone mode the mouse also produces touch events, so a desktop mouse can act as a finger.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, o.phone ? "1" : "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("The window could not be opened: ") + SDL_GetError());
    // SDL applies these attributes when it creates a window, so they must be set before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    // Stop returns early when there is no window, so the subsystems are released here. The error
    // text is copied first because shutting SDL down may overwrite it.
    if (!window) {
        const std::string reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("The window could not be opened: " + reason);
    }
    SDL_StartTextInput();
    touch = o.phone;
    e.GetInput().SetTouchEnabled(touch);
    UpdateSize();
}

void SdlWindow::UpdateSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    // Without a usable drawable size, one window unit counts as one pixel.
    if (w <= 0 || h <= 0) SDL_GetWindowSize(window, &w, &h);
    pixelWidth = w;
    pixelHeight = h;
    // 96 stands when the display index is negative, the query fails or the reported density is
    // zero.
    float dpi = 96;
    const int display = SDL_GetWindowDisplayIndex(window);
    float ddpi = 0;
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) dpi = ddpi;
    Device::SetScreen(w, h, dpi);
}

void SdlWindow::Poll() {
    // A live window also means that Start has set engine, so this one test covers both pointers.
    if (!window) return;
    SDL_Event e;
    InputState& input = engine->GetInput();
    // Window coordinates to drawable pixels.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    // A window 800 units wide with a 1600 pixel drawable gives sx = 2, so a mouse at x = 100 is
    // fed as 200. A zero window size divides by 1 instead.
    const float sx = static_cast<float>(pixelWidth) / static_cast<float>(ww > 0 ? ww : 1);
    const float sy = static_cast<float>(pixelHeight) / static_cast<float>(wh > 0 ? wh : 1);
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                Application::RequestQuit(0);
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                        UpdateSize();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        Application::SetFocus(true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        Application::SetFocus(false);
                        // A key or button let go while another window has the focus may not be
                        // reported here, so held input is dropped now.
                        input.ReleaseAll();
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        Application::SetPaused(true);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        Application::SetPaused(false);
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEMOTION:
                e.motion.x = static_cast<Sint32>(e.motion.x * sx);
                e.motion.y = static_cast<Sint32>(e.motion.y * sy);
                FeedSdlEvent(input, e, pixelWidth, pixelHeight);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                e.button.x = static_cast<Sint32>(e.button.x * sx);
                e.button.y = static_cast<Sint32>(e.button.y * sy);
                FeedSdlEvent(input, e, pixelWidth, pixelHeight);
                break;
            default:
                FeedSdlEvent(input, e, pixelWidth, pixelHeight);
                break;
        }
    }
}

void SdlWindow::Stop() {
    if (!window) return;
    SDL_StopTextInput();
    SDL_DestroyWindow(window);
    // Clearing the pointer makes a second Stop and a late Poll do nothing. Copies of
    // NativeWindow() taken earlier are dangling from here on.
    window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

}  // namespace platform
