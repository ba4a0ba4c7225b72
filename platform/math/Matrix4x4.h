#pragma once
// A 4x4 matrix acting on column vectors (M * v), stored column by column.
#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

namespace platform {

struct Matrix4x4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float operator()(int row, int col) const { return m[col * 4 + row]; }
    float& operator()(int row, int col) { return m[col * 4 + row]; }
    bool operator==(const Matrix4x4& o) const;

    static Matrix4x4 Identity() { return {}; }
    static Matrix4x4 Zero();
    static Matrix4x4 Translate(Vector3 t);
    static Matrix4x4 Rotate(Quaternion q);
    static Matrix4x4 Scale(Vector3 s);
    // Translation * rotation * scale.
    static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
    // Perspective projection of a left-handed view space (+z forward) into clip space with
    // depth -1 at near and +1 at far. fovY in degrees.
    static Matrix4x4 Perspective(float fovYDeg, float aspect, float nearZ, float farZ);
    // The perspective projection whose near plane spans left..right and bottom..top (view-space
    // metres at nearZ), not necessarily centred on the view axis.
    static Matrix4x4 Frustum(float left, float right, float bottom, float top, float nearZ, float farZ);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float nearZ, float farZ);

    Vector4 GetColumn(int c) const { return {m[c * 4], m[c * 4 + 1], m[c * 4 + 2], m[c * 4 + 3]}; }
    Vector4 GetRow(int r) const { return {m[r], m[4 + r], m[8 + r], m[12 + r]}; }
    void SetColumn(int c, Vector4 v) { m[c * 4] = v.x; m[c * 4 + 1] = v.y; m[c * 4 + 2] = v.z; m[c * 4 + 3] = v.w; }
    void SetRow(int r, Vector4 v) { m[r] = v.x; m[4 + r] = v.y; m[8 + r] = v.z; m[12 + r] = v.w; }

    Matrix4x4 operator*(const Matrix4x4& b) const;
    Vector4 operator*(Vector4 v) const;
    // Full projective transform of a point (divides by w).
    Vector3 MultiplyPoint(Vector3 p) const;
    // Affine transform of a point (ignores the bottom row). Inline: the water and the cloth
    // transform thousands of points a frame.
    Vector3 MultiplyPoint3x4(Vector3 p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    Vector3 MultiplyVector(Vector3 v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }
    Matrix4x4 Inverse() const;
    Matrix4x4 Transposed() const;
    float Determinant() const;
    // The rotation of the upper 3x3 part with its column scales removed.
    Quaternion Rotation() const;
    Vector3 Position() const { return {m[12], m[13], m[14]}; }
    // Column lengths of the upper 3x3 part (x negated when the matrix mirrors).
    Vector3 LossyScale() const;
};

}  // namespace platform
