#pragma once
// The pose of a scene object: local position, rotation and scale relative to its parent, and
// the world pose that follows. Metres, left-handed, y up, z forward.
#include <string_view>

#include "platform/core/Component.h"
#include "platform/math/Matrix4x4.h"

namespace platform {

class Transform final : public Component {
public:
    Vector3 LocalPosition() const { return localPosition; }
    Quaternion LocalRotation() const { return localRotation; }
    Vector3 LocalScale() const { return localScale; }
    void SetLocalPosition(Vector3 p);
    void SetLocalRotation(Quaternion q);
    void SetLocalScale(Vector3 s);
    void SetLocalPositionAndRotation(Vector3 p, Quaternion q);
    // Euler angles in degrees, each read back in 0..360.
    Vector3 LocalEulerAngles() const { return localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 deg) { SetLocalRotation(Quaternion::Euler(deg)); }

    Vector3 Position() const;
    Quaternion Rotation() const;
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion q);
    void SetPositionAndRotation(Vector3 p, Quaternion q);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 deg) { SetRotation(Quaternion::Euler(deg)); }
    // The world scale as far as a scale vector can tell it (exact without skew).
    Vector3 LossyScale() const;

    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }
    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }

    const Matrix4x4& LocalToWorldMatrix() const;
    Matrix4x4 WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }
    Matrix4x4 LocalMatrix() const { return Matrix4x4::TRS(localPosition, localRotation, localScale); }

    // Local to world: points take position, rotation and scale; directions only rotation;
    // vectors rotation and scale. The Inverse forms go the other way.
    Vector3 TransformPoint(Vector3 p) const { return LocalToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(Vector3 p) const { return WorldToLocalMatrix().MultiplyPoint3x4(p); }
    Vector3 TransformDirection(Vector3 d) const { return Rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(Rotation()) * d; }
    Vector3 TransformVector(Vector3 v) const { return LocalToWorldMatrix().MultiplyVector(v); }
    Vector3 InverseTransformVector(Vector3 v) const { return WorldToLocalMatrix().MultiplyVector(v); }

    // Turns by Euler angles in degrees, in local space (self) or world space.
    void Rotate(Vector3 eulerDeg, bool worldSpace = false);
    // Points +z at a world point, with +y toward up.
    void LookAt(Vector3 worldPoint, Vector3 up = Vector3::Up());

    Transform* Parent() const;
    // Moves under a new parent (nullptr: to the scene root). With keepWorldPose the world pose
    // stays and the local pose is recomputed; without it the local pose stays.
    void SetParent(Transform* parent, bool keepWorldPose = true);
    int ChildCount() const;
    Transform* GetChild(int index) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    Transform* Root();
    bool IsChildOf(const Transform* ancestor) const;
    // A descendant by path: "Child" or "Child/Grandchild", direct children at each step,
    // inactive ones included. nullptr when there is none.
    Transform* Find(std::string_view path) const;
    // The first descendant at any depth with this exact name, depth first.
    Transform* FindDeep(std::string_view name) const;

private:
    friend class SceneObject;
    void MarkDirty();

    Vector3 localPosition{};
    Quaternion localRotation{};
    Vector3 localScale{1, 1, 1};
    mutable Matrix4x4 world{};
    mutable Quaternion worldRotation{};
    mutable bool worldDirty = true;  // when set, every descendant's is set too
    void Refresh() const;
};

}  // namespace platform
