// The hands of the shoe steps. Built with the character's library, whose arm rig they pose.
#include <cmath>

#include "character/ArmPose.h"
#include "clothing/DerbyPair.h"
#include "platform/core/Transform.h"
#include "platform/math/MathUtil.h"

namespace devezer {

using platform::Quaternion;
using platform::Smooth01;
using platform::Vector3;

namespace {

Quaternion Look(Vector3 forward, Vector3 up) { return Quaternion::LookRotation(forward, up); }

// The hand's pinch pad from its wrist, in the hand's frame (the wrist's local z is the forearm's).
Vector3 PinchOffset(const ArmPose& hand, float sigma) {
    // Subtracting the wrist's own z measures the pad from the wrist rather than from the forearm's
    // origin; without a wrist that z counts as 0.
    const float w = hand.wrist ? hand.wrist->LocalPosition().z : 0.0f;
    return {0.0379f * sigma, -0.054f, -0.3447f - w};
}

}  // namespace

// Offsets are in the body's frame with x mirrored by the hand's sign. Load and settle both sink
// the hand: its height over the knee is 0.111 at rest, 0.078 at load 1 and 0.072 with settle 1 as
// well.
Quaternion DerbyPair::Support(const ArmPose& hand, const platform::Transform& body, Vector3 knee, float load,
                              float settle, Vector3& point, Vector3& pole) {
    const float sigma = static_cast<float>(hand.sign);
    point = knee + body.TransformDirection({sigma * (0.082f - 0.0118f * load - 0.005f * settle),
                                            0.111f - 0.033f * load - 0.006f * settle,
                                            -0.017f + 0.0025f * load - 0.006f * settle});
    pole = body.TransformDirection({0.831f * sigma, -0.139f, -0.671f});
    const Quaternion rest =
        body.Rotation() * Look({0.437f * sigma, 0.613f, -1}, {0.34f * sigma, 0.96f, 0.225f});
    return hand.FitDigit(point, pole, rest, {}, 42);
}

// Picks one of three poses: bracing on the knee, pulling the heel tab, or pinching a lace. Only
// the first is applied here through Palm; the other two compute a pinch point and leave the travel
// to Slide. The shoe's transform, spread and ties are read as Follow left them.
void DerbyPair::Fingers(const ArmPose& hand, const platform::Transform& body, int step, float t, Vector3 knee,
                        int order) const {
    if (!hand.upper) return;
    const int sign = hand.sign;
    const float sigma = static_cast<float>(sign);
    const Shoe& shoe = pair[Side(step) < 0 ? 1 : 0];
    if (!shoe.last || !shoe.ties) return;
    const platform::Transform& L = *shoe.last;
    const bool putting = step < 2;
    const bool acting = sign == Side(step);
    const Quaternion hold = Look({0.224f * sigma, 0.94f, -0.222f}, {0.91f * sigma, -0.31f, -0.112f});

    if (putting && !acting) {
        // Braced on its knee.
        float a = order >= 1 ? 1.0f : Smooth01((t - 0.036f) / 0.271f);
        // A negative order fades the brace out again from t = 0.65 to 0.952; an order of 1 or more
        // has it on from the start.
        if (order < 0) a *= 1 - Smooth01((t - 0.65f) / 0.302f);
        const float c = Smooth01((t - 0.237f) / 0.132f) * (1 - Smooth01((t - 0.626f) / 0.202f));
        const float m = order > 0 ? 1.38f : 0.853f;
        // A hand that begins already braced starts at settle 1 (right) or 0.61 (left), the same
        // values Slide ends on, so change both places together.
        const float x = order > 0 ? (sign > 0 ? 1.0f : 0.61f) : 0.0f;
        const float settle =
            Smooth01((t - 0.051f) / 0.251f) * (1 - Smooth01((t - 0.782f) / 0.189f)) *
                (1.373f - m * Smooth01((t - 0.183f) / 0.197f) * (1 - Smooth01((t - 0.62f) / 0.178f))) +
            x;
        Vector3 point, pole;
        const Quaternion rotation = Support(hand, body, knee, c, settle, point, pole);
        // Swings the palm up to 0.061 outward halfway through the blend; the factor is 0 at a = 0
        // and 1, so neither end jumps.
        if (a < 1)
            point = point + body.TransformDirection({0.061f * sigma, 0.011f, 0.014f}) * (4 * a * (1 - a));
        hand.Palm(point, pole, rotation, 0.242f + 0.079f * c, a, 0);
        return;
    }
    if (putting) {
        // The acting hand takes the heel's pull tab.
        const Vector3 pole = body.TransformDirection({1.21f * sigma, -0.03f, -0.314f});
        const float reach = Ease(order <= 0 ? 0.103f : 0.016f, 0.317f, t) *
                            (1 - Ease(0.643f, order >= 0 ? 0.959f : 0.864f, t));
        // Closes from t = 0.292 to 0.359 and is open again at 0.644, just as reach starts to fall,
        // so the tab is let go before the hand withdraws.
        const float grip = Smooth01((t - 0.292f) / 0.067f) * (1 - Smooth01((t - 0.589f) / 0.055f));
        // 1 while the hand is clear of the tab and 0 while it holds it; it keeps the approach up
        // to 53 mm to the outside.
        const float p = 1 - Smooth01((t - 0.277f) / 0.074f) * (1 - Smooth01((t - 0.615f) / 0.091f));
        const Vector3 U = Lasting::Upper({16 * sigma, 102, -85});
        const float D = shoe.spread;
        // Millimetres in the shoe's frame; the D terms carry the tab along with the opened upper.
        const Vector3 tab{16 * sigma + D * U.x + sigma * (53 * p - 2.61f),
                          102 + D * U.y + 7.3f * (1 - grip) + 6 * p - 0.658f, -85 + D * U.z + 1.17f - 3 * p};
        // Converts to metres and to the last's origin, 75 mm up: a height of 102 mm becomes 0.027.
        const Vector3 point = L.TransformPoint({tab.x / 1000, tab.y / 1000 - 0.075f, tab.z / 1000});
        Slide(hand, body, step, t, order, knee, point, pole, body.Rotation() * hold, reach, grip, 0);
        return;
    }
    // Tying: both hands pinch a lace.
    const Vector3 pole = acting ? body.TransformDirection({1.31f * sigma, -0.09f, 0.677f})
                                : body.TransformDirection({0.202f * sigma, -0.184f, 1.29f});
    // Holds from t = 0.202 to 0.765, but loosens to 0.71 around 0.32 to 0.385 and again around
    // 0.588 to 0.65.
    const float g = Smooth01((t - 0.104f) / 0.098f) * (1 - Smooth01((t - 0.765f) / 0.087f)) *
                    (1 - 0.29f * (Smooth01((t - 0.28f) / 0.04f) * (1 - Smooth01((t - 0.385f) / 0.042f)) +
                                  Smooth01((t - 0.54f) / 0.048f) * (1 - Smooth01((t - 0.65f) / 0.041f))));
    const Vector3 n{-0.065f * sigma, 1, 0.1014f};
    const Quaternion q0 = Quaternion::FromToRotation(n, shoe.ties->NormalOf(sigma));
    // Turning about n leaves the lace normal set by q0 unchanged; only the fingers roll, by up to
    // 19 and then 30 degrees, mirrored between hands.
    Quaternion twist = Quaternion::AngleAxis(
        -sigma * (19 * Smooth01((t - 0.286f) / 0.046f) * (1 - Smooth01((t - 0.378f) / 0.049f)) +
                  30 * Smooth01((t - 0.468f) / 0.09f) * (1 - Smooth01((t - 0.685f) / 0.132f))),
        n);
    const Vector3 fingerTip{-2.847f * sigma, -0.609f, 0.795f};
    const float reach = Smooth01((t - 0.026f) / 0.125f) * (1 - Smooth01((t - 0.827f) / 0.157f));
    HandContact contact;
    float grip = g;
    Quaternion contactRotation = q0;
    Vector3 point;
    // While Passing returns true, its contact gives the full rotation, so the twist is dropped.
    // Otherwise grip is set back to g, whatever the call wrote into it.
    if (shoe.ties->Passing(sigma, contact, grip)) {
        point = L.TransformPoint(contact.position + (contact.rotation * fingerTip) * 0.001f);
        contactRotation = contact.rotation;
        twist = Quaternion::Identity();
    } else {
        grip = g;
        const Vector3 v = q0 * (twist * fingerTip + Vector3{0, 6.82f * (1 - g), 0});
        // A moves the hand off the lace at the end, b0 and b1 bring it in. At t = 0 they add 97 mm
        // outward, 57 up and -6 along z, all gone by 0.201.
        const float A = Smooth01((t - 0.764f) / 0.082f), b0 = 1 - Smooth01((t - 0.101f) / 0.1f),
                    b1 = 1 - Smooth01((t - 0.066f) / 0.102f);
        // Only the added vector is in millimetres; the 0.001 does not apply to PadOf.
        point = L.TransformPoint(shoe.ties->PadOf(sigma) + Vector3{sigma * (28 * A + 30 * b0 + 67 * b1) + v.x,
                                                                   26 * A + 10 * b0 + 47 * b1 + v.y,
                                                                   26 * A - 9 * b0 + 3 * b1 + v.z} *
                                                               0.001f);
    }
    const Quaternion turn = L.Rotation() * contactRotation * twist * hold;
    Slide(hand, body, step, t, order, knee, point, pole, turn, reach, grip, 1);
}

// Moves the wrist along an arc between a start pose and the pinch, with reach running from 0 to 1.
// The start is the braced knee when the hand travels, or the wrist's present pose when it leaves.
void DerbyPair::Slide(const ArmPose& hand, const platform::Transform& body, int step, float t, int order,
                      Vector3 knee, Vector3 point, Vector3 pole, Quaternion turn, float reach, float grip,
                      float tucked) {
    const float sigma = static_cast<float>(hand.sign);
    const bool putting = step < 2;
    const bool acting = hand.sign == Side(step);
    bool travel = false, leaving = false;
    if (order < 0) {
        leaving = !putting && t > 0.5f;
    } else {
        // Order 0 has no knee to come from in the first half, and order 3 or more none to return
        // to in the second; when tying, that second half counts as leaving.
        travel = t < 0.5f ? order != 0 : order < 3;
        if (!travel && !putting) leaving = t > 0.5f;
    }
    if (reach >= 0.99999f || (!travel && !leaving)) {
        hand.Pinch(point, pole, turn, reach, grip, tucked, -1);
        return;
    }
    float a = 1;
    Vector3 brace = knee;
    if (putting) {
        const float w = Smooth01((t - 0.004f) / 0.214f) * (1 - Smooth01((t - 0.718f) / 0.263f));
        // Works in body space so the brace eases from the moving knee to a fixed spot on the body,
        // fully there from t = 0.218 to 0.718, and back by 0.981.
        brace = body.TransformPoint(
            Vector3::LerpUnclamped(body.InverseTransformPoint(knee), {0.142f * sigma, 0.398f, 0.236f}, w));
        a = Smooth01((t - 0.904f) / 0.091f);
    }
    Vector3 bp, bpole;
    const Quaternion brot = Support(hand, body, brace, 0, a * (sigma <= 0 ? 0.61f : 1.0f), bp, bpole);
    Vector3 start = bp, startPole = bpole;
    Quaternion startRotation = brot;
    if (leaving) {
        // With almost no reach left the hand is not posed here at all and keeps the pose it
        // already has.
        if (reach < 1e-4f || !hand.wrist) return;
        start = hand.wrist->Position();
        startRotation = hand.wrist->Rotation();
        startPole = body.TransformDirection({0.71f * sigma, -0.37f, 0.176f});
    }
    const Vector3 offset = PinchOffset(hand, sigma);
    const Vector3 o = turn * offset;
    float h, d;
    if (putting) {
        h = 0.132f * sigma;
        d = 0.029f;
    } else if (leaving) {
        h = 0.086f * sigma;
        d = 0.356f;
    } else {
        d = 0.136f;
        h = acting ? 0.042f * sigma : 0.0f;
    }
    const Vector3 lift = body.TransformDirection({h, 0.013f, d});
    // Interpolates the wrist, not the pad: point - o is where the wrist must be at reach 1. The
    // lift peaks at reach 0.5 and vanishes at both ends.
    Vector3 P = start + (point - o - start) * platform::Clamp01(reach) + lift * (4 * reach * (1 - reach));
    if (putting && t > 0.79f)
        P = P + body.TransformDirection({0.006f * sigma, 0.004f, 0.008f}) *
                    (Smooth01((t - 0.79f) / 0.1f) * (1 - Smooth01((t - 0.895f) / 0.062f)));
    Vector3 bent = Vector3::Slerp(
        startPole, body.TransformDirection({0.923f * sigma, -0.127f, putting ? -0.276f : 0.479f}),
        Smooth01(reach / 0.415f));
    bent = Vector3::Slerp(bent, pole, Smooth01((reach - 0.381f) / 0.619f));
    Quaternion r = Quaternion::Slerp(startRotation, turn, reach);
    if (acting && !putting && !leaving) {
        const Quaternion m =
            body.Rotation() * Look({0.535f * sigma, 0.739f, -0.427f}, {0.87f * sigma, -0.357f, 0.245f});
        // Bends the turn through m like a quadratic curve: at reach 0.5 the weights are roughly a
        // quarter start, half m and a quarter turn, while both ends stay exact.
        r = Quaternion::Slerp(Quaternion::Slerp(startRotation, m, reach), Quaternion::Slerp(m, turn, reach),
                              reach);
    }
    // The fitted rotation counts fully for reach between about 0.28 and 0.72 and not at all at the
    // ends, so start and pinch keep their own rotations.
    r = Quaternion::Slerp(r, hand.FitDigit(P, bent, r, {}, 35), Smooth01(4 * reach * (1 - reach) / 0.814f));
    // Adds the pad offset back, since Pinch takes the pad's position; at reach 1 this gives point
    // again.
    hand.Pinch(P + r * offset, bent, r, leaving ? Smooth01(reach / 0.213f) : 1.0f, grip, tucked, -1);
    // Sets the finger curl after Pinch for an open hand. It starts at 0.242, the curl Fingers
    // gives an unloaded palm, and rises to 0.38 at the lace or tab.
    if (grip <= 1e-4f) {
        const float q = leaving ? 0.3f : 0.242f;
        hand.Curl(q + platform::Clamp01(reach) * (0.38f - q));
    }
}

}  // namespace devezer
