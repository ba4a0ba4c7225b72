// The bedside washing and the rise: the trunk turned and leaned toward the chair to take the cup
// and held there through the six pours, the shots of taking the cup and of the pours, setting the
// cup down, and standing up with the basin into the walking body, whose camera takes over.
//
// Sections: turning toward the chair; the bedside shots; setting down and rising; the switch to
// the walking body.
#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "character/BedroomWalk.h"
#include "character/WalkingAvatar.h"
#include "choreography/Bedding.h"
#include "clothing/DerbyPair.h"
#include "clothing/FabricDepth.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/CharacterController.h"
#include "platform/render/Camera.h"
#include "platform/render/PostProcess.h"
#include "washing/WashChair.h"
#include "washing/WashingPose.h"

namespace devezer {

using platform::Pi;
using platform::Quaternion;
using platform::Vector3;

namespace {
// Where he stands after rising, beside the bed.
constexpr Vector3 standSpot{-0.866f, 0.02f, -0.542f};
// The stand-up shot's world targets.
constexpr Vector3 exitEye{-1.481f, 1.141f, 1.377f};
constexpr float coversSitting = 0.761f;  // the covers' length scale once he sits
constexpr float trailBlend = 0.22f;      // of the stand-up, how long before TrailFrom the trail begins
}  // namespace

// --- Turning toward the chair ------------------------------------------------------------------

void RuzuvodPlayer::TurnToWater(float t, bool returning) {
    if (!rig || !spine) return;
    if (!legs) legs = rig->Find("LowerBody");
    const float d = returning ? WashingPose::ChairReturn(t) : WashingPose::ChairTake(t);
    float c, b, a;
    if (returning) {
        c = 1 - Ease(0.826f, 0.992f, d);
        b = 1 - Ease(0.697f, 0.872f, d);
        a = 1 - Ease(0.704f, 0.983f, d);
    } else {
        c = Ease(0.054f, 0.251f, d);
        b = Ease(0.218f, 0.459f, d);
        a = Ease(0.071f, 0.473f, d);
    }
    byChair = 0.54f * b + 0.46f * c;
    const float beta = 4 * b * (1 - b), gamma = 4 * c * (1 - c);
    chairOffset = {WashChair::Lean.x * byChair, 0.013f * beta + 0.02f * gamma + WashChair::Lean.y * byChair,
                   0.012f * (gamma - beta) + WashChair::Lean.z * byChair};
    const Vector3 at = rig->Position() + chairOffset;
    spine->SetPosition(at);
    if (legs) {
        legs->SetPosition(at);
        legs->SetLocalRotation(Quaternion::AngleAxis(-10.27f * byChair, Vector3::Forward()));
    }

    float e, k, P, Y, g0, g1, f;
    if (returning) {
        e = WashingPose::Down(d);
        k = 5.26f;
        f = Ease(0.561f, 0.753f, d);
        P = 19.8f + 18.5f * e + 14.19f * Ease(0.339f, 0.516f, d) * (1 - Ease(0.555f, 0.744f, d)) - 26.1f * f;
        Y = 17.2f * e;
        g0 = Ease(0.13f, 0.28f, d);
        g1 = Ease(0.337f, 0.48f, d);
    } else {
        e = WashingPose::Lifting(d);
        k = 2.58f;
        P = 19.8f + 16.54f * e;
        Y = 9.58f * e;
        g0 = Ease(0.49f, 0.608f, d);
        g1 = Ease(0.685f, 0.926f, d);
        f = 0;
    }
    const float sway = (1 - 0.77f * g0 * (1 - g1)) * 0.396f * std::sin(breath);
    const Quaternion target = Quaternion::AngleAxis(Y, Vector3::Up()) *
                              Quaternion::AngleAxis(P - 90 + sway, Vector3::Right()) *
                              Quaternion::AngleAxis(-k * e, Vector3::Down());
    const Quaternion facing = Quaternion::Slerp(Quaternion::Identity(), WashChair::Facing, a);
    spine->SetRotation(facing * Quaternion::Slerp(spine->Rotation(), target, a) *
                       Quaternion::AngleAxis(-4.6f * (gamma - beta) * (1 - f), Vector3::Up()));
    if (bedside) bedside->Turn = facing;
}

// --- The bedside shots ------------------------------------------------------------------------------

void RuzuvodPlayer::TakeCupView(float t) {
    if (!rig) return;
    const Vector3 R = rig->Position();
    if (t < 0.327f || !closeViews) {
        const float s = Ease(0.058f, 0.484f, t);
        ChairCamera(R + Vector3{1.84f - 0.104f * s, 1.066f - 0.046f * s, 1.438f - 0.15f * s},
                    R + Vector3{0.616f + 0.129f * s, 0.207f + 0.056f * s, 0.119f + 0.023f * s}, 43.5f, 65, 0.188f);
        return;
    }
    const float p = Ease(0.632f, 0.901f, t), q = Ease(0.287f, 0.605f, t);
    const Vector3 eye = R + Vector3{0.849f + 0.301f * q - 0.228f * p,
                                    0.834f - 0.203f * q + 0.05f * p + 0.005f * std::sin(0.53f * breath),
                                    -0.535f + 0.141f * q + 0.015f * p};
    const Vector3 from{R.x, R.y + 0.142f - 0.103f * q, R.z + 0.123f + 0.011f * q};
    const Vector3 to{R.x, R.y + 0.247f, R.z + 0.136f};
    const Vector3 lerped = Vector3::Lerp(from, to, p);
    ChairCamera(eye, {R.x + 0.979f + 0.002f * p, lerped.y, lerped.z}, 43 + 6.4f * p - 3 * q, 56, 0.112f);
}

void RuzuvodPlayer::AtBedside(float t) {
    if (stage != Stage::BedWash || !rig || !spine) return;
    const Vector3 R = rig->Position();
    if (!closeViews) {
        ChairCamera(R + Vector3{0.633f, 1.59f, -0.742f}, R + Vector3{0.813f, 0.278f, 0.178f}, 36.75f, 53, 0.176f);
        return;
    }
    if (count == 0 && t < 0.118f) {
        ChairCamera(R + Vector3{1.73f, 1.044f, 0.372f}, R + Vector3{0.817f, 0.312f, 0.173f}, 47, 61, 0.17f);
        return;
    }
    // Early in a pour the shot still holds the end of the previous pour's framing.
    int receiving = count;
    if (t < 0.118f) {
        receiving = count - 1;
        t = 1;
    }
    const float sigma = receiving % 2 == 0 ? 1.0f : -1.0f;
    const float c = Ease(0.107f, 0.632f, t) - 0.64f * Ease(0.737f, 0.996f, t);
    const Vector3 at = spine->Position() + WashChair::Facing * Vector3{0.016f * sigma, 0.222f + 0.011f * c, 0.527f};
    const Vector3 eye = at + WashChair::Facing * Vector3{(0.614f - 0.069f * c) * sigma,
                                                   0.411f + 0.051f * c + 0.0073f * std::sin(0.64f * breath),
                                                   0.211f + 0.036f * c};
    ChairCamera(eye, at, 50.5f - 0.94f * c, 61, 0.143f);
}

// --- Setting down and rising --------------------------------------------------------------------------

namespace {
// From `from` to `to` (h 0..1) about the upright axis through centre: the bearing turned the short
// way, the distance and the height eased.
Vector3 RoundAbout(Vector3 centre, Vector3 from, Vector3 to, float h) {
    const Vector3 a = from - centre, b = to - centre;
    const float ra = std::hypot(a.x, a.z), rb = std::hypot(b.x, b.z);
    const float ya = std::atan2(a.x, a.z);
    float turn = std::atan2(b.x, b.z) - ya;
    if (turn > Pi) turn -= 2 * Pi;
    if (turn < -Pi) turn += 2 * Pi;
    if (h >= 1) return to;
    const float bearing = ya + turn * h, r = platform::LerpUnclamped(ra, rb, h);
    return centre + Vector3{std::sin(bearing) * r, platform::LerpUnclamped(a.y, b.y, h), std::cos(bearing) * r};
}
}  // namespace

void RuzuvodPlayer::BedExitView(float placed, float s) {
    if (!model || !view) return;
    const Vector3 P = model->Position();
    const Vector3 Q = standingSpine ? standingSpine->Position() : P;
    const Vector3 baseAim = P + Vector3{0.073f, 0.345f, 0.268f};
    Vector3 eye = P + Vector3{-1.013f, 1.099f, 1.812f};
    Vector3 aim = baseAim;
    float F = 49;
    // The stand-up: toward the room, then trailing back to where the walking camera begins.
    auto rising = [&](float at) {
        const float a0 = Ease(0.66f, 0.913f, at), a1 = Ease(0.268f, 0.792f, at), D = Ease(0.008f, 0.491f, at);
        eye = {platform::LerpUnclamped(P.x - 1.013f, exitEye.x, D) + 0.161f * a0 + 0.542f * a1,
               platform::LerpUnclamped(P.y + 1.099f, exitEye.y, D) + 0.122f * a0 - 0.081f * a1,
               platform::LerpUnclamped(P.z + 1.812f, exitEye.z, D) + 0.108f * a0 + 0.088f * a1};
        aim = Vector3::Lerp(baseAim, {Q.x - 0.224f + 0.104f * a0, Q.y + 0.085f - 0.062f * a0, Q.z + 0.119f}, D);
        F = 49 + 3 * Ease(0.234f, 0.447f, at);
    };
    if (s > 0) {
        rising(s);
        // From TrailFrom the shot trails back to the camera of the moment standing began, which
        // stands far from where the stand-up shot is by then: the two are blended across
        // TrailFrom, so the camera travels there instead of cutting, and it travels round him
        // (turning, its distance and height eased) rather than through him.
        const float h = Ease(TrailFrom - trailBlend, 1, s);
        if (h > 0) {
            const float B = Ease(0.846f, 1, s), C = 1 - B;
            const Vector3 trailEye = trailingEye + Vector3{0.088f * C, -0.062f * C, 0.11f * C};
            const Vector3 trailAim = Vector3::Lerp(Q + Vector3{-0.069f, 0.098f, 0.042f}, trailingAim, B);
            const float trailField = platform::LerpUnclamped(trailingField - 2, trailingField, Ease(TrailFrom, 1, s));
            eye = RoundAbout(Q, eye, trailEye, h);
            aim = Vector3::LerpUnclamped(aim, trailAim, h);
            F = platform::LerpUnclamped(F, trailField, h);
        }
    }
    const float wm = WideMargin();
    aim += PictureLeft(eye, aim) * (0.183f * wm * (1 - Ease(0.66f, 0.924f, s)));
    float W = Ease(0.07f, 0.982f, placed);
    if (closeViews && s <= 0) {
        if (placed < 0.71f) {
            const float K = Ease(0.178f, 0.677f, placed), J = 1 - Ease(0.035f, 0.391f, placed);
            eye = P + Vector3{1.417f + 0.221f * K, 0.819f + 0.095f * K, 1.05f - 0.138f * K};
            const Vector3 L0 = PictureLeft(P + Vector3{1.417f, 0.819f, 1.05f}, P + Vector3{0.848f, 0.159f, 0.029f});
            aim = P + Vector3{0.848f + 0.093f * K, 0.159f + 0.055f * J - 0.041f * K, 0.029f + 0.107f * K} + L0 * (0.14f * wm);
            F = 44.5f + 5.8f * J;
            W = 0.81f;
        } else {
            const float w = 1 - Ease(0.727f, 0.985f, placed);
            eye += Vector3{0.358f * w, 0.012f * w, -0.188f * w};
            aim += Vector3{0.471f * w, -0.077f * w, -0.096f * w};
        }
    }
    PlaceCamera(eye, aim, std::max(F, VerticalFor(63)));
    const float start = 1.6f * Ease(0.045f, 0.914f, s) + platform::LerpUnclamped(1.108f, Vector3::Distance(aim, eye) + 0.54f, W);
    SetFocus(start, start + 0.812f + 1.38f * W, focus.radius);
}

void RuzuvodPlayer::StandWithBasin(float s) {
    BeginStanding();
    WalkingAvatar* avatar = walk ? walk->Avatar() : nullptr;
    if (avatar && model) avatar->SitToStand(model->Position(), s, breath);
    if (folded && avatar) folded->Slide(*avatar, s);
    if (washstand) {
        washstand->LeaveBed(s, ActionDelta());
        washstand->Dampen(0.73f - 0.11f * s, breath);
    }
    if (standingSpine)
        if (const platform::Transform* neck = standingSpine->Find("Neck"))
            Attend(*neck, standingSpine->Position() + Vector3{0, -0.16f, 0} - 0.99f * standingSpine->Up());
    BedExitView(1, s);
}

// --- The switch to the walking body ----------------------------------------------------------------

void RuzuvodPlayer::BeginStanding() {
    if (standingSpine || standingTried) return;
    standingTried = true;
    ClearWashCamera();
    Pose(1);
    TurnToWater(1, true);
    if (bedside) {
        bedside->PutDown(1);
        bedside->Hide();
    }
    if (head) head->SetLocalPosition(neckRest);
    if (covers) covers->SetLocalScale({1, coversSitting, 1});
    RestOnQuilt(1, -1);
    folded = std::make_unique<PulledQuilt>(*this);

    if (platform::CharacterController* capsule = Owner().GetComponent<platform::CharacterController>())
        capsule->SetEnabled(false);
    GetTransform().SetPosition(standSpot);
    if (walk && model) {
        try {
            walk->Begin(*model, sounds.Get());
        } catch (const std::exception& e) {
            platform::Log::Error(std::string("The walking body could not be built: ") + e.what());
        }
        walk->SetEnabled(false);
    }
    if (view) {
        const platform::Transform& camera = view->GetTransform();
        trailingEye = camera.Position();
        const float d = Vector3::Distance(trailingEye, GetTransform().Position() + Vector3::Up());
        trailingAim = trailingEye + camera.Forward() * d;
        trailingField = view->FieldOfView();
    }
    WalkingAvatar* avatar = walk ? walk->Avatar() : nullptr;
    if (avatar && avatar->Built()) {
        standingSpine = avatar->GetTransform().Find("Hips/Spine");
        FabricDepth::Dress(avatar->GetTransform());
        if (spine) avatar->InheritArms(*spine);
        SetHands();
        if (DerbyPair* pair = lacedShoes.Get()) avatar->SetBoots(pair);
        if (!washstand)
            washstand = std::make_unique<WashingPose>(standingSpine.Get(), sinkCup ? &sinkCup->GetTransform() : nullptr,
                                                      nullptr, basin ? &basin->GetTransform() : nullptr,
                                                      washstandParts.get());
    }
    if (covers) covers->SetParent(nullptr, true);
    if (model && standingSpine) model->Owner().SetActive(false);
    if (chair && bedCup) chair->Return(bedCup->GetTransform());
    if (bedCup) bedCup->SetActive(true);
    washstandParts.reset();
}

void RuzuvodPlayer::SetHands() {
    if (!standingSpine) return;
    ArmPose right(*standingSpine, "Right"), left(*standingSpine, "Left");
    carryArm = right.sign < 0 ? right : left;
    freeArm = right.sign < 0 ? left : right;
}

// He has stood up: the final pose of the rise, walking on, the depth of field off.
void RuzuvodPlayer::EndStanding() {
    StandWithBasin(1);
    if (walk) walk->SetEnabled(true);
    focus.on = false;
    if (lens) lens->active = false;
}

}  // namespace devezer
