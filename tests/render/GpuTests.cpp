// Frames drawn by the OpenGL ES backend (Mesa's software rasteriser on CI), judged by regions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/io/Png.h"
#include "platform/io/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/ComputeBuffer.h"
#include "platform/render/ComputeShader.h"
#include "platform/render/Graphics.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/PostProcess.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderPass.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/gles/GlesBackend.h"
#include "tests/TempFolder.h"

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
    Material* Unlit(Color c) {
        materials.push_back(Material::Create("Engine/Unlit"));
        materials.back()->SetColor("_BaseColor", c);
        return materials.back().get();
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
    // A white floor of size metres facing up at the origin under a dim flat sky, and a sun
    // shining toward +x and down; its light.
    Light* FloorInTheSun(float size, LightShadows shadows) {
        SceneObject* floor = &Place(Primitives::Quad(), Lit(Color::White()), {0, 0, 0}, "Floor")->Owner();
        floor->GetTransform().SetRotation(Quaternion::Euler(90, 0, 0));  // face up
        floor->GetTransform().SetLocalScale({size, size, 1});
        RenderSettings::Ambient().mode = AmbientMode::Flat;
        RenderSettings::Ambient().sky = Color(0.15f, 0.15f, 0.15f);
        SceneObject* sun = scene.CreateObject("Sun");
        sun->GetTransform().SetRotation(Quaternion::LookRotation(Vector3{1, -1, 0}.Normalized()));
        auto* light = sun->AddComponent<Light>();
        light->SetType(LightType::Directional);
        light->SetShadows(shadows);
        return light;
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
    Place(Primitives::Box(), Lit(Color::White()), {0, 0.5f, 0}, "Box");
    // The shadow falls on the box's right, in view of the camera.
    Light* light = FloorInTheSun(8, LightShadows::Soft);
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

// Shadow maps are kept while their casters hold still; what moves, what starts moving and what
// goes away all show in the next frame, drawn into the kept map and taken out of it again.
TEST_F(Gpu, ShadowsFollowTheirCastersFromFrameToFrame) {
    RenderTexture rt(96, 96, 0);
    Camera* cam = MakeCamera({0, 7, -3}, {0, 0, 0.5f}, &rt);
    cam->SetFieldOfView(60);
    FloorInTheSun(10, LightShadows::Hard);
    Transform& still = Place(Primitives::Box(), Lit(Color::White()), {-2, 0.5f, 0}, "Still")->GetTransform();
    Transform& moving = Place(Primitives::Box(), Lit(Color::White()), {2, 0.5f, 2}, "Moving")->GetTransform();
    // The floor one metre to the right of a box's centre lies in its shadow.
    auto dark = [&](Vector3 box) { return Brightness(Around(*cam, rt, box + Vector3{1.1f, -0.5f, 0})); };
    auto lit = [&](Vector3 box) { return Brightness(Around(*cam, rt, box + Vector3{1.1f, -0.5f, -1.6f})); };
    auto shaded = [&](Vector3 box) { return dark(box) < lit(box) - 0.25f; };
    for (int i = 0; i < 3; ++i) cam->Render();
    EXPECT_TRUE(shaded(still.Position()));
    EXPECT_TRUE(shaded(moving.Position()));

    const Vector3 from = moving.Position();
    for (int i = 0; i < 4; ++i) {
        moving.SetPosition(from + Vector3{0, 0, -1.0f * static_cast<float>(i + 1)});
        cam->Render();
        Dump(rt, "kept-shadow-" + std::to_string(i));
        EXPECT_TRUE(shaded(moving.Position())) << "frame " << i;
        EXPECT_TRUE(shaded(still.Position())) << "frame " << i;
        EXPECT_GT(dark(from), lit(from) - 0.05f) << "its old place is lit again, frame " << i;
    }

    // It grows over more of the map than it reached before, the still box's shadow too, and
    // shrinks back: the floor it covered is lit again and the still box's shadow is as it was.
    const Vector3 fringe = moving.Position() + Vector3{1.1f, -0.5f, 1.2f};
    const float open = Brightness(Around(*cam, rt, fringe));
    moving.SetLocalScale({9, 1, 5});
    cam->Render();
    moving.SetLocalScale(Vector3::One());
    for (int i = 0; i < 2; ++i) {
        cam->Render();
        EXPECT_GT(Brightness(Around(*cam, rt, fringe)), open - 0.05f) << "shrunk back, frame " << i;
        EXPECT_TRUE(shaded(still.Position())) << "shrunk back, frame " << i;
        EXPECT_TRUE(shaded(moving.Position())) << "shrunk back, frame " << i;
    }

    // A caster held still so far moves, and one goes away.
    const Vector3 was = still.Position();
    still.SetPosition(was + Vector3{0, 0, 2});
    cam->Render();
    EXPECT_TRUE(shaded(still.Position()));
    EXPECT_GT(dark(was), lit(was) - 0.05f);
    moving.Owner().SetActive(false);
    cam->Render();
    EXPECT_GT(dark(moving.Position()), lit(moving.Position()) - 0.05f);
    EXPECT_TRUE(shaded(still.Position()));
}

// A view that keeps moving has its shadows drawn whole every frame into the map it keeps, with
// no second map beside it, and keeps the still casters there again once the view holds still;
// the shadow is right throughout.
TEST_F(Gpu, AMovingViewDrawsItsShadowsIntoTheMapItKeeps) {
    RenderTexture rt(96, 96, 0);
    Camera* cam = MakeCamera({0, 7, -3}, {0, 0, 0.5f}, &rt);
    cam->SetFieldOfView(60);
    FloorInTheSun(10, LightShadows::Hard);
    const Vector3 box = Place(Primitives::Box(), Lit(Color::White()), {0, 0.5f, 0}, "Box")->GetTransform().Position();
    auto shaded = [&] {
        const float dark = Brightness(Around(*cam, rt, box + Vector3{1.1f, -0.5f, 0}));
        const float lit = Brightness(Around(*cam, rt, box + Vector3{1.1f, -0.5f, -1.6f}));
        return dark < lit - 0.25f;
    };
    for (int i = 0; i < 3; ++i) cam->Render();
    EXPECT_TRUE(shaded());
    const int held = GpuResource::LiveCount();

    // The eye sways from side to side, so no frame's views are the frame before's.
    Transform& eye = cam->GetTransform();
    const Vector3 start = eye.Position();
    for (int i = 0; i < 40; ++i) {
        eye.SetPosition(start + Vector3{i % 2 == 0 ? 0.4f : -0.4f, 0, 0});
        cam->Render();
    }
    EXPECT_EQ(GpuResource::LiveCount(), held) << "no map is made beside the kept one while the view moves";
    EXPECT_TRUE(shaded());

    eye.SetPosition(start);
    for (int i = 0; i < 3; ++i) cam->Render();
    EXPECT_EQ(GpuResource::LiveCount(), held) << "nor once it holds still";
    EXPECT_TRUE(shaded());
}

// FXAA finds a slanted edge and blends across it; the flat inside and outside stay as they are.
TEST_F(Gpu, FxaaBlendsASlantedEdge) {
    RenderTexture rt(64, 64, 0);
    Camera* cam = MakeCamera({0, 0, -4}, {0, 0, 0}, &rt);
    Transform& quad = Place(Primitives::Quad(), Unlit(Color::White()), {0, 0, 0}, "Slant")->GetTransform();
    quad.SetRotation(Quaternion::Euler(0, 0, 17));
    quad.SetLocalScale({2, 2, 1});
    auto blended = [&] {
        Texture2D cpu(64, 64, TextureFormat::RGBA8, false, true);
        RenderTexture::SetActive(&rt);
        cpu.ReadPixels({0, 0, 64, 64}, 0, 0);
        RenderTexture::SetActive(nullptr);
        int grey = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const float v = cpu.GetPixel(x, y).r;
                if (v > 0.05f && v < 0.95f) ++grey;
            }
        return grey;
    };
    cam->Render();
    const int hard = blended();
    cam->SetAntialiasing(AntialiasingMode::FastApproximate);
    cam->Render();
    Dump(rt, "fxaa");
    EXPECT_GT(blended(), hard + 20) << "the edge pixels blend";
    EXPECT_GT(Brightness(Around(*cam, rt, {0, 0, 0})), 0.95f);
    EXPECT_LT(Brightness(Around(*cam, rt, cam->ViewportToWorldPoint({0.05f, 0.05f, 4}))), 0.05f);
}

// A camera drawing to the screen has FXAA draw the finished image there itself; with a pass
// between the post effects and the end it is kept in a target and copied instead. Both show
// the same picture, the slanted edge blended.
TEST_F(Gpu, FxaaOnTheScreenShowsWhatTheCopyOfItsImageShows) {
    Camera* cam = MakeCamera({0, 0, -4}, {0, 0, 0}, nullptr);
    cam->SetBackgroundColor(Color(0.1f, 0.2f, 0.4f));
    Transform& quad = Place(Primitives::Quad(), Unlit(Color(0.9f, 0.6f, 0.3f)), {0, 0, 0}, "Slant")->GetTransform();
    quad.SetRotation(Quaternion::Euler(0, 0, 17));
    quad.SetLocalScale({2, 2, 1});
    auto frame = [] {
        Graphics::RenderCameras();
        Graphics::EndFrame();
        return Graphics::ReadScreen();
    };
    const Image hard = frame();
    cam->SetAntialiasing(AntialiasingMode::FastApproximate);
    const Image straight = frame();
    struct Idle final : RenderPass {
        void Record(RenderGraph&, FrameData&) override {}
    } idle;
    idle.eventOrder = RenderEvent::AfterRenderingPostProcessing;
    const int hook = RenderPipeline::AddBeginCamera([&](Camera& c) { c.EnqueuePass(&idle); });
    const Image copied = frame();
    RenderPipeline::Remove(hook);
    ASSERT_EQ(straight.rgba.size(), copied.rgba.size());
    ASSERT_EQ(straight.rgba.size(), hard.rgba.size());
    int blended = 0, apart = 0;
    for (std::size_t i = 0; i < straight.rgba.size(); ++i) {
        if (std::abs(straight.rgba[i] - copied.rgba[i]) > 1) ++apart;
        if (i % 4 != 3 && straight.rgba[i] != hard.rgba[i]) ++blended;
    }
    EXPECT_EQ(apart, 0) << "values more than one step apart";
    EXPECT_GT(blended, 40) << "FXAA blends the edge";
}

namespace {
// A vertical strip two metres tall, bound to a root bone at its foot and an elbow one metre up.
std::unique_ptr<Mesh> Strip() {
    auto m = std::make_unique<Mesh>("Strip");
    std::vector<Vector3> p;
    std::vector<BoneWeight> w;
    for (float y : {0.0f, 1.0f, 2.0f})
        for (float x : {-0.15f, 0.15f}) {
            p.push_back({x, y, 0});
            BoneWeight b;
            b.boneIndex = {y > 1.5f ? 1 : 0, 0, 0, 0};
            b.weight = {1, 0, 0, 0};
            w.push_back(b);
        }
    m->SetVertices(p);
    m->SetTriangles(std::vector<int>{0, 2, 1, 2, 3, 1, 2, 4, 3, 4, 5, 3}, 0);
    m->SetBoneWeights(w);
    m->SetBindposes(std::vector<Matrix4x4>{Matrix4x4::Identity(), Matrix4x4::Translate({0, -1, 0})});
    return m;
}
}  // namespace

TEST_F(Gpu, ASkinnedMeshBendsWithItsBoneAndABlendShapeMovesByItsWeight) {
    RenderTexture rt(48, 48, 0);
    Camera* cam = MakeCamera({0, 1, -5}, {0, 1, 0}, &rt);
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(1.5f);
    SceneObject* arm = scene.CreateObject("Arm");
    Transform* elbow = &scene.CreateObject("Elbow", &arm->GetTransform())->GetTransform();
    elbow->SetLocalPosition({0, 1, 0});
    auto* skin = arm->AddComponent<SkinnedMeshRenderer>();
    meshes.push_back(Strip());
    skin->SetSharedMesh(meshes.back().get());
    Transform* bones[] = {&arm->GetTransform(), elbow};
    skin->SetBones(bones);
    skin->SetSharedMaterial(Unlit(Color::White()));
    cam->Render();
    EXPECT_GT(Brightness(Around(*cam, rt, {0, 1.7f, 0})), 0.9f);
    EXPECT_LT(Brightness(Around(*cam, rt, {-0.7f, 1, 0})), 0.1f);
    elbow->SetLocalRotation(Quaternion::Euler(0, 0, 90));  // the forearm turns toward -x
    cam->Render();
    Dump(rt, "bent");
    EXPECT_LT(Brightness(Around(*cam, rt, {0, 1.7f, 0})), 0.1f);
    EXPECT_GT(Brightness(Around(*cam, rt, {-0.7f, 1, 0})), 0.9f);
    EXPECT_GT(Brightness(Around(*cam, rt, {0, 0.5f, 0})), 0.9f) << "the upper arm stays";

    // A blend shape that carries the quad 1.2 m to the right at weight 100 (3 m before scaling).
    arm->SetActive(false);
    auto quad = Primitives::Quad();
    quad->AddBlendShapeFrame("Slide", 100, std::vector<Vector3>(4, Vector3{3, 0, 0}));
    SceneObject* face = scene.CreateObject("Face");
    face->GetTransform().SetPosition({-0.5f, 1, 0});
    face->GetTransform().SetLocalScale({0.4f, 0.4f, 1});
    auto* shaped = face->AddComponent<SkinnedMeshRenderer>();
    shaped->SetSharedMesh(quad.get());
    shaped->SetSharedMaterial(Unlit(Color::White()));
    struct Case {
        float weight, x;
    };
    for (const Case c : {Case{0, -0.5f}, Case{50, 0.1f}, Case{100, 0.7f}}) {
        shaped->SetBlendShapeWeight(0, c.weight);
        cam->Render();
        for (float x : {-0.5f, 0.1f, 0.7f})
            EXPECT_EQ(Brightness(Around(*cam, rt, {x, 1, 0}, 0)) > 0.5f, x == c.x)
                << "weight " << c.weight << " at " << x;
    }
    meshes.push_back(std::move(quad));
}

namespace {
// Fills the camera's colour with one colour before the opaques.
class Backdrop final : public RenderPass {
public:
    explicit Backdrop(Material* m) : fill(m) { eventOrder = RenderEvent::BeforeRenderingOpaques; }
    void Record(RenderGraph& graph, FrameData& frame) override {
        graph.AddRasterPass("Backdrop", [&](RasterPassBuilder& b) {
            b.SetColorAttachment(frame.ActiveColor());
            b.SetRenderFunc([this](CommandBuffer& cmd) { cmd.BlitToCurrent(nullptr, fill, 0); });
        });
    }
    Material* fill;
};
// Multiplies the whole image by a tint before post-processing, into a texture of its own that
// becomes the camera's colour.
class Tint final : public RenderPass {
public:
    explicit Tint(Material* m) : tint(m) { eventOrder = RenderEvent::BeforeRenderingPostProcessing; }
    void Record(RenderGraph& graph, FrameData& frame) override {
        TextureDesc d = frame.CameraTargetDesc();
        d.name = "Tinted";
        TextureHandle out = graph.CreateTexture(d);
        graph.AddBlitPass("Tint", frame.ActiveColor(), out, tint, 0);
        frame.SetActiveColor(out);
    }
    Material* tint;
};
const char* kFill = R"(@pass Fill
@cull Off
@zwrite Off
@ztest Disabled
@fragment
uniform highp vec4 _Fill;
out vec4 o_Color;
void main() { o_Color = _Fill; }
)";
const char* kTint = R"(@pass Tint
@cull Off
@zwrite Off
@ztest Disabled
@fragment
uniform sampler2D _MainTex;
out vec4 o_Color;
void main() { o_Color = texture(_MainTex, v_Texcoord) * vec4(1.0, 0.5, 0.25, 1.0); }
)";
}  // namespace

