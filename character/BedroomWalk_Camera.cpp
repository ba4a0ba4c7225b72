// The walk controller's camera: the camera step after every frame's updates, the guided walk's
// turn of the orbit, the touch orbit, restoring the orbit and ending the carry shot.
#include <algorithm>
#include <cmath>

#include "character/BedroomWalk.h"
#include "character/WalkingAvatar.h"
#include "platform/core/Time.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Camera.h"

namespace devezer {

using platform::Vector3;

namespace {
float Smooth(float x) { return platform::Smooth01(x); }
float Delta(float from, float to) { return platform::DeltaAngle(from, to); }

// The headings and tilts the special views frame him from: the washstand, the shoes (turning
// further round for their close detail) and the reading desk.
constexpr float sinkYaw = 240, shoesYaw = 232, detailYaw = 54, deskYaw = -38;
constexpr float sinkTilt = 32, shoesTilt = 23, detailTilt = 20, deskTilt = 34;
}  // namespace

void BedroomWalk::LateUpdate() {
    if (paused || !lens) return;
    const float dt = platform::Time::Delta();
    if (previewModel && avatar) avatar->Animate(speed, dt);
    Frame(dt);
}

float BedroomWalk::Framing() const { return std::max({Smooth(inspection), Smooth(shoes), Smooth(book)}); }

void BedroomWalk::Frame(float dt) {
    if (!lens) return;
    // The views fade in and out at their own pace.
    inspection = platform::MoveTowards(inspection, inspectSink ? 1.0f : 0.0f, 1.65f * dt);
    book = platform::MoveTowards(book, reading ? 1.0f : 0.0f, 1.55f * dt);
    shoes = platform::MoveTowards(shoes, inspectShoes ? 1.0f : 0.0f, 1.65f * dt);
    detailWeight = platform::MoveTowards(detailWeight, shoeDetail ? 1.0f : 0.0f, 1.85f * dt);
    const float s = Smooth(inspection), h = Smooth(shoes), d = Smooth(detailWeight), b = Smooth(book);
    const float strongest = std::max({s, h, b});
    const float wide = h * (1 - d);

    // A view fully in holds the orbit there, so that it resumes from that heading.
    if (!guiding) {
        if (inspectShoes && shoes >= 0.9999f) yaw = shoesYaw + detailYaw * d;
        else if (inspectSink && inspection >= 0.9999f) yaw = sinkYaw;
        else if (reading && book >= 0.9999f) yaw = deskYaw;
    }
    const float y1 = yaw + s * Delta(yaw, sinkYaw);
    const float y2 = y1 + h * Delta(y1, shoesYaw + detailYaw * d);
    const float bearing = y2 + b * Delta(y2, deskYaw);
    const float p1 = pitch + s * (sinkTilt - pitch);
    const float p2 = p1 + h * (shoesTilt + detailTilt * d - p1);
    const float tilt = p2 + b * (deskTilt - p2);

    float high = 1.002f - 0.042f * strongest + 0.26f * s - 0.59f * h + 0.1f * b + 0.598f * wide;
    float field = 55 + 4 * strongest - 12 * s - 9 * b;
    const float length = 2.226f + 0.254f * strongest - 0.85f * s - 1.04f * h - 0.75f * b + 0.864f * wide;
    const Vector3 position = GetTransform().Position();
    if (CarryShotRunning()) {
        // Through the bedroom's doorway the carry frames him a little higher and wider.
        const float through = Smooth((position.x + 0.935f) / -0.498f), past = Smooth((position.x + 1.712f) / -0.628f);
        high += through * (0.078f + 0.061f * (1 - past));
        field += 8 * through * (1 - past);
    }
    const Vector3 forward = avatar ? Flat(avatar->GetTransform().Forward()) : Vector3::Forward();
    const Vector3 root = position + forward * (0.32f * s + 0.42f * b + 0.136f * wide);
    const Vector3 pace = locked ? Vector3{} : Vector3{velocity.x, 0, velocity.z};
    const bool steady = guiding || (strongest > 0.001f && !dragging);
    boom.Drive(*lens, root, pace, bearing, tilt, steady, dt, strongest, length, high, field, carryShot && notesMargin);
    if (CarryShotRunning()) carryCamera.Pose(*lens, position, forward, notesMargin, dt);
}

void BedroomWalk::AutoTurn(Vector3 gaze, float dt) {
    const float x = GetTransform().Position().x;
    float target = std::atan2(gaze.x, gaze.z) * platform::Rad2Deg, tilt = 16;
    if (CarryShotRunning()) {
        const float v = Smooth((x + 2.638f) / -2.129f);
        target = -264 + 9 * v;
        tilt = 14 + 4.6f * v;
    } else if (holdingBasin && curve.Active()) {
        const float v = Smooth((x + 2.528f) / -2.467f);
        target = -86 - 35 * v;
        tilt = 24.5f + 2.7f * v;
    }
    int side = cameraDirection;
    if (newGuide) {
        newGuide = false;
        side = CarryShotRunning() && Delta(yaw, target) > 110 ? -1 : FollowBoom::Route(GetScene(), GetTransform().Position(), yaw, target);
        cameraDirection = side;
    }
    // A long way round, once begun, goes on until the turn left no longer runs against it.
    if (Delta(yaw, target) * static_cast<float>(side) < -65) target = yaw + 157 * static_cast<float>(side);
    else cameraDirection = 0;
    yaw = platform::SmoothDampAngle(yaw, target, autoTurn, 0.22f, 126, dt);
    pitch = platform::MoveTowards(pitch, tilt, 40 * dt);
}

void BedroomWalk::LookAround(platform::Vector2 delta) {
    if (paused || locked || inspectSink || inspectShoes || reading || delta.SqrMagnitude() < 0.01f) return;
    if (guiding) TakeTheLook();
    yaw += 0.196f * delta.x;
    pitch = std::clamp(pitch - 0.157f * delta.y, 4.0f, 52.0f);
}

void BedroomWalk::TakeTheLook() {
    EndCarryShot();
    newGuide = false;
    freeLook = true;
    autoTurn = 0;
    cameraDirection = 0;
}

void BedroomWalk::RestoreOrbit(float heading, float tilt, float high, float length) {
    yaw = heading;
    pitch = tilt;
    autoTurn = 0;
    boom.Reset(heading, high, length);
}

void BedroomWalk::EndCarryShot() {
    if (CarryShotRunning() && lens) {
        const Vector3 angles = lens->GetTransform().EulerAngles();
        yaw = angles.y;
        pitch = std::clamp(angles.x > 180 ? angles.x - 360 : angles.x, 4.0f, 52.0f);
        boom.Adopt(*lens, GetTransform().Position(), yaw, pitch);
        autoTurn = 0;
    }
    carryShot = false;
}

}  // namespace devezer
