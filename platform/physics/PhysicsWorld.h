#pragma once
// The colliders of one scene and the queries over them. Internal to platform/physics: game code
// asks through Physics (casts) and CharacterController (moves).
//
// A world exists while its scene has at least one collider in it: the first collider to join
// creates it, the last to leave removes it, so a scene's teardown leaves nothing behind and a
// scene without colliders costs nothing. Every query first brings the cached shapes up to date
// with their transforms (unless a PhysicsBatch holds them), then tests them in a fixed order, so
// equal questions get equal answers. Main thread only.
//
// A broad phase keeps the colliders' bounds on a level grid of square cells: a query whose swept
// box covers few cells tests only the colliders listed in them (and the few too wide for the
// grid), in the world's order; a long query tests every collider. The grid is refilled when the
// shapes are, so it always lists what the queries would see.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/physics/Shapes.h"

namespace platform {

class Collider;
class Scene;

class PhysicsWorld {
public:
    // The world of `scene`, or nullptr while it has no collider.
    static PhysicsWorld* Of(const Scene& scene);
    static void Join(Collider& collider);
    static void Leave(Collider& collider);

    struct Filter {
        int layerMask = ~0;
        const Collider* skip = nullptr;
        // How a shape already overlapping a collider at the start is treated. Queries ignore
        // such colliders (there is no telling which way is out); the character controller
        // instead takes them as a contact at distance 0 when it moves into them.
        bool overlapsAsContacts = false;
    };
    struct Hit {
        Collider* collider = nullptr;
        shapes::Contact contact;
    };

    // The first non-trigger collider met by the rounded segment (`radius` 0 and a point for a
    // ray) moving along the unit `dir` for at most `maxDistance`.
    bool Cast(const shapes::Segment& core, double radius, shapes::Vec dir, double maxDistance,
              const Filter& filter, Hit& hit);

    struct Overlap {
        Collider* collider = nullptr;
        shapes::Vec normal;  // the way out, unit
        double depth = 0;    // how far to move that way
    };
    // Every non-trigger collider the rounded segment overlaps by more than `slack` metres.
    void Overlaps(const shapes::Segment& core, double radius, double slack, const Filter& filter,
                  std::vector<Overlap>& out);

    std::size_t Count() const { return entries.size(); }

private:
    friend class PhysicsBatch;
    // What the queries scan: a compact copy of each collider's state as of the last update.
    struct Entry {
        Collider* collider = nullptr;
        shapes::Aabb bounds;
        std::uint32_t layerBit = 1;
        bool trigger = false;
    };
    explicit PhysicsWorld(const Scene& scene);
    void Update();
    static void Fill(Entry& entry);
    bool Accepts(const Entry& e, const Filter& filter) const;
    // The entries whose bounds may meet `box`, in the world's order, into `candidates` (all of
    // them for a box the grid does not serve).
    void Candidates(const shapes::Aabb& box, std::vector<std::uint32_t>& candidates);
    bool NewQuery();
    void RebuildGrid();

    struct Cell {
        std::int32_t x = 0, z = 0;
        std::vector<std::uint32_t> entries;
    };
    std::vector<Cell> grid;                 // open addressing by cell coordinates, kept between fills
    std::vector<std::uint32_t> wide;        // entries covering too many cells for the grid
    std::vector<std::uint32_t> stamps;      // per entry, the query that last listed it
    std::vector<std::uint32_t> scratch;     // candidates of the query in progress
    std::uint32_t query = 0;
    bool gridDirty = true;
    // Per entry, 1 when it is listed with the wide ones: too wide for the grid, or moved since
    // it was built. Past this many moved the grid is built again.
    static constexpr int MovedBeforeRebuild = 24;
    std::vector<std::uint8_t> loose;
    int moved = 0;

    const Scene* scene;
    std::uint64_t id;
    int held = 0;  // PhysicsBatch objects alive on this world
    std::uint64_t filledAt = ~0ull;  // the scene's change count when the entries were last filled
    std::vector<Entry> entries;
};

}  // namespace platform
