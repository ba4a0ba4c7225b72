/*
 * Holds the longer vector operations: stepping, projecting, measuring angles, turning and damping.
 * Turning splits a vector into direction and length, rotates the direction with a quaternion and
 * scales it back afterwards. Vectors too short to have a direction fall back to straight-line
 * movement or blending.
 */
#include "platform/math/Vector.h"

#include "platform/math/Quaternion.h"

namespace platform {

namespace {
constexpr float kNormalizeFloor = 0.00001f;
}

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDelta) {
    const Vector2 d = target - current;
    const float m = d.Magnitude();
    // The zero test matters when maxDelta is negative, where the first test fails and d / m would
    // be 0 / 0.
    if (m <= maxDelta || m == 0.0f) return target;
    return current + d / m * maxDelta;
}

Vector2 Vector2::SmoothDamp(Vector2 current, Vector2 target, Vector2& velocity, float smoothTime,
                            float maxSpeed, float dt) {
    // Each axis is damped separately with its own velocity component, unlike the Vector3 form.
    return {platform::SmoothDamp(current.x, target.x, velocity.x, smoothTime, maxSpeed, dt),
            platform::SmoothDamp(current.y, target.y, velocity.y, smoothTime, maxSpeed, dt)};
}


Vector3 Vector3::Project(Vector3 v, Vector3 n) {
    const float sq = Dot(n, n);
    if (sq < Epsilon) return {};
    // Dividing by the squared length lets n have any length: v (3, 4, 0) on n (2, 0, 0) gives n *
    // 6/4 = (3, 0, 0).
    return n * (Dot(v, n) / sq);
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 n) { return v - Project(v, n); }

// n must be unit length. With n = (0, 1, 0), d = (1, -1, 0) becomes (1, 1, 0).
Vector3 Vector3::Reflect(Vector3 d, Vector3 n) { return d - n * (2.0f * Dot(d, n)); }

float Vector3::Angle(Vector3 from, Vector3 to) {
    const float denom = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine just past 1, where acos returns NaN.
    return std::acos(Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Rad2Deg;
}

float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    const float a = Angle(from, to);
    const float s = Dot(axis, Cross(from, to));
    // A zero product, as for parallel vectors, counts as positive.
    return s < 0 ? -a : a;
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
    const float sq = v.SqrMagnitude();
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    const Vector3 d = target - current;
    const float m = d.Magnitude();
    if (m <= maxDelta || m == 0.0f) return target;
    return current + d / m * maxDelta;
}

Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float maxRadians, float maxMagnitude) {
    const float lc = current.Magnitude(), lt = target.Magnitude();
    if (lc < kNormalizeFloor || lt < kNormalizeFloor) return MoveTowards(current, target, maxMagnitude);
    const Vector3 a = current / lc, b = target / lt;
    const float angle = std::acos(Clamp(Dot(a, b), -1.0f, 1.0f));
    const float length = platform::MoveTowards(lc, lt, maxMagnitude);
    if (angle <= maxRadians) return b * length;
    Vector3 axis = Cross(a, b);
    // Opposite vectors have no cross product to turn about, so a perpendicular axis is made from
    // Up, or from Right when a is nearly vertical.
    if (axis.SqrMagnitude() < 1e-12f) {
        axis = Cross(a, std::fabs(a.y) < 0.99f ? Up() : Right());
    }
    const Quaternion q = Quaternion::AngleAxis(maxRadians * Rad2Deg, axis);
    return (q * a) * length;
}

Vector3 Vector3::SlerpUnclamped(Vector3 a, Vector3 b, float t) {
    const float la = a.Magnitude(), lb = b.Magnitude();
    if (la < kNormalizeFloor || lb < kNormalizeFloor) return LerpUnclamped(a, b, t);
    const Vector3 ua = a / la, ub = b / lb;
    const float length = la + (lb - la) * t;
    const float dot = Clamp(Dot(ua, ub), -1.0f, 1.0f);
    const float angle = std::acos(dot);
    // Nearly parallel directions give no reliable axis, and a straight blend is just as good at
    // this angle.
    if (angle < 1e-5f) return LerpUnclamped(ua, ub, t).Normalized() * length;
    Vector3 axis = Cross(ua, ub);
    if (axis.SqrMagnitude() < 1e-12f) axis = Cross(ua, std::fabs(ua.y) < 0.99f ? Up() : Right());
    // Turns part of the way: from (2, 0, 0) to (0, 4, 0) at t = 0.5 is 45 degrees at length 3,
    // about (2.12, 2.12, 0).
    const Quaternion q = Quaternion::AngleAxis(angle * t * Rad2Deg, axis);
    return (q * ua) * length;
}

Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                            float maxSpeed, float dt) {
    // The vector form caps the length of the change, not each component.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x), the decay of a critically damped spring. When dt is 0 it is 1 and the
    // position stays put.
    const float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vector3 original = target;
    const Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    // Pulls the working target in to the capped distance; the real one stays in original for the
    // overshoot test.
    target = current - change;
    const Vector3 tmp = (velocity + change * omega) * dt;
    velocity = (velocity - tmp * omega) * k;
    Vector3 result = target + (change + tmp) * k;
    // A positive product means the step went past the real target, so it stops there with no
    // leftover velocity.
    if (Dot(original - current, result - original) > 0) {
        result = original;
        velocity = {};
    }
    return result;
}

}  // namespace platform
