#pragma once
// Timing frames on the benchmark's own thread: each frame's processor time and heap
// allocations, reported as the median, 99th percentile and worst frame and the allocations per
// frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "tests/washing/CountAllocations.h"

namespace devezer::bench {

inline double ThreadMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec * 1e-3;
}

// Runs frame once per iteration of state and reports its figures.
template <class Frame>
void TimeFrames(benchmark::State& state, Frame&& frame) {
    std::vector<double> us;
    long allocated = 0;
    for (auto _ : state) {
        const long before = counting::allocations.load();
        const double start = ThreadMicroseconds();
        frame();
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

}  // namespace devezer::bench
