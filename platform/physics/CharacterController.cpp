#include "platform/physics/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

// Sections: properties and shape; Move (the three passes and the retry without the step);
// sweeps and slides; leaving overlaps.

namespace platform {

namespace {
using shapes::Vec;

constexpr Vec Up{0, 1, 0};
// Each sweep stops this far short of its contact, so the next starts clear of it despite
// rounding; far below anything a walk can tell.
constexpr double backOff = 1e-5;
// The step lift clears a step exactly StepOffset high with this much to spare.
constexpr double stepMargin = 0.001;
// Slides per pass: enough for a corner of two walls and a slope.
constexpr int slides = 5;

Vec Level(Vec v) { return {v.x, 0, v.z}; }
}  // namespace

void CharacterController::SetHeight(float value) {
    height = value > 0 ? value : 0;
    ShapeChanged();
}

void CharacterController::SetCenter(Vector3 value) {
    center = value;
    ShapeChanged();
}

void CharacterController::SetRadius(float value) {
    radius = value > 0.001f ? value : 0.001f;
    ShapeChanged();
}

CharacterController::Capsule CharacterController::Measure() const {
    return Measure(GetTransform().LocalToWorldMatrix());
}

CharacterController::Capsule CharacterController::Measure(const Matrix4x4& m) const {
    const Vec scale(m.LossyScale());
    Capsule c;
    c.radius = radius * std::max(std::fabs(scale.x), std::fabs(scale.z));
    const double length = std::max(static_cast<double>(height) * std::fabs(scale.y), 2 * c.radius);
    const Vec middle = Vec(m.MultiplyPoint3x4(center)) - Vec(m.Position());
    const double half = 0.5 * length - c.radius;
    c.bottom = middle - Up * half;
    c.top = middle + Up * half;
    return c;
}

shapes::Shape CharacterController::BuildShape(const Matrix4x4& m) const {
    const Capsule c = Measure(m);
    const Vec at(m.Position());
    shapes::Shape shape;
    shape.isBox = false;
    shape.core = {at + c.bottom, at + c.top};
    shape.radius = c.radius;
    return shape;
}

void CharacterController::OnEnable() {
    flags = CollisionFlags::None;
    Collider::OnEnable();
}

void CharacterController::OnDisable() {
    flags = CollisionFlags::None;
    Collider::OnDisable();
}

void CharacterController::CloneTo(SceneObject& target, const CloneMap&) const {
    auto* copy = target.AddComponent<CharacterController>();
    copy->SetHeight(height);
    copy->SetCenter(center);
    copy->SetRadius(radius);
    copy->SetSkinWidth(skinWidth);
    copy->SetSlopeLimit(slopeLimit);
    copy->SetStepOffset(stepOffset);
    copy->SetMinMoveDistance(minMoveDistance);
    copy->SetTrigger(IsTrigger());
}

// A move is made in three passes, each a sweep of the capsule grown by the skin: up (the step
// lift plus any upward motion), level (sliding along walls, never changing height), and down
// (undoing the lift plus any downward motion, landing on the ground or sliding down what is too
// steep). A step is thereby climbed when the lifted capsule passes over it and lands on top.
// When the lift only served to perch the capsule higher up a slope too steep to stand on, or on
// the edge of something higher than a step (the capsule's round bottom would rest on it, and
// the next lift would clear it), the move is made again without it: steep slopes and high steps
// are never climbed bit by bit.
CollisionFlags CharacterController::Move(Vector3 motion) {
    if (!InWorld()) return CollisionFlags::None;
    const Vec d(motion);
    if (!d.Finite() || d.Length() < minMoveDistance) return flags;
    Transform& transform = GetTransform();
    const Capsule capsule = Measure();
    const PhysicsBatch still(GetScene());  // nothing else moves during the move
    Vec start(transform.Position());
    Depenetrate(capsule, start);

    const bool walking = Level(d).Length() > 1e-9;
    const double lift = walking && IsGrounded() && stepOffset > 0 ? stepOffset + stepMargin : 0;
    Pass pass = Attempt(start, d, lift, capsule);
    if (lift > 0 && (pass.perched || (pass.steepGround && pass.position.y > start.y + 1e-6)))
        pass = Attempt(start, d, 0, capsule);

    flags = pass.flags;
    transform.SetPosition(pass.position.ToVector3());
    return flags;
}

CharacterController::Pass CharacterController::Attempt(Vec start, Vec motion, double lift,
                                                       const Capsule& capsule) {
    Pass pass;
    pass.position = start;
    const double rise = std::max(motion.y, 0.0), fall = std::max(-motion.y, 0.0);
    double lifted = 0;
    if (lift + rise > 0) {
        Contact contact;
        const bool blocked = Sweep(capsule, pass.position, Up, lift + rise, contact);
        pass.position.y += contact.travel;
        lifted = std::min(contact.travel, lift);
        if (blocked && rise > 0) pass.flags = pass.flags | CollisionFlags::Above;
    }
    const double foot = start.y + capsule.bottom.y - capsule.radius;
    SlideLevel(capsule, pass, Level(motion), foot);
    SlideDown(capsule, pass, lifted + fall, foot);
    return pass;
}

bool CharacterController::Sweep(const Capsule& capsule, Vec at, Vec dir, double distance, Contact& contact) {
    PhysicsWorld* world = PhysicsWorld::Of(GetScene());
    PhysicsWorld::Filter filter;
    filter.skip = this;
    filter.overlapsAsContacts = true;
    PhysicsWorld::Hit hit;
    if (!world || !world->Cast({at + capsule.bottom, at + capsule.top}, capsule.radius + skinWidth, dir,
                               distance, filter, hit)) {
        contact.travel = distance;
        return false;
    }
    contact.travel = std::max(0.0, hit.contact.distance - backOff);
    contact.normal = hit.contact.normal;
    contact.point = hit.contact.point;
    contact.onFace = hit.contact.onFace;
    return true;
}

bool CharacterController::Advance(const Capsule& capsule, Pass& pass, Vec remaining, Vec& dir, double& length,
                                  Contact& contact) {
    length = remaining.Length();
    if (length <= 1e-9) return false;
    dir = remaining * (1 / length);
    if (!Sweep(capsule, pass.position, dir, length, contact)) {
        pass.position += remaining;
        return false;
    }
    pass.position += dir * contact.travel;
    return true;
}

void CharacterController::SlideLevel(const Capsule& capsule, Pass& pass, Vec motion, double foot) {
    const double ground = std::cos(slopeLimit * Deg2Rad) - 1e-6;
    Vec remaining = motion, previous;
    bool cornered = false;
    for (int i = 0; i < slides; ++i) {
        Vec dir;
        double length = 0;
        Contact contact;
        if (!Advance(capsule, pass, remaining, dir, length, contact)) break;
        // Ground under the foot is met on the way up a slope or onto a step; anything else
        // stands in the way.
        const bool underfoot =
            contact.normal.y >= ground && contact.point.y <= foot + stepOffset + stepMargin;
        if (!underfoot) pass.flags = pass.flags | CollisionFlags::Sides;
        Vec wall = Level(contact.normal);
        const double w = wall.Length();
        if (w <= 1e-9) break;
        wall = wall * (1 / w);
        Vec left = dir * (length - contact.travel);
        const double into = shapes::Dot(left, wall);
        if (into < 0) left = left - wall * into;
        // Pushed back into the wall met before: wedged in a corner.
        if (cornered && shapes::Dot(left, previous) < -1e-12) left = {};
        previous = wall;
        cornered = true;
        remaining = left;
    }
}

void CharacterController::SlideDown(const Capsule& capsule, Pass& pass, double distance, double foot) {
    if (distance <= 0) return;
    const double ground = std::cos(slopeLimit * Deg2Rad) - 1e-6;
    Vec remaining = -Up * distance;
    for (int i = 0; i < slides; ++i) {
        Vec dir;
        double length = 0;
        Contact contact;
        if (!Advance(capsule, pass, remaining, dir, length, contact)) break;
        if (contact.normal.y >= ground) {
            pass.flags = pass.flags | CollisionFlags::Below;
            pass.steepGround = false;
            pass.perched = !contact.onFace && contact.point.y > foot + stepOffset + stepMargin;
            break;
        }
        // Too steep to stand on: it is in the way, and the capsule slides down along it.
        pass.flags = pass.flags | CollisionFlags::Sides;
        pass.steepGround = true;
        Vec left = dir * (length - contact.travel);
        const double into = shapes::Dot(left, contact.normal);
        if (into < 0) left = left - contact.normal * into;
        remaining = left;
    }
}

void CharacterController::Depenetrate(const Capsule& capsule, Vec& position) {
    PhysicsWorld* world = PhysicsWorld::Of(GetScene());
    if (!world) return;
    PhysicsWorld::Filter filter;
    filter.skip = this;
    std::vector<PhysicsWorld::Overlap> overlaps;
    for (int round = 0; round < 4; ++round) {
        overlaps.clear();
        world->Overlaps({position + capsule.bottom, position + capsule.top}, capsule.radius, 1e-6, filter,
                        overlaps);
        if (overlaps.empty()) return;
        // The deepest first; the others are measured again from where that leaves the capsule.
        const auto deepest = std::max_element(overlaps.begin(), overlaps.end(),
                                              [](const auto& a, const auto& b) { return a.depth < b.depth; });
        position += deepest->normal * (deepest->depth + skinWidth);
    }
}

}  // namespace platform
