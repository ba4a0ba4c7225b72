// The water's frame rebuilds allocate nothing once their lists have room: every allocation of
// this test program is counted.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Scene.h"
#include "platform/io/Resources.h"
#include "platform/render/Graphics.h"
#include "platform/render/null/NullBackend.h"
#include "tests/washing/CountAllocations.h"
#include "tests/washing/PourFixture.h"
#include "washing/CupFlight.h"
#include "washing/WashingWater.h"
#include "washing/WaterSection.h"

namespace devezer {
namespace {

using platform::Vector3;

// A second pour over the basin, over the sink, and the cup's water tipping with its crest.
TEST(WaterRoom, RebuildingAPourAllocatesNothing) {
    platform::Graphics::Start(std::make_unique<platform::NullBackend>());
    platform::Resources::SetRoots({DEVEZER_ASSETS_DIR});
    {
        platform::Scene scene;
        WashingWater* water = scene.CreateObject("Moving water")->AddComponent<WashingWater>();
        water->Initialize(nullptr);
        water->SetReceiver(fixture::basinAt);
        const fixture::Pour pour(0.04f);
        CupFlight flight;
        flight.Prepare(pour, 1, pour);
        WaterSection& basin = water->Section(true);
        WaterSection& cup = water->Section(false);
        platform::Transform& vessel = scene.CreateObject("Cup")->GetTransform();
        platform::Transform& level = scene.CreateObject("Water level")->GetTransform();
        for (const bool seated : {true, false}) {
            if (!seated) water->GetTransform().SetPosition(WashingWater::waste + Vector3{0.04f, 0.27f, 0} - pour.Aim(0.5f));
            for (int round = 0; round < 2; ++round) {
                const long before = counting::allocations.load();
                for (float e = 0; e < CupFlight::Duration; e += 1.0f / 60) {
                    const float p = e / CupFlight::Duration;
                    const float u = platform::Clamp01((p - CupFlight::Opens) / 0.33f);
                    const PalmContact::Contact hand = pour.ContactAt(p);
                    water->StreamFrom(1, p, fixture::PoolHeight(basin, water->Collected(), 1), seated, hand,
                                      fixture::Pour::CupLip(u), flight, flight.HandTime(1, p, hand.centre.y));
                    vessel.SetLocalRotation(platform::Quaternion::AngleAxis(-fixture::LeanDegrees(u), {1, 0, 0}));
                    cup.Fill(level, vessel, WaterSection::Full - (1 + u) * WaterSection::Portion,
                             platform::Quaternion::Identity(), 0.5f);
                }
                // The first round gives the mesh and the lists their room.
                if (round == 1) {
                    EXPECT_EQ(counting::allocations.load() - before, 0) << (seated ? "over the basin" : "over the sink");
                }
            }
        }
    }
    platform::Graphics::Stop();
}

}  // namespace
}  // namespace devezer
