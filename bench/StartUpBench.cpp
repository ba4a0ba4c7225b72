// The start-up of the game: the engine with its headless layers and BuildGame (the apartment
// scene, the controller with its sound synthesis and its content), and the parts of it on
// their own. Each benchmark runs once per repetition; the first repetition of StartUp/Game is
// the cold start of the process (the graphics driver, the files and the fonts seen for the
// first time), the later ones a start with all of that warm.
#include <benchmark/benchmark.h>

#include <chrono>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

#include "app/Game.h"
#include "bench/GameSession.h"
#include "clothing/Dressing.h"
#include "content/StudyContent.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneLoader.h"
#include "sound/RuzuvodAudio.h"

namespace devezer::bench {
namespace {

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The whole start as the executable does it: the time to the first drawn frame, with the
// controller's creation steps each on its own.
void Game(benchmark::State& state) {
    for (auto _ : state) {
        try {
            GameSession session;
            const double begin = Now();
            session.Frame(true);
            const double first = Now() - begin;
            state.SetIterationTime(session.LayerSeconds() + session.BuildSeconds() + first);
            state.counters["layers_ms"] = session.LayerSeconds() * 1e3;
            state.counters["build_ms"] = session.BuildSeconds() * 1e3;
            state.counters["first_frame_ms"] = first * 1e3;
            const RuzuvodPlayer& player = session.Player();
            for (std::size_t i = 0; i < player.created.size() && i < player.createdSeconds.size(); ++i)
                state.counters[std::string("step ") + player.created[i] + "_ms"] = player.createdSeconds[i] * 1e3;
            state.counters["objects"] = session.GetScene().ObjectCount();
            state.counters["components"] =
                static_cast<double>(session.GetScene().FindComponents<platform::Component>(true).size());
            state.counters["stop_ms"] = session.Stop() * 1e3;
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
        }
    }
}

// The parts below run inside a started game, on a scene of their own.
template <class Part>
void InGame(benchmark::State& state, Part part) {
    try {
        GameSession session;
        for (auto _ : state) {
            platform::Scene scene("Bench");
            const double begin = Now();
            part(scene);
            state.SetIterationTime(Now() - begin);
            scene.Clear();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The apartment alone: models, textures, colliders and lights, without the game's components.
void ApartmentScene(benchmark::State& state) {
    InGame(state, [](platform::Scene& scene) {
        platform::ComponentRegistry::Unregister("RuzuvodPlayer");
        platform::ComponentRegistry::Unregister("BedroomWalk");
        platform::Log::SetEcho(false);  // the two unknown types are warned about
        platform::SceneLoader::Load(scene, SceneResource);
        platform::Log::SetEcho(true);
        RegisterSceneComponents();
    });
}

// The controller's creation alone (its sound, its content, the bath suite and the rigs), on the
// apartment loaded without it: the references the scene file gives it are kept while it loads,
// then the controller is added to the inactive player object and woken, as the loader does.
void Controller(benchmark::State& state) {
    try {
        GameSession session;
        for (auto _ : state) {
            platform::Scene scene("Bench");
            std::function<void(RuzuvodPlayer&)> refer;
            platform::ComponentRegistry::Register(
                "RuzuvodPlayer", [&refer](platform::SceneObject&, const platform::ComponentSettings& s) {
                    refer = [model = s.Transform("model"), duvet = s.Object("duvet"),
                             topThrow = s.Object("topThrow"), bedCup = s.Object("bedCup"),
                             basin = s.Object("basin"), shoes = s.Object("shoes"), sinkCup = s.Object("sinkCup"),
                             bag = s.Object("bag")](RuzuvodPlayer& p) {
                        p.model = model;
                        p.duvet = duvet;
                        p.topThrow = topThrow;
                        p.bedCup = bedCup;
                        p.basin = basin;
                        p.shoes = shoes;
                        p.sinkCup = sinkCup;
                        p.bag = bag;
                    };
                    return nullptr;
                });
            platform::SceneLoader::Load(scene, SceneResource);
            RegisterSceneComponents();
            platform::SceneObject* player = scene.Find("Player");
            if (!player || !refer) throw std::runtime_error("the apartment has no controller");
            player->SetActive(false);
            const double begin = Now();
            auto* p = player->AddComponent<RuzuvodPlayer>();
            refer(*p);
            player->SetActive(true);
            state.SetIterationTime(Now() - begin);
            scene.Clear();
        }
    } catch (const std::exception& e) {
        RegisterSceneComponents();
        state.SkipWithError(e.what());
    }
}

// The sound component alone: every clip synthesised.
void SoundSynthesis(benchmark::State& state) {
    InGame(state, [](platform::Scene& scene) { scene.CreateObject("Player")->AddComponent<RuzuvodAudio>(); });
}

// The prayers and the lessons alone.
void Content(benchmark::State& state) {
    InGame(state, [](platform::Scene&) {
        StudyContent content;
        content.LoadSiddur();
        GarmentSteps steps;
        for (int i = 0; i < Dressing::Count; ++i) {
            steps.actions.emplace_back(Dressing::Action(i));
            steps.hints.emplace_back(Dressing::Hint(i));
        }
        content.LoadLessons(false, std::move(steps));
        benchmark::DoNotOptimize(content.entries.data());
    });
}

void Register(const char* name, void (*run)(benchmark::State&), int repetitions, int iterations) {
    auto* b = benchmark::RegisterBenchmark(name, run)
                  ->Iterations(iterations)
                  ->UseManualTime()
                  ->Unit(benchmark::kMillisecond);
    if (repetitions > 1) b->Repetitions(repetitions);
}

const int registered = [] {
    Register("StartUp/Game", Game, 5, 1);
    Register("StartUp/ApartmentScene", ApartmentScene, 1, 5);
    Register("StartUp/Controller", Controller, 1, 5);
    Register("StartUp/SoundSynthesis", SoundSynthesis, 1, 5);
    Register("StartUp/Content", Content, 1, 5);
    return 0;
}();

}  // namespace
}  // namespace devezer::bench

BENCHMARK_MAIN();
