// The thanks gesture in bed and the end of rising with the basin.
#include <exception>
#include <string>

#include "character/BedroomWalk.h"
#include "character/WalkingAvatar.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/core/Log.h"

namespace devezer {

void RuzuvodPlayer::SayThanks(float palms) { pouredPalms = palms; }

// He stands: the walking body takes the place of the one lying in bed.
void RuzuvodPlayer::EndStanding() {
    if (!walk) return;
    if (model) {
        try {
            walk->Begin(*model, sounds.Get());
        } catch (const std::exception& e) {
            platform::Log::Error(std::string("The walking body could not be built: ") + e.what());
        }
        if (walk->Avatar() && walk->Avatar()->Built()) model->Owner().SetActive(false);
    }
    walk->SetEnabled(true);
}

// After the updates: the standing body's gesture, its bearing and one frame of its animation.
void RuzuvodPlayer::PoseStanding() {
    WalkingAvatar* avatar = walk ? walk->Avatar() : nullptr;
    if (!avatar || InBed()) return;
    const bool running = duration > 0;
    avatar->Gesture(0);
    avatar->Unoccupied = (!running || approach) && !(watching && (stage == Stage::Freshen || stage == Stage::Dry)) &&
                         !Anchored() && stage != Stage::Drain && stage != Stage::Dress && stage != Stage::Door &&
                         stage != Stage::Ready;
    avatar->LookToward = Target().focus;
    const bool passing = stage == Stage::Bathroom && running && !approach;
    avatar->Animate(passing ? passageSpeed : walk->Speed(), ActionDelta());
}

}  // namespace devezer
