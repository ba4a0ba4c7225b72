// The walk's own costs in the real apartment: the worst route search (the floor grid searched
// until its 3,300 cells are mapped, about 13,000 capsule sweeps, as when a destination cannot be
// seen from anywhere near), a doorway curve's test, the straight-line test, and the frames of a
// guided walk through the bedroom door with the walking body animated.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "bench/GameSession.h"
#include "character/BedroomWalk.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/physics/Physics.h"

namespace devezer::bench {
namespace {

using platform::Vector3;

// A start in the hall, from which the search maps every cell of the floor it can reach (the
// hall, the bedroom, the entry and the study with the bathroom doors shut), and a point out of
// reach in the middle of the bed.
constexpr Vector3 hall{-4.0f, 0.02f, 1.5f};
constexpr Vector3 unreachable{-0.05f, 0.02f, -0.7f};
constexpr Vector3 bedside{-0.866f, 0.02f, -0.542f};

// The full grid's worth of sweeps as a search makes them, 2,600 cells over the hall and the
// bedroom: from each cell one sweep toward a far end and one to each neighbour, 13,000 in all.
void FullGridSweeps(benchmark::State& state) {
    try {
        GameSession session;
        session.PlayTo(Stage::Drain);
        const platform::Scene& scene = session.GetScene();
        constexpr float unit = BedroomWalk::ApartmentPath::Unit;
        int sweeps = 0, clear = 0;
        for (auto _ : state) {
            sweeps = clear = 0;
            const platform::PhysicsBatch still(scene);
            for (int i = 0; i < 65; ++i)
                for (int j = 0; j < 40; ++j) {
                    const Vector3 cell{-6.3f + unit * i, 0.02f, -0.8f + unit * j * 0.62f};
                    clear += BedroomWalk::Clear(scene, cell, unreachable);
                    for (Vector3 step : {Vector3{unit, 0, 0}, Vector3{-unit, 0, 0}, Vector3{0, 0, unit}, Vector3{0, 0, -unit}})
                        clear += BedroomWalk::Clear(scene, cell, cell + step);
                    sweeps += 5;
                }
            benchmark::DoNotOptimize(clear);
        }
        state.counters["sweeps"] = sweeps;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void Searches(benchmark::State& state, int kind) {
    try {
        GameSession session;
        session.PlayTo(Stage::Drain);
        const platform::Scene& scene = session.GetScene();
        std::vector<Vector3> path;
        path.reserve(4096);
        for (auto _ : state) {
            path.clear();
            if (kind == 0) {
                BedroomWalk::ApartmentPath::Find(scene, hall, unreachable, path);
            } else if (kind == 1) {
                BedroomWalk::PassagePath curve;
                benchmark::DoNotOptimize(curve.Plot(scene, {-0.96f, 0.02f, -0.47f}, {-5.1f, 0.02f, -0.055f}));
            } else {
                benchmark::DoNotOptimize(BedroomWalk::Clear(scene, bedside, {-1.66f, 0.02f, -0.336f}));
            }
            benchmark::DoNotOptimize(path.data());
        }

        if (kind == 0 && !path.empty()) state.SkipWithError("the search found a way to a point in the bed");
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The frames of the guided walk from the washstand to the wardrobe: through the bedroom door on
// its curve, with the shortcut sweeps, the body's step machine, feet, legs and arms.
void GuidedWalk(benchmark::State& state) {
    try {
        GameSession session;
        session.PlayTo(Stage::CheckClothes);
        RuzuvodPlayer& p = session.Player();
        const BedroomWalk* walk = p.walk.Get();
        double worst = 0, sum = 0;
        int frames = 0;
        for (auto _ : state) {
            if (frames == 0) p.pending = Command::Guide;
            const FrameTimes t = session.Frame();
            state.SetIterationTime(t.update + t.late);
            sum += t.update + t.late;
            worst = std::max(worst, t.update + t.late);
            ++frames;
            if (frames > 2 && !walk->Guiding()) {
                state.SkipWithError(("the walk ended after " + std::to_string(frames) + " frames").c_str());
                break;
            }
        }
        state.counters["worst_us"] = worst * 1e6;
        state.counters["mean_us"] = sum * 1e6 / std::max(frames, 1);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

const int registered = [] {
    benchmark::RegisterBenchmark("Walk/WorstRouteSearch", [](benchmark::State& s) { Searches(s, 0); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Walk/ThirteenThousandSweeps", FullGridSweeps)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Walk/DoorwayCurveTest", [](benchmark::State& s) { Searches(s, 1); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Walk/StraightLineTest", [](benchmark::State& s) { Searches(s, 2); })
        ->Unit(benchmark::kMicrosecond);
    // The walk lasts about four seconds; its first 200 frames.
    benchmark::RegisterBenchmark("Walk/GuidedFrame", GuidedWalk)->Iterations(200)->UseManualTime()->Unit(
        benchmark::kMicrosecond);
    return 0;
}();

}  // namespace
}  // namespace devezer::bench

BENCHMARK_MAIN();
