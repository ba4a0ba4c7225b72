// The last standing moments: each fringed corner lifted and its strings drawn through the
// fingers, the shoe view, the towel bag taken from the bench and carried at the side, the
// doorpost case touched on the way out, and the close views at the bench and the door.
#include <algorithm>
#include <cmath>

#include "character/ArmPose.h"
#include "character/BedroomWalk.h"
#include "character/WalkingAvatar.h"
#include "choreography/BagSwing.h"
#include "controller/RuzuvodPlayer.h"
#include "interface/StudyKit.h"
#include "platform/core/Transform.h"
#include "platform/io/Device.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Camera.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace devezer {

using platform::Quaternion;
using platform::Vector3;

namespace {
float Smooth(float x) { return platform::Smooth01(x); }
Quaternion Look(Vector3 forward, Vector3 up) { return Quaternion::LookRotation(forward, up); }

constexpr float stationReach = 0.176f;  // m, a corner's close view holds this near the station
constexpr float slowWalk = 0.14f;       // m/s
constexpr float entryReach = 0.128f;    // m, the bench and door views hold this near the station
constexpr float handleDrop = 0.35f;     // m, from the grip bar down to the bag's origin
constexpr float benchLift = 0.081f;     // m, the bag raised off the cushion
const Vector3 gripOffset{0, -0.0265f, -0.076f};  // the bar in the carrying hand's frame
}  // namespace

// --- The fringed corners -------------------------------------------------------------------------

void RuzuvodPlayer::InspectCorner(float t) {
    WalkingAvatar* avatar = walk ? walk->Avatar() : nullptr;
    if (!avatar) return;
    const int corner = std::clamp(count, 0, 3);
    const float side = corner % 2 == 1 ? -1.0f : 1.0f, front = corner < 2 ? 1.0f : -1.0f;
    const ArmPose& hand = corner % 2 == 1 ? carryArm : freeArm;
    const platform::Transform& body = avatar->GetTransform();

    const bool stillHere = Nearby() && Distance() < stationReach && walk->Speed() < slowWalk;
    if (closeViews && !watching && !approach && !walk->Guiding() && (Busy() || stillHere))
        CornerShot(body, side, front, t);

    const float c = Bell(0.021f, 0.325f, 0.872f, 0.994f, t);
    if (c <= 0) return;
    if (standingSpine)
        standingSpine->SetLocalRotation(standingSpine->LocalRotation() *
                                        Quaternion::Euler(5.6f * front * c, 8.54f * side * c, -7 * side * c));

    const float J = Bell(0.253f, 0.476f, 0.84f, 0.954f, t), eased = Ease(0.446f, 0.708f, t);
    const float I = 0.111f + 0.124f * eased, drawn = Bell(0.204f, 0.254f, 0.853f, 0.905f, t);
    if (platform::Transform* lifted = avatar->LiftCorner(corner % 2 == 0, front > 0, J, I, drawn)) {
        const float k = front > 0 ? 0.042f * Bell(0.01f, 0.09f, 0.126f, 0.179f, t) : 0;
        const Vector3 contact = lifted->Position() - I * lifted->Forward() +
                                side * body.Right() * (0.119f * Ease(0.845f, 0.92f, t) + k);
        // The knots' spacing under the fingers is the fringes' own; until it is given the
        // fingers keep one opening.
        const float opening = 1;
        const float j = platform::Clamp01(J);
        float spin = 0, swivel = 0;
        if (front > 0) {
            const float e = Ease(0.152f, 0.219f, t);
            spin = 50 + 19.5f * e + (19 - 6 * eased - 19.5f * e) * j;
            swivel = -41 + 36 * e + (100 - 8 * eased - 36 * e) * j;
        } else {
            spin = 64 + (15 - 6 * eased) * j;
            swivel = -25 + (5 * eased - 26) * j;
        }
        if (hand.upper)
            hand.HoldWool(side * body.Right(), -lifted->Forward(), contact, spin, swivel,
                          0.043f * Ease(0.796f, 0.856f, t) + 0.031f * (1 - Ease(0.151f, 0.211f, t)),
                          Bell(0.012f, 0.157f, 0.855f, 0.991f, t), Bell(0.034f, 0.141f, 0.856f, 0.94f, t), opening);
    }
    if (standingSpine)
        if (platform::Transform* neck = standingSpine->Find("Neck"))
            neck->SetLocalRotation(neck->LocalRotation() * Quaternion::Euler(26 * c, -8 * side * c, 21 * side * c));
}

