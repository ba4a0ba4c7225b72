#pragma once
// The walking component on the player object: it walks the standing character through the
// apartment. It stays disabled while the man lies or sits in bed; when he stands up the posing
// calls Begin, which builds the procedural walking body, loads the carry clearance fields and
// readies the capsule and the camera. From then on, every frame, it reads the mouse (a drag orbits
// the camera) and the walking keys, takes the move vector the controller writes from touches and
// on-screen keys, follows a guided route when one runs, and integrates the walk with its own
// speed, acceleration, turning and clearance rules on the capsule character controller.
//
// A guided walk is a queue of sections: the bathroom suite's door waypoints and the hallway
// waypoints of the bag walk, then the destination. Each section is planned when it begins: a
// fixed doorway curve when both ends lie in its areas, else a straight line when the walking
// capsule can sweep it, else a breadth-first search on a floor grid. The route's points are then
// followed with shortcuts, braking at the end, the arrival turn and a stall that gives up.
//
// Metres, seconds, degrees; y up; a heading names (sin a, 0, cos a). Main thread only.
//
// Sources: BedroomWalk.cpp (Begin, the frame, Move, Face, Guide and the sections) and
// BedroomWalk_Routes.cpp (the sweep test, the doorway curves and the grid search).
#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "character/CarryCamera.h"
#include "character/CarryRoom.h"
#include "character/FollowBoom.h"
#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/math/Vector.h"

namespace platform {
class Camera;
class CharacterController;
class Model;
class Scene;
}  // namespace platform

namespace devezer {

class RuzuvodAudio;
class WalkingAvatar;

class BedroomWalk : public platform::Component {
public:
    using CarryRoom = devezer::CarryRoom;

    static constexpr float Radius = 0.29f;  // the walking capsule's radius
    // Every layer but layer 2, "Ignore Raycast", which the player object itself is put on.
    static constexpr int Mask = -5;

    // Set in the scene: the transform of the camera object; a sleeping model used only when the
    // component runs without the controller (it then builds the body itself when first enabled).
    platform::Transform* view = nullptr;
    platform::Transform* previewModel = nullptr;

    // The walking body made by Begin; none before the man stands up.
    WalkingAvatar* Avatar() const { return avatar; }
    void SetAvatar(WalkingAvatar* value) { avatar = value; }
    // Horizontal speed moved in the last frame, m/s; 0 after Stop and on arrival.
    float Speed() const { return speed; }
    // A guided walk runs; set when a section is planned, cleared by Stop.
    bool Guiding() const { return guiding; }
    // No walking: every frame stops a guided walk and ignores keys and the move vector; the
    // mouse orbit still runs.
    bool Locked() const { return locked; }
    void SetLocked(bool value) { locked = value; }
    // Frozen: the frame and the camera step do nothing; all state is kept.
    bool Paused() const { return paused; }
    void SetPaused(bool value) { paused = value; }
    // The basin is carried in front: its clearance field and its own acceleration, speed,
    // braking and turning limits.
    bool HoldingBasin() const { return holdingBasin; }
    void SetHoldingBasin(bool value) { holdingBasin = value; }
    // The carry shot may start when a basin walk begins at the bedside.
    bool ShowCarry() const { return showCarry; }
    void SetShowCarry(bool value) { showCarry = value; }
    // The camera frames him off-centre, leaving room for the notes.
    bool NotesMargin() const { return notesMargin; }
    void SetNotesMargin(bool value) { notesMargin = value; }
    // The camera's washstand, shoe (with its closer detail), and reading-desk views; mouse and
    // touch orbit are off in them.
    bool InspectSink() const { return inspectSink; }
    void SetInspectSink(bool value) { inspectSink = value; }
    bool InspectShoes() const { return inspectShoes; }
    void SetInspectShoes(bool value) { inspectShoes = value; }
    bool ShoeDetail() const { return shoeDetail; }
    void SetShoeDetail(bool value) { shoeDetail = value; }
    bool Reading() const { return reading; }
    void SetReading(bool value) { reading = value; }
    // The camera-relative move vector of touches and on-screen keys (x +1 right, z +1 ahead),
    // used when no walking key is held.
    platform::Vector3 WindowMove() const { return windowMove; }
    void SetWindowMove(platform::Vector3 value) { windowMove = value; }
    // The clearance field of what is carried: the basin's while HoldingBasin, else the bag's while
    // the body carries the bag, else none.
    const CarryRoom* LoadSpace() const;
    // The orbit camera's heading and tilt, degrees.
    float Yaw() const { return yaw; }
    float Pitch() const { return pitch; }