TEST_F(Gpu, PassesDrawAtTheirEventOrder) {
    RenderTexture rt(32, 32, 0);
    Camera* cam = MakeCamera({0, 0, -4}, {0, 0, 0}, &rt);
    auto square = Primitives::Quad();
    Place(std::move(square), Unlit(Color::White()), {0, 0, 0}, "Square");
    auto fillShader = Shader::Parse(kFill, "Test/Fill");
    auto tintShader = Shader::Parse(kTint, "Test/Tint");
    ASSERT_TRUE(fillShader->IsSupported());
    Material green(fillShader.get()), tint(tintShader.get());
    green.SetVector("_Fill", {0, 1, 0, 1});
    Backdrop backdrop(&green);
    Tint tinting(&tint);
    const int hook = RenderPipeline::AddBeginCamera([&](Camera& c) {
        c.EnqueuePass(&tinting);
        c.EnqueuePass(&backdrop);
    });
    cam->Render();
    RenderPipeline::Remove(hook);
    Dump(rt, "passes");
    const Color object = Around(*cam, rt, {0, 0, 0});
    const Color around = Around(*cam, rt, {1.2f, 1.2f, 0});
    // The square covers the backdrop; the tint covers everything.
    EXPECT_NEAR(object.r, 1, 0.02f);
    EXPECT_NEAR(object.g, 0.5f, 0.02f);
    EXPECT_NEAR(object.b, 0.25f, 0.02f);
    EXPECT_NEAR(around.r, 0, 0.02f);
    EXPECT_NEAR(around.g, 0.5f, 0.02f);
}

