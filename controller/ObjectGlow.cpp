// The picking pass and the bedside picker.
//
// Sections: the label materials and lifetime; binding; the pass body; read-back; the bedside
// picker.
#include "controller/ObjectGlow.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "controller/RuzuvodPlayer.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/io/Device.h"
#include "platform/math/Geometry.h"
#include "platform/render/Camera.h"
#include "platform/render/CommandBuffer.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace devezer {

using platform::Vector2;

namespace {

constexpr std::string_view labelShader = "Study/Available";
constexpr std::string_view bedsideShader = "Study/Bedside";
// The shader's passes.
constexpr int labelPass = 0, edgePass = 1, glowPass = 2, behindPass = 3;
// A fringe-corner pixel counts as hit above this first-channel byte (0.1 of full).
constexpr int fringeByte = 25;
// The close study dims the glow a little, so the studied hands are not outshone.
constexpr float studyGlow = 0.81f;

int CursorId() {
    static const int id = platform::Shader::PropertyToID("_CursorUV");
    return id;
}

// Makes the label buffer the active render target for a read and restores the one before,
// however the read ends.
class ActiveTarget {
public:
    explicit ActiveTarget(platform::RenderTexture* target) : previous(platform::RenderTexture::Active()) {
        platform::RenderTexture::SetActive(target);
    }
    ~ActiveTarget() { platform::RenderTexture::SetActive(previous); }
    ActiveTarget(const ActiveTarget&) = delete;
    ActiveTarget& operator=(const ActiveTarget&) = delete;

private:
    platform::RenderTexture* previous;
};

// Whether the ray meets the box (slab test, in front of its origin).
bool Hits(const platform::Ray& ray, const platform::Bounds& box) {
    float near = 0, far = 1e30f;
    const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    const platform::Vector3 lo = box.Min(), hi = box.Max();
    const float a[3] = {lo.x, lo.y, lo.z}, b[3] = {hi.x, hi.y, hi.z};
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(d[k]) < 1e-12f) {
            if (o[k] < a[k] || o[k] > b[k]) return false;
            continue;
        }
        float t0 = (a[k] - o[k]) / d[k], t1 = (b[k] - o[k]) / d[k];
        if (t0 > t1) std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
        if (near > far) return false;
    }
    return true;
}

// The first channel of pixel i of a texture read back in format.
int FirstByte(const platform::Texture2D& texture, int i) {
    const std::span<const std::uint8_t> bytes = texture.PixelData();
    const std::size_t at = static_cast<std::size_t>(i) * platform::BytesPerPixel(texture.Format());
    return at < bytes.size() ? bytes[at] : 0;
}

}  // namespace

// --- The label materials and lifetime -----------------------------------------------------------

ActiveObjects::ActiveObjects(RuzuvodPlayer& owner, Inert) : player(owner) { eventOrder = 0; }

ActiveObjects::ActiveObjects(RuzuvodPlayer& owner) : player(owner) {
    eventOrder = platform::RenderEvent::BeforeRenderingPostProcessing;
    requiresIntermediateTexture = true;
    marked.reserve(32);
    platform::Shader* shader = platform::Shader::Find(labelShader);
    if (!shader || !shader->IsSupported()) return;
    format = platform::Graphics::SupportsRenderTextureFormat(platform::TextureFormat::R8) ? platform::TextureFormat::R8
                                                                                          : platform::TextureFormat::RGBA8;
    for (int i = 0; i < 5; ++i) {
        colours[i] = std::make_unique<platform::Material>(shader, "Available " + std::to_string(i + 1));
        colours[i]->SetFloat("_MarkId", 0.2f * static_cast<float>(i < 4 ? i + 1 : 1));
        colours[i]->SetFloat("_Porcelain", i < 4 ? 0.0f : 1.0f);
    }
    pixel = std::make_unique<platform::Texture2D>(Span, Span, format, false, true);
    pixel->SetName("Selected object");
    registration = platform::RenderPipeline::AddBeginCamera([this](platform::Camera& camera) { Begin(camera); });
}

ActiveObjects::~ActiveObjects() { Dispose(); }

