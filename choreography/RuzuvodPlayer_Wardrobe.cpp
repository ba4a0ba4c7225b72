// The wardrobe: the free hand slides the panel open by its handle, the shelf glides out, the hand
// touches and strokes the folded shirt's pocket, both hands lift the bundle to the chest, and on
// the bed route the bundle is later laid on the chair; with the close view that films it.
#include <algorithm>
#include <cmath>

#include "character/ArmPose.h"
#include "character/BedroomWalk.h"
#include "character/WalkingAvatar.h"
#include "choreography/OutfitShelf.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/core/Transform.h"
#include "platform/math/MathUtil.h"

namespace devezer {

using platform::Quaternion;
using platform::Vector3;

namespace {
constexpr float uprightPitch = -90;  // the spine bone's upright rest pitch
constexpr float dropHeight = 0.085f; // m, the bundle's hold above the seat
constexpr float landing = 0.13165f;  // s, its free fall from there
// The carrying hands' wrists under the pile, in the bundle's frame: how far inside its side
// edges, and how far below its underside for the palm's skin to bear on the folded trousers.
constexpr float wristOut = 0.165f, wristUnder = 0.0405f;
}  // namespace

float RuzuvodPlayer::Bell(float a, float b, float c, float d, float t) { return Ease(a, b, t) * (1 - Ease(c, d, t)); }

float RuzuvodPlayer::PocketStroke(float t) { return Ease(0.491f, 0.595f, t); }
float RuzuvodPlayer::PocketTouch(float t) { return Bell(0.48f, 0.509f, 0.585f, 0.607f, t); }

float RuzuvodPlayer::FoldToChest() const {
    if (stage != Stage::Dress || !bathroomRoute) return 0;
    WalkingAvatar* avatar = walk ? walk->Avatar() : nullptr;
    const Vector3 p = avatar ? avatar->GetTransform().Position() : GetTransform().Position();
    return platform::Smooth01((-0.048f - p.z) / 0.514f) * platform::Smooth01((-2.92f - p.x) / 0.442f);
}

void RuzuvodPlayer::PresentClothes(float t) {
    if (!outfit || WardrobeOpen()) return;
    WalkingAvatar* avatar = walk ? walk->Avatar() : nullptr;
    if (!avatar) return;
    float p = 0, step = 0;
    bool sequence = false;
    if (stage == Stage::Dress) {
        p = 1;
        step = avatar->LoadStep();
    } else if (stage == Stage::CheckClothes && Busy() && !approach) {
        p = t;
        sequence = true;
    } else {
        return;
    }
    const platform::Transform& body = avatar->GetTransform();
    outfit->Present(body, p, step, breath, FoldToChest());
    outfit->Flex(p, step, placing ? t : 0);
    if (placing) {
        SetOnChair(t);
        return;
    }

    if (standingSpine) {
        const float A = Bell(0.008f, 0.076f, 0.36f, 0.465f, p), B = Bell(0.36f, 0.465f, 0.811f, 0.98f, p);
        const float D = Ease(0.098f, 0.284f, p), K = Bell(0.362f, 0.463f, 0.607f, 0.709f, p);
        const float N = Ease(0.52f, 0.71f, p);
        const Quaternion target = body.Rotation() * Quaternion::Euler(0, (7 - 13 * D) * A - 4.7f * B, 0) *
                                  Quaternion::Euler((33 - 2.5f * D) * A + (33.1f - 21 * K) * B + uprightPitch, 0, 0);
        standingSpine->SetRotation(Quaternion::Slerp(standingSpine->Rotation(), target, std::min(1.0f, A + B)));
        if (platform::Transform* neck = standingSpine->Find("Neck"))
            neck->SetLocalRotation(Quaternion::Slerp(
                neck->LocalRotation(),
                Quaternion::Euler(8 + 16.1f * K - 12 * A + 2.7f * B - 6 * N, 0, (6 - 19 * D) * A - 6 * B),
                Ease(0, 0.063f, p)));
    }
    if (sequence && p < 0.48f) SlideDoor(p);
    if (sequence && p > 0.38f && p < 0.7f) ReadHem(p);
    HoldFold(freeArm, p);
    HoldFold(carryArm, p);
    if (sequence && closeViews) WardrobeView(p);
}

void RuzuvodPlayer::SlideDoor(float t) {
    const float weight = Bell(0.011f, 0.076f, 0.401f, 0.467f, t);
    if (weight <= 0 || !freeArm.upper || !outfit) return;
    const ArmPose::Snapshot before(freeArm);
    const float grip = Bell(0.113f, 0.153f, 0.307f, 0.345f, t), f = Ease(0.155f, 0.302f, t);
    const Quaternion L = Quaternion::LookRotation({0.566f - 0.661f * f, 0, -1}, Vector3::Up());
    const Quaternion hand = L * Quaternion::LookRotation(Vector3::Back(), Vector3::Right());
    const float away = Ease(0.373f, 0.398f, t) + 1 - Ease(0.046f, 0.074f, t);
    const float o = Ease(0.351f, 0.383f, t), F = Ease(0.075f, 0.11f, t);
    const Vector3 pivot = outfit->Pull() + L * Vector3{(o + 1 - F) * 0.056f + 0.012f * (1 - grip) + 0.0265f, 0, -0.076f} +
                          away * Vector3{-0.042f, 0.124f * f - 0.082f, 0.067f * f + 0.158f};
    freeArm.Palm(pivot, {-0.59f, -0.94f, 0.231f}, hand, 0.38f, 1, 0);
    if (t > 0.38f && freeArm.wrist && freeArm.fore) {
        const Quaternion w = freeArm.wrist->Rotation();
        const Quaternion eased = Quaternion::RotateTowards(freeArm.fore->Rotation(), w, 34);
        freeArm.wrist->SetRotation(Quaternion::Slerp(w, eased, Ease(0.38f, 0.394f, t)));
    }
    freeArm.GraspBar(grip);
    before.Blend(freeArm, weight);
}

void RuzuvodPlayer::ReadHem(float t) {
    const float weight = Bell(0.396f, 0.477f, 0.688f, 0.706f, t);
    if (weight <= 0 || !freeArm.upper || !outfit || !outfit->bundle) return;
    const float stroke = PocketStroke(t), touch = PocketTouch(t);
    const Vector3 base = outfit->bundle->TransformPoint({0.081f, 0.15538f, 0.066f * stroke - 0.093f}) +
                         Vector3{-0.117f, 0.0141f, 0.142f} * Ease(0.59f, 0.651f, t);
    const Quaternion R = Quaternion::LookRotation({-0.712f, 0.232f, 0.74f}, Vector3::Up());
    const float lift = 0.041f * (1 - Bell(0.453f, 0.49f, 0.591f, 0.625f, t)) -
                       (0.00306f + 0.00069f * (1 - stroke)) * touch;
    freeArm.Palm(base - R * Vector3{0.009f, -0.0113f, -0.164f} + Vector3::Up() * lift, {-0.914f, 0.14f, 0.052f}, R, 0,
                 weight, 1);
}

void RuzuvodPlayer::HoldFold(const ArmPose& arm, float t) {
    if (!arm.upper || !outfit || !outfit->bundle) return;
    const float sign = static_cast<float>(arm.sign);
    const float u = sign < 0 ? t + 0.033f : t;
    const float weight = Ease(sign < 0 ? 0.608f : 0.629f, 0.702f, u);
    if (weight <= 0) return;
    const float o = 1 - Ease(0.691f, 0.746f, u), r = Ease(0.723f, 0.751f, u), k = Ease(0.692f, 0.728f, u);
    const platform::Transform& bundle = *outfit->bundle;
    const Vector3 pivot = bundle.TransformPoint({(wristOut + 0.099f * o) * sign, outfit->Underside() - wristUnder - 0.0108f * (1 - r),
                                                 -0.059f - 0.119f * o - 0.131f * (1 - k)});
    const Vector3 pole = bundle.TransformDirection({(0.872f - 0.621f * FoldToChest()) * sign, -0.765f, -0.08f});
    const Quaternion rotation = bundle.Rotation() * Quaternion::AngleAxis(-9 * sign, Vector3::Forward()) *
                                Quaternion::LookRotation({0.682f * sign, 0, -0.731f}, Vector3::Down());
    arm.Palm(pivot, pole, rotation, 0, weight, 1);
}

void RuzuvodPlayer::WardrobeView(float t) {
    if (!outfit || !outfit->bundle) return;
    const Vector3 held = outfit->bundle->Position();
    Vector3 eye, target;
    float fov = 0;
    if (t < 0.078f) {
        eye = {-0.712f, 1.597f, 0.428f};
        target = {-1.734f, 1.318f, -0.927f};
        fov = 41;
    } else if (t < 0.342f) {
        const float u = Ease(0.128f, 0.301f, t);
        eye = outfit->Pull() + Vector3{0.422f, 0.212f - 0.128f * u, 0.159f};
        target = outfit->Pull() + Vector3{0.009f, -0.01f, 0};
        fov = 46;
    } else if (t < 0.628f) {
        const float u = Ease(0.338f, 0.547f, t);
        eye = {-1.073f - 0.265f * u, 1.658f - 0.125f * u, -0.545f - 0.233f * u};
        target = held + Vector3{-0.022f, 0.137f, 0.007f};
        fov = 44 - 4 * u;
    } else {
        const float u = Ease(0.688f, 0.954f, t);
        eye = {-1.045f + 0.351f * u, 1.226f + 0.288f * u, -0.882f + 0.08f * u};
        target = held + Vector3{-0.004f, 0.066f + 0.079f * u, 0.074f * u};
        fov = 42 + 4 * u;
    }
    const Vector3 aim = target + PictureLeft(eye, target) * (Vector3::Distance(eye, target) * 0.058f * WideMargin());
    PlaceCamera(eye, aim, std::max(fov, VerticalFor(55)));
}

void RuzuvodPlayer::SetOnChair(float t) {
    WalkingAvatar* avatar = walk ? walk->Avatar() : nullptr;
    if (!avatar || !outfit || !outfit->bundle) return;
    const platform::Transform& body = avatar->GetTransform();
    const float clear = Ease(0.651f, 0.76f, t), letGo = Ease(0.565f, 0.637f, t), h = Ease(0.129f, 0.559f, t);
    const float v = Ease(0.183f, 0.603f, t), b = Bell(0.127f, 0.531f, 0.702f, 0.971f, t);
    const float regain = 1 - Ease(0.721f, 0.929f, t);

    Vector3 shift = Target().stand - body.Position();
    shift.y = 0;
    if (shift.Magnitude() > 0.057f) shift = shift.Normalized() * 0.057f;
    avatar->LowerClothes(Bell(0.16f, 0.566f, 0.694f, 0.986f, t), shift);
    if (standingSpine) {
        standingSpine->SetRotation(Quaternion::Slerp(standingSpine->Rotation(),
                                                     body.Rotation() * Quaternion::Euler(62 * b + uprightPitch, 0, 0),
                                                     std::min(1.0f, 3 * b)));
        if (platform::Transform* neck = standingSpine->Find("Neck"))
            neck->SetLocalRotation(Quaternion::Euler(2 + 18 * Ease(0.018f, 0.19f, t) - 23 * b, 0, -2 * b));
    }

    platform::Transform& bundle = *outfit->bundle;
    Vector3 place = bundle.Position();
    place.x += (SeatTop.x - place.x) * h;
    place.z += (SeatTop.z - place.z) * h;
    place.y += (SeatTop.y + dropHeight - place.y) * v;
    const Quaternion rot = Quaternion::Slerp(bundle.Rotation(), SeatGrain(), h);
    const float since = LaySeconds * std::max(0.0f, t - 0.603f);
    const float n = std::max(0.0f, since - landing), s = 0.42f * n * std::exp(-23 * n);
    bundle.SetPositionAndRotation(place - Vector3::Up() * std::min(dropHeight, 4.905f * since * since), rot);
    bundle.SetLocalScale({1 + 0.916f * s, 1 - 5.38f * s, 1 + 0.87f * s});

    for (const ArmPose* arm : {&carryArm, &freeArm}) {
        if (!arm->upper) continue;
        const float sign = static_cast<float>(arm->sign);
        const Vector3 pivot = place + rot * Vector3{(wristOut + 0.105f * letGo - 0.035f * clear) * sign,
                                                    outfit->Underside() - wristUnder - 0.0065f * Ease(0.604f, 0.632f, t) +
                                                        0.119f * clear,
                                                    -0.059f - 0.1f * letGo - 0.132f * clear};
        const Quaternion rotation = rot * Quaternion::AngleAxis((11 * clear - 9) * sign, Vector3::Forward()) *
                                    Quaternion::LookRotation({0.682f * sign, 0, -0.731f}, Vector3::Down());
        arm->Palm(pivot, rot * Vector3{0.872f * sign, -0.765f, -0.08f}, rotation, 0, regain, 1 - clear);
    }

    if (!closeViews) return;
    const Vector3 aim = Vector3::Lerp(body.TransformPoint({0, 1.203f, 0.343f}), bundle.Position() + Vector3::Up() * 0.124f,
                                      0.331f + 0.669f * Ease(0.052f, 0.64f, t));
    const Vector3 eye{0.112f - 0.155f * v, 1.493f - 0.271f * v, -1.61f + 0.347f * v};
    PlaceCamera(eye, aim + PictureLeft(eye, aim) * (0.093f * WideMargin()), std::max(46 - 6 * v, VerticalFor(60)));
}

}  // namespace devezer
