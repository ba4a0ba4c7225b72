#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <unordered_map>

#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"

namespace platform {

namespace {
using shapes::Vec;

// Never destroyed, so a collider that outlives static destruction order can still leave.
std::unordered_map<const Scene*, std::unique_ptr<PhysicsWorld>>& Worlds() {
    static auto* worlds = new std::unordered_map<const Scene*, std::unique_ptr<PhysicsWorld>>();
    return *worlds;
}

// Whether the ray from `origin` with inverse direction `inverse` meets the box [lo, hi] between
// 0 and `limit`. Infinite inverse components stand for directions along a face.
bool RayMeetsAabb(Vec origin, Vec inverse, double limit, Vec lo, Vec hi) {
    double enter = 0, exit = limit;
    for (int i = 0; i < 3; ++i) {
        if (std::isinf(inverse[i])) {
            if (origin[i] < lo[i] || origin[i] > hi[i]) return false;
            continue;
        }
        double t1 = (lo[i] - origin[i]) * inverse[i], t2 = (hi[i] - origin[i]) * inverse[i];
        if (t1 > t2) std::swap(t1, t2);
        enter = std::max(enter, t1);
        exit = std::min(exit, t2);
        if (enter > exit) return false;
    }
    return true;
}

bool AabbsMeet(const shapes::Aabb& a, const shapes::Aabb& b) {
    return a.lo.x <= b.hi.x && a.hi.x >= b.lo.x && a.lo.y <= b.hi.y && a.hi.y >= b.lo.y && a.lo.z <= b.hi.z &&
           a.hi.z >= b.lo.z;
}
}  // namespace

PhysicsWorld::PhysicsWorld(const Scene& scene) : scene(&scene) {
    static std::uint64_t created = 0;
    id = ++created;
}

PhysicsWorld* PhysicsWorld::Of(const Scene& scene) {
    auto& worlds = Worlds();
    const auto it = worlds.find(&scene);
    return it == worlds.end() ? nullptr : it->second.get();
}

void PhysicsWorld::Join(Collider& collider) {
    if (collider.world) return;
    const Scene& scene = collider.GetScene();
    auto& slot = Worlds()[&scene];
    if (!slot) slot.reset(new PhysicsWorld(scene));
    collider.world = slot.get();
    collider.slot = slot->entries.size();
    collider.shapeDirty = true;
    Entry entry;
    entry.collider = &collider;
    Fill(entry);  // at once, so a held world sees it too
    slot->entries.push_back(entry);
}

void PhysicsWorld::Leave(Collider& collider) {
    PhysicsWorld* world = collider.world;
    if (!world) return;
    auto& list = world->entries;
    // Keep the remaining order as it was, so queries stay deterministic across removals.
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(collider.slot));
    for (std::size_t i = collider.slot; i < list.size(); ++i) list[i].collider->slot = i;
    collider.world = nullptr;
    if (list.empty()) Worlds().erase(world->scene);
}

void PhysicsWorld::Fill(Entry& entry) {
    Collider& c = *entry.collider;
    c.Refresh();
    entry.bounds = c.bounds;
    entry.layerBit = 1u << c.Owner().Layer();
    entry.trigger = c.IsTrigger();
}

void PhysicsWorld::Update() {
    if (held > 0) return;
    // Nothing in the scene moved, changed layer or changed shape since the last fill.
    const std::uint64_t now = scene->ChangeCount();
    if (now == filledAt) return;
    for (Entry& e : entries) Fill(e);
    filledAt = now;
}

bool PhysicsWorld::Accepts(const Entry& e, const Filter& filter) const {
    return !e.trigger && e.collider != filter.skip &&
           (static_cast<std::uint32_t>(filter.layerMask) & e.layerBit) != 0;
}

bool PhysicsWorld::Cast(const shapes::Segment& core, double radius, Vec dir, double maxDistance,
                        const Filter& filter, Hit& hit) {
    const bool ray = radius <= 0 && (core.b - core.a).LengthSquared() == 0;
    // Broad phase: the path of the cast's centre against each collider's bounds grown by the
    // cast's own half size.
    const Vec centre = (core.a + core.b) * 0.5;
    const Vec grow{std::fabs(core.b.x - core.a.x) * 0.5 + radius,
                   std::fabs(core.b.y - core.a.y) * 0.5 + radius,
                   std::fabs(core.b.z - core.a.z) * 0.5 + radius};
    const double inf = std::numeric_limits<double>::infinity();
    Vec inverse;
    for (int i = 0; i < 3; ++i) inverse[i] = std::fabs(dir[i]) < 1e-15 ? inf : 1 / dir[i];
    // The box swept by the whole cast, for a first cheap rejection.
    shapes::Aabb swept{centre - grow, centre + grow};
    for (int i = 0; i < 3; ++i) {
        const double reach = dir[i] == 0 ? 0 : dir[i] * maxDistance;  // inf * 0 would be NaN
        (reach < 0 ? swept.lo : swept.hi)[i] += reach;
    }
    double best = maxDistance;
    bool found = false;
    Update();
    for (const Entry& e : entries) {
        if (!Accepts(e, filter) || !AabbsMeet(swept, e.bounds)) continue;
        if (!RayMeetsAabb(centre, inverse, best, e.bounds.lo - grow, e.bounds.hi + grow)) continue;
        Collider* c = e.collider;
        shapes::Contact contact;
        shapes::Sweep result = ray && c->shape.isBox
                                   ? shapes::RayBox(core.a, dir, best, c->shape.box, contact)
                                   : shapes::Cast(core, radius, dir, best, c->shape, contact);
        if (result == shapes::Sweep::StartOverlap) {
            if (!filter.overlapsAsContacts) continue;
            Vec normal;
            double depth = 0;
            if (!shapes::Penetration(core, radius, c->shape, normal, depth)) continue;
            if (shapes::Dot(dir, normal) >= 0) continue;  // already moving out of it
            contact.distance = 0;
            contact.normal = normal;
            contact.point = shapes::Distance(core, c->shape).onSecond;
            contact.onFace = false;
            result = shapes::Sweep::Hit;
        }
        if (result != shapes::Sweep::Hit) continue;
        if (!found || contact.distance < best) {
            best = contact.distance;
            hit.collider = c;
            hit.contact = contact;
            found = true;
        }
    }
    return found;
}

void PhysicsWorld::Overlaps(const shapes::Segment& core, double radius, double slack, const Filter& filter,
                            std::vector<Overlap>& out) {
    shapes::Shape self;
    self.isBox = false;
    self.core = core;
    self.radius = radius;
    const shapes::Aabb reach = shapes::BoundsOf(self);
    Update();
    for (const Entry& e : entries) {
        if (!Accepts(e, filter) || !AabbsMeet(reach, e.bounds)) continue;
        Collider* c = e.collider;
        Overlap o;
        if (shapes::Penetration(core, radius, c->shape, o.normal, o.depth) && o.depth > slack) {
            o.collider = c;
            out.push_back(o);
        }
    }
}

}  // namespace platform
