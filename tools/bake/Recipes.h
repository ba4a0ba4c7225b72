#pragma once
// How each baked file's content is made: the analytic shapes (armhole rings, palm hollow), the
// flat defaults (face cloth, light volumes, mouth curves), the samples taken from the generator's
// meshes (duvet rest shape, skin beads) and the garment study meshes.
#include <array>
#include <string>
#include <vector>

#include "tools/bake/Writers.h"

namespace bake {

// Armhole rings: N points per ring around each arm root, in the torso frame. Point c lies at the
// column angle pi + 2 pi c / N, column 0 at the armpit (z 0.34) and column N/2 at the top of the
// shoulder (z 0.49), on the side plane x = sign 0.175.
constexpr int ArmholePoints = 48;
std::vector<Vector3> ArmholeRing(int sign, int points = ArmholePoints);

// The palm hollow, one analytic surface shared with the hand model's palm: a bowl 18 mm deep
// whose lowest point lies 60 mm from the wrist, 5 mm toward the thumb. Heights are in mm toward
// the palm's inside (wrist-local y = -height / 1000) at `along` mm from the wrist toward the
// fingers and `across` mm toward the thumb side; `base` is the height of the bowl's bottom, where
// the hand's palm lies.
constexpr float PalmBowlDepth = 18;
float PalmFloorHeight(float along, float across, float base);
// The skin's height where the hand has skin (|across| <= 40, along <= 150), else -1.
float PalmSkinHeight(float along, float across, float base);
PalmHollow BakePalmHollow(float base);
// The level the hollow's floor cells hold `cubicMillimetres` of water at (mm).
float PalmLevelFor(const PalmHollow& hollow, float cubicMillimetres);

// Face cloth relief: a flat press (every value 110.5 mm).
std::vector<float> FlatFaceCloth();

// The five room light volumes on their one shared grid, in reading order.
constexpr std::array<const char*, 5> LightVolumeNames{"Visibility", "Irradiance", "Incident", "Spectrum", "Spread"};
struct LightGrid {
    Vector3 corner{-9.0f, -0.1f, -3.5f};
    float cell = 0.25f;
    int width = 46, height = 12, depth = 29;
};
// Uniform texels: full visibility, a warm mid irradiance and neutral incident, spectrum and
// spread, so the room shaders light evenly until a real light bake replaces them.
LightVolume FlatLightVolume(const LightGrid& grid, Color32 texel);
Color32 FlatLightTexel(const std::string& name);

// The duvet's rest shape as the bedding prepares it before reading its contact map: small sine
// wrinkles on the upper cover and the hem allowance at the sides, in float32.
Vector3 FreeFold(Vector3 p);
// The hem allowance of a cover vertex (mesh space).
float HemAllowance(Vector3 p);
// Contact map over every vertex of the duvet mesh: rest positions after FreeFold, frames 0
// (lying), 1 (seated) and 2 (full reach) with no offsets.
QuiltMap BakeQuiltMap(const std::vector<Vector3>& duvetVertices);

// Bolster contact field: the underside of the head against the bolster of the bedroom furnishing
// model (its axis along x at y 0.70, z -1.69, radius 0.11), on a normal tilted 31 degrees from
// up toward the foot of the bed. 21 seated slices (the head lying, then lifting off as he sits
// up from slice 4 to 14, the last one the covered pose) and 6 of the roll onto the side.
constexpr int RestingSeated = 20, RestingSide = 6;
RestingField BolsterContact();
// The least height along the field's normal of the head's underside over the world point at x
// across the bed and cross coordinate s, in slice k (no contact: far above).
float BolsterHeadHeight(int slice, float x, float s);

// A hand mesh as the bead sampling reads it: vertices in the forearm's space.
struct HandSource {
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<std::uint32_t> skinVertices;  // the vertices of the sub-mesh whose material is "Skin"
    std::vector<std::uint32_t> triangles;     // every sub-mesh's triangles, in the mesh's order
    std::vector<std::uint32_t> backTriangles; // the triangles of the "Skin" sub-mesh (the back, fingers, wrist)
    struct Shape {
        std::string name;
        std::vector<Vector3> positions;  // deltas at weight 100
        std::vector<Vector3> normals;    // deltas at weight 100; empty when the shape has none
    };
    std::vector<Shape> shapes;
};
// 228 skin vertices spread over the hand by farthest-point sampling, moved into the wrist's
// space, with every blend shape's change at full weight.
BeadHand SampleBeads(const HandSource& hand);

// The light between the fingers: for the basis and every blend shape at full weight, the share
// of the light around each hand vertex that the rest of the hand lets through (255 open, down to
// about a fifth in a closed fist), as the finger light atlas block of `label`.
FingerLightBlock BakeFingerLight(const HandSource& hand, const std::string& label);

// The fine hairs of a hand: 752 fibres rooted over the back of the hand and the fingers' first
// joints past the wrist, lying along the skin toward the fingers and the little finger's side,
// with their roots, normals, flow and the skin's stretch under them at the basis and the change
// of each at every blend shape, as the hand fibre block of `label`.
constexpr int HandFibres = 752;
FibreBlock PlantFibres(const HandSource& hand, const std::string& label, int sign);

// The stride rhythm: one sinusoid per component over the gait cycle, in step with the walking
// body's own swing terms (the spine's twist and roll once per cycle, its pitch and the head's nod
// twice, each arm with its side and the arms in opposite phase, the forearms a little behind).
StrideTable StrideRhythm();

// The six garment study meshes, in the dressing table's garment order.
std::array<GarmentMesh, GarmentCount> BuildGarments();

// The lacing book and the two hand tracks of the laced shoes, laid out for the model "Derby":
// 61 frames of 160 points a lace, the knot's track from frame 10 over 21 frames and the bow's
// from frame 32 over 29.
struct LacingRecipe {
    devezer::LacingBook book;
    devezer::HandTrack knot, bow;
};
LacingRecipe Lacing();

}  // namespace bake
