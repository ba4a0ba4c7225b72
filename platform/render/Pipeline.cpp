// The pipeline's shared parts.
//   ids and colours       - the published property names
//   callbacks             - begin and end of camera rendering
//   draws                 - resolving one draw into a backend call
//   command execution     - command buffers, at once or inside a pass
//   the graph             - transient textures, renderer lists, raster and compute passes
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/ComputeShader.h"
#include "platform/render/Graphics.h"
#include "platform/render/PipelineInternal.h"
#include "platform/render/RenderSettings.h"

namespace platform {

namespace pipeline {

namespace {
// Shorthand for the table below; the same name has to be used in the shader source for the value
// to reach it.
int P(const char* name) { return Shader::PropertyToID(name); }
}  // namespace

// The table is filled by the lambda on the first call and kept in a function static, so later
// calls return the same reference without looking names up again. A new field of Ids needs its own
// line here, or it stays at the zero that `Ids i{}` gives it.
const Ids& Id() {
    static const Ids ids = [] {
        Ids i{};
        i.objectToWorld = P("_ObjectToWorld");
        i.worldToObject = P("_WorldToObject");
        i.worldToView = P("_WorldToView");
        i.viewToClip = P("_ViewToClip");
        i.worldToClip = P("_WorldToClip");
        i.clipToWorld = P("_ClipToWorld");
        i.cameraPosition = P("_CameraPosition");
        i.screenSize = P("_ScreenSize");
        i.clipPlanes = P("_ClipPlanes");
        i.time = P("_Time");
        i.mainTex = P("_MainTex");
        i.mainTexSize = P("_MainTex_TexelSize");
        i.blitScaleBias = P("_BlitScaleBias");
        i.blitEncode = P("_BlitEncode");
        i.mainLightDirection = P("_MainLightDirection");
        i.mainLightColor = P("_MainLightColor");
        i.mainLightShadowParams = P("_MainLightShadowParams");
        i.mainLightWorldToShadow = P("_MainLightWorldToShadow");
        i.mainLightShadowBias = P("_MainLightShadowBias");
        i.cascadeSplits = P("_CascadeSplits");
        i.mainLightShadowmap = P("_MainLightShadowmap");
        i.shadowmapTexel = P("_ShadowmapTexel");
        i.lightCount = P("_AdditionalLightCount");
        i.shadowedLightCount = P("_AdditionalShadowedLightCount");
        i.lightPosition = P("_AdditionalLightPosition");
        i.lightColor = P("_AdditionalLightColor");
        i.lightAttenuation = P("_AdditionalLightAttenuation");
        i.lightSpotDirection = P("_AdditionalLightSpotDirection");
        i.extraShadowMatrices = P("_AdditionalShadowMatrices");
        i.extraShadowParams = P("_AdditionalShadowParams");
        i.extraShadowmap = P("_AdditionalLightsShadowmap");
        i.objectFlags = P("_ObjectFlags");
        i.ambientSky = P("_AmbientSky");
        i.ambientEquator = P("_AmbientEquator");
        i.ambientGround = P("_AmbientGround");
        i.reflectionCube = P("_ReflectionCube");
        i.probePosition = P("_ProbePosition");
        i.probeBoxMin = P("_ProbeBoxMin");
        i.probeBoxMax = P("_ProbeBoxMax");
        i.probeParams = P("_ProbeParams");
        i.cameraDepth = P("_CameraDepthTexture");
        i.cameraColor = P("_CameraColorTexture");
        i.cameraOpaque = P("_CameraOpaqueTexture");
        // Yields _PostParams0 to _PostParams7. The joined string is a temporary that lives until
        // the end of the statement, long enough for P to read it.
        for (int k = 0; k < 8; ++k) i.postParams[k] = P(("_PostParams" + std::to_string(k)).c_str());
        i.bloomTexture = P("_BloomTexture");
        i.dofTexture = P("_DofTexture");
        i.fxaaLuma = P("_FxaaLuma");
        return i;
    }();
    return ids;
}

// Converts only when the device works in linear colour; otherwise the value passes through
// unchanged, so callers need not test the setting themselves.
Color ToLinear(Color c) { return Device::Graphics().linearColor ? c.Linear() : c; }

const Shader* BuiltinShader(const char* path) { return Shader::Find(path); }

// ---- Callbacks

struct Callback {
    // Taken from nextCallback and handed to the caller, who gives it back to
    // RenderPipeline::Remove.
    int id;
    // True for callbacks run before a camera, false for those run after it; both kinds share one
    // list.
    bool begin;
    RenderPipeline::CameraCallback fn;
};

namespace {
// A function static is built on first use, so a callback can be registered even while other
// globals are still being initialised.
std::vector<Callback>& Callbacks() {
    static std::vector<Callback> list;
    return list;
}
// Counts up from 1 for begin and end callbacks alike, so 0 is never handed out first and a removed
// id is not given to the next callback.
int nextCallback = 1;
}  // namespace

// Runs the callbacks of one kind in the order they were added. One added during the run has no id
// in the copy and waits for the next camera; one removed before its turn is no longer found and is
// skipped.
void InvokeCallbacks(Camera& camera, bool begin) {
    // Callbacks may add or remove callbacks; run over a copy of the ids.
    std::vector<int> ids;
    for (const Callback& c : Callbacks())
        if (c.begin == begin) ids.push_back(c.id);
    for (int id : ids)
        for (const Callback& c : Callbacks())
            if (c.id == id) {
                // The function is copied before the call because it may remove itself or add
                // another, which can destroy or move the list element that c refers to.
                auto fn = c.fn;
                fn(camera);
                // Leaving at once is required: after the call the list may have changed, and the
                // iterators of the inner loop may no longer be valid.
                break;
            }
}

}  // namespace pipeline

// The id returned is the one handle for taking the callback off again, so the caller has to keep
// it if the callback is not meant to stay.
int RenderPipeline::AddBeginCamera(CameraCallback callback) {
    const int id = pipeline::nextCallback++;
    pipeline::Callbacks().push_back({id, true, std::move(callback)});
    return id;
}

int RenderPipeline::AddEndCamera(CameraCallback callback) {
    const int id = pipeline::nextCallback++;
    pipeline::Callbacks().push_back({id, false, std::move(callback)});
    return id;
}

// Works for begin and end callbacks, since ids are unique across both. An unknown or already
// removed id changes nothing.
void RenderPipeline::Remove(int id) {
    std::erase_if(pipeline::Callbacks(), [id](const pipeline::Callback& c) { return c.id == id; });
}

// Counts begin and end callbacks together.
int RenderPipeline::CallbackCount() { return static_cast<int>(pipeline::Callbacks().size()); }

namespace pipeline {
namespace {
// Holds the one stage watch; an empty function means that nobody is listening.
RenderPipeline::StageWatch& Watch() {
    static RenderPipeline::StageWatch watch;
    return watch;
}
}  // namespace

bool Watching() { return static_cast<bool>(Watch()); }

// Reports a stage twice: as a marker to the backend and as a note to the watch. Note alone skips
// the backend.
void Mark(std::string_view stage) {
    Graphics::Current().Marker(stage);
    Note(stage);
}

void Note(std::string_view part) {
    if (const auto& watch = Watch()) watch(part);
}
}  // namespace pipeline

// Replaces the previous watch; passing an empty function switches watching off.
void RenderPipeline::WatchStages(StageWatch watch) { pipeline::Watch() = std::move(watch); }

namespace pipeline {

// ---- Draws

namespace {

// Fills the sheet with what differs per object: matrices, its lights, its reflection probe and
// flags. Light and probe data need both an object and a frame. Without them, as for fullscreen
// draws, the light count is 0 and the flags say that shadows are received and the main light is
// on.
void ObjectValues(PropertySheet& s, const DrawInput& in) {
    const Ids& id = Id();
    // The sheet is reused from draw to draw, and probe values are set just for objects with a
    // probe, so leftovers of the last object must go first.
    s.Clear();
    s.SetMatrix(id.objectToWorld, in.matrix);
    s.SetMatrix(id.worldToObject, in.matrix.Inverse());
    const VisibleRenderer* o = in.object;
    const CameraFrame* f = in.frame;
    Vector4 positions[MaxObjectLights], colors[MaxObjectLights], atten[MaxObjectLights],
        spots[MaxObjectLights];
    int count = 0, shadowed = 0;
    bool mainOn = true, receive = true;
    if (o && f) {
        receive = o->renderer->ReceiveShadows();
        // The lights whose shadow the object receives come first, so the shaders read the
        // shadow maps for those alone (the software rasteriser would read them for every light
        // whose shadow is looked up behind a branch).
        auto shadows = [&](const LightInfo& l) { return receive && l.shadowSlot >= 0 && l.shadowSlot < 4; };
        // Indices into the frame's lights, shadowed ones first, with the original order kept
        // inside both groups. With lights 5, 2, 7 of which 2 and 7 have a usable shadow slot, the
        // result is 2, 7, 5 and shadowed is 2. The object's lightCount must not exceed
        // MaxObjectLights, the length of these arrays.
        int order[MaxObjectLights];
        for (int k = 0; k < o->lighting.lightCount; ++k)
            if (shadows(f->lights[o->lighting.lights[k]])) order[shadowed++] = o->lighting.lights[k];
        // The second group starts where the first ended, so the two loops together fill exactly
        // lightCount entries.
        int rest = shadowed;
        for (int k = 0; k < o->lighting.lightCount; ++k)
            if (!shadows(f->lights[o->lighting.lights[k]])) order[rest++] = o->lighting.lights[k];
        for (int k = 0; k < o->lighting.lightCount; ++k) {
            const LightInfo& l = f->lights[order[k]];
            const Light& light = *l.light;
            const bool directional = light.Type() == LightType::Directional;
            // The fourth component tells the kinds apart: 0 marks a direction towards the light, 1
            // a position in the world.
            positions[count] = directional ? Vector4{-l.forward, 0} : Vector4{l.position, 1};
            // The shadow slot travels as a float beside the colour; a negative slot means no
            // shadow.
            colors[count] = {l.color.r, l.color.g, l.color.b, static_cast<float>(l.shadowSlot)};
            // These defaults make cosine * scale + offset equal 1 at any angle, so lights that are
            // not spots get no cone.
            float scale = 0, offset = 1;
            if (light.Type() == LightType::Spot) {
                // The angles are full cone angles in degrees, hence the half. For an outer angle
                // of 60 and an inner one of 30, outer is cos 30 = 0.866 and inner is cos 15 =
                // 0.966, giving a scale of about 10.01 and an offset of about -8.67. Cosine *
                // scale + offset is then 0 at the outer edge and 1 at the inner one.
                const float outer = std::cos(light.SpotAngle() * 0.5f * Deg2Rad);
                const float inner =
                    std::cos(std::min(light.InnerSpotAngle(), light.SpotAngle()) * 0.5f * Deg2Rad);
                // The floor avoids a division by zero when both angles are equal; the edge then
                // becomes very steep, with a scale of 10000.
                scale = 1.0f / std::max(inner - outer, 0.0001f);
                offset = -outer * scale;
            }
            // Keeps the inverse square below finite when the range is 0. A range of 10 gives 0.01,
            // while directional lights get 0 because they do not fade with distance.
            const float range = std::max(l.range, 0.0001f);
            atten[count] = {directional ? 0.0f : 1.0f / (range * range), scale, offset,
                            light.ShadowStrength()};
            spots[count] = {-l.forward, 0};
            ++count;
        }
        mainOn = o->lighting.mainLight;
        if (const ReflectionProbe* p = o->lighting.probe) {
            const Bounds b = p->WorldBounds();
            const Vector3 at = p->GetTransform().Position();
            // Built by hand rather than with SetTexture so that the value also carries the Black
            // default next to a texture that may be null.
            PropertyValue cube;
            cube.kind = PropertyKind::Texture;
            cube.texture = p->CustomBakedTexture();
            cube.integer = static_cast<int>(DefaultTexture::Black);
            s.Set(id.reflectionCube, std::move(cube));
            const Texture* t = p->CustomBakedTexture();
            // The spare fourth components carry further probe settings: here 1 for box projection,
            // then the intensity with the box minimum and the last mip level with the maximum. A
            // cube of 9 mips gives 8, and no texture gives 0.
            s.SetVector(id.probePosition, {at, p->BoxProjection() ? 1.0f : 0.0f});
            s.SetVector(id.probeBoxMin, {b.Min(), p->Intensity()});
            s.SetVector(id.probeBoxMax, {b.Max(), t ? static_cast<float>(t->MipCount() - 1) : 0.0f});
            s.SetVector(id.probeParams, {p->BlendDistance(), 0, 0, 0});
        }
    }
    // Shaders read this count to know how many entries of the arrays below are meant; the arrays
    // are sent at full length whatever the count.
    s.SetInt(id.lightCount, count);
    s.SetInt(id.shadowedLightCount, shadowed);
    s.SetVectorArray(id.lightPosition, std::span<const Vector4>(positions, MaxObjectLights));
    s.SetVectorArray(id.lightColor, std::span<const Vector4>(colors, MaxObjectLights));
    s.SetVectorArray(id.lightAttenuation, std::span<const Vector4>(atten, MaxObjectLights));
    s.SetVectorArray(id.lightSpotDirection, std::span<const Vector4>(spots, MaxObjectLights));
    // Stricter than the test above: a probe without a baked texture still sets its values, but its
    // flag stays 0.
    const bool probe = o && o->lighting.probe && o->lighting.probe->CustomBakedTexture();
    s.SetVector(id.objectFlags, {receive ? 1.0f : 0.0f, mainOn ? 1.0f : 0.0f, probe ? 1.0f : 0.0f, 0});
}

// Polygon offset of shadow casters: depth slope factor and units of the depth buffer.
constexpr float shadowSlopeBias = 2.0f, shadowConstantBias = 4.0f;

// Meshes already reported, held as plain addresses that are compared and never followed.
std::set<const Mesh*>& WarnedMeshes() {
    static std::set<const Mesh*> warned;
    return warned;
}

}  // namespace

// The single way into the backend for draws here: renderer lists, fullscreen passes and command
// buffers all end up in it. It rejects what cannot be drawn, stacks the property sheets, resolves
// the render state and then applies the overrides of the draw. Rejected input is dropped without
// an error to the caller.
void Submit(const DrawInput& in) {
    // A material brings its own shader, so in.shader counts only when there is no material.
    const Shader* shader = in.material ? in.material->GetShader() : in.shader;
    // Also catches the negative pass index that stands for a pass not found.
    if (!shader || in.pass < 0 || in.pass >= shader->PassCount()) return;
    if (!shader->IsSupported()) return;
    if (in.mesh) {
        // A sub-mesh of -1 can arrive from DrawList when a mesh has no sub-meshes, and is turned
        // away here before GetSubMesh is called.
        if (in.subMesh < 0 || in.subMesh >= in.mesh->SubMeshCount() || in.mesh->VertexCount() == 0) return;
        const auto& sub = in.mesh->GetSubMesh(in.subMesh);
        if (sub.indexCount == 0) return;
        // Equality is already too far: with 100 vertices the highest valid index is 99.
        if (in.mesh->MaxVertexOf(in.subMesh) >= in.mesh->VertexCount()) {
            // The insertion succeeds only the first time, so the log gets one warning per mesh
            // while the draw is skipped each time.
            if (WarnedMeshes().insert(in.mesh).second)
                Log::Warning("The mesh \"" + in.mesh->GetName() +
                             "\" has indices past its vertices; not drawn");
            return;
        }
    } else if (in.vertexCount <= 0) {
        return;
    }
    // Shared by all draws and refilled for each. The call keeps its address, so it must not be
    // refilled before Draw has returned; submitting therefore belongs on one thread.
    static PropertySheet object;
    ObjectValues(object, in);
    DrawCall call;
    call.mesh = in.mesh;
    call.subMesh = in.subMesh;
    call.topology = in.topology;
    call.vertexCount = in.vertexCount;
    // A count of 0, or a negative one, still draws a single instance.
    call.instanceCount = std::max(1, in.instanceCount);
    call.shader = shader;
    call.pass = in.pass;
    call.variant =
        shader->VariantKey(in.material ? std::span<const std::string>(in.material->EnabledKeywords())
                                       : std::span<const std::string>());
    // The lights besides the main one are shaded only for the objects that have some.
    if (in.object && in.frame && in.object->lighting.lightCount > 0 && !in.shadowCaster && !in.depthFirst)
        call.variant |= shader->AdditionalLightsBit();
    // The sheets go in from the narrowest scope to the widest: this draw, the material slot, the
    // renderer, the material, the object, the globals and last the shader's defaults. A new sheet
    // belongs at the place that fits its scope. The first may be null, as for commands without
    // properties.
    call.properties.Push(in.extra);
    call.properties.Push(in.slot);
    call.properties.Push(in.renderer);
    if (in.material) call.properties.Push(&in.material->Values());
    call.properties.Push(&object);
    call.properties.Push(&Shader::Globals());
    call.properties.Push(&shader->Defaults());
    // Pass state can depend on property values, so this has to follow the last Push; the overrides
    // below change the resolved copy and must come after it.
    call.state = shader->Resolve(shader->Pass(in.pass).state, call.properties);
    // Set before the mirror test below, which leaves culling alone once it is off.
    if (in.twoSided) call.state.cull = CullMode::Off;
    if (in.shadowCaster) {
        // Pushes caster depth back by its slope, so lit surfaces do not shadow themselves.
        call.state.offsetFactor = std::max(call.state.offsetFactor, shadowSlopeBias);
        // Taking the maximum keeps a larger offset that the pass itself asks for.
        call.state.offsetUnits = std::max(call.state.offsetUnits, shadowConstantBias);
    }
    if (in.depthFirst) {
        // Only the depth, pushed back a touch behind the surface its colour pass will draw.
        call.state.colorMask = 0;
        // Forced on, because the pass may have it off and this draw exists to write depth.
        call.state.zwrite = true;
        call.state.offsetFactor = std::max(call.state.offsetFactor, 1.0f);
        call.state.offsetUnits = std::max(call.state.offsetUnits, 1.0f);
    }
    // A negative determinant means the matrix mirrors, as a scale of (-1, 1, 1) does, which
    // reverses the winding of the triangles. Swapping the culled side keeps the outer faces
    // visible.
    if (in.matrix.Determinant() < 0 && call.state.cull != CullMode::Off)
        call.state.cull = call.state.cull == CullMode::Back ? CullMode::Front : CullMode::Back;
    Graphics::Current().Draw(call);
}

// Writes the camera values into the global sheet, which Submit adds to each draw. They hold until
// the next call, so this must run before the draws of a view and again when the view changes.
void SetViewGlobals(const Matrix4x4& view, const Matrix4x4& projection, Vector3 position, int width,
                    int height, float nearClip, float farClip) {
    const Ids& id = Id();
    PropertySheet& g = Shader::Globals();
    // The view is applied first and the projection second; the inverse below takes clip space back
    // to the world.
    const Matrix4x4 vp = projection * view;
    g.SetMatrix(id.worldToView, view);
    g.SetMatrix(id.viewToClip, projection);
    g.SetMatrix(id.worldToClip, vp);
    g.SetMatrix(id.clipToWorld, vp.Inverse());
    g.SetVector(id.cameraPosition, {position, 1});
    // Size and its reciprocal: 1920 by 1080 gives 1/1920 and 1/1080. A size of 0 gives a
    // reciprocal of 1 instead of a division by zero.
    g.SetVector(id.screenSize, {static_cast<float>(width), static_cast<float>(height),
                                1.0f / std::max(1, width), 1.0f / std::max(1, height)});
    // Distances followed by their reciprocals: near 0.1 and far 100 give 10 and 0.01. The floor
    // covers a near plane of 0, as an orthographic view may have.
    g.SetVector(id.clipPlanes,
                {nearClip, farClip, 1.0f / std::max(nearClip, 1e-6f), 1.0f / std::max(farClip, 1e-6f)});
    const float t = Time::TimeSinceStart();
    g.SetVector(id.time, {t, Time::Delta(), static_cast<float>(Time::FrameCount()), std::sin(t)});
}

// Binds a target and resets the viewport to cover it, so a custom viewport has to be set
// afterwards. Two null pointers select the screen.
void SetTarget(RenderTexture* color, RenderTexture* depth, int mip, int slice) {
    TargetSet t;
    if (color) {
        t.colors[0] = color;
        t.colorCount = 1;
    }
    t.depth = depth;
    t.mip = mip;
    t.slice = slice;
    t.screen = !color && !depth;
    Backend& be = Graphics::Current();
    // The textures are created before they are bound, so callers may pass one that has no storage
    // yet.
    if (color) color->Create();
    if (depth) depth->Create();
    be.SetTarget(t);
    // The colour texture decides the size, then the depth texture, then the screen. A mip halves
    // the size per level: width 1024 at mip 3 gives 128, and small textures stop at 1.
    const int w = color ? std::max(1, color->Width() >> mip) : (depth ? depth->Width() : be.ScreenWidth());
    const int h = color ? std::max(1, color->Height() >> mip) : (depth ? depth->Height() : be.ScreenHeight());
    be.SetViewport({0, 0, w, h});
}

// Draws one triangle over the current target without a mesh. It does not bind a target, so the
// caller does that first. A null source leaves the main texture to the other sheets.
void DrawFullscreen(const Texture* source, const Material* material, const Shader* shader, int pass,
                    Vector4 scaleBias, const PropertySheet* extra) {
    static PropertySheet blit;
    blit.Clear();
    // The caller's values are copied so that the source and scale can be added without changing
    // the caller's sheet. Being set later, they replace entries of the same name.
    if (extra) blit = *extra;
    const Ids& id = Id();
    if (source) {
        blit.SetTexture(id.mainTex, source);
        blit.SetVector(id.mainTexSize,
                       {1.0f / source->Width(), 1.0f / source->Height(), static_cast<float>(source->Width()),
                        static_cast<float>(source->Height())});
    }
    blit.SetVector(id.blitScaleBias, scaleBias);
    DrawInput in;
    in.material = material;
    // A material wins over a shader, and with neither the built-in blit shader is used.
    in.shader = material ? nullptr : (shader ? shader : BuiltinShader("Engine/Blit"));
    in.pass = pass;
    in.topology = MeshTopology::Triangles;
    // Enough for one triangle; with no mesh, Submit checks this count instead of the sub-mesh.
    in.vertexCount = 3;
    in.extra = &blit;
    Submit(in);
}

// Takes a temporary texture and notes it in the frame, which is how ReleaseTransient later knows
// it. With d.clear set, the call also changes the current target and viewport, so a target the
// caller still needs has to be bound again.
RenderTexture* Transient(CameraFrame& frame, const TextureDesc& d) {
    RenderTextureDesc rd;
    rd.width = std::max(1, d.width);
    rd.height = std::max(1, d.height);
    rd.format = d.format;
    rd.depthBits = d.depthBits;
    rd.msaaSamples = d.msaaSamples;
    rd.sRGB = d.sRGB;
    rd.enableRandomWrite = d.enableRandomWrite;
    rd.useMipMap = d.useMipMap;
    RenderTexture* t = RenderTexture::GetTemporary(rd);
    // Filter and wrap are not part of the description handed to GetTemporary, so they are set on
    // the texture itself.
    t->SetFilterMode(d.filter);
    t->SetWrapMode(d.wrap);
    if (!d.name.empty()) t->SetName(d.name);
    frame.transients.push_back(t);
    if (d.clear) {
        if (d.format == TextureFormat::Depth)
            SetTarget(nullptr, t);
        else
            SetTarget(t, nullptr);
        // A depth texture gets just its depth cleared, to 1; other formats get the colour cleared
        // as well.
        Graphics::Current().Clear(d.format != TextureFormat::Depth, true, d.clearColor, 1);
    }
    return t;
}

// Gives a texture back early. One that is not in the frame's list, whether null, imported or
// already released, is ignored, so a second call does not release it twice.
void ReleaseTransient(CameraFrame& frame, RenderTexture* texture) {
    const auto at = std::find(frame.transients.begin(), frame.transients.end(), texture);
    if (at == frame.transients.end()) return;
    // Taken off the list first, so the frame holds no pointer to a texture it has handed back.
    frame.transients.erase(at);
    RenderTexture::ReleaseTemporary(texture);
}

// ---- Renderer lists

void DrawList(CameraFrame& frame, const RendererListDesc& desc) {
    struct Item {
        // Points into frame.visible, which must not change until the items are submitted.
        const VisibleRenderer* v;
        const Material* material;
        // Slot and sub-mesh are kept apart because they differ when a renderer has more materials
        // than its mesh has sub-meshes.
        int subMesh, slot, pass, queue;
    };
    std::vector<Item> items;
    for (const VisibleRenderer& v : frame.visible) {
        const Renderer& r = *v.renderer;
        if (!(desc.layerMask & (1u << r.Owner().Layer()))) continue;
        if (!(desc.renderingLayerMask & r.RenderingLayerMask())) continue;
        // Such objects exist for the shadow maps alone and must not appear in a renderer list.
        if (r.ShadowCasting() == ShadowCastingMode::ShadowsOnly) continue;
        for (int slot = 0; slot < r.MaterialCount(); ++slot) {
            const Material* m = r.SharedMaterial(slot);
            if (!m || !m->GetShader()) continue;
            const int pass = m->GetShader()->FindPassByLightMode(desc.passTag);
            const int queue = m->RenderQueueValue();
            // Both ends of the queue range are included. A shader without a pass of the wanted tag
            // yields a negative index and drops out here, which lets one object take part in some
            // lists and not in others.
            if (pass < 0 || queue < desc.queueMin || queue > desc.queueMax) continue;
            // Surplus materials draw the last sub-mesh again: with 2 sub-meshes and 3 materials,
            // slot 2 draws sub-mesh 1. The slot stays 2, so its own property sheet is used.
            items.push_back({&v, m, std::min(slot, v.mesh->SubMeshCount() - 1), slot, pass, queue});
        }
    }
    // The queue decides first. Within a queue, opaque objects go near to far so that hidden pixels
    // fail the depth test early, and others go far to near so that blending is right. A stable
    // sort keeps ties in the order of frame.visible, so equal distances do not swap between
    // frames.
    std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        return desc.sort == SortMode::Opaque ? a.v->distance < b.v->distance : a.v->distance > b.v->distance;
    });
    for (const Item& it : items) SubmitRenderer(*it.v, it.material, it.subMesh, it.slot, it.pass, frame);
}

