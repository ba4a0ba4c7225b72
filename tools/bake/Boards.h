#pragma once
// The fitted oak floor: the rooms' floors laid in boards, each with a bevelled edge, a tone of
// its own and a random start of its grain, as the mesh that replaces the scene's flat floor.
#include <vector>

#include "tools/assetgen/Plan.h"
#include "tools/bake/Writers.h"

namespace bake {

constexpr float BoardWidth = 0.13f;    // m across a board
constexpr float BoardBevel = 0.004f;   // m of the bevel along each edge
constexpr float BoardSink = 0.0015f;   // m the edges lie below the board's face
// The floor's wear map covers x -9.1 .. 2.7 and z -3.6 .. 3.95 (the third texture coordinates).
constexpr float WearLeft = -9.1f, WearBottom = -3.6f, WearWidth = 11.8f, WearDepth = 7.55f;

// Boards along x over every floor rectangle, in rows of BoardWidth from the rectangle's low z
// edge, the joints staggered from row to row.
BoardMeshData LayBoards(const std::vector<assetgen::plan::FloorRect>& floors);

}  // namespace bake
