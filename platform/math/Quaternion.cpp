/*
 * Builds rotations from angles, axes and directions, blends between them, and takes them apart
 * again. Angles come in as degrees and are halved into radians, because a quaternion stores the
 * sine and cosine of half the turn. Input with no usable direction gives the identity instead of
 * dividing by zero. Since q and -q are the same rotation, the blends and Angle handle the sign
 * first, so that they measure the shorter way round. LookRotation and EulerAngles work through a
 * matrix, whose columns show where the axes land.
 */
#include "platform/math/Quaternion.h"

#include "platform/math/Matrix4x4.h"

namespace platform {

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    const float hx = xDeg * Deg2Rad * 0.5f, hy = yDeg * Deg2Rad * 0.5f, hz = zDeg * Deg2Rad * 0.5f;
    const Quaternion qx{std::sin(hx), 0, 0, std::cos(hx)};
    const Quaternion qy{0, std::sin(hy), 0, std::cos(hy)};
    const Quaternion qz{0, 0, std::sin(hz), std::cos(hz)};
    // The rightmost factor acts first, and EulerAngles reads its matrix on the assumption of this
    // order, so the two must change together. Euler(0, 90, 0) gives about (0, 0.707, 0, 0.707).
    return qy * qx * qz;
}

Quaternion Quaternion::AngleAxis(float angleDeg, Vector3 axis) {
    const Vector3 n = axis.Normalized();
    // An axis too short to normalise comes back as zero, so the angle is then ignored.
    if (n.SqrMagnitude() == 0.0f) return Identity();
    const float h = angleDeg * Deg2Rad * 0.5f;
    const float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quaternion Quaternion::FromRotationVector(Vector3 v) { return AngleAxis(v.Magnitude(), v); }

Quaternion Quaternion::Normalize(Quaternion q) {
    const float m = std::sqrt(Dot(q, q));
    if (m < Epsilon) return Identity();
    return {q.x / m, q.y / m, q.z / m, q.w / m};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    const float d = std::min(std::fabs(Dot(a, b)), 1.0f);
    // Differences below about 0.16 degrees count as zero, which also makes RotateTowards finish
    // exactly on its target.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Rad2Deg;
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    float d = Dot(a, b);
    // Negating b keeps its rotation but picks the shorter arc.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Close together, sin(theta) below would approach zero, so a straight blend replaces the
    // division.
    if (d > 0.9995f) {
        return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                          a.w + (b.w - a.w) * t});
    }
    const float theta = std::acos(Clamp(d, -1.0f, 1.0f));
    const float s = std::sin(theta);
    // The weights keep the turning speed even. With theta at 60 degrees and t at 0.5, both are 0.5
    // / 0.866 = 0.577.
    const float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    t = Clamp01(t);
    if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // Only the upper end is capped: 30 degrees allowed out of 90 gives t = 1/3, while a negative
    // maxDegrees turns away from the target.
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    const Vector3 a = from.Normalized(), b = to.Normalized();
    if (a.SqrMagnitude() == 0 || b.SqrMagnitude() == 0) return Identity();
    const float d = Vector3::Dot(a, b);
    if (d > 1.0f - 1e-7f) return Identity();
    // For opposite directions the cross product and 1 + d both vanish, so a half turn about some
    // perpendicular axis is used. Right fails as a helper when a lies along x, hence Up.
    if (d < -1.0f + 1e-7f) {
        Vector3 axis = Vector3::Cross(Vector3::Right(), a);
        if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::Up(), a);
        return AngleAxis(180.0f, axis);
    }
    const Vector3 c = Vector3::Cross(a, b);
    // Cross product and 1 + d are both scaled by twice the half angle's cosine, which normalising
    // removes. From +x to +y gives (0, 0, 1, 1) before that, a quarter turn about z.
    return Normalize({c.x, c.y, c.z, 1.0f + d});
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    const Vector3 f = forward.Normalized();
    if (f.SqrMagnitude() == 0) return Identity();
    Vector3 r = Vector3::Cross(up, f);
    if (r.SqrMagnitude() < 1e-12f) return FromToRotation(Vector3::Forward(), f);
    r = r.Normalized();
    // Already unit length, since f and r are perpendicular unit vectors.
    const Vector3 u = Vector3::Cross(f, r);
    Matrix4x4 m = Matrix4x4::Identity();
    m.SetColumn(0, {r, 0});
    m.SetColumn(1, {u, 0});
    m.SetColumn(2, {f, 0});
    return m.Rotation();
}

Vector3 Quaternion::EulerAngles() const {
    const Matrix4x4 m = Matrix4x4::Rotate(*this);
    const float m12 = m(1, 2);
    float ex, ey, ez;
    ex = std::asin(Clamp(-m12, -1.0f, 1.0f));
    // Near x = ±90 degrees the y and z turns share one axis and the usual terms vanish, so z is
    // set to 0 and y takes the whole turn.
    if (std::fabs(m12) < 0.99999f) {
        ey = std::atan2(m(0, 2), m(2, 2));
        ez = std::atan2(m(1, 0), m(1, 1));
    } else {
        ey = std::atan2(-m(2, 0), m(0, 0));
        ez = 0;
    }
    auto wrap = [](float rad) {
        float d = rad * Rad2Deg;
        d = std::fmod(d, 360.0f);
        if (d < 0) d += 360.0f;
        // A tiny negative angle plus 360 can round to exactly 360, which must become 0.
        if (d >= 360.0f) d -= 360.0f;
        return d;
    };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

void Quaternion::ToAngleAxis(float& angleDeg, Vector3& axis) const {
    Quaternion q = Normalize(*this);
    // A non-negative w keeps the reported angle within 0..180.
    if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
    const float s = std::sqrt(std::max(0.0f, 1.0f - q.w * q.w));
    angleDeg = 2.0f * std::acos(Clamp(q.w, -1.0f, 1.0f)) * Rad2Deg;
    axis = s < 1e-6f ? Vector3::Right() : Vector3{q.x / s, q.y / s, q.z / s};
}

// Undoes FromRotationVector only up to 180 degrees: a length of 270 comes back as 90 along the
// opposite axis.
Vector3 Quaternion::ToRotationVector() const {
    float angle;
    Vector3 axis;
    ToAngleAxis(angle, axis);
    return angle == 0.0f ? Vector3{} : axis * angle;
}

}  // namespace platform
