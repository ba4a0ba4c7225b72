// The water component's lifetime and queries (the registry behind HasJet, publication, the
// stream reset), its film history, and the primitives and surfaces every water mode builds on.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/core/Scene.h"
#include "platform/io/Resources.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/null/NullBackend.h"
#include "washing/WashingWater.h"

namespace devezer {
namespace {

using platform::Vector3;

class WaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Graphics::Start(std::make_unique<platform::NullBackend>());
        platform::Resources::SetRoots({DEVEZER_ASSETS_DIR});
        platform::Shader::ClearCache();
    }
    void TearDown() override {
        scene.Clear();
        platform::Graphics::Stop();
    }
    WashingWater* Make(const char* name = "Moving water") {
        WashingWater* w = scene.CreateObject(name)->AddComponent<WashingWater>();
        w->Initialize(nullptr);
        return w;
    }
    platform::Scene scene;
};

TEST_F(WaterTest, InitialisedWaterIsHiddenRegisteredAndDrawnWithClearWater) {
    WashingWater* w = Make();
    ASSERT_NE(w->Water(), nullptr);
    EXPECT_EQ(w->Water()->GetShader()->Path(), "ClearWater");
    EXPECT_EQ(w->GetMesh()->GetName(), "Pour and splash");
    EXPECT_TRUE(w->GetMesh()->IsDynamic());
    EXPECT_FALSE(w->Flowing());
    EXPECT_EQ(w->Surface()->ShadowCasting(), platform::ShadowCastingMode::Off);
    EXPECT_FALSE(WashingWater::HasJet());
    // Without the shader the given material is copied; without either there is none.
    platform::Resources::SetRoots({});
    platform::Shader::ClearCache();
    auto given = platform::Material::Create("Engine/Unlit", "wave");
    WashingWater* other = scene.CreateObject("Faucet stream")->AddComponent<WashingWater>();
    EXPECT_EQ(other->Initialize(given.get())->GetName(), "Clear water");
    EXPECT_EQ(other->Water()->GetShader(), given->GetShader());
}

