#pragma once
// Reads a glTF 2.0 file (binary .glb or text .gltf with embedded buffers) into plain data in our
// frame. The frame is converted here and nowhere else (see GltfFrame.h). Vertices are kept exactly
// as stored: never welded, split or reordered; primitives stay sub-meshes in order and morph
// targets stay blend shapes in order, because baked files refer to vertex indices and shape order.
//
// Extras are ours and carry our frame's values unchanged:
//   mesh.extras.targetNames   blend shape names, in index order
//   material.extras           shader, properties, textures (property -> resource path), keywords
//   camera.extras.main        the main camera
//   node.extras               layer, active, colliders, shadows, readable, components...
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"

namespace platform {

struct ImportedShape {
    std::string name;
    std::vector<Vector3> positions;  // deltas at weight 100
    std::vector<Vector3> normals;    // empty when the file has none
    std::vector<Vector3> tangents;   // empty when the file has none
};

struct ImportedSubMesh {
    std::vector<std::uint32_t> indices;  // triangle list into the mesh's vertices
    int material = -1;                   // index into ImportedModel::materials, -1: none
};

struct ImportedMesh {
    static constexpr int UvSets = 8;
    std::string name;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector4> tangents;
    std::array<std::vector<Vector4>, UvSets> uv;
    std::array<int, UvSets> uvComponents{};  // 0 where the set is absent
    std::vector<Color32> colors;
    std::vector<std::array<std::uint16_t, 4>> boneIndices;
    std::vector<Vector4> boneWeights;
    std::vector<ImportedSubMesh> subMeshes;
    std::vector<ImportedShape> shapes;
    std::vector<float> weights;  // default blend shape weights, 0..100
};

struct ImportedMaterial {
    std::string name;
    Color color{1, 1, 1, 1};  // "_BaseColor", sRGB-encoded like the colours the game's code sets
    float metallic = 0;
    float smoothness = 0.5f;
    std::string shader;       // empty: the platform's standard lit shader
    bool doubleSided = false;
    bool transparent = false;
    nlohmann::json properties = nlohmann::json::object();
    std::map<std::string, std::string> textures;  // property -> resource path
    std::vector<std::string> keywords;
};

struct ImportedSkin {
    std::vector<int> joints;            // node indices
    std::vector<Matrix4x4> bindPoses;   // one per joint
    int skeleton = -1;
};

struct ImportedCamera {
    bool orthographic = false;
    float fieldOfView = 60;   // vertical, degrees
    float orthographicSize = 5;
    float nearClip = 0.1f;
    float farClip = 100;
    bool main = false;
    bool hasBackground = false;
    Color background{};  // the clear colour, when the file gives one
};

enum class ImportedLightKind { Directional, Point, Spot };

struct ImportedLight {
    std::string name;
    ImportedLightKind kind = ImportedLightKind::Point;
    Color color{1, 1, 1, 1};
    float intensity = 1;
    float range = 0;            // 0: unlimited
    float spotAngle = 90;       // full outer cone, degrees
    float innerSpotAngle = 0;   // full inner cone, degrees
    nlohmann::json extras = nlohmann::json::object();
};

struct ImportedNode {
    std::string name;
    int parent = -1;
    std::vector<int> children;
    Vector3 position{};
    Quaternion rotation{};
    Vector3 scale{1, 1, 1};
    int mesh = -1;
    int skin = -1;
    int camera = -1;
    int light = -1;
    std::vector<float> weights;  // 0..100; empty: the mesh's defaults
    nlohmann::json extras = nlohmann::json::object();
};

struct ImportedModel {
    std::vector<ImportedNode> nodes;
    std::vector<int> roots;  // the default scene's root nodes, in order
    std::vector<ImportedMesh> meshes;
    std::vector<ImportedMaterial> materials;
    std::vector<ImportedSkin> skins;
    std::vector<ImportedCamera> cameras;
    std::vector<ImportedLight> lights;
    nlohmann::json sceneExtras = nlohmann::json::object();  // the default scene's
};

// Parses a whole file. `what` names it in errors. Throws InvalidDataError("Invalid model " + what +
// ": " + reason) on anything malformed: bad JSON or chunks, accessors outside their buffers,
// indices outside the vertices, node cycles, references to external files.
ImportedModel ImportGltf(std::span<const std::uint8_t> bytes, std::string_view what);

// A JSON library's error as a reason to show: without its "[json.exception.kind.N] " tag.
std::string JsonReason(std::string_view libraryText);

}  // namespace platform
