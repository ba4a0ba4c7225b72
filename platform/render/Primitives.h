#pragma once
// Simple meshes made in code.
#include <memory>

#include "platform/render/Mesh.h"

namespace platform {

class Primitives {
public:
    // A 1 x 1 square in the x-y plane around the origin, facing -z (toward a default camera
    // that looks along +z), with normals, tangents and texture coordinates 0..1.
    static std::unique_ptr<Mesh> Quad();
    // A box of that size around the origin: 24 vertices, each face with its own normals,
    // tangents and texture coordinates 0..1.
    static std::unique_ptr<Mesh> Box(Vector3 size = {1, 1, 1});
};

}  // namespace platform
