#pragma once
// A mesh: vertex channels, index data in sub-meshes, bounds, blend shapes and the skinning data
// (bind poses and bone weights). The CPU copy is the truth; the device copy follows it on the
// next draw, in the mesh's vertex layout.
//
// Two ways to fill a mesh:
//  - by channel: SetVertices, SetNormals, SetTangents, SetColors, SetUVs (sets 0..7 of 2, 3 or 4
//    floats), SetBoneWeights, then SetTriangles / SetIndices per sub-mesh;
//  - raw: SetVertexBufferParams(count, layout) with an explicit layout (formats Float32,
//    Float16, UNorm8, SNorm8, ... over one or more streams), SetVertexBufferData with the bytes
//    of a stream (whole or a range: only that range is sent to the device), SetIndexBufferParams,
//    SetIndexBufferData and SetSubMesh.
// Both can be mixed: raw bytes are decoded into the channels, and channels are encoded into the
// layout when the device copy is made. A channel set without a place in an explicit layout is
// appended to it as Float32.
//
// Winding: a triangle whose corners run clockwise, seen from the side it faces, is front facing.
// Texture coordinates: v = 0 is the bottom row of a texture.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Geometry.h"
#include "platform/math/Matrix4x4.h"
#include "platform/render/GpuResource.h"

namespace platform {

enum class VertexAttribute {
    Position,
    Normal,
    Tangent,
    Color,
    TexCoord0,
    TexCoord1,
    TexCoord2,
    TexCoord3,
    TexCoord4,
    TexCoord5,
    TexCoord6,
    TexCoord7,
    BlendWeight,
    BlendIndices
};
inline constexpr int VertexAttributeCount = 14;
enum class VertexAttributeFormat {
    Float32,
    Float16,
    UNorm8,
    SNorm8,
    UNorm16,
    SNorm16,
    UInt8,
    UInt16,
    UInt32
};

struct VertexAttributeDescriptor {
    VertexAttribute attribute = VertexAttribute::Position;
    VertexAttributeFormat format = VertexAttributeFormat::Float32;
    int dimension = 3;  // 1..4
    int stream = 0;     // 0..3
};
// The byte size of one attribute of that format and dimension.
int AttributeSize(VertexAttributeFormat format, int dimension);

// A vertex layout held in place: at most one descriptor of each attribute, so it never asks the
// heap (a mesh's layout is read at every upload).
struct VertexLayoutList {
    std::array<VertexAttributeDescriptor, VertexAttributeCount> items{};
    int count = 0;
    const VertexAttributeDescriptor* begin() const { return items.data(); }
    const VertexAttributeDescriptor* end() const { return items.data() + count; }
    int size() const { return count; }
};

enum class IndexFormat { UInt16, UInt32 };
enum class MeshTopology { Triangles, Lines, LineStrip, Points };

struct SubMeshDescriptor {
    int indexStart = 0;
    int indexCount = 0;
    MeshTopology topology = MeshTopology::Triangles;
    int baseVertex = 0;   // added to every index of this sub-mesh
    Bounds bounds{};      // of the vertices it uses (mesh space)
    int firstVertex = 0;  // the range of vertices it uses, after baseVertex
    int vertexCount = 0;
};

// One blend shape frame's deltas, held for the vertices it moves alone: a vertex is moved when
// any of its deltas has a bit set (a delta of -0 counts). moved rises; vertices, and normals and
// tangents when the frame has them, hold that vertex's deltas at the same place.
struct BlendShapeDeltas {
    std::vector<std::uint32_t> moved;
    std::vector<Vector3> vertices, normals, tangents;
    bool hasNormals = false, hasTangents = false;
};

struct BoneWeight {
    std::array<int, 4> boneIndex{0, 0, 0, 0};
    std::array<float, 4> weight{0, 0, 0, 0};
    bool operator==(const BoneWeight&) const = default;
};

// Flags of the raw setters.
enum MeshUpdateFlags : unsigned {
    MeshUpdateDefault = 0,
    DontValidateIndices = 1,    // the caller promises every index is in range
    DontRecalculateBounds = 2,  // keep the bounds as they are
};

class Mesh final : public GpuResource {
public:
    Mesh();
    explicit Mesh(std::string name);
    ~Mesh() override;

    // A full copy (channels, layout, sub-meshes, blend shapes, skinning data; the blend shapes'
    // deltas are held once for both until either changes them). Throws
    // std::logic_error when this mesh is not readable.
    std::unique_ptr<Mesh> Copy() const;
    // Removes every vertex, index, sub-mesh and blend shape. keepVertexLayout keeps an explicit
    // layout for the next fill.
    void Clear(bool keepVertexLayout = true);

