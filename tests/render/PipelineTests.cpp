#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/ComputeBuffer.h"
#include "platform/render/ComputeShader.h"
#include "platform/render/Graphics.h"
#include "platform/render/Light.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderPass.h"
#include "platform/render/Renderer.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/null/NullBackend.h"

using namespace platform;

namespace {

class NullTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<NullBackend>(32, 24);
        null = backend.get();
        Graphics::Start(std::move(backend));
    }
    void TearDown() override {
        scene.Clear();
        Graphics::Stop();
    }
    std::vector<std::string> Markers() const {
        std::vector<std::string> out;
        for (const NullEvent& e : null->Events())
            if (e.kind == "marker") out.push_back(e.what);
        return out;
    }
    Scene scene;
    NullBackend* null = nullptr;
};

class Named final : public RenderPass {
public:
    Named(std::string name, int order) : name(std::move(name)) { eventOrder = order; }
    void Record(RenderGraph& graph, FrameData& frame) override {
        graph.AddRasterPass(name, [&](RasterPassBuilder& b) {
            b.SetColorAttachment(frame.ActiveColor());
            b.SetRenderFunc([](CommandBuffer&) {});
        });
    }
    std::string name;
};

}  // namespace

TEST_F(NullTest, PassesRunAtTheirEventOrderAroundTheStages) {
    auto cube = Primitives::Box();
    auto lit = Material::Create("Engine/StandardLit", "lit");
    SceneObject* camObject = scene.CreateObject("Camera");
    camObject->GetTransform().SetPosition({0, 0, -5});
    camObject->AddComponent<Camera>();
    SceneObject* box = scene.CreateObject("Box");
    box->AddComponent<MeshFilter>()->SetMesh(cube.get());
    box->AddComponent<MeshRenderer>()->SetSharedMaterial(lit.get());

    Named late("at 1000", RenderEvent::AfterRendering),
        post("at 550", RenderEvent::BeforeRenderingPostProcessing),
        first("at 250", RenderEvent::BeforeRenderingOpaques),
        after("at 300", RenderEvent::AfterRenderingOpaques),
        early("at 50", RenderEvent::BeforeRenderingShadows),
        tie("also 250", RenderEvent::BeforeRenderingOpaques);
    std::vector<std::string> calls;
    const int begin = RenderPipeline::AddBeginCamera([&](Camera& c) {
        calls.push_back("begin");
        for (RenderPass* p : std::initializer_list<RenderPass*>{&late, &post, &first, &after, &early, &tie})
            c.EnqueuePass(p);
    });
    const int end = RenderPipeline::AddEndCamera(
        [&](Camera&) { calls.push_back("end " + std::to_string(Markers().size())); });
    Graphics::RenderCameras();
    const std::vector<std::string> want{"at 50",           "Shadows", "at 250",       "also 250",
                                        "Opaques",         "at 300",  "Transparents", "at 550",
                                        "Post-processing", "Final",   "at 1000"};
    EXPECT_EQ(Markers(), want);
    EXPECT_EQ(calls, (std::vector<std::string>{"begin", "end 11"}));

    // The cube is drawn between the opaque stage and the pass after it, with its forward pass.
    int opaque = -1, drawn = -1, afterOpaque = -1;
    for (int i = 0; i < static_cast<int>(null->Events().size()); ++i) {
        const NullEvent& e = null->Events()[i];
        if (e.kind == "marker" && e.what == "Opaques") opaque = i;
        if (e.kind == "marker" && e.what == "at 300") afterOpaque = i;
        if (e.kind == "draw" && e.what == "Box" && e.pass == "Forward") drawn = i;
    }
    EXPECT_LT(opaque, drawn);
    EXPECT_LT(drawn, afterOpaque);

    // Passes are queued for one rendering only.
    RenderPipeline::Remove(begin);
    RenderPipeline::Remove(end);
    null->ClearEvents();
    Graphics::RenderCameras();
    EXPECT_EQ(Markers(),
              (std::vector<std::string>{"Shadows", "Opaques", "Transparents", "Post-processing", "Final"}));
}

