#pragma once
// One laced shoe's opening, the foot's path into it and the fit of the sock inside it. While the
// foot goes in, the upper opens (the collar widens, the tongue lifts, the heel counter bends
// back) and closes after; the foot follows a fixed path from its resting place up, forward and
// down into the shoe and steps back with the shoe on; the sock on that foot is reshaped to the
// inside of the shoe (heel cup, toe box, instep, insole).
//
// Frames: the last frame (the shoe's placement, y up, z toward the toe, metres) and shoe
// millimetres (last coordinates times 1000 with 75 added to the height: the floor at y = 0, the
// back of the heel near z = -48). The visible mesh is turned -90 degrees about x from the last,
// so a mesh vertex (x, y, z) is the last point (x, z, -y). Main thread only.
#include <array>
#include <memory>
#include <vector>

#include "clothing/ClothHistory.h"
#include "platform/core/Object.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector.h"

namespace platform {
class Mesh;
class MeshFilter;
class Transform;
}  // namespace platform

namespace devezer {

class Lasting {
public:
    static constexpr float Insole = 0.029f;  // the foot stands this much higher in the shoe
    // The foot path: (t in the shoe-on step, height y and distance z of the ankle in shoe
    // millimetres, foot pitch in degrees).
    static const std::array<platform::Vector4, 12> Arc;

    // The shoe of side +1 (right) or -1 whose last is root; source is its visible mesh filter,
    // whose mesh is replaced by the shoe's own copy.
    Lasting(platform::Transform& root, platform::MeshFilter& source, int side);
    ~Lasting();
    Lasting(const Lasting&) = delete;
    Lasting& operator=(const Lasting&) = delete;

    // A dynamic copy of the filter's shared mesh, given to the filter.
    static platform::Mesh* Tailor(platform::MeshFilter& source, std::unique_ptr<platform::Mesh>& owned);
    // The opening displacement (mm) of a point of the upper (shoe millimetres) when fully open.
    static platform::Vector3 Upper(platform::Vector3 p);
    static platform::Vector4 Slope(int k);
    static platform::Vector4 Interpolate(float t);
    // Adds the foot's offset along the path at step time t to target (the ankle goal in the
    // body's frame) and gives the foot's pitch.
    static void Insert(int side, float t, platform::Vector3& target, float& pitch);
    // Where a foot point p (shoe millimetres) lies once fitted into the shoe opened by open.
    static platform::Vector3 Fit(platform::Vector3 p, float open, int side);
    static float Limit(float value, float limit, float range);
    static float Smooth(float lo, float hi, float value);

    // Applies the opening to the shell and fits the sock filter (may be none) at step time t.
    void Pose(platform::MeshFilter* sock, float t, float open);
    void Dispose();

    float Opening() const { return previous; }
    float SockTime() const { return prevSock; }
    int SockFits() const { return fits; }

private:
    platform::Transform& last;
    int side;
    std::unique_ptr<platform::Mesh> shell, stocking;
    platform::Handle<ClothHistory> upper, rib;
    platform::Handle<platform::MeshFilter> sockFilter;
    std::vector<platform::Vector3> resting, change, moving, foot, knit;
    float previous = -1;
    float prevSock = 0;
    int fits = 0;
};

}  // namespace devezer