void RuzuvodPlayer::CornerShot(const platform::Transform& body, float side, float front, float t) {
    const int corner = std::clamp(count, 0, 3);
    auto point = [&](Vector3 p) { return body.TransformPoint({side * p.x, p.y, front * p.z}); };
    const float a = Ease(0.127f, 0.462f, t), u = Ease(0.459f, 0.724f, t), v = Ease(0.772f, 0.971f, t);
    const Vector3 P0{0.401f, 0.991f, 0.517f}, P3{0.226f, 0.864f, 0.101f};
    Vector3 P1{0.333f, 0.929f, 0.394f}, P2{0.489f, 0.997f, 0.466f}, T1{0.237f, 0.919f, 0.109f};
    float k = -0.045f;
    if (corner == 1) {
        P1 = {0.56f, 0.994f, 0.218f};
        P2 = {0.57f, 0.997f, 0.358f};
        T1 = {0.259f, 0.914f, 0.119f};
        k = -0.071f;
    } else if (corner == 2) {
        P1 = {0.296f, 0.842f, 0.322f};
        T1 = {0.234f, 0.92f, 0.112f};
    } else if (corner == 0) {
        k = -0.055f;
    }
    const Vector3 T2{0.352f, 0.858f + k * platform::Clamp01(CardRoom()), 0.152f};
    const Vector3 eye = point(Vector3::LerpUnclamped(
        Vector3::LerpUnclamped(Vector3::LerpUnclamped(P0, P1, a), P2, u), P0, v));
    const Vector3 target = point(Vector3::LerpUnclamped(
        Vector3::LerpUnclamped(Vector3::LerpUnclamped(P3, T1, a), T2, u), P3, v));
    float f = 43 - (corner == 2 ? 8 : 6) * a;
    f += u * (43 - f);
    f = std::max(f, VerticalFor(53));
    const float distance = Vector3::Distance(eye, target);
    const Vector3 aim =
        target + PictureLeft(eye, target) * (WideMargin() * 0.177f * distance * std::tan(0.5f * f * platform::Deg2Rad));
    PlaceCamera(eye, aim, f);
    SetFocus(distance + 0.074f, distance + 0.524f, 1.32f);
}

// --- The shoes -----------------------------------------------------------------------------------

// How far the shoe view's camera keeps from the middle of his head (m).
constexpr float headRoom = 0.34f;

void RuzuvodPlayer::ShoeView(float t) {
    WalkingAvatar* avatar = walk ? walk->Avatar() : nullptr;
    if (!closeViews || !avatar || !view || !LacedShoes()) return;
    const platform::Transform& body = avatar->GetTransform();
    const int step = std::clamp(count, 0, 3);
    // Steps 0 and 3 are the right foot's, 1 and 2 the left's.
    const float side = step == 0 || step == 3 ? 1.0f : -1.0f;
    const bool putting = step < 2;
    const float b = step == 0 ? 1.0f : (step == 1 ? 1 - Ease(0.63f, 0.965f, t) : 0.0f);
    Vector3 target = body.TransformPoint({0.004f, 0.093f, 0.14f + 0.101f * b});
    Vector3 offset = body.TransformDirection({0.023f, 0.503f + 0.074f * b, 0.481f + 0.095f * b});
    float m = 49;
    const bool heel = putting && t > 0.246f && t < 0.698f;
    if (heel) {
        const float o = Ease(0.204f, 0.683f, t);
        target = body.TransformPoint({(0.119f + 0.005f * o) * side, 0.096f - 0.014f * o, 0.215f});
        offset = body.TransformPoint({(0.232f - 0.086f * o) * side, 0.249f - 0.051f * o, -0.111f + 0.046f * o}) - target;
        m = 42 - 5 * o;
    } else if (!putting) {
        const float u = Bell(0.021f, 0.213f, 0.81f, 0.986f, t), w = Bell(0.012f, 0.189f, 0.827f, 0.985f, t);
        const float A = Ease(0.173f, 0.746f, t), B = Bell(0.004f, 0.185f, 0.833f, 0.997f, t);
        const Vector3 bow = body.TransformPoint({(0.061f + 0.06f * u) * side, 0.094f + 0.045f * u, 0.132f + 0.176f * w});
        const Vector3 over = body.TransformPoint({(0.071f + 0.097f * A) * side, 0.487f - 0.037f * u, 0.526f - 0.022f * w});
        offset = Vector3::Slerp(offset, over - bow, B);
        target = Vector3::Lerp(target, bow, B);
        m = 49 - (4 + 9 * u) * B;
    }
    // Bent over the bow, his head comes near the shot: the camera keeps a third of a metre clear
    // of its middle.
    if (const platform::Transform* neck = standingSpine ? standingSpine->Find("Neck") : nullptr) {
        const Vector3 head = neck->TransformPoint({0, -0.06f, 0.11f});
        const Vector3 away = target + offset - head;
        const float d = away.Magnitude();
        if (d < headRoom && d > 1e-4f) offset = head + away * (headRoom / d) - target;
    }
    // The side note's width with its margin, in GUI units.
    const float scale = StudyKit::LessonScale();
    const float W = static_cast<float>(platform::Device::ScreenWidth()) / scale;
    const float H = std::max(1.0f, static_cast<float>(platform::Device::ScreenHeight()) / scale);
    const float room = NoteRoom() * (platform::Clamp(0.234f * W, 256.0f, 343.0f) + 26);
    const float f = std::max(m, platform::Camera::HorizontalToVerticalFieldOfView(putting ? 44.0f : 48.0f,
                                                                                  std::max(0.1f, (W - room) / H)));
    const float lift = putting && !heel ? 22 + 73 * b : 22.0f;
    const float g = std::tan(0.5f * f * platform::Deg2Rad);
    const Quaternion rotation = Look(-offset, Vector3::Up()) *
                                Quaternion::Inverse(Look({g * 0.85f * room / H, g * CardRoom() * lift / H, 1}, Vector3::Up()));
    view->GetTransform().SetPositionAndRotation(target + offset, rotation);
    view->SetFieldOfView(f);
}

