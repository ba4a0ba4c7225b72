// The walk through the bathroom's two pocket doors: the passage state at its start, the doors'
// and the walk's ramps, the free hand pulling each door by its handle as it opens with the head
// following the handle, and the scripted camera of the passage.
//
// Sections: ramps; the start of the passage; the pull; the passage camera.
#include <algorithm>
#include <cmath>

#include "character/ArmPose.h"
#include "character/WalkingAvatar.h"
#include "character/BedroomWalk.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/CharacterController.h"
#include "platform/render/Camera.h"
#include "rendering/BathSuite.h"

namespace devezer {

using platform::Quaternion;
using platform::Smooth01;
using platform::Vector3;

namespace {
constexpr float rampSeconds = 0.252f;  // constant acceleration, and deceleration, of a paced move
constexpr float handleTravel = 0.389f;  // m, a leaf's slide
constexpr float handleInset = 0.051f;   // m, the handle from the leaf's meeting edge
constexpr float handleHeight = 1.125f, handleStandOff = 0.132f;  // m

// The door being passed at `e` seconds of the passage: its opening time, the wall's z, the side
// it is pulled toward (-1 going in, +1 coming out) and the hand's base yaw.
struct Pass {
    float open, wallZ, side, yaw;
};
Pass PassAt(float e) {
    if (e < 2) return {RuzuvodPlayer::OuterOpen, -1.015f, -1, 180};
    if (e <= 6.494f) return {RuzuvodPlayer::InnerOpen, -2.09f, -1, 180};
    if (e < 9.74f) return {RuzuvodPlayer::InsideOpen, -2.09f, 1, 0};
    return {RuzuvodPlayer::ExitOpen, -1.015f, 1, 0};
}

// The passage camera's three phases: eye, target and field of view at eased time u. At the outer
// door the target stands between his hand on the handle and his head, so that both are seen.
struct PassageFrame {
    Vector3 eye, target;
    float fov;
};
PassageFrame PassagePhase(float e, bool close) {
    if (close && e < 2) {
        const float u = Smooth01((e - 0.31f) / 1.69f);
        return {{-4.457f - 0.038f * u, 1.54f + 0.128f * u, -0.186f - 0.255f * u},
                {-3.624f - 0.19f * u, 1.413f - 0.102f * u, -0.809f - 0.374f * u}, 42 + 15 * u};
    }
    if (close && e < 4.2f) {
        const float u = Smooth01((e - 2.304f) / 1.976f);
        return {{-4.337f - 0.23f * u, 1.637f, -1.175f - 0.21f * u},
                {-3.581f - 0.198f * u, 1.302f, -1.834f - 0.214f * u}, 47 + 9 * u};
    }
    const float u = Smooth01((e - 10.865f) / 2.479f);
    return {{-4.192f + 0.097f * u, 1.572f - 0.119f * u, 0.678f + 0.923f * u}, {-3.58f, 1.127f, -1.154f + 0.61f * u}, 53};
}
}  // namespace

// --- Ramps --------------------------------------------------------------------------------------

float RuzuvodPlayer::DoorSlide(float seconds, float open, float close) {
    return platform::Clamp01((seconds - open) / DoorTime) - platform::Clamp01((seconds - close) / DoorTime);
}

float RuzuvodPlayer::PlaneSlide(float seconds, float start) { return platform::Clamp01((seconds - start) / DoorTime); }

float RuzuvodPlayer::Pace(float now, float a, float b) {
    const float span = b - a;
    const float c = platform::Clamp(now - a, 0.0f, span);
    const float d = span - rampSeconds;
    if (c <= rampSeconds) return c * c / (2 * rampSeconds * d);
    if (span - c <= rampSeconds) return 1 - (span - c) * (span - c) / (2 * rampSeconds * d);
    return (c - rampSeconds / 2) / d;
}

// --- The start of the passage ---------------------------------------------------------------------

void RuzuvodPlayer::EnterPassage() {
    passageMotor = Owner().GetComponent<platform::CharacterController>();
    passageOrigin = GetTransform().Position();
    passageSpeed = 0;
    exitOrbit = false;
    if (suite) suite->Sample(0, 0);
}

// --- The pull -------------------------------------------------------------------------------------------

void RuzuvodPlayer::PullDoor() {
    WalkingAvatar* avatar = walk ? walk->Avatar() : nullptr;
    if (!avatar) return;
    const platform::Transform& body = avatar->GetTransform();
    platform::Transform* neck = standingSpine ? standingSpine->Find("Neck") : nullptr;
    const float e = elapsed;
    const Pass door = PassAt(e);
    const float s = e - door.open;
    const float u = handleTravel * Smooth01(s / DoorTime);
    pullAnchor = {door.side * (u + handleInset) + PassageAxis, handleHeight, door.wallZ - handleStandOff * door.side};

    const float G = Smooth01((s + 0.65f) / 0.325f) * (1 - Smooth01((s - 0.163f) / 0.584f));
    doorFocus = Vector3::Lerp(body.TransformPoint({0.03f, 1.432f, 1.5f}), pullAnchor, platform::Clamp01(G));
    const float R = Smooth01((s + 0.676f) / 0.342f) * (1 - Smooth01((s - 0.639f) / 0.297f));
    if (e > 11.754f) {
        const float F = Smooth01((e - 11.754f) / 1.022f);
        doorFocus = Vector3::Lerp(doorFocus, Stations[static_cast<std::size_t>(Place::Sink)].focus, F);
        if (neck)
            neck->SetLocalRotation(neck->LocalRotation() *
                                   Quaternion::Slerp(Quaternion::Identity(), Quaternion::Euler(5, -19, -2),
                                                     F * (1 - Smooth01((e - 12.976f) / 0.714f))));
    }
    if (R <= 0) return;
    if (neck) neck->SetLocalRotation(neck->LocalRotation() * Quaternion::Euler(19 * G, (17 * u - 6) * G, 2.8f * G));
    if (!freeArm.upper) return;

    const ArmPose::Snapshot walking(freeArm);
    const Quaternion Y = Quaternion::Euler(0, door.yaw - 28 + 43 * platform::Clamp01(u / handleTravel), 0);
    const Quaternion H = Y * Quaternion::LookRotation(Vector3::Back(), Vector3::Right());
    const float A = Smooth01((s + 0.336f) / 0.185f), L = Smooth01((s - 0.46f) / 0.177f);
    const float grip = Smooth01((s + 0.147f) / 0.136f) * (1 - Smooth01((s - 0.336f) / 0.124f));
    const float away = 1 - A * (1 - L), W = Smooth01((s - 0.558f) / 0.086f);
    const Vector3 pivot = pullAnchor + Y * Vector3{0.0265f, 0, -0.076f} +
                          Y * Vector3{0.00225f * (1 - grip) + 0.091f * away, -0.019f * away,
                                      -(0.071f * W + 0.019f) * away * away};
    freeArm.Palm(pivot, body.TransformDirection({0.246f, -1, -0.38f}), H, 0.38f, 1, 0);
    freeArm.GraspBar(grip);
    walking.Blend(freeArm, R);
}

// --- The passage camera ------------------------------------------------------------------------------

void RuzuvodPlayer::PassageShot() {
    if (!view) return;
    const float e = elapsed;
    const PassageFrame at = PassagePhase(e, closeViews);
    float f = std::max(at.fov, VerticalFor(71));
    const float m = Vector3::Distance(at.eye, at.target);
    const Vector3 side = Vector3::Cross(Vector3::Up(), at.eye - at.target).Normalized();
    const Vector3 look = at.target + side * (0.057f * m * std::tan(0.5f * f * platform::Deg2Rad));
    Quaternion rotation = Quaternion::LookRotation(look - at.eye, Vector3::Up());
    Vector3 position = at.eye;
    if (e > 12.341f) {
        // The follow camera has placed itself this frame; the shot hands over to it.
        const float k = Smooth01((e - 12.341f) / 1.369f);
        const platform::Transform& camera = view->GetTransform();
        rotation = Quaternion::Slerp(rotation, camera.Rotation(), k);
        f += k * (view->FieldOfView() - f);
        position += k * (camera.Position() - position);
    }
    view->GetTransform().SetPositionAndRotation(position, rotation);
    view->SetFieldOfView(f);
    SetFocus(m + 0.274f, m + 1.08f, 1.17f);
}

}  // namespace devezer
