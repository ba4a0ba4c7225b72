#pragma once
// The baked files of the soft goods in the rooms, and the one reader of each, for the game and
// for the bake's checks. Everything is little-endian; the messages are the ones the game shows.
//
// Face cloth relief ("Character/FaceCloth"): exactly 3,840 float32 (15,360 bytes), no header.
//   Row r (0..119) at height -0.048 + 0.002 r m, column c (0..31) at |x| = 0.002 c m, value in
//   millimetres, index r * 32 + c.
// Bolster contact field ("Interiors/Resting"), no magic: int32 F (seated frames with the covered
//   one), int32 W, int32 H, float32 x0, s0, cell, ny, nz, step, bias, gain; then S >= F whole
//   slices of W * H uint16 levels (x fastest).
// Quilt contact map ("Interiors/Duvet"), no magic: int32 vertex count of the quilt mesh, int32 N,
//   int32 sit, int32 last, float32 unit; N int32 vertex indices; N x 3 float32 rest positions;
//   then G >= last + 1 frames of N (int16 dy, int16 dz).
// Quilt light field ("Interiors/QuiltLight"): "LOFT", int32 512, int32 448, int32 c > 1, int32
//   d > 1 with c + d <= 128, float32 x 4 map bounds, c seated keys, d side-lying keys, then a raw
//   deflate stream of c + d slices of 512 x 448 bytes that ends exactly after the last slice.
// Quilt hand shade field ("Interiors/QuiltShade"): "BED1", int32 256, int32 66, int32 c + d, the
//   light field's keys (each within 1e-5), then a raw deflate stream of c + d slices of 256 x 66
//   texels of 2 bytes that ends exactly after the last slice.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/math/Vector.h"

namespace devezer {

using FileBytes = std::span<const std::uint8_t>;

inline constexpr int FaceClothRows = 120, FaceClothColumns = 32;
inline constexpr std::size_t FaceClothBytes = 4 * FaceClothRows * FaceClothColumns;  // 15,360

// Throws InvalidDataError("The face cloth relief must hold 3,840 values (15,360 bytes).") for a
// file of any other length.
std::vector<float> ReadFaceCloth(FileBytes bytes);

struct RestingField {
    std::int32_t frames = 0;          // F: seated slices with the covered one
    std::int32_t width = 0;           // W: cells along world x
    std::int32_t height = 0;          // H: cells across
    float x0 = 0, s0 = 0, cell = 0;   // first cell's world x and cross coordinate, cell size (m)
    float ny = 0, nz = 0;             // the field's normal (0, ny, nz)
    float step = 0;                   // seated progress per slice
    float bias = 0, gain = 0;         // metres = bias + gain * level
    std::int32_t slices = 0;          // S
    std::vector<std::uint16_t> levels;  // S slices of W * H
};
inline constexpr std::size_t RestingHeaderBytes = 44;
// Throws InvalidDataError("Rebuild the pillow contact field.") for F, W or H below 2 or a
// remainder that is not a whole number S >= F of slices, and std::overflow_error for a remainder
// longer than 2^31 - 1 bytes.
RestingField ReadRestingField(FileBytes bytes);

struct QuiltMap {
    std::int32_t vertexCount = 0;     // vertices of the quilt mesh the map belongs to
    std::int32_t sit = 0;             // frame of the fully seated pose
    std::int32_t last = 0;            // frame of full reach toward the cup
    float unit = 0;                   // metres per offset step
    std::vector<std::int32_t> index;  // listed vertices
    std::vector<platform::Vector3> rest;  // their rest positions (mesh space)
    // frames[f][k] = (dy, dz) of listed vertex k in frame f, in steps of `unit`.
    std::vector<std::vector<std::array<std::int16_t, 2>>> frames;
};
// Read against the quilt's rest vertices: "Rebuild the quilt contact map for this mesh." (vertex
// count, or an index outside the mesh), "The rest shape of the quilt has changed. Run
// CaptureCover and CoverMap again." (a rest position more than 1e-8 squared from its vertex),
// "Rebuild the quilt contact field." (frames not whole, fewer than last + 1, last below 1, or
// sit outside 0..last); std::overflow_error for a remainder longer than 2^31 - 1 bytes.
QuiltMap ReadQuiltMap(FileBytes bytes, std::span<const platform::Vector3> rest);

inline constexpr int QuiltLightWidth = 512, QuiltLightHeight = 448, QuiltLightMostKeys = 128;
struct QuiltLightField {
    platform::Vector4 bounds{};        // b0..b3, as the cover's shader uses them
    std::vector<float> seated, side;   // the keys of the slices, seated first
    std::vector<std::uint8_t> texels;  // (c + d) slices of 512 x 448, in texture row order
};
// "Unexpected quilt lighting." (magic), "Check the exposure dimensions." (sizes or key counts),
// "Check the number of lighting samples." (bytes after the last slice); a stream that ends early
// throws EndOfDataError, one that is not deflate data "Corrupt deflate stream".
QuiltLightField ReadQuiltLight(FileBytes bytes);

inline constexpr int QuiltShadeWidth = 256, QuiltShadeHeight = 66;
// The texels of the hand shade, (c + d) slices of 256 x 66 x 2 bytes, read against the light
// field's keys: "Check the hand visibility dimensions.", "Bedding motion changed. Rebuild both
// light fields.", "Check the number of lighting samples." and the stream errors as above.
std::vector<std::uint8_t> ReadQuiltShade(FileBytes bytes, const QuiltLightField& light);

}  // namespace devezer
