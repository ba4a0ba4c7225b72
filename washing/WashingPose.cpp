#include "washing/WashingPose.h"

namespace devezer {

WashingPose::WashingPose(platform::Transform* spine_, platform::Transform* cup_, platform::Transform* basin_,
                         platform::Transform* carried_)
    : spine(spine_), cup(cup_), basin(basin_), carried(carried_) {}

WashingPose::~WashingPose() = default;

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
