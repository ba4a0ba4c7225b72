/*
 * Defines the float vectors of two, three and four components, and plain integer pairs and
 * triples. Short operations are inline and work on each component alone, while the longer ones are
 * only declared here. Blends that take t come in a clamped form, which stays between the two
 * inputs, and for Vector2 and Vector3 also an unclamped form that can run past them. Operations
 * return new values; only the compound assignments, the writable index operators and the velocity
 * arguments of SmoothDamp change something in place.
 */
#pragma once
// Small vector values: always initialised, passed by value. Metres in world space.
#include <cmath>

#include "platform/math/MathUtil.h"

namespace platform {

struct Vector2 {
    float x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    // Zero is not checked for and yields infinite or NaN components, which is why Normalized tests
    // the length before dividing.
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    // Compares components exactly, with no tolerance, so two results that differ only by rounding
    // are unequal. A vector holding NaN does not equal itself.
    constexpr bool operator==(const Vector2&) const = default;
    // There is no range check: an index other than 0 selects y.
    float operator[](int i) const { return i == 0 ? x : y; }
    float& operator[](int i) { return i == 0 ? x : y; }

    float Magnitude() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when lengths are only compared, but the limit must then be squared
    // too: (3, 4) gives 25, to be held against 5 * 5.
    constexpr float SqrMagnitude() const { return x * x + y * y; }
    // The unit vector along this one; the zero vector when the length is at most 0.00001.
    // Inline: the interface's shapes normalise every edge of every outline each frame.
    Vector2 Normalized() const {
        const float m = Magnitude();
        return m > 0.00001f ? Vector2{x / m, y / m} : Vector2{};
    }

    static constexpr Vector2 Zero() { return {0, 0}; }
    static constexpr Vector2 One() { return {1, 1}; }
    // Positive when the vectors point less than 90 degrees apart, zero when they are
    // perpendicular, and scaled by both lengths.
    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
    // Multiplies axis by axis, so (2, 3) and (4, 5) give (8, 15).
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
    // A t outside 0..1 extrapolates: from (0, 0) to (2, 4) at 1.5 gives (3, 6), where Lerp would
    // stop at (2, 4).
    static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
    // Lands exactly on target once it is within maxDelta, so repeated calls settle instead of
    // overshooting.
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDelta);
    // velocity is the damping's memory: the caller keeps one for each smoothed value and passes it
    // back unchanged on the next call.
    static Vector2 SmoothDamp(Vector2 current, Vector2 target, Vector2& velocity, float smoothTime,
                              float maxSpeed, float dt);
    // Picks per axis, so the result can be neither input: (1, 5) and (3, 2) give (1, 2). Together
    // with Max this gives the corners of the box around two points.
    static constexpr Vector2 Min(Vector2 a, Vector2 b) { return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y}; }
    static constexpr Vector2 Max(Vector2 a, Vector2 b) { return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y}; }
};
// Lets the scalar stand on the left; the member operator only covers it on the right.
constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Not explicit, so a Vector2 can be passed where a Vector3 is expected and gets z = 0. The way
    // back needs a call to XY, because it loses z.
    constexpr Vector3(Vector2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
    constexpr bool operator==(const Vector3&) const = default;
    // Indices other than 0 and 1 all select z.
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    // The reference points into this vector, so it must not outlive it.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    constexpr Vector2 XY() const { return {x, y}; }

    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    // The unit vector along this one; the zero vector when the length is at most 0.00001.
    // Inline: the per-vertex paths (water, cloth) normalise thousands of vectors a frame.
    Vector3 Normalized() const {
        const float m = Magnitude();
        return m > 0.00001f ? *this / m : Vector3{};
    }

    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
    // The named directions fix the axes: +x right, +y up, +z forward. Rotation code builds its
    // frames from them, so changing one would break the others.
    static constexpr Vector3 Right() { return {1, 0, 0}; }
    static constexpr Vector3 Left() { return {-1, 0, 0}; }
    static constexpr Vector3 Up() { return {0, 1, 0}; }
    static constexpr Vector3 Down() { return {0, -1, 0}; }
    static constexpr Vector3 Forward() { return {0, 0, 1}; }
    static constexpr Vector3 Back() { return {0, 0, -1}; }

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Perpendicular to both inputs, and swapping them flips the sign: Right with Up gives Forward,
    // Up with Right gives Back. The length shrinks to zero as the inputs become parallel, which
    // the rotation code tests for before using the result as an axis.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
    // Computed as a + (b - a) * t, so at t = 1 rounding can leave it slightly off b when the
    // inputs differ greatly in size.
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static constexpr Vector3 Min(Vector3 a, Vector3 b) {
        // A comparison with NaN is false, so b's component is taken whenever either one is NaN.
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
    }
    static constexpr Vector3 Max(Vector3 a, Vector3 b) {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
    }
    static Vector3 Project(Vector3 v, Vector3 onNormal);
    // Removes the part of v along planeNormal, which need not be unit length; with a near-zero
    // normal v comes back unchanged.
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal);
    static Vector3 Reflect(Vector3 direction, Vector3 normal);
    // Unsigned angle between two directions in degrees, 0..180.
    static float Angle(Vector3 from, Vector3 to);
    // Angle from `from` to `to` about `axis`, signed by the turn's sense, in degrees.
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
    // Shortens only: a vector already within maxLength is returned as it is, and the zero vector
    // never reaches the division.
    static Vector3 ClampMagnitude(Vector3 v, float maxLength);
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta);
    // Rotates current toward target by at most maxRadians in direction and maxMagnitude in length.
    static Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadians, float maxMagnitude);
    // Spherical interpolation of two vectors: direction by angle, length linearly.
    static Vector3 Slerp(Vector3 a, Vector3 b, float t);
    // Past t = 1 the direction keeps turning beyond b and the length keeps changing at the same
    // rate.
    static Vector3 SlerpUnclamped(Vector3 a, Vector3 b, float t);
    // maxSpeed limits the whole vector, so a diagonal move is no faster than one along an axis.
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                              float maxSpeed, float dt);
};
constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

// Here w starts at 0, unlike in Quaternion, where it starts at 1, so a default Vector4 is not an
// identity rotation.
struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // w has no default and must be chosen at each use; LookRotation passes 0 for its axis columns.
    constexpr Vector4(Vector3 v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    constexpr Vector4 operator+(Vector4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Vector4 operator-(Vector4 o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
    constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr Vector4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
    constexpr Vector4& operator+=(Vector4 o) { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }
    constexpr bool operator==(const Vector4&) const = default;
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    // Drops w without dividing by it, so a homogeneous point must be divided by w beforehand.
    constexpr Vector3 XYZ() const { return {x, y, z}; }

    float Magnitude() const { return std::sqrt(x * x + y * y + z * z + w * w); }
    static constexpr float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Clamps its own copy of t, and there is no unclamped counterpart for this type.
    static Vector4 Lerp(Vector4 a, Vector4 b, float t) { t = Clamp01(t); return a + (b - a) * t; }
    static constexpr Vector4 Zero() { return {0, 0, 0, 0}; }
    static constexpr Vector4 One() { return {1, 1, 1, 1}; }
};
constexpr Vector4 operator*(float s, Vector4 v) { return v * s; }

// Integer components compare exactly, with none of the rounding concerns of the float types. Only
// equality is provided, so arithmetic has to be done on the components.
struct Vector2Int {
    int x = 0, y = 0;
    constexpr bool operator==(const Vector2Int&) const = default;
};
struct Vector3Int {
    int x = 0, y = 0, z = 0;
    constexpr bool operator==(const Vector3Int&) const = default;
};

}  // namespace platform
