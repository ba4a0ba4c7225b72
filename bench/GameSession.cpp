#include "bench/GameSession.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "app/Game.h"
#include "character/BedroomWalk.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/io/Device.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderLayer.h"
#include "rendering/BathSuite.h"

namespace devezer::bench {

namespace {
using Seconds = std::chrono::duration<double>;

double Now() { return Seconds(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Adds the time since the last mark to one part of the frame.
class Stopwatch {
public:
    void Into(double& part) {
        const double now = Now();
        part += now - last;
        last = now;
    }

private:
    double last = Now();
};

// A preferences file of this process alone, so a run never reads or changes the player's.
std::string FreshPreferences() {
    static std::atomic<int> serial{0};
    const auto file =
        std::filesystem::temp_directory_path() /
        ("devezer-bench-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".json");
    std::filesystem::remove(file);
    return file.string();
}

// "VmRSS:     123456 kB" from /proc/self/status, in bytes; 0 when the line is missing.
double StatusBytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == key + ":") {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
    }
    return 0;
}
}  // namespace

ResidentMemory ResidentMemory::Read() {
    // In use from the heap's arenas and in blocks mapped on their own.
    const struct mallinfo2 m = ::mallinfo2();
    return {StatusBytes("VmRSS"), StatusBytes("VmHWM"), static_cast<double>(m.uordblks + m.hblkhd)};
}

GameSession::GameSession(SessionOptions options)
    : preferences(FreshPreferences()), bathroomRoute(options.bathroomRoute) {
    errorsBefore = platform::Log::Count(platform::LogLevel::Error);
    platform::EngineOptions o;
    o.headless = true;
    o.phone = options.phone;
    o.width = options.width;
    o.height = options.height;
    o.assets = DEVEZER_ASSETS_DIR;
    o.generated = DEVEZER_GENERATED_DIR;
    o.preferences = preferences;
    engine = std::make_unique<platform::Engine>(o);
    engine->Loop().MeasureThreadTime(true);
    devezer::AddPlatformLayers(*engine);
    engine->SetSceneBuilder([this](platform::Scene& scene) {
        const double begin = Now();
        devezer::BuildGame(scene);
        buildSeconds = Now() - begin;
    });
    const double begin = Now();
    devezer::ReadGameAhead();
    engine->Start();
    layerSeconds = Now() - begin - buildSeconds;

    render = engine->FindLayer<platform::RenderLayer>();
    platform::SceneObject* body = GetScene().Find("Player");
    player = body ? body->GetComponent<RuzuvodPlayer>() : nullptr;
    walk = body ? body->GetComponent<BedroomWalk>() : nullptr;
    if (!render || !player)
        throw std::runtime_error("The game was built without its layers or controller");
}

GameSession::~GameSession() {
    Stop();
    engine.reset();
    std::error_code ignored;
    std::filesystem::remove(preferences, ignored);
}

double GameSession::Stop() {
    if (!engine) return 0;
    const double begin = Now();
    engine->Stop();
    player = nullptr;
    walk = nullptr;
    return Now() - begin;
}

namespace {
// device: the deferred device work's seconds within the frame (in processor time; none for the
// wall clock, where it stays in the part that ran it).
FrameTimes Parts(const platform::FrameTimings& f, bool draw, int renderHook, double device) {
    FrameTimes t;
    t.update = f.update;
    t.late = f.late;
    t.gui = f.gui;
    const double present = draw && renderHook >= 0 ? f.ends[static_cast<std::size_t>(renderHook)] : 0;
    t.render = f.render + present;
    t.engine = f.begin + f.destroy + f.end - present;
    t.device = device;
    // The device work runs where the frame is drawn or, in a frame not drawn, where the
    // overlay is dropped.
    if (draw) t.render = std::max(0.0, t.render - device);
    t.hooks = std::max(0.0, t.engine - (draw ? 0 : device));
    t.drawn = draw;
    return t;
}
}  // namespace

FrameTimes GameSession::Frame(bool draw) {
    const platform::Handle<RuzuvodPlayer> before(player);
    const Stage stage = player->stage;
    draw = draw || (drawEvery > 0 && frames % drawEvery == 0);
    render->SetDrawing(draw);
    if (renderHook < 0) renderHook = engine->Loop().HookIndex(render->Name());
    const double deviceBefore = platform::Graphics::DeferredSeconds();
    engine->RunFrame();
    ++frames;
    if (!before) Fail("the game asked for a scene reload");
    const double device = platform::Graphics::DeferredSeconds() - deviceBefore;
    const FrameTimes wall = Parts(engine->Loop().LastTimings(), draw, renderHook, 0);
    threadTimes = Parts(engine->Loop().LastThreadTimings(), draw, renderHook, device);
    if (watcher) watcher(stage, wall, threadTimes);
    return wall;
}

FrameTimes GameSession::Send(Command command) {
    player->pending = command;
    return Frame();
}

bool GameSession::RunWhile(const std::function<bool()>& condition, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (!condition()) return true;
        Frame();
    }
    return !condition();
}

void GameSession::WaitForDoors() {
    if (!RunWhile([&] { return player->suite && !player->suite->Ready(); }, 600))
        Fail("the doors never came to rest");
}

void GameSession::WalkThere() {
    if (player->InBed() || player->Anchored() || player->Nearby()) return;
    Send(Command::Guide);
    if (!RunWhile([&] { return player->guideQueued || (walk && walk->Guiding()); }, 6000))
        Fail("the walk never arrived");
}

Command GameSession::NextCommand() const {
    const RuzuvodPlayer& p = *player;
    if (p.stage == Stage::ChoosePlace) return bathroomRoute ? Command::Left : Command::Right;
    if (p.Sided()) return p.RightNext() ? Command::Right : Command::Left;
    return Command::Use;
}

void GameSession::Perform(int listen) {
    RuzuvodPlayer& p = *player;
    const Stage stage = p.stage;
    const int count = p.count;
    const bool wardrobe = p.WardrobeOpen();
    auto same = [&] { return p.stage == stage && p.count == count && p.WardrobeOpen() == wardrobe; };
    WaitForDoors();
    WalkThere();
    Frame();  // the step as the player sees it before acting
    if (!same()) return;  // a step that moves on by itself
    Send(NextCommand());
    if (!RunWhile([&] { return p.approach; }, 6000)) Fail("the approach never ended");
    // A new spread at the desk: the leaf is turned before the recitation begins.
    if (!RunWhile([&] { return p.Turning(); }, 6000)) Fail("the page turn never ended");
    // A recited step moves on passage by passage; after the last one the step ends.
    for (int passages = 0; p.Reciting() && passages < 100; ++passages) {
        const int line = p.line;
        RunWhile([&] { return p.Reciting() && p.line == line && !p.atEnd; }, listen);
        if (p.Reciting()) Send(Command::Use);
    }
    RunWhile([&] { return p.duration > 0 && same(); }, 6000);
    if (same()) Fail("the step did not end");
}

void GameSession::PlayTo(Stage stage, int count, bool wardrobe, int listen) {
    RuzuvodPlayer& p = *player;
    auto reached = [&] { return p.stage == stage && p.count == count && (!wardrobe || p.WardrobeOpen()); };
    while (!reached()) {
        if (p.stage > stage || (p.stage == stage && p.count > count)) Fail("the morning went past it");
        Perform(listen);
    }
}

int GameSession::Errors() const { return platform::Log::Count(platform::LogLevel::Error) - errorsBefore; }

void GameSession::Fail(const std::string& what) const {
    const RuzuvodPlayer& p = *player;
    throw std::runtime_error("The morning stalled at " + std::string(StageName(p.stage)) + " step " +
                             std::to_string(p.count) + ": " + what);
}

}  // namespace devezer::bench
