#pragma once
// The finish and resting water of the three vessels (bed cup, basin, sink cup).
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace devezer {

class VesselFinish : public platform::Component {
public:
    // Hides the cup (the washing rig's copy takes its place); when it has resting water, its
    // level is set to what is left after six pours.
    static void PickUp(platform::SceneObject* cup);
    // Shows the cup again with its resting water full (a bedside stage entered again) or off.
    static void ResetPickup(platform::SceneObject* cup, bool full);

    static constexpr float FullLitres = 0.00076f;   // m³
    static constexpr float LeftLitres = 0.00022f;   // m³, after six pours

    float Level() const { return level; }
    bool StillWater() const { return stillWater; }

protected:
    float level = FullLitres;
    bool stillWater = true;
};

}  // namespace devezer
