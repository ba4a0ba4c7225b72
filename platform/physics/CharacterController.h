#pragma once
// The capsule that carries a walking character: it moves only when told to (Move), slides along
// what it meets, climbs steps up to StepOffset and slopes up to SlopeLimit, and says what it
// touched.
//
// The capsule stands upright in the world whatever the object's rotation: `Height` tall
// (end to end, at least 2 x Radius), around `Center` given in the object's frame; the object's
// scale stretches the height by its y and the radius by the larger of its x and z. It hovers
// `SkinWidth` clear of every surface it rests on or slides along, so a character standing on a
// floor at y = 0 with its capsule's bottom at the object's origin has the object at
// y = SkinWidth.
//
// Its position is the object's transform and nothing else: setting the position (while enabled
// or disabled) is where the next Move starts, which is how the character is placed or
// teleported. It is a collider too (layer: its object's), so queries whose mask takes its layer
// hit it; its own moves pass through triggers. While disabled or inactive it is out of the
// world: Move does nothing and reports no contact.
//
// Gravity is not applied here: the caller adds it to the displacement it asks for
// (Physics::Gravity).
#include <cstdint>

#include "platform/physics/Collider.h"

namespace platform {

// What a move touched; combine with & and |.
enum class CollisionFlags : std::uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr bool Any(CollisionFlags f) { return f != CollisionFlags::None; }

class CharacterController final : public Collider {
public:
    // Metres, end to end; values below 2 x Radius make a sphere. Default 1.8.
    float Height() const { return height; }
    void SetHeight(float value);
    // The capsule's centre in the object's frame. Default (0, 0.9, 0).
    Vector3 Center() const { return center; }
    void SetCenter(Vector3 value);
    // Metres, at least 0.001. Default 0.3.
    float Radius() const { return radius; }
    void SetRadius(float value);
    // The clearance kept from surfaces, metres, at least 0.0001. Default 0.02.
    float SkinWidth() const { return skinWidth; }
    void SetSkinWidth(float value) { skinWidth = value > 0.0001f ? value : 0.0001f; }
    // The steepest walkable surface, degrees from level, 0..90. Default 45.
    float SlopeLimit() const { return slopeLimit; }
    void SetSlopeLimit(float value) { slopeLimit = value < 0 ? 0 : (value > 90 ? 90 : value); }
    // The highest step climbed while walking, metres, at least 0. Default 0.3.
    float StepOffset() const { return stepOffset; }
    void SetStepOffset(float value) { stepOffset = value > 0 ? value : 0; }
    // Moves shorter than this (metres) are not made at all. Default 0.
    float MinMoveDistance() const { return minMoveDistance; }
    void SetMinMoveDistance(float value) { minMoveDistance = value > 0 ? value : 0; }

    // Moves by `motion` (metres, world space) as far as the colliders allow and returns what
    // was touched on the way:
    //   - level motion slides along walls and around corners, and steps up onto anything up
    //     to StepOffset high (only when the last move ended on the ground);
    //   - vertical motion goes up until a ceiling (Above) and down until walkable ground
    //     (Below); ground steeper than SlopeLimit is slid down, never climbed, and does not
    //     count as ground;
    //   - Sides is set when the capsule met a wall, a step too high or too steep a slope.
    // A capsule left overlapping a collider (one moved into it, or a position set inside one)
    // is first pushed out along the shortest way. Non-finite motion, and motion shorter than
    // MinMoveDistance, moves nothing and returns the last move's flags.
    CollisionFlags Move(Vector3 motion);

    // The last Move ended on walkable ground (Below).
    bool IsGrounded() const { return Any(flags & CollisionFlags::Below); }
    CollisionFlags Flags() const { return flags; }

    void OnEnable() override;
    void OnDisable() override;
    void CloneTo(SceneObject& target, const CloneMap& map) const override;

protected:
    shapes::Shape BuildShape(const Matrix4x4& m) const override;

private:
    struct Capsule {
        shapes::Vec bottom, top;  // end-sphere centres relative to the object's position
        double radius = 0;
    };
    struct Contact {
        double travel = 0;  // how far the capsule may go
        shapes::Vec normal, point;
        bool onFace = false;
    };
    struct Pass {
        shapes::Vec position;
        CollisionFlags flags = CollisionFlags::None;
        bool steepGround = false;  // the move ended resting on a surface too steep to stand on
        bool perched = false;      // ... or on an edge higher than a step above where it started
    };
    Capsule Measure() const;
    Capsule Measure(const Matrix4x4& m) const;
    Pass Attempt(shapes::Vec start, shapes::Vec motion, double lift, const Capsule& capsule);
    bool Sweep(const Capsule& capsule, shapes::Vec at, shapes::Vec dir, double distance, Contact& contact);
    // Moves the pass along `remaining` up to the first contact; true with the contact when one
    // was met (dir and length describe the attempted move), false when it moved the whole way.
    bool Advance(const Capsule& capsule, Pass& pass, shapes::Vec remaining, shapes::Vec& dir, double& length,
                 Contact& contact);
    void SlideLevel(const Capsule& capsule, Pass& pass, shapes::Vec motion, double foot);
    void SlideDown(const Capsule& capsule, Pass& pass, double distance, double foot);
    void Depenetrate(const Capsule& capsule, shapes::Vec& position);

    float height = 1.8f;
    Vector3 center{0, 0.9f, 0};
    float radius = 0.3f;
    float skinWidth = 0.02f;
    float slopeLimit = 45;
    float stepOffset = 0.3f;
    float minMoveDistance = 0;
    CollisionFlags flags = CollisionFlags::None;
};

}  // namespace platform
