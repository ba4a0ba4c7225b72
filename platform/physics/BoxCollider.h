#pragma once
// A box collider: a box of `Size` centred on `Center`, both in the object's own frame, turned
// and scaled with the object. A negative size counts as its absolute value; a size of 0 along
// an axis makes a flat box that still stops casts and the character controller.
//
// Under parents whose scale is not uniform and that are turned relative to their children the
// carried box would be skewed; it is kept a box (the object's rotation, each axis scaled by the
// length the matrix gives it).
#include "platform/physics/Collider.h"

namespace platform {

class BoxCollider final : public Collider {
public:
    BoxCollider() = default;
    BoxCollider(Vector3 center, Vector3 size) : center(center), size(size) {}

    Vector3 Center() const { return center; }
    void SetCenter(Vector3 value) {
        center = value;
        ShapeChanged();
    }
    // Metres in the object's frame (before its scale). Default (1, 1, 1).
    Vector3 Size() const { return size; }
    void SetSize(Vector3 value) {
        size = value;
        ShapeChanged();
    }

    void CloneTo(SceneObject& target, const CloneMap& map) const override;

protected:
    shapes::Shape BuildShape(const Matrix4x4& m) const override;

private:
    Vector3 center{};
    Vector3 size{1, 1, 1};
};

}  // namespace platform
