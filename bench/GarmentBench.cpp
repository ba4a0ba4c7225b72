// The fitted garments of the walking body alone: two sleeves and two trouser legs refitted to a
// walking pose every frame, as a dressing frame asks of them.
//   Garments/Frame    the after-frame update on the frame's thread: preparing the four panels,
//                     scheduling their jobs, waiting for them and publishing (the jobs' own work
//                     runs on the worker threads);
//   Garments/OneJob   the four panels fitted on this thread, one after another: the whole work;
//   Garments/Imprint  a frame of sliding off the bed: the thighs lie on the mattress, both legs
//                     are refitted on this thread and pressed into it, the imprint is spread and
//                     written, then the after-frame update as in Garments/Frame.
// Each reports the thread's processor time per frame (median, 99th percentile, worst) and the
// heap allocations per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "bench/ThreadFrames.h"
#include "clothing/SeatPadding.h"
#include "clothing/Tailoring.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/io/Resources.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/null/NullBackend.h"

namespace devezer::bench {
namespace {

using platform::Quaternion;
using platform::Transform;

// The mattress top under the thighs: linen vertices every 20 mm at 0.59 m.
std::unique_ptr<SeatPadding> Mattress(platform::Scene& scene, platform::Mesh& mesh, platform::Material& linen) {
    platform::SceneObject* furnishings = scene.CreateObject("Revu furnishings");
    platform::SceneObject* bed = scene.CreateObject("TurnedBed", &furnishings->GetTransform());
    std::vector<platform::Vector3> top;
    std::vector<int> points;
    for (int i = 0; i <= 45; ++i)
        for (int k = 0; k <= 60; ++k) {
            points.insert(points.end(), 3, static_cast<int>(top.size()));
            top.push_back({-0.5f + 0.02f * i, 0.59f, -1.1f + 0.02f * k});
        }
    mesh.SetVertices(top);
    mesh.SetTriangles(points, 0);
    bed->AddComponent<platform::MeshFilter>()->SetMesh(&mesh);
    bed->AddComponent<platform::MeshRenderer>()->SetSharedMaterial(&linen);
    return std::make_unique<SeatPadding>(scene, platform::Vector3{5, 0.68f, 5});
}

void Fitting(benchmark::State& state, bool oneJob, bool imprint = false) {
    platform::Graphics::Start(std::make_unique<platform::NullBackend>());
    platform::Resources::SetRoots({DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
    {
        platform::Scene scene;
        Transform& hips = scene.CreateObject("Hips")->GetTransform();
        hips.SetLocalRotation(Quaternion::Euler(-90, 0, 0));
        Transform& spine = scene.CreateObject("Spine", &hips)->GetTransform();
        Transform *arm[2], *fore[2], *thigh[2], *shin[2];
        for (int i = 0; i < 2; ++i) {
            const float s = i == 0 ? 1.0f : -1.0f;
            const std::string side = i == 0 ? "Right" : "Left";
            arm[i] = &scene.CreateObject(side + "Arm", &spine)->GetTransform();
            arm[i]->SetLocalPosition({0.19f * s, 0, 0.46f});
            fore[i] = &scene.CreateObject(side + "Forearm", arm[i])->GetTransform();
            fore[i]->SetLocalPosition({0, 0, -0.29f});
            scene.CreateObject("Sleeve" + side, arm[i])->AddComponent<platform::MeshRenderer>();
            thigh[i] = &scene.CreateObject("Thigh", &hips)->GetTransform();
            thigh[i]->SetLocalPosition({0.095f * s, 0, 0});
            thigh[i]->Owner().AddComponent<platform::MeshRenderer>();
            shin[i] = &scene.CreateObject("Shin", thigh[i])->GetTransform();
            shin[i]->SetLocalPosition({0, 0, -0.421f});
        }
        platform::Mesh top("bed");
        platform::Material linen(nullptr, "linen");
        std::unique_ptr<SeatPadding> pad;
        if (imprint) {
            pad = Mattress(scene, top, linen);
            hips.SetPosition({0, 0.66f, -0.5f});
        }
        Tailoring* garments = Tailoring::Fit(spine, true);
        garments->SetInline(oneJob);
        int frame = 0;
        auto step = [&] {
            const float w = 0.11f * static_cast<float>(frame++);
            for (int i = 0; i < 2; ++i) {
                const float s = i == 0 ? 1.0f : -1.0f;
                arm[i]->SetLocalRotation(Quaternion::Euler(25 * std::sin(w) * s, 0, -8 * s));
                fore[i]->SetLocalRotation(Quaternion::Euler(-30 - 20 * std::sin(w), 0, 0));
                thigh[i]->SetLocalRotation(Quaternion::Euler((imprint ? 90 : 0) - 20 * std::sin(w) * s, 0, 0));
                shin[i]->SetLocalRotation(Quaternion::Euler((imprint ? -90 : 0) + 35 + 25 * std::sin(w + 1), 0, 0));
            }
            if (pad) garments->Sit(*pad, 0.3f);
            platform::Time::Current().Advance(1 / 60.0);
            scene.RunPhase(platform::Phase::Update);
            scene.RunPhase(platform::Phase::LateUpdate);
        };
        for (int i = 0; i < 30; ++i) step();  // every list and mesh has its room
        TimeFrames(state, step);
    }
    platform::Graphics::Stop();
}

}  // namespace
}  // namespace devezer::bench

int main(int argc, char** argv) {
    using namespace devezer::bench;
    benchmark::RegisterBenchmark("Garments/Frame", [](benchmark::State& s) { Fitting(s, false); })
        ->Iterations(600)->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Garments/OneJob", [](benchmark::State& s) { Fitting(s, true); })
        ->Iterations(600)->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Garments/Imprint", [](benchmark::State& s) { Fitting(s, false, true); })
        ->Iterations(600)->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
