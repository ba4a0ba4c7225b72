#pragma once
// Immediate physics queries against the colliders of a scene: rays, line segments, spheres and
// capsules cast along a direction, each with a layer mask.
//
// Every query:
//   - sees the colliders as their transforms stand at the moment of the call (a door moved this
//     frame is where it was moved to; there is nothing to synchronise);
//   - skips trigger colliders, and colliders whose layer is not in `layerMask` (bit n stands for
//     layer n);
//   - ignores a collider that the cast shape already overlaps where it starts (a ray starting
//     inside a box does not hit that box, but does hit the next one beyond it), since no single
//     contact can be told for it;
//   - reports the first contact along the way: the collider, the contact point on its surface,
//     the surface normal there (unit, pointing back toward the cast) and the distance travelled
//     to it, exact to within a micrometre; a shape starting in touch with a surface and moving
//     into it hits at distance 0;
//   - cannot pass through a thin or flat collider, however long the cast;
//   - returns false for a zero or non-finite direction, a negative or non-finite start, a
//     negative distance or a negative radius, and answers the same way every time it is asked
//     the same question.
// Main thread only. Cheap enough for hundreds of casts per frame and for route planning that
// sweeps tens of thousands of capsules at once.
#include <cstdint>
#include <limits>

#include "platform/math/Vector.h"

namespace platform {

class Collider;
class Scene;

struct RaycastHit {
    Collider* collider = nullptr;  // valid while the collider lives; keep a Handle to hold it longer
    Vector3 point{};               // on the collider's surface
    Vector3 normal{};              // unit, out of the surface toward the cast
    float distance = 0;            // travel along the cast's direction, metres
};

class Physics {
public:
    // Objects on this layer are not seen by queries with the default mask; the walking
    // character's own capsule is put there.
    static constexpr int IgnoreRaycastLayer = 2;
    static constexpr int AllLayers = ~0;
    // Every layer but IgnoreRaycastLayer (the value -5).
    static constexpr int DefaultRaycastLayers = ~(1 << IgnoreRaycastLayer);
    // The acceleration of gravity, m/s^2. Nothing is pulled by it automatically: whoever moves a
    // body (the walk, through CharacterController::Move) integrates it.
    static constexpr Vector3 Gravity{0, -9.81f, 0};
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // A ray from `origin` along `direction` (any length; it is normalised) over `maxDistance`.
    static bool Raycast(const Scene& scene, Vector3 origin, Vector3 direction, RaycastHit& hit,
                        float maxDistance = Infinity, int layerMask = DefaultRaycastLayers);
    static bool Raycast(const Scene& scene, Vector3 origin, Vector3 direction, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers);
    // The segment from `start` to `end`, as a ray from start.
    static bool Linecast(const Scene& scene, Vector3 start, Vector3 end, RaycastHit& hit,
                         int layerMask = DefaultRaycastLayers);
    static bool Linecast(const Scene& scene, Vector3 start, Vector3 end,
                         int layerMask = DefaultRaycastLayers);
    // A sphere of `radius` centred at `origin`, moved along `direction`. The hit distance is how
    // far the centre travelled until the sphere touched.
    static bool SphereCast(const Scene& scene, Vector3 origin, float radius, Vector3 direction,
                           RaycastHit& hit, float maxDistance = Infinity,
                           int layerMask = DefaultRaycastLayers);
    // A capsule of `radius` around the segment from `point1` to `point2` (the centres of its
    // two end spheres), moved along `direction`.
    static bool CapsuleCast(const Scene& scene, Vector3 point1, Vector3 point2, float radius,
                            Vector3 direction, RaycastHit& hit, float maxDistance = Infinity,
                            int layerMask = DefaultRaycastLayers);
    static bool CapsuleCast(const Scene& scene, Vector3 point1, Vector3 point2, float radius,
                            Vector3 direction, float maxDistance = Infinity,
                            int layerMask = DefaultRaycastLayers);
};

// Holds a scene's colliders as they stand when it is made, for a burst of queries between which
// nothing moves (a route search sweeping thousands of capsules): while one is alive, queries on
// that scene skip bringing every collider up to date with its transform first, which is most of
// their cost. Colliders enabled or disabled meanwhile still join or leave at once; colliders
// moved, resized or put on another layer meanwhile are seen as they were until the last batch
// on the scene ends. Batches nest. Keep one on the stack, for the length of the burst.
class PhysicsBatch {
public:
    explicit PhysicsBatch(const Scene& scene);
    ~PhysicsBatch();
    PhysicsBatch(const PhysicsBatch&) = delete;
    PhysicsBatch& operator=(const PhysicsBatch&) = delete;

private:
    const Scene* scene;
    std::uint64_t world = 0;  // the id of the world held, 0 for none
};

}  // namespace platform
