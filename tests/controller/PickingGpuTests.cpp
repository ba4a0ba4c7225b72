// The picking pass and the bedside picker on real frames (the OpenGL ES device; Mesa's software
// rasteriser on CI): the id read back under a pixel, the glow on the current step's object and on
// no other, the thin fringe corner's wider tap, a read-back that fails, and the bedside part under
// the pointer.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "clothing/DerbyPair.h"
#include "controller/ObjectGlow.h"
#include "platform/core/Log.h"
#include "platform/io/Device.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/gles/GlesBackend.h"
#include "tests/controller/ControllerHarness.h"

namespace devezer::testing {
namespace {

using platform::Color;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;

constexpr int width = 640, height = 480;

// The device runs before the morning is built, so the controller's shaders compile for it.
struct Gles {
    Gles() {
        platform::Graphics::Start(platform::CreateGlesBackend({.window = nullptr, .width = width, .height = height}));
        platform::Device::SetScreen(width, height, 96);
    }
    ~Gles() { platform::Graphics::Stop(); }
};

// A read-back that the device refuses.
class RefusedRead : public ActiveObjects {
public:
    using ActiveObjects::ActiveObjects;
    void Fetch(platform::RectInt) override { throw std::runtime_error("the device was lost"); }
};

class PickingFrame : public ::testing::Test {
protected:
    PickingFrame() {
        SceneObject* eye = m.scene.CreateObject("Eye");
        eye->GetTransform().SetPosition({0, 1, 0});
        eye->GetTransform().LookAt({0, 1, 4});
        camera = eye->AddComponent<platform::Camera>();
        camera->SetTargetTexture(&target);
        camera->SetBackgroundColor(Color::Black());
        camera->SetFieldOfView(40);
        m.player->view = camera;
        // A pale wall behind everything.
        Box("Wall", {0, 1, 6}, {12, 8, 0.1f}, {0.5f, 0.5f, 0.5f, 1});
    }
    ~PickingFrame() override { platform::Log::Clear(); }

    platform::MeshRenderer* Box(const char* name, Vector3 at, Vector3 size, Color colour,
                                SceneObject* parent = nullptr) {
        SceneObject* o = m.scene.CreateObject(name, parent ? &parent->GetTransform() : nullptr);
        o->GetTransform().SetPosition(at);
        o->GetTransform().SetLocalScale(size);
        meshes.push_back(platform::Primitives::Box());
        o->AddComponent<platform::MeshFilter>()->SetMesh(meshes.back().get());
        auto* r = o->AddComponent<platform::MeshRenderer>();
        materials.push_back(platform::Material::Create("Engine/Unlit"));
        materials.back()->SetColor("_BaseColor", colour);
        r->SetSharedMaterial(materials.back().get());
        return r;
    }
    // Puts him at the station of stage, step 0.
    void At(Stage stage, int count = 0) {
        m.player->stage = stage;
        m.player->count = count;
        m.Place(m.player->Target().stand);
    }
    Vector2 Uv(Vector3 world) const {
        const Vector3 v = camera->WorldToViewportPoint(world);
        return {v.x, v.y};
    }
    // The frame's colour at a world point moved by (dx, dy) pixels.
    Color Seen(Vector3 world, int dx = 0, int dy = 0) {
        const Vector2 uv = Uv(world);
        platform::Texture2D cpu(width, height, platform::TextureFormat::RGBA8, false, true);
        platform::RenderTexture::SetActive(&target);
        cpu.ReadPixels({0, 0, width, height}, 0, 0);
        platform::RenderTexture::SetActive(nullptr);
        return cpu.GetPixel(static_cast<int>(uv.x * width) + dx, static_cast<int>(uv.y * height) + dy);
    }
    int Read(Vector3 world) { return m.player->activeObjects->Read(Uv(world)); }

