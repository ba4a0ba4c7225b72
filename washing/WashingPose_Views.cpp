// The teaching cameras of the washing and the points the interface and the choreography aim at:
// the overhead views of the guided and the practice lesson, the close-ups of the fingers on the
// cup and of the hands at a pour, the handle marks, the clickable hands and basin, and the eyes'
// targets. World space; fields of view in degrees.
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/math/MathUtil.h"
#include "washing/CupShape.h"
#include "washing/WashChair.h"
#include "washing/WashingPose.h"

namespace devezer {

using platform::Pi;
using platform::Quaternion;
using platform::Fall;
using platform::Rise;
using platform::Vector3;

namespace {

constexpr Vector3 up{0, 1, 0}, forward{0, 0, 1};

Vector3 Toward(Vector3 a, Vector3 b, float w) { return Vector3::LerpUnclamped(a, b, w); }

// The close-up of the hands at a pour: the aim's start and middle, the eye's offset at the start
// and in the middle (x of each multiplied by the side), by rig and variant.
struct Detail {
    Vector3 aimStart, aimMiddle, eyeStart, eyeMiddle;
};
constexpr Detail seatedHigh{{0.005f, 0.264f, 0.508f}, {-0.076f, 0.386f, 0.442f}, {0.06f, 0.69f, 0.298f}, {0.269f, 0.64f, 0.294f}};
constexpr Detail seatedLow{{0.012f, 0.258f, 0.518f}, {-0.039f, 0.331f, 0.532f}, {0.328f, 0.371f, 0.556f}, {0.625f, 0.269f, 0.326f}};
constexpr Detail standingHigh{{0.004f, 0.355f, 0.44f}, {-0.08f, 0.386f, 0.38f}, {0.06f, 0.736f, 0.117f}, {0.153f, 0.739f, 0.172f}};
constexpr Detail standingLow{{0.007f, 0.353f, 0.437f}, {-0.032f, 0.372f, 0.436f}, {0.301f, 0.567f, 0.151f}, {0.604f, 0.464f, 0.157f}};

Vector3 Sided(Vector3 v, float side) { return {v.x * side, v.y, v.z}; }

}  // namespace

void WashingPose::ViewBase(Vector3& base, Quaternion& facing) const {
    if (seated) {
        const platform::Transform* origin = spine ? spine->Parent() : nullptr;
        base = (origin ? origin->Position() : Vector3{}) + WashChair::Lean;
        facing = WashChair::Facing;
    } else {
        base = frame ? frame->Position() : Vector3{};
        facing = frame ? frame->Rotation() : Quaternion::Identity();
    }
}

void WashingPose::GuidedView(bool lifting, float t, int side, Vector3& eye, Vector3& aim, Vector3& upward) const {
    Vector3 b;
    Quaternion q;
    ViewBase(b, q);
    const float s = static_cast<float>(side);
    float d, f, e;
    Vector3 target;
    if (lifting) {
        d = Fall(t, 0.745f, 0.245f);
        target = {-0.391f, 0.652f, 0.079f};
        f = d;
        e = 0;
    } else {
        d = Bump(t, 0.266f, 0.207f, 0.635f, 0.351f);
        target = {0.404f * s, 0.734f, seated ? -0.046f : 0.0f};
        f = 0;
        e = d;
    }
    upward = q * forward;  // looking down, the body's forward up on the screen
    aim = b + q * Vector3{-0.052f * s * e + (seated ? 0.017f * f : 0), 0.013f * e + (seated ? 0.176f - 0.056f * f : 0.298f),
                          (seated ? 0.535f : 0.397f) - 0.015f * e};
    eye = aim + q * Vector3::Slerp({0, 0.805f, 0.098f}, target, d);
}

void WashingPose::PracticeView(bool lifting, float t, int side, Vector3& eye, Vector3& aim, Vector3& upward) const {
    Vector3 base;
    Quaternion q;
    ViewBase(base, q);
    const float s = static_cast<float>(side);
    const float b = lifting ? 0 : Bump(t, 0.009f, 0.37f, 0.652f, 0.347f);
    const float a = lifting ? 0.099f * Fall(t, 0.598f, 0.362f) : 0;
    upward = q * forward;
    aim = base + q * Vector3{-0.058f * s * b, 0.013f * b + (seated ? 0.17f - a : 0.298f), (seated ? 0.525f : 0.397f) - 0.015f * b};
    eye = aim + q * Vector3::Slerp({0, 0.807f, 0.087f}, {0.404f * s, 0.734f, seated ? -0.046f : 0.0f}, b);
}

Vector3 WashingPose::HandleMark(int side) const { return cup ? cup->TransformPoint(CupShape::Bar(side)) : Vector3{}; }

platform::Renderer* WashingPose::ChoiceHand(int sign) const { return arms[0].sign == sign ? arms[0].cuff : arms[1].cuff; }

platform::SceneObject* WashingPose::ChoiceBasin() const { return basin ? &basin->Owner() : nullptr; }

Vector3 WashingPose::WashLookAt(int index, float t) const {
    if (!cup || !frame) return {};
    const Vector3 at = cup->Position();
    if (index < 0) return at;
    const float u = PourPhase(index, t);
    float sweep = 0;
    const Vector3 hand = frame->TransformPoint(Receive(index % 2 != 0 ? -1 : 1, u, sweep));
    // The eyes drift a third of the way toward the hand that receives the water.
    const float k = platform::Clamp01(0.34f * Bump(u, 0.092f, 0.275f, 0.648f, 0.269f));
    return at + (hand - at) * k;
}

Vector3 WashingPose::FocusPoint() const {
    if (!cup) return {};
    const Vector3 p = cup->Position() + up * 0.024f;
    const WashingWater* water = waterJet.Get();
    if (!water || !water->Flowing() || !frame) return p;
    return Toward(p, frame->TransformPoint(water->Contact()), 0.88f);
}

float WashingPose::FingersView(float t, int side, bool handle, Vector3& eye, Vector3& aim) const {
    if (!cup || !frame) return 38.7f;
    const float s = static_cast<float>(side);
    if (handle) {
        const float b = Rise(t, 0.716f, 0.266f), c = Fall(t, 0.428f, 0.136f);
        const float e0 = Rise(t, 0.413f, 0.192f), e1 = Rise(t, 0.033f, 0.305f);
        const float f = 1 - e0, l = c * e1;
        aim = cup->TransformPoint({0.142f - 0.271f * b, 0.023f + 0.052f * f, -0.006f}) +
              Vector3{-0.065f * l - 0.113f * f, 0.04f * l + 0.013f * f, -0.196f * l + 0.034f * f};
        const Vector3 dir = cup->TransformDirection(
            Vector3::Slerp({0.313f, 0.208f, 0.125f}, {-0.21f, 0.173f, 0.297f}, Rise(t, 0.646f, 0.348f)));
        const float o = platform::Clamp01(e1);
        eye = aim + Vector3::Slerp({0.163f * o - 0.014f, 0.111f * o + 0.435f, -0.106f * o - 0.379f}, dir, e0);
        const platform::Transform* origin = spine ? spine->Parent() : nullptr;
        if (origin) eye.x = std::min(eye.x, origin->Position().x + 1.24f);
        return 6 * std::sin(Pi * b) + 9.7f * f + 38.6f + 2 * l;
    }
    const Vector3 l = cup->LocalPosition();
    const float d = Bump(t, 0.071f, 0.264f, 0.708f, 0.281f), g = platform::Clamp01(d);
    const float h = Bump(t, 0.278f, 0.236f, 0.579f, 0.244f);
    const float x0 = 0.132f * s + l.x, y0 = l.y + 0.029f;
    const float Y = seated ? 0.241f : 0.197f, Z = seated ? 0.044f : 0.057f, A = seated ? 0.123f : 0.051f;
    aim = frame->TransformPoint({x0 + g * (0.051f * s - x0), y0 + g * (Y - y0), l.z + g * (Rise(t, 0.433f, 0.246f) * Z + 0.479f - l.z)});
    eye = aim + frame->TransformDirection(
                    Vector3::Slerp({0.326f * s, 0.219f, 0.183f}, {(0.309f + 0.008f * h) * s, 0.251f - 0.087f * h, A}, d));
    return 38.7f + 1.5f * h;
}

void WashingPose::DetailView(float t, int side, bool high, Vector3& eye, Vector3& aim) const {
    if (!frame) return;
    const float s = static_cast<float>(side);
    const float o = Bump(t, 0.06f, 0.265f, 0.7f, 0.27f), w = Bump(t, 0.059f, 0.315f, 0.728f, 0.272f);
    const Detail& v = seated ? (high ? seatedHigh : seatedLow) : (high ? standingHigh : standingLow);
    aim = frame->TransformPoint(Toward(Sided(v.aimStart, s), Sided(v.aimMiddle, s), o));
    // Seated, the low view of either hand looks from the bed's side: from the chair's side the
    // chair's back stands between the camera and the hands.
    const float e = seated && !high ? -1.0f : s;
    eye = aim + frame->TransformDirection(Vector3::Slerp(Sided(v.eyeStart, e), Sided(v.eyeMiddle, e), w));
}

}  // namespace devezer
