#pragma once
// The walking component on the player object: free and guided walking through the apartment
// and the follow camera. It is disabled while the man lies in bed and enabled when he stands
// up. The controller reads and writes its flags every frame and asks it for guided walks to the
// stations of the morning.
#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/math/Vector.h"

namespace devezer {

class WalkingAvatar;

class BedroomWalk : public platform::Component {
public:
    // The transform that carries the camera (set in the scene).
    platform::Transform* view = nullptr;

    // The procedural walking character; none until the man stands up.
    WalkingAvatar* Avatar() const { return avatar; }
    void SetAvatar(WalkingAvatar* value) { avatar = value; }
    // Current walking speed, m/s.
    float Speed() const { return speed; }
    // A guided walk to the current station runs; false once it has ended.
    bool Guiding() const { return guiding; }
    // The player may not walk.
    bool Locked() const { return locked; }
    void SetLocked(bool value) { locked = value; }
    // Walking and the follow camera's step are frozen entirely.
    bool Paused() const { return paused; }
    void SetPaused(bool value) { paused = value; }
    // The character carries the basin.
    bool HoldingBasin() const { return holdingBasin; }
    void SetHoldingBasin(bool value) { holdingBasin = value; }
    // Carry camera shots allowed.
    bool ShowCarry() const { return showCarry; }
    void SetShowCarry(bool value) { showCarry = value; }
    // Keep room for the side note in camera framing.
    bool NotesMargin() const { return notesMargin; }
    void SetNotesMargin(bool value) { notesMargin = value; }
    // Camera modes at the washstand, for the shoes, their close detail and at the reading desk.
    bool InspectSink() const { return inspectSink; }
    void SetInspectSink(bool value) { inspectSink = value; }
    bool InspectShoes() const { return inspectShoes; }
    void SetInspectShoes(bool value) { inspectShoes = value; }
    bool ShoeDetail() const { return shoeDetail; }
    void SetShoeDetail(bool value) { shoeDetail = value; }
    bool Reading() const { return reading; }
    void SetReading(bool value) { reading = value; }
    // Walk input from held keys and the touch pad: x sideways (+1 right), z forwards (+1), y 0.
    platform::Vector3 WindowMove() const { return windowMove; }
    void SetWindowMove(platform::Vector3 value) { windowMove = value; }

    // True when there is no avatar or toward has (almost) no horizontal length; false while the
    // avatar is airborne or still moving; otherwise whether the avatar faces toward within a
    // hair's breadth.
    virtual bool Aligned(platform::Vector3 toward) const;
    // Turns the avatar toward the horizontal heading of forward at its own turning rate.
    virtual void Face(platform::Vector3 forward, float dt);
    // Stops any current walk, then walks to destination, arriving facing look (y ignored).
    virtual void Guide(platform::Vector3 destination, platform::Vector3 look);
    // Turns the free view by a look drag (GUI units).
    virtual void LookAround(platform::Vector2 delta);
    // Puts the follow camera back on a heading and tilt (degrees) with a boom of height high
    // and length length (metres).
    virtual void RestoreOrbit(float heading, float tilt, float high, float length);
    // Ends any guided walk.
    virtual void Stop();

    static platform::Vector3 Flat(platform::Vector3 v) { return {v.x, 0, v.z}; }

    void Update() override;

protected:
    WalkingAvatar* avatar = nullptr;
    float speed = 0;
    bool guiding = false;
    bool locked = false;
    bool paused = false;
    bool holdingBasin = false;
    bool showCarry = false;
    bool notesMargin = false;
    bool inspectSink = false;
    bool inspectShoes = false;
    bool shoeDetail = false;
    bool reading = false;
    platform::Vector3 windowMove{};

    platform::Vector3 goal{};   // where the guided walk ends
    platform::Vector3 arrive{}; // the look direction on arrival
};

}  // namespace devezer
