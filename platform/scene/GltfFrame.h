#pragma once
// The one place where glTF's frame meets ours.
//
// glTF files are standard glTF 2.0: right-handed, y up, with front faces wound counter-clockwise.
// Our world is left-handed (x right, y up, z forward) and a front face is one whose vertices
// a, b, c give cross(b - a, c - a) pointing out of the face. The two frames are mirror images
// across the z = 0 plane: S = diag(1, 1, -1) carries either into the other. So a file is read
// and written with the same operations, each its own inverse:
//   points, normals, morph deltas   (x, y, z)       -> (x, y, -z)
//   tangents                        (x, y, z, w)    -> (x, y, -z, -w)   (the bitangent flips too)
//   rotations                       (x, y, z, w)    -> (-x, -y, z, w)
//   matrices (nodes, bind poses)    M               -> S M S
//   triangles                       (a, b, c)       -> (a, c, b)
//   texture coordinates             (u, v)          -> (u, 1 - v)       (glTF's v runs down the
//                                                                        image, ours up)
// Scale vectors are unchanged. Wider coordinate sets kept in our own attributes ("_TEXCOORD_n",
// three or four floats) and all extras are ours and carry our frame's values as they are. A glTF camera or spot light looks down its node's -z, which the
// mirror turns into our +z, so cameras and lights need nothing further.
#include <cstdint>
#include <span>

#include "platform/math/Matrix4x4.h"

namespace platform::gltf {

constexpr Vector3 MirrorPoint(Vector3 p) { return {p.x, p.y, -p.z}; }
constexpr Vector4 MirrorTangent(Vector4 t) { return {t.x, t.y, -t.z, -t.w}; }
constexpr Quaternion MirrorRotation(Quaternion q) { return {-q.x, -q.y, q.z, q.w}; }
constexpr float FlipV(float v) { return 1.0f - v; }
Matrix4x4 MirrorMatrix(const Matrix4x4& m);
// Reverses the winding of a triangle list in place (the count must be a multiple of three).
void MirrorTriangles(std::span<std::uint32_t> indices);

}  // namespace platform::gltf
