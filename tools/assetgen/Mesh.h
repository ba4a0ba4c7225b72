#pragma once
// The generator's meshes: every vertex channel the game reads, sub-meshes by material name, blend
// shapes by name and skin weights, all in our own frame (left-handed, y up, z forward; a front
// face has cross(b - a, c - a) pointing out of it). The glTF writer mirrors them on the way out.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"

namespace assetgen {

using platform::Color;
using platform::Color32;
using platform::Matrix4x4;
using platform::Quaternion;
using platform::Vector2;
using platform::Vector3;
using platform::Vector4;

constexpr float Pi = 3.14159265358979f;

struct BlendShape {
    std::string name;
    std::vector<Vector3> positions;  // deltas at weight 100, one per vertex
    std::vector<Vector3> normals;    // empty: no normal deltas
};

struct SubMesh {
    std::string material;
    std::vector<std::uint32_t> indices;  // triangle list
};

struct Mesh {
    std::string name;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector4> tangents;                 // empty, or one per vertex
    std::array<std::vector<Vector4>, 4> uv;        // texture coordinate sets 0..3
    std::array<int, 4> uvComponents{2, 0, 0, 0};   // 0: set absent; 2..4 components written
    std::vector<Color32> colors;                   // empty, or one per vertex
    std::vector<std::array<std::uint16_t, 4>> joints;
    std::vector<Vector4> weights;
    std::vector<SubMesh> subMeshes;
    std::vector<BlendShape> shapes;

    std::size_t VertexCount() const { return positions.size(); }
    int SubMeshIndex(const std::string& material) const;
    // Appends a blend shape built from a function of each vertex's index and rest position,
    // returning its position delta; normal deltas follow from re-deriving normals when asked.
    void AddShape(const std::string& shapeName, const std::function<Vector3(std::size_t, Vector3)>& delta,
                  bool withNormals = true);
    // Normals recomputed from the triangles (area weighted), for meshes made point by point.
    std::vector<Vector3> ComputeNormals(const std::vector<Vector3>& at) const;
    // Tangents for uv set 0 (w = handedness), so normal-mapped shaders have a frame.
    void ComputeTangents();
    // Every vertex moved by m (normals by its rotation and scale).
    void Transform(const Matrix4x4& m);
    void Append(const Mesh& other);
};

// Builds meshes piece by piece. Every piece goes into the sub-mesh of the current material and
// takes a placement matrix; texture coordinates are metres times the current uv scale.
class MeshBuilder {
public:
    explicit MeshBuilder(std::string name);

    MeshBuilder& Material(const std::string& name);
    MeshBuilder& UvScale(float perMetre) { uvScale = perMetre; return *this; }
    MeshBuilder& VertexColor(Color32 c) { color = c; useColor = true; return *this; }

    std::uint32_t Vertex(Vector3 p, Vector3 n, Vector2 uv);
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    // Two triangles (a, b, c) and (a, c, d); cross(b - a, c - a) is the outward normal.
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);

    // A box centred on the placement's origin; bevel rounds its edges with `bevelSteps` steps.
    void Box(const Matrix4x4& at, Vector3 size, float bevel = 0, int bevelSteps = 2);
    // A box between two corners (world-aligned within the placement).
    void BoxBetween(const Matrix4x4& at, Vector3 lo, Vector3 hi, float bevel = 0, int bevelSteps = 2);
    // A cylinder along +y from y = 0 to height.
    void Cylinder(const Matrix4x4& at, float radius, float height, int segments, bool capTop = true,
                  bool capBottom = true);
    // A surface of revolution about +y through profile points (radius, height), in order from
    // the first to the last; caps close a profile that starts or ends off the axis.
    void Lathe(const Matrix4x4& at, const std::vector<Vector2>& profile, int segments, bool smooth = true);
    // An ellipsoid with radii r.
    void Ellipsoid(const Matrix4x4& at, Vector3 radii, int segments, int rings);
    // A grid surface p(u, v), u and v in 0..1, with nu by nv quads; normals from the surface.
    void Surface(const Matrix4x4& at, int nu, int nv, const std::function<Vector3(float, float)>& p,
                 bool doubleSided = false);
    // A tube of radius r along a polyline.
    void Tube(const Matrix4x4& at, const std::vector<Vector3>& path, float radius, int segments, bool caps = true);
    // A flat rectangle in the placement's xz plane facing +y, centred, size (x, z).
    void Plane(const Matrix4x4& at, Vector2 size);

    Mesh& Peek() { return mesh; }
    Mesh Build();

private:
    Mesh mesh;
    int current = -1;
    float uvScale = 1;
    Color32 color{255, 255, 255, 255};
    bool useColor = false;
};

Matrix4x4 At(Vector3 position, Quaternion rotation = Quaternion::Identity(), Vector3 scale = {1, 1, 1});
Matrix4x4 AtEuler(Vector3 position, Vector3 eulerDeg);

}  // namespace assetgen
