// The head of whichever body is shown: its face follows the voice and the stage's expression,
// its eyes open once he wakes, and after the frame's posing it is settled for the view.
#include "character/BedroomWalk.h"
#include "character/Portrait.h"
#include "character/WalkingAvatar.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"

namespace devezer {

namespace {
constexpr float attentive = 0.4f;       // how intent his look is at rest
constexpr float readingDrop = 0.073f;   // the gaze's drop onto the page while reciting
}  // namespace

void RuzuvodPlayer::PoseHead(platform::Vector3 lips, float dt) {
    if (!portrait) return;
    WalkingAvatar* avatar = walk ? walk->Avatar() : nullptr;
    const bool standing = avatar && avatar->Built() && avatar->Owner().ActiveInHierarchy() && !InBed();
    platform::Transform* root = standing ? avatar->SpineBone() : spine.Get();
    if (!root) return;
    if (!standing) {
        // Asleep until the waking begins; the portrait closes the eyes while "OpenEyes" is off.
        const bool asleep = stage == Stage::Wake && !Busy();
        if (awakeEyes && awakeEyes->ActiveSelf() == asleep) awakeEyes->SetActive(!asleep);
        if (sleepingEyes && sleepingEyes->ActiveSelf() != asleep) sleepingEyes->SetActive(asleep);
    }
    const float drowsy = stage == Stage::Wake ? 1.0f : 0.0f;
    portrait->Freshen(0, 0, 0, 0);
    portrait->Drive(*root, lips, platform::Time::TimeSinceStart(), attentive, Reciting() ? readingDrop : 0, 0, dt, false,
                    consonants, Expression(), drowsy);
    portrait->Settle(dt, view.Get(), picture);
}

}  // namespace devezer
