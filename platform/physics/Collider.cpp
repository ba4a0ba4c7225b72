/*
 * Caches a collider's world shape and ties it to membership in a physics world. Changes are only
 * noted on the scene; the world's next update, unless held, calls Refresh, which rebuilds a stale
 * shape. Leave returns at once when the world pointer is null, so disabling, destroying and
 * destructing may follow one another.
 */
#include "platform/physics/Collider.h"

#include <cstring>

#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

Collider::~Collider() { PhysicsWorld::Leave(*this); }

void Collider::OnEnable() {
    transform = &GetTransform();
    PhysicsWorld::Join(*this);
}
void Collider::OnDisable() { PhysicsWorld::Leave(*this); }
void Collider::OnDestroy() { PhysicsWorld::Leave(*this); }

void Collider::Refresh() {
    const Matrix4x4& m = (transform ? *transform : GetTransform()).LocalToWorldMatrix();
    // Bitwise: an unchanged transform gives the very same matrix.
    if (!shapeDirty && std::memcmp(m.m, builtFrom.m, sizeof m.m) == 0) return;
    builtFrom = m;
    shape = BuildShape(m);
    bounds = shapes::BoundsOf(shape);
    shapeDirty = false;
}

void Collider::SetTrigger(bool value) {
    trigger = value;
    // World entries copy this flag, and Update refills them only when the change count differs.
    GetScene().NoteChange();
}

void Collider::ShapeChanged() {
    shapeDirty = true;
    GetScene().NoteChange();
}

Bounds Collider::WorldBounds() {
    Refresh();
    return Bounds::MinMax(bounds.lo.ToVector3(), bounds.hi.ToVector3());
}

}  // namespace platform
