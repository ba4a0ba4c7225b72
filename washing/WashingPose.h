#pragma once
// The washing rig of one place: seated at the bedside or standing at the washstand. It keeps
// its own copies of the cup and the basin, both arm poses and its own water; every pose is a
// closed-form function of the stage's normalised time.
//
// The static time warps below are pure: the controller samples them at both ends of a frame's
// clock step to time the contact sounds of the washing.
#include "character/ArmPose.h"
#include "platform/core/Transform.h"

namespace platform {
class Renderer;
class SceneObject;
}  // namespace platform

namespace devezer {

class WashingPose {
public:
    // spine: the body's spine; cup and basin: the scene vessels the rig copies; carried: the
    // basin that the standing man carries (none at the bedside). With a spine, its two arms are
    // found (throws InvalidDataError when an arm or forearm is missing, as ArmPose does).
    WashingPose(platform::Transform* spine, platform::Transform* cup, platform::Transform* basin,
                platform::Transform* carried);
    virtual ~WashingPose();
    WashingPose(const WashingPose&) = delete;
    WashingPose& operator=(const WashingPose&) = delete;

    // What the player presses in the washing steps: the renderer that shows the hand of side
    // sign (+1 right, -1 left), none without arms; the rig's basin, none without one.
    virtual platform::Renderer* ChoiceHand(int sign) const;
    virtual platform::SceneObject* ChoiceBasin() const;

    // Deactivates the rig's washing object (cup and basin copies, moving water) and resets both
    // wrists' local rotations.
    virtual void Hide();
    // Places the given basin on the washstand rack in the rig's current basin rotation.
    virtual void StoreBasin(platform::Transform& source);
    // Sets every moisture patch of the hands to wetness wet, reached over time seconds.
    virtual void Dampen(float wet, float time);
    // Starts a running water pause with its own water (a wash take).
    virtual void BeginPlaybackWater();
    // Pushes a still water pause; pauses nest.
    virtual void PauseWater();
    // Pops the innermost pause and brings back the water it set aside.
    virtual void ResumeWater();

    // accent(t; start, end, offset): t + offset·(4y(1 − y))³ with y = (t − start)/(end − start)
    // for start < t < end, else t.
    static float Accent(float t, float start, float end, float offset);
    // The taking of the cup from the chair over the BedCup stage, 0..1.
    static float ChairTake(float t);
    // The progress of pour index (0..5) at normalised time t.
    static float PourPhase(int index, float t);
    // The cup's move along the counter, out (returning false) or back.
    static float CounterMove(float move, bool returning);
    // The counter path of the returning cup: 1 in the hands, 0 on the counter.
    static float ReturningCup(float t);
    // The returning cup rests on the counter.
    static bool OnCounter(float t);

protected:
    platform::Transform* spine = nullptr;
    platform::Transform* cup = nullptr;
    platform::Transform* basin = nullptr;
    platform::Transform* carried = nullptr;
    ArmPose right, left;  // empty without a spine
    int waterPauses = 0;  // depth of the pause stack
};

}  // namespace devezer