// --- The bag -------------------------------------------------------------------------------------

void RuzuvodPlayer::TakeBag(float t) {
    WalkingAvatar* avatar = walk ? walk->Avatar() : nullptr;
    if (!avatar || stage != Stage::Pack || !Busy() || t <= 0 || approach) return;
    const platform::Transform& body = avatar->GetTransform();
    const float E = Bell(0.01f, 0.265f, 0.389f, 0.746f, t);
    if (standingSpine) {
        standingSpine->SetRotation(Quaternion::Slerp(
            standingSpine->Rotation(), body.Rotation() * Quaternion::Euler(0, 13, 0) * Quaternion::Euler(-60.8f, 0, 0), E));
        if (platform::Transform* neck = standingSpine->Find("Neck"))
            neck->SetLocalRotation(Quaternion::Slerp(neck->LocalRotation(),
                                                     Quaternion::Euler(12 - 5 * E, -10 * Ease(0.38f, 0.61f, t), 0),
                                                     Bell(0.008f, 0.194f, 0.757f, 1, t)));
    }
    if (freeArm.upper) {
        const float weight = Bell(0.014f, 0.106f, 0.416f, 0.556f, t);
        const float settle = Bell(0.169f, 0.268f, 0.311f, 0.387f, t), Q = Bell(0.062f, 0.218f, 0.344f, 0.481f, t);
        const Quaternion R = Look({0.762423f, 0.529187f, 0.372387f}, {0.201975f, -0.741358f, 0.639996f});
        const Vector3 touch = satchelPlace + Vector3{0.115808f + 0.046f * (1 - settle), 0.159622f, 0.117065f} -
                              R * Vector3{0.015538f, -0.023792f, -0.160033f};
        const Vector3 rest = body.TransformPoint({0.31f, 0.855f, 0.186f});
        const Quaternion restRotation = body.Rotation() * Look({0.012f, 0.93f, -0.362f}, Vector3::Right());
        const Vector3 restPole = body.TransformDirection({0.65f, -0.3f, -0.8f});
        const Vector3 point = Vector3::Lerp(rest, touch, Q) + Vector3::Up() * (0.038f * std::sin(platform::Pi * Q));
        Quaternion rotation = Quaternion::Slerp(restRotation, R, Q);
        const Vector3 pole = Vector3::Lerp(restPole, {0.63843f, -0.63087f, 0.44093f}, Q);
        if (settle < 1) rotation = freeArm.FitDigit(point, pole, rotation, {}, 18);
        freeArm.Palm(point, pole, rotation, 0.282f, weight, 0);
    }
    CarryBag(t);
}

