// The peak memory of the game: the resident set size of a fresh process after the start (the
// engine with its headless layers and the game built) and after 300 drawn frames from waking
// to the thanks, and after the rest of the morning played undrawn to its end. Run alone in its own
// process, so nothing measured before it counts. Sizes are in bytes (shown with binary
// prefixes), with the heap's share (bytes handed out by malloc) beside each; the time is that
// of the whole run.
#include <benchmark/benchmark.h>

#include <exception>

#include "bench/GameSession.h"
#include "controller/RuzuvodPlayer.h"

namespace devezer::bench {
namespace {

constexpr int DrawnFrames = 300;

void PeakMemory(benchmark::State& state) {
    using benchmark::Counter;
    auto bytes = [&](const char* name, double value) {
        state.counters[name] = Counter(value, Counter::kDefaults, Counter::kIs1024);
    };
    for (auto _ : state) {
        try {
            const ResidentMemory before = ResidentMemory::Read();
            GameSession session;
            const ResidentMemory started = ResidentMemory::Read();
            // Drawn frames, as the game shows them, so the renderer's targets and uploads count:
            // waking, remembering Who is here and the thanks, asked for as soon as each can be.
            RuzuvodPlayer& p = session.Player();
            for (int i = 0; i < DrawnFrames; ++i) {
                if (p.duration <= 0) p.pending = session.NextCommand();
                session.Frame(true);
            }
            const ResidentMemory drawn = ResidentMemory::Read();
            // Then the rest of the morning, undrawn, to its end: what the game's own state grows to.
            session.PlayTo(Stage::Ready);
            const ResidentMemory played = ResidentMemory::Read();
            bytes("rss_before", before.current);
            bytes("rss_started", started.current);
            bytes("peak_started", started.peak);
            bytes("heap_started", started.heap);
            bytes("rss_drawn", drawn.current);
            bytes("peak_drawn", drawn.peak);
            bytes("heap_drawn", drawn.heap);
            bytes("rss_morning", played.current);
            bytes("peak_morning", played.peak);
            bytes("heap_morning", played.heap);
            if (session.Errors() > 0) state.SkipWithError("the game logged errors");
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
        }
    }
}

BENCHMARK(PeakMemory)->Name("Memory/StartAndMorning")->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace devezer::bench

BENCHMARK_MAIN();
