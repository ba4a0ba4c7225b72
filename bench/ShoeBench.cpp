// The laced shoes alone: both legs' shoes followed every frame as the walking body asks of them.
//   Shoes/PuttingOn   the right shoe's step from start to end, over and over (2.52 s a step): the
//                     upper opening and closing, the sock refitted, the laces spread and drawn back;
//   Shoes/Tying       the left shoe's lacing step (6.32 s): the laces re-posed every frame;
//   Shoes/Walking     both shoes tied on walking feet: the bows swing every frame.
// Each reports the thread's processor time per frame (median, 99th percentile, worst) and the
// heap allocations per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "clothing/DerbyPair.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/io/Resources.h"
#include "platform/render/Graphics.h"
#include "platform/render/Renderer.h"
#include "platform/render/null/NullBackend.h"
#include "platform/scene/SceneLoader.h"
#include "tests/washing/CountAllocations.h"

namespace devezer::bench {
namespace {

using platform::Quaternion;
using platform::Transform;
using platform::Vector3;

double ThreadMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec * 1e-3;
}

enum class Moment { PuttingOn, Tying, Walking };

void Follow(benchmark::State& state, Moment moment) {
    platform::Graphics::Start(std::make_unique<platform::NullBackend>());
    platform::Resources::SetRoots({DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
    {
        platform::Scene scene;
        platform::SceneObject* plain = scene.CreateObject("Shoes");
        DerbyPair* pair = DerbyPair::Make(plain, {-1.66f, 0, -0.336f});
        if (!pair) {
            state.SkipWithError("no laced shoes (the model \"Derby\" or its lacing book is missing)");
            platform::Graphics::Stop();
            return;
        }
        // Two ankles with the walking body's sock on each.
        std::shared_ptr<platform::Model> outfit = platform::Model::Load("WalkingOutfit");
        platform::SceneObject* knit = outfit ? outfit->Find("Sock") : nullptr;
        Transform* ankle[2];
        platform::MeshFilter* sock[2] = {nullptr, nullptr};
        for (int i = 0; i < 2; ++i) {
            ankle[i] = &scene.CreateObject("Ankle")->GetTransform();
            if (knit) {
                platform::SceneObject* s = scene.Instantiate(*knit, ankle[i], false);
                sock[i] = s->GetComponent<platform::MeshFilter>();
            }
        }
        const float duration = moment == Moment::Tying ? 6.32f : 2.52f;
        const int step = moment == Moment::Tying ? 2 : 0;
        const int completed = moment == Moment::Walking ? 4 : step;
        int frame = 0;
        auto next = [&] {
            const float seconds = static_cast<float>(frame++) / 60;
            const float t = moment == Moment::Walking ? 0 : std::fmod(seconds, duration) / duration;
            const float cycle = std::fmod(seconds * 0.9f, 1.0f);
            for (int i = 0; i < 2; ++i) {
                const float s = i == 0 ? 1.0f : -1.0f;
                const Vector3 foot{-1.66f - 0.095f * s,
                                   0.104f + 0.04f * std::sin(6.2832f * cycle + 3.1416f * i),
                                   -0.336f - 0.2f * std::sin(6.2832f * cycle + 3.1416f * i)};
                ankle[i]->SetPositionAndRotation(foot, Quaternion::Euler(-90, 180, 0));
                pair->Follow(*ankle[i], sock[i], i == 0 ? 1 : -1, completed, step, t,
                             moment == Moment::Walking ? 1.0f : 0.0f, cycle, false);
            }
            platform::Time::Current().Advance(1 / 60.0);
            scene.RunPhase(platform::Phase::Update);
            scene.RunPhase(platform::Phase::LateUpdate);
        };
        for (int i = 0; i < 400; ++i) next();  // every list and mesh has its room
        std::vector<double> us;
        us.reserve(static_cast<std::size_t>(state.max_iterations));
        long allocated = 0;
        for (auto _ : state) {
            const long before = counting::allocations.load();
            const double start = ThreadMicroseconds();
            next();
            const double spent = ThreadMicroseconds() - start;
            allocated += counting::allocations.load() - before;
            state.SetIterationTime(spent * 1e-6);
            us.push_back(spent);
        }
        std::sort(us.begin(), us.end());
        auto at = [&](double q) {
            return us.empty() ? 0.0 : us[static_cast<std::size_t>(q * (us.size() - 1))];
        };
        state.counters["p50_us"] = at(0.5);
        state.counters["p99_us"] = at(0.99);
        state.counters["worst_us"] = us.empty() ? 0 : us.back();
        state.counters["allocs_per_frame"] = us.empty() ? 0 : static_cast<double>(allocated) / us.size();
    }
    platform::Graphics::Stop();
}

}  // namespace
}  // namespace devezer::bench

int main(int argc, char** argv) {
    using namespace devezer::bench;
    benchmark::RegisterBenchmark("Shoes/PuttingOn", [](benchmark::State& s) { Follow(s, Moment::PuttingOn); })
        ->Iterations(1200)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Shoes/Tying", [](benchmark::State& s) { Follow(s, Moment::Tying); })
        ->Iterations(1200)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Shoes/Walking", [](benchmark::State& s) { Follow(s, Moment::Walking); })
        ->Iterations(1200)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
