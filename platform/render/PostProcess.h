#pragma once
// Post effects, applied to cameras that render post-processing, from the global volume of the
// scene with the highest priority. A profile holds the effects it has (absent ones do nothing):
//
//   auto* volume = object->AddComponent<PostProcessVolume>();
//   auto& dof = volume->profile.depthOfField.emplace();   // add when missing
//   dof.active = true; dof.start = 1.85f; dof.end = 3.12f;
//   if (volume->profile.bloom) volume->profile.bloom->intensity = 0.25f;  // only when present
//
// The effects run in this order on the linear image: depth of field, bloom, then colour
// adjustments, tonemapping and vignette together, the conversion to the output encoding, FXAA.
#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/math/Vector.h"

namespace platform {

enum class DepthOfFieldMode { Off, Gaussian };
enum class TonemappingMode { None, Neutral, ACES };

struct DepthOfFieldSettings {
    bool active = true;
    DepthOfFieldMode mode = DepthOfFieldMode::Gaussian;
    float start = 10;     // metres: sharp nearer than this
    float end = 30;       // metres: fully blurred from here
    float maxRadius = 1;  // blur radius at full blur, in percent of the image height (0.5..1.5)
    bool highQualitySampling = false;
};

struct TonemappingSettings {
    bool active = true;
    TonemappingMode mode = TonemappingMode::None;
};

struct BloomSettings {
    bool active = true;
    float threshold = 0.9f;  // linear brightness where bloom begins
    float intensity = 0;
    float scatter = 0.7f;  // 0..1: how far it spreads
    float clamp = 65472;   // brightest value taken into it
    Color tint = Color::White();
};

struct ColorAdjustmentsSettings {
    bool active = true;
    float postExposure = 0;  // EV stops
    float contrast = 0;      // -100..100
    float saturation = 0;    // -100..100
    float hueShift = 0;      // degrees
    Color colorFilter = Color::White();
};

struct VignetteSettings {
    bool active = true;
    Color color = Color::Black();
    Vector2 center{0.5f, 0.5f};
    float intensity = 0;      // 0..1
    float smoothness = 0.2f;  // 0.01..1
    bool rounded = false;
};

struct PostProcessProfile {
    std::optional<DepthOfFieldSettings> depthOfField;
    std::optional<TonemappingSettings> tonemapping;
    std::optional<BloomSettings> bloom;
    std::optional<ColorAdjustmentsSettings> colorAdjustments;
    std::optional<VignetteSettings> vignette;
};

class PostProcessVolume final : public Component {
public:
    ~PostProcessVolume() override;
    void OnEnable() override;
    void OnDisable() override;

    bool isGlobal = true;  // only global volumes apply
    float priority = 0;
    float weight = 1;  // 0 switches the volume off
    PostProcessProfile profile;

    // The global volume in effect: highest priority, then the first enabled; nullptr if none.
    static PostProcessVolume* Active();
    static const std::vector<PostProcessVolume*>& All();
    void CloneTo(SceneObject& target, const CloneMap& map) const override;

private:
    bool registered = false;
};

}  // namespace platform