    Gles gles;
    Morning<> m;
    platform::RenderTexture target{width, height, 0};
    platform::Camera* camera = nullptr;
    std::vector<std::unique_ptr<platform::Mesh>> meshes;
    std::vector<std::unique_ptr<platform::Material>> materials;
};

TEST_F(PickingFrame, TheWashstandReadsAsOneAndTheWallAsNothing) {
    Box("Washstand", {-0.6f, 1, 4}, {0.6f, 0.6f, 0.6f}, {0.6f, 0.6f, 0.6f, 1});
    Box("Sink cup", {0.6f, 1, 4}, {0.6f, 0.6f, 0.6f}, {0.6f, 0.6f, 0.6f, 1});
    // Something in front of the washstand's lower corner hides that part of it.
    Box("Towel", {-0.75f, 0.8f, 3}, {0.2f, 0.2f, 0.05f}, {0.6f, 0.6f, 0.6f, 1});
    At(Stage::Freshen);
    RuzuvodPlayer& p = *m.player;
    ASSERT_TRUE(p.activeObjects && p.activeObjects->Working());
    const int stop = p.ObjectStop();
    ASSERT_EQ(stop, 7 * 32 + 2);
    EXPECT_FALSE(p.activeObjects->Ready(stop)) << "nothing drawn yet";
    camera->Render();
    ASSERT_TRUE(p.activeObjects->Ready(stop));

    EXPECT_EQ(Read({-0.6f, 1.1f, 3.7f}), 1) << "the washstand, drawn with 0.2 and the porcelain flag";
    EXPECT_EQ(Read({0.6f, 1.1f, 3.7f}), 0) << "the sink cup is not bound in this step";
    EXPECT_EQ(Read({0, 1.6f, 5.9f}), 0) << "the wall";
    EXPECT_EQ(Read({-0.75f, 0.8f, 2.97f}), 0) << "the part hidden behind the towel";
    EXPECT_EQ(p.activeObjects->Read({1, 0.5f}), 0) << "the very edge of the screen";
    EXPECT_EQ(p.activeObjects->Read({0.5f, -0.01f}), 0);

    // The glow: brass light along the washstand's outline and nowhere else.
    const Vector3 washstandEdge{-0.9f, 1.1f, 3.7f}, cupEdge{0.3f, 1.1f, 3.7f}, farWall{0, 1.9f, 5.9f};
    const Color glowing = Seen(washstandEdge, -3), cupLit = Seen(cupEdge, -3), wallLit = Seen(farWall);
    // Just above the towel's top edge, well inside the washstand's outline, where the washstand
    // is seen again; and the washstand's middle.
    const Vector3 towelTop{-0.67f, 0.9f, 2.97f}, middle{-0.6f, 1.1f, 3.7f};
    const Color overTowel = Seen(towelTop, 0, 3), inside = Seen(middle);
    p.objectGlow = false;
    camera->Render();
    EXPECT_TRUE(p.activeObjects->Ready(stop)) << "picked without the glow";
    EXPECT_EQ(Read({-0.6f, 1.1f, 3.7f}), 1);
    const Color plain = Seen(washstandEdge, -3), cupPlain = Seen(cupEdge, -3), wallPlain = Seen(farWall);
    EXPECT_GT(glowing.r, plain.r + 0.08f) << "the washstand's outline glows";
    EXPECT_GT(glowing.r - glowing.b, plain.r - plain.b + 0.05f) << "in brass";
    EXPECT_NEAR(cupLit.r, cupPlain.r, 0.01f) << "the cup beside it does not";
    EXPECT_NEAR(wallLit.r, wallPlain.r, 0.01f) << "nor the wall away from it";
    EXPECT_NEAR(overTowel.r, Seen(towelTop, 0, 3).r, 0.01f) << "the towel hiding its corner is not outlined";
    EXPECT_NEAR(inside.r, Seen(middle).r, 0.01f) << "only the outline glows, not the washstand's face";

    // Stale after the view changes until the pass draws again.
    p.activeObjects->InvalidateView();
    EXPECT_FALSE(p.activeObjects->Ready(stop));
}

TEST_F(PickingFrame, TheLeftObjectReadsOneAndTheRightTwo) {
    // Boxes named like the laced pair's shoes stand in for the generated pair.
    if (DerbyPair* made = m.player->lacedShoes.Get()) m.scene.DestroyImmediate(&made->Owner());
    SceneObject* pair = m.scene.CreateObject("Laced shoes");
    Box("DerbyLeft", {-0.5f, 1, 4}, {0.5f, 0.5f, 0.5f}, {0.3f, 0.2f, 0.1f, 1}, pair);
    Box("DerbyRight", {0.5f, 1, 4}, {0.5f, 0.5f, 0.5f}, {0.3f, 0.2f, 0.1f, 1}, pair);
    At(Stage::Footwear, 1);
    camera->Render();
    ASSERT_TRUE(m.player->activeObjects->Ready(m.player->ObjectStop()));
    EXPECT_EQ(Read({-0.5f, 1, 3.75f}), 1);
    EXPECT_EQ(Read({0.5f, 1, 3.75f}), 2);
    EXPECT_EQ(Read({0, 1, 5.9f}), 0);
}

TEST_F(PickingFrame, ATapNearTheThinFringeCornerCounts) {
    At(Stage::Fringes);
    RuzuvodPlayer& p = *m.player;
    camera->Render();  // binds the step: this morning's body has no corner to bind
    ASSERT_EQ(p.activeObjects->Bound(), p.ObjectStop());
    // A thread of a corner, about a pixel wide, bound in its place.
    p.activeObjects->Tree(&Box("Corner", {0, 1, 4}, {0.008f, 0.8f, 0.008f}, Color::White())->Owner(), 1);
    camera->Render();
    ASSERT_TRUE(p.activeObjects->Ready(p.ObjectStop()));
    EXPECT_EQ(Read({0, 1, 4}), 1);
    // Within 6 interface units (4 pixels here) of it, and not beyond.
    EXPECT_EQ(m.player->activeObjects->Read(Uv({0, 1, 4}) + Vector2{3.0f / width, 0}), 1);
    EXPECT_EQ(m.player->activeObjects->Read(Uv({0, 1, 4}) + Vector2{-3.0f / width, 1.0f / height}), 1);
    EXPECT_EQ(m.player->activeObjects->Read(Uv({0, 1, 4}) + Vector2{10.0f / width, 0}), 0);
}

TEST_F(PickingFrame, AReadBackThatFailsPicksNothingAndWarnsOnce) {
    Box("Washstand", {0, 1, 4}, {0.8f, 0.8f, 0.8f}, {0.6f, 0.6f, 0.6f, 1});
    At(Stage::Freshen);
    RuzuvodPlayer& p = *m.player;
    p.activeObjects = std::make_unique<RefusedRead>(p);
    camera->Render();
    ASSERT_TRUE(p.activeObjects->Ready(p.ObjectStop()));
    platform::RenderTexture elsewhere(8, 8, 0);
    platform::RenderTexture::SetActive(&elsewhere);
    platform::Log::Clear();
    EXPECT_EQ(Read({0, 1, 3.6f}), 0);
    EXPECT_EQ(Read({0, 1, 3.6f}), 0);
    EXPECT_EQ(platform::RenderTexture::Active(), &elsewhere) << "the render target before the read is back";
    platform::RenderTexture::SetActive(nullptr);
    int warnings = 0;
    for (const platform::LogEntry& e : platform::Log::Entries()) warnings += e.level == platform::LogLevel::Warning;
    EXPECT_EQ(warnings, 1);
}

TEST_F(PickingFrame, TheBedsidePickerTellsThePartUnderThePointer) {
    // The controller's own chair (this scene has no table model to give it pieces).
    SceneObject* chair = m.scene.Find("Bedside chair");
    ASSERT_NE(chair, nullptr);
    Box("Chair seat", {-0.6f, 1, 4}, {0.5f, 0.5f, 0.5f}, {0.4f, 0.3f, 0.2f, 1}, chair);
    Box("Table Rack", {0, 0.4f, 4}, {0.3f, 0.3f, 0.3f}, {0.4f, 0.3f, 0.2f, 1}, chair);
    // The basin: the scene's own object with its mesh.
    m.basin->GetTransform().SetPosition({0.6f, 1, 4});
    m.basin->GetTransform().SetLocalScale({0.5f, 0.3f, 0.5f});
    meshes.push_back(platform::Primitives::Box());
    m.basin->AddComponent<platform::MeshFilter>()->SetMesh(meshes.back().get());
    m.basin->AddComponent<platform::MeshRenderer>()->SetSharedMaterial(materials.front().get());

    BedsidePointer picker(*m.player);
    EXPECT_EQ(picker.Test(*camera, Uv({-0.6f, 1, 3.75f})), 0) << "the chair";
    EXPECT_EQ(picker.Test(*camera, Uv({0.6f, 1, 3.75f})), 1) << "the basin";
    EXPECT_EQ(picker.Test(*camera, Uv({0, 0.4f, 3.85f})), -1) << "the table rack is no part";
    EXPECT_EQ(picker.Test(*camera, Uv({0, 1.6f, 5.9f})), -1) << "empty space";
    EXPECT_EQ(picker.Test(*camera, {1.2f, 0.5f}), -1) << "outside the view";
}

}  // namespace
}  // namespace devezer::testing
