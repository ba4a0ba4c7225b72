#pragma once
// The two deformations of the bedding that are this subsystem's own, each a job run at once on
// the calling thread: the chair push (Approach), which lifts the throw and the duvet over the
// legs as the seated body leans toward the bedside chair; and the quilt pulled off the legs as
// he stands up (PulledQuilt with its SlideFold), a closed-form fold that rides over capsules
// fitted to his legs.
//
// Coordinates are the covers' meshes' own: x across the bed, y along it toward the head (the
// covers transform scales it by 0.761 once he sits), z the height above the floor. Nothing here
// allocates after construction.
#include <array>
#include <span>
#include <vector>

#include "clothing/ClothHistory.h"
#include "platform/core/Object.h"
#include "platform/math/Vector.h"

namespace platform {
class Mesh;
class Transform;
}  // namespace platform

namespace devezer {

class RuzuvodPlayer;
class SeatPadding;
class Tailoring;
class WalkingAvatar;

// The throw and the duvet lifted over the legs by the lean toward the chair.
struct Approach {
    float byChair = 0;                // 0..1, how far the body leans toward the chair
    platform::Vector3 chairOffset{};  // the body's shift with the lean, metres
    std::span<platform::Vector3> pressedFold;  // the duvet, in and out
    std::span<platform::Vector3> throwShape;   // the throw, in and out

    // One cover vertex over the legs (the throw's sits 0.033 m higher).
    platform::Vector3 OverLegs(platform::Vector3 p, bool wool) const;
    static float Square(float x) { return x * x; }
    // Moves every vertex of both arrays. Throws std::runtime_error, leaving the arrays partly
    // moved, when a vertex comes out not finite.
    void Execute();
};

// The quilt sliding off the legs while he stands up; made when standing begins.
class PulledQuilt {
public:
    // A capsule lying along a leg bone, seen from above: the cover rides over it.
    struct Pill {
        // The least height the cover rides at over the legs, whatever the capsules.
        static constexpr float Floor = 0.403f;

        platform::Vector3 a{}, d{};  // start, end - start
        float radius = 0;
        float inv = 0;               // 1 / max(d.x^2 + d.z^2, 1e-4)
        // Outside this box (x0..x1, z0..z1) the capsule's top lies below Floor.
        float x0 = 0, x1 = 0, z0 = 0, z1 = 0;

        Pill() = default;
        Pill(platform::Vector3 start, platform::Vector3 end, float r);
        // The height of the capsule's top at the world point (x, z).
        float Height(float x, float z) const;
        // Whether the top at (x, z) may rise above Floor; when false, Height is below it.
        bool Reaches(float x, float z) const { return x >= x0 && x <= x1 && z >= z0 && z <= z1; }
    };

    // The terms of the fold that depend only on a vertex's place as the covers were made, not on
    // the slide's progress: worked out once per vertex, as the fold runs every frame of standing.
    struct Still {
        float d, f, k, e0, e1, v, wx, Ef, F, oneM, oneN, wave, wave0, wave1, cv, c10, rim, lift, g1, g2, g3,
            g4, rest, g5, g6, Ef2, Ez, sin49, cos49;
        // The terms of the vertex at p.
        static Still Of(platform::Vector3 p);
    };

    // The fold at slide progress s over the pills, applied in place to result; origin is the
    // covers transform's world position, trim is set for the throw. still, when not empty, holds
    // Still::Of of every vertex of result as it comes in.
    struct SlideFold {
        platform::Vector3 origin{};
        bool trim = false;
        float s = 0;
        std::span<const Pill> limb;
        std::span<platform::Vector3> result;
        std::span<const Still> still;

        void Execute() const;
    };

    // Takes over the morning's covers as they lie now (after the last pressing in bed).
    explicit PulledQuilt(RuzuvodPlayer& morning);

    // In the frames before he stands, works out ahead the fixed terms of the covers as they lie
    // (the duvet's points and the throw's), at most a share of them a call, and keeps them with
    // the points they were worked out for; the first slide takes those of every point still
    // where it was, bit for bit, and works out only the others.
    // True while some term was worked out in the call.
    static bool StudyAhead(std::span<const platform::Vector3> duvet, std::span<const platform::Vector3> throwPoints);

    // One frame of the slide at s 0..1 of standing up; held once s passed 0.806.
    void Slide(WalkingAvatar& man, float s);
    // Folds source into result at s and writes it into mesh through its recorder.
    void DrapeOver(platform::Mesh& mesh, std::span<const platform::Vector3> source,
                   std::vector<platform::Vector3>& result, bool trim, float s, std::vector<Still>& still);
    bool Free() const { return free; }

private:
    std::array<Pill, 6> limb{};
    std::array<platform::Vector3, 8> joints{};
    std::vector<platform::Vector3> loft;             // the duvet as it lay when made
    std::vector<platform::Vector3>& results;         // the morning's duvet shape
    std::vector<platform::Vector3> wool, second;     // the throw as made, and folded
    std::vector<platform::Vector3> scratch;          // the fold's working copy
    std::vector<Still> loftStill, woolStill;         // the fold's fixed terms of loft and wool
    platform::Mesh* cover = nullptr;
    platform::Mesh* throwMesh = nullptr;
    platform::Handle<ClothHistory> quiltMotion, woolMotion;
    platform::Handle<platform::Transform> frame;     // the covers transform
    SeatPadding* pad = nullptr;
    platform::Handle<Tailoring> cloth;  // the standing body's garments, once found
    bool free = false;
};

}  // namespace devezer
