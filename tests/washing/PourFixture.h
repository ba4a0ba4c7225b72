#pragma once
// A bedside pour set up by hand, as the washing rig would drive it: the cup tipping its lip
// toward -z over a palm 10 cm below, the palm sliding toward the wrist, the basin under both.
// All in the water component's space.
#include <cmath>

#include "platform/math/MathUtil.h"
#include "washing/CupFlight.h"
#include "washing/WashingWater.h"
#include "washing/WaterSection.h"

namespace devezer::fixture {

// The cup's origin and its lean from 38 to 60 degrees over the water window.
constexpr platform::Vector3 cupAt{0.0f, 0.33f, 0.58f};
inline float LeanDegrees(float u) { return 38 + 22 * platform::Clamp01(u); }

// The centre of the basin, its glaze 0.034 m below.
constexpr platform::Vector3 basinAt{0.0f, 0.02f, 0.47f};

class Pour final : public PourSource, public ReceiverCourse {
public:
    // sheetRight: how far the water leaves the palm on its positive side (the negative side
    // 31 mm out): hands are not symmetric.
    explicit Pour(float sheetRight = 0.031f) : right(sheetRight) {}

    static WashingWater::Lip CupLip(float u) {
        return WashingWater::Lip(cupAt, platform::Quaternion::AngleAxis(-LeanDegrees(u), {1, 0, 0}));
    }
    WashingWater::Lip ReleaseAt(int, float u) const override { return CupLip(u); }
    // The palm 10 cm under the lip, the strike point moving 2 cm toward the wrist over the pour.
    platform::Vector3 Aim(float t) const override { return {0.0f, 0.215f, 0.47f + 0.02f * platform::Clamp01((t - 0.36f) / 0.42f)}; }
    platform::Vector3 Outside(float t, int side) const override {
        return Aim(t) + (side < 0 ? platform::Vector3{-0.031f, -0.015f, 0} : platform::Vector3{right, -0.02f, 0.004f});
    }
    // The contact a rig would hand the stream at progress t.
    PalmContact::Contact ContactAt(float t) const {
        return PalmContact::Contact(Aim(t), Outside(t, -1), Outside(t, +1), nullptr, nullptr);
    }

private:
    float right;
};

// The stream time of a pour progress.
inline float StreamTime(float progress) { return (progress - CupFlight::Opens) * CupFlight::Duration; }

// The pool's height for the water collected so far in pour index (basin at rest, level).
inline float PoolHeight(const WaterSection& basin, float collected, int index) {
    return basinAt.y + basin.Height((collected + index) * WaterSection::Portion + 1e-7f, 1, 0);
}

}  // namespace devezer::fixture
