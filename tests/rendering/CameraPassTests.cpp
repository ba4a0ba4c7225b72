// The player camera's passes: the temporal history, the anti-aliasing chosen, the exposure's
// cuts, and when the jet pass runs; the daylight's depth of field and tone mapping.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/render/Camera.h"
#include "platform/render/Shader.h"
#include "platform/render/PostProcess.h"
#include "rendering/CameraPasses.h"
#include "rendering/Daylight.h"
#include "tests/rendering/RenderingFixture.h"

namespace devezer::testing {
namespace {

using platform::Quaternion;
using platform::Vector3;
using Pose = RuzuvodLens::Pose;

class DaylightPicture : public RenderingFixture {};

TEST_F(DaylightPicture, ASceneWithoutAVolumeGetsTheMorningsDepthOfFieldAndToneMapping) {
    std::vector<platform::Handle<platform::SceneObject>> made;
    platform::DepthOfFieldSettings* dof = Daylight::DressScene(*scene, nullptr, made);
    ASSERT_NE(dof, nullptr);
    // Sharp to 1.85 m, fully blurred from 3.12 m with a radius of 0.814, Gaussian, sampled finely.
    EXPECT_TRUE(dof->active);
    EXPECT_EQ(dof->mode, platform::DepthOfFieldMode::Gaussian);
    EXPECT_FLOAT_EQ(dof->start, 1.85f);
    EXPECT_FLOAT_EQ(dof->end, 3.12f);
    EXPECT_FLOAT_EQ(dof->maxRadius, 0.814f);
    EXPECT_TRUE(dof->highQualitySampling);
    platform::SceneObject* colour = scene->Find("Devezer colour");
    ASSERT_NE(colour, nullptr) << "the volume's object is made when the scene has none";
    const auto* volume = colour->GetComponent<platform::PostProcessVolume>();
    ASSERT_NE(volume, nullptr);
    EXPECT_TRUE(volume->isGlobal);
    ASSERT_TRUE(volume->profile.tonemapping.has_value());
    EXPECT_EQ(volume->profile.tonemapping->mode, platform::TonemappingMode::ACES);
    for (const auto& object : made)
        if (object) scene->DestroyImmediate(object.Get());
}

TEST(TemporalHistory, WhatAFrameForgetsAndHowMuchItKeeps) {
    const Pose still{{0, 1.6f, 0}, Quaternion::Identity(), 37.6f, 960, 540};
    auto turned = [&](float degrees) {
        Pose p = still;
        p.rotation = Quaternion::AngleAxis(degrees, {0, 1, 0});
        return p;
    };
    auto moved = [&](float metres) {
        Pose p = still;
        p.position.x += metres;
        return p;
    };
    Pose wider = still;
    wider.fieldOfView += 10;
    Pose resized = still;
    resized.width = 1280;
    Pose first = still;
    first.fieldOfView = 0;  // no frame before
    struct Case {
        const char* what;
        Pose before, now;
        bool inMotion;
        bool reset;
        float blend;
    } cases[] = {
        // The first step records the pose only; its whole field of view counts as change.
        {"first frame", first, still, false, false, 0.585f},
        {"held still", still, still, false, false, 0.861f},
        {"held still while he moves", still, still, true, false, 0.693f},
        // 0.861 + 0.173 x (0.585 - 0.861)
        {"a turn of 1 degree", still, turned(1), false, false, 0.813252f},
        {"a turn of 20 degrees", still, turned(20), false, false, 0.585f},
        {"a turn of 22 degrees", still, turned(22), false, true, 0.585f},
        {"a step of 0.5 m", still, moved(0.5f), false, false, 0.585f},
        {"a step of 0.6 m", still, moved(0.6f), false, true, 0.585f},
        {"10 degrees wider", still, wider, false, false, 0.585f},
        {"a new pixel size", still, resized, false, true, 0.861f},
    };
    for (const Case& c : cases) {
        const RuzuvodLens::Step s = RuzuvodLens::History(c.before, c.now, c.inMotion);
        EXPECT_EQ(s.reset, c.reset) << c.what;
        EXPECT_NEAR(s.blend, c.blend, 1e-4f) << c.what;
    }
}

TEST(Exposure, ACutStartsTheMeterAfresh) {
    const Vector3 eye{0, 1.6f, 0};
    const Quaternion q = Quaternion::Identity();
    EXPECT_TRUE(RuzuvodIris::Cut(eye, q, 0, eye, q, 40)) << "the first frame";
    EXPECT_FALSE(RuzuvodIris::Cut(eye, q, 40, eye + Vector3{0.6f, 0, 0}, q, 40));
    EXPECT_TRUE(RuzuvodIris::Cut(eye, q, 40, eye + Vector3{0.7f, 0, 0}, q, 40));
    EXPECT_FALSE(RuzuvodIris::Cut(eye, q, 40, eye, Quaternion::AngleAxis(22, {0, 1, 0}), 40));
    EXPECT_TRUE(RuzuvodIris::Cut(eye, q, 40, eye, Quaternion::AngleAxis(24, {0, 1, 0}), 40));
    EXPECT_FALSE(RuzuvodIris::Cut(eye, q, 40, eye, q, 51));
    EXPECT_TRUE(RuzuvodIris::Cut(eye, q, 40, eye, q, 53));
}

TEST(JetPass, ItsTargetHoldsAboutTwoMillionPixels) {
    struct Case {
        int w, h, tw, th;
    } cases[] = {{2400, 1080, 2161, 973}, {1920, 1080, 1920, 1080}, {3840, 2160, 1933, 1087}, {1, 1, 1, 1}};
    for (const Case& c : cases) {
        const platform::Vector2Int s = WaterExit::Size(c.w, c.h);
        EXPECT_EQ(s.x, c.tw) << c.w << " x " << c.h;
        EXPECT_EQ(s.y, c.th) << c.w << " x " << c.h;
    }
}

class CameraPasses : public RenderingFixture {};

TEST_F(CameraPasses, WithoutMotionVectorsTheDesktopTakesTheFastFilter) {
    platform::Camera* camera = scene->CreateObject("Main Camera")->AddComponent<platform::Camera>();
    RuzuvodLens* lens = RuzuvodLens::Fit(*camera);
    EXPECT_FALSE(lens->Available);
    for (bool enabled : {true, false})
        for (bool ultra : {true, false}) {
            lens->SetTemporal(enabled, ultra, false);
            EXPECT_EQ(camera->Antialiasing(), platform::AntialiasingMode::FastApproximate);
            EXPECT_FALSE(lens->Temporal());
        }
}

TEST_F(CameraPasses, TheJetPassRunsForThePlayerCameraWhileTheJetRuns) {
    platform::GraphicsCaps caps = platform::Device::Graphics();
    caps.supportsRenderToRGBA16F = true;
    platform::Device::SetGraphics(caps);
    platform::Camera* camera = scene->CreateObject("Main Camera")->AddComponent<platform::Camera>();
    platform::Camera* other = scene->CreateObject("Mirror")->AddComponent<platform::Camera>();
    bool jet = false;
    WaterExit pass(*camera);
    pass.Jet = [&] { return jet; };
    float strength = -1;
    bool queued = false;
    const int watch = platform::RenderPipeline::AddBeginCamera([&](platform::Camera& c) {
        strength = platform::Shader::GetGlobalFloat("_WaterExitStrength");
        const auto& q = c.QueuedPasses();
        queued = std::find(q.begin(), q.end(), &pass) != q.end();
    });
    struct Case {
        const char* what;
        bool jet;
        float amount;
        platform::Camera* camera;
        bool queued;
        float strength;
    } cases[] = {
        {"the tap closed", false, 1, camera, false, 0},
        {"the jet running", true, 1, camera, true, 1},
        {"at the smooth level", true, 0, camera, false, 0},
        {"another camera", true, 1, other, false, 0},
    };
    for (const Case& c : cases) {
        jet = c.jet;
        pass.Amount = c.amount;
        c.camera->Render();
        EXPECT_EQ(queued, c.queued) << c.what;
        EXPECT_FLOAT_EQ(strength, c.strength) << c.what;
        EXPECT_FLOAT_EQ(platform::Shader::GetGlobalFloat("_WaterExitStrength"), 0) << c.what << ": after the camera";
    }
    platform::RenderPipeline::Remove(watch);
    pass.Dispose();
}

}  // namespace
}  // namespace devezer::testing
