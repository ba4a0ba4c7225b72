// The washstand mirror on the CPU-only renderer: when the glass counts as seen, the size the
// reflection is rendered at and when it is reused, and where the reflection camera looks from.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/io/Resources.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/null/NullBackend.h"
#include "rendering/MirrorFinish.h"

namespace devezer {
namespace {

using platform::Vector3;

constexpr Vector3 C = MirrorFinish::Center;
constexpr float R = MirrorFinish::Radius;

class Mirror : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Resources::SetRoots({DEVEZER_ASSETS_DIR});
        platform::Graphics::Start(std::make_unique<platform::NullBackend>(1280, 720));
        platform::Time::Use(&clock);
        clock.maximumDelta = 10;
        // The frame around the glass, as the apartment has it: the glass's centre lies inside.
        AddBox("Mirror and fixtures", {-5.48f, 1.24f, -0.922f}, {-4.72f, 2.0f, -0.845f});
        platform::SceneObject* o = scene.CreateObject("Main Camera");
        camera = o->AddComponent<platform::Camera>();
        camera->SetFieldOfView(60);
        camera->SetDepth(-1);
        mirror = MirrorFinish::Install(camera);
        ASSERT_TRUE(mirror);
    }
    void TearDown() override {
        scene.Clear();
        platform::Time::Use(nullptr);
        platform::Graphics::Stop();
    }
    platform::BoxCollider* AddBox(const char* name, Vector3 lo, Vector3 hi) {
        platform::SceneObject* o = scene.CreateObject(name);
        o->GetTransform().SetPosition((lo + hi) * 0.5f);
        return o->AddComponent<platform::BoxCollider>(Vector3{}, hi - lo);
    }
    void LookFrom(Vector3 eye, Vector3 at = C) {
        camera->GetTransform().SetPosition(eye);
        camera->GetTransform().LookAt(at);
    }
    // The eye straight in front of the glass at which it stands pixels tall on the 720-pixel
    // screen with a 60-degree view.
    static Vector3 EyeFor(float pixels) {
        const float depth = 720 * R * (1 / std::tan(30 * platform::Deg2Rad)) / pixels;
        return {C.x, C.y, C.z + depth};
    }
    // One frame's after-update of dt seconds; whether the reflection renders in it.
    // One frame; a shown one ends as the renderer ends it. Whether the reflection draws in it.
    bool Frame(float dt = 1.0f / 60, bool shown = true) {
        clock.Advance(dt);
        scene.RunPhase(platform::Phase::Update);
        scene.RunPhase(platform::Phase::LateUpdate);
        scene.EndFrame();
        const bool drawing = mirror->Reflection()->Enabled();
        if (shown) platform::Graphics::EndFrame();
        return drawing;
    }

    platform::Clock clock;
    platform::Scene scene;
    platform::Camera* camera = nullptr;
    MirrorFinish* mirror = nullptr;
};

TEST_F(Mirror, InstallsOnceWithItsGlassAndReflectionCamera) {
    EXPECT_EQ(MirrorFinish::Install(camera), nullptr) << "already there";
    EXPECT_EQ(MirrorFinish::Install(nullptr), nullptr);
    platform::SceneObject* glass = scene.Find("Washstand looking glass");
    ASSERT_TRUE(glass);
    EXPECT_EQ(glass->Layer(), MirrorFinish::GlassLayer);
    EXPECT_EQ(glass->GetTransform().Position(), C);
    auto* r = glass->GetComponent<platform::MeshRenderer>();
    EXPECT_FALSE(r->Enabled());
    EXPECT_EQ(r->SharedMaterial()->GetName(), "Silvered glass");
    EXPECT_EQ(r->ShadowCasting(), platform::ShadowCastingMode::Off);
    platform::Camera* reflection = mirror->Reflection();
    ASSERT_TRUE(reflection);
    EXPECT_EQ(reflection->Owner().Name(), "Washstand reflection");
    EXPECT_FALSE(reflection->Enabled());
    EXPECT_EQ(reflection->Depth(), camera->Depth() - 5);

    // Gone with the component, its textures with it.
    LookFrom(EyeFor(300));
    Frame();
    scene.Destroy(mirror);
    scene.EndFrame();
    EXPECT_FALSE(scene.Find("Washstand looking glass"));
    EXPECT_FALSE(scene.Find("Washstand reflection"));
}

