// Easing shared by fades, doors and cameras, and the start of the passage through the
// bathroom doors.
#include "controller/RuzuvodPlayer.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/CharacterController.h"
#include "rendering/BathSuite.h"

namespace devezer {

float RuzuvodPlayer::Ease(float low, float high, float t) { return platform::Window(low, high, t); }

float RuzuvodPlayer::DoorSlide(float seconds, float open, float close) {
    return platform::Clamp01((seconds - open) / DoorTime) - platform::Clamp01((seconds - close) / DoorTime);
}

void RuzuvodPlayer::EnterPassage() {
    passageMotor = Owner().GetComponent<platform::CharacterController>();
    passageOrigin = GetTransform().Position();
    passageSpeed = 0;
    exitOrbit = false;
    if (suite) suite->Sample(0, 0);
}

}  // namespace devezer
