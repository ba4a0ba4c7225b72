// The frame cost of the washing water on one core: a whole pour rebuilt frame by frame at 60
// frames a second, over the bedside basin and over the sink china (the heaviest run-off, with
// both sides' sheets and deflected drops), and a tilted cup's water with its crest rebuilt every
// frame. Each iteration is one frame; the counters give the median, the 99th percentile and the
// worst frame in microseconds, the most vertices of a frame, and the heap allocations per frame
// once the first pour has given every list its room (there should be none).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/render/Graphics.h"
#include "platform/render/null/NullBackend.h"
#include "tests/washing/CountAllocations.h"
#include "tests/washing/PourFixture.h"
#include "washing/CupFlight.h"
#include "washing/WashingWater.h"
#include "washing/WaterSection.h"

namespace devezer::bench {
namespace {

using platform::Vector3;

// The calling thread's processor time in microseconds: a frame's own cost, not the time other
// processes of a busy machine take from it.
double ThreadMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec * 1e-3;
}

constexpr float frame = 1.0f / 60;

struct Figures {
    std::vector<double> us;
    long allocated = 0;
    int frames = 0, vertices = 0;
    void Report(benchmark::State& state) {
        std::sort(us.begin(), us.end());
        auto at = [&](double q) { return us.empty() ? 0.0 : us[static_cast<std::size_t>(q * (us.size() - 1))]; };
        state.counters["p50_us"] = at(0.5);
        state.counters["p99_us"] = at(0.99);
        state.counters["worst_us"] = us.empty() ? 0 : us.back();
        state.counters["vertices"] = vertices;
        state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocated) / frames : 0;
    }
};

// Pours frame by frame; seated over the basin, else standing over the sink.
void Pour(benchmark::State& state, bool seated) {
    platform::Graphics::Start(std::make_unique<platform::NullBackend>());
    {
        platform::Scene scene;
        WashingWater* water = scene.CreateObject("Moving water")->AddComponent<WashingWater>();
        water->Initialize(nullptr);
        water->SetReceiver(fixture::basinAt);
        const fixture::Pour pour(0.04f);
        if (!seated) water->GetTransform().SetPosition(WashingWater::waste + Vector3{0.04f, 0.27f, 0} - pour.Aim(0.5f));
        CupFlight flight;
        const int index = 3;
        flight.Prepare(pour, index, pour);
        WaterSection& basin = water->Section(true);
        auto step = [&](float p) {
            const PalmContact::Contact hand = pour.ContactAt(p);
            const float floor = fixture::PoolHeight(basin, water->Collected(), index);
            const WashingWater::Lip lip = fixture::Pour::CupLip(platform::Clamp01((p - CupFlight::Opens) / 0.33f));
            water->StreamFrom(index, p, floor, seated, hand, lip, flight, flight.HandTime(index, p, hand.centre.y));
        };
        // One pour untimed, so that every list and the mesh have their room.
        for (float e = 0; e < CupFlight::Duration; e += frame) step(e / CupFlight::Duration);
        Figures f;
        float elapsed = 0;
        for (auto _ : state) {
            const long before = counting::allocations.load();
            const double start = ThreadMicroseconds();
            step(elapsed / CupFlight::Duration);
            const double us = ThreadMicroseconds() - start;
            f.allocated += counting::allocations.load() - before;
            state.SetIterationTime(us * 1e-6);
            f.us.push_back(us);
            f.vertices = std::max(f.vertices, static_cast<int>(water->Points().size()));
            ++f.frames;
            elapsed += frame;
            if (elapsed >= CupFlight::Duration) elapsed = 0;
        }
        f.Report(state);
    }
    platform::Graphics::Stop();
}

// A cup tipping through its pour with the crest over its lip, rebuilt every frame.
void TippingCup(benchmark::State& state) {
    platform::Graphics::Start(std::make_unique<platform::NullBackend>());
    {
        platform::Scene scene;
        platform::Transform& cup = scene.CreateObject("Cup")->GetTransform();
        platform::Transform& surface = scene.CreateObject("Water level")->GetTransform();
        WaterSection water(false);
        Figures f;
        int n = 0;
        for (auto _ : state) {
            const float u = static_cast<float>(n++ % 30) / 30;
            cup.SetLocalRotation(platform::Quaternion::AngleAxis(-fixture::LeanDegrees(u), {1, 0, 0}));
            const long before = counting::allocations.load();
            const double start = ThreadMicroseconds();
            water.Fill(surface, cup, WaterSection::Full - (2 + u) * WaterSection::Portion, platform::Quaternion::Identity(),
                       0.2f + 0.6f * u);
            const double us = ThreadMicroseconds() - start;
            f.allocated += counting::allocations.load() - before;
            state.SetIterationTime(us * 1e-6);
            f.us.push_back(us);
            ++f.frames;
        }
        f.vertices = WaterSection::Vertices;
        f.Report(state);
    }
    platform::Graphics::Stop();
}

const int registered = [] {
    benchmark::RegisterBenchmark("Water/BedsidePour", [](benchmark::State& s) { Pour(s, true); })
        ->Iterations(88 * 4)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Water/SinkPour", [](benchmark::State& s) { Pour(s, false); })
        ->Iterations(88 * 4)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Water/TippingCup", TippingCup)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);
    return 0;
}();

}  // namespace
}  // namespace devezer::bench

BENCHMARK_MAIN();