TEST_F(Gpu, AComputeShaderWritesATextureAndABufferThatAreReadBack) {
    auto shader = ComputeShader::Parse(R"(@kernel Paint 4 4 1
layout(binding = 0, rgba32f) uniform highp writeonly image2D _Result;
uniform highp float _Value;
void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    imageStore(_Result, p, vec4(float(p.x) / 8.0, float(p.y) / 8.0, _Value, 1.0));
}
@kernel Count 8 1 1
layout(std430, binding = 1) buffer _Numbers { float numbers[]; };
uniform highp float _Value;
void main() {
    uint i = gl_GlobalInvocationID.x;
    numbers[i] = float(i) * 2.0 + _Value;
}
)",
                                       "Test/Paint");
    ASSERT_TRUE(shader->IsSupported());
    RenderTexture target(RenderTextureDesc{
        .width = 8, .height = 8, .format = TextureFormat::RGBA32F, .enableRandomWrite = true});
    ComputeBuffer numbers(16, 4);
    const int paint = shader->FindKernel("Paint"), count = shader->FindKernel("Count");
    shader->SetFloat("_Value", 0.75f);
    shader->SetTexture(paint, "_Result", &target);
    shader->SetBuffer(count, "_Numbers", &numbers);
    shader->Dispatch(paint, 2, 2, 1);
    shader->Dispatch(count, 2, 1, 1);

    Texture2D cpu(8, 8, TextureFormat::RGBA32F);
    RenderTexture::SetActive(&target);
    cpu.ReadPixels({0, 0, 8, 8}, 0, 0);
    RenderTexture::SetActive(nullptr);
    const Color c = cpu.GetPixel(5, 3);
    EXPECT_FLOAT_EQ(c.r, 5 / 8.0f);
    EXPECT_FLOAT_EQ(c.g, 3 / 8.0f);
    EXPECT_FLOAT_EQ(c.b, 0.75f);
    const std::vector<float> back = numbers.GetData<float>();
    ASSERT_EQ(back.size(), 16u);
    EXPECT_FLOAT_EQ(back[0], 0.75f);
    EXPECT_FLOAT_EQ(back[15], 30.75f);

    // Compute writes only the image formats every device has; an 8-bit single channel is not one.
    EXPECT_TRUE(Graphics::SupportsRandomWrite(TextureFormat::RGBA32F));
    EXPECT_FALSE(Graphics::SupportsRandomWrite(TextureFormat::R8));
    EXPECT_TRUE(Graphics::SupportsRenderTextureFormat(TextureFormat::R8));
    RenderTexture unfit(
        RenderTextureDesc{.width = 4, .height = 4, .format = TextureFormat::R8, .enableRandomWrite = true});
    EXPECT_FALSE(unfit.Create());
    EXPECT_FALSE(unfit.IsCreated());
}

