// The cloth of the rooms that moves every frame of the morning, alone on this thread:
//   Curtains/Frame     a 1/60 s frame of the hall bay's curtains: two breeze steps of the eight
//                      node chains and the upload of their 152 displacements;
//   Curtains/CatchUp   a long frame, the 0.082 s it may catch up: nine steps and the upload.
// Each reports the thread's processor time per frame (median, 99th percentile, worst) and the
// heap allocations per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "clothing/Curtains.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "tests/washing/CountAllocations.h"

namespace devezer::bench {
namespace {

double ThreadMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec * 1e-3;
}

void Sway(benchmark::State& state, float frame) {
    platform::Scene scene;
    Curtains* curtains = scene.CreateObject("CurtainRail")->AddComponent<Curtains>();
    for (int i = 0; i < 30; ++i) curtains->Advance(frame);  // the global array has its room
    std::vector<double> us;
    long allocated = 0;
    for (auto _ : state) {
        const long before = counting::allocations.load();
        const double start = ThreadMicroseconds();
        curtains->Advance(frame);
        const double spent = ThreadMicroseconds() - start;
        allocated += counting::allocations.load() - before;
        state.SetIterationTime(spent * 1e-6);
        us.push_back(spent);
    }
    std::sort(us.begin(), us.end());
    auto at = [&](double q) { return us.empty() ? 0.0 : us[static_cast<std::size_t>(q * (us.size() - 1))]; };
    state.counters["p50_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["worst_us"] = us.empty() ? 0 : us.back();
    state.counters["allocs_per_frame"] = us.empty() ? 0 : static_cast<double>(allocated) / us.size();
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