    // ---- Channels
    int VertexCount() const { return vertexCount; }
    // Sets the positions; the vertex count becomes their number. Other channels are cut or
    // padded to it. Throws std::invalid_argument when existing indices refer past the new count.
    void SetVertices(std::span<const Vector3> positions);
    void SetNormals(std::span<const Vector3> normals);
    void SetTangents(std::span<const Vector4> tangents);  // w: +1 or -1, the bitangent's sense
    void SetColors(std::span<const Color> colors);
    void SetColors32(std::span<const Color32> colors);  // stored as unsigned normalised bytes
    // Texture-coordinate set 0..7 of 2, 3 or 4 floats (dimension taken from the call).
    void SetUVs(int set, std::span<const Vector2> uvs);
    void SetUVs(int set, std::span<const Vector3> uvs);
    void SetUVs(int set, std::span<const Vector4> uvs);
    // Every channel setter other than SetVertices throws std::invalid_argument unless it gets
    // VertexCount() values (or none, which removes the channel).

    // The channels, the indices, the bone weights and the blend shapes' deltas are read from the
    // CPU copy: once it has been let go (UploadMeshData) reading them throws std::logic_error.
    // The counts, the layout, the sub-meshes, the bounds and the bind poses stay.
    const std::vector<Vector3>& Vertices() const { return Readable(positions); }
    const std::vector<Vector3>& Normals() const { return Readable(normals); }
    const std::vector<Vector4>& Tangents() const { return Readable(tangents); }
    const std::vector<Color>& Colors() const { return Readable(colors); }
    std::vector<Color32> Colors32() const;
    // A set padded to four floats; UVDimension tells how many the set has (0 when absent).
    const std::vector<Vector4>& UVs(int set) const { return Readable(uvs[CheckSet(set)]); }
    std::vector<Vector2> UVs2(int set) const;
    int UVDimension(int set) const { return uvDims[CheckSet(set)]; }
    bool HasAttribute(VertexAttribute attribute) const;

    // ---- Layout and raw vertex data
    // Sets the vertex count and an explicit layout; channels not in it are removed, the
    // others are kept (cut or padded to the count). Throws std::invalid_argument for a bad
    // descriptor (dimension, stream, a repeated attribute).
    void SetVertexBufferParams(int count, std::span<const VertexAttributeDescriptor> layout);
    // The layout the device copy uses (the explicit one, else Float32 channels in stream 0).
    VertexLayoutList VertexLayout() const;
    int StreamCount() const;
    int StreamStride(int stream) const;
    // Byte offset of an attribute within its stream's vertex, -1 when absent.
    int AttributeOffset(VertexAttribute attribute) const;
    // Writes count vertices of one stream from raw bytes in the layout, starting at vertex
    // meshStart; only that range is sent to the device. Throws std::invalid_argument when the
    // bytes are too few or the range leaves the mesh.
    void SetVertexBufferData(std::span<const std::uint8_t> bytes, int meshStart, int count, int stream = 0,
                             unsigned flags = MeshUpdateDefault);
    // The bytes of one stream in the layout, for vertices first..first+count-1; the second form
    // writes them into out (its storage kept for the next call).
    std::vector<std::uint8_t> EncodeStream(int stream, int first, int count) const;
    void EncodeStream(int stream, int first, int count, std::vector<std::uint8_t>& out) const;

    // ---- Indices and sub-meshes
    IndexFormat GetIndexFormat() const { return indexFormat; }
    // Changing to 16 bits throws std::invalid_argument when an index is above 65535.
    void SetIndexFormat(IndexFormat format);
    void SetIndexBufferParams(int count, IndexFormat format);
    // Raw indices (2 or 4 bytes each in the index format) written at index meshStart.
    void SetIndexBufferData(std::span<const std::uint8_t> bytes, int meshStart, int count,
                            unsigned flags = MeshUpdateDefault);
    void SetIndexBufferData(std::span<const std::uint32_t> indices, int meshStart,
                            unsigned flags = MeshUpdateDefault);
    int IndexCount() const { return static_cast<int>(indices.size()); }
    const std::vector<std::uint32_t>& IndexData() const { return Readable(indices); }

