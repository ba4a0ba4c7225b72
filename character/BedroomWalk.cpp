#include "character/BedroomWalk.h"

#include <cmath>

#include "character/WalkingAvatar.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace devezer {

using platform::Vector3;

namespace {
// The plain guided walk: straight to the stand point at a steady pace, then turned to look.
// The route planner with clearance fields takes its place once the apartment's fields exist.
constexpr float guidedSpeed = 1.1f;  // m/s
constexpr float arrivedM = 0.002f;
}  // namespace

bool BedroomWalk::Aligned(Vector3 toward) const {
    const Vector3 flat = Flat(toward);
    if (!avatar || flat.SqrMagnitude() < 1e-8f) return true;
    const Vector3 forward = Flat(avatar->GetTransform().Forward());
    return std::fabs(Vector3::SignedAngle(forward, flat, Vector3::Up())) < 0.097f;
}

void BedroomWalk::Face(Vector3 forward, float dt) {
    const Vector3 flat = Flat(forward);
    if (dt <= 0 || flat.SqrMagnitude() < 1e-8f || !avatar) return;
    avatar->GetTransform().LookAt(avatar->GetTransform().Position() + flat);
}

void BedroomWalk::Guide(Vector3 destination, Vector3 look) {
    Stop();
    goal = Flat(destination);
    arrive = Flat(look);
    guiding = true;
}

void BedroomWalk::LookAround(platform::Vector2 delta) {}

void BedroomWalk::RestoreOrbit(float heading, float tilt, float high, float length) {}

void BedroomWalk::Stop() {
    guiding = false;
    speed = 0;
}

void BedroomWalk::Update() {
    if (!guiding || paused) return;
    platform::Transform& body = GetTransform();
    const Vector3 here = body.Position();
    const Vector3 offset = Flat(goal - here);
    const float step = guidedSpeed * platform::Time::Delta();
    if (offset.Magnitude() <= std::fmax(step, arrivedM)) {
        body.SetPosition({goal.x, here.y, goal.z});
        Face(arrive, 1);
        Stop();
        return;
    }
    speed = guidedSpeed;
    body.SetPosition(here + offset.Normalized() * step);
}

}  // namespace devezer
