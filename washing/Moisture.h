#pragma once
// The wet skin of one arm: writes the wetness into the arm's cuff-and-hand material (per material
// slot: "_Water" = (saturation, front, clock, 0) and "_Wrist", the row that measures a point's
// distance from the wrist toward the finger ends) and drives the hand's water beads. The skin
// shows wet by saturation where that measure is at least front: -0.01 (just behind the wrist)
// wets the whole hand. Main thread only; nothing to release.
#include <memory>

#include "platform/core/Object.h"
#include "platform/render/Properties.h"
#include "washing/WaterBeads.h"

namespace platform {
class Renderer;
class Transform;
}  // namespace platform

namespace devezer {

struct ArmPose;

class Moisture {
public:
    // Takes the arm's cuff-and-hand renderer and wrist; a skinned hand gets beads.
    explicit Moisture(const ArmPose& arm);

    // saturation 0..1 (0 dry), front the boundary of the wet part along the hand (metres from
    // the wrist), clock seconds passed to the shaders unchanged. The first dry call after being
    // wet gives the material its own look back; later dry calls do nothing.
    void Set(float saturation, float front, float clock);

    float Level() const { return level; }
    // The last (saturation, front, clock) asked for, whether or not the hand has a skin to show it.
    platform::Vector4 Asked() const { return asked; }
    int Slot() const { return slot; }
    WaterBeads* Beads() const { return beads.get(); }

private:
    platform::MaterialPropertyBlock block;
    platform::Handle<platform::Renderer> skin;
    platform::Handle<platform::Transform> joint;
    std::unique_ptr<WaterBeads> beads;
    int slot = -1;
    float level = 0;
    platform::Vector4 asked{};
};

}  // namespace devezer
