#pragma once
// Small helpers for filling a document with scene objects: groups, renderers, colliders and
// the other node extras the importer understands.
#include <string>

#include "tools/assetgen/Gltf.h"
#include "tools/assetgen/Plan.h"

namespace assetgen {

class SceneBuilder {
public:
    explicit SceneBuilder(Document& d) : doc(d) {}

    int Group(const std::string& name, int parent = -1, Vector3 position = {}, Quaternion rotation = {});
    // A scene object drawing `mesh` (given in the object's own space).
    int Renderer(const std::string& name, int parent, Mesh mesh, Vector3 position = {}, Quaternion rotation = {});
    // A box collider in the object's space.
    void Collider(int node, Vector3 centre, Vector3 size, bool trigger = false);
    // A box collider given by world corners, on an object that is neither turned nor scaled.
    void WorldCollider(int node, Vector3 lo, Vector3 hi);
    void Collider(int node, const plan::Box& box) { WorldCollider(node, box.lo, box.hi); }
    void Layer(int node, int layer) { doc.Extras(node)["layer"] = layer; }
    void Inactive(int node) { doc.Extras(node)["active"] = false; }
    void Shadows(int node, const char* mode) { doc.Extras(node)["shadows"] = mode; }
    void Component(int node, const std::string& type, Json settings);
    // The object's full path from its root ("Devezer apartment/Walls and furniture").
    std::string Path(int node) const;

    Document& doc;
};

}  // namespace assetgen
