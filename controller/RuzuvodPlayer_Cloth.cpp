// The garment clock of the change under the cover.
#include <algorithm>

#include "clothing/Dressing.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/math/MathUtil.h"

namespace devezer {

namespace {
constexpr float lastStepSlowFrom = 0.897f;  // of the last garment's action
constexpr float lastStepRate = 0.3f;
bool Handoff(int count) { return count == 6 || count == 10; }
}  // namespace

float RuzuvodPlayer::ClothStart() const {
    if (Handoff(count)) return clothPassed ? 0.5f : 0.014f;
    return count == 9 ? 0.035f : 0.085f;
}

float RuzuvodPlayer::ClothEnd() const {
    if (Handoff(count)) return clothPassed ? 0.961f : 0.371f;
    return count == 9 ? 0.906f : 0.897f;
}

// The drag of a garment needs the garment study renderer's landmarks; without them every step
// runs by the clock.
void RuzuvodPlayer::ReadyCloth() {
    manualCloth = false;
    clothPassed = clothFree = pulling = false;
    clothGoal = ClothStart();
}

void RuzuvodPlayer::AdvanceCloth(float dt) {
    if (!manualCloth) {
        elapsed += dt;
        return;
    }
    if (clothFree) {
        if (count + 1 == Dressing::Count) {
            // The last garment settles slowly into the end of the change.
            const float cap = lastStepSlowFrom * duration;
            const float a = elapsed + dt;
            elapsed = a > cap ? std::max(elapsed, cap) + std::min(dt, a - cap) * lastStepRate : a;
        } else {
            elapsed += dt;
        }
        return;
    }
    elapsed = platform::MoveTowards(elapsed, clothGoal * duration, dt);
    if (clothGoal >= ClothEnd() && Progress() >= ClothEnd() - 0.0001f) {
        pulling = false;
        if (Handoff(count) && !clothPassed) {
            clothPassed = true;
            clothGoal = 0.5f;
        } else {
            clothFree = true;
        }
    }
}

}  // namespace devezer