// A lit shader's loop over the lights besides the main one is compiled into a variant of its
// own: the colour pass of an object within a lamp's reach draws it, the object out of reach and
// the depth and shadow passes draw the shader without it.
TEST_F(NullTest, OnlyObjectsWithinALampsReachDrawTheVariantWithItsLight) {
    const Shader* lit = Shader::Find("Engine/StandardLit");
    ASSERT_NE(lit, nullptr);
    const std::uint32_t bit = lit->AdditionalLightsBit();
    ASSERT_NE(bit, 0u);
    EXPECT_EQ(Shader::Find("Engine/Unlit")->AdditionalLightsBit(), 0u);
    auto material = Material::Create("Engine/StandardLit", "lit");
    auto nearMesh = Primitives::Box(), farMesh = Primitives::Box();
    nearMesh->SetName("Near");
    farMesh->SetName("Far");
    scene.CreateObject("Camera")->AddComponent<Camera>()->GetTransform().SetPosition({0, 0, -6});
    for (auto [mesh, x] : {std::pair{nearMesh.get(), -1.5f}, std::pair{farMesh.get(), 1.5f}}) {
        SceneObject* box = scene.CreateObject(mesh->GetName());
        box->GetTransform().SetPosition({x, 0, 0});
        box->AddComponent<MeshFilter>()->SetMesh(mesh);
        box->AddComponent<MeshRenderer>()->SetSharedMaterial(material.get());
    }
    auto* sun = scene.CreateObject("Sun")->AddComponent<Light>();
    sun->SetType(LightType::Directional);
    sun->SetShadows(LightShadows::Hard);
    SceneObject* lamp = scene.CreateObject("Lamp");
    lamp->GetTransform().SetPosition({-2.5f, 0, -1});
    auto* point = lamp->AddComponent<Light>();
    point->SetType(LightType::Point);
    point->SetRange(2);
    Graphics::RenderCameras();

    std::vector<std::string> forward, other;
    for (const NullEvent& e : null->Events()) {
        if (e.kind != "draw" || (e.what != "Near" && e.what != "Far")) continue;
        const std::string drawn = e.what + ((e.variant & bit) ? " with lights" : "");
        (e.pass == "Forward" ? forward : other).push_back(drawn);
    }
    std::sort(forward.begin(), forward.end());
    EXPECT_EQ(forward, (std::vector<std::string>{"Far", "Near with lights"}));
    EXPECT_FALSE(other.empty());
    for (const std::string& d : other) EXPECT_EQ(d.find("with lights"), std::string::npos) << d;
}

// FXAA draws a camera's finished image straight onto the screen only where it would be copied
// there unchanged: not with a pass between the post effects and the end, not from a frame of
// another size, not for a camera drawing into a texture.
TEST_F(NullTest, FxaaDrawsStraightOntoTheScreenOnlyWhereItsImageWouldBeCopiedThereUnchanged) {
    auto cube = Primitives::Box();
    auto plain = Material::Create("Engine/Unlit");
    Camera* cam = scene.CreateObject("Camera")->AddComponent<Camera>();
    cam->GetTransform().SetPosition({0, 0, -5});
    cam->SetAntialiasing(AntialiasingMode::FastApproximate);
    SceneObject* box = scene.CreateObject("Box");
    box->AddComponent<MeshFilter>()->SetMesh(cube.get());
    box->AddComponent<MeshRenderer>()->SetSharedMaterial(plain.get());
    RenderTexture texture(32, 24, 24);
    texture.SetName("Camera texture");
    Named idle("after the post effects", RenderEvent::AfterRenderingPostProcessing);
    struct Case {
        const char* what;
        bool pass, texture;
        float scale;
        const char* fxaaInto;
    };
    for (const Case& c : {Case{"to the screen", false, false, 1, "screen"},
                          Case{"a pass follows", true, false, 1, "Anti-aliased image"},
                          Case{"scaled", false, false, 0.5f, "Anti-aliased image"},
                          Case{"into a texture", false, true, 1, "Anti-aliased image"}}) {
        SCOPED_TRACE(c.what);
        RenderSettings::Pipeline().renderScale = c.scale;
        cam->SetTargetTexture(c.texture ? &texture : nullptr);
        const int hook = RenderPipeline::AddBeginCamera([&](Camera& camera) {
            if (c.pass) camera.EnqueuePass(&idle);
        });
        null->ClearEvents();
        Graphics::RenderCameras();
        RenderPipeline::Remove(hook);
        std::vector<std::string> fxaa, copies;
        for (const NullEvent& e : null->Events()) {
            if (e.kind != "draw") continue;
            if (e.pass == "Fxaa") fxaa.push_back(e.target);
            if (e.what == "Blit") copies.push_back(e.target);
        }
        EXPECT_EQ(fxaa, std::vector<std::string>{c.fxaaInto});
        const std::string shown = c.texture ? "Camera texture" : "screen";
        EXPECT_EQ(copies, c.fxaaInto == shown ? std::vector<std::string>{} : std::vector<std::string>{shown});
    }
    RenderSettings::Reset();
}