// Builds the draw for a visible renderer. Setting both object and frame is what gives it lights
// and a probe in ObjectValues.
void SubmitRenderer(const VisibleRenderer& v, const Material* material, int subMesh, int slot, int pass,
                    const CameraFrame& frame) {
    DrawInput in;
    in.mesh = v.mesh;
    in.subMesh = subMesh;
    in.material = material;
    in.pass = pass;
    in.matrix = v.matrix;
    in.slot = v.renderer->SlotSheet(slot);
    in.renderer = v.renderer->RendererSheet();
    in.object = &v;
    in.frame = &frame;
    Submit(in);
}

// ---- Command execution

void Execute(const CommandBuffer& commands, PassContext* ctx) {
    Backend& be = Graphics::Current();
    if (!commands.Name().empty()) be.Marker(commands.Name());
    for (const command::Any& any : commands.Commands()) {
        // A return inside this visitor ends the current command alone; the loop goes on with the
        // next. That is how commands with missing objects are skipped.
        std::visit(
            [&](const auto& c) {
                using T = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<T, command::SetTarget>) {
                    // The screen needs this explicit flag. If neither texture can be had, the
                    // command is dropped below, because SetTarget with two nulls would draw onto
                    // the screen.
                    if (c.screen) {
                        SetTarget(nullptr, nullptr);
                    } else {
                        RenderTexture* color = c.color.Get();
                        RenderTexture* depth = c.depth.Get();
                        // A colour texture with its own depth buffer draws with it.
                        if (!color && !depth) return;
                        SetTarget(color, depth, c.mip, c.slice);
                    }
                } else if constexpr (std::is_same_v<T, command::Clear>) {
                    be.Clear(c.color, c.depth, ToLinear(c.value), c.depthValue);
                } else if constexpr (std::is_same_v<T, command::Viewport>) {
                    be.SetViewport(c.rect);
                } else if constexpr (std::is_same_v<T, command::ViewProjection>) {
                    // The inverse of the view matrix places the camera in the world, so its
                    // translation is the camera position.
                    const Matrix4x4 inv = c.view.Inverse();
                    // The command carries no clip distances, so fixed ones are published.
                    SetViewGlobals(c.view, c.projection, inv.Position(), be.ScreenWidth(), be.ScreenHeight(),
                                   0.1f, 100.0f);
                } else if constexpr (std::is_same_v<T, command::DrawMesh>) {
                    const Mesh* mesh = c.mesh.Get();
                    const Material* mat = c.material.Get();
                    if (!mesh || !mat) return;
                    DrawInput in;
                    in.mesh = mesh;
                    in.subMesh = c.subMesh;
                    in.material = mat;
                    in.pass = c.pass;
                    in.matrix = c.matrix;
                    in.extra = c.properties.Empty() ? nullptr : &c.properties;
                    // There is no frame when the buffer runs outside a pass. The object is not set
                    // either way, so these draws get no additional lights.
                    in.frame = ctx ? ctx->frame : nullptr;
                    Submit(in);
                } else if constexpr (std::is_same_v<T, command::DrawRenderer>) {
                    Renderer* r = c.renderer.Get();
                    const Material* mat = c.material.Get();
                    if (!r || !mat) return;
                    // Comes before the mesh and matrix are fetched, so that they are read from a
                    // prepared renderer.
                    r->PrepareForDraw();
                    const Mesh* mesh = r->DrawnMesh();
                    if (!mesh) return;
                    DrawInput in;
                    in.mesh = mesh;
                    in.subMesh = c.subMesh;
                    in.material = mat;
                    in.pass = c.pass;
                    in.matrix = r->DrawMatrix();
                    in.renderer = r->RendererSheet();
                    // The command names no material slot, so the sub-mesh index serves as one.
                    in.slot = r->SlotSheet(c.subMesh);
                    in.frame = ctx ? ctx->frame : nullptr;
                    Submit(in);
                } else if constexpr (std::is_same_v<T, command::DrawProcedural>) {
                    const Material* mat = c.material.Get();
                    if (!mat) return;
                    DrawInput in;
                    in.material = mat;
                    in.pass = c.pass;
                    in.matrix = c.matrix;
                    in.topology = c.topology;
                    in.vertexCount = c.vertexCount;
                    in.instanceCount = c.instanceCount;
                    in.extra = c.properties.Empty() ? nullptr : &c.properties;
                    Submit(in);
                } else if constexpr (std::is_same_v<T, command::DrawRendererList>) {
                    // The list number is an index into the lists of the frame, so it has meaning
                    // only inside a pass. Outside one, or with a number out of range, nothing is
                    // drawn.
                    if (ctx && ctx->frame && c.list >= 0 &&
                        c.list < static_cast<int>(ctx->frame->lists.size()))
                        DrawList(*ctx->frame, ctx->frame->lists[c.list]);
                } else if constexpr (std::is_same_v<T, command::Blit>) {
                    // A blit to the current target keeps the attachments and viewport of the
                    // running pass; AddBlitPass relies on this.
                    if (!c.toCurrent) SetTarget(c.destination.Get(), nullptr);
                    DrawFullscreen(c.source.Get(), c.material.Get(), nullptr, c.pass, c.scaleBias);
                } else if constexpr (std::is_same_v<T, command::Copy>) {
                    if (c.source.Get() && c.destination.Get()) be.Copy(*c.source.Get(), *c.destination.Get());
                } else if constexpr (std::is_same_v<T, command::Mips>) {
                    if (RenderTexture* t = c.texture.Get()) t->GenerateMips();
                } else if constexpr (std::is_same_v<T, command::Global>) {
                    // Takes effect in command order: draws recorded earlier do not see it, later
                    // ones do, and it remains set after the buffer ends.
                    Shader::Globals().Set(c.id, c.value);
                } else if constexpr (std::is_same_v<T, command::ComputeParam>) {
                    // Stored on the shader itself, so parameters have to be recorded before the
                    // dispatch that uses them.
                    if (ComputeShader* s = c.shader.Get()) s->SetParam(c.id, c.value);
                } else if constexpr (std::is_same_v<T, command::Dispatch>) {
                    if (ComputeShader* s = c.shader.Get()) s->Dispatch(c.kernel, c.x, c.y, c.z);
                }
            },
            any);
    }
}

