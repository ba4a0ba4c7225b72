#pragma once
// Writers of the game's baked binary resources, one per format. Each takes the values of its file
// as plain data and returns the file's bytes. A writer encodes what it is given and checks
// nothing beyond what the encoding itself needs, so tests can build broken files with it too
// (a wrong count, a short stream). Everything is little-endian, floats are binary32 and
// compressed payloads are raw deflate streams with no zlib or gzip wrapper.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clothing/BeddingFiles.h"
#include "clothing/GarmentMeshes.h"
#include "clothing/LaceBooks.h"
#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

namespace bake {

using platform::Color32;
using platform::Quaternion;
using platform::Vector2;
using platform::Vector3;
using platform::Vector4;
using Bytes = std::vector<std::uint8_t>;

// Carry clearance field ("Interiors/BasinWalk", "Interiors/BagWalk"): for every floor node, the
// signed free distance in millimetres from the carried object's reference point to the nearest
// obstacle at the object's height; positive when free, negative inside an obstacle.
//   "BAS1", int32 width, int32 height, float32 left, float32 bottom, float32 cell,
//   raw deflate of width*height int16 (x fastest).
struct CarryField {
    std::int32_t width = 0;   // nodes along world x
    std::int32_t height = 0;  // nodes along world z
    float left = 0;           // world x of node column 0
    float bottom = 0;         // world z of node row 0
    float cell = 0;           // metres between nodes
    std::vector<std::int16_t> free;  // millimetres, node (i, j) at i + width*j
};
Bytes WriteCarryField(const CarryField& field);

// Apartment camera field ("Interiors/Lens"): for every node of a 3-D grid, the distance to the
// nearest surface in steps of `unit`, 0 inside solids. No magic.
//   int32 width, height, depth; float32 corner x, y, z; float32 cell; float32 unit;
//   raw deflate of width*height*depth uint8 (x fastest, then y, then z).
struct CameraField {
    std::int32_t width = 0, height = 0, depth = 0;
    Vector3 corner;  // world position of node (0, 0, 0)
    float cell = 0;
    float unit = 0;  // metres per distance step
    std::vector<std::uint8_t> samples;
};
Bytes WriteCameraField(const CameraField& field);

// Room light volume ("Interiors/Visibility", "Irradiance", "Incident", "Spectrum", "Spread"):
// RGBA8 texels of a 3-D texture over the apartment. No magic.
//   int32 w, h, d; float32 minimum corner x, y, z; float32 cell;
//   raw deflate of w*h*d*4 bytes (RGBA, x fastest, then y, then z).
struct LightVolume {
    std::int32_t width = 0, height = 0, depth = 0;
    Vector3 corner;  // world minimum corner
    float cell = 0;  // same along all three axes
    std::vector<std::uint8_t> rgba;
};
Bytes WriteLightVolume(const LightVolume& volume);

// Fitted board mesh ("Interiors/OakFloor", "Interiors/OakBoards"): not compressed, no magic.
//   int32 V, int32 I; V x 60-byte vertices (position 3 f32, normal 3 f32, colour 4 unorm8,
//   uv0 2 f32, uv1 2 f32, uv2 4 f32); I x uint16 triangle-list indices.
struct BoardVertex {
    Vector3 position, normal;
    Color32 colour;
    Vector2 uv0, uv1;
    Vector4 uv2;
};
struct BoardMeshData {
    std::vector<BoardVertex> vertices;
    std::vector<std::uint16_t> indices;
};
// Writes V = vertices.size() and I = indices.size() unless the counts are given.
Bytes WriteBoardMesh(const BoardMeshData& mesh, std::optional<std::int32_t> vertexCount = std::nullopt,
                     std::optional<std::int32_t> indexCount = std::nullopt);

// Hillside mesh pack ("Interiors/Hillside"): one raw deflate stream of int32 version, int32
// section count, then per section a 7-bit-length name, int32 vertex count, int32 index count,
// 32-byte vertices (position 3 f32, normal 4 snorm8, tint 4 unorm8, uv 2 f32, light 4 unorm8)
// and int32 indices.
struct HillsideVertex {
    Vector3 point;
    std::int8_t normal[4] = {0, 127, 0, 0};
    Color32 tint{255, 255, 255, 255};
    Vector2 uv;
    Color32 light{255, 255, 255, 255};
};
struct HillsideSection {
    std::string name;
    std::vector<HillsideVertex> vertices;
    std::vector<std::int32_t> indices;
    std::int32_t vertexCount = -1, indexCount = -1;  // written in place of the sizes when not -1
};
Bytes WriteHillside(const std::vector<HillsideSection>& sections, std::int32_t version = 1,
                    std::int32_t sectionCount = -1);

// Armhole rings ("Armholes"): int32 N, then the N points of the ring for the sleeve on the
// positive-x arm, then the N points for the negative-x arm, each x, y, z float32, in the torso
// bone's frame, in column order. Writes N = right.size(); `left` is written as given.
Bytes WriteArmholes(const std::vector<Vector3>& right, const std::vector<Vector3>& left);

// Quilt contact map ("Interiors/Duvet"): baked per-vertex offsets of the fitted duvet (layout,
// type and reader in clothing/BeddingFiles.h).
using devezer::QuiltMap;
Bytes WriteQuiltMap(const QuiltMap& map);

// Bolster contact field ("Interiors/Resting"): the 44-byte header, then the slices of levels as
// given (layout, type and reader in clothing/BeddingFiles.h).
using devezer::RestingField;
Bytes WriteRestingField(const RestingField& field);

// Face cloth relief ("Character/FaceCloth"): 3,840 float32 values, no header (layout and reader
// in clothing/BeddingFiles.h).
using devezer::FaceClothColumns;
using devezer::FaceClothRows;
Bytes WriteFaceCloth(const std::vector<float>& millimetres);

// Mouth curves ("Character/Articulation"): int32 pose rate (frames per second), int32 count,
// then per passage a length-prefixed UTF-8 key, int32 F and F x 6 bytes (three lip channels and
// three consonant channels, 0..255 meaning 0..1).
struct MouthCurve {
    std::string key;
    std::int32_t frameCount = 0;       // written as the curve's F
    std::vector<std::uint8_t> frames;  // written as given (normally 6 * frameCount bytes)
};
Bytes WriteArticulation(std::int32_t poseRate, const std::vector<MouthCurve>& curves);

// Breathing curves ("Character/Phrasing"): int32 pose rate, int32 count, then per passage a
// length-prefixed UTF-8 key, int32 F and F x 3 bytes (the frames of `MouthCurve::frames`).
Bytes WritePhrasing(std::int32_t poseRate, const std::vector<MouthCurve>& curves);

// Word cue table ("Study/WordCues"): int32 count, then per passage a length-prefixed key, uint8
// N, uint8 G, N uint16 times (ms) and G pairs (uint8 Hebrew group end, uint8 English group end).
struct WordCue {
    std::string key;
    std::vector<std::uint16_t> times;                 // N: the spoken Hebrew words + 1
    std::vector<std::array<std::uint8_t, 2>> groups;  // (Hebrew end, English end) per group
};
Bytes WriteWordCues(const std::vector<WordCue>& cues);

// Voice pack (VoiceFolder(locale) + "Performance"): a length-prefixed magic ("ORV1"), uint8
// locale (0 English, 1 Hebrew, 2 Russian), uint8 pose rate, uint16 count, then per take a
// length-prefixed key, uint8 N, N uint16 times (ms), uint16 F, the mouth bytes (F x 6) and the
// breathing bytes (F x 3), written as given.
struct VoiceTakeRecord {
    std::string key;
    std::vector<std::uint16_t> times;
    std::uint16_t frameCount = 0;
    std::vector<std::uint8_t> mouth, breathing;
};
struct VoicePackFile {
    std::string magic = "ORV1";
    std::uint8_t locale = 0;
    std::uint8_t poseRate = 30;
    std::uint16_t count = 0;
    std::vector<VoiceTakeRecord> takes;
};
Bytes WriteVoicePack(const VoicePackFile& pack);

// Skin bead samples ("Character/WetPoints"): int32 sample count, the right hand's block, then the
// left hand's. A block: int32 pose count n, one record per sample (centre x, y, z, w; normal
// x, y, z, w as float32), then n pose records (length-prefixed name, then per sample motion
// x, y, z and normal change x, y, z as float32). Centres and normals are in the wrist's space;
// a pose's motion is the change at full weight of the hand's blend shape of that index.
constexpr int BeadSamples = 228;
struct BeadPose {
    std::string name;            // the hand mesh's blend shape at this index
    std::vector<Vector3> motion;  // one per sample
    std::vector<Vector3> angle;   // one per sample: the normal's change
};
struct BeadHand {
    std::vector<Vector4> centres;  // xyz in wrist space, w passed to the shader (bead radius)
    std::vector<Vector4> normals;  // xyz skin normal, w passed to the shader
    std::vector<BeadPose> poses;
};
Bytes WriteSkinBeads(const BeadHand& right, const BeadHand& left, std::int32_t sampleCount = BeadSamples);

// Finger light atlas ("Character/FingerLight"): "PAL1", then the left and the right hand's block
// (string7 label, int32 first vertex F, int32 vertex count V, int32 pose count P, P string7 pose
// names, "Basis" first, then P R rows of 128 RGBA bytes with R = ceil((V - F) / 128), pose p in
// rows p R .. p R + R - 1), then an empty string7.
struct FingerLightBlock {
    std::string label;
    std::int32_t first = 0, vertices = 0;
    std::vector<std::string> poses;
    Bytes rows;  // P R x 512 bytes
};
Bytes WriteFingerLight(const FingerLightBlock& left, const FingerLightBlock& right);

// Hand fibre anchors ("Character/HandFibre"), one raw deflate stream of "OVF1" and the left and
// the right hand's block: string7 label, int32 vertex count, int32 fibre count, int32 pose count,
// 8 float32 per fibre (curve a, b, c, bend d, width, red, root w, green), then per pose a string7
// name and the x, y, z of the four columns (roots, normals, flow, covariance) of every fibre,
// column after column: the values at "Basis", each blend shape's change at full weight.
struct FibreBlock {
    std::string label;
    std::int32_t vertices = 0;
    std::vector<std::array<float, 8>> fibres;
    std::vector<std::pair<std::string, std::vector<Vector3>>> poses;  // 4 x fibres entries each
};
Bytes WriteHandFibre(const FibreBlock& left, const FibreBlock& right);

// Palm hollow relief ("Character/PalmLevel"), 34,924 bytes, no header:
//   33 float32 `store`: water level in mm over the hollow's reference plane for k/2 mL;
//   2,006 int16 `floor` in 0.1 mm: 34 columns x 59 rows of 2-mm cells, index r*34 + c, cell (r, c)
//     at 6 + 2r mm along the hand and -28 + 2c mm across it;
//   15,390 int16 `top` (skin relief) in 0.1 mm: 95 columns x 162 rows of 1-mm cells, index
//     (a + 46) + 95 l for along l 0..161 and across a -46..48; negative where there is no skin.
constexpr int PalmLevels = 33;
constexpr int PalmFloorColumns = 34, PalmFloorRows = 59;
constexpr int PalmTopColumns = 95, PalmTopRows = 162;
struct PalmHollow {
    std::array<float, PalmLevels> store{};
    std::array<std::int16_t, PalmFloorColumns * PalmFloorRows> floor{};
    std::array<std::int16_t, PalmTopColumns * PalmTopRows> top{};
};
constexpr std::size_t PalmHollowBytes = 4 * PalmLevels + 2 * (PalmFloorColumns * PalmFloorRows) +
                                        2 * (PalmTopColumns * PalmTopRows);
Bytes WritePalmHollow(const PalmHollow& hollow);

// Lacing book ("Character/Lacing"), no magic, in the shoe last's frame (metres): the layout,
// its types and its reader are the laces' own (clothing/LaceBooks.h). A point is written as three
// int16 in units of 1e-5 m with 0.075 m added to y; a normal as three int16 in units of 1e-5.
using devezer::LacingBook;
using devezer::LacingBookBytes;
using devezer::LacingFrame;
using devezer::LacingHeelFrames;
// Encodes one coordinate in units of 1e-5; throws when it does not fit an int16.
std::int16_t LacingUnits(float value);
Bytes WriteLacingBook(const LacingBook& book);

// Lace hand tracks ("Character/Exchange"): the knot's record, then the bow's (layout, types and
// reader in clothing/LaceBooks.h).
using devezer::HandContact;
using devezer::HandTrack;
Bytes WriteHandTracks(const HandTrack& knot, const HandTrack& bow);

// Stride rhythm table ("Character/Stride"), exactly 3,084 bytes: "OML1", int32 96 (rows, one
// per 1/96 of the gait cycle), int32 8 (components), then 96 x 8 float32 row by row. The
// components are degrees added to the walking body's spine y, z and x angles, the head's x angle,
// the right and left upper arms' x angles and the right and left forearms' x angles.
constexpr int StrideRows = 96, StrideComponents = 8;
constexpr std::size_t StrideBytes = 12 + 4 * StrideRows * StrideComponents;
using StrideTable = std::array<float, StrideRows * StrideComponents>;
Bytes WriteStride(const StrideTable& samples);

// Garment study meshes ("Study/Garments"): "WOOL", then the six garments (layout, types and
// reader in clothing/GarmentMeshes.h).
using devezer::GarmentCount;
using devezer::GarmentMesh;
using devezer::GarmentVertex;
using devezer::GarmentVertexBytes;
Bytes WriteGarmentMeshes(const std::array<GarmentMesh, GarmentCount>& garments);

// Pointed-word atlas ("Study/Vowels"): uint32 "OVM1" (the magic as given), uint16 W, H, em,
// ascent, descent, N = pictures.size(); N records of 14 bytes (uint16 x, y, w, h; int16 inkX,
// inkY; uint16 advance in 1/64 pixel); uint8 P = passages.size(); per passage a length-prefixed
// key, uint8 n and n uint16 picture indices; then the pixels (W x H alpha bytes, the bottom row
// first) as a raw deflate stream, cut to `streamBytes` when that is given.
struct WordPicture {
    std::uint16_t x = 0, y = 0, w = 0, h = 0;
    std::int16_t inkX = 0, inkY = 0;
    std::uint16_t advance = 0;
};
struct VowelAtlasFile {
    std::string magic = "OVM1";
    std::uint16_t width = 0, height = 0, em = 0, ascent = 0, descent = 0;
    std::vector<WordPicture> pictures;
    std::vector<std::pair<std::string, std::vector<std::uint16_t>>> passages;
    std::vector<std::uint8_t> alpha;  // width x height, the bottom row first
};
Bytes WriteVowelAtlas(const VowelAtlasFile& atlas, std::optional<std::size_t> streamBytes = std::nullopt);

// Printed line table ("Study/PrintedLines"): int32 count = lines.size(); per line a
// length-prefixed passage key, int32 spread, float32 mark x, y, z, w, int32 n = words.size() and
// n pairs of float32 (from, to).
struct PrintedLineRecord {
    std::string key;
    std::int32_t spread = 0;
    Vector4 mark{};
    std::vector<Vector2> words;
};
Bytes WritePrintedLines(const std::vector<PrintedLineRecord>& lines);

}  // namespace bake
