// The start and end of changing clothes: under the bed cover, or behind the screen in the
// shower room.
#include "character/BedroomWalk.h"
#include "controller/RuzuvodPlayer.h"
#include "rendering/BathSuite.h"

namespace devezer {

namespace {
// Where the man stands behind the screen of the shower room.
constexpr float screenX = -4.99f, screenZ = -1.58f;
}  // namespace

void RuzuvodPlayer::CoverUp() {
    placing = false;
    wardrobeOpen = true;
    // The scene is set for changing.
    fade = 1;
    if (bathroomRoute) {
        if (suite) {
            suite->SetDoors(false, false);
            suite->Privacy(true);
        }
        const platform::Vector3 at = GetTransform().Position();
        GetTransform().SetPosition({screenX, at.y, screenZ});
    } else {
        if (walk) walk->SetEnabled(false);
        if (model) model->Owner().SetActive(true);
        if (duvet) duvet->SetActive(false);
        if (topThrow) topThrow->SetActive(false);
    }
    elapsed = 0;
    duration = 0;
    if (sounds) sounds->Play(RuzuvodAudio::Cue::Cloth, 1);
}

void RuzuvodPlayer::EndChanging() {
    if (bathroomRoute) {
        if (suite) {
            suite->Privacy(false);
            suite->SetDoors(true, false);
        }
    } else {
        if (model) model->Owner().SetActive(false);
        if (walk) walk->SetEnabled(true);
    }
}

}  // namespace devezer
