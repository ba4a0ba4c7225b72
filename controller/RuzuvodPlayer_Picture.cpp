// The picture levels: the pipeline's quality settings by level and device, captured at start and
// restored before every change, and the render scale kept to a pixel budget.
#include <algorithm>
#include <cmath>

#include "controller/CaptureSettings.h"
#include "controller/RuzuvodPlayer.h"
#include "rendering/CameraPasses.h"
#include "interface/PreferenceKeys.h"
#include "platform/core/Time.h"
#include "platform/io/Device.h"
#include "platform/io/Preferences.h"
#include "platform/render/Camera.h"
#include "rendering/Daylight.h"

namespace devezer {

namespace {
// Below this much system memory a phone starts at the high level instead of the cinematic one.
constexpr int phoneMemoryMB = 5700;
// A view whose size changed is left alone until it has held that size this long.
constexpr float resizeHold = 0.29f;
// The render scale is written only when it moves by more than this.
constexpr float scaleStep = 0.0005f;

// The phone's pixel budget and the highest scale of a level.
struct PhoneBudget {
    float pixels, cap;
};
PhoneBudget PhoneLevel(int level) {
    switch (level) {
        case 0: return {1'370'000, 0.92f};
        case 1: return {980'000, 0.8f};
        case 3: return {2'300'000, 1.0f};
        default: return {590'000, 0.68f};
    }
}

// The desktop's pixel budget by graphics memory in MB.
float DesktopBudget(int memoryMB) {
    if (memoryMB >= 11264) return 18'600'000;
    if (memoryMB >= 7780) return 14'400'000;
    if (memoryMB >= 5120) return 10'800'000;
    if (memoryMB >= 3584) return 6'200'000;
    return 4'100'000;
}
}  // namespace

CaptureSettings::CaptureSettings(const platform::PipelineSettings* asset) {
    if (!asset) return;
    scale = asset->renderScale;
    distance = asset->shadowDistance;
    split2 = asset->cascade2Split;
    split3 = asset->cascade3Split;
    cascades = asset->shadowCascadeCount;
    additional = asset->additionalLightShadowResolution;
    filter = asset->upscalingFilter;
}

void CaptureSettings::Restore(platform::PipelineSettings* asset) const {
    if (!asset) return;
    asset->renderScale = scale;
    asset->shadowDistance = distance;
    asset->shadowCascadeCount = cascades;
    asset->additionalLightShadowResolution = additional;
    asset->cascade2Split = split2;
    asset->cascade3Split = split3;
    asset->upscalingFilter = filter;
}

void RuzuvodPlayer::SetUpPicture() {
    pipeline = &platform::RenderSettings::Pipeline();
    // The settings the game found, before the daylight limited them: every level starts from
    // them with the daylight's limits on top, and teardown gives them back.
    pictureBefore = CaptureSettings(pipelineFound ? &*pipelineFound : pipeline);
    const int fallback = Phone() && platform::Device::SystemMemoryMB() < phoneMemoryMB ? 1 : 0;
    Picture(std::clamp(platform::Preferences::GetInt(prefs::ImageDetail, fallback), 0, 3), false);
}

void RuzuvodPlayer::Picture(int index, bool remember) {
    if (!pipeline) return;
    picture = index;
    if (farInterface) farInterface->Amount = index == 2 ? 0.0f : 1.0f;
    pictureBefore.Restore(pipeline);
    platform::PipelineSettings& p = *pipeline;
    Daylight::LimitPipeline(p);
    if (Phone()) {
        p.shadowDistance = index == 2 ? 8.9f : 10.8f;
        p.shadowCascadeCount = index == 2 ? 1 : 2;
        p.upscalingFilter = platform::UpscalingFilter::Automatic;
        p.cascade2Split = 0.235f;
        SizeUltra(true);
    } else if (index == 2) {
        p.renderScale = 0.79f;
        p.upscalingFilter = platform::UpscalingFilter::Automatic;
        p.shadowDistance = 10.5f;
        p.shadowCascadeCount = 2;
        p.additionalLightShadowResolution = 2048;
        p.cascade2Split = 0.243f;
    } else if (index == 1) {
        p.renderScale = 1;
        p.shadowDistance = 11.82f;
        p.shadowCascadeCount = 3;
        p.cascade3Split = {0.167f, 0.419f};
    } else if (index == 3) {
        SizeUltra(true);
    }
    ApplyTemporal();
    if (remember) {
        changedPicture = platform::Time::UnscaledTime();
        platform::Preferences::SetInt(prefs::ImageDetail, index);
    }
}

void RuzuvodPlayer::ApplyTemporal() {
    if (RuzuvodLens* l = film.Get()) l->SetTemporal(true, picture == 3, Phone() && picture == 0);
}

void RuzuvodPlayer::SizeUltra(bool now) {
    if ((picture != 3 && !Phone()) || !pipeline || !view) return;
    const int w = view->PixelWidth(), h = view->PixelHeight();
    if (w <= 0 || h <= 0 || (!now && w == resolvedWidth && h == resolvedHeight)) return;
    if (w != holdWidth || h != holdHeight) {
        holdWidth = w;
        holdHeight = h;
        resizeSince = platform::Time::UnscaledTime();
    }
    if (!now && platform::Time::UnscaledTime() - resizeSince < resizeHold) return;

    const float area = static_cast<float>(w) * static_cast<float>(h);
    float scale;
    if (Phone()) {
        const PhoneBudget b = PhoneLevel(picture);
        scale = std::clamp(std::sqrt(b.pixels / area), 0.35f, b.cap);
    } else {
        // Drivers that do not tell their memory (most Mesa ones) are taken as a modest card.
        const int memory = platform::Device::Graphics().memoryMB;
        const float budget = DesktopBudget(memory > 0 ? memory : GraphicsMemoryFallbackMB);
        float c = std::min(std::sqrt(budget / area), 5.0f / 3.0f);
        c = std::min(c, static_cast<float>(platform::Device::Graphics().maxTextureSize - 8) /
                            static_cast<float>(std::max(w, h)));
        scale = std::min(std::max(pictureBefore.Scale(), c), 2.0f);
    }
    if (std::fabs(scale - pipeline->renderScale) > scaleStep) pipeline->renderScale = scale;
    resolvedWidth = w;
    resolvedHeight = h;
}

}  // namespace devezer
