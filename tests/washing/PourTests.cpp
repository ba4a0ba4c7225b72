// One bedside pour played frame by frame as the washing rig drives it: the cup flight's tables,
// the stream between lip and palm, the run-off into the basin and how much it has collected,
// and the same pour over the sink china.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "platform/core/Scene.h"
#include "platform/io/Resources.h"
#include "platform/render/Graphics.h"
#include "platform/render/Mesh.h"
#include "platform/render/Shader.h"
#include "platform/render/null/NullBackend.h"
#include "tests/washing/PourFixture.h"
#include "washing/CupFlight.h"
#include "washing/WashingWater.h"
#include "washing/WaterSection.h"

namespace devezer {
namespace {

using platform::Vector3;

constexpr float frame = 1.0f / 60;

class PourTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Graphics::Start(std::make_unique<platform::NullBackend>());
        platform::Resources::SetRoots({DEVEZER_ASSETS_DIR});
        water = scene.CreateObject("Moving water")->AddComponent<WashingWater>();
        water->Initialize(nullptr);
        water->SetReceiver(fixture::basinAt);
        flight.Prepare(pour, index, pour);
    }
    void TearDown() override {
        scene.Clear();
        platform::Graphics::Stop();
    }
    // One frame of the pour at progress p, seated over the basin (or standing over the sink).
    void Step(float p, bool seated = true) {
        const PalmContact::Contact hand = pour.ContactAt(p);
        const float arrived = flight.HandTime(index, p, hand.centre.y);
        const float fraction = platform::Clamp01((p - CupFlight::Opens) / 0.33f);
        const float floor = fixture::PoolHeight(water->Section(true), water->Collected(), index);
        water->StreamFrom(index, p, floor, seated, hand, fixture::Pour::CupLip(fraction), flight, arrived);
    }
    // Plays the whole pour at 60 frames a second, calling look after every frame.
    void Play(const std::function<void(float)>& look, bool seated = true) {
        for (float elapsed = 0; elapsed < CupFlight::Duration; elapsed += frame) {
            const float p = elapsed / CupFlight::Duration;
            Step(p, seated);
            look(p);
        }
    }
    // A digest of the published mesh.
    double Digest() const {
        double sum = 0;
        const platform::Mesh& m = *water->GetMesh();
        for (std::size_t i = 0; i < m.Vertices().size(); ++i)
            sum += (i % 7 + 1) * (m.Vertices()[i].x + 2 * m.Vertices()[i].y + 3 * m.Vertices()[i].z);
        return sum + m.VertexCount();
    }

    platform::Scene scene;
    WashingWater* water = nullptr;
    fixture::Pour pour{0.045f};
    CupFlight flight;
    int index = 2;
};

TEST_F(PourTest, TheFlightLandsEveryParcelOnThePalmAndCountsWhatArrived) {
    // The first and the last parcel land where the palm is when they arrive.
    for (const float tau : {0.0f, CupFlight::Run}) {
        const float d = tau == 0 ? flight.FirstFlight() : flight.LastFlight();
        float along = 0;
        const Vector3 end = flight.Parcel(tau + d, d, along);
        const Vector3 aim = pour.Aim(CupFlight::Opens + (tau + d) / CupFlight::Duration);
        EXPECT_NEAR((end - aim).Magnitude(), 0, 0.001f) << tau;
        EXPECT_NEAR(along, 1, 1e-5f);
    }
    EXPECT_GT(flight.FirstFlight(), 0.03f);
    EXPECT_LT(flight.LastFlight(), 0.263f);
    float flow = 1;
    EXPECT_EQ(flight.Received(0, flow), 0);
    EXPECT_EQ(flow, 0);
    EXPECT_EQ(flight.Received(flight.Span(), flow), 1);
    EXPECT_EQ(flow, 0);
    // Arrivals rise, and their rate integrates to the whole pour.
    float last = 0, sum = 0;
    for (float w = 0; w < flight.Span(); w += 0.001f) {
        const float got = flight.Received(w, flow);
        EXPECT_GE(got, last);
        last = got;
        sum += flow * 0.001f;
    }
    EXPECT_NEAR(sum, 1, 0.01f);
    // Before the water leaves: a nominal 0.15 s flight.
    EXPECT_FLOAT_EQ(flight.HandTime(index, 0.2f, 0.2f), (0.2f - 0.31f) * 1.47f - 0.15f);
    EXPECT_FLOAT_EQ(flight.HandTime(index + 1, 0.5f, 0.2f), (0.5f - 0.31f) * 1.47f - 0.15f);
    // A second Prepare of the same pour changes nothing, even with another palm.
    const fixture::Pour elsewhere(0.08f);
    const float first = flight.FirstFlight();
    flight.Prepare(elsewhere, index, elsewhere);
    EXPECT_EQ(flight.FirstFlight(), first);
    EXPECT_EQ(flight.Hand(), &pour);
}

