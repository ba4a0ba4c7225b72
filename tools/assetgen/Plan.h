#pragma once
// The apartment's plan: the fixed places the game's code relies on, the room shells, and every
// solid box (walls, furniture, and the boxes the game's code makes for itself). The scene, the
// models and the baked fields are all made from this one description.
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector.h"

namespace assetgen::plan {

using platform::Vector2;
using platform::Vector3;

constexpr float Ceiling = 2.78f;
constexpr float OuterWall = 0.15f;

// The bed body root: the seat point of the hips in bed, unrotated.
constexpr Vector3 BedModel{-0.15f, 0.68f, -0.683f};
// The initial camera point, from the bed body root.
constexpr Vector3 InitialEyeOffset{-1.159f, 0.98f, 0.74f};
constexpr Vector3 InitialAimOffset{0.133f, 0.218f, -0.209f};
// The bedside washing chair stands at the spine + this, unrotated (made by the game at start).
constexpr Vector3 ChairOffset{1.031f, -0.68f, 0.057f};
constexpr Vector3 BowlOffset{0.978f, -0.06059f, 0.208f};      // basin's mesh-bounds centre
constexpr Vector3 WaitingOffset{1.02341f, -0.02468f, 0.27412f}; // full cup standing in the basin
constexpr float FacingYaw = 70.346f;

struct Station {
    const char* name;
    Vector2 stand;   // (x, z) on the floor
    Vector3 focus;
};
extern const Station Stations[8];

// The sink: drain, tap outlet, bowl profile.
constexpr Vector3 Drain{-5.1f, 0.842f, -0.647f};
constexpr Vector3 TapOutlet{-5.1f, 1.172f, -0.647f};
constexpr float CounterTop = 0.842f;
constexpr float CounterFront = -0.372f;
constexpr float CounterWest = -5.45f, CounterEast = -4.40f;
constexpr float HallSouthFace = -0.922f;  // the wall behind the washstand
constexpr Vector3 CleanCup{-4.574f, 0.9121f, -0.49f};
constexpr Vector3 Bracket{-5.615f, 0.704f, -0.298f};
constexpr Vector3 TowelRail{-4.666f, 0.7255f, -0.296f};
constexpr Vector3 MirrorCentre{-5.1f, 1.624f, -0.8545f};
constexpr float MirrorRadius = 0.3545f;
// Height of the china above the counter at elliptic radius r (m).
float SinkProfile(float r);

// The bathroom suite.
constexpr float PassageAxis = -3.58f;
constexpr float BathWallZ = -1.015f;   // wall 2, with the bath door
constexpr float WcWallZ = -2.09f;      // wall 4, with the WC door
constexpr float DoorWest = -4.05f, DoorEast = -3.11f;  // both door openings
constexpr float LeafHeight = 2.14f;
constexpr float LeafHalfThickness = 0.036f;
constexpr float PassageWallHalf = 0.093f;
constexpr float LintelBottom = 2.108f;
constexpr float SuiteWest = -5.95f, SuiteEast = -2.57f, SuiteSouth = -3.30f;

// The front door and its case.
constexpr float EntryWestFace = -8.818f;
constexpr float FrontDoorHalfWidth = 0.492f;
constexpr float FrontDoorHeight = 2.111f;
constexpr Vector3 CaseMark{-8.876f, 1.55f, -0.4515f};
// The case's body: a box between CaseLow and CaseHigh in its own frame (x across it, y along it,
// z out of the post), that frame at CaseCentre and turned CaseSlant degrees about the world z,
// its top toward the home. Its centre stands 0.025 m up the slant from the mark, so that its foot
// stays on the reveal clear of the shut leaf and its head short of the room's face; its face lies
// a finger pad's depth (4.5 mm) behind the mark.
constexpr float CaseSlant = -28;
constexpr Vector3 CaseCentre{-8.86426f, 1.57207f, -0.4715f};
constexpr Vector3 CaseLow{-0.013f, -0.06f, -0.0205f}, CaseHigh{0.013f, 0.06f, 0.0155f};
// The front door's leaf while shut: its inner face, 0.05 m thick, and its edge at the case's post.
constexpr float FrontLeafInside = EntryWestFace - OuterWall + 0.06f, FrontLeafEdge = -FrontDoorHalfWidth + 0.004f;

// The bedroom doorway in wall 1.
constexpr float Wall1West = -2.57f, Wall1East = -2.41f;
constexpr float BedroomDoorSouth = 0.38f, BedroomDoorNorth = 1.72f, BedroomDoorHeight = 2.27f;

// Bedroom furniture.
constexpr float MattressWest = -0.55f, MattressEast = 0.45f;
constexpr float MattressHead = -1.80f, MattressFoot = 0.40f;
constexpr float MattressTop = 0.59f;
constexpr Vector3 FootHem{-0.05f, 0, 0.40f};
constexpr Vector3 SeatTop{-0.873f, 0.51158f, -1.228f};
constexpr float SeatGrainYaw = 173;
constexpr Vector3 WardrobeBar{-1.635f, 1.303f, -1.038f};
constexpr float WardrobeWest = -2.40f, WardrobeEast = -1.15f, WardrobeFront = -1.05f;

// The study, with its window in the north wall over the desk.
constexpr float DeskFront = 2.52f, DeskBack = 3.10f, DeskTop = 0.85f;
constexpr float StudyWindowWest = -7.65f, StudyWindowEast = -6.85f, StudyWindowSill = 1.05f, StudyWindowHead = 2.3f;

// The entry.
constexpr Vector3 BagPlace{-8.47f, 0.47f, 1.52f};

// The oak floor: the rooms' floor rectangles (x0, z0, x1, z1) at height 0, the doorways' and
// the front door's sill included. The kitchen has tiles of its own.
struct FloorRect {
    float x0, z0, x1, z1;
};
std::vector<FloorRect> FloorRects();

// The scene's named lights beside the sun: spots (with a cone) and points, as the scene file
// holds them.
struct RoomLamp {
    const char* name;
    bool spot;
    Vector3 at, facing;
    platform::Color colour;  // as picked
    float intensity, range;
    float spotAngle = 0, innerSpotAngle = 0;  // full cones, degrees
};
std::vector<RoomLamp> RoomLamps();

// A solid box in world space, between two corners.
struct Box {
    std::string name;
    Vector3 lo, hi;
    bool movable = false;  // door leaves, screens, small props: left out of the camera field
};

// The walls, floors and ceilings of the shell, and the boxes of the furniture and fixtures,
// as the scene's colliders hold them.
std::vector<Box> ShellBoxes();
std::vector<Box> FurnitureBoxes();
// Boxes the game's code makes itself at start-up: the bath suite's colliders, the passage walls
// and lintels, the door leaves (shut) and the bedside chair's contact boxes at their place.
std::vector<Box> CodeBoxes();

// Where the game's cameras go: points that must lie in open space.
std::vector<Vector3> CameraEyes();

}  // namespace assetgen::plan