// The read-back windows of picking: one pixel under the pointer, or a 33 x 33 square around it
// (clipped at the edges of the target), of labels drawn into an 8-bit target.
TEST_F(Gpu, ARenderTargetIsReadBackByOnePixelOrAWindow) {
    RenderTexture labels(RenderTextureDesc{.width = 64, .height = 48, .format = TextureFormat::R8});
    labels.SetFilterMode(FilterMode::Point);
    Camera* cam = MakeCamera({0, 0, -4}, {0, 0, 0}, &labels);
    cam->SetAllowHDR(false);
    Place(Primitives::Quad(), Unlit(Color(0.4f, 0.4f, 0.4f).Gamma()), {0, 0, 0}, "Label");
    cam->Render();
    const Vector3 centre = cam->WorldToViewportPoint({0, 0, 0});
    const int cx = static_cast<int>(centre.x * 64), cy = static_cast<int>(centre.y * 48);
    struct Case {
        int size, x, y;
        float first;  // the window's first pixel
    };
    for (const Case c : {Case{1, cx, cy, 0.4f}, Case{33, cx - 16, cy - 16, 0}, Case{1, 0, 0, 0}}) {
        Texture2D window(c.size, c.size, TextureFormat::RGBA8, false, true);
        RenderTexture::SetActive(&labels);
        window.ReadPixels({c.x, c.y, c.size, c.size}, 0, 0);
        RenderTexture::SetActive(nullptr);
        EXPECT_NEAR(window.GetPixel(0, 0).r, c.first, 0.01f) << c.size;
        EXPECT_NEAR(window.GetPixel(c.size / 2, c.size / 2).r, c.size == 1 ? c.first : 0.4f, 0.01f) << c.size;
        // The nearest integer to five times the first channel: the picking id.
        EXPECT_EQ(static_cast<int>(std::lround(window.GetPixel(c.size / 2, c.size / 2).r * 5)),
                  c.x == 0 ? 0 : 2);
    }
    // A window past the edge reads what lies inside and leaves the rest.
    Texture2D edge(33, 33, TextureFormat::RGBA8, false, true);
    RenderTexture::SetActive(&labels);
    edge.ReadPixels({48, 32, 33, 33}, 0, 0);
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(edge.GetPixel(32, 32).a, 0);
}

