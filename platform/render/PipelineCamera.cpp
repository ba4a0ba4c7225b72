// One camera's rendering.
//   culling         - frustum tests and the visible renderers
//   lights          - the main light, the additional lights, per-object lights and probes
//   queues          - opaque and transparent geometry
//   RenderCamera    - the stages in order, with the passes between them
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Graphics.h"
#include "platform/render/PipelineInternal.h"
#include "platform/render/PostProcess.h"
#include "platform/render/RenderSettings.h"

namespace platform::pipeline {

namespace {

float Luminance(Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

void Cull(CameraFrame& f) {
    const Frustum frustum = FrustumOf(f.projection * f.view);
    const std::uint32_t mask = f.camera->CullingMask();
    const Vector3 forward = f.camera->GetTransform().Forward();
    for (Renderer* r : Renderer::All()) {
        if (!r->IsActiveAndEnabled() || r->ForceRenderingOff()) continue;
        if (!(mask & (1u << r->Owner().Layer()))) continue;
        if (r->PrepareBeforeCulling()) r->PrepareForDraw();
        if (!r->DrawnMesh()) continue;
        const Bounds b = r->WorldBounds();
        if (!frustum.Intersects(b)) continue;
        if (!r->PrepareBeforeCulling()) r->PrepareForDraw();
        r->PrepareForView(f.position);
        const Mesh* mesh = r->DrawnMesh();
        if (!mesh || mesh->SubMeshCount() == 0) continue;
        VisibleRenderer v;
        v.renderer = r;
        v.mesh = mesh;
        v.matrix = r->DrawMatrix();
        v.bounds = b;
        v.distance = Vector3::Dot(b.center - f.position, forward);
        f.visible.push_back(v);
    }
}

void SelectLights(CameraFrame& f) {
    const Ids& id = Id();
    PropertySheet& g = Shader::Globals();
    Light* main = nullptr;
    float best = -1;
    for (Light* l : Light::All())
        if (l->IsActiveAndEnabled() && l->Type() == LightType::Directional) {
            const float score = l->Intensity() * Luminance(ToLinear(l->GetColor()));
            if (score > best) best = score, main = l;
        }
    const Frustum frustum = FrustumOf(f.projection * f.view);
    for (Light* l : Light::All()) {
        if (!l->IsActiveAndEnabled() || l == main || l->Intensity() <= 0) continue;
        LightInfo info;
        info.light = l;
        info.position = l->GetTransform().Position();
        info.forward = l->GetTransform().Forward();
        info.color = ToLinear(l->GetColor()) * l->Intensity();
        info.range = l->Range();
        if (l->Type() != LightType::Directional &&
            !frustum.Intersects(Bounds(info.position, Vector3::One() * (2 * info.range))))
            continue;
        f.lights.push_back(info);
    }
    f.hasMain = main != nullptr;
    if (main) {
        f.main.light = main;
        f.main.position = main->GetTransform().Position();
        f.main.forward = main->GetTransform().Forward();
        f.main.color = ToLinear(main->GetColor()) * main->Intensity();
        g.SetVector(id.mainLightDirection, {-f.main.forward, 1});
        g.SetVector(id.mainLightColor, {f.main.color.r, f.main.color.g, f.main.color.b, 1});
    } else {
        g.SetVector(id.mainLightDirection, {0, 1, 0, 0});
        g.SetVector(id.mainLightColor, {0, 0, 0, 0});
    }
    const AmbientSettings& a = RenderSettings::Ambient();
    auto amb = [&](Color c) {
        const Color l = ToLinear(c) * a.intensity;
        return Vector4{l.r, l.g, l.b, 1};
    };
    const bool flat = a.mode == AmbientMode::Flat;
    g.SetVector(id.ambientSky, amb(a.sky));
    g.SetVector(id.ambientEquator, amb(flat ? a.sky : a.equator));
    g.SetVector(id.ambientGround, amb(flat ? a.sky : a.ground));
}

void AssignObjectLighting(CameraFrame& f) {
    const int limit = std::clamp(RenderSettings::Pipeline().perObjectLightLimit, 0, MaxObjectLights);
    for (VisibleRenderer& v : f.visible) {
        const Renderer& r = *v.renderer;
        const std::uint32_t layer = 1u << r.Owner().Layer();
        ObjectLighting& out = v.lighting;
        out.mainLight = f.hasMain && (f.main.light->RenderingLayerMask() & r.RenderingLayerMask()) &&
                        (f.main.light->CullingMask() & layer);
        std::pair<float, int> picked[MaxObjectLights];
        int count = 0;
        for (int i = 0; i < static_cast<int>(f.lights.size()); ++i) {
            const LightInfo& l = f.lights[i];
            if (!(l.light->RenderingLayerMask() & r.RenderingLayerMask()) ||
                !(l.light->CullingMask() & layer))
                continue;
            float score = Luminance(l.color);
            if (l.light->Type() != LightType::Directional) {
                const float d2 = v.bounds.SqrDistance(l.position);
                if (d2 > l.range * l.range) continue;
                score /= 1 + d2;
            }
            // Keep the strongest, in a small list sorted by falling score.
            if (limit == 0 || (count == limit && score <= picked[count - 1].first)) continue;
            int at = count < limit ? count++ : limit - 1;
            while (at > 0 && picked[at - 1].first < score) {
                picked[at] = picked[at - 1];
                --at;
            }
            picked[at] = {score, i};
        }
        out.lightCount = count;
        for (int k = 0; k < count; ++k) out.lights[k] = picked[k].second;
        out.probe = nullptr;
        if (r.ReflectionProbeUsage() != ProbeUsage::Off) {
            float bestVolume = 0;
            for (const ReflectionProbe* p : ReflectionProbe::All()) {
                if (!p->IsActiveAndEnabled() || !p->CustomBakedTexture()) continue;
                const Bounds b = p->WorldBounds();
                if (!b.Contains(v.bounds.center)) continue;
                const Vector3 s = b.Size();
                const float volume = s.x * s.y * s.z;
                if (!out.probe || p->Importance() > out.probe->Importance() ||
                    (p->Importance() == out.probe->Importance() && volume < bestVolume)) {
                    out.probe = p;
                    bestVolume = volume;
                }
            }
        }
    }
}

struct Item {
    const VisibleRenderer* v;
    const Material* material;
    const Shader* shader;
    int subMesh, slot, pass, queue;
};

// Opaque surfaces whose shading is costly lay down their depth first (the forward pass tagged
// "Prepass=Depth"), so their colour is shaded once per pixel however much they overlap. The
// depth goes in a little farther than the surface, so its own colour pass still passes the
// test against it. The depth is drawn with no colour target bound, as shadow maps are, so the
// device draws the casters with one state for both.
void DrawDepthFirst(CameraFrame& f, const std::vector<Item>& items) {
    const Shader* fallback = BuiltinShader("Engine/ShadowCaster");
    RenderTexture* color = f.data->ActiveColor().texture;
    RenderTexture* depth = f.data->ActiveDepth().texture;
    // A multisampled colour target holds the depth the colour pass tests against.
    const bool depthAlone = color && depth && color->MsaaSamples() <= 1;
    bool bound = false;
    for (const Item& it : items) {
        const auto& tags = it.shader->Pass(it.pass).tags;
        const auto tag = tags.find("Prepass");
        if (tag == tags.end() || tag->second != "Depth") continue;
        if (depthAlone && !bound) {
            SetTarget(nullptr, depth);
            bound = true;
        }
        const int own = it.shader->FindPassByLightMode("ShadowCaster");
        DrawInput in;
        in.mesh = it.v->mesh;
        in.subMesh = it.subMesh;
        in.material = own >= 0 ? it.material : nullptr;
        in.shader = own >= 0 ? nullptr : fallback;
        in.pass = own >= 0 ? own : 0;
        in.matrix = it.v->matrix;
        in.slot = it.v->renderer->SlotSheet(it.slot);
        in.renderer = it.v->renderer->RendererSheet();
        in.object = it.v;
        in.frame = &f;
        in.depthFirst = true;
        Submit(in);
    }
    if (bound) SetTarget(color, depth);
}

void DrawQueue(CameraFrame& f, bool transparent) {
    std::vector<Item> items;
    for (const VisibleRenderer& v : f.visible) {
        const Renderer& r = *v.renderer;
        if (r.ShadowCasting() == ShadowCastingMode::ShadowsOnly) continue;
        for (int slot = 0; slot < r.MaterialCount(); ++slot) {
            const Material* m = r.SharedMaterial(slot);
            const Shader* s = m ? m->GetShader() : nullptr;
            if (!s) continue;
            const int pass = s->ForwardPass();
            const int queue = m->RenderQueueValue();
            if (pass < 0 || (queue > QueueRange::OpaqueMax) != transparent) continue;
            items.push_back({&v, m, s, std::min(slot, v.mesh->SubMeshCount() - 1), slot, pass, queue});
        }
    }
    std::stable_sort(items.begin(), items.end(), [transparent](const Item& a, const Item& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (transparent) {
            const int oa = a.v->renderer->SortingOrder(), ob = b.v->renderer->SortingOrder();
            if (oa != ob) return oa < ob;
            return a.v->distance > b.v->distance;
        }
        if (a.shader != b.shader && a.shader->DrawOrder() != b.shader->DrawOrder())
            return a.shader->DrawOrder() < b.shader->DrawOrder();
        return a.v->distance < b.v->distance;
    });
    if (!transparent) {
        Note("Depth first");
        DrawDepthFirst(f, items);
        Note("Opaque colour");
    }
    const Shader* last = nullptr;
    for (const Item& it : items) {
        // Watched, each run of surfaces of one shader is timed under its name.
        if (it.shader != last && Watching())
            Note(std::string(transparent ? "Transparent " : "Opaque ") + it.shader->Name());
        last = it.shader;
        SubmitRenderer(*it.v, it.material, it.subMesh, it.slot, it.pass, f);
    }
}

// Whether a visible transparent surface reads the image of the opaques behind it (its shader
// declares "_CameraOpaqueTexture"): only then is the image copied.
bool ReadsOpaqueImage(const CameraFrame& f) {
    for (const VisibleRenderer& v : f.visible)
        for (int slot = 0; slot < v.renderer->MaterialCount(); ++slot) {
            const Material* m = v.renderer->SharedMaterial(slot);
            const Shader* s = m ? m->GetShader() : nullptr;
            if (s && m->RenderQueueValue() > QueueRange::OpaqueMax && s->FindProperty(Id().cameraOpaque)) return true;
        }
    return false;
}

// Runs the queued passes up to an event order (inclusive), in order.
void RunPasses(CameraFrame& f, const std::vector<RenderPass*>& passes, std::size_t& next, int upTo,
               RenderGraph& graph) {
    while (next < passes.size() && passes[next]->eventOrder <= upTo) {
        RenderPass* pass = passes[next++];
        pass->Record(graph, *f.data);
    }
}

int depth = 0;

}  // namespace

void RenderCamera(Camera& camera) {
    // A camera rendered from inside another's callbacks is rendered; deeper nesting is refused.
    if (depth > 2) return;
    Graphics::RunDeferred();  // the frame's compute work, which what is drawn may read
    const RectInt pixels = camera.PixelRect();
    if (pixels.width <= 0 || pixels.height <= 0) return;
    ++depth;
    Backend& be = Graphics::Current();
    const PipelineSettings& settings = RenderSettings::Pipeline();
    const GraphicsCaps caps = Device::Graphics();

    camera.ClearQueuedPasses();
    InvokeCallbacks(camera, true);
    std::vector<RenderPass*> passes = camera.QueuedPasses();
    std::stable_sort(passes.begin(), passes.end(),
                     [](const RenderPass* a, const RenderPass* b) { return a->eventOrder < b->eventOrder; });

    CameraFrame f;
    FrameData data(camera);
    f.camera = &camera;
    f.data = &data;
    const float scale = std::clamp(settings.renderScale, 0.1f, 2.0f);
    f.width = std::max(1, static_cast<int>(std::lround(pixels.width * scale)));
    f.height = std::max(1, static_cast<int>(std::lround(pixels.height * scale)));
    f.view = camera.WorldToCameraMatrix();
    f.projection = camera.ProjectionMatrix();
    f.position = camera.GetTransform().Position();
    data.view = f.view;
    data.projection = f.projection;

    const bool hdr = camera.AllowHDR() && settings.supportsHDR && caps.supportsRenderToRGBA16F;
    TextureDesc colorDesc;
    colorDesc.width = f.width;
    colorDesc.height = f.height;
    colorDesc.format = hdr ? TextureFormat::RGBA16F : TextureFormat::RGBA8;
    colorDesc.sRGB = !hdr;
    colorDesc.name = "Camera colour";
    TextureDesc depthDesc = colorDesc;
    depthDesc.format = TextureFormat::Depth;
    depthDesc.depthBits = 24;
    depthDesc.sRGB = false;
    depthDesc.filter = FilterMode::Point;
    depthDesc.name = "Camera depth";
    data.color = {Transient(f, colorDesc)};
    data.depth = {Transient(f, depthDesc)};

    Cull(f);
    SelectLights(f);
    AssignObjectLighting(f);
    SetViewGlobals(f.view, f.projection, f.position, f.width, f.height, camera.NearClipPlane(),
                   camera.FarClipPlane());

    // The camera's target starts cleared, so passes before the opaques draw over the clear.
    SetTarget(data.color.texture, data.depth.texture);
    const bool solid = camera.ClearFlags() == CameraClearFlags::SolidColor;
    const Color background = solid ? ToLinear(camera.BackgroundColor()) : Color::Clear();
    be.Clear(true, true, background, 1);

    auto graph = MakeGraph(f);
    std::size_t next = 0;
    RunPasses(f, passes, next, RenderEvent::BeforeRenderingShadows, *graph);
    Mark("Shadows");
    RenderShadows(f);
    SetViewGlobals(f.view, f.projection, f.position, f.width, f.height, camera.NearClipPlane(),
                   camera.FarClipPlane());
    RunPasses(f, passes, next, RenderEvent::BeforeRenderingOpaques, *graph);

    Mark("Opaques");
    SetTarget(data.color.texture, data.depth.texture);
    DrawQueue(f, false);
    RunPasses(f, passes, next, RenderEvent::BeforeRenderingSkybox, *graph);
    RunPasses(f, passes, next, RenderEvent::BeforeRenderingTransparents, *graph);

    Mark("Transparents");
    // Transparent surfaces may read the opaque depth (soft edges of water) while the depth
    // buffer itself is bound for testing, so they read a copy.
    TextureDesc copyDesc = depthDesc;
    copyDesc.name = "Camera depth copy";
    RenderTexture* depthCopy = Transient(f, copyDesc);
    be.Copy(*data.depth.texture, *depthCopy);
    Shader::SetGlobalTexture(Id().cameraDepth, depthCopy);
    // Refracting surfaces (water) read a copy of the opaque image in the same way.
    RenderTexture* opaque = nullptr;
    if (ReadsOpaqueImage(f)) {
        TextureDesc opaqueDesc = colorDesc;
        opaqueDesc.name = "Camera opaque copy";
        opaque = Transient(f, opaqueDesc);
        be.Copy(*data.color.texture, *opaque);
        Shader::SetGlobalTexture(Id().cameraOpaque, opaque);
    }
    SetTarget(data.color.texture, data.depth.texture);
    DrawQueue(f, true);
    RunPasses(f, passes, next, RenderEvent::BeforeRenderingPostProcessing, *graph);
    // The copies served the transparents; post-processing may take their storage (the opaque
    // copy becomes the focused image when bloom reads one).
    ReleaseTransient(f, depthCopy);
    if (opaque) ReleaseTransient(f, opaque);

    Mark("Post-processing");
    Shader::SetGlobalTexture(Id().cameraColor, data.color.texture);
    // The finished image of a camera drawing to the screen at the frame's size, with no pass
    // between the post effects and the end, would be copied there unchanged: its last pass may
    // draw it there itself.
    const bool straight = !camera.TargetTexture() && pixels.x >= 0 && pixels.y >= 0 &&
                          pixels.width == f.width && pixels.height == f.height &&
                          pixels.x + pixels.width <= be.ScreenWidth() && pixels.y + pixels.height <= be.ScreenHeight() &&
                          (next == passes.size() || passes[next]->eventOrder >= RenderEvent::AfterRendering);
    RenderTexture* finished = PostProcess(f, data.color.texture, data.depth.texture, straight ? &pixels : nullptr);
    RunPasses(f, passes, next, RenderEvent::AfterRendering - 1, *graph);

    Mark("Final");
    RenderTexture* target = camera.TargetTexture();
    if (target && !target->Create()) target = nullptr;
    if (target || !camera.TargetTexture()) {
        if (finished) {
            SetTarget(target, nullptr);
            const int outW = target ? target->Width() : be.ScreenWidth();
            const int outH = target ? target->Height() : be.ScreenHeight();
            const RectInt r = pixels;
            be.SetViewport({r.x, r.y, std::min(r.width, outW), std::min(r.height, outH)});
            finished->SetFilterMode(settings.upscalingFilter == UpscalingFilter::Point ? FilterMode::Point
                                                                                       : FilterMode::Bilinear);
            PropertySheet encode;
            encode.SetFloat(Id().blitEncode, target ? 0.0f : 1.0f);
            const Shader* blit = BuiltinShader("Engine/Blit");
            DrawFullscreen(finished, nullptr, blit, blit ? blit->FindPass(solid ? "Copy" : "Over") : 0,
                           {1, 1, 0, 0}, &encode);
        }
        data.backBuffer = target == nullptr;
        data.color = {target};
        RunPasses(f, passes, next, 1 << 30, *graph);
        if (target && target->Desc().useMipMap && target->Desc().autoGenerateMips) target->GenerateMips();
    }

    InvokeCallbacks(camera, false);
    Note("Camera done");
    for (RenderTexture* t : f.transients) RenderTexture::ReleaseTemporary(t);
    camera.ClearQueuedPasses();
    --depth;
}

}  // namespace platform::pipeline