// At every frame the water in the air, measured on the stream's own cross-sections, is what has
// left the cup and not yet reached the hand; the basin collects at most what reached the hand,
// never less than before, and all 90 mL once the run-off is over.
TEST_F(PourTest, ThePourKeepsItsVolumeFromCupToBasin) {
    float collected = 0;
    int measured = 0;
    Play([&](float p) {
        const float t = fixture::StreamTime(p);
        if (t <= 0) {
            EXPECT_FALSE(water->Flowing());
            return;
        }
        const float x = platform::Clamp01(t / CupFlight::Run);
        const float released = x * x * (3 - 2 * x);
        float flow = 0;
        const float received = flight.Received(t - flight.FirstFlight(), flow);
        EXPECT_GE(water->Collected(), collected - 1e-6f);
        EXPECT_LE(water->Collected(), received + 1e-5f);
        collected = water->Collected();
        const float cup = WaterSection::Full - (index + released) * WaterSection::Portion;
        const float air = (released - received) * WaterSection::Portion;
        const float hands = (received - collected) * WaterSection::Portion;
        const float basin = (index + collected) * WaterSection::Portion;
        EXPECT_NEAR(cup + air + hands + basin, WaterSection::Full, 1e-9f);

        // The column: the fluid sections of 88 vertices whose centres are the stream's arcs.
        const auto& pts = water->Points();
        const bool pouring = t < CupFlight::Run;
        const int offset = pouring ? 18 * WashingWater::Wet : 0;
        if (air < 0.000005f || pts.size() < static_cast<std::size_t>(offset + 39 * WashingWater::Wet)) return;
        double volume = 0, previousArea = 0;
        for (int i = 0; i <= WashingWater::SamplesInStream; ++i) {
            const Vector3 c = water->Arcs()[i];
            Vector3 twice{};
            for (int j = 0; j < WashingWater::Wet; ++j) {
                const Vector3 a = pts[offset + i * WashingWater::Wet + j] - c;
                const Vector3 b = pts[offset + i * WashingWater::Wet + (j + 1) % WashingWater::Wet] - c;
                twice += Vector3::Cross(a, b);
            }
            const double area = twice.Magnitude() / 2;
            if (i > 0) volume += (area + previousArea) / 2 * (c - water->Arcs()[i - 1]).Magnitude();
            previousArea = area;
        }
        // Within 8 %: the stream wobbles and swells by a few per cent about its mean.
        EXPECT_NEAR(volume, air, 0.08 * air + 1e-7) << "progress " << p;
        ++measured;
    });
    EXPECT_GT(measured, 10);
    // The run-off over, the whole pour is in the basin.
    Step(CupFlight::Opens + (flight.Span() + flight.FirstFlight() + 0.48f) / CupFlight::Duration);
    EXPECT_EQ(water->Collected(), 1);
    EXPECT_EQ(water->LeftWave().energy, 0);
}

