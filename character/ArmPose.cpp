// Sections: construction and the shape scan; the solvers (Aim, Elbow, Reach, FitDigit, RollGrip);
// the placements (Palm, Lead, Pinch, HoldWool); the hand shapes; the snapshot.
#include "character/ArmPose.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/core/Errors.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/SceneLoader.h"

namespace devezer {

using platform::Quaternion;
using platform::Vector3;

namespace {
constexpr Vector3 back{0, 0, -1}, up{0, 1, 0}, forward{0, 0, 1};

// The hand-space pads.
constexpr Vector3 indexPad{0.0413f, -0.0224f, -0.154f};
constexpr Vector3 pinchPad{0.0379f, -0.054f, -0.0997f};
constexpr Vector3 pinchPadOnForearm{0.038f, -0.054f, -0.345f};
// Along a straight hand, the pinch pad lies this far from the elbow.
constexpr float padFromElbowM = 0.3447f;
// The forearm length assumed without a wrist bone.
constexpr float bareForearmM = 0.3f;
// The copied hand model's culling box.
constexpr Vector3 handBoundsCentre{0, 0, -0.18f}, handBoundsExtents{0.1f, 0.105f, 0.255f};

Vector3 Sided(Vector3 v, int sign) { return {v.x * static_cast<float>(sign), v.y, v.z}; }

bool EndsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The angle of a rotation in degrees from its w, 0 for a rotation within a hair of identity.
float TurnAngle(float w) {
    const float c = std::min(std::fabs(w), 1.0f);
    return c > 0.999999f ? 0.0f : 2 * std::acos(c) * platform::Rad2Deg;
}

// Normalised projection of v onto the plane normal to n (v itself when n is zero).
Vector3 Across(Vector3 v, Vector3 n) {
    return (n.SqrMagnitude() == 0 ? v : Vector3::ProjectOnPlane(v, n)).Normalized();
}
// The forearm's line (elbow to wrist) of an arm whose wrist is at v from the shoulder, the reach
// held within rMin..rMax, the elbow toward pole; H is the upper-arm length and F = H^2 - L^2.
Vector3 ForearmLine(Vector3 v, Vector3 pole, float H, float F, float rMin, float rMax) {
    const float r = platform::Clamp(v.Magnitude(), rMin, rMax);
    const Vector3 n = v.Normalized();
    const Vector3 p = Across(pole, n);
    const float x = (F + r * r) / (2 * r), y = std::sqrt(std::max(0.0f, H * H - x * x));
    return n * (r - x) - p * y;
}
}  // namespace

// --- Construction ----------------------------------------------------------------------------

ArmPose::ArmPose(platform::Transform& spine, std::string_view prefix) {
    const std::string side(prefix);
    upper = spine.Find(side + "Arm");
    fore = upper ? upper->Find(side + "Forearm") : nullptr;
    if (!upper || !fore) throw platform::InvalidDataError("The rig has no " + side + "Arm with its " + side + "Forearm");
    wrist = fore->Find("Wrist");
    const bool right = upper->LocalPosition().x > 0;
    sign = right ? 1 : -1;

    platform::Transform* combinedAt = fore->Find("CuffAndHand" + side);
    platform::Renderer* combined = combinedAt ? combinedAt->Owner().GetComponent<platform::Renderer>() : nullptr;
    for (int i = 0; i < fore->ChildCount() && !hand; ++i)
        hand = fore->GetChild(i)->Owner().GetComponentInChildren<platform::SkinnedMeshRenderer>(true);

    if (!hand) {
        // A rig without its own hands borrows one from the hand pose models, once per arm: the
        // copy is a descendant of the forearm, so the next pose of this arm finds it above.
        const std::shared_ptr<platform::Model> poses = platform::Model::Load("RuzuvodHandPoses");
        const platform::SceneObject* source =
            poses ? poses->Find(std::string("HandPoses/Hand") + (right ? "Right" : "Left")) : nullptr;
        const auto* skinned = source ? source->GetComponent<platform::SkinnedMeshRenderer>() : nullptr;
        if (skinned && skinned->SharedMesh() && skinned->SharedMesh()->BlendShapeCount() >= 2) {
            platform::SceneObject* copy = fore->GetScene().Instantiate(*source, fore, false);
            copy->SetName(source->Name());
            hand = copy->GetComponent<platform::SkinnedMeshRenderer>();
            hand->SetLocalBounds(platform::Bounds(handBoundsCentre, handBoundsExtents * 2));
            hand->SetBlendShapeWeight(0, 0);
            hand->SetBlendShapeWeight(1, 0);
        }
    }
    if (combined) {
        if (!hand) combined->GetTransform().SetLocalRotation(Quaternion::AngleAxis(180, forward));
        combined->SetEnabled(!hand);
    }
    cuff = hand ? static_cast<platform::Renderer*>(hand) : combined;
    if (!hand || !hand->SharedMesh()) return;

    // Matched by the end of each name, in index order; a later match overwrites an earlier one.
    const platform::Mesh& mesh = *hand->SharedMesh();
    const int count = mesh.BlendShapeCount();
    for (int i = 0; i < count; ++i) {
        const std::string& name = mesh.GetBlendShapeName(i);
        if (EndsWith(name, "Relax")) relaxed = i;
        if (EndsWith(name, "Grip")) grip = i;
        if (EndsWith(name, "Bowl0") && i + BowlShapes - 1 < count) support = i;
        if (EndsWith(name, "Terry0") && i + TowelShapes - 1 < count) terry = i;
        if (EndsWith(name, "Gather") && i + GatherShapes - 1 < count) cradle = i;
        if (EndsWith(name, "Handle")) handle = i;
        if (EndsWith(name, "RimPad")) rimPad = i;
        if (EndsWith(name, "Unhook")) unhook = i;
        if (EndsWith(name, "Pinch")) pinch = i;
        if (EndsWith(name, "Palms")) press = i;
        if (EndsWith(name, "Leather")) leather = i;
        if (EndsWith(name, "NearBar")) nearBar = i;
        if (EndsWith(name, "Guide")) guide = i;
        if (EndsWith(name, "Lacing")) lacing = i;
        if (EndsWith(name, "LooseYarn")) looseYarn = i;
        else if (EndsWith(name, "Yarn")) yarn = i;
        if (EndsWith(name, "Falling")) falling = i;
        if (EndsWith(name, "Recoiling")) recoiling = i;
    }
}

// --- Solvers ---------------------------------------------------------------------------------

Quaternion ArmPose::Aim(Vector3 from, Vector3 to) {
    const float a = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (a < 1e-10f) return Quaternion::Identity();
    const float b = Vector3::Dot(from, to) + a;
    // Nearly opposite: the half-way construction below loses its axis.
    if (b < 0.001f * a) return Quaternion::FromToRotation(from, to);
    const Vector3 c = Vector3::Cross(from, to);
    const Quaternion q{c.x, c.y, c.z, b};
    const float n = std::sqrt(Quaternion::Dot(q, q));
    return n == 0 ? Quaternion::Identity() : Quaternion{q.x / n, q.y / n, q.z / n, q.w / n};
}

Vector3 ArmPose::Elbow(Vector3 direction, Vector3 pole, float humerus, float length, Vector3& axis) {
    const float H = humerus, L = length;
    const float d = direction.Magnitude();
    float c = std::max(d, std::fabs(H - L) + 0.001f);
    // A soft limit: past 22 mm short of full extension the reach eases toward 1 mm short.
    const float m = H + L - 0.022f;
    if (c > m) c = m + 0.021f * (1 - std::exp((m - c) / 0.021f));
    const Vector3 n = direction.Normalized();
    const Vector3 p = Across(pole, n);
    const float x = (H * H - L * L + c * c) / (2 * c);
    const float y = std::sqrt(std::max(0.0f, H * H - x * x));
    const Vector3 elbow = n * x + p * y;
    axis = elbow - n * c;
    return elbow;
}

float ArmPose::UpperLength() const { return fore->LocalPosition().Magnitude(); }

void ArmPose::Reach(Vector3 goal, Vector3 pole, Vector3 handBack, float length, float weight, float curl) const {
    Vector3 axis;
    const Vector3 elbow = Elbow(goal - upper->Position(), pole, UpperLength(), length, axis);
    const Quaternion shoulder = upper->Rotation(), forearm = fore->Rotation();
    const Quaternion upperTarget = Aim(shoulder * back, elbow) * shoulder;
    upper->SetRotation(Quaternion::Slerp(shoulder, upperTarget, weight));
    fore->SetRotation(Quaternion::Slerp(forearm, Quaternion::LookRotation(axis, handBack), weight));
    Curl((curl - 0.32f) * platform::Clamp01(weight) + 0.32f);
}

Quaternion ArmPose::FitDigit(Vector3 point, Vector3 pole, Quaternion hand, Vector3 tip, float limit) const {
    if (!wrist) return hand;
    const float H = UpperLength(), z = wrist->LocalPosition().z, F = H * H - z * z;
    const float rMin = std::fabs(H + z) + 0.002f, rMax = H - z - 0.001f;
    const Vector3 shoulder = upper->Position();
    Quaternion q = hand;
    for (int pass = 0; pass < 6; ++pass) {
        const Vector3 f = ForearmLine(point - q * tip - shoulder, pole, H, F, rMin, rMax);
        Quaternion a = Aim(q * back, f);
        const float alpha = TurnAngle(a.w);
        if (alpha - limit < 0.1f) break;
        if (alpha != 0)
            a = Quaternion::SlerpUnclamped(Quaternion::Identity(), a, std::min(0.79f * (alpha - limit) / alpha, 1.0f));
        q = a * q;
    }
    return q;
}

Quaternion ArmPose::FitPinch(Vector3 point, Vector3 pole, Quaternion hand, float limit) const {
    if (!wrist) return hand;
    return FitDigit(point, pole, hand, Sided(pinchPad, sign), limit);
}

Quaternion ArmPose::RollGrip(Quaternion hand, Vector3 axis, Vector3 bar, Vector3 offset, Vector3 pole) const {
    if (!wrist) return hand;
    const float H = UpperLength(), z = wrist->LocalPosition().z, F = H * H - z * z;
    const float rMin = std::fabs(H + z) + 0.001f, rMax = H - z - 0.006f;
    const Vector3 shoulder = upper->Position();
    Quaternion q = hand;
    for (int pass = 0; pass < 5; ++pass) {
        const Vector3 f =
            Vector3::ProjectOnPlane(ForearmLine(bar - q * offset - shoulder, pole, H, F, rMin, rMax), axis);
        const Vector3 along = q * back;
        const float beta = Vector3::SignedAngle(along, f, axis);
        q = Quaternion::AngleAxis(0.49f * beta, axis) * q;
    }
    const float alpha = TurnAngle(Quaternion::Dot(hand, q));
    return alpha != 0 ? Quaternion::SlerpUnclamped(hand, q, std::min(18 / alpha, 1.0f)) : q;
}

// --- Placements ------------------------------------------------------------------------------

// The forearm keeps its direction and takes the hand's roll; the wrist takes the hand's rotation.
void ArmPose::TurnHand(Quaternion rotation) const {
    fore->SetRotation(Aim(rotation * back, -fore->Forward()) * rotation);
    wrist->SetRotation(rotation);
}

void ArmPose::Palm(Vector3 pivot, Vector3 pole, Quaternion rotation, float curl, float weight,
                   float pressure) const {
    if (weight <= 0) return;
    const Snapshot before(*this);
    const float length = wrist ? -wrist->LocalPosition().z : bareForearmM;
    Reach(pivot, pole, rotation * up, length, 1, curl);
    if (wrist) TurnHand(rotation);
    if (press >= 0) SetShape(press, pressure * 100);
    if (weight < 1) before.Blend(*this, weight);
}

void ArmPose::Lead(Vector3 target, Vector3 pole, Quaternion pose, float weight) const {
    if (weight <= 0 || guide < 0 || !wrist) return;
    const Snapshot before(*this);
    const Vector3 tip = Sided(indexPad, sign);
    const Quaternion r = FitDigit(target, pole, pose, tip, 36);
    Palm(target - r * tip, pole, r, 0, 1, 0);
    SetShape(guide, 100);
    before.Blend(*this, weight);
}

void ArmPose::Pinch(Vector3 contact, Vector3 pole, Quaternion orientation, float reach, float close, float tucked,
                    float opening) const {
    if (reach <= 0) return;
    const Snapshot before(*this);
    const float length = wrist ? -wrist->LocalPosition().z : bareForearmM;
    const Vector3 pad = orientation * Vector3{sign * pinchPad.x, pinchPad.y, length - padFromElbowM};
    Reach(contact - pad, pole, orientation * up, length, 1, 0.32f);
    if (hand && pinch >= 0) {
        SetShape(relaxed, (1 - close) * 100);
        if (opening >= 0 && yarn >= 0 && looseYarn >= 0) {
            SetShape(yarn, close * 100 * (1 - opening));
            SetShape(looseYarn, close * 100 * opening);
            SetShape(pinch, 0);
            SetShape(lacing, 0);
        } else {
            const float m = lacing >= 0 ? tucked : 0;
            SetShape(pinch, close * 100 * (1 - m));
            SetShape(lacing, close * 100 * m);
        }
    }
    if (wrist) TurnHand(orientation);
    before.Blend(*this, reach);
}

void ArmPose::HoldWool(Vector3 outward, Vector3 along, Vector3 contact, float spin, float swivel, float liftOff,
                       float reach, float shape, float opening) const {
    // A fixed hand frame: k is the hand-space direction the string runs along in the pinch.
    const Vector3 k{0.86313945f, 0.44843563f, 0.23215474f};
    const Vector3 s = Vector3::Cross(k, forward).Normalized();
    const Vector3 t = Vector3::Cross(k, s);
    const float side = static_cast<float>(sign);
    const Vector3 n = Quaternion::AngleAxis(-side * spin, along) * Across(-outward, along);
    const Vector3 w = Vector3::Cross(along, n) * -side;
    auto map = [&](Vector3 v) { return along * Vector3::Dot(k, v) + n * Vector3::Dot(s, v) + w * Vector3::Dot(t, v); };
    const Quaternion r = Quaternion::LookRotation(map(back), map(up));
    const Vector3 c = contact - n * liftOff;
    const Vector3 pad = r * Sided(pinchPad, sign);
    const Vector3 pole = Quaternion::AngleAxis(-side * swivel, c - pad - upper->Position()) * outward;
    Pinch(c, pole, r, reach, shape, 0, opening);
}

Vector3 ArmPose::IndexPad() const {
    if (wrist) return wrist->TransformPoint(Sided(indexPad, sign));
    // Without a wrist bone the pad sits where a wrist would, down the forearm.
    return fore->TransformPoint(Sided(indexPad, sign) + Vector3{0, 0, pinchPadOnForearm.z - pinchPad.z});
}

Vector3 ArmPose::FingerPad() const {
    return wrist ? wrist->TransformPoint(Sided(pinchPad, sign)) : fore->TransformPoint(Sided(pinchPadOnForearm, sign));
}

// --- Hand shapes -----------------------------------------------------------------------------

void ArmPose::SetShape(int index, float weight) const {
    if (hand && index >= 0) hand->SetBlendShapeWeight(index, weight);
}

float ArmPose::Shape(int index) const { return hand && index >= 0 ? hand->GetBlendShapeWeight(index) : 0.0f; }

void ArmPose::ScaleShape(int index, float factor) const { SetShape(index, Shape(index) * factor); }

void ArmPose::Curl(float amount) const {
    if (!hand) return;
    if (support >= 0)
        for (int i = 0; i < BowlShapes; ++i) SetShape(support + i, 0);
    if (terry >= 0)
        for (int i = 0; i < TowelShapes; ++i) SetShape(terry + i, 0);
    if (cradle >= 0)
        for (int i = 0; i < GatherShapes; ++i) SetShape(cradle + i, 0);
    for (int i : {handle, rimPad, unhook, pinch, leather, nearBar, guide, lacing, yarn, looseYarn, falling, recoiling})
        SetShape(i, 0);
    const float a = platform::Clamp01(amount), g = platform::Clamp01((a - 0.38f) / 0.62f);
    SetShape(relaxed, std::min(a / 0.38f, 1.0f) * 100 * (1 - g));
    SetShape(grip, g * 100);
}

void ArmPose::GraspBar(float close) const {
    if (leather < 0 || nearBar < 0) return Curl(0.38f + 0.5f * platform::Clamp01(close));
    SetShape(relaxed, 0);
    SetShape(nearBar, (1 - close) * 100);
    SetShape(leather, close * 100);
}

void ArmPose::HoldHandle(float fingersOpen, float thumbFree, float rollPressure) const {
    if (handle < 0 || unhook < 0) return Curl(0.8f - 0.42f * platform::Clamp01(fingersOpen));
    ScaleShape(relaxed, thumbFree);
    const float h = (1 - fingersOpen) * 100;
    SetShape(handle, h);
    SetShape(rimPad, h * rollPressure);
    SetShape(unhook, (fingersOpen - thumbFree) * 100);
}

void ArmPose::Support(float pitch, float contact) const {
    if (contact <= 0 || support < 0) return;
    ScaleShape(relaxed, 1 - contact);
    const float p = platform::Clamp(pitch > 0 ? 4 + 2 * pitch : 4 + 4 * pitch, 0.0f, 8.0f);
    const int i = std::min(static_cast<int>(std::floor(p)), 7);
    const float f = p - static_cast<float>(i);
    SetShape(support + i, contact * 100 * (1 - f));
    SetShape(support + i + 1, contact * 100 * f);
}

void ArmPose::Gather(float close, float wipe, float travel) const {
    if (close <= 0 || cradle < 0) return;
    ScaleShape(relaxed, 1 - close);
    ScaleShape(grip, 1 - close);
    SetShape(cradle, close * 100 * (1 - wipe));
    if (wipe <= 0) return;
    const float s = platform::Clamp01(travel) * 5;
    const int i = std::min(static_cast<int>(std::floor(s)), 4);
    const float f = s - static_cast<float>(i);
    SetShape(cradle + 1 + i, close * 100 * wipe * (1 - f));
    SetShape(cradle + 2 + i, close * 100 * wipe * f);
}

void ArmPose::OnFold(int k, float blend, float amount) const {
    if (amount <= 0 || terry < 0) return;
    ScaleShape(relaxed, 1 - amount);
    ScaleShape(grip, 1 - amount);
    SetShape(terry + k, (1 - blend) * amount * 100);
    SetShape(terry + k + 1, blend * amount * 100);
}

void ArmPose::RestingHand(float bend, float amount) const {
    if (!hand || falling < 0 || recoiling < 0 || amount <= 0) return;
    ScaleShape(relaxed, 1 - amount);
    ScaleShape(grip, 1 - amount);
    const float b = platform::Clamp01(bend);
    SetShape(falling, amount * 100 * (1 - b));
    SetShape(recoiling, amount * 100 * b);
}

void ArmPose::RestWrist() const {
    if (wrist) wrist->SetLocalRotation(Quaternion::Identity());
    SetShape(press, 0);
    SetShape(rimPad, 0);
}

// --- Snapshot --------------------------------------------------------------------------------

ArmPose::Snapshot::Snapshot(const ArmPose& arm)
    : shoulder(arm.upper->LocalRotation()),
      elbow(arm.fore->LocalRotation()),
      wrist(arm.wrist ? arm.wrist->LocalRotation() : Quaternion::Identity()) {
    auto at = [&](int i) { return arm.Shape(i); };
    auto three = [&](int start, int first) {
        return start < 0 ? Vector3{} : Vector3{at(start + first), at(start + first + 1), at(start + first + 2)};
    };
    low = three(arm.support, 0);
    carry = three(arm.support, 3);
    spill = three(arm.support, 6);
    upperCheek = three(arm.cradle, 1);
    lowerCheek = three(arm.cradle, 4);
    scoop = arm.cradle < 0 ? 0 : at(arm.cradle);
    relax = at(arm.relaxed);
    fist = at(arm.grip);
    handle = at(arm.handle);
    rimPad = at(arm.rimPad);
    release = at(arm.unhook);
    meet = at(arm.press);
    pinch = at(arm.pinch);
    leather = at(arm.leather);
    nearBar = at(arm.nearBar);
    guide = at(arm.guide);
    lacing = at(arm.lacing);
    yarn = at(arm.yarn);
    looseYarn = at(arm.looseYarn);
    falling = at(arm.falling);
    recoiling = at(arm.recoiling);
}

void ArmPose::Snapshot::Blend(const ArmPose& arm, float t) const {
    arm.upper->SetLocalRotation(Quaternion::Slerp(shoulder, arm.upper->LocalRotation(), t));
    arm.fore->SetLocalRotation(Quaternion::Slerp(elbow, arm.fore->LocalRotation(), t));
    if (arm.wrist) arm.wrist->SetLocalRotation(Quaternion::Slerp(wrist, arm.wrist->LocalRotation(), t));
    if (!arm.hand) return;
    const float k = platform::Clamp01(t);
    auto blend = [&](int index, float captured) {
        if (index >= 0) arm.SetShape(index, captured + (arm.Shape(index) - captured) * k);
    };
    blend(arm.relaxed, relax);
    blend(arm.grip, fist);
    blend(arm.handle, handle);
    blend(arm.rimPad, rimPad);
    blend(arm.unhook, release);
    blend(arm.press, meet);
    blend(arm.pinch, pinch);
    blend(arm.leather, leather);
    blend(arm.nearBar, nearBar);
    blend(arm.guide, guide);
    blend(arm.lacing, lacing);
    blend(arm.yarn, yarn);
    blend(arm.looseYarn, looseYarn);
    blend(arm.falling, falling);
    blend(arm.recoiling, recoiling);
    if (arm.cradle >= 0) {
        blend(arm.cradle, scoop);
        for (int i = 0; i < 3; ++i) {
            blend(arm.cradle + 1 + i, upperCheek[i]);
            blend(arm.cradle + 4 + i, lowerCheek[i]);
        }
    }
    if (arm.support >= 0)
        for (int i = 0; i < 3; ++i) {
            blend(arm.support + i, low[i]);
            blend(arm.support + 3 + i, carry[i]);
            blend(arm.support + 6 + i, spill[i]);
        }
}

}  // namespace devezer
