// The washstand mirror on a real frame (the OpenGL ES device; Mesa's software rasteriser on
// CI): a figure stands at the washstand with a red right hand and a blue left one, seen over
// his shoulder; in the glass each hand must show where a mirror shows it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/io/Png.h"
#include "platform/io/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/render/gles/GlesBackend.h"
#include "rendering/MirrorFinish.h"

namespace devezer {
namespace {

using platform::Color;
using platform::Vector3;

constexpr Vector3 C = MirrorFinish::Center;
constexpr int width = 320, height = 240;

// He stands at the washstand facing the glass (-z): his right hand toward -x.
constexpr Vector3 stand{-5.1f, 0, -0.055f};
constexpr Vector3 rightHand{-5.35f, 1.35f, -0.25f}, leftHand{-4.85f, 1.35f, -0.25f};
constexpr Vector3 eye{-4.7f, 2.0f, 0.7f};  // behind him, over his left shoulder

// Where the eye sees a point's reflection on the glass: on the line to the point mirrored in
// the glass's plane.
Vector3 OnGlass(Vector3 p) {
    const Vector3 image{p.x, p.y, 2 * C.z - p.z};
    const float t = (C.z - eye.z) / (image.z - eye.z);
    return eye + (image - eye) * t;
}

class MirrorFrame : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Resources::SetRoots({DEVEZER_ASSETS_DIR});
        platform::Graphics::Start(
            platform::CreateGlesBackend({.window = nullptr, .width = 64, .height = 48}));
        platform::Time::Use(&clock);
    }
    void TearDown() override {
        scene.Clear();
        meshes.clear();
        materials.clear();
        target.reset();
        platform::Time::Use(nullptr);
        platform::Graphics::Stop();
    }
    void Box(Vector3 centre, Vector3 size, Color color) {
        materials.push_back(platform::Material::Create("Engine/Unlit"));
        materials.back()->SetColor("_BaseColor", color);
        meshes.push_back(platform::Primitives::Box(size));
        platform::SceneObject* o = scene.CreateObject("Figure");
        o->GetTransform().SetPosition(centre);
        o->AddComponent<platform::MeshFilter>()->SetMesh(meshes.back().get());
        o->AddComponent<platform::MeshRenderer>()->SetSharedMaterial(materials.back().get());
    }
    // The mean colour around a world point as the camera drew it.
    Color At(const platform::Camera& camera, Vector3 world, int radius = 2) const {
        const Vector3 v = camera.WorldToViewportPoint(world);
        const int x = static_cast<int>(v.x * width), y = static_cast<int>(v.y * height);
        Color sum{0, 0, 0, 0};
        int n = 0;
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx, ++n) sum = sum + pixels.GetPixel(x + dx, y + dy);
        return sum * (1.0f / static_cast<float>(n));
    }
    void Read() {
        platform::RenderTexture::SetActive(target.get());
        pixels.ReadPixels({0, 0, width, height}, 0, 0);
        platform::RenderTexture::SetActive(nullptr);
    }
    void Write(const std::filesystem::path& file) const {
        platform::Image image;
        image.width = width;
        image.height = height;
        for (int y = height - 1; y >= 0; --y)
            for (int x = 0; x < width; ++x) {
                const platform::Color32 c = platform::Color32::From(pixels.GetPixel(x, y).Gamma());
                image.rgba.insert(image.rgba.end(), {c.r, c.g, c.b, 255});
            }
        std::filesystem::create_directories(file.parent_path());
        platform::WritePng(file, image);
    }

    platform::Clock clock;
    platform::Scene scene;
    std::vector<std::unique_ptr<platform::Mesh>> meshes;
    std::vector<std::unique_ptr<platform::Material>> materials;
    std::unique_ptr<platform::RenderTexture> target;
    platform::Texture2D pixels{width, height, platform::TextureFormat::RGBA8, false, true};
};

TEST_F(MirrorFrame, ShowsHimAtTheWashstandTheRightWayRound) {
    target = std::make_unique<platform::RenderTexture>(width, height, 24);
    platform::SceneObject* o = scene.CreateObject("Main Camera");
    o->GetTransform().SetPosition(eye);
    o->GetTransform().LookAt(C);
    auto* camera = o->AddComponent<platform::Camera>();
    camera->SetTargetTexture(target.get());
    camera->SetFieldOfView(40);
    camera->SetBackgroundColor(Color::Black());
    camera->SetAllowHDR(false);
    MirrorFinish* mirror = MirrorFinish::Install(camera);
    ASSERT_TRUE(mirror) << "the glass shader compiles on this device";

    // The wall the glass hangs on, the figure's body and head, and his two hands.
    Box({C.x, C.y, C.z - 0.04f}, {2.4f, 2.4f, 0.05f}, {0.35f, 0.35f, 0.33f, 1});
    Box(stand + Vector3{0, 1.25f, 0}, {0.4f, 0.6f, 0.22f}, {0.5f, 0.5f, 0.5f, 1});
    Box(stand + Vector3{0, 1.65f, 0}, {0.2f, 0.2f, 0.2f}, {0.8f, 0.65f, 0.55f, 1});
    Box(rightHand, {0.1f, 0.1f, 0.1f}, {1, 0.05f, 0.05f, 1});
    Box(leftHand, {0.1f, 0.1f, 0.1f}, {0.05f, 0.1f, 1, 1});

    clock.Advance(1.0 / 60);
    scene.RunPhase(platform::Phase::Update);
    scene.RunPhase(platform::Phase::LateUpdate);
    ASSERT_TRUE(mirror->Reflection()->Enabled());
    platform::Graphics::RenderCameras();
    Read();
    Write(std::filesystem::path(DEVEZER_RENDERING_STILLS) / "washstand-reflection.png");

    // In the glass his right hand shows red on the glass's -x side, his left blue on its +x side
    // (to the viewer's right and left); a glass read the wrong way round would swap them.
    const Color right = At(*camera, OnGlass(rightHand)), left = At(*camera, OnGlass(leftHand));
    EXPECT_GT(right.r, right.b + 0.4f) << "his right hand in the glass";
    EXPECT_GT(left.b, left.r + 0.4f) << "his left hand in the glass";
    const Vector3 swapped{2 * C.x - OnGlass(rightHand).x, OnGlass(rightHand).y, C.z};
    const Color wrong = At(*camera, swapped);
    EXPECT_LT(wrong.r, wrong.b + 0.2f) << "no red where a flipped glass would show it";
    // The glass is round: just outside its rim the wall shows, as it does away from the glass.
    const Color wall = At(*camera, C + Vector3{0.9f, 0, 0});
    const Color rim = At(*camera, C + Vector3{0, MirrorFinish::Radius + 0.03f, 0}, 1);
    EXPECT_NEAR(rim.r, wall.r, 0.02f);
    EXPECT_NEAR(rim.b, wall.b, 0.02f);
}

}  // namespace
}  // namespace devezer
