// The hands on the two-handled cup and the taking of the bedside cup out of the basin on the
// chair: the chair places, the lift's path, the hovering hands, the one cup grip of the whole
// washing (HoldCup) and the slosh of the water in the cup.
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/math/MathUtil.h"
#include "washing/CupShape.h"
#include "washing/WashChair.h"
#include "washing/WashingPose.h"
#include "washing/WaterSection.h"

namespace devezer {

using platform::Pi;
using platform::Quaternion;
using platform::Smooth01;
using platform::Vector3;

namespace {

constexpr Vector3 up{0, 1, 0}, forward{0, 0, 1}, back{0, 0, -1}, right{1, 0, 0};

// v less its part along d (v itself for a d too short to tell).
Vector3 Across(Vector3 v, Vector3 d) {
    const float dd = d.SqrMagnitude();
    return dd < 1.1920929e-7f ? v : v - d * (Vector3::Dot(v, d) / dd);
}

Vector3 Lerp(Vector3 a, Vector3 b, float w) { return Vector3::LerpUnclamped(a, b, w); }

// Where the bar lies in the gripping hand's ring from where the hand's frame would put it (the
// wrist's frame: back up, fingers along -z), metres.
constexpr Vector3 barInRing{0, 0.0046f, -0.0028f};

// Where the open right hand waits before it closes on the cup standing in the basin (rig frame):
// above and outside the cup's right handle, on the hand's way to it, not out at the basin's side.
constexpr Vector3 TakingRest{0.27f, 0.2f, 0.45f};

// The lean spring of the water in the cup: stiffness and damping per second, its bounds.
constexpr float leanStiffness = 233, leanDamping = 9.14f, leanTarget = 0.165f, leanMost = 0.186f;

}  // namespace

// --- Placement ------------------------------------------------------------------------------------

void WashingPose::OnSeat(platform::Transform& vessel, Vector3 location, Quaternion rotation) const {
    const platform::Transform* origin = spine ? spine->Parent() : nullptr;
    vessel.SetPositionAndRotation((origin ? origin->Position() : Vector3{}) + location, rotation);
}

Vector3 WashingPose::LiftPath(float u) {
    // Straight up out of the basin first, then in toward the body, up to 2 cm above the final
    // height on the way; it ends at Centre exactly.
    const float a = Smooth01(u / 0.787f), b = Smooth01((u - 0.24f) / 0.72f);
    const Vector3 r = WashChair::Ready;
    return {r.x + b * (Centre.x - r.x), r.y + a * (Centre.y - r.y) + 0.02f * std::sin(Pi * b), r.z + b * (Centre.z - r.z)};
}

void WashingPose::DrawFromBowl(float u) {
    if (cup) cup->SetLocalPositionAndRotation(LiftPath(u), Quaternion::Identity());
}

void WashingPose::PickUp(float u) {
    if (!cup) return;
    const float a = Smooth01((u - 0.171f) / 0.829f), b = Smooth01(u / 0.721f);
    const Vector3 r = WashChair::Rest;
    const Vector3 at{r.x + a * (Centre.x - r.x), r.y + b * (Centre.y - r.y) + 0.021f * std::sin(Pi * a),
                     r.z + a * (Centre.z - r.z)};
    cup->SetLocalPositionAndRotation(
        at, Quaternion::Slerp(WashChair::Grip, Quaternion::Identity(), Smooth01((u - 0.227f) / 0.694f)));
}

// --- Hovering over the chair ------------------------------------------------------------------

void WashingPose::Hover(const ArmPose& arm, float turn) const {
    if (!arm.upper || !frame) return;
    const float s = static_cast<float>(arm.sign);
    const Quaternion e = Quaternion::Euler(10 + 18 * turn, -s * (31 - 18 * turn), 29 * s);
    const Quaternion rot = frame->Rotation() * e * Quaternion::LookRotation(back, right * s);
    const float y = s > 0 ? 0.135f * (1 - turn) - 0.409f : -0.296f;
    const Vector3 pole = frame->TransformDirection({0.78f * s, y, -0.479f});
    const float c = platform::Clamp01(turn);
    // The right hand, which takes the cup, rises over the basin's rim toward the place where it
    // waits above the cup's handle; the left one waits by the body.
    const Vector3 pivot = frame->TransformPoint(s > 0 ? Vector3::Lerp({0.274f, 0.386f, 0.315f}, TakingRest, c)
                                                      : Vector3{-0.175f - 0.07f * c, 0.352f - 0.061f * c, 0.325f + 0.108f * c});
    arm.Palm(pivot, pole, rot, s > 0 ? 0.287f : 0.391f, 1, 0);
    if (arm.wrist) arm.wrist->SetRotation(Quaternion::Slerp(rot, arm.fore->Rotation(), 0.439f));
}

// --- Taking the cup -----------------------------------------------------------------------------

void WashingPose::TakeFromChair(float t) {
    if (!frame) return;
    HoldWater(-1, t);
    const float T = ChairTake(t);
    Begin(false, false);
    OnSeat(*basin, WashChair::Bowl, WashChair::Facing);
    if (basinWater) basinWater->Owner().SetActive(false);  // the basin is still empty
    if (T <= LiftOff)
        OnSeat(*cup, WashChair::Waiting, WashChair::Facing);  // standing in the basin
    else
        DrawFromBowl((T - LiftOff) / LiftSpan);
    insideCup->Fill(*cupWater, *cup, WaterSection::Full, SurfaceLean(1), 0);

    const float B = Smooth01((T - 0.008f) / 0.218f) * (1 - Smooth01((T - 0.618f) / 0.245f));
    const float w = Smooth01((T - 0.621f) / 0.31f);
    const float turnTo = Smooth01((T - 0.122f) / 0.324f);
    const float a0 = Smooth01((T - 0.263f) / 0.158f) * (1 - Smooth01((T - 0.6f) / 0.169f));
    const float a1 = Smooth01((T - 0.664f) / 0.144f) * (1 - Smooth01((T - 0.876f) / 0.114f));
    if (neck) {
        // A pitch of at least 18 degrees, and a roll that shrinks as the body turns and fades out
        // while the cup rises.
        const Quaternion look = Quaternion::AngleAxis(26 * B * (1 - 0.51f * turnTo) - 2.35f * a1, forward) *
                                Quaternion::Euler(18 + 8 * B + 4 * w + 2.1f * a0 - 0.85f * a1, 1.5f * a0 - 2.2f * a1, 0);
        neck->SetLocalRotation(Quaternion::Slerp(neck->LocalRotation(), look, Smooth01((T - 0.007f) / 0.222f)));
    }
    for (const ArmPose& arm : arms) {
        if (!arm.upper) continue;
        const ArmPose::Snapshot before(arm);
        arm.RestWrist();
        Hover(arm, turnTo);
        if (arm.sign > 0 && T > 0.322f) {
            const ArmPose::Snapshot hovering(arm);
            HoldCup(arm, 1 - Smooth01((T - 0.397f) / 0.214f), TakingRest, 0.085f * (1 - w), true,
                    1 - Smooth01((T - 0.714f) / 0.2f), false, false, -1, 0, 0, {});
            hovering.Blend(arm, Smooth01((T - 0.322f) / 0.129f));
        }
        if (arm.sign < 0 && T > 0.678f) {
            const ArmPose::Snapshot hovering(arm);
            HoldCup(arm, 1 - Smooth01((T - 0.763f) / 0.227f), LeftRest, 0.491f * (1 - w), false, 0, false, false, -1, 0,
                    0, {});
            hovering.Blend(arm, Smooth01((T - 0.678f) / 0.132f));
        }
        before.Blend(arm, Smooth01((T - 0.011f) / 0.141f));
    }
}

// --- The water's lean in the cup --------------------------------------------------------------

Quaternion WashingPose::SurfaceLean(float freedom) {
    if (!cup || !frame) return Quaternion::Identity();
    const Vector3 p = cup->Position();
    const int n = platform::Time::FrameCount();
    if (n - lastFrame > 1 || (p - lastPoint).SqrMagnitude() > 0.0049f || Delta > 0.09f) {
        velocity = tiltRate = tiltState = Vector3{};
    } else if (n != lastFrame && Delta > 0) {
        const float dt = platform::Clamp(Delta, 0.001f, 0.088f);
        const float k = platform::Clamp01(1 - std::exp(-37 * dt));
        const Vector3 v = velocity + ((p - lastPoint) / dt - velocity) * k;
        Vector3 a = (v - velocity) / dt;
        a -= up * Vector3::Dot(a, up);  // the horizontal acceleration
        velocity = v;
        const int m = static_cast<int>(std::ceil(155 * dt));
        a = Vector3::ClampMagnitude(a / 9.81f, leanTarget);
        const Vector3 target = a * freedom;
        const float h = dt / static_cast<float>(m);
        for (int i = 0; i < m; ++i) {
            tiltRate += ((target - tiltState) * leanStiffness - tiltRate * leanDamping) * h;
            tiltState = Vector3::ClampMagnitude(tiltState + tiltRate * h, leanMost);
        }
    }
    lastFrame = n;
    lastPoint = p;
    return Quaternion::FromToRotation(up, up + frame->InverseTransformDirection(tiltState) * freedom);
}

// --- One arm on the cup -------------------------------------------------------------------------

float WashingPose::Forearm(const ArmPose& arm) const { return arm.wrist ? -arm.wrist->LocalPosition().z : 0.3f; }

WashingPose::Pose WashingPose::OverRim(float w) {
    // The hand rises 14.5 mm, rolls 22.6 degrees and yaws -19.2 at w = 1, in the handle's frame.
    const float b = 4 * w * (1 - w);
    Pose o;
    o.position = {0.0014756f * b - 0.0011372f * w, 0.0145104f * w - 0.0006153f * b, 0.0035085f * w - 0.0000263f * b};
    o.rotation = Quaternion::AngleAxis(22.558f * w, forward) * Quaternion::AngleAxis(3.6194f * w, right) *
                 Quaternion::AngleAxis(-19.2419f * w, up);
    return o;
}

void WashingPose::HoldCup(const ArmPose& arm, float release, Vector3 palm, float clearance, bool coaster, float rim,
                          bool exchange, bool counter, float transit, float openPalm, float support, Vector3 arc) const {
    if (!arm.upper || !arm.fore || !cup || !frame) return;
    const float s = static_cast<float>(arm.sign);
    const bool rightArm = arm.sign > 0;
    const float length = Forearm(arm);
    arm.RestWrist();
    const float f = platform::Clamp01(release / 0.32f);
    if (!(transit >= 0)) transit = Smooth01((release - 0.28f) / 0.72f);
    const float tc = platform::Clamp01(transit);

    // The handle's frames and the hand's rotation on it.
    const Quaternion q = CupShape::Loop(arm.sign);
    const Quaternion h = cup->Rotation() * q;
    const Pose o = rim > 0 ? OverRim(rim) : Pose{};
    const Quaternion onBar = Quaternion::Euler(-7, -20 * s, 0);
    const Quaternion g = h * o.rotation * onBar;
    const Quaternion h0 = Quaternion::LookRotation(back, right * s);
    const Quaternion handRot = g * h0;
    Vector3 bar = cup->TransformPoint(CupShape::Bar(arm.sign));
    if (rim > 0) bar += cup->TransformDirection(q * o.position);
    // The closed handle shape rings the bar a little above the palm and toward the fingers:
    // the bar sits in that ring, its tube touching the skin round it, none of it through.
    const Vector3 wristOff = g * Vector3{0.0265f * s, 0, length - 0.321f} - handRot * barInRing;
    const Vector3 rest = frame->TransformPoint(palm);
    const Quaternion frameTurn = frame->Rotation();
    const Vector3 frameUp = frame->Up();

    const Quaternion r = exchange ? frameTurn * q : h;
    Vector3 off = r * Vector3{0.073f * s, 0.124f * rim - 0.02f, -0.023f};
    if (counter)
        off = Lerp(off, frame->TransformDirection({0.037f, -0.006f, -0.093f}), Smooth01((release - 0.218f) / 0.218f));

    // The wrist's goal: from the handle to the rest point, eased off the bar as the hand opens.
    Vector3 goal = Lerp(bar + wristOff, rest, tc) + off * (Smooth01((release - 0.12f) / 0.35f) * (1 - transit));
    if (rim > 0 && coaster) goal += frameUp * (rim * 0.0178f * Smooth01((release - 0.112f) / 0.174f) * (1 - transit));
    if (rightArm && counter)
        goal += (h * right) * (0.043f * Smooth01((release - 0.189f) / 0.147f) * (1 - Smooth01((release - 0.364f) / 0.209f)));
    const float e = Smooth01(f);
    goal += (r * right) * (0.00122f * rim * 4 * e * (1 - e)) +
            r * Vector3{0.041f * s, seated ? 0.03f : -0.044f, coaster ? -0.015f : 0.05f} * std::sin(Pi * transit);
    if (exchange && seated) goal += (r * right) * (0.014f * s * std::sin(Pi * transit));

    const Vector3 handBack = Vector3::Slerp(handRot * up, frameUp, transit);

    // The elbow's pole: out and down, lifted as the cup tips and as it crosses to the other side.
    const float i = Smooth01((Vector3::Angle(cup->Up(), frameUp) - 1) / 55) * (1 - transit);
    const float j = (1 - transit) * Smooth01((-s * cup->LocalPosition().x - 0.113f) / 0.271f);
    const Vector3 ca = frame->TransformDirection({s * (0.82f - 0.244f * i - 0.56f * j),
                                                  0.645f * rim + 1.087f * i - 0.46f - 0.24f * j + clearance,
                                                  -0.25f - 0.118f * i - 0.33f * j - 0.66f * rim});
    Vector3 pole = ca;
    if (transit < 0.998f) {
        const Vector3 shoulder = arm.upper->Position();
        const Vector3 d = (goal - shoulder).Normalized();
        const Vector3 p = Across(ca, d).Normalized();
        const Vector3 fw = Across(handRot * forward, d);
        const float c = (1 - transit) * Smooth01((fw.SqrMagnitude() - 0.053f) / 0.2f);
        const Vector3 fh = fw.Normalized();
        // The pole turns about the shoulder-to-wrist line, at most 25.87 degrees either way.
        pole = Quaternion::AngleAxis(c * (18.6f + 7.27f * Vector3::Dot(p, fh)) * Vector3::Dot(d, Vector3::Cross(p, fh)), d) * ca;
        if (rightArm && counter) pole = Vector3::Slerp(pole, fh, std::max(0.78f * j, 0.549f) * c);
        if (rim > 0 && seated && coaster) pole = Quaternion::AngleAxis(-21 * c * rim, d) * pole;
        if (support > 0) {
            const Vector3 sp = seated && basin ? basin->TransformPoint({0.253f * s, 0.202f, -0.265f}) : frame->TransformPoint(arc);
            pole = Vector3::Slerp(Across(pole, d).Normalized(), Across(sp - shoulder, d).Normalized(), support);
        }
    }

    arm.upper->SetLocalRotation(Quaternion::Identity());
    arm.Reach(goal, pole, handBack, length + tc * (0.3f - length), 1, 0.38f - 0.325f * tc);
    if (release < 0.7f)
        arm.HoldHandle(Smooth01(f), Smooth01((release - 0.41f) / 0.29f), 4 * rim * (1 - rim));
    if (!arm.wrist) return;
    const Vector3 along = arm.fore->Forward();
    if (exchange && transit > 0) {
        const Quaternion x = frameTurn * q * onBar * h0;
        const Quaternion open = Quaternion::LookRotation(along, frameUp) * Quaternion::AngleAxis(s * openPalm, forward);
        arm.fore->SetRotation(Quaternion::Slerp(ArmPose::Aim(x * back, -along) * x, open, transit));
        arm.wrist->SetRotation(Quaternion::Slerp(x, open, transit));
    } else {
        const Quaternion held = Quaternion::Slerp(ArmPose::Aim(handRot * back, -along) * handRot, arm.fore->Rotation(), transit);
        arm.fore->SetRotation(held);
        arm.wrist->SetRotation(Quaternion::Slerp(handRot, held, transit));
    }
}

}  // namespace devezer
