// The garment card's study picture on the OpenGL ES device, without the game around it:
//   Studio/Make       making the studio when the change begins: the six meshes read and sent to
//                     the device, the material and the picture, and the landmark table drawn and
//                     read back once;
//   Studio/StepStart  the picture of a new step at its start, with its seam map traced and read
//                     back (once per step);
//   Studio/Moving     the picture drawn again as the action's progress moves;
//   Studio/Unchanged  a frame in which nothing changed (nothing is drawn).
// Each reports the wall time of the call on the frame's thread, the device's work included
// (the read-backs wait for it).
#include <benchmark/benchmark.h>

#include <memory>

#include "clothing/GarmentStudio.h"
#include "platform/io/Resources.h"
#include "platform/render/Graphics.h"
#include "platform/render/gles/GlesBackend.h"

namespace devezer::bench {
namespace {

struct Device {
    Device() {
        platform::Resources::SetRoots({DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
        platform::Graphics::Start(platform::CreateGlesBackend({.window = nullptr, .width = 64, .height = 48}));
    }
    ~Device() { platform::Graphics::Stop(); }
};

void Make(benchmark::State& state) {
    const Device device;
    for (auto _ : state) {
        auto studio = std::make_unique<GarmentStudio>();
        benchmark::DoNotOptimize(studio.get());
    }
}

void StepStart(benchmark::State& state) {
    const Device device;
    GarmentStudio studio;
    int step = 0;
    for (auto _ : state) studio.Render(step++ % 15, 0, false);
}

void Moving(benchmark::State& state) {
    const Device device;
    GarmentStudio studio;
    int frame = 0;
    for (auto _ : state) studio.Render(7, static_cast<float>(1 + frame++ % 90) / 90, false);
}

void Unchanged(benchmark::State& state) {
    const Device device;
    GarmentStudio studio;
    studio.Render(7, 0.5f, false);
    for (auto _ : state) studio.Render(7, 0.5f, false);
}

}  // namespace

BENCHMARK(Make)->Name("Studio/Make")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(StepStart)->Name("Studio/StepStart")->Unit(benchmark::kMicrosecond);
BENCHMARK(Moving)->Name("Studio/Moving")->Unit(benchmark::kMicrosecond);
BENCHMARK(Unchanged)->Name("Studio/Unchanged")->Unit(benchmark::kMicrosecond);

}  // namespace devezer::bench

BENCHMARK_MAIN();