void RuzuvodPlayer::CarryBag(float t) {
    WalkingAvatar* avatar = walk ? walk->Avatar() : nullptr;
    if (!avatar || !bag) return;
    const platform::Transform& body = avatar->GetTransform();
    const float g = Ease(0.229f, 0.316f, t), h = Ease(0.315f, 0.543f, t), e = Ease(0.361f, 0.825f, t);
    const float arc = std::sin(platform::Pi * e), f = Ease(0.473f, 0.817f, t), L = Ease(0.591f, 0.93f, t);
    const float H = Ease(0.738f, 0.96f, t);
    const float tension = handles ? Ease(0.294f, 0.36f, t) : 0;
    const float pace = platform::Clamp01(walk->Speed() / 1.6f);
    const Vector3 swing = avatar->BagMotion();

    Vector3 side = body.TransformPoint({-0.342f + 0.02f * H - 0.021f * pace, 0.777f,
                                        -0.006f + 0.018f * H + 0.0035f * swing.y + 0.015f * pace});
    if (H > 0 && carryArm.upper && carryArm.fore && carryArm.wrist) {
        const float reach = carryArm.fore->LocalPosition().Magnitude() - carryArm.wrist->LocalPosition().z - 0.0265f;
        const Vector3 shoulder = carryArm.upper->Position();
        const Vector3 across = shoulder - side + 0.016f * body.Right();
        const float straight = shoulder.y - std::sqrt(std::max(0.0f, reach * reach - across.x * across.x - across.z * across.z)) -
                               0.077f + 0.0006f * swing.x;
        side.y += (straight - side.y) * H;
    }
    const Quaternion frame = Quaternion::Slerp(Quaternion::Identity(), body.Rotation(), f);

    const float drop = handleDrop + 0.008f * tension;
    const Vector3 bench = satchelPlace + Vector3::Up() * drop;
    const Vector3 bow = body.TransformDirection({-0.193f, 0.006f, 0.102f});
    Vector3 grip = Vector3::LerpUnclamped(bench, side, e) + arc * bow;
    grip.y = bench.y + benchLift * h + L * (side.y - bench.y - benchLift) + arc * bow.y;

    const Quaternion sway = hanging.Follow(grip, frame, ClothDelta());
    const Quaternion tilt = Quaternion::Euler(-4.5f * arc, 0, 1.07f * pace - 3.6f * arc + 0.51f * L * std::sin(0.87f * breath));
    Quaternion F = frame * tilt * Quaternion::Slerp(Quaternion::Identity(), sway, Ease(0.358f, 0.55f, t));

    if (H > 0) {
        const float c0 = avatar->BagClearance(grip, F, true);
        if (c0 > 0) {
            const float K = Ease(0.722f, 0.821f, t);
            F = F * Quaternion::AngleAxis(-K * std::min(0.078f, 2.3f * c0) * platform::Rad2Deg, Vector3::Forward());
            const float c1 = avatar->BagClearance(grip, F, false);
            const Vector3 push = body.Right() * (-c1 * K / std::max(0.75f, Vector3::Dot(body.Right(), F * Vector3::Right())));
            const Vector3 hinge = (carryArm.upper ? carryArm.upper->Position() : grip) + 0.016f * body.Right() -
                                  0.077f * Vector3::Up();
            const float y = grip.y - hinge.y;
            const float up = std::max(0.0f, -y - std::sqrt(std::max(0.0f, y * y - push.SqrMagnitude() -
                                                                            2 * Vector3::Dot(push, grip - hinge))));
            grip += push + Vector3::Up() * up;
        }
    }
    bag->GetTransform().SetPositionAndRotation(grip - drop * (F * Vector3::Up()), F * satchelBasis);
    LoadBag(tension, 1 - Ease(0.342f, 0.429f, t));

    if (!carryArm.upper) return;
    const ArmPose::Snapshot before(carryArm);
    const float sign = static_cast<float>(carryArm.sign);
    const Quaternion W0 = F * Quaternion::AngleAxis(90, Vector3::Right()) *
                          Quaternion::AngleAxis(-(37 - 45 * Ease(0.421f, 0.824f, t) + 12 * H), Vector3::Up());
    Quaternion W = W0 * Look(Vector3::Back(), sign * Vector3::Right());
    const float a = -0.414f - 0.364f * e, hang = platform::Clamp01(H);
    const Vector3 pole = body.TransformDirection({a + (-0.195f - a) * hang, 0.759f - 0.747f * hang, 0.129f - 0.644f * hang});
    Vector3 pivot;
    if (H > 0) {
        W = Quaternion::Slerp(W, carryArm.RollGrip(W, F * Vector3::Forward(), grip, gripOffset, pole), H);
        pivot = grip - W * gripOffset;
    } else {
        pivot = grip + W0 * Vector3{0.0265f * sign, 0, -0.076f} +
                (0.012f * (1 - g) + 0.034f * (1 - Ease(0.173f, 0.235f, t))) * (W * Vector3::Up()) +
                0.15f * (1 - Ease(0.173f, 0.231f, t)) * Vector3::Up() +
                (1 - Ease(0.134f, 0.201f, t)) * body.TransformDirection({0, -0.021f, -0.244f});
    }
    carryArm.Palm(pivot, pole, W, 0.38f, 1, 0);
    carryArm.GraspBar(g);
    before.Blend(carryArm, Ease(0.018f, 0.219f, t));
}