// ---- The graph

namespace {

// A graph that keeps no plan: a pass is set up, recorded and executed inside the call that adds
// it. Passes must therefore be added in the order their results are needed, and none is dropped or
// moved.
class ImmediateGraph final : public RenderGraph {
public:
    explicit ImmediateGraph(CameraFrame& f) : frame(f) {}

    // The texture exists on return, so its handle can be used in the very next pass.
    TextureHandle CreateTexture(const TextureDesc& desc) override { return {Transient(frame, desc)}; }
    // Only wraps the pointer. The texture is not entered in the frame's transients, so it stays
    // with its owner.
    TextureHandle ImportTexture(RenderTexture* texture) override { return {texture}; }
    BufferHandle ImportBuffer(ComputeBuffer* buffer) override { return {buffer}; }
    // The handle is the position in the frame's lists, 0 for the first, and becomes an index again
    // when Execute meets the draw command. Entries must not be removed while handles are in use.
    RendererListHandle CreateRendererList(const RendererListDesc& desc) override {
        frame.lists.push_back(desc);
        return {static_cast<int>(frame.lists.size()) - 1};
    }

    void AddRasterPass(std::string_view name, const std::function<void(RasterPassBuilder&)>& setup) override {
        RasterPassBuilder b;
        setup(b);
        // Follows the setup, so work done there, such as clearing a new texture, comes before this
        // marker.
        Mark(name);
        Backend& be = Graphics::Current();
        TargetSet t;
        for (int i = 0; i < b.colorCount; ++i)
            if (b.colors[i].IsValid()) {
                b.colors[i].texture->Create();
                t.colors[t.colorCount++] = b.colors[i].texture;
            }
        if (b.depth.IsValid()) {
            b.depth.texture->Create();
            t.depth = b.depth.texture;
        }
        t.screen = t.colorCount == 0 && !t.depth;
        // Leaving here also skips the render function and the textures to be published after the
        // pass.
        if (t.screen) return;  // a raster pass without attachments draws nothing
        be.SetTarget(t);
        // The viewport follows the first colour attachment, or the depth texture in a depth-only
        // pass.
        const RenderTexture* size = t.colorCount ? t.colors[0] : t.depth;
        be.SetViewport({0, 0, size->Width(), size->Height()});
        if (b.func) {
            // The function only records; the drawing happens in Execute, once the targets and
            // viewport are bound.
            CommandBuffer cmd;
            b.func(cmd);
            PassContext ctx{&frame};
            Execute(cmd, &ctx);
        }
        // Published after execution, so the pass itself still sees the previous binding and does
        // not read a texture it is writing. This happens even if the pass has no render function.
        for (const auto& [tex, id] : b.globalsAfter) Shader::SetGlobalTexture(id, tex.texture);
    }

