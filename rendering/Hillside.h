#pragma once
// The stone terraces outside the windows: a deflated pack of terrace meshes with per-vertex
// light, drawn with the terrace shader. A component on the object "Stone terraces"; it owns its
// material and meshes.
//
// The pack "Interiors/Hillside" is one raw deflate stream holding: int32 version (1), int32
// section count (1..48), then per section a name (7-bit length, ASCII), int32 vertex count
// (3..200,000), int32 index count (3..900,000, a multiple of 3), the vertices (32 bytes each:
// position 3 x float32, normal 4 x snorm8, tint 4 x unorm8, texture coordinates 2 x float32,
// light 4 x unorm8) and the int32 triangle-list indices.
#include <memory>
#include <span>
#include <vector>

#include "platform/core/Component.h"

namespace platform {
class Material;
class Mesh;
class Shader;
class Texture2D;
class Transform;
}  // namespace platform

namespace devezer {

class Hillside final : public platform::Component {
public:
    static constexpr const char* Folder = "Interiors/";
    static constexpr const char* ObjectName = "Stone terraces";
    static constexpr std::size_t VertexBytes = 32;

    // Builds the terraces under root; false (and no object) when the pack or its shader is
    // missing or unsupported, or when the pack is malformed, which is logged as the warning
    // "Outdoor detail could not be loaded. " and the reason.
    static bool Create(platform::Transform& root);
    // Reads a pack's bytes into sections drawn with the shader. Throws InvalidDataError with
    // "Unknown street format.", "Invalid street count.", "Invalid geometry in " + the section's
    // name (a count out of range, an index past the vertices, a position not finite), or
    // "Unexpected end of data" for a stream that ends inside a section.
    void Read(std::span<const std::uint8_t> pack, platform::Shader* shader);

    platform::Material* Stone() const { return stone.get(); }
    std::size_t SectionCount() const { return sections.size(); }

    void OnDestroy() override;

private:
    std::unique_ptr<platform::Material> stone;
    std::vector<std::unique_ptr<platform::Mesh>> sections;
    std::vector<std::shared_ptr<platform::Texture2D>> textures;  // the stone's six maps
};

}  // namespace devezer