TEST_F(Gpu, PostEffectsToneBloomAndVignetteTheImage) {
    RenderTexture rt(64, 64, 0);
    Camera* cam = MakeCamera({0, 0, -4}, {0, 0, 0}, &rt);
    cam->SetRenderPostProcessing(true);
    Place(Primitives::Quad(), Unlit(Color(2, 2, 2)), {0, 0, 0}, "Glow");
    cam->Render();
    EXPECT_FLOAT_EQ(Around(*cam, rt, {0, 0, 0}).r, 1);  // no volume: clamped at white
    const Color nearBefore = Around(*cam, rt, {0.75f, 0, 0});
    const Color cornerBefore = Around(*cam, rt, cam->ViewportToWorldPoint({0.03f, 0.03f, 4}));

    auto* volume = scene.CreateObject("Colour")->AddComponent<PostProcessVolume>();
    volume->profile.tonemapping.emplace().mode = TonemappingMode::ACES;
    cam->Render();
    const float toned = Around(*cam, rt, {0, 0, 0}).r;
    EXPECT_GT(toned, 0.8f);
    EXPECT_LT(toned, 0.97f) << "ACES keeps highlights below white";

    auto& bloom = volume->profile.bloom.emplace();
    bloom.intensity = 0.5f;
    bloom.threshold = 1;
    auto& vignette = volume->profile.vignette.emplace();
    vignette.intensity = 0.6f;
    vignette.color = Color::Black();
    cam->SetBackgroundColor(Color(0.5f, 0.5f, 0.5f));
    cam->Render();
    Dump(rt, "post");
    EXPECT_GT(Around(*cam, rt, {0.75f, 0, 0}).r, nearBefore.r + 0.02f)
        << "bloom spreads light around the square";
    const Color edge = Around(*cam, rt, cam->ViewportToWorldPoint({0.5f, 0.97f, 4}));
    const Color corner = Around(*cam, rt, cam->ViewportToWorldPoint({0.03f, 0.03f, 4}));
    EXPECT_LT(corner.r, edge.r - 0.02f) << "the vignette darkens the corners most";
    EXPECT_GE(cornerBefore.r, 0);
}

TEST_F(Gpu, AMultisampledTargetSmoothsItsEdgesWhenResolved) {
    auto tri = std::make_unique<Mesh>("Wedge");
    tri->SetVertices(std::vector<Vector3>{{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}});
    tri->SetTriangles(std::vector<int>{0, 1, 2}, 0);
    Material* white = Unlit(Color::White());
    white->SetFloat("_Cull", 0);
    struct Case {
        int samples;
        bool smooth;
    };
    for (const Case c : {Case{1, false}, Case{4, true}}) {
        RenderTexture target(RenderTextureDesc{.width = 16, .height = 16, .msaaSamples = c.samples});
        CommandBuffer cmd;
        cmd.SetRenderTarget(&target);
        cmd.ClearRenderTarget(true, true, Color::Black());
        cmd.DrawMesh(tri.get(), Matrix4x4::Identity(), white);
        Graphics::ExecuteCommandBuffer(cmd);
        Texture2D cpu(16, 16, TextureFormat::RGBA8, false, true);
        RenderTexture::SetActive(&target);
        cpu.ReadPixels({0, 0, 16, 16}, 0, 0);
        RenderTexture::SetActive(nullptr);
        int partial = 0;
        for (const Color& p : cpu.GetPixels())
            if (p.r > 0.1f && p.r < 0.9f) ++partial;
        EXPECT_EQ(partial > 0, c.smooth) << c.samples << " samples";
    }
}

TEST_F(Gpu, TheOverlayBlendsOverTheFrameWithinItsClip) {
    Camera* cam = MakeCamera({0, 0, -4}, {0, 0, 0}, nullptr);
    cam->SetBackgroundColor(Color(0, 0, 1));
    Graphics::RenderCameras();
    OverlayBatch batch;
    const Color32 red(255, 0, 0, 128);
    batch.vertices = {
        {{0, 0}, {0, 0}, red}, {{64, 0}, {1, 0}, red}, {{0, 48}, {0, 1}, red}, {{64, 48}, {1, 1}, red}};
    batch.indices = {0, 1, 2, 2, 1, 3};
    batch.commands.push_back({nullptr, false, {0, 0, 32, 48}, 0, 6});  // the left half only
    Graphics::SubmitOverlay(batch);
    Graphics::EndFrame();
    const Image frame = Graphics::ReadScreen();
    auto at = [&](int x, int y) {
        const std::uint8_t* p = frame.rgba.data() + (static_cast<std::size_t>(y) * frame.width + x) * 4;
        return Color32(p[0], p[1], p[2], p[3]);
    };
    EXPECT_NEAR(at(10, 10).r, 128, 2);
    EXPECT_NEAR(at(10, 10).b, 127, 2);
    EXPECT_EQ(at(50, 10), Color32(0, 0, 255, 255));
}

