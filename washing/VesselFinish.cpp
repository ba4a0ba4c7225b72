#include "washing/VesselFinish.h"

namespace devezer {

void VesselFinish::PickUp(platform::SceneObject* cup) {
    if (!cup) return;
    cup->SetActive(false);
    if (auto* finish = cup->GetComponent<VesselFinish>(); finish && finish->stillWater)
        finish->level = LeftLitres;
}

void VesselFinish::ResetPickup(platform::SceneObject* cup, bool full) {
    if (!cup) return;
    if (auto* finish = cup->GetComponent<VesselFinish>()) {
        finish->stillWater = full;
        if (full) finish->level = FullLitres;
    }
    cup->SetActive(true);
}

}  // namespace devezer