    // Builds the walking body from the bed model `sleeper` (the object holding "RuzuvodRig") as
    // the child "Walking character" of this object and gives it `audio` for its footfalls, reads
    // the two clearance fields (each once), sets up the capsule on the layer the sweeps ignore,
    // faces the body to the heading -43 and enables this component. A retry reuses what was
    // made. Throws InvalidDataError (a missing or bad field, a rig or wardrobe lacking a part);
    // the fields are read before the body is made.
    virtual void Begin(platform::Transform& sleeper, RuzuvodAudio* audio);
    // Reads ahead what Begin needs from files (the two clearance fields, the stride rhythm and,
    // unless `outfit` already holds it, the walking outfit), so that standing up reads none. A
    // field that cannot be read is left for Begin, which reads it again and throws.
    void Prepare(std::shared_ptr<platform::Model> outfit);
    // Ends any guided walk and brings the character to rest at once.
    virtual void Stop();
    // Starts a guided walk to the floor point `destination`, to arrive facing `look` (its y is
    // ignored; zero for any facing). Guiding is true at once.
    virtual void Guide(platform::Vector3 destination, platform::Vector3 look);
    // Turns the body for one frame toward `forward` (y ignored) at its turning rate, never past
    // it; nothing for dt <= 0 or a direction without length.
    virtual void Face(platform::Vector3 forward, float dt);
    // The body stands (grounded, no faster than 0.009 m/s) facing within 0.097 degrees of the flat
    // `toward` (any facing for a direction without length); true without a body.
    virtual bool Aligned(platform::Vector3 toward) const;
    // The follow camera. LookAround turns the orbit by a touch drag (GUI units); ignored while
    // paused, locked or in a special view, and for drags under 0.1 units; during a guided walk it
    // ends the carry shot and frees the look until the walk stops. RestoreOrbit puts the orbit on
    // a heading and tilt (degrees) with a boom of height `high` and length `length` (m).
    // EndCarryShot lets the boom take the camera where the carry shot left it.
    virtual void LookAround(platform::Vector2 delta);
    virtual void RestoreOrbit(float heading, float tilt, float high, float length);
    virtual void EndCarryShot();
    // The camera step after every frame's updates (and once by Begin with dt 1): the view
    // weights, the boom's request and its drive, then the carry shot while it runs.
    void Frame(float dt);
    // How strongly the washstand, shoe or desk view frames the camera now, 0..1.
    float Framing() const;
    // The carry shot runs: started by a basin walk from the bedside, not yet handed to the boom.
    bool CarryShotRunning() const { return carryShot && carryCamera.Tracking(); }
    const FollowBoom& Boom() const { return boom; }
    const CarryCamera& CarryShot() const { return carryCamera; }

    static platform::Vector3 Flat(platform::Vector3 v) { return {v.x, 0, v.z}; }
    // Whether the walking capsule (radius 0.302, from 0.35 to 1.43 m above a) can be swept level
    // from a to b without touching anything but the player's own layer; true for points less
    // than 1 cm apart. A sweep that starts inside a collider does not count that collider as a
    // hit, as sweeps commonly do. Pass points at the walker's floor level.
    static bool Clear(const platform::Scene& scene, platform::Vector3 a, platform::Vector3 b);

    // The doorway curve of a section: two cubic segments through one of two fixed doorways,
    // checked clear with the walking capsule and followed by look-ahead pursuit.
    class PassagePath {
    public:
        static constexpr int Samples = 34;  // steps of each cubic segment
        static constexpr int Count = 2 * Samples + 1;
        // Fits a curve when `from` and `to` lie in the areas on both sides of a doorway and
        // returns whether the capsule can follow it; false without testing anything when no
        // doorway fits.
        bool Plot(const platform::Scene& scene, platform::Vector3 from, platform::Vector3 to);
        // Advances along the curve from `current` at `speed` (m/s) and returns the flat offset to
        // the aim point; `gaze` gets the flat offset to a point further on, `pace` a speed factor
        // 0.691..1 that slows the walk where the curve bends.
        platform::Vector3 Aim(platform::Vector3 current, float speed, platform::Vector3& gaze, float& pace);
        bool Active() const { return active; }
        void ClearPath() { active = false; }
        // Writes one cubic segment starting at point `start` (0 or Samples) with its arc lengths.
        void Cubic(int start, platform::Vector3 a, platform::Vector3 b, platform::Vector3 c, platform::Vector3 d);
        // Sweeps every sample step; the curve becomes active when all are clear.
        bool Test(const platform::Scene& scene);
        // The point at arc length d, searching forward from the current segment; the last point
        // beyond the end.
        platform::Vector3 At(float d) const;
        const std::array<platform::Vector3, Count>& Points() const { return points; }
        float Length() const { return arc[Count - 1]; }

