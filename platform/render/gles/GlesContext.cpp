// Contexts: EGL surfaceless for headless frames, SDL2 for the window.
#include <SDL.h>
#include <epoxy/egl.h>

#include <stdexcept>
#include <string>

#include "platform/render/gles/GlesDevice.h"

namespace platform::gles {

namespace {

// Reads the calling thread's last EGL error, which eglGetError also resets, so it must run
// straight after the failing call, before any other EGL call. The code is shown in hex, such as
// 0x3001.
std::string EglError(const char* what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
    return std::string(what) + " (EGL error " + code + ")";
}

// The surfaceless display, initialised once and kept for the life of the process: the display
// is one per process anyway, and terminating it makes the driver drop memory it still points to,
// which leak checks then report at exit.
EGLDisplay SurfacelessDisplay() {
    static EGLDisplay display = EGL_NO_DISPLAY;
    if (display != EGL_NO_DISPLAY) return display;
    // Platform support is a client extension, so it is queried with EGL_NO_DISPLAY, before any
    // display exists.
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
        throw std::runtime_error("EGL has no surfaceless platform");
    EGLDisplay d = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor))
        throw std::runtime_error(EglError("EGL could not be initialised"));
    // Stored only after initialisation succeeded, so a call that threw leaves the static empty and
    // the next call tries again.
    display = d;
    return display;
}

class HeadlessContext final : public Context {
public:
    HeadlessContext() {
        display = SurfacelessDisplay();
        if (!eglBindAPI(EGL_OPENGL_ES_API)) throw std::runtime_error(EglError("EGL has no OpenGL ES"));
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 1, EGL_NONE};
        EGLConfig config = EGL_NO_CONFIG_KHR;
        // With this extension a context needs no configuration and config stays EGL_NO_CONFIG_KHR.
        // Otherwise one that can render OpenGL ES 3 is picked; eglChooseConfig can succeed with no
        // match, hence the test of count as well.
        if (!epoxy_has_egl_extension(display, "EGL_KHR_no_config_context")) {
            const EGLint want[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                   EGL_NONE};
            EGLint count = 0;
            if (!eglChooseConfig(display, want, &config, 1, &count) || count < 1)
                throw std::runtime_error(EglError("EGL has no OpenGL ES 3 configuration"));
        }
        context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
        if (context == EGL_NO_CONTEXT)
            throw std::runtime_error(EglError("EGL could not make an OpenGL ES 3.1 context"));
        MakeCurrent();
    }
    ~HeadlessContext() override {
        // The context is unbound first because EGL puts off destroying one that is still current.
        // The display is left alone, as later contexts share it.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, context);
        eglReleaseThread();
    }
    // Binds the context without any surface, so there is no default framebuffer to draw into and
    // frames have to go to framebuffer objects.
    void MakeCurrent() override {
        if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
            throw std::runtime_error(EglError("EGL could not make the context current"));
    }
    void Swap() override {}
    // There is no window to measure; CreateGlesBackend takes the headless size from its options
    // instead.
    void DrawableSize(int& w, int& h) override { w = h = 0; }
    bool Headless() const override { return true; }

private:
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
};

// Borrows the window and owns only the GL context, so the window must outlive this object. SDL
// takes the context's profile and version from GL attributes set beforehand; none are set here,
// and CreateGlesBackend checks what came out.
class WindowContext final : public Context {
public:
    WindowContext(SDL_Window* w, bool vsync) : window(w), synced(vsync) {
        context = SDL_GL_CreateContext(window);
        if (!context)
            throw std::runtime_error(std::string("SDL could not make an OpenGL ES context: ") +
                                     SDL_GetError());
        MakeCurrent();
        // The swap interval belongs to the current context, so this has to follow MakeCurrent.
        SDL_GL_SetSwapInterval(vsync ? 1 : 0);
    }
    ~WindowContext() override { SDL_GL_DeleteContext(context); }
    void MakeCurrent() override {
        if (SDL_GL_MakeCurrent(window, context) != 0)
            throw std::runtime_error(std::string("SDL could not make the context current: ") +
                                     SDL_GetError());
    }
    void Swap() override { SDL_GL_SwapWindow(window); }
    // Gives the size in pixels, which on high-DPI screens can be larger than the window's size in
    // screen units.
    void DrawableSize(int& w, int& h) override { SDL_GL_GetDrawableSize(window, &w, &h); }
    bool Headless() const override { return false; }
    bool Synced() const override { return synced; }

private:
    SDL_Window* window;
    bool synced;
    SDL_GLContext context = nullptr;
};

}  // namespace

std::unique_ptr<Context> MakeHeadlessContext() { return std::make_unique<HeadlessContext>(); }

std::unique_ptr<Context> MakeWindowContext(void* sdlWindow, bool vsync) {
    return std::make_unique<WindowContext>(static_cast<SDL_Window*>(sdlWindow), vsync);
}

}  // namespace platform::gles

namespace platform {

std::unique_ptr<Backend> CreateGlesBackend(const GlesOptions& options) {
    std::unique_ptr<gles::Context> context;
    try {
        context = options.window ? gles::MakeWindowContext(options.window, options.vsync)
                                 : gles::MakeHeadlessContext();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("The graphics device could not be started: ") + e.what());
    }
    // Needs the current context that both constructors leave behind. The version is ten times
    // major plus minor, so 3.1 gives 31; desktop GL 4.6 gives 46 and would pass that test, hence
    // the second one. Throwing here destroys the context.
    if (epoxy_gl_version() < 31 || epoxy_is_desktop_gl())
        throw std::runtime_error("The graphics device could not be started: it has no OpenGL ES 3.1");
    // A window's drawable size replaces the requested one. Both sides are raised to at least 1, so
    // a drawable of 0 x 0 makes a 1 x 1 device.
    int w = options.width, h = options.height;
    if (options.window) context->DrawableSize(w, h);
    return std::make_unique<gles::Device>(std::move(context), std::max(1, w), std::max(1, h));
}

}  // namespace platform