// Only a shown stream counts: the first vertex of a live, flowing component's lists has code 1.
TEST_F(WaterTest, HasJetOnlyWhenAShownStreamComesFirst) {
    WashingWater* w = Make();
    struct Case {
        const char* what;
        int first;  // 1 ring, 2 drop, 4 film
        bool published, active, enabled, expect;
    };
    const Case cases[] = {
        {"a stream ring first", 1, true, true, true, true},
        {"a drop first", 2, true, true, true, false},
        {"a film first", 4, true, true, true, false},
        {"hidden", 1, false, true, true, false},
        {"inactive object", 1, true, false, true, false},
        {"disabled component", 1, true, true, false, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(w->StartJet(0, 0.1f));
        if (c.first == 1) w->Ring({0, 1, 0}, {0, -1, 0}, 0.004f, false, false, 0, 1, 0, 0);
        if (c.first == 2) w->Bead({0, 1, 0}, {0, -1, 0}, 0.002f, 0);
        if (c.first == 4) w->Film({0, 1, 0}, {0, 0, 1}, {1, 0, 0}, 0.01f, 0.001f, 0.5f, 0.1f, false);
        w->Ring({0, 0.9f, 0}, {0, -1, 0}, 0.004f, false, false, 0, 1, 0, 0);
        w->Hide();
        if (c.published) w->Publish();
        w->Owner().SetActive(c.active);
        w->SetEnabled(c.enabled);
        EXPECT_EQ(WashingWater::HasJet(), c.expect) << c.what;
        w->Owner().SetActive(true);
        w->SetEnabled(true);
    }
    // A destroyed component leaves the registry.
    scene.DestroyImmediate(&w->Owner());
    EXPECT_FALSE(WashingWater::HasJet());
}

TEST_F(WaterTest, PublishShowsTheListsAndAnEmptyRebuildKeepsTheLastSurface) {
    WashingWater* w = Make();
    ASSERT_TRUE(w->StartJet(3, 0.2f));
    w->Ring({0, 1, 0}, {0, -1, 0}, 0.004f, false, false, 0, 1, 0, 0);
    w->Ring({0, 0.98f, 0}, {0, -1, 0}, 0.004f, true, false, 0, 1, 0, 0);
    w->Publish();
    EXPECT_TRUE(w->Flowing());
    const platform::Mesh& m = *w->GetMesh();
    EXPECT_EQ(m.VertexCount(), 28);
    EXPECT_EQ(m.IndexCount(), 14 * 6);
    EXPECT_EQ(m.UVDimension(3), 2);
    EXPECT_EQ(m.UVs(3)[0].x, 1);
    EXPECT_FLOAT_EQ(m.UVs(3)[0].y, 0.004f);
    EXPECT_EQ(m.GetIndexFormat(), platform::IndexFormat::UInt16);
    ASSERT_TRUE(w->StartJet(3, 0.21f));
    w->Publish();
    EXPECT_TRUE(w->Flowing());
    EXPECT_EQ(m.VertexCount(), 28);
    w->Hide();
    w->Publish();
    EXPECT_FALSE(w->Flowing());
}

// The stream's carried state survives a continuous clock and resets on a break.
TEST_F(WaterTest, StartJetResetsOnABreakInTheStream) {
    struct Case {
        const char* what;
        int step;
        float seconds;
        bool reset, rebuilds;
    };
    const Case cases[] = {
        {"the next frame", 2, 0.5f + 1.0f / 60, false, true},
        {"standing still", 2, 0.5f, false, true},
        {"just within a skip", 2, 0.65f, false, true},
        {"a jump beyond 0.151 s", 2, 0.652f, true, true},
        {"going back", 2, 0.49f, true, true},
        {"another step", 3, 0.5f + 1.0f / 60, true, true},
        {"no stream time yet", 2, 0, true, false},
        {"before the water leaves", 2, -0.2f, true, false},
    };
    for (const Case& c : cases) {
        WashingWater* w = Make();
        ASSERT_TRUE(w->StartJet(2, 0.5f));
        w->SetCollected(0.4f);
        w->Ring({0, 1, 0}, {0, -1, 0}, 0.004f, false, false, 0, 1, 0, 0);
        EXPECT_EQ(w->StartJet(c.step, c.seconds), c.rebuilds) << c.what;
        EXPECT_EQ(w->Collected(), c.reset ? 0 : 0.4f) << c.what;
        EXPECT_EQ(w->Points().empty(), c.rebuilds) << c.what;  // untouched when nothing is rebuilt
        scene.DestroyImmediate(&w->Owner());
    }
}

// Within 3.6 ms a sample is overwritten; a gap over 0.16 s or a step back starts again; 72 are
// kept; a moment between two samples is interpolated, one before them all is not found.
TEST(FilmHistory, KeepsTheRecentLandingsAndTracesBetweenThem) {
    WashingWater::FilmHistory h;
    WashingWater::FilmPoint p;
    EXPECT_FALSE(h.Trace(1, p));
    h.Mark(1.0f, {0, 0, 0}, 1);
    h.Mark(1.002f, {0.1f, 0, 0}, 2);
    EXPECT_EQ(h.Length(), 1);
    h.Mark(1.01f, {0.2f, 0, 0}, 4);
    EXPECT_EQ(h.Length(), 2);
    ASSERT_TRUE(h.Trace(1.006f, p));
    EXPECT_NEAR(p.strength, 3, 1e-4f);
    EXPECT_NEAR(p.origin.x, 0.15f, 1e-5f);
    EXPECT_FLOAT_EQ(p.time, 1.01f);
    ASSERT_TRUE(h.Trace(2.0f, p));
    EXPECT_EQ(p.strength, 4);
    EXPECT_FALSE(h.Trace(0.9f, p));
    h.Mark(1.2f, {}, 1);
    EXPECT_EQ(h.Length(), 1);
    h.Mark(1.19f, {}, 1);
    EXPECT_EQ(h.Length(), 1);
    for (int i = 1; i <= 80; ++i) h.Mark(1.19f + 0.004f * i, {}, static_cast<float>(i));
    EXPECT_EQ(h.Length(), 72);
    EXPECT_FALSE(h.Trace(1.19f + 0.004f * 8.5f, p));
    ASSERT_TRUE(h.Trace(1.19f + 0.004f * 9.5f, p));
    EXPECT_NEAR(p.strength, 9.5f, 1e-3f);
}

TEST_F(WaterTest, RingsAreCirclesWithOutwardNormalsAndRipplesLieFlat) {
    WashingWater* w = Make();
    ASSERT_TRUE(w->StartJet(0, 0.1f));
    const Vector3 at{0.2f, 0.5f, -0.1f};
    w->Ring(at, Vector3{1, -2, 0.5f}.Normalized(), 0.006f, false, false, 0, 1, 0, 0);
    for (int i = 0; i < WashingWater::Sides; ++i) {
        const Vector3 r = w->Points()[i] - at;
        EXPECT_NEAR(r.Magnitude(), 0.006f, 1e-6f);
        EXPECT_NEAR(Vector3::Dot(r.Normalized(), w->Normals()[i]), 1, 1e-5f);
    }
    const int before = static_cast<int>(w->Points().size());
    w->Ring(at, {0, 0, 1}, 0.001f, false, true, 0, 1, 0, 0);
    EXPECT_EQ(w->Kinds()[before].x, 3);
    // A ripple adds 21 rings (the last one on the first) only while its water still comes.
    ASSERT_TRUE(w->StartJet(0, 0.11f));
    w->Ripple(at, 0.25f, 1);
    ASSERT_EQ(w->Points().size(), 294u);
    for (int i = 0; i < WashingWater::Sides; ++i)
        EXPECT_NEAR((w->Points()[i] - w->Points()[280 + i]).Magnitude(), 0, 1e-6f);
    ASSERT_TRUE(w->StartJet(0, 0.12f));
    w->Ripple(at, 0.25f, 0.05f);  // this ripple began at 0.19 s, after the water stopped
    EXPECT_TRUE(w->Points().empty());
}

// A drop keeps its volume: stretched along its motion and narrowed across it, at most by 1.42,
// relaxing to a sphere; one too small adds nothing.
TEST_F(WaterTest, TheRinseWaterLeavesTheMouthAt4Point0866Seconds) {
    // Rinsing the mouth, the water is spat out 4.0866 s into the rinse (0.735 of its 5.56 s):
    // nothing of it before, its stream just after.
    WashingWater* w = Make();
    platform::Transform& right = scene.CreateObject("Right hand")->GetTransform();
    platform::Transform& left = scene.CreateObject("Left hand")->GetTransform();
    platform::Transform& neck = scene.CreateObject("Neck")->GetTransform();
    right.SetPosition({0.1f, 1.2f, 0.3f});
    left.SetPosition({-0.2f, 1.0f, 0.1f});
    neck.SetPosition({0, 1.55f, 0});
    struct Case {
        float seconds;
        bool spat;
    } cases[] = {{4.06f, false}, {4.08f, false}, {4.1f, true}, {4.2f, true}};
    for (const Case& c : cases) {
        ASSERT_TRUE(w->StartJet(0, c.seconds));
        w->SecondMotion(right, left, neck, c.seconds / 5.56f, c.seconds, true);
        EXPECT_EQ(!w->Points().empty(), c.spat) << c.seconds;
    }
}

TEST_F(WaterTest, DropsStretchAlongTheirMotionAndRelax) {
    WashingWater* w = Make();
    auto stretch = [&](Vector3 motion, float age) {
        EXPECT_TRUE(w->StartJet(0, 0.1f + age));
        w->Bead({}, motion, 0.002f, age);
        const Vector3 along = motion.SqrMagnitude() > 0 ? motion.Normalized() : Vector3{0, -1, 0};
        float length = 0, width = 0;
        for (const Vector3& p : w->Points()) {
            length = std::max(length, std::fabs(Vector3::Dot(p, along)));
            width = std::max(width, (p - along * Vector3::Dot(p, along)).Magnitude());
        }
        EXPECT_EQ(w->Points().size(), 222u);
        EXPECT_EQ(w->Indices().size(), 1320u);
        return length / 0.002f;
    };
    EXPECT_NEAR(stretch({}, 0), 1.21f, 1e-4f);
    EXPECT_NEAR(stretch({0, -3, 1}, 0), 1.42f, 1e-4f);
    EXPECT_NEAR(stretch({0, -1, 0}, 0.5f), 1, 1e-3f);
    ASSERT_TRUE(w->StartJet(0, 0.5f));
    w->Bead({}, {0, -1, 0}, 0.00001f, 0);
    EXPECT_TRUE(w->Points().empty());
}

TEST_F(WaterTest, ACrownPulsesOnlyWhileItsStreamFlows) {
    WashingWater* w = Make();
    struct Case {
        float time, span;
        bool drawn;
    };
    for (const Case c : {Case{0.001f, 0.5f, false}, Case{0.25f, 0.5f, true}, Case{0.6f, 0.5f, false}}) {
        ASSERT_TRUE(w->StartJet(0, 0.1f + c.time));
        w->Crown({0, 0.05f, 0}, c.time, c.span, 1);
        EXPECT_EQ(w->Points().size(), c.drawn ? 70u : 0u) << c.time;
    }
}

TEST(SinkChina, TheProfileIsContinuousAndFlatBeyondTheRim) {
    for (const float r : {0.053f, 0.123f, 0.192f, 0.225f, 0.242f}) {
        EXPECT_NEAR(WashingWater::Height(r - 1e-5f), WashingWater::Height(r + 1e-5f), 6e-5f) << r;  // steepest slope 2.24
    }
    EXPECT_NEAR(WashingWater::Height(0.053f) - WashingWater::waste.y, 0.013f, 1e-6f);
    EXPECT_NEAR(WashingWater::Height(0.225f) - WashingWater::waste.y, 0.084f, 1e-6f);
    EXPECT_NEAR(WashingWater::Height(0.3f) - WashingWater::waste.y, 0.122f, 1e-6f);
    float slope = 1;
    WashingWater::Height(0.3f, slope);
    EXPECT_EQ(slope, 0);
    EXPECT_NEAR(WashingWater::Height(0.0f) - WashingWater::waste.y, 0.012f, 1e-6f);
    // The bowl is elliptic: as far along z as 0.702 of the way along x.
    EXPECT_NEAR(WashingWater::Radius(WashingWater::waste + Vector3{0.1f, 0, 0}),
                WashingWater::Radius(WashingWater::waste + Vector3{0, 0, 0.0702f}), 1e-6f);
}

// Vertices under the china are lifted onto it along its normal; those above it stay.
TEST_F(WaterTest, MeetChinaLiftsWhatLiesUnderTheChina) {
    WashingWater* w = scene.CreateObject("Faucet stream")->AddComponent<WashingWater>();
    w->Initialize(nullptr);
    ASSERT_TRUE(w->StartJet(0, 0.1f));
    const Vector3 deep = WashingWater::waste + Vector3{0.15f, 0.0f, 0.02f};
    const Vector3 high = WashingWater::waste + Vector3{0.05f, 0.2f, 0};
    w->Bead(deep, {0, -1, 0}, 0.002f, 0.1f);
    w->Bead(high, {0, -1, 0}, 0.002f, 0.1f);
    const std::vector<Vector3> before = w->Points();
    w->MeetChina(0);
    for (std::size_t i = 0; i < w->Points().size(); ++i) {
        const Vector3 p = w->Points()[i];
        EXPECT_GE(p.y, WashingWater::Height(WashingWater::Radius(p)) + 0.0003f - 2e-5f);
        ASSERT_TRUE(std::isfinite(p.x));
    }
    for (std::size_t i = 222; i < before.size(); ++i) EXPECT_NEAR((w->Points()[i] - before[i]).Magnitude(), 0, 1e-6f);
    EXPECT_GT(w->Points()[0].y, before[0].y + 0.001f);
}

}  // namespace
}  // namespace devezer
