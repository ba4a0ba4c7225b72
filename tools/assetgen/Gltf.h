#pragma once
// A glTF document the generator fills in our own frame and writes as one binary glTF (.glb).
// The writer mirrors geometry and node poses into glTF's frame through platform/scene/GltfFrame;
// extras (ours) are written as given, in our frame.
//
// What the importer reads back:
//   node.extras      layer, active, colliders, shadows, readable, components (see SceneFormat.h)
//   mesh.extras      targetNames: blend shape names in index order
//   material.extras  shader, properties, textures, keywords
//   camera.extras    main
//   lights           KHR_lights_punctual, with shadow settings in the light's extras
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/assetgen/Mesh.h"

namespace assetgen {

using Json = nlohmann::json;

// Numbers for extras: a float as the shortest decimal that reads back to it.
double Num(float v);
Json Vec(Vector3 v);

struct MaterialDef {
    std::string name;  // "name#variant" keeps apart materials the file names alike
    Color color{1, 1, 1, 1};  // the engine's "_BaseColor" (sRGB-encoded, as the game's code gives colours)
    float metallic = 0;
    float smoothness = 0.3f;
    std::string shader = "Engine/StandardLit";
    bool doubleSided = false;
    bool transparent = false;
    std::map<std::string, std::string> textures;  // property -> resource path
    Json properties = Json::object();             // further shader properties
    std::vector<std::string> keywords;
};

struct CameraDef {
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.035f;
    float farClip = 60;
    bool main = true;
    Color background{0, 0, 0, 0};  // the clear colour; alpha 0: not set
};

enum class LightKind { Directional, Point, Spot };

struct LightDef {
    LightKind kind = LightKind::Point;
    Color color{1, 1, 1, 1};
    float intensity = 1;
    float range = 0;        // 0: unlimited
    float spotAngle = 60;   // full cone, degrees
    float innerSpotAngle = 40;
    Json extras = Json::object();  // shadows, strength, bias, normal bias
};

struct NodeDef {
    std::string name;
    int parent = -1;
    Vector3 position{};
    Quaternion rotation{};
    Vector3 scale{1, 1, 1};
    int mesh = -1;
    int skin = -1;
    int camera = -1;
    int light = -1;
    std::vector<float> weights;  // initial blend shape weights (0..100)
    Json extras = Json::object();
    std::vector<int> children;
};

struct SkinDef {
    std::vector<int> joints;
    std::vector<Matrix4x4> bindPoses;  // bone i: world-to-bone times mesh-to-world at bind time
    int skeleton = -1;
};

class Document {
public:
    // Materials are shared by name within a file; the first definition of a name holds.
    void DefineMaterial(const MaterialDef& material);
    bool HasMaterial(const std::string& name) const { return materialIndex.count(name) > 0; }
    int AddMesh(Mesh mesh);
    int AddNode(const std::string& name, int parent = -1, Vector3 position = {}, Quaternion rotation = {},
                Vector3 scale = {1, 1, 1});
    int AddSkin(SkinDef skin);
    int AddCamera(const CameraDef& camera);
    int AddLight(const LightDef& light);

    NodeDef& Node(int i) { return nodes[i]; }
    const NodeDef& Node(int i) const { return nodes[i]; }
    int NodeCount() const { return static_cast<int>(nodes.size()); }
    const std::vector<Mesh>& Meshes() const { return meshes; }
    Mesh& MeshAt(int i) { return meshes[i]; }
    // The first node with this path ("A/B/C", each a child of the one before), or -1.
    int Find(const std::string& path) const;
    // The node's world matrix in our frame.
    Matrix4x4 WorldMatrix(int node) const;

    // Adds extras entries to a node.
    Json& Extras(int node) { return nodes[node].extras; }
    // The scene's own extras: "ambient" {"sky", "equator", "ground": colours, "intensity"}.
    Json& SceneExtras() { return sceneExtras; }

    std::vector<std::uint8_t> WriteGlb() const;

private:
    std::vector<NodeDef> nodes;
    std::vector<Mesh> meshes;
    std::vector<MaterialDef> materials;
    std::map<std::string, int> materialIndex;
    std::vector<SkinDef> skins;
    std::vector<CameraDef> cameras;
    std::vector<LightDef> lights;
    Json sceneExtras = Json::object();
};

}  // namespace assetgen