void ActiveObjects::Dispose() {
    if (registration >= 0) platform::RenderPipeline::Remove(registration);
    registration = -1;
    labels.reset();
    pixel.reset();
    for (auto& material : colours) material.reset();
    marked.clear();
    bound = 0;
    InvalidateView();
}

// --- Binding ------------------------------------------------------------------------------------

void ActiveObjects::Begin(platform::Camera& camera) {
    if (&camera != player.view.Get() || camera.Orthographic() || !colours[0]) return;
    int stop = player.ObjectStop();
    if (stop == 1 && !player.objectGlow) stop = 0;  // the bedside parts are bound only to glow
    if (stop != bound) {
        bound = stop;
        marked.clear();
        InvalidateView();
        if (stop != 0) player.BindObjects(*this);
    }
    if (!marked.empty()) camera.EnqueuePass(this);
}

void ActiveObjects::Tree(platform::SceneObject* root, int id) {
    if (!root) return;
    for (platform::Renderer* r : root->GetComponentsInChildren<platform::Renderer>(true)) Surface(r, id);
}

void ActiveObjects::Surface(platform::Renderer* renderer, int id) {
    if (!renderer || renderer->ShadowCasting() == platform::ShadowCastingMode::ShadowsOnly) return;
    const platform::Mesh* mesh = nullptr;
    if (auto* skinned = dynamic_cast<platform::SkinnedMeshRenderer*>(renderer)) {
        mesh = skinned->SharedMesh();
    } else if (dynamic_cast<platform::MeshRenderer*>(renderer)) {
        const auto* filter = renderer->Owner().GetComponent<platform::MeshFilter>();
        mesh = filter ? filter->GetMesh() : nullptr;
    }
    if (!mesh || id < 1 || id > Washstand) return;
    marked.push_back({renderer, mesh->SubMeshCount(), id - 1});
}

void ActiveObjects::Sink() {
    if (platform::SceneObject* washstand = player.GetScene().Find("Washstand"))
        Surface(washstand->GetComponent<platform::Renderer>(), Washstand);
}

// --- The pass body ------------------------------------------------------------------------------

void ActiveObjects::Record(platform::RenderGraph& graph, platform::FrameData& frame) {
    const platform::TextureDesc target = frame.CameraTargetDesc();
    const platform::TextureHandle colour = frame.ActiveColor(), depth = frame.ActiveDepth();
    if (!colour.IsValid() || !depth.IsValid() || target.msaaSamples > 1) return;

    platform::RenderTextureDesc want;
    want.width = target.width;
    want.height = target.height;
    want.format = format;
    if (!labels || labels->Desc() != want) {
        labels = std::make_unique<platform::RenderTexture>(want);
        labels->SetName("Visible interactions");
        labels->SetFilterMode(platform::FilterMode::Point);
        labels->SetWrapMode(platform::WrapMode::Clamp);
    }
    const platform::TextureHandle ids = graph.ImportTexture(labels.get());
    graph.AddRasterPass("Available surfaces", [&](platform::RasterPassBuilder& pass) {
        pass.SetColorAttachment(ids, 0, platform::Access::Write);
        // Read, so the hidden parts of an object are not labelled.
        pass.SetDepthAttachment(depth, platform::Access::Read);
        pass.AllowPassCulling(false);
        pass.SetRenderFunc([this](platform::CommandBuffer& cmd) {
            cmd.ClearRenderTarget(false, true, platform::Color::Clear());
            // Where each object lies, hidden or not, then its id where it is seen.
            for (const int pass : {behindPass, labelPass})
                for (const Mark& m : marked) {
                    platform::Renderer* r = m.renderer.Get();
                    if (!r || !r->IsActiveAndEnabled() || r->ForceRenderingOff() ||
                        r->ShadowCasting() == platform::ShadowCastingMode::ShadowsOnly)
                        continue;
                    for (int sub = 0; sub < m.subMeshes; ++sub)
                        cmd.DrawRenderer(r, colours[m.colour].get(), sub, pass);
                }
            lastFrame = platform::Time::FrameCount();
        });
    });
    if (!player.objectGlow) return;  // picked, but nothing glows

    platform::TextureDesc half;
    half.width = std::max(1, (target.width + 1) / 2);
    half.height = std::max(1, (target.height + 1) / 2);
    half.format = format;
    half.filter = platform::FilterMode::Bilinear;
    half.wrap = platform::WrapMode::Clamp;
    half.name = "Available edges";
    const platform::TextureHandle edges = graph.CreateTexture(half);

    Vector2 cursor{-1, -1};
    const int sw = platform::Graphics::ScreenWidth(), sh = platform::Graphics::ScreenHeight();
    if (!StudyKit::Phone() && platform::Input::Current().MousePresent() && sw > 0 && sh > 0) {
        const Vector2 mouse = platform::Input::MousePosition();
        cursor = {mouse.x / static_cast<float>(sw), mouse.y / static_cast<float>(sh)};
    }
    colours[0]->SetVector(CursorId(), {cursor.x, cursor.y, bound == 1 ? 1.0f : 0.0f, player.watching ? studyGlow : 1.0f});
    Filter(graph, "Find interaction edges", ids, edges, colours[0].get(), edgePass);
    Filter(graph, "Soft brass light", edges, colour, colours[0].get(), glowPass);
}

