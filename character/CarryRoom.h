#pragma once
// The room left around a carried object: a baked 2-D clearance field of the apartment's floor
// plan giving, at every grid node, the free distance in millimetres from the object's reference
// point to the nearest obstacle at the object's height ("Interiors/BasinWalk" for the basin
// carried in front, "Interiors/BagWalk" for the bag at the left side). The walk controller asks
// how much room the object has at a body position and facing (Gap), which way the room grows
// (Away), and how a walking velocity and a turn must be limited to keep the object clear
// (Approach, Pivot). Metres and degrees; headings name (sin a, 0, cos a); the left of a facing f
// is (-f.z, 0, f.x). Read once, never changed. Main thread only.
//
// The file (little-endian): "BAS1"; int32 width, height (nodes along x and z); float32 left,
// bottom (world x and z of node (0, 0)); float32 cell size (m); then a raw deflate stream that
// inflates to width * height int16 clearances (mm), x fastest. Anything after the values is
// ignored.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Vector.h"

namespace platform {
class CharacterController;
}

namespace devezer {

class CarryRoom {
public:
    // The largest grid read: 16 M nodes (32 MB of clearances), far above the apartment's field.
    static constexpr std::int64_t MaxNodes = 1 << 24;

    // Reads a field from its bytes; `atSide` is true for the bag's field. `source` names the
    // resource in errors. Throws InvalidDataError with the message, after the source's name and
    // ": ", "Expected BAS1" for a wrong magic, "Invalid basin clearance field size" for a negative
    // size or more than MaxNodes nodes, "Invalid basin clearance field cell" for a cell size that
    // is zero, negative or not finite, and "Incomplete basin clearance field" when the values
    // stop short.
    CarryRoom(std::span<const std::uint8_t> bytes, bool atSide, std::string_view source = "");
    // Reads the field resource at `path`; a missing one is "Missing " + path.
    static CarryRoom Load(std::string_view path, bool atSide);

    // Clearance in metres at p's x and z, bilinear; -0.26 outside the grid (its last row and
    // column included) and where a sample is not finite.
    float Sample(platform::Vector3 p) const;
    static platform::Vector3 Axis(float angle);
    // Room in metres left around the carried object for a body at p facing `facing` (flat unit
    // vector); negative is overlap.
    float Gap(platform::Vector3 p, platform::Vector3 facing) const;
    // The flat unit direction in which Gap grows; zero where it is flat.
    platform::Vector3 Away(platform::Vector3 p, platform::Vector3 facing) const;
    // The proposed flat velocity v (m/s) limited for a step of dt seconds so that the object slows
    // down before obstacles and never enters them.
    platform::Vector3 Approach(platform::Vector3 p, platform::Vector3 facing, platform::Vector3 v, float dt) const;
    // The part of a turn (degrees, from the heading `from`) that keeps the object clear; may first
    // move `body` away from the obstacle.
    float Pivot(platform::CharacterController& body, float from, float turn, float dt) const;

    bool SideCase() const { return sideCase; }
    int Width() const { return width; }
    int Height() const { return height; }
    float Left() const { return left; }
    float Bottom() const { return bottom; }
    float Scale() const { return scale; }  // nodes per metre
    const std::vector<std::int16_t>& Free() const { return free; }

private:
    std::vector<std::int16_t> free;
    bool sideCase = false;
    int width = 0, height = 0;
    float left = 0, bottom = 0;
    float scale = 1;
};

}  // namespace devezer
