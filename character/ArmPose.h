#pragma once
// One arm of a rig and its hand, posed in code: a two-bone reach, palm placement with a given
// hand rotation, a fingertip-led placement, a pinch, a fringe-string hold, hand-rotation fitters,
// and the hand's named pose blend shapes (open to fist, cup handle, basin bowl, gathering water,
// towel fold, bar grip, resting hand). `Snapshot` captures the arm so that a new pose can be
// weighted over the old one.
//
// A value record: built once per arm by whoever owns the rig, then copied by value into every
// posing routine. A copy refers to the same bones and renderers, so posing through any copy
// poses the one arm. Nothing here allocates or keeps state after construction; the pose lives in
// the scene's bones and the hand renderer's weights. Main thread only.
//
// Rig conventions: each arm bone points along its local -z (the upper arm's from the shoulder to
// the elbow, the forearm's from the elbow to the wrist). The upper-arm length is the length of
// the forearm bone's local position, the forearm length -z of the wrist bone's local position.
// The hand (the wrist bone) has its fingers along local -z, its back along +y and its index side
// along +x on the right hand and -x on the left (hand-space offsets toward it read sign * x).
// Metres and degrees; positions and rotations in world space unless a name says local. Hand
// shape weights are on the mesh's 0..100 scale.
#include <string_view>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

namespace platform {
class Renderer;
class SkinnedMeshRenderer;
class Transform;
}  // namespace platform

namespace devezer {

struct ArmPose {
    platform::Transform* upper = nullptr;  // the spine's child prefix + "Arm"
    platform::Transform* fore = nullptr;   // upper's child prefix + "Forearm"
    platform::Transform* wrist = nullptr;  // fore's child "Wrist"; a rig may lack it
    int sign = 1;                          // +1 right arm, -1 left (upper's local x > 0 is right)
    platform::Renderer* cuff = nullptr;    // what shows this hand: `hand`, else the cuff-and-hand mesh
    platform::SkinnedMeshRenderer* hand = nullptr;  // the hand whose blend shapes are the poses

    // Blend-shape indices of the named hand poses in `hand`'s mesh; -1 when absent. Groups:
    // support 9 bowl shapes, terry 11 towel shapes, cradle the gather shape and 6 wipe shapes.
    int support = -1, cradle = -1, terry = -1, relaxed = 0, grip = 1, handle = -1, rimPad = -1, unhook = -1,
        pinch = -1, press = -1, leather = -1, nearBar = -1, guide = -1, lacing = -1, yarn = -1, looseYarn = -1,
        falling = -1, recoiling = -1;

    static constexpr int BowlShapes = 9, TowelShapes = 11, GatherShapes = 7;

    // The pose of one arm as it stands: local rotations of the three bones and the hand's shape
    // weights (0 for a shape the hand lacks; the towel shapes are not captured).
    struct Snapshot {
        platform::Quaternion shoulder, elbow, wrist;  // identity for a missing wrist bone
        platform::Vector3 low, carry, spill;           // bowl shapes 0-2, 3-5, 6-8
        platform::Vector3 upperCheek, lowerCheek;      // wipe shapes 1-3, 4-6
        float scoop = 0;                                // the gather shape
        float relax = 0, fist = 0, handle = 0, rimPad = 0, release = 0, meet = 0, pinch = 0, leather = 0,
              nearBar = 0, guide = 0, lacing = 0, yarn = 0, looseYarn = 0, falling = 0, recoiling = 0;

        explicit Snapshot(const ArmPose& arm);
        // Weights the arm's current pose over the captured one: t = 0 restores the snapshot,
        // t = 1 keeps the current pose (bone rotations by slerp, shape weights linearly).
        void Blend(const ArmPose& arm, float t) const;
    };

    ArmPose() = default;
    // Finds the bones under `spine` for prefix "Right" or "Left", the side sign and the hand; a
    // forearm without a skinned hand gets a copy from the hand pose models ("RuzuvodHandPoses")
    // when they exist, else keeps its combined cuff-and-hand mesh. Throws InvalidDataError when
    // the arm or forearm bone is missing.
    ArmPose(platform::Transform& spine, std::string_view prefix);

