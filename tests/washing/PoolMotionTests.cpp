// The ripple stepper as the null device sees it: how many sub-steps each call dispatches, when
// the field starts again, what the water material is given, and how a landing's trail starts.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/io/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/Primitives.h"
#include "platform/render/Renderer.h"
#include "platform/render/ComputeShader.h"
#include "platform/render/Graphics.h"
#include "platform/render/Properties.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Shader.h"
#include "platform/render/null/NullBackend.h"
#include "washing/PoolMotion.h"

namespace devezer {
namespace {

using platform::Vector3;
using platform::Vector4;

class PoolMotionTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Graphics::Start(std::make_unique<platform::NullBackend>());
        platform::Resources::SetRoots({DEVEZER_ASSETS_DIR});
        platform::ComputeShader::ClearCache();
    }
    void TearDown() override {
        platform::ComputeShader::ClearCache();
        platform::Graphics::Stop();
    }
    // Dispatches since the last call, the frame's deferred device work run first.
    static int Dispatches() {
        platform::Graphics::RunDeferred();
        platform::NullBackend* null = platform::NullBackend::Running();
        int n = 0;
        for (const auto& e : null->Events())
            if (e.kind == "dispatch" && e.what == "BasinMotion" && e.pass == "Ripple") ++n;
        null->ClearEvents();
        return n;
    }
};

TEST_F(PoolMotionTest, WithoutTheShaderTheRipplesStayInert) {
    platform::Resources::SetRoots({});
    PoolMotion pool;
    EXPECT_TRUE(pool.Inert());
    platform::MaterialPropertyBlock block;
    pool.Set(block, {}, 0.1f, 0.2f, {}, {}, true);
    EXPECT_TRUE(block.IsEmpty());
    EXPECT_EQ(Dispatches(), 0);
}

// The first call zeroes both fields and clears, then steps at most 0.06 s; a steady clock steps
// the time it gained in whole sub-steps and keeps the rest; a pause over 0.183 s or a clock
// that goes back starts the field again; a clock standing still steps nothing.
TEST_F(PoolMotionTest, TheStepperClampsAndRestartsByTheClock) {
    struct Call {
        float clock;
        int dispatches;  // clears included
    };
    const float step = PoolMotion::BasinStep;
    const Call calls[] = {
        {0.5f, 2 + 1 + 12},  // zeroed, cleared, 0.06 s of steps
        {0.5f + 1.0f / 60, 3},  // 0.0167 s: 3 sub-steps, 0.0023 s kept
        {0.5f + 2.0f / 60, 4},  // 0.0167 + 0.0023: 4
        {0.5f + 2.0f / 60, 0},  // standing still
        {0.9f, 1 + 12},         // a pause longer than 0.183 s
        {0.85f, 1 + 12},        // back in time: cleared, then at most 0.06 s again
        {0.85f - 0.00005f, 0},  // a tiny step back is rounding, not a jump
    };
    PoolMotion pool;
    ASSERT_FALSE(pool.Inert());
    platform::MaterialPropertyBlock block;
    for (const Call& c : calls) {
        pool.Set(block, {0.1f, 0.5f, -0.2f}, c.clock, 0.15f, {}, {}, true);
        EXPECT_EQ(Dispatches(), c.dispatches) << c.clock;
        EXPECT_GE(pool.Stock(), -1e-6f);
        EXPECT_LT(pool.Stock(), step);
    }
    EXPECT_EQ(block.GetVector("_WaterGrid"), (Vector4{0.1f, -0.2f, 1 / PoolMotion::BasinField, PoolMotion::BasinField / 96}));
    EXPECT_EQ(block.GetTexture("_HeightField"), pool.Latest());
    ASSERT_NE(pool.Latest(), nullptr);
    EXPECT_EQ(pool.Latest()->GetName(), "Ripples in the washing water");
    EXPECT_EQ(pool.Latest()->Width(), 96);
    EXPECT_TRUE(pool.Latest()->RandomWrite());
}

// The sub-steps are the frame's device work: Set records them, and they run in order when the
// frame ends, drawn or not; so does the zeroing of the fields when they are made.
TEST_F(PoolMotionTest, TheStepsRunWithTheFramesDeviceWork) {
    PoolMotion pool;
    platform::MaterialPropertyBlock block;
    auto events = [] {
        int n = 0;
        for (const auto& e : platform::NullBackend::Running()->Events()) n += e.kind == "dispatch";
        platform::NullBackend::Running()->ClearEvents();
        return n;
    };
    pool.Set(block, {}, 0.5f, 0.15f, {}, {}, true);
    EXPECT_EQ(events(), 0);
    platform::Graphics::DiscardOverlays();  // a frame that is not drawn
    EXPECT_EQ(events(), 2 + 1 + 12);  // both fields zeroed, then the first step's clear and sub-steps
    pool.Set(block, {}, 0.5f + 1.0f / 60, 0.15f, {}, {}, true);
    EXPECT_EQ(events(), 0);
    platform::Graphics::EndFrame();
    EXPECT_EQ(events(), 3);
    pool.Set(block, {}, 0.5f + 2.0f / 60, 0.15f, {}, {}, true);
    pool.Dispose();  // what was recorded for a disposed field is skipped
    platform::Graphics::EndFrame();
    EXPECT_EQ(events(), 0);
}