void ActiveObjects::Filter(platform::RenderGraph& graph, std::string_view label, platform::TextureHandle source,
                           platform::TextureHandle destination, const platform::Material* material, int pass) {
    graph.AddRasterPass(label, [&](platform::RasterPassBuilder& builder) {
        builder.UseTexture(source);
        builder.SetColorAttachment(destination, 0, pass >= glowPass ? platform::Access::ReadWrite : platform::Access::Write);
        builder.SetRenderFunc([texture = source.texture, material, pass](platform::CommandBuffer& cmd) {
            cmd.BlitToCurrent(texture, material, pass, {1, 1}, {0, 0});
        });
    });
}

// --- Read-back ----------------------------------------------------------------------------------

bool ActiveObjects::Ready(int stop) const {
    return stop == bound && platform::Time::FrameCount() - lastFrame <= 2 && labels && labels->IsCreated();
}

int ActiveObjects::Read(Vector2 uv) {
    if (!(uv.x >= 0 && uv.x < 1 && uv.y >= 0 && uv.y < 1) || !labels || !pixel) return 0;
    try {
        const ActiveTarget active(labels.get());
        const int w = labels->Width(), h = labels->Height();
        const int x = static_cast<int>(uv.x * static_cast<float>(w)), y = static_cast<int>(uv.y * static_cast<float>(h));
        if (player.stage == Stage::Fringes) {
            // The screen as the interface scale reads it.
            const float screen = static_cast<float>(std::max(1, platform::Device::ScreenHeight()));
            const float reach = (StudyKit::Phone() ? 15.0f : 6.0f) * StudyKit::LessonScale() * static_cast<float>(h) / screen;
            const int r = std::clamp(static_cast<int>(std::ceil(reach)), 1, (Span - 1) / 2);
            const int x0 = std::max(0, x - r), y0 = std::max(0, y - r);
            const int x1 = std::min(w - 1, x + r), y1 = std::min(h - 1, y + r);
            Fetch({x0, y0, x1 - x0 + 1, y1 - y0 + 1});
            for (int py = y0; py <= y1; ++py)
                for (int px = x0; px <= x1; ++px) {
                    const int dx = px - x, dy = py - y;
                    if (dx * dx + dy * dy <= r * r && FirstByte(*pixel, (py - y0) * Span + (px - x0)) > fringeByte)
                        return 1;
                }
            return 0;
        }
        Fetch({x, y, 1, 1});
        return static_cast<int>(std::lround(FirstByte(*pixel, 0) / 255.0 * 5));
    } catch (const std::exception& e) {
        // A failed read is nothing picked: the press is simply not taken.
        if (!warned) platform::Log::Warning(std::string("The object under the pointer could not be read: ") + e.what());
        warned = true;
        return 0;
    }
}

void ActiveObjects::Fetch(platform::RectInt source) { pixel->ReadPixels(source, 0, 0); }

// --- The bedside picker ---------------------------------------------------------------------------

