// The portrait's face up close on a real frame (the OpenGL ES device; Mesa's software rasteriser
// on CI): a rig's spine with its neck, the generated portrait model on it and a morning light.
// With the eyes open each shows a dark iris and pupil in the white of the eye, looking where the
// gaze says; shut, the lids cover them in skin; speaking, the mouth opens dark between the lips.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "character/Portrait.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/io/Png.h"
#include "platform/io/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture.h"
#include "platform/render/gles/GlesBackend.h"

namespace devezer {
namespace {

using platform::Color;
using platform::Vector3;

constexpr int width = 360, height = 360;
constexpr float frame = 1.0f / 60;

class FaceFrame : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Resources::SetRoots({DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
        platform::Graphics::Start(platform::CreateGlesBackend({.window = nullptr, .width = 64, .height = 48}));
        platform::Time::Use(&clock);
        platform::RenderSettings::Ambient().sky = {0.55f, 0.56f, 0.6f, 1};
        platform::RenderSettings::Ambient().equator = {0.42f, 0.4f, 0.38f, 1};
        platform::RenderSettings::Ambient().ground = {0.2f, 0.18f, 0.16f, 1};
        // The spine as the rig holds it, upright (its z up, its -y the chest), facing world +z.
        spine = &scene.CreateObject("Spine")->GetTransform();
        spine->SetPositionAndRotation({0, 0.95f, 0}, platform::Quaternion::Euler(-90, 0, 0));
        neck = &scene.CreateObject("Neck", spine)->GetTransform();
        neck->SetLocalPosition({0, -0.016f, 0.6f});
        eyes = scene.CreateObject("OpenEyes", neck);
        scene.CreateObject("ClosedEyes", neck);
        platform::SceneObject* sun = scene.CreateObject("Sun");
        sun->GetTransform().SetRotation(platform::Quaternion::Euler(30, 200, 0));
        platform::Light* light = sun->AddComponent<platform::Light>();
        light->SetType(platform::LightType::Directional);
        light->SetIntensity(1.6f);
        light->SetColor({1, 0.95f, 0.88f, 1});
        target = std::make_unique<platform::RenderTexture>(width, height, 24);
        platform::SceneObject* o = scene.CreateObject("Close camera");
        camera = o->AddComponent<platform::Camera>();
        camera->SetTargetTexture(target.get());
        camera->SetFieldOfView(22);
        camera->SetNearClipPlane(0.02f);
        camera->SetBackgroundColor({0.3f, 0.32f, 0.35f, 1});
        camera->SetAllowHDR(false);
    }
    void TearDown() override {
        portrait.reset();
        scene.Clear();
        target.reset();
        platform::RenderSettings::Reset();
        platform::Time::Use(nullptr);
        platform::Graphics::Stop();
    }
    Vector3 OnNeck(Vector3 p) const { return neck->TransformPoint(p); }
    // The camera 0.42 m in front of the face, level with the eyes.
    void Frame(float side = 0) {
        const Vector3 eye = OnNeck({side, -0.104f - 0.42f, 0.1f});
        camera->GetTransform().SetPosition(eye);
        camera->GetTransform().LookAt(OnNeck({0, -0.1f, 0.085f}));
    }
    // Frames of the face driven with these values.
    void Drive(int frames, Vector3 speech, bool shut, float smile = 0) {
        for (int i = 0; i < frames; ++i) {
            seconds += frame;
            portrait->Drive(*spine, speech, seconds, 0.4f, 0, 0, frame, shut, {}, smile, 0);
            portrait->Settle(frame, camera, 2);
        }
    }
    void Shoot(const char* name) {
        clock.Advance(frame);
        scene.RunPhase(platform::Phase::Update);
        scene.RunPhase(platform::Phase::LateUpdate);
        platform::Graphics::RenderCameras();
        platform::RenderTexture::SetActive(target.get());
        pixels.ReadPixels({0, 0, width, height}, 0, 0);
        platform::RenderTexture::SetActive(nullptr);
        platform::Image image;
        image.width = width;
        image.height = height;
        for (int y = height - 1; y >= 0; --y)
            for (int x = 0; x < width; ++x) {
                const platform::Color32 c = platform::Color32::From(pixels.GetPixel(x, y).Gamma());
                image.rgba.insert(image.rgba.end(), {c.r, c.g, c.b, 255});
            }
        const std::filesystem::path file = std::filesystem::path(DEVEZER_CHARACTER_STILLS) / (std::string(name) + ".png");
        std::filesystem::create_directories(file.parent_path());
        platform::WritePng(file, image);
    }
    // The mean colour (as seen, gamma-encoded) around a neck-space point.
    Color At(Vector3 onNeck, int radius = 1) const {
        const Vector3 v = camera->WorldToViewportPoint(OnNeck(onNeck));
        const int x = static_cast<int>(v.x * width), y = static_cast<int>(v.y * height);
        Color sum{0, 0, 0, 0};
        int n = 0;
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx, ++n) sum = sum + pixels.GetPixel(x + dx, y + dy).Gamma();
        return sum * (1.0f / static_cast<float>(n));
    }
    static float Bright(Color c) { return (c.r + c.g + c.b) / 3; }