// The stream starts exactly at the lip's exit and ends exactly on the palm; it is drawn first,
// so the stream-exit pass sees a jet while the cup pours.
TEST_F(PourTest, TheStreamRunsFromTheLipToThePalm) {
    bool sawJet = false, sawRunoff = false;
    Play([&](float p) {
        const float t = fixture::StreamTime(p);
        if (t <= 0) return;
        const PalmContact::Contact hand = pour.ContactAt(p);
        const float arrived = flight.HandTime(index, p, hand.centre.y);
        if (t < CupFlight::Run) {
            const Vector3 exit = fixture::Pour::CupLip(platform::Clamp01((p - 0.31f) / 0.33f)).exit;
            EXPECT_EQ(water->Arcs()[0], exit);
            EXPECT_EQ(water->LipPoint(), exit);
            EXPECT_TRUE(WashingWater::HasJet());
            sawJet = true;
        }
        if (arrived > 0 && arrived <= CupFlight::Run && t - arrived > std::max(t - CupFlight::Run, 0.0f) + 1e-4f) {
            EXPECT_EQ(water->Arcs()[WashingWater::SamplesInStream], water->Contact());
            EXPECT_EQ(water->Contact(), hand.centre);
            sawRunoff = true;
        }
        const auto& pts = water->Points();
        EXPECT_LE(pts.size(), static_cast<std::size_t>(WashingWater::Room));
        for (const Vector3& v : pts) ASSERT_TRUE(std::isfinite(v.x + v.y + v.z)) << p;
        for (const int i : water->Indices()) ASSERT_LT(static_cast<std::size_t>(i), pts.size());
    });
    EXPECT_TRUE(sawJet);
    EXPECT_TRUE(sawRunoff);
}

// The basin weighs the two sides' landings 0.533 (left) and 0.467 (right): with a right hand
// edge further out and lower, its water lands later, and the collected share shows the weights.
TEST_F(PourTest, TheSidesShareTheRunoffUnevenly) {
    int checked = 0;
    float before = 0;
    Play([&](float) {
        const float l = water->LeftWave().age, r = water->RightWave().age;
        float flow = 0;
        const float expected = 0.533f * flight.Received(l, flow) + 0.467f * flight.Received(r, flow);
        if (l > 0 && r > 0 && std::fabs(l - r) > 1e-3f && expected > before + 1e-4f) {
            EXPECT_NEAR(water->Collected(), expected, 1e-5f);
            ++checked;
        }
        before = water->Collected();
    });
    EXPECT_GT(checked, 5);
}

// Played again from its beginning, a pour makes the same meshes: the stream's carried state is
// reset when the clock goes back.
TEST_F(PourTest, APourPlayedAgainMakesTheSameWater) {
    // (Before the water leaves nothing is published: the mesh keeps what it showed.)
    std::vector<double> first;
    Play([&](float p) { first.push_back(fixture::StreamTime(p) > 0 ? Digest() : 0); });
    std::size_t i = 0;
    Play([&](float p) { EXPECT_EQ(fixture::StreamTime(p) > 0 ? Digest() : 0, first[i++]) << p; });
}

// Standing at the washstand the run-off lands on the china: no basin landings, nothing
// collected, nothing under the china; a landing on the drain's very centre stays finite.
TEST_F(PourTest, OverTheSinkTheRunoffSlidesOnTheChina) {
    platform::Transform& frame = water->GetTransform();
    frame.SetPosition(WashingWater::waste + Vector3{0.04f, 0.27f, 0} - pour.Aim(0.5f));
    int sheets = 0;
    Play([&](float) {
        EXPECT_EQ(water->LeftWave().age, 0);
        EXPECT_EQ(water->Collected(), 0);
        for (std::size_t i = 0; i < water->Points().size(); ++i) {
            const Vector3 p = frame.TransformPoint(water->Points()[i]);
            ASSERT_GE(p.y, WashingWater::Height(WashingWater::Radius(p)) - 1e-4f);
            if (water->Kinds()[i].x >= 4.12f - 1e-4f && water->Kinds()[i].x < 6) ++sheets;
        }
    }, false);
    EXPECT_GT(sheets, 0);
    ASSERT_TRUE(water->StartJet(7, 0.3f));
    water->SheetOnChina(1, 0.3f, 0.1f, 0.4f, WashingWater::waste + Vector3{0, 0.012f, 0}, 0.0002f);
    water->SheetOnChina(1, 0.31f, 0.11f, 0.4f, WashingWater::waste + Vector3{0, 0.005f, 0}, 0.0002f);
    ASSERT_FALSE(water->Points().empty());
    for (const Vector3& v : water->Points()) ASSERT_TRUE(std::isfinite(v.x + v.y + v.z));
}

}  // namespace
}  // namespace devezer