// --- The doorpost ----------------------------------------------------------------------------------

void RuzuvodPlayer::TouchCase(float t) {
    WalkingAvatar* avatar = walk ? walk->Avatar() : nullptr;
    if (!avatar) return;
    const float b = Bell(0.042f, 0.471f, 0.643f, 0.99f, t);
    if (b <= 0) return;
    const platform::Transform& body = avatar->GetTransform();
    if (standingSpine) {
        standingSpine->SetRotation(Quaternion::Slerp(
            standingSpine->Rotation(), body.Rotation() * Quaternion::Euler(0, -8, 0) * Quaternion::Euler(-77, 0, 0), b));
        if (platform::Transform* neck = standingSpine->Find("Neck"))
            neck->SetLocalRotation(Quaternion::Slerp(neck->LocalRotation(), Quaternion::Euler(-16, 6, -3), b));
    }
    if (!freeArm.upper) return;
    const Quaternion R = Look({0.42317f, -0.77808f, 0.46423f}, {-0.31218f, 0.35578f, 0.88089f});
    const Vector3 pad{MiddlePad.x * static_cast<float>(freeArm.sign), MiddlePad.y, MiddlePad.z};
    const Vector3 touch = CaseMark - R * pad;
    const Vector3 rest = body.TransformPoint({0.267f, 0.805f, 0.041f});
    const Quaternion restRotation = body.Rotation() * Look({-0.115f, 0.97f, -0.176f}, Vector3::Right());
    const Vector3 restPole = body.TransformDirection({0.514f, -0.51f, -0.674f});
    const float arc = std::sin(platform::Pi * b);
    Vector3 point = Vector3::Lerp(rest, touch, b) + Vector3{-0.012f, 0.023f, 0.116f} * arc;
    Quaternion rotation = Quaternion::Slerp(restRotation, R, b);
    const Vector3 pole = Vector3::LerpUnclamped(restPole, {-0.2944f, -0.9557f, 0.0035f}, Smooth((b - 0.188f) / 0.706f));
    // The hand is turned toward the forearm where the wrist would bend too far; it turns about
    // the middle finger's pad, so that the pad still comes to the mark.
    const Vector3 padAt = point + rotation * pad;
    rotation = freeArm.FitDigit(padAt, pole, rotation, pad, 18);
    point = padAt - rotation * pad;
    freeArm.Palm(point, pole, rotation, 0.25f * (1 - Smooth((b - 0.21f) / 0.64f)), Smooth((b - 0.002f) / 0.191f), 0);
}

void RuzuvodPlayer::EntryShot(float t) {
    if (!closeViews || !Busy() || approach || Distance() > entryReach) return;
    Vector3 eye, target;
    float base = 0;
    if (stage == Stage::Pack) {
        const float a = Bell(0.047f, 0.32f, 0.39f, 0.852f, t), k = Ease(0.655f, 1, t);
        eye = {-8.01f - 0.049f * a, 1.317f + 0.054f * a, 0.082f + 0.553f * a};
        target = {-8.469f - 0.144f * a - 0.143f * WideMargin(), 0.928f + 0.052f * a - 0.096f * k, 1.524f};
        base = 63 - 26 * a;
    } else if (stage == Stage::Door) {
        // From the opening's far side, by the wall: his face and the hand on the case side by
        // side, his head clear of the line to the case.
        const float a = Bell(0.045f, 0.483f, 0.651f, 0.97f, t);
        eye = {-8.7f - 0.04f * a, 1.66f, 0.56f - 0.04f * a};
        target = {-8.64f + 0.05f * WideMargin(), 1.5f + 0.06f * a, -0.4f};
        base = 42 - 7 * a;
    } else {
        return;
    }
    PlaceCamera(eye, target, std::max(base, VerticalFor(1.42f * base)));
}

}  // namespace devezer
