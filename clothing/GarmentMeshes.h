#pragma once
// The garment study meshes ("Study/Garments"): the six simple garment outlines the garment
// card draws, in the dressing table's garment order (sleep socks, pajama bottoms, pajama shirt,
// day shirt, trousers, clean socks). The one reader of the format, for the game and for the
// bake's check of its own output.
//
// Layout, little-endian: "WOOL", then per garment int32 vertex count, int32 index count, the
// vertices (52 bytes each: position 3 float32, normal 3 float32, colour 4 unorm8, uv0 2 float32,
// uv1 4 float32), then the uint16 indices of one triangle list.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector.h"

namespace devezer {

inline constexpr int GarmentCount = 6;
inline constexpr std::size_t GarmentVertexBytes = 52;

struct GarmentVertex {
    platform::Vector3 position;
    platform::Vector3 normal;
    platform::Color32 color;
    platform::Vector2 uv0;
    platform::Vector4 uv1;
};

struct GarmentMesh {
    std::vector<GarmentVertex> vertices;
    std::vector<std::uint16_t> indices;
};

// Reads the six meshes. Throws InvalidDataError "Missing garment study meshes." for a wrong
// magic, and name + ": garment N ..." for a garment cut short, a count that is negative or
// beyond what the file holds (checked before anything is allocated), an index list that is not
// whole triangles or names a vertex past the garment's own, or a value that is not finite.
std::array<GarmentMesh, GarmentCount> ReadGarmentMeshes(std::span<const std::uint8_t> bytes,
                                                        std::string_view name = "Study/Garments");

}  // namespace devezer