    int SubMeshCount() const { return static_cast<int>(subMeshes.size()); }
    // Grows with empty sub-meshes or drops the last ones (their indices stay in the buffer).
    void SetSubMeshCount(int count);
    // Describes a sub-mesh over the index buffer; computes its vertex range and bounds (and the
    // mesh's bounds) unless the flags say not to. Throws std::invalid_argument when the range
    // leaves the index buffer or an index leaves the vertices.
    void SetSubMesh(int index, const SubMeshDescriptor& desc, unsigned flags = MeshUpdateDefault);
    const SubMeshDescriptor& GetSubMesh(int index) const;
    // Replaces a sub-mesh's indices (appending them to the index buffer layout in sub-mesh
    // order); the sub-mesh count grows to include it. Indices must refer to existing vertices
    // (after baseVertex); throws std::invalid_argument otherwise. A 16-bit mesh switches to
    // 32-bit indices when an index needs it.
    void SetTriangles(std::span<const int> triangles, int subMesh = 0, bool calculateBounds = true,
                      int baseVertex = 0);
    void SetIndices(std::span<const int> indices, MeshTopology topology, int subMesh = 0,
                    bool calculateBounds = true, int baseVertex = 0);
    // The indices of a sub-mesh, without baseVertex.
    std::vector<int> GetIndices(int subMesh) const;
    std::vector<int> GetTriangles(int subMesh) const { return GetIndices(subMesh); }
    MeshTopology GetTopology(int subMesh) const { return GetSubMesh(subMesh).topology; }

    // ---- Bounds
    const Bounds& GetBounds() const { return bounds; }
    // Fixes the bounds (until the next call that recalculates them).
    void SetBounds(const Bounds& b) { bounds = b; }
    void RecalculateBounds();
    // Smooth normals from the triangles of every triangle sub-mesh (area weighted).
    void RecalculateNormals();
    // Tangents from the normals and texture-coordinate set 0.
    void RecalculateTangents();

    // ---- Device copy
    // Marks the mesh as rewritten often (the device keeps it in memory suited to that).
    void MarkDynamic() { dynamic = true; }
    bool IsDynamic() const { return dynamic; }
    // Sends the mesh to the device now; with markNoLongerReadable the CPU copy is freed and
    // the mesh can no longer be read or changed (setters then throw std::logic_error).
    void UploadMeshData(bool markNoLongerReadable);
    bool IsReadable() const { return readable; }
    // Whether the CPU copy goes as soon as the device holds the mesh, at its first upload (as
    // UploadMeshData(true) lets it go). Only for a mesh that is read and changed no more once it
    // has been drawn.
    bool ReleasesAfterUpload() const { return releaseAfterUpload; }
    void SetReleaseAfterUpload(bool release) { releaseAfterUpload = release; }
    // Lets the CPU copy go without a device copy, for a mesh that nothing draws or reads any
    // more; drawing it afterwards throws std::logic_error.
    void DiscardCpuCopy();
    bool IsDiscarded() const { return discarded; }

    // ---- Blend shapes
    // Adds a frame to the named shape (a new shape when the name is new). Deltas are per vertex
    // (VertexCount() values each; normals and tangents may be empty). Frame weights of a shape
    // must rise; throws std::invalid_argument otherwise or for wrong counts.
    void AddBlendShapeFrame(std::string_view shapeName, float frameWeight,
                            std::span<const Vector3> deltaVertices,
                            std::span<const Vector3> deltaNormals = {},
                            std::span<const Vector3> deltaTangents = {});
    int BlendShapeCount() const { return static_cast<int>(shapes.size()); }
    // -1 when there is no shape of that exact name.
    int GetBlendShapeIndex(std::string_view shapeName) const;
    const std::string& GetBlendShapeName(int shape) const;
    int GetBlendShapeFrameCount(int shape) const;
    float GetBlendShapeFrameWeight(int shape, int frame) const;
    // A frame's deltas for every vertex (zero where it moves none; normals and tangents zero
    // when the frame has none).
    void GetBlendShapeFrameVertices(int shape, int frame, std::vector<Vector3>* deltaVertices,
                                    std::vector<Vector3>* deltaNormals,
                                    std::vector<Vector3>* deltaTangents) const;
    void ClearBlendShapes();

    // ---- Skinning
    // One bind pose per bone: the bone's world-to-local matrix times the mesh's local-to-world
    // matrix at binding time.
    void SetBindposes(std::span<const Matrix4x4> poses);
    const std::vector<Matrix4x4>& Bindposes() const { return bindposes; }
    // Up to four bones per vertex; weights should add up to 1.
    void SetBoneWeights(std::span<const BoneWeight> weights);
    const std::vector<BoneWeight>& BoneWeights() const { return Readable(boneWeights); }