BedsidePointer::BedsidePointer(RuzuvodPlayer& owner) {
    platform::Shader* shader = platform::Shader::Find(bedsideShader);
    if (!shader || !shader->IsSupported() ||
        !platform::Graphics::SupportsRenderTextureFormat(platform::TextureFormat::RGBA8))
        return;
    ink = std::make_unique<platform::Material>(shader, "Bedside ink");
    result = std::make_unique<platform::Texture2D>(1, 1, platform::TextureFormat::RGBA8, false, true);
    result->SetName("Bedside result");
    platform::Scene& scene = owner.GetScene();
    Add(scene.Find("Bedside chair"), 0);
    Add(owner.basin.Get(), 1);
    Add(owner.bedCup.Get(), 2);
    Add(owner.covers ? &owner.covers->Owner() : nullptr, 3);
    for (const char* piece : {"TurnedBed", "IvorySham", "OakBolster"})
        Add(scene.Find(std::string("Revu furnishings/") + piece), 3);
}

BedsidePointer::~BedsidePointer() { Dispose(); }

void BedsidePointer::Dispose() {
    ink.reset();
    result.reset();
}

void BedsidePointer::Add(platform::SceneObject* root, int id) {
    if (!root) return;
    for (platform::MeshFilter* filter : root->GetComponentsInChildren<platform::MeshFilter>(true)) {
        auto* renderer = filter->Owner().GetComponent<platform::MeshRenderer>();
        if (!renderer || renderer->ShadowCasting() == platform::ShadowCastingMode::ShadowsOnly ||
            filter->Owner().Name() == "Table Rack")
            continue;
        parts.push_back({filter, renderer, id});
    }
}

void BedsidePointer::Mark(ActiveObjects& targets) const {
    for (const Part& p : parts) targets.Surface(p.renderer.Get(), p.id + 1);
}

int BedsidePointer::Test(const platform::Camera& camera, Vector2 point) {
    if (!ink || !result || !(point.x >= 0 && point.x <= 1 && point.y >= 0 && point.y <= 1)) return -1;
    // Scales the 1/128-wide window around the point up onto the whole target.
    platform::Matrix4x4 zoom;
    zoom(0, 0) = 128;
    zoom(1, 1) = 128;
    zoom(0, 3) = 128 * (1 - 2 * point.x);
    zoom(1, 3) = 128 * (1 - 2 * point.y);
    const platform::Matrix4x4 pick =
        platform::Camera::GpuProjectionMatrix(zoom * camera.ProjectionMatrix(), true) * camera.WorldToCameraMatrix();
    const platform::Ray ray = camera.ViewportPointToRay(point);

    static const int projection = platform::Shader::PropertyToID("_BedsideProjection");
    static const int index = platform::Shader::PropertyToID("_BedsideIndex");
    platform::RenderTextureDesc desc;
    desc.width = desc.height = 9;
    desc.depthBits = 24;
    platform::RenderTexture* target = platform::RenderTexture::GetTemporary(desc);
    struct Release {
        platform::RenderTexture* texture;
        ~Release() { platform::RenderTexture::ReleaseTemporary(texture); }
    } release{target};
    platform::CommandBuffer list("Look at the bedside");
    list.SetRenderTarget(target);
    list.ClearRenderTarget(true, true, platform::Color{0, 0, 0, 1});
    for (const Part& part : parts) {
        const platform::Renderer* r = part.renderer.Get();
        const platform::MeshFilter* filter = part.filter.Get();
        const platform::Mesh* mesh = filter ? filter->GetMesh() : nullptr;
        if (!r || !r->IsActiveAndEnabled() || !mesh || !Hits(ray, r->WorldBounds())) continue;
        paint.SetMatrix(projection, pick * filter->GetTransform().LocalToWorldMatrix());
        paint.SetFloat(index, static_cast<float>(part.id + 1) * 0.2f);
        for (int sub = 0; sub < mesh->SubMeshCount(); ++sub)
            list.DrawMesh(mesh, platform::Matrix4x4::Identity(), ink.get(), sub, 0, &paint);
    }
    platform::Graphics::ExecuteCommandBuffer(list);
    const ActiveTarget active(target);
    result->ReadPixels({4, 4, 1, 1}, 0, 0);
    const int v = static_cast<int>(std::lround(FirstByte(*result, 0) / 255.0 * 5)) - 1;
    return v >= 0 && v <= 3 ? v : -1;
}

}  // namespace devezer
