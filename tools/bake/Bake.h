#pragma once
// The whole bake: every baked file by resource path, made from the scene description, and the
// checks that read each file back the way the game reads it.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "clothing/FabricDepth.h"
#include "tools/bake/Boards.h"
#include "tools/bake/Fields.h"
#include "tools/bake/Light.h"
#include "tools/bake/Readback.h"
#include "tools/bake/Recipes.h"

namespace bake {

using Outputs = std::map<std::string, Bytes>;

// A body pose whose carried object must have room (or, outside the apartment, must not).
struct CarryPose {
    std::string what;
    bool bag = false;    // the bag field (object at the left side), else the basin field
    Vector2 position;    // body position (x, z)
    Vector2 facing;      // body forward (x, z), normalised by the check
    bool free = true;    // the gap must be at least 0.02 m; false: it must be negative
};

struct BakeInputs {
    SolidScene solids;
    std::vector<CarryPose> carryPoses;
    std::vector<Vector3> cameraEyes;   // must have more than 0.09 m of free space
    std::vector<Vector3> wallPoints;   // inside walls: the camera field must read 0 there
    std::optional<HandSource> rightHand, leftHand;
    std::optional<std::vector<Vector3>> duvet;  // the fitted duvet's vertices as written to the scene
    // The skinned shirts whose shadows the fabric proxies cast: the renderer's name, the mesh's
    // name as the game names it, its vertex count, each sub-mesh's triangle indices, and its bind
    // poses and blend shapes as the game gives them.
    struct ShirtSource {
        std::string renderer, mesh;
        int vertices = 0, bones = 0, shapes = 0;
        std::vector<std::vector<std::uint32_t>> parts;
    };
    std::vector<ShirtSource> shirts;
    std::vector<assetgen::plan::FloorRect> floors;  // where the oak floor's boards are laid
    std::vector<Lamp> lamps;  // the rooms' lamps, whose light the volumes carry
    float palmBase = 2;  // height (mm) of the hand model's palm at the bottom of the hollow
};

// Grids of the fields.
CarryGrid CarryFieldGrid();   // x -9.00 .. 2.62, z -3.50 .. 3.72, 0.02 m
CameraGrid CameraFieldGrid(); // from (-9.00, -0.10, -3.50), 0.05 m, 233 x 60 x 146, unit 0.01
constexpr float BasinBandLow = 0.98f, BasinBandHigh = 1.30f;
constexpr float BagBandLow = 0.50f, BagBandHigh = 0.80f;

struct Baked {
    CarryField basin, bag;
    CameraField lens;
    std::vector<LightVolume> light;  // in reading order
    std::vector<CellLight> lightCells;  // the gathered light behind them
    BoardMeshData boards;  // the fitted oak floor
    ArmholeRings armholes;
    std::optional<QuiltMap> quilt;
    RestingField resting;
    std::vector<float> faceCloth;
    std::optional<BeadHands> beads;
    // The hands' light between the fingers and fine hairs, left hand first (optional files, shipped
    // because the game reads them back onto the generator's hands).
    std::array<FingerLightBlock, 2> fingerLight;
    std::array<FibreBlock, 2> fibres;
    PalmHollow palm;
    std::array<GarmentMesh, GarmentCount> garments;
    StrideTable stride{};
    LacingRecipe lacing;
    Outputs files;  // resource path -> bytes
    std::vector<std::uint8_t> fabricRecords;  // the shadow layout library, inflated
};

// The shadow layout of a skinned shirt: its body (the first sub-mesh) alone, two-sided.
devezer::FabricDepth::Layout ShirtShadow(const BakeInputs::ShirtSource& shirt);

Baked BakeAll(const BakeInputs& inputs);

// Every check of a finished bake; returns one line per violation (empty when all hold). Camera
// eyes that the scene's own geometry puts within 0.09 m of a surface are held to the exact
// distance instead, and listed in `notes`.
std::vector<std::string> CheckBake(const Baked& baked, const BakeInputs& inputs,
                                   std::vector<std::string>* notes = nullptr);

// The exact distance from a point to the nearest surface the camera field holds.
float SurfaceDistance(const SolidScene& scene, Vector3 point);

}  // namespace bake
