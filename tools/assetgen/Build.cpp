/*
 * Adds nodes to the shared document and appends colliders and components to their JSON extras,
 * keyed by the node index that the creating calls return.
 */
#include "tools/assetgen/Build.h"

#include <cmath>
#include <stdexcept>

namespace assetgen {

int SceneBuilder::Group(const std::string& name, int parent, Vector3 position, Quaternion rotation) {
    return doc.AddNode(name, parent, position, rotation);
}

int SceneBuilder::Renderer(const std::string& name, int parent, Mesh mesh, Vector3 position, Quaternion rotation) {
    // Only an unnamed mesh takes the object's name.
    if (mesh.name.empty()) mesh.name = name;
    const int node = doc.AddNode(name, parent, position, rotation);
    doc.Node(node).mesh = doc.AddMesh(std::move(mesh));
    return node;
}

void SceneBuilder::Collider(int node, Vector3 centre, Vector3 size, bool trigger) {
    Json c = {{"type", "box"}, {"center", Vec(centre)}, {"size", Vec(size)}};
    if (trigger) c["trigger"] = true;
    doc.Extras(node)["colliders"].push_back(c);
}

void SceneBuilder::WorldCollider(int node, Vector3 lo, Vector3 hi) {
    const Matrix4x4 world = doc.WorldMatrix(node);
    const Quaternion r = world.Rotation();
    const Vector3 s = world.LossyScale();
    // Parents' turns and scales count too, since this is the world matrix. The outer fabs accepts
    // w = -1, which is the same null rotation as w = 1.
    if (std::fabs(std::fabs(r.w) - 1) > 1e-6f || std::fabs(s.x - 1) > 1e-6f || std::fabs(s.y - 1) > 1e-6f ||
        std::fabs(s.z - 1) > 1e-6f)
        throw std::runtime_error("World colliders need an upright object: " + Path(node));
    // With no turn or scale, subtracting the position is enough: corners (1,0,0) and (3,2,4) on an
    // object at (2,0,0) give centre (0,1,2), size (2,2,4).
    Collider(node, (lo + hi) * 0.5f - world.Position(), hi - lo);
}

void SceneBuilder::Component(int node, const std::string& type, Json settings) {
    doc.Extras(node)["components"].push_back({{"type", type}, {"settings", std::move(settings)}});
}

std::string SceneBuilder::Path(int node) const {
    std::string p = doc.Node(node).name;
    // Climbs until a negative parent index marks the root, prepending each name.
    for (int n = doc.Node(node).parent; n >= 0; n = doc.Node(n).parent) p = doc.Node(n).name + "/" + p;
    return p;
}

}  // namespace assetgen