    // ---- For backends
    std::uint64_t LayoutVersion() const { return layoutVersion; }
    std::uint64_t IndexVersion() const { return indexVersion; }
    // The vertex range changed since the last MarkUploaded (count 0: nothing).
    int DirtyFirst() const { return dirtyFirst; }
    int DirtyCount() const { return dirtyLast > dirtyFirst ? dirtyLast - dirtyFirst : 0; }
    void MarkUploaded() { dirtyFirst = dirtyLast = 0; }
    // The device holds the whole mesh: the CPU copy goes when the mesh releases after upload.
    void MarkHeld() {
        if (releaseAfterUpload && readable) LetCpuCopyGo();
    }
    // The largest index + baseVertex of a sub-mesh (-1 when empty), for safe drawing.
    int MaxVertexOf(int subMesh) const;

private:
    struct BlendFrame {
        float weight = 100;
        // Shared by the copies of this mesh (they deform alike); replaced, never changed in place.
        std::shared_ptr<const BlendShapeDeltas> deltas;
    };
    struct BlendShape {
        std::string name;
        std::vector<BlendFrame> frames;
    };

    static int CheckSet(int set);
    void RequireReadable() const;
    void LetCpuCopyGo();
    template <class T>
    const T& Readable(const T& held) const {
        if (!readable) RequireReadable();
        return held;
    }
    void ResizeChannels(int count);
    template <class T>
    void CheckCount(std::span<const T> values, const char* channel) const;
    void MarkVertices(int first, int count);
    void LayoutChanged();
    void ValidateSubMesh(const SubMeshDescriptor& d) const;
    void UpdateSubMeshRange(SubMeshDescriptor& d, bool bounds) const;
    void RebuildIndexBufferFrom(int subMesh, std::span<const int> values, MeshTopology topology,
                                int baseVertex, bool calculateBounds);
    void DecodeStream(std::span<const std::uint8_t> bytes, int meshStart, int count, int stream);
    // Cuts or pads every blend shape frame's deltas to count vertices.
    void ResizeBlendShapes(int count);

    int vertexCount = 0;
    std::vector<Vector3> positions, normals;
    std::vector<Vector3> normalSum;          // RecalculateNormals' working sums
    std::vector<std::uint8_t> normalTouched;  // per vertex, as of touchedVersion and touchedCount
    std::uint64_t touchedVersion = 0;
    int touchedCount = -1;
    bool touchedInRange = false;  // every triangle's indices name vertices of the mesh
    std::vector<Vector4> tangents;
    std::vector<Color> colors;
    bool colorsAre8Bit = false;
    std::array<std::vector<Vector4>, 8> uvs;
    std::array<int, 8> uvDims{};
    std::vector<BoneWeight> boneWeights;
    std::vector<Matrix4x4> bindposes;
    std::vector<VertexAttributeDescriptor> explicitLayout;  // empty: the default layout

    IndexFormat indexFormat = IndexFormat::UInt16;
    std::vector<std::uint32_t> indices;
    std::vector<SubMeshDescriptor> subMeshes;
    std::vector<int> subMeshMax;  // largest index + baseVertex per sub-mesh
    // The vertices each sub-mesh uses, as of the index version usedVersion, for RecalculateBounds:
    // every vertex of its range (dense), else the list of them, each once.
    struct UsedVertices {
        bool dense = false;
        std::vector<std::uint32_t> list;
    };
    std::vector<UsedVertices> subMeshUse;
    std::uint64_t usedVersion = 0;
    Bounds bounds{};
    std::vector<BlendShape> shapes;

    bool dynamic = false;
    bool readable = true;
    bool releaseAfterUpload = false;
    bool discarded = false;
    VertexLayoutList heldLayout;  // the device copy's layout, once the CPU copy has gone
    std::uint64_t layoutVersion = 1;
    std::uint64_t indexVersion = 1;
    int dirtyFirst = 0, dirtyLast = 0;

public:
    // Blend shape frames for the deformation code (read only; indices unchecked): the moved
    // vertices are below VertexCount().
    float FrameWeight(int shape, int frame) const { return shapes[shape].frames[frame].weight; }
    const BlendShapeDeltas& FrameDeltas(int shape, int frame) const {
        return Readable(*shapes[shape].frames[frame].deltas);
    }
};

}  // namespace platform
