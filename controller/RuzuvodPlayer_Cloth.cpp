// The garment clock of the change under the cover, the drag that drives it in drag mode, and
// its commands.
#include <algorithm>

#include "clothing/Dressing.h"
#include "clothing/GarmentStudio.h"
#include "controller/RuzuvodPlayer.h"
#include "interface/DragPath.h"
#include "platform/math/MathUtil.h"

namespace devezer {

namespace {
constexpr float lastStepSlowFrom = 0.897f;  // of the last garment's action
constexpr float lastStepRate = 0.3f;
bool Gathers(int count) { return count == 6 || count == 10; }
constexpr float farFromPath = 1936;  // 44 card units, squared
}  // namespace

bool RuzuvodPlayer::Handoff() const { return Gathers(count); }

int RuzuvodPlayer::Leading() const {
    if (Handoff()) return -1;
    return RightNext() ? 1 : -1;
}

float RuzuvodPlayer::ClothStart() const {
    if (Gathers(count)) return clothPassed ? 0.5f : 0.014f;
    return count == 9 ? 0.035f : 0.085f;
}

float RuzuvodPlayer::ClothEnd() const {
    if (Gathers(count)) return clothPassed ? 0.961f : 0.371f;
    return count == 9 ? 0.906f : 0.897f;
}

// The drag of a garment needs the garment study renderer's landmarks; without them every step
// runs by the clock.
void RuzuvodPlayer::ReadyCloth() {
    manualCloth = guideClothing && studio && studio->Tracks();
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
        if (Gathers(count) && !clothPassed) {
            clothPassed = true;
            clothGoal = 0.5f;
        } else {
            clothFree = true;
        }
    }
}

void RuzuvodPlayer::SlideCloth(platform::Vector2 p) {
    const PathNearest near = NearestOnPath(clothPath, p, 0.00001f);
    if (near.distance > farFromPath) return;
    const float snap = std::clamp(0.17f * platform::Vector2::Distance(clothPath[0], clothPath[32]), 9.0f, 16.0f);
    if (platform::Vector2::Distance(p, clothPath[32]) <= snap || near.fraction > 0.986f)
        clothGoal = ClothEnd();
    else
        clothGoal = std::max(clothGoal, ClothStart() + near.fraction * (ClothEnd() - ClothStart()));
}

bool RuzuvodPlayer::ClothingCommand(Command cmd) {
    if (!WardrobeOpen()) return false;
    if (journal || options) {
        pulling = false;
        return false;
    }
    switch (cmd) {
    case Command::Journal:
    case Command::Settings:
    case Command::Review:
        pulling = false;
        return false;
    case Command::Follow:
        if (!studio || !studio->Tracks()) return true;
        if (Busy()) {
            if (!Sewing()) return true;  // an automatic action keeps its mode
            clothFree = true;
            pulling = false;
        }
        guideClothing = !guideClothing;
        if (sounds) sounds->Play(RuzuvodAudio::Cue::Tap, 1);
        return true;
    case Command::Guide:
        if (!Sewing()) return false;
        pulling = false;
        clothGoal = ClothEnd();
        return true;
    default:
        return false;
    }
}

}  // namespace devezer
