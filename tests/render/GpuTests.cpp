// Frames drawn by the OpenGL ES backend (Mesa's software rasteriser on CI), judged by regions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/Scene.h"
#include "platform/io/Png.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Light.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/gles/GlesBackend.h"

using namespace platform;

namespace {

class Gpu : public ::testing::Test {
protected:
    void SetUp() override {
        Graphics::Start(CreateGlesBackend({.window = nullptr, .width = 64, .height = 48}));
        RenderSettings::Reset();
    }
    void TearDown() override {
        scene.Clear();
        meshes.clear();
        materials.clear();
        Graphics::Stop();
    }
    Camera* MakeCamera(Vector3 at, Vector3 lookAt, RenderTexture* target) {
        SceneObject* o = scene.CreateObject("Camera");
        o->GetTransform().SetPosition(at);
        o->GetTransform().LookAt(lookAt);
        auto* c = o->AddComponent<Camera>();
        c->SetTargetTexture(target);
        c->SetBackgroundColor(Color::Black());
        c->SetFieldOfView(40);
        return c;
    }
    Material* Lit(Color c) {
        materials.push_back(Material::Create("Engine/StandardLit"));
        materials.back()->SetColor("_BaseColor", c);
        materials.back()->SetFloat("_Smoothness", 0.2f);
        return materials.back().get();
    }
    MeshRenderer* Place(std::unique_ptr<Mesh> mesh, Material* m, Vector3 at, const char* name = "Thing") {
        SceneObject* o = scene.CreateObject(name);
        o->GetTransform().SetPosition(at);
        o->AddComponent<MeshFilter>()->SetMesh(mesh.get());
        auto* r = o->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(m);
        meshes.push_back(std::move(mesh));
        return r;
    }
    // The mean colour of a small square around a world point as the camera sees it.
    static Color Around(const Camera& cam, RenderTexture& rt, Vector3 world, int radius = 1) {
        const Vector3 v = cam.WorldToViewportPoint(world);
        const int x = static_cast<int>(v.x * rt.Width()), y = static_cast<int>(v.y * rt.Height());
        Texture2D cpu(rt.Width(), rt.Height(), TextureFormat::RGBA8, false, true);
        RenderTexture::SetActive(&rt);
        cpu.ReadPixels({0, 0, rt.Width(), rt.Height()}, 0, 0);
        RenderTexture::SetActive(nullptr);
        Color sum{0, 0, 0, 0};
        int n = 0;
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                sum = sum + cpu.GetPixel(x + dx, y + dy);
                ++n;
            }
        return sum * (1.0f / n);
    }
    static float Brightness(Color c) { return (c.r + c.g + c.b) / 3; }
    // With DEVEZER_RENDER_DUMP set to a folder, the test's frame is written there to look at.
    static void Dump(RenderTexture& rt, const std::string& name) {
        const char* folder = std::getenv("DEVEZER_RENDER_DUMP");
        if (!folder) return;
        Texture2D cpu(rt.Width(), rt.Height(), TextureFormat::RGBA8, false, true);
        RenderTexture::SetActive(&rt);
        cpu.ReadPixels({0, 0, rt.Width(), rt.Height()}, 0, 0);
        RenderTexture::SetActive(nullptr);
        Image img;
        img.width = rt.Width();
        img.height = rt.Height();
        for (int y = img.height - 1; y >= 0; --y)
            for (int x = 0; x < img.width; ++x) {
                const Color32 c = Color32::From(cpu.GetPixel(x, y).Gamma());
                img.rgba.insert(img.rgba.end(), {c.r, c.g, c.b, 255});
            }
        WritePng(std::filesystem::path(folder) / (name + ".png"), img);
    }

    Scene scene;
    std::vector<std::unique_ptr<Mesh>> meshes;
    std::vector<std::unique_ptr<Material>> materials;
};

}  // namespace

