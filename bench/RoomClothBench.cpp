// The cloth of the rooms that moves every frame of the morning, alone on this thread:
//   Curtains/Frame     a 1/60 s frame of the hall bay's curtains: two breeze steps of the eight
//                      node chains and the upload of their 152 displacements;
//   Curtains/CatchUp   a long frame, the 0.082 s it may catch up: nine steps and the upload.
// Each reports the thread's processor time per frame (median, 99th percentile, worst) and the
// heap allocations per frame.
#include <benchmark/benchmark.h>

#include "bench/ThreadFrames.h"
#include "clothing/Curtains.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace devezer::bench {
namespace {

void Sway(benchmark::State& state, float frame) {
    platform::Scene scene;
    Curtains* curtains = scene.CreateObject("CurtainRail")->AddComponent<Curtains>();
    for (int i = 0; i < 30; ++i) curtains->Advance(frame);  // the global array has its room
    TimeFrames(state, [&] { curtains->Advance(frame); });
}

}  // namespace
}  // namespace devezer::bench

int main(int argc, char** argv) {
    using namespace devezer::bench;
    benchmark::RegisterBenchmark("Curtains/Frame", [](benchmark::State& s) { Sway(s, 1.0f / 60); })
        ->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Curtains/CatchUp", [](benchmark::State& s) { Sway(s, 0.2f); })
        ->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