TEST_F(NullTest, RendererListsDrawOnlyTheTaggedPass) {
    const char* jet = R"(@pass Forward
@fragment
out vec4 o;
void main() { o = vec4(1.0); }
@pass Inside
@tags LightMode=JetExit
@fragment
out vec4 o;
void main() { o = vec4(0.0); }
)";
    auto jetShader = Shader::Parse(jet, "Test/Jet");
    Material water(jetShader.get(), "water");
    water.SetRenderQueue(3000);
    auto plain = Material::Create("Engine/Unlit");
    auto mesh = Primitives::Quad();
    scene.CreateObject("Camera")->AddComponent<Camera>()->GetTransform().SetPosition({0, 0, -3});
    SceneObject* stream = scene.CreateObject("Stream");
    stream->AddComponent<MeshFilter>()->SetMesh(mesh.get());
    stream->AddComponent<MeshRenderer>()->SetSharedMaterial(&water);
    SceneObject* wall = scene.CreateObject("Wall");
    wall->AddComponent<MeshFilter>()->SetMesh(mesh.get());
    wall->AddComponent<MeshRenderer>()->SetSharedMaterial(plain.get());

    struct Exit final : RenderPass {
        void Record(RenderGraph& graph, FrameData& frame) override {
            TextureDesc d = frame.CameraTargetDesc();
            d.format = TextureFormat::RGBA16F;
            d.name = "Jet exit normals and distance";
            TextureHandle target = graph.CreateTexture(d);
            RendererListDesc want;
            want.passTag = "JetExit";
            want.queueMin = QueueRange::TransparentMin;
            want.queueMax = QueueRange::TransparentMax;
            RendererListHandle list = graph.CreateRendererList(want);
            graph.AddRasterPass("Inside the stream", [&](RasterPassBuilder& b) {
                b.SetColorAttachment(target);
                b.SetGlobalTextureAfterPass(target, "_JetExit");
                b.SetRenderFunc([list](CommandBuffer& cmd) { cmd.DrawRendererList(list.index); });
            });
        }
    } exit;
    exit.eventOrder = RenderEvent::BeforeRenderingTransparents;
    const int hook = RenderPipeline::AddBeginCamera([&](Camera& c) { c.EnqueuePass(&exit); });
    Graphics::RenderCameras();
    RenderPipeline::Remove(hook);

    std::vector<std::string> inPass;
    for (const NullEvent& e : null->Events())
        if (e.kind == "draw" && e.target == "Jet exit normals and distance")
            inPass.push_back(e.what + "/" + e.pass);
    EXPECT_EQ(inPass, std::vector<std::string>{"Quad/Inside"});
    EXPECT_NE(Shader::GetGlobalTexture("_JetExit"), nullptr);
}