TEST(MirrorDisc, IsARoundFanUploadedAndReleased) {
    const std::unique_ptr<platform::Mesh> disc = MirrorFinish::MakeDisc(0.3545f);
    EXPECT_EQ(disc->GetName(), "Round glass");
    EXPECT_EQ(disc->VertexCount(), 97);
    EXPECT_FALSE(disc->IsReadable()) << "kept on the device only";
    EXPECT_NEAR(disc->GetBounds().extents.x, 0.3545f, 1e-4f);
    EXPECT_NEAR(disc->GetBounds().extents.y, 0.3545f, 1e-4f);
    EXPECT_NEAR(disc->GetBounds().extents.z, 0, 1e-6f);
}

// Seen only from in front, within the view, with the layer drawn, and not wholly hidden; the
// mirror's own frame does not hide it.
TEST_F(Mirror, CountsAsSeenOnlyWhenTheGlassCanBeSeen) {
    struct Case {
        const char* what;
        Vector3 eye, at;
        bool seen;
    };
    const Case cases[] = {
        {"in front", {-4.8f, 1.7f, 0.4f}, C, true},
        {"1.6 cm in front", {C.x, C.y, C.z + 0.016f}, {C.x, C.y, C.z - 1}, true},
        {"1 cm in front", {C.x, C.y, C.z + 0.01f}, {C.x, C.y, C.z - 1}, false},
        {"behind", {C.x, C.y, C.z - 0.4f}, C, false},
        {"looking away", {-4.8f, 1.7f, 0.4f}, {-4.8f, 1.7f, 2}, false},
    };
    for (const Case& c : cases) {
        LookFrom(c.eye, c.at);
        EXPECT_EQ(mirror->Visible(c.eye), c.seen) << c.what;
    }
    const Vector3 eye{-4.8f, 1.7f, 0.4f};
    LookFrom(eye);
    camera->SetCullingMask(~MirrorFinish::GlassMask);
    EXPECT_FALSE(mirror->Visible(eye)) << "its layer not drawn";
    camera->SetCullingMask(~0u);
    // A post before the middle leaves the glass's sides in view; a wall hides it all.
    platform::BoxCollider* post = AddBox("Post", {-4.97f, 0, -0.2f}, {-4.9f, 3, -0.1f});
    EXPECT_TRUE(mirror->Visible(eye));
    post->SetSize({4, 3, 0.1f});
    EXPECT_FALSE(mirror->Visible(eye));
}

TEST_F(Mirror, TheFrameAloneDoesNotHideTheGlass) {
    // Every line to the glass ends inside the frame's box: seen, because the box is the frame.
    const Vector3 eye = EyeFor(300);
    LookFrom(eye);
    EXPECT_TRUE(mirror->Visible(eye));
    // The same box under another name hides it.
    scene.Find("Mirror and fixtures")->SetName("Shelf");
    scene.Destroy(mirror);
    scene.EndFrame();
    mirror = MirrorFinish::Install(camera);
    ASSERT_TRUE(mirror);
    EXPECT_FALSE(mirror->Visible(eye));
}

// A reflection asked for in a frame that was never shown (the headless game draws only the frames
// it keeps) holds no image: the next frame draws it, and only then is the image kept.
TEST_F(Mirror, AReflectionAskedForInAFrameNotShownIsDrawnAgain) {
    LookFrom(EyeFor(200));
    EXPECT_TRUE(Frame(0.01f, false)) << "a new size renders";
    EXPECT_EQ(mirror->Level(), 1);
    EXPECT_TRUE(Frame(0.01f)) << "that frame was not shown: drawn again";
    EXPECT_FALSE(Frame(0.01f)) << "the image drawn is kept";
}

