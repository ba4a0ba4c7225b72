// The basin between the bedside washing and the washstand: held before the body as he stands up
// from bed, carried to the sink, tipped and emptied into it, and set on the table rack. Every pose
// is closed-form in the stage's time except two small springs that give the carried basin its
// inertia and its water's slosh; they integrate the frame step and stand still when it is 0.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/math/MathUtil.h"
#include "washing/WashChair.h"
#include "washing/WashingPose.h"
#include "washing/WaterSection.h"

namespace devezer {

using platform::Fall;
using platform::Pi;
using platform::Quaternion;
using platform::Rise;
using platform::Smooth01;
using platform::Vector3;

namespace {

constexpr Vector3 up{0, 1, 0};
// Where the standing man carries the basin, in the rig frame.
constexpr Vector3 carrying{0, 0.222f, 0.379f};
constexpr float basinHolds = 0.00054f;  // the water collected at the bedside, cubic metres
constexpr float drainSeconds = 3.89f;
constexpr float overBowlLean = 10;  // degrees the spine bends further while the basin pours low

Vector3 ClampLength(Vector3 v, float most) {
    const float m = v.Magnitude();
    return m > most ? v * (most / m) : v;
}

}  // namespace

float WashingPose::Ease(float start, float end, float t) { return platform::Window(start, end, t); }

Vector3 WashingPose::Spout() const { return basin ? basin->TransformPoint({0, 0.063536f, 0.21f}) : Vector3{}; }

Vector3 WashingPose::Stabilise(float progress) const {
    const float w = Fall(progress, 0, 0.135f) * Rise(stepping, 0.005f, 0.182f);
    if (w <= 0 || !frame || !spine) return {};
    // A point fixed to the body below the swaying spine, at most 3.8 cm from the carrying point.
    const platform::Transform* body = spine->Parent() ? spine->Parent()->Parent() : nullptr;
    const Vector3 local{0, 1.121f - 0.022f * stepping, 0.379f};
    const Vector3 p = frame->InverseTransformPoint(body ? body->TransformPoint(local) : local);
    const Vector3 d{0.66f * p.x, 0.816f * (p.y - carrying.y), 0.52f * (p.z - carrying.z)};
    return ClampLength(d, 0.038f) * w;
}

Quaternion WashingPose::FreeSurface(Vector3 centre, float progress) {
    if (Delta > 0) {
        if (Delta > 0.18f || !carryingWater || Vector3::Distance(centre, previousBowl) > 0.3f) {
            bowlSpeed = normalSlope = slopeVelocity = Vector3{};
        } else {
            Vector3 v = (centre - previousBowl) / Delta;
            v.y = 0;
            const Vector3 dv = ClampLength(v - bowlSpeed, 7.7f * Delta);
            bowlSpeed = v;
            slopeVelocity += dv * 0.63003f;
            // x'' + 2a x' + w0^2 x = 0 advanced exactly over the step.
            constexpr float a = 1.2679007f, omega = 2.1384623f, omega0Squared = 6.1805935f;
            const float E = std::exp(-a * Delta);
            const float C = E * std::cos(omega * Delta), S = E * std::sin(omega * Delta) / omega;
            const Vector3 x = normalSlope, rate = slopeVelocity;
            normalSlope = x * (C + a * S) + rate * S;
            slopeVelocity = rate * (C - a * S) - x * (omega0Squared * S);
            const float lean = normalSlope.Magnitude();
            if (lean > 0.122f) {
                const Vector3 n = lean > 0.00001f ? normalSlope / lean : Vector3{};
                normalSlope = n * 0.122f;
                slopeVelocity -= n * std::max(0.0f, Vector3::Dot(n, slopeVelocity));
            }
        }
        previousBowl = centre;
        carryingWater = progress < 0.197f;
    }
    const Vector3 l = frame ? frame->InverseTransformDirection(normalSlope) : normalSlope;
    const float k = Fall(progress, 0.036f, 0.115f);
    return Quaternion::FromToRotation(up, up + l * k);
}

Vector3 WashingPose::Weigh(Vector3 point, float lift, float dt) {
    const float k = 1 - lift;
    if (dt <= 0 || !frame) return sway * k;
    const Vector3 q = frame->TransformPoint(point);
    dt = platform::Clamp(dt, 0.001f, 0.09f);
    const Vector3 v = holding ? (q - previousCenter) / dt : Vector3{};
    // The load's inertia against the acceleration, in the rig frame.
    const Vector3 a = ClampLength(frame->InverseTransformDirection((previousVelocity - v) / dt), 15);
    previousCenter = q;
    previousVelocity = v;
    holding = true;
    sway = Vector3::SmoothDamp(sway, a * k, swayVelocity, 0.145f, 90, dt);
    return sway * k;
}

float WashingPose::PourBasin(float t) {
    const std::array<float, 31>& P = BasinPitch;
    const std::array<float, 31>& S = BasinSlope;
    constexpr int n = 31;
    if (t <= EmptyStart) return Rise(t, 0.15f, 0.156f) * P[0];
    if (t >= EmptyEnd) return P[n - 1] + Rise(t, EmptyEnd, 0.072f) * (87 - P[n - 1]);
    // A cubic Hermite through the table, its samples denser toward the end of the window.
    const float u = platform::Clamp01((t - EmptyStart) / (EmptyEnd - EmptyStart));
    const float x = (1 - std::sqrt(1 - u)) * (n - 1);
    const int i = std::min(n - 2, static_cast<int>(x));
    const float f = x - static_cast<float>(i);
    const std::size_t j = static_cast<std::size_t>(i);
    return P[j] + Smooth01(f) * (P[j + 1] - P[j]) + f * (f - 1) * ((f - 1) * S[j] + f * S[j + 1]);
}

Vector3 WashingPose::BowlArc(float t, float angle, float& lift) {
    // The time at which the plain ramp 87·rise(a; 0.15, 0.458) reaches the angle. The argument of
    // the arc sine is clamped: at the end of the emptying rounding can carry it past 1.
    const float a = angle <= 0
                        ? t
                        : 0.15f + 0.458f * (0.5f + std::sin(std::asin(platform::Clamp(2 * angle / 87 - 1, -1.0f, 1.0f)) / 3));
    lift = Smooth01(a / 0.46f);
    return {0, 0.222f + 0.143f * lift,
            0.369f + 0.01f * (1 - lift) + 0.032f * Smooth01(4 * a) + 0.124f * Rise(a, 0.29f, 0.284f) -
                0.023f * Bump(t, 0.159f, 0.156f, 0.524f, 0.09f)};
}

float WashingPose::OverBowlWeight(float t) {
    // In with the tipping's own ramp; out once the water has left the lip, so that the trip to
    // the rack starts where the arc has it and clears the bowl's rim and the counter's edge.
    return Rise(t, 0.15f, 0.156f) * Fall(t, 0.545f, 0.08f);
}

Vector3 WashingPose::OverBowl(float t) {
    // The arc alone pours from the tap's height, 20 cm above the bowl's rim and right under the
    // outlet: brought down and a little back toward him, the lip pours from 12 cm down to 5 cm
    // above the rim, over the bowl's near half, so that the stream is seen leaving the lip some
    // 9 cm before the tap's line and not falling from the tap.
    return Vector3{0, -0.09f, -0.03f} * OverBowlWeight(t);
}

WashingPose::Pose WashingPose::EmptyPose(float time) {
    const float t = time / drainSeconds + EmptyStart;
    const float pitch = PourBasin(t);
    float lift;
    return {BowlArc(t, pitch, lift) + OverBowl(t), Quaternion::Euler(pitch, 0, 0)};
}

void WashingPose::LeaveBed(float s, float dt) {
    if (!frame || !basin) return;
    Begin(true, false);
    const float A = Rise(s, 0.433f, 0.32f), B = Bump(s, 0.479f, 0.195f, 0.716f, 0.216f),
                C = Bump(s, 0.067f, 0.184f, 0.39f, 0.149f), D = Bump(s, 0.588f, 0.086f, 0.674f, 0.136f),
                E = Bump(s, 0.009f, 0.203f, 0.247f, 0.246f);
    // From where the set-down left it the basin swings forward by up to 0.22 while the body stands
    // up, and ends at the carrying point.
    const Vector3 p{0.008f * D - 0.011f * E, 0.361f + 0.008f * B + 0.027f * C - 0.139f * A - 0.013f * D,
                    0.365f + 0.014f * A + 0.22f * B - 0.013f * C};
    const Vector3 g = Weigh(p, 0, dt);
    basin->SetLocalPositionAndRotation(p + g * 0.002f, Quaternion::Euler(0.23f * g.z, 0, -0.23f * g.x));
    if (insideBasin)
        insideBasin->Fill(*basinWater, *basin, basinHolds, Quaternion::Euler(-0.28f * g.z, 0, 0.28f * g.x), 0);
    const float unseat = Rise(s, 0.187f, 0.135f);
    for (const ArmPose& arm : arms) GripBasin(arm, 0, 0, 1 - A, unseat, 0);
}

void WashingPose::Carry(float tip) {
    if (!frame) return;
    if (!basin) {
        Hide();
        return;
    }
    Begin(true, false);
    const float pitch = PourBasin(tip);
    float L;
    const Vector3 arc = BowlArc(tip, pitch, L);
    const Vector3 st = Stabilise(tip);
    const Vector3 g = Weigh(st + carrying, L, Delta);

    // The sway fades as the tipping starts; the hands let go over the last 0.133; the basin goes
    // to the rack from 0.602.
    const float G = Fall(tip, 0.217f, 0.089f);
    const float R = platform::Clamp01((tip - 0.865f) / 0.133f);
    const float hold = 1 - Smooth01(R);
    const float c = Rise(tip, 0.602f, 0.26f);

    // Bent over the sink to pour low, and further down to the rack.
    const float over = OverBowlWeight(tip);
    spine->SetRotation(Quaternion::Slerp(spine->Rotation(),
                                         frame->Rotation() * Quaternion::Euler(0, 25 * c, 0) *
                                             Quaternion::Euler(15 * c + 6 + overBowlLean * over - 90, 0, 0),
                                         Rise(tip, 0, 0.186f) * hold));

    basin->SetLocalPositionAndRotation(arc + OverBowl(tip) + st + g * (0.002f * G),
                                       Quaternion::Euler(pitch + 0.23f * G * g.z, 0, -0.23f * G * g.x));
    // Up and back on its way to the rack.
    const Vector3 P = basin->Position();
    basin->SetPositionAndRotation(P + (WashChair::Rack - P) * c + frame->TransformDirection({0, 0.062f, -0.134f}) * std::sin(Pi * c),
                                  Quaternion::Slerp(basin->Rotation(), WashChair::Racked, c));

    // The water runs out between EmptyStart and EmptyEnd; the discharge is strongest midway.
    const float S = platform::Clamp01((tip - EmptyStart) / (EmptyEnd - EmptyStart));
    const float V = (1 - S) * (1 - S) * (1 + 2 * S);
    const Quaternion q = FreeSurface(basin->Position(), tip);
    if (insideBasin)
        insideBasin->Fill(*basinWater, *basin, basinHolds * V, q, 4 * S * (1 - S) * Smooth01(V / 0.082f));

    // The left hand lets go first; the right opens and lets go once R passes 0.451.
    for (const ArmPose& arm : arms) {
        if (!arm.upper) continue;
        const bool isRight = arm.sign > 0;
        const ArmPose::Snapshot before(arm);
        GripBasin(arm, pitch + c * (94 - pitch), c, 0, 0, isRight ? R : 0);
        if (hold < 1) before.Blend(arm, isRight ? Fall(R, 0.451f, 0.549f) : hold);
    }
    if (neck)
        neck->SetLocalRotation(Quaternion::Slerp(neck->LocalRotation(), Quaternion::Euler((11 - 10 * c) * L + 4, 0, 0), hold));
    // The water lands 0.303 m below the tap's outlet; its clock is negative before it runs.
    if (waterJet && insideBasin)
        waterJet->Empty(*insideBasin, *basinWater, frame->InverseTransformPoint(WashingWater::Outlet + Vector3{0, -0.303f, 0}),
                        (tip - EmptyStart) * drainSeconds);
}

void WashingPose::StoreBasin(platform::Transform& source) {
    if (!basin) return;
    const Quaternion mesh = basin->ChildCount() > 0 ? basin->GetChild(0)->LocalRotation() : Quaternion::Identity();
    source.SetRotation(WashChair::Racked * mesh);
    WashChair::Seat(source, WashChair::Rack);
    source.Owner().SetActive(true);
}

}  // namespace devezer