    // Like a raster pass but without attachments: the previous target stays bound. A pass without
    // a function still leaves its marker.
    void AddComputePass(std::string_view name,
                        const std::function<void(ComputePassBuilder&)>& setup) override {
        ComputePassBuilder b;
        setup(b);
        Mark(name);
        if (!b.func) return;
        CommandBuffer cmd;
        b.func(cmd);
        PassContext ctx{&frame};
        Execute(cmd, &ctx);
    }

private:
    CameraFrame& frame;
};

}  // namespace

// The graph keeps a reference to the frame, so the frame has to outlive it.
std::unique_ptr<RenderGraph> MakeGraph(CameraFrame& frame) { return std::make_unique<ImmediateGraph>(frame); }

// Forgetting the warned meshes matters because they are known by address: a later mesh at the same
// address would otherwise go unreported.
void Shutdown() {
    WarnedMeshes().clear();
    ReleaseShadowResources();
}

}  // namespace pipeline

// Accepts indices 0 to 3 and ignores others. The count becomes the highest index plus one, so
// setting index 2 alone gives 3, with unset handles before it that the graph skips.
void RasterPassBuilder::SetColorAttachment(TextureHandle texture, int index, Access) {
    if (index < 0 || index > 3) return;
    colors[index] = texture;
    colorCount = std::max(colorCount, index + 1);
}

