#pragma once
// The follow camera's boom: a third-person orbit camera on a boom behind and above the walking
// character. Given the orbit's wanted heading and tilt, the wanted boom length, look-at height
// and field of view, every frame it smooths heading, boom length, height, sideways offset and
// field of view; looks ahead along the walking velocity to shorten the boom before walls; keeps
// the camera out of the furniture with the apartment camera field (CameraRoom::Current) and
// sphere casts; raises the camera and tilts it down when the boom gets short; keeps the head in
// frame; and chooses which way to swing when a walk turns sharply.
//
// One per walk controller, which owns it. Metres, degrees, seconds; y up. A heading a names the
// direction (sin a, 0, cos a); Back(a, p) points from the look-at point back and up to the
// camera; a camera rotation Euler(g, a) looks along (sin a cos g, -sin g, cos a cos g), so a
// positive g looks down. Every use of the camera field is skipped while none is installed.
// Main thread only, after every frame's updates.
#include "platform/math/Vector.h"

namespace platform {
class Camera;
class Scene;
}  // namespace platform

namespace devezer {

class FollowBoom {
public:
    // The sweep layer mask: every layer but layer 2, the one the player's own capsule is on.
    static constexpr int Mask = -5;

    // heading <- angle, lift <- high, distance <- length, the rest of the state reset (speeds 0,
    // offset 0.165, field of view 55, pitch 15, no height yet); initialized.
    void Reset(float angle, float high, float length);
    // Takes over the camera's present pose as boom state around root, on the orbit heading
    // `bearing` and tilt `pitch` (degrees).
    void Adopt(const platform::Camera& lens, platform::Vector3 root, float bearing, float pitch);
    // One frame of the boom; places the camera. root: the character's floor point; pace: his
    // flat velocity (m/s); bearing, tilt: the orbit wanted (degrees); guiding: a guided walk or a
    // special view runs (slower, steadier turning); dt: frame time (s); framing: 0..1 strength of
    // a special view; boom: wanted length; high: wanted look-at height; field: wanted vertical
    // field of view; spaceForNotes: leave room on the right for the notes. Nothing for dt <= 0
    // beyond the first reset.
    void Drive(platform::Camera& lens, platform::Vector3 root, platform::Vector3 pace, float bearing, float tilt,
               bool guiding, float dt, float framing, float boom, float high, float field, bool spaceForNotes);

    static platform::Vector3 Back(float angle, float pitch);
    static platform::Vector3 Right(float angle);
    // smoothstep((x - a) / (b - a)); 0 when a = b.
    static float Fade(float a, float b, float x);
    // The free length along the unit direction from `from`, up to reach, for the camera's sphere
    // (0.087 m): first traced through the camera field (keeping 0.113 m), then swept against the
    // scene's colliders on every layer but layer 2; at least 0.01 m.
    static float Clearance(const platform::Scene& scene, platform::Vector3 from, platform::Vector3 unit, float reach);
    // The usable boom length from `anchor` along `back`, up to reach, that also keeps sight of
    // the head (root + 1.588 m) through the camera field unless framing > 0.5; at least 0.01 m.
    static float Room(const platform::Scene& scene, platform::Vector3 root, platform::Vector3 anchor,
                      platform::Vector3 back, float reach, float framing);
    // The look-at point: `height` above root, shifted by `offset` along Right(angle) as far as
    // there is room.
    static platform::Vector3 Focus(const platform::Scene& scene, platform::Vector3 root, float height, float offset,
                                   float angle);
    // The swing side for a turn of the orbit from `bearing` to `destination`: 0 for the short
    // way, +1 or -1 for the long way in that sense of turning, chosen when the long way is
    // cheaper by more than 26 (degrees swept, weighted up to 5.32 times where the camera would
    // be cramped).
    static int Route(const platform::Scene& scene, platform::Vector3 root, float bearing, float destination);

    bool Initialized() const { return initialized; }
    float Heading() const { return heading; }
    float Lift() const { return lift; }
    float Distance() const { return distance; }
    float Offset() const { return offset; }
    float Size() const { return size; }
    float GazePitch() const { return gazePitch; }
    float Perch() const { return perch; }
    float LastHigh() const { return lastHigh; }

private:
    float heading = 0, rotationSpeed = 0;
    float lift = 0;
    float distance = 0, distanceSpeed = 0;
    float offset = 0.165f;
    float size = 55;
    float liftRate = 0, laneRate = 0, zoomRate = 0;
    float rise = 0, riseSpeed = 0;
    float perch = 0, perchSpeed = 0;
    float lastHigh = 0;
    float gazePitch = 15;
    bool initialized = false;
};

}  // namespace devezer