// Every kind of texture reaches a shader: 2D from raw bytes, 3D, a 2D array and a cubemap, each
// looked up where one texel has its own colour.
TEST_F(Gpu, TexturesOfEveryKindAreSampled) {
    auto shader = Shader::Parse(R"(@pass Probe
@cull Off
@zwrite Off
@ztest Disabled
@fragment
uniform highp sampler2D _Flat;
uniform highp sampler3D _Volume;
uniform highp sampler2DArray _Layers;
uniform highp samplerCube _Sky;
out vec4 o_Color;
void main() {
    int x = int(gl_FragCoord.x);
    if (x == 0) o_Color = texture(_Flat, vec2(0.75, 0.25));
    else if (x == 1) o_Color = texture(_Volume, vec3(0.25, 0.25, 0.75));
    else if (x == 2) o_Color = texture(_Layers, vec3(0.5, 0.5, 1.0));
    else o_Color = texture(_Sky, vec3(0.0, 0.0, 1.0));
}
)",
                                "Test/Probe");
    ASSERT_TRUE(shader->IsSupported());
    Material probe(shader.get());

    Texture2D flat(2, 2, TextureFormat::RGBA8, false, true);
    flat.SetPixel(1, 0, Color(1, 0, 0));
    flat.SetFilterMode(FilterMode::Point);
    flat.Apply();
    Texture3D volume(2, 2, 2, TextureFormat::RGBA8);
    std::vector<std::uint8_t> voxels(2 * 2 * 2 * 4, 0);
    const int far = (1 * 2 + 0) * 2 + 0;  // z = 1, y = 0, x = 0
    voxels[far * 4 + 1] = voxels[far * 4 + 3] = 255;
    volume.SetPixelData(voxels);
    volume.SetFilterMode(FilterMode::Point);
    volume.Apply();
    Texture2DArray layers(1, 1, 2, TextureFormat::RG8);
    layers.SetPixelData(std::vector<std::uint8_t>{0, 0}, 0, 0);
    layers.SetPixelData(std::vector<std::uint8_t>{0, 255}, 0, 1);
    layers.Apply();
    Cubemap sky(1, TextureFormat::RGBA8, false, true);
    for (int f = 0; f < 6; ++f)
        sky.SetFacePixels32(
            static_cast<CubemapFace>(f),
            std::vector<Color32>{f == static_cast<int>(CubemapFace::PositiveZ) ? Color32(0, 0, 255)
                                                                               : Color32(9, 9, 9)});
    sky.Apply();
    probe.SetTexture("_Flat", &flat);
    probe.SetTexture("_Volume", &volume);
    probe.SetTexture("_Layers", &layers);
    probe.SetTexture("_Sky", &sky);

    RenderTexture out(4, 1, 0);
    Graphics::Blit(nullptr, &out, &probe, 0);
    Texture2D cpu(4, 1, TextureFormat::RGBA8, false, true);
    RenderTexture::SetActive(&out);
    cpu.ReadPixels({0, 0, 4, 1}, 0, 0);
    RenderTexture::SetActive(nullptr);
    const std::vector<Color32> got = cpu.GetPixels32();
    EXPECT_EQ(got[0], Color32(255, 0, 0, 255));
    EXPECT_EQ(got[1], Color32(0, 255, 0, 255));
    EXPECT_EQ(got[2].g, 255);
    EXPECT_EQ(got[3], Color32(0, 0, 255, 255));
}

// A texture read from a file frees its CPU copy once the device holds it; given back, or loaded
// unread, or on a device started anew, it reads the file again, and one whose file has gone
// draws without it and says so once.
TEST_F(Gpu, ALoadedTextureLetsItsPixelsGoAndReadsItsFileAgainForANewDevice) {
    auto shader = Shader::Parse(R"(@pass Probe
@cull Off
@zwrite Off
@ztest Disabled
@fragment
uniform highp sampler2D _Flat;
uniform highp samplerCube _Sky;
out vec4 o_Color;
void main() {
    o_Color = int(gl_FragCoord.x) == 0 ? texture(_Flat, vec2(0.75, 0.25)) : texture(_Sky, vec3(0.0, 0.0, 1.0));
}
)",
                                "Test/LoadedProbe");
    ASSERT_TRUE(shader->IsSupported());
    const devezer::testing::TempFolder root("loaded-texture");
    struct KeepRoots {
        std::vector<std::filesystem::path> before = Resources::Roots();
        ~KeepRoots() { Resources::SetRoots(before); }
    } keep;
    Resources::SetRoots({root.Path()});
    // 2 x 2, top row first: the bottom right pixel red. The strip's +Z face (the fifth) blue.
    Image flat{2, 2, {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 0, 0, 255}};
    ASSERT_TRUE(WritePng(root / "Flat.png", flat));
    Image strip{6, 1, {}};
    for (int f = 0; f < 6; ++f) strip.rgba.insert(strip.rgba.end(), {0, 0, std::uint8_t(f == 4 ? 255 : 9), 255});
    ASSERT_TRUE(WritePng(root / "Sky.png", strip));

    std::shared_ptr<Texture2D> picture = Texture2D::Load("Flat", true, false);
    std::shared_ptr<Cubemap> sky = Cubemap::Load("Sky", true);
    ASSERT_TRUE(picture && sky);
    picture->SetFilterMode(FilterMode::Point);
    EXPECT_TRUE(picture->IsReadable() && picture->ReleasesAfterUpload() && sky->IsReadable());
    EXPECT_EQ(picture->GetPixel(1, 0), Color(1, 0, 0));  // readable until it is drawn
    auto draw = [&] {
        Material probe(shader.get());
        probe.SetTexture("_Flat", picture.get());
        probe.SetTexture("_Sky", sky.get());
        RenderTexture out(2, 1, 0);
        Graphics::Blit(nullptr, &out, &probe, 0);
        Texture2D cpu(2, 1, TextureFormat::RGBA8, false, true);
        RenderTexture::SetActive(&out);
        cpu.ReadPixels({0, 0, 2, 1}, 0, 0);
        RenderTexture::SetActive(nullptr);
        return cpu.GetPixels32();
    };
    const std::vector<Color32> drawn{{255, 0, 0, 255}, {0, 0, 255, 255}};
    EXPECT_EQ(draw(), drawn);
    EXPECT_FALSE(picture->IsReadable());
    EXPECT_FALSE(sky->IsReadable());
    // Given back, or loaded unread, it reads its file when next drawn.
    picture->Unload();
    EXPECT_EQ(draw(), drawn);
    picture = Texture2D::LoadUnread("Flat", true, false);
    ASSERT_TRUE(picture && !picture->IsReadable());
    picture->SetFilterMode(FilterMode::Point);
    EXPECT_EQ(draw(), drawn);
    // Read ahead, it holds its pixels before it is drawn; on the device already, it reads nothing.
    picture->ReadAhead();
    EXPECT_FALSE(picture->IsReadable());
    picture->Unload();
    picture->ReadAhead();
    ASSERT_TRUE(picture->IsReadable());
    EXPECT_EQ(picture->GetPixel(1, 0), Color(1, 0, 0));
    EXPECT_EQ(draw(), drawn);
    EXPECT_FALSE(picture->IsReadable());

    Graphics::Stop();
    Graphics::Start(CreateGlesBackend({.window = nullptr, .width = 64, .height = 48}));
    EXPECT_EQ(draw(), drawn);
    EXPECT_FALSE(picture->IsReadable());

    Graphics::Stop();
    Graphics::Start(CreateGlesBackend({.window = nullptr, .width = 64, .height = 48}));
    std::filesystem::remove(root / "Flat.png");
    const int errors = Log::Count(LogLevel::Error);
    EXPECT_EQ(draw()[1], drawn[1]);
    EXPECT_EQ(draw()[1], drawn[1]);
    EXPECT_EQ(Log::Count(LogLevel::Error), errors + 1);
    EXPECT_FALSE(picture->IsReadable());
    // Read ahead with its file gone, it is drawn transparent black and says so once.
    std::shared_ptr<Texture2D> gone = Texture2D::LoadUnread("Sky", true, false);
    ASSERT_TRUE(gone);
    std::filesystem::remove(root / "Sky.png");
    gone->ReadAhead();
    picture = gone;
    EXPECT_EQ(draw()[0], Color32(0, 0, 0, 0));
    EXPECT_EQ(Log::Count(LogLevel::Error), errors + 2);
}

