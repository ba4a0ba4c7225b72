#pragma once
// The apartment's distance fields: the 2-D carry clearance of an object carried at a height band
// and the 3-D free-space field of the cameras, both computed from the scene's solid boxes.
#include <string>
#include <vector>

#include "tools/bake/Writers.h"

namespace bake {

// A solid box in world space.
struct Solid {
    std::string name;
    Vector3 lo, hi;
    bool movable = false;  // sliding door leaves, screens, small props
};

// What the fields are computed from.
struct SolidScene {
    // The walls and other pieces of the shell. Those standing on the floor also close the
    // windows above their sills (the glass), and with the tall solids they bound the rooms.
    std::vector<Solid> shell;
    // Furniture and fixtures, and the boxes the game's code makes for itself.
    std::vector<Solid> fixtures;
    Vector2 inside;    // a floor point (x, z) in the rooms, from which the rooms are found
    float ceiling = 0; // height of the ceiling
};

// Which floor points lie in the rooms: found from `inside` without crossing the shell or any
// fixed solid at least 2 m tall. Everything else (outside, inside walls) counts as solid.
class RoomMask {
public:
    explicit RoomMask(const SolidScene& scene, float cell = 0.01f);
    bool Inside(float x, float z) const;
    // Distance across the floor plan from (x, z) to the nearest point outside the rooms, at the
    // mask's resolution; 0 outside.
    float DistanceOutside(float x, float z) const;

private:
    std::size_t Node(float x, float z) const;  // nearest node, or npos beyond the mask

    float left = 0, bottom = 0, cell = 0;
    int width = 0, height = 0;
    std::vector<std::uint8_t> inside;
    std::vector<float> toOutside;  // metres
};

// Euclidean distance from p to the box [lo, hi] (0 on or inside it).
float BoxDistance(Vector3 p, Vector3 lo, Vector3 hi);

struct CarryGrid {
    float left = 0, bottom = 0, cell = 0;
    int width = 0, height = 0;
};
// The clearance field at the band of heights [low, high]: every solid whose vertical span
// overlaps the band is an obstacle, door leaves shut; the windows are closed; everything
// outside the rooms is solid. Values are the signed distance in millimetres, rounded and
// clamped to the int16 range.
CarryField BakeCarryField(const SolidScene& scene, const RoomMask& rooms, const CarryGrid& grid, float low, float high);

struct CameraGrid {
    Vector3 corner;
    float cell = 0;
    int width = 0, height = 0, depth = 0;
    float unit = 0;
};
// The camera field: distance to the nearest wall, floor (y <= 0), ceiling, window or fixed
// solid, in steps of `unit` (saturating at 255), 0 inside solids and outside the rooms. Movable
// solids are left out: the camera's own sphere casts see them.
CameraField BakeCameraField(const SolidScene& scene, const RoomMask& rooms, const CameraGrid& grid);
// The solids the camera field is made of: the fixed solids and the closed shell (windows glazed).
std::vector<Solid> CameraSolids(const SolidScene& scene);

}  // namespace bake