// Given the water's renderer, the steps run only in a drawn frame whose camera sees the water:
// a frame not drawn or looking away runs none, and the first frame that sees it runs every
// step noted since, in the order and number the frames would have run them. After more than
// the notes hold, the field starts at rest under the last of them.
TEST_F(PoolMotionTest, AFieldStepsOnlyWhenItsWaterIsSeen) {
    platform::Scene scene;
    platform::SceneObject* eye = scene.CreateObject("Camera");
    eye->AddComponent<platform::Camera>();
    platform::SceneObject* water = scene.CreateObject("Basin water");
    const std::unique_ptr<platform::Mesh> box = platform::Primitives::Box({0.3f, 0.02f, 0.3f});
    water->AddComponent<platform::MeshFilter>()->SetMesh(box.get());
    auto* shows = water->AddComponent<platform::MeshRenderer>();
    auto place = [&](float z) { water->GetTransform().SetPosition({0, 0, z}); };

    PoolMotion pool;
    platform::MaterialPropertyBlock block;
    auto frame = [&](float clock) { pool.Set(block, {}, clock, 0.15f, {0, 0, 0.1f, 0.8f}, {}, true, shows); };
    place(2);
    frame(0.5f);
    EXPECT_EQ(Dispatches(), 2);  // only the fields zeroed as they are made
    platform::Graphics::DiscardOverlays();  // a frame not drawn
    EXPECT_EQ(Dispatches(), 0);
    frame(0.5f + 1.0f / 60);
    place(-2);  // behind the camera
    platform::Graphics::RenderCameras();
    EXPECT_EQ(Dispatches(), 0);
    EXPECT_EQ(pool.Unseen(), 2);
    place(2);
    platform::Graphics::RenderCameras();
    EXPECT_EQ(Dispatches(), 1 + 12 + 3);  // as the two frames would have: cleared, 0.06 s, 3 sub-steps
    EXPECT_EQ(pool.Unseen(), 0);
    frame(0.5f + 2.0f / 60);
    platform::Graphics::RenderCameras();
    EXPECT_EQ(Dispatches(), 4);

    place(-2);
    int steps = 0;
    for (int i = 3; i < 3 + PoolMotion::History + 20; ++i) {
        frame(0.5f + static_cast<float>(i) / 60);
        platform::Graphics::RenderCameras();
        steps += Dispatches();
    }
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(pool.Unseen(), PoolMotion::History);
    place(2);
    platform::Graphics::RenderCameras();
    platform::Graphics::RunDeferred();
    const auto& events = platform::NullBackend::Running()->Events();
    std::vector<float> clears;
    for (const auto& e : events)
        if (e.kind == "dispatch" && e.what == "BasinMotion")
            clears.push_back(e.params.GetFloat(platform::Shader::PropertyToID("_Clear")));
    ASSERT_FALSE(clears.empty());
    EXPECT_EQ(clears.front(), 1);  // at rest first
    // 3 s of 1/60 s frames in sub-steps of 4.8 ms: 625, give or take the one kept over.
    EXPECT_NEAR(static_cast<double>(clears.size() - 1), PoolMotion::History / 60.0 / PoolMotion::BasinStep, 1.5);
    platform::NullBackend::Running()->ClearEvents();
}

// A landing is eased from where it last was over one call's sub-steps; a stream that stops
// lands with strength 0 and forgets its place, so the next landing starts where it lands. The
// disturbances reach the kernel relative to the field's centre, scaled by the vessel.
TEST_F(PoolMotionTest, ALandingTrailsFromItsLastPlaceUntilItStops) {
    PoolMotion pool;
    platform::MaterialPropertyBlock block;
    const Vector3 centre{1, 0.6f, 2};
    const int first = platform::Shader::PropertyToID("_First");
    // The "_First" of every sub-step of one call.
    auto steps = [&](float clock, Vector4 landing, bool basin) {
        platform::NullBackend::Running()->ClearEvents();
        pool.Set(block, centre, clock, 0.15f, landing, {0, 0, -1, 1}, basin);
        platform::Graphics::RunDeferred();
        std::vector<Vector4> out;
        for (const auto& e : platform::NullBackend::Running()->Events())
            if (e.kind == "dispatch" && e.params.GetFloat(platform::Shader::PropertyToID("_Clear")) == 0)
                out.push_back(e.params.GetVector(first));
        return out;
    };
    std::vector<Vector4> s = steps(0.2f, {1.05f, 2.0f, 0.1f, 0.8f}, true);
    ASSERT_FALSE(s.empty());
    for (const Vector4& v : s) {
        EXPECT_NEAR(v.x, 0.05f, 1e-6f);
        EXPECT_FLOAT_EQ(v.z, 0.8f);
        EXPECT_FLOAT_EQ(v.w, 0.0082f);
    }
    s = steps(0.2f + 1.0f / 60, {1.09f, 2.0f, 0.12f, 0.8f}, true);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_NEAR(s[0].x, 0.05f + 0.04f / 3, 1e-6f);
    EXPECT_NEAR(s[2].x, 0.09f, 1e-6f);
    s = steps(0.2f + 2.0f / 60, {1.09f, 2.0f, -1, 0.8f}, true);
    for (const Vector4& v : s) EXPECT_EQ(v.z, 0);
    s = steps(0.2f + 3.0f / 60, {0.9f, 2.1f, 0.01f, 1}, false);
    ASSERT_FALSE(s.empty());
    for (const Vector4& v : s) {
        EXPECT_NEAR(v.x, -0.1f, 1e-6f);
        EXPECT_NEAR(v.y, 0.1f, 1e-6f);
        EXPECT_FLOAT_EQ(v.z, 0.69f);
        EXPECT_FLOAT_EQ(v.w, 0.0052f);
    }
    EXPECT_FLOAT_EQ(block.GetVector("_WaterGrid").w, PoolMotion::CupField / 96);
}

}  // namespace
}  // namespace devezer