TEST_F(Gpu, TheFacesOfACubeAreLitByHowTheyFaceTheLight) {
    RenderTexture rt(64, 64, 0);
    rt.SetName("Cube view");
    Camera* cam = MakeCamera({2.2f, 2.0f, -3.0f}, {0, 0, 0}, &rt);
    Place(Primitives::Box(), Lit(Color::White()), {0, 0, 0}, "Cube");
    SceneObject* sun = scene.CreateObject("Sun");
    sun->GetTransform().SetRotation(Quaternion::LookRotation(Vector3{1, -2, 1}.Normalized()));
    auto* light = sun->AddComponent<Light>();
    light->SetType(LightType::Directional);
    RenderSettings::Ambient().mode = AmbientMode::Flat;
    RenderSettings::Ambient().sky = Color(0.2f, 0.2f, 0.2f);
    cam->Render();
    Dump(rt, "cube");
    const float top = Brightness(Around(*cam, rt, {0, 0.5f, 0}));
    const float front = Brightness(Around(*cam, rt, {0, 0, -0.5f}));
    const float side = Brightness(Around(*cam, rt, {0.5f, 0, 0}));
    const float background = Brightness(Around(*cam, rt, {-3, 3, 3}));
    EXPECT_GT(top, front + 0.1f) << top << " " << front;
    EXPECT_GT(front, side + 0.1f) << front << " " << side;
    EXPECT_GT(side, background + 0.01f) << "ambient light on the face turned away";
    EXPECT_LT(background, 0.01f);
}

// A box on a floor under a low sun and under a spot light: each throws its shadow away from its
// light, and the floor beside the shadow stays lit.
TEST_F(Gpu, DirectionalAndSpotLightsCastShadows) {
    RenderTexture rt(96, 96, 0);
    Camera* cam = MakeCamera({0, 6, -4}, {0, 0, 0.5f}, &rt);
    cam->SetFieldOfView(50);
    SceneObject* floor = &Place(Primitives::Quad(), Lit(Color::White()), {0, 0, 0}, "Floor")->Owner();
    floor->GetTransform().SetRotation(Quaternion::Euler(90, 0, 0));  // face up
    floor->GetTransform().SetLocalScale({8, 8, 1});
    Place(Primitives::Box(), Lit(Color::White()), {0, 0.5f, 0}, "Box");
    RenderSettings::Ambient().mode = AmbientMode::Flat;
    RenderSettings::Ambient().sky = Color(0.15f, 0.15f, 0.15f);
    SceneObject* sun = scene.CreateObject("Sun");
    // Toward +x and down: the shadow falls on the box's right, in view of the camera.
    sun->GetTransform().SetRotation(Quaternion::LookRotation(Vector3{1, -1, 0}.Normalized()));
    auto* light = sun->AddComponent<Light>();
    light->SetType(LightType::Directional);
    light->SetShadows(LightShadows::Soft);
    cam->Render();
    Dump(rt, "sun-shadow");
    const float shadow = Brightness(Around(*cam, rt, {1.1f, 0, 0}));
    const float lit = Brightness(Around(*cam, rt, {1.1f, 0, -1.8f}));
    const float front = Brightness(Around(*cam, rt, {-1.1f, 0, 0}));
    EXPECT_GT(lit, shadow + 0.25f) << lit << " " << shadow;
    EXPECT_NEAR(front, lit, 0.05f) << "no shadow toward the light";

    light->Owner().SetActive(false);
    SceneObject* lamp = scene.CreateObject("Lamp");
    lamp->GetTransform().SetPosition({-2.5f, 2.5f, 0});
    lamp->GetTransform().LookAt({1, 0, 0});
    auto* spot = lamp->AddComponent<Light>();
    spot->SetType(LightType::Spot);
    spot->SetSpotAngle(80);
    spot->SetRange(10);
    spot->SetIntensity(12);
    spot->SetShadows(LightShadows::Hard);
    cam->Render();
    Dump(rt, "spot-shadow");
    const float behind = Brightness(Around(*cam, rt, {1.2f, 0, 0}));
    const float beside = Brightness(Around(*cam, rt, {1.2f, 0, -1.6f}));
    EXPECT_GT(beside, behind + 0.15f) << beside << " " << behind;
}
