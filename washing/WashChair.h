#pragma once
// The chair beside the bed on whose seat the basin and the cup stand, and the fixed places of the
// bedside washing. The constructor builds the chair and the basin rack at the washstand from the
// bedside table model "BedTable", gives the chair its solid boxes and puts the cup and the basin on
// the seat. One instance, made and disposed by the main controller; it owns the chair object
// "Bedside chair" with its pieces and every material it made.
//
// The placement table is static. Seat-relative entries are offsets in world axes from the seated
// body's origin point (the world position of the spine given at construction); facing-frame
// entries are relative to Lean and turned by the inverse of Facing. Metres and degrees, y up.
#include <memory>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

namespace platform {
class Material;
class Model;
class Texture2D;
class Transform;
}  // namespace platform

namespace devezer {

class WashChair {
public:
    static constexpr float CupAngle = 116;  // degrees about up: the set-down cup's turn
    // Seat-relative places.
    static constexpr platform::Vector3 Offset{1.031f, -0.68f, 0.057f};    // the chair object
    static constexpr platform::Vector3 Lean{0.446f, -0.004f, 0.018f};     // the body turned to the water
    static constexpr platform::Vector3 Bowl{0.978f, -0.06059f, 0.208f};   // mesh-bounds centre of the basin
    static constexpr platform::Vector3 Natlah{1.071f, -0.06f, -0.235f};   // the cup set back after washing
    // The direction the seated body faces the basin: a yaw of 70.346 degrees.
    static const platform::Quaternion Facing;
    static const platform::Vector3 Water;     // the basin in the facing frame
    static const platform::Vector3 Waiting;   // seat-relative: the full cup standing in the basin
    static const platform::Vector3 Ready;     // the waiting cup in the facing frame
    static const platform::Vector3 Rest;      // the set-down cup in the facing frame
    static const platform::Quaternion Grip;   // the set-down cup's turn in the facing frame
    // World places at the washstand.
    static constexpr platform::Vector3 Bracket{-5.615f, 0.704f, -0.298f};  // the table rack
    static constexpr platform::Vector3 Rack{-5.615f, 0.722f, -0.298f};     // the stored basin's bounds centre
    static const platform::Quaternion Racked;                               // the stored basin's rotation
    static constexpr platform::Vector3 CleanCup{-4.574f, 0.9121f, -0.49f};  // the sink cup on the counter

    // Builds the chair at the spine's position + Offset, its pieces from "BedTable", the rack at
    // Bracket, the solid boxes, and seats the cup (turned by Facing) at Waiting and the basin at
    // Bowl. Call once, after the vessels have their finishes. A missing table model, or a cup
    // without a material to finish the chair from, is logged as a warning: the chair then lacks
    // its pieces or keeps the model's own colours.
    WashChair(platform::Transform& spine, platform::Transform& cup, platform::Transform& basin);
    ~WashChair();
    WashChair(const WashChair&) = delete;
    WashChair& operator=(const WashChair&) = delete;

    // Sets the cup back on the seat: turned to the rotation it gets back, its mesh-bounds centre
    // at Natlah from the origin point of construction, wherever the spine is now.
    void Return(platform::Transform& cup) const;
    // Destroys every material made here and the chair object with its children; safe to repeat.
    void Dispose();

    platform::Transform* Station() const { return station.Get(); }
    const std::vector<std::unique_ptr<platform::Material>>& Palette() const { return palette; }

    // Moves t so that the centre of its mesh's bounds lies at the world point at.
    static void Seat(platform::Transform& t, platform::Vector3 at);
    // The world centre of a transform's mesh bounds (its position without a mesh).
    static platform::Vector3 BoundsCentre(const platform::Transform& t);

private:
    platform::Material* Finish(const platform::Material& from, const std::string& name);

    platform::Quaternion placed = platform::Quaternion::Identity();
    std::vector<std::unique_ptr<platform::Material>> palette;
    platform::Handle<platform::Transform> station;
    std::shared_ptr<platform::Texture2D> walnut, weave;
};

}  // namespace devezer
