#include "washing/WashingPose.h"

#include "platform/core/SceneObject.h"

namespace devezer {

WashingPose::WashingPose(platform::Transform* spine_, platform::Transform* cup_, platform::Transform* basin_,
                         platform::Transform* carried_)
    : spine(spine_), cup(cup_), basin(basin_), carried(carried_) {
    if (!spine) return;
    right = ArmPose(*spine, "Right");
    left = ArmPose(*spine, "Left");
}

WashingPose::~WashingPose() = default;

platform::Renderer* WashingPose::ChoiceHand(int sign) const {
    const ArmPose& arm = right.sign == sign ? right : left;
    return arm.upper ? arm.cuff : nullptr;
}

platform::SceneObject* WashingPose::ChoiceBasin() const { return basin ? &basin->Owner() : nullptr; }

// The rig's copies, arms and water are made by the washing choreography; until it has made
// them there is nothing to hide, store or wet.
void WashingPose::Hide() {}
void WashingPose::StoreBasin(platform::Transform& source) {}
void WashingPose::Dampen(float wet, float time) {}

void WashingPose::BeginPlaybackWater() { ++waterPauses; }
void WashingPose::PauseWater() { ++waterPauses; }
void WashingPose::ResumeWater() {
    if (waterPauses > 0) --waterPauses;
}

}  // namespace devezer
