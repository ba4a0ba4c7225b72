// The lens, the exposure pass and the two tagged passes of the player camera.
#include "rendering/CameraPasses.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/io/Device.h"
#include "platform/render/Camera.h"
#include "platform/render/ComputeBuffer.h"
#include "platform/render/ComputeShader.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"

namespace devezer {

using platform::Quaternion;
using platform::Vector3;

namespace {

constexpr const char* integrated = "_IntegratedStrands";

// The frame step the exposure moves by: the fixed capture step when one is set, else the
// unscaled frame time.
float UnscaledStep() {
    const float capture = platform::Time::CaptureDelta();
    return capture > 0 ? capture : platform::Time::UnscaledDelta();
}

}  // namespace

// --- The lens -------------------------------------------------------------------------------------

RuzuvodLens* RuzuvodLens::Fit(platform::Camera& camera) {
    auto* lens = camera.Owner().AddComponent<RuzuvodLens>();
    lens->view = &camera;
    // Temporal filtering reads the motion of every pixel; this renderer draws no motion vectors.
    lens->Available = platform::Camera::SupportsAntialiasing(platform::AntialiasingMode::Temporal);
    lens->SetTemporal(true, false, false);
    lens->iris = std::make_unique<RuzuvodIris>(camera);
    return lens;
}

void RuzuvodLens::SetTemporal(bool enabled, bool ultra, bool cinematic) {
    platform::Camera* camera = view.Get();
    if (!camera) return;
    const bool android = platform::Device::ApiLevel() > 0;
    const bool temporal = Available && enabled && (!android || ultra || cinematic);
    if (!temporal) {
        // The subpixel morphological filter of the desktops needs the same missing parts; both
        // roads take the fast filter here.
        const bool morphological =
            !android && platform::Camera::SupportsAntialiasing(platform::AntialiasingMode::SubpixelMorphological);
        camera->SetAntialiasing(morphological ? platform::AntialiasingMode::SubpixelMorphological
                                              : platform::AntialiasingMode::FastApproximate);
        camera->SetAntialiasingQuality(platform::AntialiasingQuality::High);
        return;
    }
    camera->SetAntialiasing(platform::AntialiasingMode::Temporal);
    camera->ResetHistory();
    previous.fieldOfView = 0;
}

bool RuzuvodLens::Temporal() const {
    const platform::Camera* camera = view.Get();
    return camera && camera->Antialiasing() == platform::AntialiasingMode::Temporal;
}

float RuzuvodLens::Turn(Quaternion a, Quaternion b) {
    const float d = std::min(std::fabs(Quaternion::Dot(a, b)), 1.0f);
    return d > 0.999999f ? 0 : 2 * std::acos(d) * 57.29578f;
}

RuzuvodLens::Step RuzuvodLens::History(const Pose& before, const Pose& now, bool inMotion) {
    Step s;
    const float turn = Turn(before.rotation, now.rotation);
    const float m = (now.position - before.position).SqrMagnitude();
    const float df = std::fabs(before.fieldOfView - now.fieldOfView);
    if (before.fieldOfView > 0)
        s.reset = m > 0.34f || turn > 21 || df > 11 || now.width != before.width || now.height != before.height;
    const float base = inMotion ? 0.693f : 0.861f;
    const float t = std::clamp(std::max(0.173f * turn + 0.205f * df, 44 * m), 0.0f, 1.0f);
    s.blend = base + t * (0.585f - base);
    return s;
}

void RuzuvodLens::LateUpdate() {
    platform::Camera* camera = view.Get();
    if (!camera || !Temporal()) return;
    const platform::Transform& t = camera->GetTransform();
    const Pose now{t.Position(), t.Rotation(), camera->FieldOfView(), camera->PixelWidth(), camera->PixelHeight()};
    const Step s = History(previous, now, InMotion);
    if (s.reset) camera->ResetHistory();
    blend = s.blend;
    previous = now;
}

void RuzuvodLens::OnEnable() {
    hook = platform::RenderPipeline::AddBeginCamera([this](platform::Camera& c) {
        platform::Shader::SetGlobalFloat(integrated, &c == view.Get() && Temporal() ? 1.0f : 0.0f);
    });
}

void RuzuvodLens::OnDisable() {
    platform::RenderPipeline::Remove(hook);
    hook = -1;
    platform::Shader::SetGlobalFloat(integrated, 0);
}

void RuzuvodLens::OnDestroy() {
    if (iris) iris->Dispose();
    iris.reset();
}

// --- The exposure ---------------------------------------------------------------------------------

RuzuvodIris::RuzuvodIris(platform::Camera& camera) {
    const platform::GraphicsCaps& caps = platform::Device::Graphics();
    if (!caps.supportsCompute || caps.shaderLevel <= 44) return;
    platform::Shader* shader = platform::Shader::Find("Interiors/Iris");
    platform::ComputeShader* adapt = platform::ComputeShader::Find("Interiors/Adapt");
    if (!adapt || !adapt->HasKernel("ReadRoom") || !adapt->IsSupported() || !shader || !shader->IsSupported()) return;
    sensor = adapt;
    kernel = adapt->FindKernel("ReadRoom");
    view = &camera;
    light = std::make_unique<platform::ComputeBuffer>(1, 16);
    light->SetName("Exposure history");
    const float zeros[4] = {0, 0, 0, 0};
    light->SetData(std::span<const float>(zeros));
    glass = std::make_unique<platform::Material>(shader, "Iris");
    glass->SetBuffer("_RuzuvodLevels", light.get());
    eventOrder = platform::RenderEvent::BeforeRenderingPostProcessing;
    requiresIntermediateTexture = true;
    hook = platform::RenderPipeline::AddBeginCamera([this](platform::Camera& c) {
        if (Enabled && &c == view.Get() && !c.Orthographic()) c.EnqueuePass(this);
    });
}

RuzuvodIris::~RuzuvodIris() { Dispose(); }

void RuzuvodIris::Dispose() {
    if (hook >= 0) platform::RenderPipeline::Remove(hook);
    hook = -1;
    glass.reset();
    light.reset();
}

bool RuzuvodIris::Cut(Vector3 eye, Quaternion facing, float field, Vector3 position, Quaternion rotation,
                      float fieldOfView) {
    if (field <= 0) return true;
    return (position - eye).SqrMagnitude() > 0.46f || RuzuvodLens::Turn(facing, rotation) > 23 ||
           std::fabs(field - fieldOfView) > 12;
}

void RuzuvodIris::Record(platform::RenderGraph& graph, platform::FrameData& frame) {
    const platform::TextureHandle color = frame.ActiveColor();
    if (frame.IsBackBuffer() || !color.IsValid() || color.texture->MsaaSamples() > 1 || !light || !glass) return;
    const platform::BufferHandle levels = graph.ImportBuffer(light.get());
    platform::Camera& camera = frame.camera;
    const Vector3 position = camera.GetTransform().Position();
    const Quaternion rotation = camera.GetTransform().Rotation();
    const bool cut = Cut(eye, facing, field, position, rotation, camera.FieldOfView());
    eye = position;
    facing = rotation;
    field = camera.FieldOfView();
    const int frameNumber = platform::Time::FrameCount();
    const float step = last == frameNumber ? 0 : std::min(UnscaledStep(), 0.107f);
    last = frameNumber;
    const platform::Vector4 adaptation{static_cast<float>(color.texture->Width()),
                                       static_cast<float>(color.texture->Height()), step, cut ? 1.0f : 0.0f};
    graph.AddComputePass("Meter the apartment", [&](platform::ComputePassBuilder& pass) {
        pass.UseTexture(color);
        pass.UseBuffer(levels, platform::Access::ReadWrite);
        pass.SetRenderFunc([shader = sensor, k = kernel, src = color.texture, buffer = light.get(),
                            adaptation](platform::CommandBuffer& cmd) {
            cmd.SetComputeTextureParam(shader, k, "_RoomImage", src);
            cmd.SetComputeBufferParam(shader, k, "_RuzuvodLevels", buffer);
            cmd.SetComputeVectorParam(shader, "_Adaptation", adaptation);
            cmd.DispatchCompute(shader, k, 1, 1, 1);
        });
    });
    platform::TextureDesc desc = frame.CameraTargetDesc();
    desc.clear = false;
    desc.name = "Adapted light";
    const platform::TextureHandle adapted = graph.CreateTexture(desc);
    graph.AddBlitPass("Expose the image", color, adapted, glass.get(), 0);
    frame.SetActiveColor(adapted);
}

// --- The tagged passes ----------------------------------------------------------------------------

TaggedPass::TaggedPass(platform::Camera& camera, int event, const char* strengthName)
    : view(&camera), strength(strengthName) {
    eventOrder = event;
    supported = platform::Device::Graphics().supportsRenderToRGBA16F;
    platform::Shader::SetGlobalFloat(strength, 0);
    begin = platform::RenderPipeline::AddBeginCamera([this](platform::Camera& c) { BeginCamera(c); });
    end = platform::RenderPipeline::AddEndCamera([this](platform::Camera& c) { EndCamera(c); });
}

TaggedPass::~TaggedPass() { Dispose(); }

void TaggedPass::Dispose() {
    if (begin >= 0) platform::RenderPipeline::Remove(begin);
    if (end >= 0) platform::RenderPipeline::Remove(end);
    if (begin >= 0 || end >= 0) platform::Shader::SetGlobalFloat(strength, 0);
    begin = end = -1;
}

void TaggedPass::BeginCamera(platform::Camera& camera) {
    if (&camera != view.Get()) return;
    const bool on = supported && Amount > 0 && !camera.Orthographic() && Wanted();
    platform::Shader::SetGlobalFloat(strength, on ? Amount : 0);
    if (on) camera.EnqueuePass(this);
}

void TaggedPass::EndCamera(platform::Camera& camera) {
    if (&camera == view.Get()) platform::Shader::SetGlobalFloat(strength, 0);
}

namespace {

// Draws the renderers of a pass tag into a colour and depth target of its own, and publishes
// the colour under a global name.
void DrawTagged(platform::RenderGraph& graph, const char* name, int w, int h, const char* colourName,
                const char* depthName, const char* tag, int queueMin, int queueMax, const char* global) {
    platform::TextureDesc colour;
    colour.width = w;
    colour.height = h;
    colour.format = platform::TextureFormat::RGBA16F;
    colour.filter = platform::FilterMode::Bilinear;
    colour.wrap = platform::WrapMode::Clamp;
    colour.clear = true;
    colour.clearColor = platform::Color::Clear();
    colour.name = colourName;
    platform::TextureDesc depth = colour;
    depth.format = platform::TextureFormat::Depth;
    depth.depthBits = 24;
    depth.name = depthName;
    const platform::TextureHandle target = graph.CreateTexture(colour);
    const platform::TextureHandle z = graph.CreateTexture(depth);
    platform::RendererListDesc list;
    list.passTag = tag;
    list.queueMin = queueMin;
    list.queueMax = queueMax;
    const platform::RendererListHandle drawn = graph.CreateRendererList(list);
    graph.AddRasterPass(name, [&](platform::RasterPassBuilder& pass) {
        pass.UseRendererList(drawn);
        pass.SetColorAttachment(target);
        pass.SetDepthAttachment(z);
        pass.SetGlobalTextureAfterPass(target, global);
        pass.SetRenderFunc([index = drawn.index](platform::CommandBuffer& cmd) { cmd.DrawRendererList(index); });
    });
}

}  // namespace

SkinLight::SkinLight(platform::Camera& camera)
    : TaggedPass(camera, platform::RenderEvent::BeforeRenderingOpaques, "_SkinDiffusion") {}

void SkinLight::Record(platform::RenderGraph& graph, platform::FrameData& frame) {
    const platform::TextureDesc d = frame.CameraTargetDesc();
    DrawTagged(graph, "Skin diffusion", d.width, d.height, "Surface irradiance and distance", "Visible skin",
               "DermalLight", platform::QueueRange::OpaqueMin, platform::QueueRange::OpaqueMax, "_SkinLight");
}

WaterExit::WaterExit(platform::Camera& camera)
    : TaggedPass(camera, platform::RenderEvent::BeforeRenderingTransparents, "_WaterExitStrength") {}

bool WaterExit::Wanted() const { return Jet && Jet(); }

platform::Vector2Int WaterExit::Size(int w, int h) {
    const long long pixels = static_cast<long long>(w) * h;
    // The scale divides in floating point: an integer quotient would drop every view above
    // 2.1 million pixels to a 1 x 1 target.
    const double c = pixels > 0 ? std::min(1.0, std::sqrt(2100000.0 / static_cast<double>(pixels))) : 1.0;
    return {std::max(1, static_cast<int>(std::ceil(w * c))), std::max(1, static_cast<int>(std::ceil(h * c)))};
}

void WaterExit::Record(platform::RenderGraph& graph, platform::FrameData& frame) {
    const platform::TextureDesc d = frame.CameraTargetDesc();
    const platform::Vector2Int size = Size(d.width, d.height);
    DrawTagged(graph, "Inside the stream", size.x, size.y, "Jet exit normals and distance", "Far water surface",
               "JetExit", platform::QueueRange::TransparentMin, platform::QueueRange::TransparentMax, "_JetExit");
}

}  // namespace devezer
