// The hall bay's curtains: their fixed breeze step and its catch-up, the cotton chains held at the
// holdback, the soft limits of what is uploaded, and the rail put on the bay window (or left off).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "clothing/Curtains.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/io/Resources.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"

namespace devezer {
namespace {

using platform::Vector3;

float Dynamics() { return platform::Shader::GetGlobalFloat("_CurtainDynamics"); }

struct Bay {
    platform::Scene scene;
    platform::SceneObject* host = scene.CreateObject("Apartment indirect lighting");
    std::unique_ptr<platform::Mesh> frame = std::make_unique<platform::Mesh>("frame");
    platform::SceneObject* window = nullptr;
    platform::SceneObject* voile = nullptr;

    // The bay window's frame as the scene has it (x -5.34..-4.06, y 0.595..2.30, z 3.63..3.805),
    // moved by shift, and the plain voile before it.
    explicit Bay(Vector3 shift = {}, bool withVoile = true) {
        platform::Resources::SetRoots({DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
        frame->SetVertices(std::vector<Vector3>{Vector3{-5.34f, 0.595f, 3.63f} + shift, Vector3{-4.06f, 2.30f, 3.805f} + shift,
                                                Vector3{-4.06f, 0.595f, 3.63f} + shift});
        frame->SetTriangles(std::vector<int>{0, 1, 2}, 0);
        frame->RecalculateBounds();
        window = scene.CreateObject("SittingRoomWindow");
        window->AddComponent<platform::MeshFilter>()->SetMesh(frame.get());
        window->AddComponent<platform::MeshRenderer>();
        if (withVoile) {
            voile = scene.CreateObject("Voile");
            voile->AddComponent<platform::MeshRenderer>();
        }
        platform::Shader::SetGlobalFloat("_CurtainDynamics", 0);
        platform::Log::Clear();
    }
    Curtains* Install() { return Curtains::Install(host->GetTransform(), [] { return 1.0f / 60; }); }
};

TEST(Curtains, StepAt120HzWithAtMost82msOfCatchUp) {
    platform::Scene scene;
    platform::Shader::SetGlobalFloat("_CurtainDynamics", 0);
    Curtains* c = scene.CreateObject("rail")->AddComponent<Curtains>();
    // A frame under 1/120 s with nothing stored runs no step and uploads nothing.
    EXPECT_EQ(c->Advance(0.005f), 0);
    EXPECT_EQ(Dynamics(), 0);
    EXPECT_NEAR(c->Remaining(), 0.005f, 1e-6f);
    // Together with the 5 ms kept, the next 5 ms make one step.
    EXPECT_EQ(c->Advance(0.005f), 1);
    EXPECT_EQ(Dynamics(), 1);
    EXPECT_NEAR(c->Remaining(), 0.010f - 1.0f / 120, 1e-6f);

    Curtains* d = scene.CreateObject("rail")->AddComponent<Curtains>();
    // A 0.2 s frame counts 0.082 s: 9 steps of 1/120 s, and 0.082 - 0.075 s kept.
    EXPECT_EQ(d->Advance(0.2f), 9);
    EXPECT_NEAR(d->Phase(), 9.0f / 120, 1e-6f);
    EXPECT_NEAR(d->Remaining(), 0.007f, 1e-5f);
}

TEST(Curtains, CottonHangsStillAtTheHoldbackAndItsStrainStartsAgainThere) {
    platform::Scene scene;
    Curtains* c = scene.CreateObject("rail")->AddComponent<Curtains>();
    for (int i = 0; i < 1200; ++i) c->Tick();  // ten seconds of breeze
    c->Upload();
    for (int chain = 0; chain < 8; ++chain) {
        EXPECT_EQ(c->Offset(chain, 0).x, 0) << chain;  // every chain hangs on the rail
        EXPECT_EQ(c->Displacement(chain, 0).y, 0) << chain;
    }
    for (int chain = 4; chain < 8; ++chain) {
        EXPECT_EQ(c->Offset(chain, 12).x, 0) << chain;
        EXPECT_EQ(c->Offset(chain, 12).y, 0) << chain;
        EXPECT_NE(c->Offset(chain, 17).x, 0) << chain;  // but swings below it
        EXPECT_EQ(c->Displacement(chain, 12).y, 0) << chain;
        // Nodes 11 to 13 are tapered to nothing (|n - 12| - 1 <= 0); node 14's strain is its own
        // step from node 13 alone, C = 6.656805 times the taper smooth(0.42) x 0.504.
        const platform::Vector4 d = c->Displacement(chain, 14);
        const float w = platform::Smooth01(0.42f) * 0.504f;
        EXPECT_NEAR(d.y, w * 6.656805f * (d.x * d.x + d.z * d.z), 1e-9f) << chain;
        EXPECT_GT(c->Displacement(chain, 10).y, 0) << chain;  // above it the sum runs from the rail
    }
}

TEST(Curtains, TheBreezeBillowsTheVoileIntoTheRoomWithinItsSoftLimits) {
    platform::Scene scene;
    Curtains* c = scene.CreateObject("rail")->AddComponent<Curtains>();
    float billow = 0;
    for (int i = 0; i < 2400; ++i) {
        c->Tick();
        if (i % 10) continue;
        c->Upload();
        for (int chain = 0; chain < 8; ++chain)
            for (int n = 1; n <= 18; ++n) {
                const platform::Vector4 d = c->Displacement(chain, n);
                const float push = chain < 4 ? d.x : d.z, sway = chain < 4 ? d.z : d.x;
                // The breeze's push comes out negative (into the room, away from the cotton's
                // side wall), held within the voile's 19 mm and the cotton's 11 mm; a swing
                // back within 6 mm; the sway within 14 mm.
                EXPECT_GT(push, chain < 4 ? -0.019f : -0.011f);
                EXPECT_LT(push, 0.006f);
                EXPECT_LT(std::abs(sway), 0.014f);
                if (chain == 1 && n == 18) billow += push;
            }
    }
    EXPECT_LT(billow / 240, -0.002f);  // the hem of the first voile's second chain rides out on average
}

TEST(Curtains, TheRailTakesTheBayWindowsPlace) {
    Bay bay;
    Curtains* curtains = bay.Install();
    ASSERT_NE(curtains, nullptr);
    EXPECT_TRUE(platform::Log::Entries().empty());
    platform::Transform& rail = curtains->GetTransform();
    EXPECT_EQ(rail.Parent(), &bay.host->GetTransform());
    platform::Transform* joinery = rail.Find("BayJoinery");
    ASSERT_NE(joinery, nullptr);
    EXPECT_FALSE(joinery->Owner().ActiveSelf());
    EXPECT_EQ(bay.window->GetComponent<platform::MeshFilter>()->GetMesh(),
              joinery->Owner().GetComponent<platform::MeshFilter>()->GetMesh());
    EXPECT_FALSE(bay.voile->GetComponent<platform::MeshRenderer>()->Enabled());
    const char* panels[] = {"VoileWest", "VoileEast", "CottonWest", "CottonEast"};
    for (int p = 0; p < 4; ++p) {
        platform::Transform* panel = rail.Find(panels[p]);
        ASSERT_NE(panel, nullptr) << panels[p];
        auto* r = panel->Owner().GetComponent<platform::MeshRenderer>();
        EXPECT_EQ(r->SharedMaterial(), curtains->Linen(p));
        EXPECT_EQ(r->ShadowCasting(), platform::ShadowCastingMode::Off);
        EXPECT_EQ(curtains->Linen(p)->GetFloat("_Panel"), p);
        EXPECT_NE(curtains->Linen(p)->GetTexture("_Fibre"), nullptr);
        EXPECT_NE(curtains->Linen(p)->GetTexture("_Relief"), nullptr);
        // Every panel vertex knows its place on its two chains.
        const platform::Mesh* mesh = panel->Owner().GetComponent<platform::MeshFilter>()->GetMesh();
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->UVDimension(1), 2) << panels[p];
    }
    // The pre-run breeze is uploaded: 264 steps, 2.2 s.
    EXPECT_NEAR(curtains->Phase(), 2.2f, 1e-4f);
    EXPECT_EQ(Dynamics(), 1);
    bay.scene.DestroyImmediate(&rail.Owner());
    EXPECT_EQ(Dynamics(), 0);
}

TEST(Curtains, AMissingPieceOrARailAwayFromTheWindowLeavesThePlainWindow) {
    {
        Bay bay({}, false);  // no plain voile: nothing happens, nothing is said
        EXPECT_EQ(bay.Install(), nullptr);
        EXPECT_TRUE(platform::Log::Entries().empty());
        EXPECT_EQ(bay.window->GetComponent<platform::MeshFilter>()->GetMesh(), bay.frame.get());
        EXPECT_EQ(bay.host->GetTransform().ChildCount(), 0);
    }
    {
        Bay bay({0, 0, 0.25f});  // the window's centre 0.25 m from the joinery's
        EXPECT_EQ(bay.Install(), nullptr);
        const auto entries = platform::Log::Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].level, platform::LogLevel::Warning);
        EXPECT_EQ(entries[0].message, "Curtain rail and bay window have different origins.");
        EXPECT_EQ(bay.window->GetComponent<platform::MeshFilter>()->GetMesh(), bay.frame.get());
        EXPECT_TRUE(bay.voile->GetComponent<platform::MeshRenderer>()->Enabled());
        bay.scene.EndFrame();
        EXPECT_EQ(bay.host->GetTransform().ChildCount(), 0);
        EXPECT_EQ(Dynamics(), 0);
    }
}

}  // namespace
}  // namespace devezer