// Large on screen it renders at 512 pixels every frame; smaller, at 256 or 128, it keeps its
// last image while the eye holds still until the refresh interval has passed.
TEST_F(Mirror, RendersBySizeOnScreenAndReusesAStillImage) {
    camera->SetCullingMask(~(1u << 29));  // the portrait's layer hidden from the player camera
    LookFrom(EyeFor(270));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Frame()) << "every frame at the largest size";
    EXPECT_EQ(mirror->Level(), 2);
    EXPECT_EQ(mirror->Reflection()->TargetTexture()->Width(), 512);
    EXPECT_EQ(mirror->Glass()->SharedMaterial()->GetTexture("_ReflectionTex"),
              mirror->Reflection()->TargetTexture());

    LookFrom(EyeFor(200));
    EXPECT_TRUE(Frame(0.01f)) << "a new size renders";
    EXPECT_EQ(mirror->Level(), 1);
    EXPECT_EQ(mirror->Reflection()->TargetTexture()->Width(), 256);
    EXPECT_FALSE(Frame(0.01f));
    EXPECT_FALSE(Frame(0.01f));
    EXPECT_TRUE(mirror->Glass()->Enabled()) << "the glass keeps the last image";
    EXPECT_TRUE(Frame(0.015f)) << "0.035 s since the last render";
    EXPECT_FALSE(Frame(0.01f));
    camera->GetTransform().SetPosition(camera->GetTransform().Position() + Vector3{0.002f, 0, 0});
    EXPECT_TRUE(Frame(0.01f)) << "the eye moved";
    mirror->SetPortraitMask(1u << 29);
    EXPECT_TRUE(Frame(0.01f)) << "the layers changed";

    LookFrom(EyeFor(120));
    EXPECT_TRUE(Frame(0.01f));
    EXPECT_EQ(mirror->Level(), 0);
    EXPECT_EQ(mirror->Reflection()->TargetTexture()->Width(), 128);
    EXPECT_FALSE(Frame(0.05f));
    EXPECT_TRUE(Frame(0.02f)) << "0.07 s since the last render";

    // Out of sight: the glass and the reflection are off.
    LookFrom(EyeFor(120), {C.x, C.y, 5});
    EXPECT_FALSE(Frame());
    EXPECT_FALSE(mirror->Glass()->Enabled());
    LookFrom(EyeFor(200));
    EXPECT_TRUE(Frame());
    mirror->SetEnabled(false);
    EXPECT_FALSE(mirror->Glass()->Enabled());
    EXPECT_FALSE(mirror->Reflection()->Enabled());
}

// The reflection looks from the eye mirrored in the glass's plane, out of the glass, through a
// frustum whose edges are the glass's square: the glass's +x rim is the image's right edge,
// where the disc's texture u is 1, so the glass shows the room as a mirror does.
TEST_F(Mirror, ReflectsFromTheMirroredEyeThroughTheGlassesSquare) {
    const Vector3 eye{-4.62f, 1.41f, 0.31f};
    LookFrom(eye);
    camera->SetCullingMask(~(1u << 29));
    mirror->SetPortraitMask(1u << 29);
    ASSERT_TRUE(Frame());
    const platform::Camera& r = *mirror->Reflection();
    const float dz = eye.z - C.z;
    EXPECT_NEAR((r.GetTransform().Position() - Vector3{eye.x, eye.y, C.z - dz}).Magnitude(), 0, 1e-5f);
    EXPECT_NEAR((r.GetTransform().Forward() - Vector3::Forward()).Magnitude(), 0, 1e-6f);
    EXPECT_NEAR(r.NearClipPlane(), dz + 0.003f, 1e-5f);
    EXPECT_NEAR(r.FarClipPlane(), dz + 39, 1e-4f);
    EXPECT_EQ(r.CullingMask(), ~MirrorFinish::GlassMask)
        << "the player's layers and the portrait's, not the glass";
    struct Rim {
        Vector3 point;
        float u, v;
    };
    for (const Rim& rim : {Rim{C + Vector3{-R, 0, 0}, 0, 0.5f}, Rim{C + Vector3{R, 0, 0}, 1, 0.5f},
                           Rim{C + Vector3{0, -R, 0}, 0.5f, 0}, Rim{C + Vector3{0, R, 0}, 0.5f, 1}}) {
        // A point of the room on the line from the mirrored eye through the rim.
        const Vector3 from = r.GetTransform().Position();
        const Vector3 beyond = from + (rim.point - from) * 2;
        const Vector3 v = r.WorldToViewportPoint(beyond);
        EXPECT_NEAR(v.x, rim.u, 1e-3f);
        EXPECT_NEAR(v.y, rim.v, 1e-3f);
    }
}

}  // namespace
}  // namespace devezer