void RasterPassBuilder::SetDepthAttachment(TextureHandle texture, Access) { depth = texture; }

// The name is turned into an id now, while the texture is bound to it only once the pass has run.
void RasterPassBuilder::SetGlobalTextureAfterPass(TextureHandle texture, std::string_view name) {
    globalsAfter.emplace_back(texture, Shader::PropertyToID(name));
}

void RenderGraph::AddBlitPass(std::string_view name, TextureHandle source, TextureHandle destination,
                              const Material* material, int pass) {
    // Capturing by reference relies on the setup function being called before AddRasterPass
    // returns.
    AddRasterPass(name, [&](RasterPassBuilder& b) {
        b.SetColorAttachment(destination);
        // The render function is stored in the builder, so it captures by value and does not
        // depend on the setup's variables.
        b.SetRenderFunc([src = source.texture, material, pass](CommandBuffer& cmd) {
            cmd.BlitToCurrent(src, material, pass);
        });
    });
}

// Describes a texture that matches the camera colour, for passes that need one of the same size
// and format. Fields not copied, such as depth bits, name and clearing, keep their defaults, as
// does the whole description when there is no colour texture.
TextureDesc FrameData::CameraTargetDesc() const {
    TextureDesc d;
    if (RenderTexture* c = color.texture) {
        d.width = c->Width();
        d.height = c->Height();
        d.format = c->Format();
        d.msaaSamples = c->MsaaSamples();
        d.sRGB = c->IsSRGB();
    }
    return d;
}

}  // namespace platform
