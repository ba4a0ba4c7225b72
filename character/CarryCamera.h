#pragma once
// The carry shot: while the man carries the basin from the bedside toward the sink with close
// views on, the walk is filmed along a fixed track of ten camera keys laid through the
// apartment, indexed by the distance he has walked, the camera looking at him with a framing
// that tightens and widens along the way. The shot starts from wherever the camera is, blends
// onto the track over the first 0.167 m, and over its last 0.89 m (from 1.89 m) blends into the
// pose the follow boom gives the same frame, so that the boom takes over without a jump at 2.78 m.
//
// One per walk controller, which starts it, advances it by the distance walked every frame and
// calls Pose from its camera step after the boom has placed the camera, while Tracking. World
// metres and degrees; y up; main thread only.
#include <array>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

namespace platform {
class Camera;
}

namespace devezer {

class CarryCamera {
public:
    // One key of the track: metres walked, the camera's world position, and its framing (x: the
    // vertical field of view in degrees, y: the height of the look-at point above his floor
    // point).
    struct Point {
        float travel;
        platform::Vector3 eye;
        platform::Vector2 framing;
        constexpr Point(float metres, float x, float y, float z, float degrees, float high)
            : travel(metres), eye{x, y, z}, framing{degrees, high} {}
    };
    static const std::array<Point, 10> Track;
    // The travel at which the shot has handed the camera to the boom.
    static constexpr float End = 2.78f;

    // Restarts the shot from the camera's present position, rotation and field of view; with
    // notes the aim leaves room for them from the start.
    void Start(const platform::Camera& lens, bool notes);
    void Advance(float metres) { travel += metres; }
    bool Tracking() const { return travel < End; }
    float Travel() const { return travel; }
    float Margin() const { return margin; }
    // The track at the current travel: a cubic Hermite curve through the keys with tangents from
    // their neighbours over their spacing; beyond the last key it holds that key.
    void Read(platform::Vector3& eye, platform::Vector2& composition) const;
    // smoothstep((x - a) / (b - a)); 0 when a = b.
    static float Ease(float a, float b, float x);
    // Places the camera for this frame: root is his floor point, forward the walking body's
    // forward, notes whether the notes need room, dt the frame time (s). The camera's pose on
    // entry is the boom's for this frame, blended in toward the end.
    void Pose(platform::Camera& lens, platform::Vector3 root, platform::Vector3 forward, bool notes, float dt);

private:
    float travel = 0;
    float margin = 0;  // 0..1 blend of the framing that leaves room for the notes
    platform::Vector3 first{};
    platform::Quaternion facing{};
    float initialField = 55;
};

}  // namespace devezer
