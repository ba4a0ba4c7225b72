// Post effects of a camera, on its linear image: depth of field, bloom, the combined colour pass
// (exposure, colour filter, contrast, saturation, hue, tonemapping, vignette, bloom added) and
// FXAA. The combined pass writes an sRGB-encoded 8-bit image, which FXAA then smooths.
#include <algorithm>
#include <cmath>

#include "platform/render/Graphics.h"
#include "platform/render/PipelineInternal.h"
#include "platform/render/PostProcess.h"

namespace platform::pipeline {

namespace {

RenderTexture* Target(CameraFrame& f, int w, int h, TextureFormat format, bool srgb, const char* name) {
    TextureDesc d;
    d.width = std::max(1, w);
    d.height = std::max(1, h);
    d.format = format;
    d.sRGB = srgb;
    d.name = name;
    return Transient(f, d);
}

// One post pass into destination (and a second target its shader writes at location 1).
void Pass(const Shader* post, const char* pass, const Texture* source, RenderTexture* destination,
          const PropertySheet& values, RenderTexture* second = nullptr) {
    Note(pass);
    if (second) {
        TargetSet both;
        both.colors[0] = destination;
        both.colors[1] = second;
        both.colorCount = 2;
        both.screen = false;
        destination->Create();
        second->Create();
        Backend& be = Graphics::Current();
        be.SetTarget(both);
        be.SetViewport({0, 0, destination->Width(), destination->Height()});
    } else {
        SetTarget(destination, nullptr);
    }
    DrawFullscreen(source, nullptr, post, post->FindPass(pass), {1, 1, 0, 0}, &values);
}

TextureFormat HdrFormat() {
    return Device::Graphics().supportsRenderToRGBA16F ? TextureFormat::RGBA16F : TextureFormat::RGBA8;
}

// Blurs the image for the depth of field and leaves the blur in values. With composite, returns
// the focused image; without, color as it was (the caller's pass composites the focus).
RenderTexture* DepthOfField(CameraFrame& f, RenderTexture* color, RenderTexture* depth,
                            const DepthOfFieldSettings& s, const Shader* post, PropertySheet& values,
                            bool composite) {
    const Ids& id = Id();
    const int hw = (f.width + 1) / 2, hh = (f.height + 1) / 2;
    const float radiusPx = std::clamp(s.maxRadius, 0.0f, 3.0f) * 0.01f * f.height;
    values.SetVector(id.postParams[7], {s.start, std::max(s.end, s.start + 0.001f), radiusPx * 0.5f / 4.0f,
                                        s.highQualitySampling ? 1.0f : 0.0f});
    values.SetTexture(id.cameraDepth, depth);
    RenderTexture* coc = Target(f, hw, hh, HdrFormat(), false, "Depth of field");
    RenderTexture* across = Target(f, hw, hh, HdrFormat(), false, "Depth of field blur");
    Pass(post, "DofPrefilter", color, coc, values);
    Pass(post, "DofBlurH", coc, across, values);
    // The blurred image takes the prefiltered one's place, which nothing reads any more.
    ReleaseTransient(f, coc);
    RenderTexture* down = Target(f, hw, hh, HdrFormat(), false, "Depth of field blurred");
    Pass(post, "DofBlurV", across, down, values);
    values.SetTexture(id.dofTexture, down);
    if (!composite) return color;
    RenderTexture* out = Target(f, f.width, f.height, color->Format(), color->IsSRGB(), "Focused image");
    Pass(post, "DofComposite", color, out, values);
    return out;
}

RenderTexture* Bloom(CameraFrame& f, RenderTexture* color, const BloomSettings& s, const Shader* post,
                     PropertySheet& values) {
    const Ids& id = Id();
    values.SetVector(id.postParams[6],
                     {std::max(0.0f, s.threshold), 0.5f, std::max(0.0f, s.clamp), Clamp01(s.scatter)});
    constexpr int maxLevels = 6;
    RenderTexture* levels[maxLevels];
    int w = std::max(1, f.width / 2), h = std::max(1, f.height / 2);
    int count = 0;
    for (; count < maxLevels; ++count) {
        levels[count] = Target(f, w, h, HdrFormat(), false, "Bloom");
        if (w <= 2 || h <= 2) {
            ++count;
            break;
        }
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    Pass(post, "BloomPrefilter", color, levels[0], values);
    for (int i = 1; i < count; ++i) Pass(post, "BloomDown", levels[i - 1], levels[i], values);
    RenderTexture* low = levels[count - 1];
    for (int i = count - 2; i >= 0; --i) {
        RenderTexture* up =
            Target(f, levels[i]->Width(), levels[i]->Height(), HdrFormat(), false, "Bloom up");
        values.SetTexture(id.bloomTexture, levels[i]);
        Pass(post, "BloomUp", low, up, values);
        low = up;
    }
    return low;
}

}  // namespace

// The steps of FXAA's search along an edge.
constexpr float fxaaSteps = 8;

RenderTexture* PostProcess(CameraFrame& f, RenderTexture* color, RenderTexture* depth, const RectInt* screen) {
    const Camera& cam = *f.camera;
    const PostProcessVolume* volume = cam.RenderPostProcessing() ? PostProcessVolume::Active() : nullptr;
    const bool fxaa = cam.Antialiasing() != AntialiasingMode::None;
    if (!volume && !fxaa && !cam.StopNaN()) return color;
    const Shader* post = BuiltinShader("Engine/PostProcess");
    if (!post || !post->IsSupported()) return color;
    const Ids& id = Id();
    PropertySheet values;
    RenderTexture* src = color;
    const PostProcessProfile empty;
    const PostProcessProfile& p = volume ? volume->profile : empty;

    const bool focus =
        p.depthOfField && p.depthOfField->active && p.depthOfField->mode == DepthOfFieldMode::Gaussian;
    const bool glows = p.bloom && p.bloom->active && p.bloom->intensity > 0;
    // Bloom reads the focused image; without it the combined pass composites the focus itself.
    if (focus) src = DepthOfField(f, src, depth, *p.depthOfField, post, values, glows);
    const char* combined = focus && !glows ? "UberFocus" : "Uber";
    RenderTexture* bloom = nullptr;
    if (glows) bloom = Bloom(f, src, *p.bloom, post, values);

    Vector4 grade{1, 1, 1, 0}, filter{1, 1, 1, 0}, vignette{0, 0, 0, 0}, shape{0.5f, 0.5f, 0.2f, 0}, glow{};
    if (p.colorAdjustments && p.colorAdjustments->active) {
        const auto& c = *p.colorAdjustments;
        grade = {std::exp2(c.postExposure), 1 + c.contrast / 100.0f, 1 + c.saturation / 100.0f, c.hueShift};
        const Color cf = ToLinear(c.colorFilter);
        filter = {cf.r, cf.g, cf.b, 0};
    }
    if (p.tonemapping && p.tonemapping->active)
        filter.w = p.tonemapping->mode == TonemappingMode::ACES      ? 2.0f
                   : p.tonemapping->mode == TonemappingMode::Neutral ? 1.0f
                                                                     : 0.0f;
    if (p.vignette && p.vignette->active && p.vignette->intensity > 0) {
        const auto& v = *p.vignette;
        const Color vc = ToLinear(v.color);
        vignette = {vc.r, vc.g, vc.b, Clamp01(v.intensity)};
        shape = {v.center.x, v.center.y, std::clamp(v.smoothness, 0.01f, 1.0f), v.rounded ? 1.0f : 0.0f};
    }
    if (bloom) {
        const Color t = ToLinear(p.bloom->tint) * p.bloom->intensity;
        glow = {t.r, t.g, t.b, 1};
        values.SetTexture(id.bloomTexture, bloom);
    }
    values.SetVector(id.postParams[0], grade);
    values.SetVector(id.postParams[1], filter);
    values.SetVector(id.postParams[2], vignette);
    values.SetVector(id.postParams[3], shape);
    values.SetVector(id.postParams[4], glow);
    values.SetVector(id.postParams[5],
                     {cam.StopNaN() ? 1.0f : 0.0f, static_cast<float>(f.width) / f.height, 0, fxaaSteps});
    RenderTexture* graded = Target(f, f.width, f.height, TextureFormat::RGBA8, true, "Graded image");
    if (!fxaa) {
        Pass(post, combined, src, graded, values);
        return graded;
    }
    // The graded image and its brightness for FXAA, written together.
    const TextureFormat lumaFormat =
        Graphics::SupportsRenderTextureFormat(TextureFormat::R8) ? TextureFormat::R8 : TextureFormat::RGBA8;
    RenderTexture* luma = Target(f, f.width, f.height, lumaFormat, false, "Graded brightness");
    Pass(post, combined, src, graded, values, luma);
    values.SetTexture(id.fxaaLuma, luma);
    if (screen) {
        // Straight onto the screen: the anti-aliased image is not written whole only to be copied.
        Note("Fxaa");
        SetTarget(nullptr, nullptr);
        Graphics::Current().SetViewport(*screen);
        values.SetFloat(id.blitEncode, 1);
        DrawFullscreen(graded, nullptr, post, post->FindPass("Fxaa"), {1, 1, 0, 0}, &values);
        return nullptr;
    }
    RenderTexture* smooth = Target(f, f.width, f.height, TextureFormat::RGBA8, true, "Anti-aliased image");
    Pass(post, "Fxaa", graded, smooth, values);
    return smooth;
}

}  // namespace platform::pipeline
