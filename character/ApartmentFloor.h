#pragma once
// The apartment's floor as the feet feel it: a flat floor at y = 0 with four rugs, the bedroom
// and bathroom door sills, and the raised, tiled bathroom floor with its tile dots. Written in
// the apartment's world coordinates (metres). Pure functions of their arguments: callable from
// anywhere, at any time.
//
// The rugs are found by area, in order: rug 1 where x > -2.32 (the bedroom), rug 2 where
// x <= -2.32, z > 0.46 and x > -6.47 (the hall), rug 3 where x < -8.02 (the door mat), rug 4 at
// every other point with z > -0.894 (the washstand runner); only the first whose area holds a
// point is evaluated there.
#include <array>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

namespace devezer {

class ApartmentFloor {
public:
    // Sole outlines, one row per station along the foot: x the half-width of the contact there,
    // y the station's height above the flat sole, z its distance ahead of the ankle, w its offset
    // toward the foot's own side.
    static const std::array<platform::Vector4, 15> Leather;  // a shoe sole
    static const std::array<platform::Vector4, 18> Knit;     // a foot in a sock

    // 1 from 0.8 mm inside an edge (signed distances x, z outside it), 0 from 19.2 mm outside.
    static float Edge(float x, float z);
    // A sharper plateau edge: 1 up to 0.3 mm outside, 0 from 15.9 mm outside.
    static float Sill(float across, float along);
    // One rug's height at local (x, z): half-size w x d, pile height h, fringe tails reaching
    // `tails` beyond its ends along x (0 for none). Wavy edges, a raised border and binding.
    static float Woven(float x, float z, float w, float d, float h, float tails);
    // The rug height at a world point (0 off every rug).
    static float Weave(platform::Vector3 at);
    // On a rug (more than 2 mm of pile).
    static bool Textile(platform::Vector3 at);
    // On the bathroom tiles: -5.824 < x < -2.57 and z < -1.079.
    static bool Tile(platform::Vector3 at);
    // The floor height at a world point; `fine` adds the tile dots on the raised floor.
    static float Height(platform::Vector3 at, bool fine);
    static float Elevation(platform::Vector3 point) { return Height(point, true); }
    // The floor normal along a foot pointing `forward` at `at` (unit).
    static platform::Vector3 Support(platform::Vector3 at, platform::Vector3 forward);
    // The lowest ankle height above y = 0 at which a sole outline (a shoe's when shod, else a
    // sock's) of a foot at `origin` turned by `foot` clears the floor; `side` +1 right, -1 left.
    // `level` gets the same height for a flat floor at y = 0.
    static float Sole(platform::Vector3 origin, platform::Quaternion foot, int side, bool shod, float& level);
    static float Sole(platform::Vector3 origin, platform::Quaternion foot, int side, bool shod);
};

}  // namespace devezer
