#pragma once
// A solid shape attached to a scene object, for casts and the character controller.
//
// A collider takes part in physics while it is enabled and its object is active in the
// hierarchy: it joins the physics world of its scene in OnEnable and leaves it in OnDisable
// (which the engine also runs before destruction), so no query ever sees a collider that is
// gone. Its shape is given in the object's own frame and follows the object's transform
// (position, rotation, scale; parents included) at the moment of every query: moving an object
// moves its collider with nothing further to do.
//
// The object's layer (0..31) is the collider's layer for the layer masks of queries. A trigger
// is a collider that marks a volume and stops nothing: casts and the character controller pass
// through it.
//
// Subclasses that override OnEnable or OnDisable call the base version.
#include "platform/core/Component.h"
#include "platform/math/Geometry.h"
#include "platform/math/Matrix4x4.h"
#include "platform/physics/Shapes.h"

namespace platform {

class PhysicsWorld;
class Transform;

class Collider : public Component {
public:
    ~Collider() override;

    bool IsTrigger() const { return trigger; }
    void SetTrigger(bool value);

    // The world-space axis-aligned box around the shape as it stands now.
    Bounds WorldBounds();
    // In the physics world of its scene (enabled and active).
    bool InWorld() const { return world != nullptr; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    // The world shape for the owner's local-to-world matrix `m`.
    virtual shapes::Shape BuildShape(const Matrix4x4& m) const = 0;
    // Call when a property that shapes the collider changes.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    // Brings the cached world shape up to date with the transform; cheap when nothing moved.
    void Refresh();

    const Transform* transform = nullptr;  // the owner's, set on joining
    PhysicsWorld* world = nullptr;
    std::size_t slot = 0;  // index in the world's list
    shapes::Shape shape;
    shapes::Aabb bounds;
    Matrix4x4 builtFrom;
    bool shapeDirty = true;
    bool trigger = false;
};

}  // namespace platform
