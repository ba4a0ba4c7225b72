// A pour at the bedside drawn on the OpenGL ES device (Mesa's software rasteriser on CI): the
// generated apartment, the man sitting turned to the chair and the rig posing the fourth pour
// (index 3, over the left hand), seen from the guided lesson's overhead camera.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/io/Png.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture.h"
#include "platform/render/gles/GlesBackend.h"
#include "tests/washing/BedsideFixture.h"
#include "tests/washing/GpuFrames.h"
#include "washing/WashChair.h"
#include "washing/WashingWater.h"
#include "washing/WaterSection.h"

namespace devezer {
namespace {

using platform::Vector3;

constexpr int width = 480, height = 360;

platform::Image Grab(platform::Camera& camera, platform::RenderTexture& rt) {
    camera.Render();
    return fixture::Grab(rt);
}

// The pixel of a world point, rows from the top.
struct Pixel {
    int x, y;
};
Pixel At(const platform::Camera& camera, Vector3 world) {
    const Vector3 v = camera.WorldToViewportPoint(world);
    return {static_cast<int>(v.x * width), static_cast<int>((1 - v.y) * height)};
}

// The largest colour difference of two frames within half pixels of a point.
float Change(const platform::Image& a, const platform::Image& b, Pixel p, int half) {
    float most = 0;
    for (int y = p.y - half; y <= p.y + half; ++y)
        for (int x = p.x - half; x <= p.x + half; ++x) {
            if (x < 0 || y < 0 || x >= a.width || y >= a.height) continue;
            const std::size_t i = (static_cast<std::size_t>(y) * a.width + x) * 4;
            for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(a.rgba[i + c] - b.rgba[i + c]) / 255.0f);
        }
    return most;
}

platform::Color Mean(const platform::Image& a, Pixel p, int half) {
    platform::Color sum{0, 0, 0, 0};
    int n = 0;
    for (int y = p.y - half; y <= p.y + half; ++y)
        for (int x = p.x - half; x <= p.x + half; ++x) {
            if (x < 0 || y < 0 || x >= a.width || y >= a.height) continue;
            const std::size_t i = (static_cast<std::size_t>(y) * a.width + x) * 4;
            sum = sum + platform::Color(a.rgba[i] / 255.0f, a.rgba[i + 1] / 255.0f, a.rgba[i + 2] / 255.0f, 0);
            ++n;
        }
    return n ? sum * (1.0f / static_cast<float>(n)) : sum;
}

TEST(BedsidePourGpu, TheFourthPourFallsFromTheCupOntoTheLeftHandOverTheBasin) {
    fixture::Bedside bedside(true, platform::CreateGlesBackend({.window = nullptr, .width = width, .height = height}));
    WashingPose& rig = *bedside.pose;
    const int pour = 3, side = -1;
    const float t = 0.5f;
    for (int f = 0; f <= 44; ++f) bedside.Pour(pour, t * static_cast<float>(f) / 44, 1.0f / 60);
    ASSERT_TRUE(rig.Water()->Flowing());

    // The cup's lip above the left hand, the stream landing on it, both over the basin.
    const Vector3 lip = rig.Frame()->TransformPoint(rig.Water()->LipPoint());
    const Vector3 contact = rig.Frame()->TransformPoint(rig.Water()->Contact());
    const Vector3 palm = rig.Arm(1).fore->TransformPoint({0, 0, -0.3f});
    EXPECT_GT(lip.y, contact.y + 0.04f);
    EXPECT_LT(Vector3::Distance(contact, palm), 0.12f);
    const Vector3 basin = rig.Basin()->Position();
    const Vector3 across{contact.x - basin.x, 0, contact.z - basin.z};
    EXPECT_LT(across.Magnitude(), WaterSection::BasinRadius);

    platform::SceneObject* eye = bedside.scene.Find("Main Camera");
    ASSERT_NE(eye, nullptr);
    auto* camera = eye->GetComponent<platform::Camera>();
    Vector3 from, aim, up;
    rig.GuidedView(false, t, side, from, aim, up);
    eye->GetTransform().SetPositionAndRotation(from, platform::Quaternion::LookRotation(aim - from, up));
    camera->SetFieldOfView(52);
    camera->SetNearClipPlane(0.05f);
    platform::RenderTexture rt(width, height, 24);
    camera->SetTargetTexture(&rt);
    const platform::Image shown = Grab(*camera, rt);
    platform::WritePng(std::filesystem::path(DEVEZER_WASHING_STILLS) / "bedside-pour-4-guided.png", shown);

    // Without the water, the stream's path changes: it was drawn there.
    rig.Water()->Surface()->SetEnabled(false);
    const platform::Image dry = Grab(*camera, rt);
    int wet = 0;
    for (int k = 1; k < 8; ++k) wet += Change(shown, dry, At(*camera, Vector3::LerpUnclamped(lip, contact, k / 8.0f)), 1) > 0.04f;
    EXPECT_GE(wet, 3) << "the stream from the lip to the hand";
    // The cup is where its lip is, the left hand where the stream lands.
    rig.Cup()->Owner().SetActive(false);
    const platform::Image cupless = Grab(*camera, rt);
    EXPECT_GT(Change(dry, cupless, At(*camera, rig.Cup()->Position()), 2), 0.15f) << "the cup";
    rig.Cup()->Owner().SetActive(true);
    // The basin's celadon glaze on its far side, clear of the hands.
    const platform::Color glaze = Mean(shown, At(*camera, basin + WashChair::Facing * Vector3{0, -0.02f, 0.13f}), 2);
    EXPECT_GT(glaze.g, glaze.r) << "the basin";
    camera->SetTargetTexture(nullptr);
}

TEST(BasinEmptyingGpu, TheBasinPoursItsWaterFromTheLipIntoTheSink) {
    fixture::Standing standing(platform::CreateGlesBackend({.window = nullptr, .width = width, .height = height}));
    WashingPose& rig = *standing.rig;
    // Walked to the sink with the basin, then tipped: halfway through the water's run.
    const float middle = WashingPose::EmptyStart + 0.45f / 3.89f;
    for (int f = 0; f <= 140; ++f) {
        standing.Step(1.0f / 60);
        rig.Carry(middle * static_cast<float>(f) / 140);
    }
    ASSERT_TRUE(rig.Water()->Flowing());
    const Vector3 spout = rig.Frame()->TransformPoint(rig.Water()->LipPoint());
    const Vector3 landing = rig.Frame()->TransformPoint(rig.Water()->Contact());
    EXPECT_NEAR(landing.y, WashingWater::Outlet.y - 0.303f, 1e-4f);
    EXPECT_GT(spout.y, landing.y + 0.2f) << "the lip above the sink";

    // Of the bed rig stood up here only the body above the spine and the washing are drawn (its
    // bedding stays out).
    platform::Transform& root = *standing.bedside.rig;
    for (int i = 0; i < root.ChildCount(); ++i)
        if (root.GetChild(i) != standing.bedside.spine && root.GetChild(i) != rig.Frame())
            root.GetChild(i)->Owner().SetActive(false);

    platform::SceneObject* eye = standing.bedside.scene.Find("Main Camera");
    ASSERT_NE(eye, nullptr);
    auto* camera = eye->GetComponent<platform::Camera>();
    const Vector3 middleOfFall = Vector3::LerpUnclamped(spout, landing, 0.5f);
    const Vector3 from = middleOfFall + Vector3{0.75f, 0.25f, 0.35f};
    eye->GetTransform().SetPositionAndRotation(from, platform::Quaternion::LookRotation(middleOfFall - from));
    camera->SetFieldOfView(50);
    camera->SetNearClipPlane(0.05f);
    platform::RenderTexture rt(width, height, 24);
    camera->SetTargetTexture(&rt);
    const platform::Image shown = Grab(*camera, rt);
    platform::WritePng(std::filesystem::path(DEVEZER_WASHING_STILLS) / "washstand-basin-emptying.png", shown);

    // Without the water the path from the lip to the sink changes: the stream was drawn there.
    rig.Water()->Surface()->SetEnabled(false);
    const platform::Image dry = Grab(*camera, rt);
    int wet = 0;
    for (int k = 1; k < 8; ++k) {
        const Vector3 along = rig.Frame()->TransformPoint(rig.Water()->Arcs()[static_cast<std::size_t>(k * 38 / 8)]);
        wet += Change(shown, dry, At(*camera, along), 1) > 0.04f;
    }
    EXPECT_GE(wet, 3) << "the stream from the basin to the sink";
    // The tipped basin is there: its back rim, raised above the hands that hold it near the lip.
    rig.Basin()->Owner().SetActive(false);
    const platform::Image bare = Grab(*camera, rt);
    EXPECT_GT(Change(dry, bare, At(*camera, Vector3::LerpUnclamped(rig.Spout(), rig.Basin()->Position(), 1.5f)), 2), 0.15f)
        << "the basin";
    camera->SetTargetTexture(nullptr);
}

}  // namespace
}  // namespace devezer