    // Two-bone reach of the wrist to `goal` with forearm length `length`, elbow toward `pole`,
    // the forearm's up toward `handBack`, weighted over the current pose by `weight`; then the
    // fingers curl by `curl` (settling at 0.32 as the weight goes to 0).
    void Reach(platform::Vector3 goal, platform::Vector3 pole, platform::Vector3 handBack, float length,
               float weight, float curl) const;
    // The wrist at `pivot` with the hand at world rotation `rotation`, the elbow toward `pole`,
    // fingers curled by `curl`, "Palms" at pressure * 100; the whole weighted by `weight` over the
    // pose before the call. Nothing for weight <= 0.
    void Palm(platform::Vector3 pivot, platform::Vector3 pole, platform::Quaternion rotation, float curl,
              float weight, float pressure) const;
    // Places the hand so that the index pad touches `target`, the wrist bent at most 36 degrees
    // from the forearm, the "Guide" shape on; weighted over the previous pose. Needs a wrist bone
    // and the "Guide" shape, else does nothing.
    void Lead(platform::Vector3 target, platform::Vector3 pole, platform::Quaternion pose, float weight) const;
    // Puts the thumb-index pinch pad on `contact` with the hand at `orientation`, pinch shapes by
    // `close` (`tucked` 0..1 toward the lace pinch; `opening` >= 0 picks the fringe-string pair);
    // weighted by `reach`. Nothing for reach <= 0.
    void Pinch(platform::Vector3 contact, platform::Vector3 pole, platform::Quaternion orientation, float reach,
               float close, float tucked, float opening) const;
    // Pinches a string at `contact` that runs along `along`, the hand on the `outward` side,
    // rolled by `spin` about the string, the elbow swivelled by `swivel`, lifted off by `liftOff`.
    void HoldWool(platform::Vector3 outward, platform::Vector3 along, platform::Vector3 contact, float spin,
                  float swivel, float liftOff, float reach, float shape, float opening) const;

    // `hand` turned toward the forearm line until the wrist bends by at most `limit` degrees when
    // the hand-space point `tip` is at `point` (at most 6 passes). `hand` itself without a wrist.
    platform::Quaternion FitDigit(platform::Vector3 point, platform::Vector3 pole, platform::Quaternion hand,
                                  platform::Vector3 tip, float limit) const;
    // FitDigit with the pinch pad as the tip.
    platform::Quaternion FitPinch(platform::Vector3 point, platform::Vector3 pole, platform::Quaternion hand,
                                  float limit) const;
    // `hand` rolled about `axis` so that the arm can bring the hand-space point `offset` to
    // `bar`, at most 18 degrees from `hand` (5 passes). `hand` itself without a wrist.
    platform::Quaternion RollGrip(platform::Quaternion hand, platform::Vector3 axis, platform::Vector3 bar,
                                  platform::Vector3 offset, platform::Vector3 pole) const;

    // Hand shapes; each does nothing without a hand.
    // Open hand (0: the bare mesh) through relaxed (0.38) to a fist (1); clears every other pose shape.
    void Curl(float amount) const;
    // Towel-fold hand between towel shapes k and k + 1 (k 0..9), by `amount`.
    void OnFold(int k, float blend, float amount) const;
    // The hand cupped to gather water (`close`), and the wipe along it (`wipe`, `travel` 0..1).
    void Gather(float close, float wipe, float travel) const;
    // The hand under a bowl or basin at `pitch` -1..2 (0 level), by `contact`.
    void Support(float pitch, float contact) const;
    // The hand hanging at rest, between falling (bend 0) and recoiling (bend 1), by `amount`.
    void RestingHand(float bend, float amount) const;
    // The hand round a bar or handle, `close` 0..1.
    void GraspBar(float close) const;
    // Cup-handle grip shapes.
    void HoldHandle(float fingersOpen, float thumbFree, float rollPressure) const;
    // The wrist straight (local identity); "Palms" and "RimPad" off.
    void RestWrist() const;

    // World position of the index fingertip pad: the wrist-space point (sign * 0.0413, -0.0224,
    // -0.154).
    platform::Vector3 IndexPad() const;
    // World position of the thumb-index pinch pad: the wrist-space point (sign * 0.0379, -0.054,
    // -0.0997), or the forearm-space point (sign * 0.038, -0.054, -0.345) without a wrist bone.
    platform::Vector3 FingerPad() const;

    // The shortest-arc rotation that turns `from` onto `to`; defined for opposite directions too,
    // identity for a zero vector.
    static platform::Quaternion Aim(platform::Vector3 from, platform::Vector3 to);
    // The elbow's offset from the shoulder for a wrist target at `direction` from the shoulder,
    // upper-arm length `humerus`, forearm length `length`, bending toward `pole`; `axis` gets the
    // vector from the wrist target to the elbow. A target out of reach is met short of full
    // extension (the reach approaches H + L - 0.001 without reaching it).
    static platform::Vector3 Elbow(platform::Vector3 direction, platform::Vector3 pole, float humerus,
                                   float length, platform::Vector3& axis);

private:
    void SetShape(int index, float weight) const;
    float Shape(int index) const;
    void ScaleShape(int index, float factor) const;
    float UpperLength() const;
    void TurnHand(platform::Quaternion rotation) const;
};

}  // namespace devezer