// A mirror-smooth metal face reflects the probe's cubemap while inside its box; outside it the
// surface falls back to the ambient light.
TEST_F(Gpu, AReflectionProbeLightsSmoothMetalInsideItsBox) {
    RenderTexture rt(32, 32, 0);
    Camera* cam = MakeCamera({0, 0, -4}, {0, 0, 0}, &rt);
    Material* chrome = Lit(Color::White());
    chrome->SetFloat("_Metallic", 1);
    chrome->SetFloat("_Smoothness", 1);
    Place(Primitives::Quad(), chrome, {0, 0, 0}, "Mirror");
    RenderSettings::Ambient().mode = AmbientMode::Flat;
    RenderSettings::Ambient().sky = Color(0.2f, 0.2f, 0.2f);
    cam->Render();
    const Color plain = Around(*cam, rt, {0, 0, 0});
    EXPECT_NEAR(plain.r, plain.b, 0.02f);

    Cubemap room(4, TextureFormat::RGBA8, true, true);
    for (int f = 0; f < 6; ++f)
        room.SetFacePixels32(
            static_cast<CubemapFace>(f),
            std::vector<Color32>(
                16, f == static_cast<int>(CubemapFace::NegativeZ) ? Color32(255, 0, 0) : Color32(0, 0, 0)));
    room.Apply();
    auto* probe = scene.CreateObject("Room reflection")->AddComponent<ReflectionProbe>();
    probe->SetCustomBakedTexture(&room);
    probe->SetSize({4, 4, 4});
    cam->Render();
    const Color mirrored = Around(*cam, rt, {0, 0, 0});
    EXPECT_GT(mirrored.r, 0.5f);  // the face toward the camera reflects what lies behind it (-z)
    EXPECT_LT(mirrored.b, 0.1f);
    probe->Owner().GetTransform().SetPosition({10, 0, 0});  // the mirror leaves the box
    cam->Render();
    EXPECT_NEAR(Around(*cam, rt, {0, 0, 0}).r, plain.r, 0.02f);
}

// Far things blur and near ones stay sharp with depth of field; render scale and FXAA change the
// image's resolution and edges but not where things are; a line strip faces the camera.
TEST_F(Gpu, DepthOfFieldRenderScaleFxaaAndLines) {
    RenderTexture rt(64, 64, 0);
    Camera* cam = MakeCamera({0, 0, -4}, {0, 0, 0}, &rt);
    cam->SetRenderPostProcessing(true);
    Place(Primitives::Quad(), Unlit(Color::White()), {-0.6f, 0, -2}, "Near");          // 2 m away
    Place(Primitives::Box({3, 3, 0.1f}), Unlit(Color::White()), {2.2f, 0, 8}, "Far");  // 12 m away
    auto edgeWidth = [&](float y, float fromX, float toX) {
        Texture2D cpu(64, 64, TextureFormat::RGBA8, false, true);
        RenderTexture::SetActive(&rt);
        cpu.ReadPixels({0, 0, 64, 64}, 0, 0);
        RenderTexture::SetActive(nullptr);
        const int row = static_cast<int>(cam->WorldToViewportPoint({0, y, 0}).y * 64);
        const int a = static_cast<int>(fromX * 64), b = static_cast<int>(toX * 64);
        int grey = 0;
        for (int x = std::min(a, b); x <= std::max(a, b); ++x) {
            const float v = cpu.GetPixel(x, row).r;
            if (v > 0.1f && v < 0.9f) ++grey;
        }
        return grey;
    };
    // Viewport spans of each object's left edge.
    const float nearEdge = cam->WorldToViewportPoint({-1.1f, 0, -2}).x;
    const float farEdge = cam->WorldToViewportPoint({0.7f, 0, 8}).x;
    cam->Render();
    const int sharpNear = edgeWidth(0, nearEdge - 0.06f, nearEdge + 0.06f);
    const int sharpFar = edgeWidth(0, farEdge - 0.06f, farEdge + 0.06f);
    auto* volume = scene.CreateObject("Focus")->AddComponent<PostProcessVolume>();
    auto& dof = volume->profile.depthOfField.emplace();
    dof.start = 3;
    dof.end = 8;
    dof.maxRadius = 3;
    cam->Render();
    Dump(rt, "focus");
    EXPECT_LE(edgeWidth(0, nearEdge - 0.06f, nearEdge + 0.06f), sharpNear + 1);
    EXPECT_GE(edgeWidth(0, farEdge - 0.06f, farEdge + 0.06f), sharpFar + 2) << "the far edge blurs";

    volume->profile.depthOfField.reset();
    RenderSettings::Pipeline().renderScale = 0.25f;
    cam->SetAntialiasing(AntialiasingMode::FastApproximate);
    cam->Render();
    EXPECT_GT(Brightness(Around(*cam, rt, {-0.6f, 0, -2})), 0.9f);
    EXPECT_LT(Brightness(Around(*cam, rt, {0, 1.5f, -2})), 0.1f);
    RenderSettings::Pipeline().renderScale = 1;

    auto* line = scene.CreateObject("Lace")->AddComponent<LineRenderer>();
    const Vector3 points[] = {{-1.5f, -1.2f, 0}, {1.5f, -1.2f, 0}};
    line->SetPositions(points);
    line->SetWidth(0.2f, 0.2f);
    line->SetColors(Color(1, 0, 0), Color(1, 0, 0));
    line->SetSharedMaterial(Unlit(Color::White()));
    cam->Render();
    const Color lace = Around(*cam, rt, {0, -1.2f, 0});
    EXPECT_GT(lace.r, 0.9f);
    EXPECT_LT(lace.g, 0.1f);
}

