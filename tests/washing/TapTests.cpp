// The washstand's tap water: the stream's window and its falling tail, where it lands, the palm
// water and the palm hollow relief it fills, and the ring of the hands' recent poses.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/io/Resources.h"
#include "platform/render/Graphics.h"
#include "platform/render/Shader.h"
#include "platform/render/null/NullBackend.h"
#include "washing/WashingWater.h"

namespace devezer {
namespace {

using platform::Quaternion;
using platform::Vector3;

class Tap : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Graphics::Start(std::make_unique<platform::NullBackend>());
        platform::Resources::SetRoots({DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
        platform::Shader::ClearCache();
        water = scene.CreateObject("Faucet stream")->AddComponent<WashingWater>();
        water->Initialize(nullptr);
    }
    void TearDown() override {
        scene.Clear();
        platform::Graphics::Stop();
    }
    // A wrist whose palm faces up (its -y up), at position, turned about up by yaw.
    platform::Transform& Wrist(Vector3 position, float yaw = 0, float tilt = 0) {
        platform::Transform& t = scene.CreateObject("Wrist")->GetTransform();
        t.SetPositionAndRotation(position, Quaternion::AngleAxis(yaw, {0, 1, 0}) * Quaternion::AngleAxis(tilt, {0, 0, 1}) *
                                               Quaternion::AngleAxis(180, {0, 0, 1}));
        return t;
    }
    platform::Scene scene;
    WashingWater* water = nullptr;
};

TEST_F(Tap, TheStreamRunsWhileTheTapIsOpenAndItsTailFallsAfter) {
    const float start = 0.355f, stop = 1.906f;
    for (float at : {start, stop + 0.47f, 0.1f, 3.0f}) {
        water->Faucet(at, start, stop, 0.869f, false, true);
        EXPECT_FALSE(water->Flowing()) << at;
    }
    // Open, into the sink: the stream from the outlet down to the china, with spray and ripples.
    water->Faucet(1.0f, start, stop, 0.869f, false, true);
    ASSERT_TRUE(water->Flowing());
    EXPECT_NEAR(water->Points()[0].y, WashingWater::Outlet.y, 0.005f) << "from the outlet";
    EXPECT_GT(water->Points().size(), static_cast<std::size_t>(23 * WashingWater::Sides));
    // Closed: only the water still in the air, its top falling.
    water->Faucet(stop + 0.1f, start, stop, 0.869f, false, true);
    ASSERT_TRUE(water->Flowing());
    EXPECT_LT(water->Points()[0].y, WashingWater::Outlet.y - 0.1f) << "the tail falls";
    // Landing at the outlet itself the fall is floored and the stream one short tube.
    water->Faucet(1.0f, start, stop, 2.0f, true, true);
    EXPECT_LT(std::fabs(water->Points()[0].y - water->Points()[22 * WashingWater::Sides].y), 0.001f);
}

TEST_F(Tap, ThePalmsHoldTheirWaterOnlyBetweenTheirFillAndTheFace) {
    for (float t : {0.0f, 0.2f, 0.3f, 0.5f, 1.0f}) EXPECT_FLOAT_EQ(WashingWater::WaterHeld(-1, t, true), 0);
    EXPECT_FLOAT_EQ(WashingWater::WaterHeld(1, 0.3f, true), 14.78f);
    for (int side : {1, -1}) {
        EXPECT_FLOAT_EQ(WashingWater::WaterHeld(side, 0.4f, false), 14.36f);
        EXPECT_FLOAT_EQ(WashingWater::WaterHeld(side, 0.6f, false), 0);
    }
    EXPECT_FLOAT_EQ(WashingWater::WaterHeld(-1, 0.2f, false), 0) << "the left palm fills later";
    EXPECT_FLOAT_EQ(WashingWater::FallingThrough(0.225f, false), 1);
    EXPECT_FLOAT_EQ(WashingWater::FallingThrough(0.225f, true), 0);
}

TEST_F(Tap, ThePalmReliefIsReadWholeAndAShortOneRefused) {
    const WashingWater::Hollow* relief = water->PalmRelief();
    ASSERT_NE(relief, nullptr);
    EXPECT_FLOAT_EQ(relief->Height(20), relief->store[32]);
    EXPECT_GT(relief->Height(8), relief->Height(4));
    auto bytes = platform::Resources::LoadBytes("Character/PalmLevel");
    ASSERT_TRUE(bytes);
    bytes->push_back(7);  // extra bytes are ignored
    EXPECT_EQ(WashingWater::Hollow(*bytes).store, relief->store);
    bytes->resize(WashingWater::Hollow::Bytes - 1);
    try {
        WashingWater::Hollow short_(*bytes);
        ADD_FAILURE() << "a short relief was read";
    } catch (const platform::InvalidDataError& e) {
        EXPECT_STREQ(e.what(), "Incomplete palm hollow relief");
    }

    // Without the file the palm water is left out, and said once.
    WashingWater* other = scene.CreateObject("Other tap")->AddComponent<WashingWater>();
    other->Initialize(nullptr);
    platform::Resources::SetRoots({DEVEZER_ASSETS_DIR});
    platform::Log::Clear();
    platform::Transform& wrist = Wrist({-5.1f, 1.0f, -0.6f});
    other->PalmSurface(wrist, 1, 10, 0.5f);
    other->PalmSurface(wrist, 1, 10, 0.6f);
    EXPECT_TRUE(other->Points().empty());
    int said = 0;
    for (const platform::LogEntry& e : platform::Log::Entries())
        said += e.message == "Character/PalmLevel: Missing palm hollow relief";
    EXPECT_EQ(said, 1);
}

TEST_F(Tap, TheStreamMeetsAnOpenPalmUnderTheTapAndMissesATurnedOne) {
    const WashingWater::Hollow& relief = *water->PalmRelief();
    // The palm 0.13 m below the outlet, the stream 6 cm along the hand from the wrist.
    const Vector3 under{WashingWater::Outlet.x, WashingWater::Outlet.y - 0.13f, WashingWater::Outlet.z + 0.06f};
    const float met = relief.Strike(Wrist(under), 1, 0);
    EXPECT_GT(met, under.y - 0.01f);
    EXPECT_LT(met, under.y + 0.03f);
    EXPECT_GT(relief.Strike(Wrist(under), 1, relief.Height(14)), met) << "on the water in the palm";
    EXPECT_FLOAT_EQ(relief.Strike(Wrist(under, 0, 35), 1, 0), 0.869f) << "too oblique";
    EXPECT_FLOAT_EQ(relief.Strike(Wrist(under + Vector3{0.3f, 0, 0}), 1, 0), 0.869f) << "beside the hand";

    // The held water's surface: a grid of 2006 vertices in the hand.
    water->Faucet(1.0f, 0.5f, 1.4f, met, false, false);
    const std::size_t before = water->Points().size();
    water->PalmSurface(Wrist(under), 1, 14, 0.7f);
    EXPECT_EQ(water->Points().size() - before, static_cast<std::size_t>(WashingWater::Hollow::Size));
}

TEST_F(Tap, TheHandHistoryKeepsRecentPosesAndParksForTheStudyView) {
    platform::Transform &right = Wrist({0, 1, 0}), &left = Wrist({0, 1, 0}), &neck = Wrist({0, 1.6f, 0});
    for (int f = 0; f < 10; ++f) {
        right.SetPosition({0.01f * static_cast<float>(f), 1, 0});
        water->Remember(right, left, neck, static_cast<float>(f) / 60, true);
    }
    EXPECT_EQ(water->Kept(), 10);
    water->Remember(right, left, neck, 9.0f / 60 + 0.001f, true);
    EXPECT_EQ(water->Kept(), 10) << "within 2.5 ms: one entry";
    // Halfway between two frames, and before the ring: the oldest pose.
    EXPECT_NEAR(water->AtRelease(1, 2.5f / 60, {}).x, 0.025f, 1e-5f);
    EXPECT_NEAR(water->AtRelease(1, -1, {}).x, 0, 1e-6f);
    EXPECT_NEAR(water->AtRelease(0, 0.1f, {0, 0.1f, 0}).y, 1.6f - 0.1f, 1e-5f) << "a point in the chin's frame";
    EXPECT_FALSE(water->MissingHistory(true, 9.0f / 60 + 0.02f));
    EXPECT_TRUE(water->MissingHistory(false, 9.0f / 60 + 0.02f)) << "another wash";

    for (int f = 0; f < 5; ++f) water->Remember(right, left, neck, static_cast<float>(f) / 60, true);
    water->PauseRinse(true);
    EXPECT_TRUE(water->MissingHistory(true, 5.0f / 60));
    water->Remember(right, left, neck, 0.5f, true);
    water->PauseRinse(false);
    EXPECT_EQ(water->Kept(), 5) << "the live ring is back";
    EXPECT_FALSE(water->MissingHistory(true, 4.0f / 60 + 0.01f));
}

TEST_F(Tap, WhatThePalmsCannotHoldSpillsOverTheirLipsIntoTheSink) {
    // Before the tap's water reaches the palms nothing spills; in the face wash the stream falls
    // between the palms instead, from 21 % to 24 % of it.
    EXPECT_FLOAT_EQ(WashingWater::OverTheSide(0.5f, true), 0);
    EXPECT_GT(WashingWater::OverTheSide(1.0f, true), 0.0001f);
    EXPECT_FLOAT_EQ(WashingWater::OverTheSide(0.225f * 3.96f, false), 0);
    EXPECT_GT(WashingWater::OverTheSide(1.2f, false), 0.0001f);

    // The right hand cupped under the tap through the mouth rinse, recorded as it plays.
    platform::Transform& right = Wrist({WashingWater::Outlet.x, WashingWater::Outlet.y - 0.13f, WashingWater::Outlet.z + 0.06f});
    platform::Transform& left = Wrist({WashingWater::Outlet.x - 0.2f, 1.0f, WashingWater::Outlet.z + 0.06f});
    platform::Transform& neck = Wrist({WashingWater::Outlet.x, 1.6f, WashingWater::Outlet.z + 0.3f});
    auto spill = [&](float seconds) {
        water->Remember(right, left, neck, seconds, true);
        water->Faucet(seconds, 5.56f * 0.113f, 5.56f * 0.249f, 1.0f, false, false);
        const std::size_t before = water->Points().size();
        water->SpillFromHands(right, left, seconds, true);
        return water->Points().size() - before;
    };
    std::size_t most = 0;
    for (float s = 0.0f; s < 2.3f; s += 1.0f / 60) {
        const std::size_t added = spill(s);
        // Nothing before the stream reaches the palms, nor once the spill is over.
        if (s < WashingWater::TapFlight + 5.56f * 0.113f || s > 5.56f * 0.249f + 0.741f) {
            EXPECT_EQ(added, 0u) << s;
        }
        most = std::max(most, added);
    }
    EXPECT_GT(most, static_cast<std::size_t>(37 * WashingWater::Sides)) << "a falling channel";
    for (const Vector3& p : water->Points()) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

TEST_F(Tap, TheWashstandWaterPlaysTheMouthRinseAndTheFaceWashWithinTheirWindows) {
    const Vector3 under{WashingWater::Outlet.x, WashingWater::Outlet.y - 0.13f, WashingWater::Outlet.z + 0.06f};
    platform::Transform& right = Wrist(under);
    platform::Transform& left = Wrist(under + Vector3{-0.09f, 0, 0});
    platform::Transform& neck = scene.CreateObject("Neck")->GetTransform();
    neck.SetPositionAndRotation({WashingWater::Outlet.x, 1.62f, WashingWater::Outlet.z + 0.32f},
                                Quaternion::AngleAxis(180, {0, 1, 0}) * Quaternion::AngleAxis(-90, {1, 0, 0}));
    for (bool mouth : {true, false}) {
        SCOPED_TRACE(mouth ? "mouth" : "face");
        const float L = WashingWater::LengthOfWash(mouth);
        for (float at : {0.1f * L, L}) {
            water->AtWashstand(right, left, neck, at, mouth);
            EXPECT_FALSE(water->Flowing());
            EXPECT_FLOAT_EQ(water->LastLevel(), 0);
        }
        bool landedOnHands = false, shown = false;
        for (float s = 0.1f * L + 1.0f / 60; s < L; s += 1.0f / 60) {
            water->AtWashstand(right, left, neck, s, mouth);
            landedOnHands = landedOnHands || water->LastLevel() > 0.95f;
            shown = shown || water->Flowing();
            for (const Vector3& p : water->Points()) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << s;
        }
        EXPECT_TRUE(landedOnHands) << "the stream met the cupped palm";
        EXPECT_TRUE(shown);
        EXPECT_GT(water->Kept(), 0) << "the hands' poses were recorded";
    }
}

}  // namespace
}  // namespace devezer
