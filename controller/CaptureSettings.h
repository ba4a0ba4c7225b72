#pragma once
// The render pipeline's quality settings that the picture levels change, taken at start so that
// every level starts from them and the game leaves them as it found them.
#include "platform/math/Vector.h"
#include "platform/render/RenderSettings.h"

namespace devezer {

struct CaptureSettings {
    float scale = 1;                  // render scale
    float distance = 50;              // shadow distance, metres
    float split2 = 0.25f;             // split of two cascades, a fraction of the distance
    platform::Vector2 split3{0.1f, 0.3f};  // splits of three cascades
    int cascades = 1;                 // cascade count
    int additional = 2048;            // shadow atlas of the additional lights, texels
    platform::UpscalingFilter filter = platform::UpscalingFilter::Automatic;

    CaptureSettings() = default;
    // Copies the settings of asset; the defaults when there is none.
    explicit CaptureSettings(const platform::PipelineSettings* asset);
    // Writes them back into asset; nothing when there is none.
    void Restore(platform::PipelineSettings* asset) const;
    float Scale() const { return scale; }
};

}  // namespace devezer