// A shader the device cannot compile answers "not supported" once, with a warning naming it,
// and draws nothing; the frame goes on.
TEST_F(Gpu, AShaderThatDoesNotCompileIsUnsupportedAndDrawsNothing) {
    auto broken = Shader::Parse(
        "@pass Forward\n@fragment\nout vec4 o_Color;\nvoid main() { o_Color = undefinedThing; }\n",
        "Test/Broken");
    Log::Clear();
    Log::SetEcho(false);
    EXPECT_FALSE(broken->IsSupported());
    EXPECT_FALSE(broken->IsSupported());
    Log::SetEcho(true);
    ASSERT_EQ(Log::Count(LogLevel::Warning), 1);
    EXPECT_NE(Log::Entries()[0].message.find("Shader Test/Broken pass \"Forward\" does not compile"),
              std::string::npos);
    RenderTexture rt(16, 16, 0);
    Camera* cam = MakeCamera({0, 0, -4}, {0, 0, 0}, &rt);
    Material bad(broken.get());
    Place(Primitives::Quad(), &bad, {0, 0, 0}, "Broken");
    cam->Render();
    EXPECT_LT(Brightness(Around(*cam, rt, {0, 0, 0})), 0.01f);
}

// A pass is linked when it is first drawn, not when its shader is asked whether it is supported.
// One whose stages compile but do not link together leaves the shader supported until it is drawn;
// then it draws nothing, warns once (and nothing else in the frame fails for it), and the shader is
// unsupported from then on.
TEST_F(Gpu, APassIsLinkedWhenFirstDrawn) {
    auto loose = Shader::Parse(R"(@pass Forward
@vertex
void main() { gl_Position = WorldToClipPosition(ObjectToWorldPosition(a_Position)); }
@fragment
in highp vec3 v_Unwritten;
out vec4 o_Color;
void main() { o_Color = vec4(v_Unwritten + vec3(1.0), 1.0); }
)",
                               "Test/Loose");
    Log::Clear();
    Log::SetEcho(false);
    EXPECT_TRUE(loose->IsSupported());
    EXPECT_EQ(Log::Count(LogLevel::Warning), 0);
    RenderTexture rt(16, 16, 0);
    Camera* cam = MakeCamera({0, 0, -4}, {0, 0, 0}, &rt);
    Material material(loose.get());
    Place(Primitives::Quad(), &material, {0, 0, 0}, "Loose");
    cam->Render();
    cam->Render();
    Log::SetEcho(true);
    ASSERT_EQ(Log::Count(LogLevel::Warning), 1);
    EXPECT_NE(Log::Entries()[0].message.find("Shader Test/Loose pass \"Forward\" does not compile"),
              std::string::npos);
    EXPECT_FALSE(loose->IsSupported());
    EXPECT_LT(Brightness(Around(*cam, rt, {0, 0, 0})), 0.01f);
}

// A transparent surface reads the depth of the opaque scene behind it (a copy, since the depth
// buffer itself is bound while it draws).
TEST_F(Gpu, TransparentSurfacesReadTheOpaqueDepthBehindThem) {
    auto shader = Shader::Parse(R"(@queue Transparent
@pass Forward
@zwrite Off
@vertex
void main() { gl_Position = WorldToClipPosition(ObjectToWorldPosition(a_Position)); }
@fragment
uniform highp sampler2D _CameraDepthTexture;
out vec4 o_Color;
void main() {
    float behind = LinearEyeDepth(texture(_CameraDepthTexture, gl_FragCoord.xy * _ScreenSize.zw).r);
    o_Color = vec4(behind / 20.0, 0.0, 0.0, 1.0);
}
)",
                                "Test/Depth");
    RenderTexture rt(RenderTextureDesc{.width = 32, .height = 32, .format = TextureFormat::RGBA32F});
    Camera* cam = MakeCamera({0, 0, -4}, {0, 0, 0}, &rt);
    Place(Primitives::Box({20, 20, 0.1f}), Unlit(Color::White()), {0, 0, 6}, "Wall");  // 10 m away
    Material water(shader.get());
    Place(Primitives::Quad(), &water, {0, 0, 0}, "Water");
    cam->Render();
    EXPECT_NEAR(Around(*cam, rt, {0, 0, 0}).r, (10 - 0.05f) / 20, 0.01f);
}
