#pragma once
// Scalar helpers in the world's conventions: degrees at every interface, seconds for time.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {

inline constexpr float Pi = 3.14159265358979323846f;
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;
inline constexpr float Epsilon = 1.17549435e-38f;  // smallest normal float

constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Where v lies between a and b, clamped to 0..1; 0 when a == b.
constexpr float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }

// 3u^2 - 2u^3 of u clamped to 0..1.
constexpr float Smooth01(float u) {
    const float c = Clamp01(u);
    return c * c * (3.0f - 2.0f * c);
}
// The smoothstep window W[a, b](t): 0 before a, 1 after b, smooth between; 0 when a == b.
constexpr float Window(float a, float b, float t) { return a == b ? 0.0f : Smooth01((t - a) / (b - a)); }
// rise(x; a, d) = ss((x - a) / d); fall = 1 - rise.
constexpr float Rise(float x, float a, float d) { return d == 0 ? 0.0f : Smooth01((x - a) / d); }
constexpr float Fall(float x, float a, float d) { return 1.0f - Rise(x, a, d); }
// P(w1, w2) = w1 * (1 - w2): a rise-then-fall pulse of two windows.
constexpr float Pulse(float w1, float w2) { return w1 * (1.0f - w2); }
// The accent warp of normalised time: t + k * (4y(1 - y))^3 with y = (t - s) / (e - s) inside (s, e).
float Accent(float t, float s, float e, float k);

// Smooth Hermite interpolation between from and to, as t runs 0..1 (clamped).
float SmoothStep(float from, float to, float t);

float MoveTowards(float current, float target, float maxDelta);
// The difference b - a reduced to (-180, 180].
float DeltaAngle(float a, float b);
float MoveTowardsAngle(float current, float target, float maxDelta);
float LerpAngle(float a, float b, float t);
float Repeat(float t, float length);
float PingPong(float t, float length);
// Rate easing: the step that brings value toward target at rate r over dt seconds.
float ApproachRate(float value, float target, float rate, float dt);

// The critically damped follower: velocity is the follower's state, smoothTime the time to
// reach the target roughly, maxSpeed a cap on the rate of change, dt the step.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt);
// As SmoothDamp, with the target first brought to within 180 degrees of current.
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                      float dt);

// Round to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
int RoundHalfEven(double v);
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8);
}
inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

// IEEE 754 binary16 conversion, round to nearest even; infinities and NaN preserved.
std::uint16_t FloatToHalf(float v);
float HalfToFloat(std::uint16_t h);

}  // namespace platform
