#include "platform/engine/Engine.h"

#include <chrono>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <thread>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/io/Browser.h"
#include "platform/io/Device.h"
#include "platform/io/Resources.h"

namespace platform {

namespace {
double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Large blocks (textures and targets in the graphics driver's memory, meshes, sound) are mapped
// on their own and given back when freed. glibc otherwise raises its threshold for that to the
// size of the first such block freed and serves the later ones from the main heap, which a
// frame's churn of targets fragments until the process holds gigabytes it cannot return. The
// bound is a quarter of a megabyte: blocks of a few hundred kilobytes (the driver's buffers and
// small targets, made and freed as the scenes change) otherwise leave holes in the main heap
// that later requests of other sizes do not fill, a fifth of the resident memory by the end of
// the morning. A drawn frame asks for about two blocks of that size.
void KeepLargeBlocksApart() {
#if defined(__GLIBC__)
    static const bool set = mallopt(M_MMAP_THRESHOLD, 256 << 10) == 1;
    (void)set;
#endif
}

// The memory a start frees (files read and imported on reader threads, sounds made on theirs)
// stays in those threads' heap arenas, which glibc does not shrink by itself; given back once,
// when the scene is built (a few milliseconds).
void ReturnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
}  // namespace

Engine::Engine(EngineOptions opts) : options(std::move(opts)) {
    KeepLargeBlocksApart();
    Application::Reset();
    Application::SetPhone(options.phone);
    Application::SetScenePath(options.scene);
    Browser::SetHeadless(options.headless);
    Application::SetBatchMode(options.headless);
    Device::SetScreen(options.width, options.height, 96);
    std::vector<std::filesystem::path> roots;
    if (!options.assets.empty()) roots.push_back(options.assets);
    if (!options.generated.empty()) roots.push_back(options.generated);
    Resources::SetRoots(roots);
    preferences = std::make_unique<PreferenceStore>(
        options.preferences.empty() ? PreferenceStore::DefaultFile() : options.preferences);
    Preferences::Use(preferences.get());
    Input::Use(&input);
    input.SetKeyboardPresent(!options.phone);
    loop = std::make_unique<FrameLoop>([this](Scene& scene) {
        if (builder) builder(scene);
    });
    if (options.headless) loop->GetClock().captureDelta = 1.0f / 60.0f;
}

Engine::~Engine() {
    Stop();
    loop.reset();
    layers.clear();
    if (&Input::Current() == &input) Input::Use(nullptr);
    if (&Preferences::Store() == preferences.get()) Preferences::Use(nullptr);
}

void Engine::AddLayer(std::unique_ptr<EngineLayer> layer) {
    EngineLayer* raw = layer.get();
    layers.push_back(std::move(layer));
    FrameHooks hooks;
    hooks.name = raw->Name();
    hooks.beginFrame = [raw] { raw->BeginFrame(); };
    hooks.render = [raw](Scene& s) { raw->Render(s); };
    hooks.gui = [raw](Scene& s) { raw->Gui(s); };
    hooks.endFrame = [raw] { raw->EndFrame(); };
    hooks.loaded = [raw](Scene& s) { raw->SceneLoaded(s); };
    loop->AddHooks(std::move(hooks));
}

void Engine::SetSceneBuilder(FrameLoop::SceneBuilder sceneBuilder) { builder = std::move(sceneBuilder); }

void Engine::Start() {
    if (started) return;
    for (auto& layer : layers) layer->Start(*this);
    started = true;
    loop->Load();
    ReturnFreedMemory();
    lastTick = Now();
}

void Engine::RunFrame() {
    const double now = Now();
    const double elapsed = now - lastTick;
    lastTick = now;
    for (auto& layer : layers) layer->Poll();
    input.BeginFrame();
    loop->RunFrame(elapsed);
}

int Engine::Run() {
    Start();
    int frame = 0;
    while (!Application::QuitRequested() && (options.frames < 0 || frame < options.frames)) {
        const double frameStart = Now();
        RunFrame();
        ++frame;
        const int target = loop->GetClock().targetFrameRate;
        if (!options.headless && target > 0) {
            const double wait = 1.0 / target - (Now() - frameStart);
            if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
    }
    return Application::ExitCode();
}

void Engine::Stop() {
    if (!started) return;
    loop->Unload();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) (*it)->Stop();
    started = false;
}

}  // namespace platform