    private:
        std::array<platform::Vector3, Count> points{};
        std::array<float, Count> arc{};
        int segment = 0;
        float progress = 0;
        bool active = false;
    };

    // The fallback planner when the straight line is blocked: a breadth-first search on a floor
    // grid around the start point that stops at the first cell from which the end is in clear
    // view.
    struct ApartmentPath {
        static constexpr float Unit = 0.155f;  // m, the grid's spacing
        static constexpr int MaxCells = 3300;
        // Appends the grid points from near start to a cell that sees end (neither start nor end
        // itself); leaves path unchanged when no such cell is found within MaxCells.
        static void Find(const platform::Scene& scene, platform::Vector3 start, platform::Vector3 end,
                         std::vector<platform::Vector3>& path);
    };

    // The hallway waypoints of the bag walk from p, queued in order by `pass`.
    template <class Pass>
    static void CaseWaypoints(platform::Vector3 p, Pass&& pass);

    void Start() override;
    void Update() override;
    void LateUpdate() override;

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
    bool shoeDetail = true;
    bool reading = false;
    platform::Vector3 windowMove{};
    platform::Vector3 goal{};           // where the guided walk ends
    platform::Vector3 arriveLooking{};  // the flat direction to face on arrival (zero for none)

    // One frame of walking: `input` the wanted direction scaled 0..1, dt the frame time.
    void Move(platform::Vector3 input, float dt);

private:
    void GuideSection();
    void Sweep(float dt);
    // The guided walk's turn of the orbit toward where he walks (`gaze`, flat).
    void AutoTurn(platform::Vector3 gaze, float dt);
    // The player takes the camera from a guided walk by a drag: the carry shot ends and the look
    // stays free until the walk stops.
    void TakeTheLook();

    platform::CharacterController* body = nullptr;
    platform::Camera* lens = nullptr;
    platform::Vector3 velocity{};
    float yaw = 0, pitch = 0;
    float inspection = 0, shoes = 0, book = 0, detailWeight = 0;  // the camera's view weights
    float stalled = 0;
    float autoTurn = 0;
    float shoulderSpeed = 0;
    bool dragging = false;
    bool newGuide = false;
    bool carryShot = false;
    int cameraDirection = 0;
    std::vector<platform::Vector3> route;      // points of the current section, its end last
    std::deque<platform::Vector3> thresholds;  // sections still to walk
    std::unique_ptr<CarryRoom> carry, caseRoom;
    // The two clearance fields, read once; one that is missing or broken is left out with a
    // warning naming it.
    void ReadFields();
    bool fieldsRead = false;
    std::shared_ptr<platform::Model> outfit;  // read ahead by Prepare, handed to the body
    std::optional<std::optional<std::vector<float>>> rhythm;  // likewise
    bool freeLook = false;
    PassagePath curve;
    FollowBoom boom;
    CarryCamera carryCamera;
};

template <class Pass>
void BedroomWalk::CaseWaypoints(platform::Vector3 p, Pass&& pass) {
    if (p.x > -2.955f) {
        if (p.x > 1.51f && p.z < 0.743f) pass(1.685f, 0.776f);
        if (p.x > 1.213f) pass(0.893f, 1.181f);
        if (p.x > -2.1f && p.x < -1.6f && p.z < 0.18f) pass(-1.622f, 0.412f);
        if (p.x > -2.1f) pass(-1.622f, 1.217f);
        if (p.x <= -2.1f && p.z < 1.167f) pass(p.x, 1.217f);
        pass(-3.14f, 1.217f);
    }
    if (p.x > -5.974f && p.x <= -2.955f && p.z < 0.244f) pass(std::clamp(p.x, -5.748f, -3.21f), 0.622f);
    if (p.x > -5.974f) pass(-6.174f, 0.638f);
}

}  // namespace devezer