TEST_F(NullTest, CommandBuffersClearAndReadBackAtOnce) {
    RenderTexture target(RenderTextureDesc{.width = 4, .height = 3, .format = TextureFormat::RGBA32F});
    target.SetName("Scratch");
    CommandBuffer cmd("Fill");
    cmd.SetRenderTarget(&target);
    cmd.ClearRenderTarget(true, true, Color(0.5f, 1, 0, 1));
    Graphics::ExecuteCommandBuffer(cmd);
    EXPECT_TRUE(target.IsCreated());

    Texture2D cpu(4, 3, TextureFormat::RGBA32F);
    RenderTexture::SetActive(&target);
    cpu.ReadPixels({0, 0, 4, 3}, 0, 0);
    RenderTexture::SetActive(nullptr);
    // Colours are given as picked and stored linear.
    EXPECT_NEAR(cpu.GetPixel(3, 2).r, 0.2140f, 1e-3f);
    EXPECT_FLOAT_EQ(cpu.GetPixel(3, 2).g, 1);

    ComputeBuffer buffer(3, 16);
    const float values[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    buffer.SetData(std::span<const float>(values));
    EXPECT_EQ(buffer.GetData<float>()[11], 12);
    EXPECT_THROW(buffer.SetData(std::span<const float>(values), 1), std::out_of_range);
    EXPECT_THROW(ComputeBuffer(4, 6), std::invalid_argument);
}

TEST_F(NullTest, OverlaysAreDrawnAfterTheCamerasAndBeforeTheFrameIsShown) {
    Texture2D atlas(8, 8, TextureFormat::R8);
    atlas.SetName("Glyphs");
    OverlayBatch batch;
    batch.vertices = {{{0, 0}, {0, 0}, {}}, {{8, 0}, {1, 0}, {}}, {{0, 8}, {0, 1}, {}}};
    batch.indices = {0, 1, 2};
    batch.commands.push_back({&atlas, true, {}, 0, 3});
    Graphics::RenderCameras();
    Graphics::SubmitOverlay(batch);
    Graphics::EndFrame();
    std::vector<std::string> tail;
    for (const NullEvent& e : null->Events())
        if (e.kind == "overlay" || e.kind == "present") tail.push_back(e.kind + " " + e.what);
    EXPECT_EQ(tail, (std::vector<std::string>{"overlay Glyphs", "present "}));
    EXPECT_EQ(Graphics::FrameCount(), 1);
    EXPECT_EQ(Graphics::ReadScreen().width, 32);
}

TEST_F(NullTest, CameraMapsBetweenWorldViewportAndScreen) {
    auto* cam = scene.CreateObject("Eye")->AddComponent<Camera>();
    cam->GetTransform().SetPosition({1, 2, -4});
    cam->GetTransform().SetEulerAngles({0, 30, 0});
    cam->SetFieldOfView(50);
    EXPECT_FLOAT_EQ(cam->Aspect(), 32.0f / 24.0f);
    const Vector3 p{2, 2.5f, 3};
    const Vector3 v = cam->WorldToViewportPoint(p);
    const Vector3 back = cam->ViewportToWorldPoint(v);
    EXPECT_NEAR(back.x, p.x, 1e-3f);
    EXPECT_NEAR(back.y, p.y, 1e-3f);
    EXPECT_NEAR(back.z, p.z, 1e-3f);
    // The centre of the view lies on the camera's forward axis.
    const Ray centre = cam->ViewportPointToRay({0.5f, 0.5f});
    EXPECT_NEAR(Vector3::Dot(centre.direction, cam->GetTransform().Forward()), 1, 1e-5f);
    const Vector3 s =
        cam->WorldToScreenPoint(cam->GetTransform().Position() + cam->GetTransform().Forward() * 7);
    EXPECT_NEAR(s.x, 16, 1e-3f);
    EXPECT_NEAR(s.y, 12, 1e-3f);
    EXPECT_NEAR(s.z, 7, 1e-4f);
    struct Case {
        float horizontal, aspect, vertical;
    };
    for (const Case c : {Case{90, 1, 90}, Case{90, 16.0f / 9.0f, 58.7155f}, Case{60, 0.5f, 98.2132f}}) {
        EXPECT_NEAR(Camera::HorizontalToVerticalFieldOfView(c.horizontal, c.aspect), c.vertical, 1e-3f);
        EXPECT_NEAR(Camera::VerticalToHorizontalFieldOfView(c.vertical, c.aspect), c.horizontal, 1e-3f);
    }
    EXPECT_TRUE(Camera::SupportsAntialiasing(AntialiasingMode::FastApproximate));
    EXPECT_FALSE(Camera::SupportsAntialiasing(AntialiasingMode::Temporal));
    EXPECT_FALSE(Camera::SupportsAntialiasing(AntialiasingMode::SubpixelMorphological));
    EXPECT_EQ(Camera::Main(), cam);
}

// Raw indices written after the sub-mesh was checked may point past the vertices: such a
// sub-mesh is skipped with one warning instead of reading outside the vertex buffer.
TEST_F(NullTest, ASubMeshWithIndicesPastItsVerticesIsNotDrawn) {
    auto lit = Material::Create("Engine/Unlit");
    auto mesh = Primitives::Quad();
    const std::uint32_t bad[] = {0, 1, 9};
    mesh->SetIndexBufferData(std::span<const std::uint32_t>(bad), 0);
    EXPECT_EQ(mesh->MaxVertexOf(0), 9);
    scene.CreateObject("Camera")->AddComponent<Camera>()->GetTransform().SetPosition({0, 0, -3});
    SceneObject* o = scene.CreateObject("Torn");
    o->AddComponent<MeshFilter>()->SetMesh(mesh.get());
    o->AddComponent<MeshRenderer>()->SetSharedMaterial(lit.get());
    Log::Clear();
    Log::SetEcho(false);
    Graphics::RenderCameras();
    Graphics::RenderCameras();
    Log::SetEcho(true);
    int draws = 0;
    for (const NullEvent& e : null->Events())
        if (e.kind == "draw" && e.what == "Quad") ++draws;
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1);
}
