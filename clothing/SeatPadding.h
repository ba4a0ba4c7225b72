#pragma once
// The mattress under the man in bed: its top sinks under the seated body (a bowl under the seat
// and two thigh capsules, rolled onto a hip as he reclines), and keeps the trouser legs' imprint
// as he slides out of bed (a pressure grid spread by a parabolic distance transform). Released,
// it goes back to its rest shape until the next seated press.
//
// World metres, y up. The mattress is the scene object "Revu furnishings/TurnedBed"; without it
// every press does nothing. Main thread only; every buffer is made once, a press allocates
// nothing.
#include <memory>
#include <span>
#include <vector>

#include "clothing/ClothHistory.h"
#include "platform/core/Object.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector.h"

namespace platform {
class Mesh;
class MeshFilter;
class Scene;
}  // namespace platform

namespace devezer {

// The soft onset of a contact depth x, shared by the mattress and the bolster: 0 below -a, x
// itself above a, (x + a)^2 / 4a between (value and slope continuous).
inline float SoftOnset(float x, float a) {
    if (x < -a) return 0;
    if (x > a) return x;
    return (x + a) * (x + a) / (4 * a);
}

class SeatPadding {
public:
    // The pressure grid: cells of Dx metres from world (X, Z), Width along x and Rows along z.
    static constexpr float Dx = 0.008f, X = -0.54f, Z = -1.32f, Rate = 0.00029312f;
    static constexpr int Width = 160, Rows = 198;

    // A movable vertex of the mattress top.
    struct Point {
        platform::Vector3 position{};  // world position at creation
        int id = 0;                    // vertex index
        float give = 0;                // 0..1, how much of the depth the vertex follows
    };
    // A thigh capsule of the seated press.
    struct Leg {
        platform::Vector3 start{};  // hip point
        platform::Vector3 axis{};   // hip to knee
        float scale = 1;            // 1 / max(0.0001, axis.x^2 + axis.z^2)
        Leg() = default;
        Leg(platform::Vector3 hip, platform::Vector3 toKnee);
        // The height of the thigh's underside above the world point p.
        float Clearance(platform::Vector3 p) const;
    };

    // The mattress of scene, pressed seated at origin (the body's root in bed) with no recline.
    SeatPadding(platform::Scene& scene, platform::Vector3 origin);
    ~SeatPadding();
    SeatPadding(const SeatPadding&) = delete;
    SeatPadding& operator=(const SeatPadding&) = delete;

    // Seated press at origin, reclined by amount 0..1; leaves the released state.
    void Rest(platform::Vector3 origin, float amount);
    // Rest, only once the recline has moved by 0.065 or reached exactly 0 or 1.
    void Roll(platform::Vector3 origin, float amount);
    // Seated press with an explicit seat, forward direction and legs.
    void Press(platform::Vector3 seat, platform::Vector3 forward, const Leg& right, const Leg& left);
    // One frame of the standing imprint at slide progress s: false when there is nothing to
    // imprint (no mattress, released, or s >= 0.878, which releases it).
    bool BeginContact(float s);
    // Adds the first count vertices of one trouser leg (local points, frame to world).
    void Trace(const platform::Matrix4x4& frame, std::span<const platform::Vector3> cloth, int count);
    void EndContact();
    // Back to the rest shape, until the next Rest.
    void Release();

    bool Inert() const { return !mesh; }
    bool Settled() const { return settled; }
    float Tilt() const { return tilt; }
    // The depth (m, along world down) vertex id is pressed to now; 0 without a mattress.
    float Depth(int id) const;
    // The deepest any vertex of the top is pressed now.
    float Deepest() const;
    const std::vector<Point>& Points() const { return points; }
    // The pressure grid (after EndContact, spread), cell (ix, iz) at ix + Width iz.
    std::span<const float> Pressure() const { return pressure; }
    // The parabolic spread of one line of size cells (input at offset + stride i into output).
    void Envelope(std::span<const float> input, std::span<float> output, int offset, int stride, int size);

private:
    void Commit();
    void Seated();
    void Standing();

    platform::Handle<platform::MeshFilter> filter;
    platform::Handle<platform::Mesh> original;  // the scene's shape, given back at the end
    std::unique_ptr<platform::Mesh> mesh;
    platform::Handle<ClothHistory> motion;
    std::vector<platform::Vector3> rest, current;
    std::vector<Point> points;
    std::vector<float> pressure, scratch, crossing;
    std::vector<int> lines;
    platform::Vector3 seat{}, forward{0, 0, 1}, lift{0, 1, 0};
    Leg right, left;
    float tilt = 0, pressedTilt = 0;
    bool standing = false, settled = false;
    bool pressed = false;  // current holds the seated press of seat, forward, the legs and pressedTilt
};

}  // namespace devezer
