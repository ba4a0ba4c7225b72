#pragma once
// The walking component on the player object: free and guided walking through the apartment
// and the follow camera. It is disabled while the man lies in bed and enabled when he stands
// up. The controller reads and writes its flags every frame and asks it for guided walks to the
// stations of the morning.
//
// A guided walk moves the player object's capsule character controller through the
// apartment's colliders. It is a queue of sections (the bathroom suite's door waypoints, then
// the destination); each is planned when it begins: a straight line when the walking capsule
// can sweep it, else a path found on a floor grid.
#include <deque>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/math/Vector.h"

namespace platform {
class CharacterController;
class Scene;
}  // namespace platform

namespace devezer {

class RuzuvodAudio;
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

    // Builds the walking body from the bed model `sleeper` (the object holding "RuzuvodRig") as
    // the child "Walking character" of this object, gives it `audio` for its footfalls, readies
    // the capsule (on the layer queries ignore) and faces the body to the heading -43 degrees;
    // then enables this component. A retry reuses the body already made. Throws the walking
    // body's InvalidDataError when the rig or the wardrobe lacks a part.
    virtual void Begin(platform::Transform& sleeper, RuzuvodAudio* audio);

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
    // Whether the walking capsule (radius 0.302 m, from 0.35 to 1.43 m above a) can be swept
    // level from a to b without touching anything but the player's own layer; always true for
    // points less than 1 cm apart. Pass points at the walker's floor level.
    static bool Clear(const platform::Scene& scene, platform::Vector3 a, platform::Vector3 b);

    // The fallback planner when the straight line is blocked: a breadth-first search on a floor
    // grid around the start point that stops at the first cell from which the end is in clear
    // view.
    struct ApartmentPath {
        static constexpr float Unit = 0.155f;  // m, the grid's spacing
        static constexpr int MaxCells = 3300;
        // Appends the grid points from near start to a cell that sees end (neither start nor end
        // itself); leaves path unchanged when no such cell is found.
        static void Find(const platform::Scene& scene, platform::Vector3 start, platform::Vector3 end,
                         std::vector<platform::Vector3>& path);
    };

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

    platform::Vector3 goal{};    // where the guided walk ends
    platform::Vector3 arrive{};  // the look direction on arrival

private:
    // Plans the next queued section into route.
    void GuideSection();
    // Moves the player object by motion, through its capsule when it has one.
    void MoveBody(platform::Vector3 motion);

    std::deque<platform::Vector3> thresholds;  // ends of the sections still to walk
    std::vector<platform::Vector3> route;      // points of the current section, its end last
    float stalled = 0;                         // seconds stuck during a guided walk
};

}  // namespace devezer
