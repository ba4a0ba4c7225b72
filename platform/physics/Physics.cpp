/*
 * Turns the public casts into one checked sweep through the scene's physics world. A ray is a
 * capsule whose ends coincide and whose radius is 0, a sphere the same with a radius, so each
 * overload only arranges arguments for Cast. PhysicsBatch works on the same world: it refreshes
 * the entries once, then raises a hold count that makes later updates skip the refill until the
 * count is back at 0.
 */
#include "platform/physics/Physics.h"

#include <cmath>

#include "platform/physics/PhysicsWorld.h"

namespace platform {

namespace {
using shapes::Vec;

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The common path of every query: checks the arguments, then casts in the scene's world.
bool Cast(const Scene& scene, Vector3 p1, Vector3 p2, float radius, Vector3 direction, float maxDistance,
          int layerMask, RaycastHit* hit) {
    if (!Finite(p1) || !Finite(p2) || !Finite(direction)) return false;
    if (!(radius >= 0) || !std::isfinite(radius) || !(maxDistance >= 0)) return false;  // NaN fails too
    const Vec dir(direction);
    const double length = dir.Length();
    if (!(length > 1e-12)) return false;
    PhysicsWorld* world = PhysicsWorld::Of(scene);
    if (!world) return false;
    PhysicsWorld::Filter filter;
    filter.layerMask = layerMask;
    PhysicsWorld::Hit found;
    // The direction goes in at unit length, so distances come out in metres: (0, 0, 5) becomes (0,
    // 0, 1).
    if (!world->Cast({Vec(p1), Vec(p2)}, radius, dir * (1 / length), maxDistance, filter, found))
        return false;
    // On a miss the caller's hit keeps its old contents.
    if (hit) {
        hit->collider = found.collider;
        hit->point = found.contact.point.ToVector3();
        hit->normal = found.contact.normal.ToVector3();
        hit->distance = static_cast<float>(found.contact.distance);
    }
    return true;
}
}  // namespace

bool Physics::Raycast(const Scene& scene, Vector3 origin, Vector3 direction, RaycastHit& hit,
                      float maxDistance, int layerMask) {
    return Cast(scene, origin, origin, 0, direction, maxDistance, layerMask, &hit);
}

bool Physics::Raycast(const Scene& scene, Vector3 origin, Vector3 direction, float maxDistance,
                      int layerMask) {
    return Cast(scene, origin, origin, 0, direction, maxDistance, layerMask, nullptr);
}

bool Physics::Linecast(const Scene& scene, Vector3 start, Vector3 end, RaycastHit& hit, int layerMask) {
    const Vector3 d = end - start;
    // Cast normalises d, so its length serves as the range: (0, 0, 0) to (3, 0, 4) runs along
    // (0.6, 0, 0.8) for 5. Equal ends give length 0 and return false.
    return Cast(scene, start, start, 0, d, d.Magnitude(), layerMask, &hit);
}

bool Physics::Linecast(const Scene& scene, Vector3 start, Vector3 end, int layerMask) {
    const Vector3 d = end - start;
    return Cast(scene, start, start, 0, d, d.Magnitude(), layerMask, nullptr);
}

bool Physics::SphereCast(const Scene& scene, Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                         float maxDistance, int layerMask) {
    return Cast(scene, origin, origin, radius, direction, maxDistance, layerMask, &hit);
}

bool Physics::CapsuleCast(const Scene& scene, Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                          RaycastHit& hit, float maxDistance, int layerMask) {
    return Cast(scene, point1, point2, radius, direction, maxDistance, layerMask, &hit);
}

bool Physics::CapsuleCast(const Scene& scene, Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                          float maxDistance, int layerMask) {
    return Cast(scene, point1, point2, radius, direction, maxDistance, layerMask, nullptr);
}

PhysicsBatch::PhysicsBatch(const Scene& scene) : scene(&scene) {
    PhysicsWorld* w = PhysicsWorld::Of(scene);
    if (!w) return;
    // Must come before the hold, since Update refills entries only while held is 0. In a nested
    // batch it is already above 0, so the outer batch's snapshot stays.
    w->Update();
    ++w->held;
    world = w->id;
}

PhysicsBatch::~PhysicsBatch() {
    // The world held may have gone with its last collider, and another taken its place.
    PhysicsWorld* w = PhysicsWorld::Of(*scene);
    // Ids start at 1, so a batch that found no world never matches.
    if (w && w->id == world && w->held > 0) --w->held;
}

}  // namespace platform
