#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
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

// The broad phase's level grid: square cells of this side, in metres; a collider covering more
// cells than wideCells is kept apart and tested by every query; a query whose box covers more
// than queryCells cells tests every collider instead.
constexpr double cellM = 1.0;
constexpr int wideCells = 48, queryCells = 16;
constexpr std::size_t gridSlots = 1024;  // a power of two

std::int32_t CellOf(double v) { return static_cast<std::int32_t>(std::floor(v / cellM)); }

// Whether a box lies where cell coordinates stay far inside the integers.
bool OnGrid(const shapes::Aabb& b) {
    constexpr double reach = 1e6;
    return b.lo.x > -reach && b.hi.x < reach && b.lo.z > -reach && b.hi.z < reach;
}

std::size_t SlotOf(std::int32_t x, std::int32_t z) {
    const std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(z) * 19349663u;
    return h & (gridSlots - 1);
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
    slot->gridDirty = true;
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
    world->gridDirty = true;
    if (list.empty()) Worlds().erase(world->scene);
}

void PhysicsWorld::Fill(Entry& entry) {
    Collider& c = *entry.collider;
    c.Refresh();
    entry.bounds = c.bounds;
    entry.layerBit = 1u << c.Owner().Layer();
    entry.trigger = c.IsTrigger();
}

namespace {
bool SameBounds(const shapes::Aabb& a, const shapes::Aabb& b) {
    return a.lo.x == b.lo.x && a.lo.y == b.lo.y && a.lo.z == b.lo.z && a.hi.x == b.hi.x && a.hi.y == b.hi.y &&
           a.hi.z == b.hi.z;
}
}  // namespace

void PhysicsWorld::Update() {
    if (held == 0) {
        // Nothing in the scene moved, changed layer or changed shape since the last fill.
        const std::uint64_t now = scene->ChangeCount();
        if (now != filledAt) {
            // An entry that moved stays listed where it was and joins the wide ones, which every
            // query looks at; the grid is built again only once many have moved, or an entry
            // came or went (which builds the grid, and sizes `loose`, before anything is read of
            // it). Queries test each candidate's bounds, so a stale place costs nothing but the
            // test.
            for (std::uint32_t i = 0; i < entries.size(); ++i) {
                Entry& e = entries[i];
                const shapes::Aabb was = e.bounds;
                Fill(e);
                if (gridDirty || loose[i] || SameBounds(e.bounds, was)) continue;
                loose[i] = 1;
                wide.push_back(i);
                if (++moved > MovedBeforeRebuild) gridDirty = true;
            }
            filledAt = now;
        }
    }
    if (gridDirty) RebuildGrid();
}

void PhysicsWorld::RebuildGrid() {
    gridDirty = false;
    moved = 0;
    loose.assign(entries.size(), 0);
    if (grid.empty()) grid.resize(gridSlots);
    for (Cell& c : grid) c.entries.clear();
    wide.clear();
    stamps.assign(entries.size(), 0);
    query = 0;
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
        const shapes::Aabb& b = entries[i].bounds;
        if (!OnGrid(b)) {
            wide.push_back(i);
            loose[i] = 1;
            continue;
        }
        const std::int32_t x0 = CellOf(b.lo.x), x1 = CellOf(b.hi.x), z0 = CellOf(b.lo.z), z1 = CellOf(b.hi.z);
        if (static_cast<std::int64_t>(x1 - x0 + 1) * (z1 - z0 + 1) > wideCells) {
            wide.push_back(i);
            loose[i] = 1;
            continue;
        }
        for (std::int32_t z = z0; z <= z1; ++z)
            for (std::int32_t x = x0; x <= x1; ++x) {
                // Cells share a slot when their coordinates collide: a slot lists every entry of
                // all its cells, and the bounds test sorts them out.
                std::vector<std::uint32_t>& list = grid[SlotOf(x, z)].entries;
                if (list.empty() || list.back() != i) list.push_back(i);
            }
    }
}

void PhysicsWorld::Candidates(const shapes::Aabb& box, std::vector<std::uint32_t>& out) {
    out.clear();
    const double spanX = box.hi.x - box.lo.x, spanZ = box.hi.z - box.lo.z;
    const bool small = OnGrid(box) && spanX < queryCells * cellM && spanZ < queryCells * cellM;
    const std::int32_t x0 = small ? CellOf(box.lo.x) : 0, x1 = small ? CellOf(box.hi.x) : 0;
    const std::int32_t z0 = small ? CellOf(box.lo.z) : 0, z1 = small ? CellOf(box.hi.z) : 0;
    if (!small || static_cast<std::int64_t>(x1 - x0 + 1) * (z1 - z0 + 1) > queryCells) {
        for (std::uint32_t i = 0; i < entries.size(); ++i) out.push_back(i);
        return;
    }
    NewQuery();
    for (std::uint32_t i : wide) {
        stamps[i] = query;
        out.push_back(i);
    }
    auto add = [&](std::int32_t x0, std::int32_t x1, std::int32_t z0, std::int32_t z1) {
        for (std::int32_t z = z0; z <= z1; ++z)
            for (std::int32_t x = x0; x <= x1; ++x)
                for (std::uint32_t i : grid[SlotOf(x, z)].entries)
                    if (stamps[i] != query) {
                        stamps[i] = query;
                        out.push_back(i);
                    }
    };
    add(x0, x1, z0, z1);
    // In the world's order, so the first of equally near contacts is the same as without the grid.
    std::sort(out.begin(), out.end());
}

bool PhysicsWorld::NewQuery() {
    if (++query == 0) {  // the stamps wrapped: start them afresh
        std::fill(stamps.begin(), stamps.end(), 0);
        query = 1;
    }
    return true;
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
    Candidates(swept, scratch);
    for (std::uint32_t index : scratch) {
        const Entry& e = entries[index];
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
    Candidates(reach, scratch);
    for (std::uint32_t index : scratch) {
        const Entry& e = entries[index];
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