    platform::Clock clock;
    platform::Scene scene;
    platform::Transform* spine = nullptr;
    platform::Transform* neck = nullptr;
    platform::SceneObject* eyes = nullptr;
    platform::Camera* camera = nullptr;
    std::unique_ptr<Portrait> portrait;
    std::unique_ptr<platform::RenderTexture> target;
    platform::Texture2D pixels{width, height, platform::TextureFormat::RGBA8, false, true};
    float seconds = 0;
};

// The iris of his right eye (at +x), the white beside it toward the ear, the middle of the
// mouth, and the cheek below the eye.
constexpr Vector3 rightIris{0.032f, -0.101f, 0.113f}, rightWhite{0.0415f, -0.0985f, 0.1125f};
constexpr Vector3 mouth{0, -0.12f, 0.0478f}, lowerLip{0, -0.1235f, 0.0462f}, cheek{0.043f, -0.092f, 0.086f};

TEST_F(FaceFrame, EyesOpenShutAndTheMouthSpeaking) {
    portrait = std::make_unique<Portrait>(*spine);
    Frame();

    Drive(60, {}, false);
    ASSERT_LT(portrait->Closure(), 0.01f) << "the eyes have opened";
    Shoot("portrait-eyes-open");
    const Color iris = At(rightIris), white = At(rightWhite), skin = At(cheek, 2), lip = At(lowerLip);
    EXPECT_LT(Bright(iris), 0.35f) << "a dark iris in the open eye";
    EXPECT_GT(Bright(white), Bright(iris) + 0.25f) << "the white of the eye beside it";
    EXPECT_GT(skin.r, skin.b + 0.1f) << "skin on the cheek";
    EXPECT_GT(lip.r, lip.g + 0.1f) << "red lips";

    Drive(40, {}, true);
    Shoot("portrait-eyes-shut");
    const Color lid = At(rightIris + Vector3{0, 0, 0.0045f});
    EXPECT_GT(lid.r, lid.b + 0.08f) << "the lid's skin over the eye";
    EXPECT_GT(Bright(lid), Bright(iris) + 0.15f);

    Drive(40, {1, 0, 0.3f}, false);
    Shoot("portrait-mouth-open");
    const Color open = At(mouth);
    EXPECT_LT(Bright(open), 0.25f) << "the mouth open, dark inside";
    Drive(40, {0.15f, 0.8f, 0}, false, 0);
    Shoot("portrait-mouth-rounded");
    Drive(60, {}, false, 1);
    Shoot("portrait-smile");
    EXPECT_GT(portrait->Value(Portrait::Smile), 0.9f);
}

}  // namespace
}  // namespace devezer
