#pragma once
// A renderer that deforms its mesh by blend shapes and bones before drawing.
//
// Blend shapes: a weight per shape of the mesh, 0..100 (a shape's frames are blended by their
// frame weights; below the first frame the first is scaled, beyond the last the last is used).
// Bones: transforms in the order of the mesh's bind poses; vertex i moves by the sum over its
// bone weights of weight x bone.LocalToWorld x bindpose. A missing (destroyed) bone leaves its
// share of the vertex in the bind pose. The result is in the renderer's own space and is drawn
// with its transform. Cloning an object tree with Scene::Instantiate maps bones and the root bone
// into the copy.
#include <memory>
#include <span>
#include <vector>

#include "platform/core/Transform.h"
#include "platform/render/Renderer.h"

namespace platform {

class SkinnedMeshRenderer final : public Renderer {
public:
    SkinnedMeshRenderer();
    ~SkinnedMeshRenderer() override;

    Mesh* SharedMesh() const { return mesh.Get(); }
    void SetSharedMesh(Mesh* value);

    // Bone transforms, one per bind pose (not owned).
    std::vector<Transform*> Bones() const;
    void SetBones(std::span<Transform* const> bones);
    Transform* RootBone() const { return rootBone.Get(); }
    void SetRootBone(Transform* bone) { rootBone = bone; }

    // Blend shape weights by shape index (0..100); indices outside the mesh's shapes are ignored.
    float GetBlendShapeWeight(int shape) const;
    void SetBlendShapeWeight(int shape, float weight);

    // The bounds in the space of the root bone (or of this object without one), used to cull.
    Bounds LocalBounds() const { return localBounds; }
    void SetLocalBounds(const Bounds& b) {
        localBounds = b;
        hasLocalBounds = true;
    }
    // Deform every frame even when no camera sees it (bounds then follow the deformed mesh).
    bool UpdateWhenOffscreen() const { return updateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool value) { updateWhenOffscreen = value; }

    // Writes the mesh in its current pose into out (positions, normals, tangents deformed; the
    // other channels, sub-meshes and indices copied). Without useScale the renderer's own scale
    // is taken out of the result. Throws std::logic_error when the mesh is not readable.
    void BakeMesh(Mesh& out, bool useScale = false) const;
    // The positions BakeMesh writes (the same values), alone, into out.
    void BakePositions(std::vector<Vector3>& out, bool useScale = false) const;

    Bounds WorldBounds() const override;
    const Mesh* DrawnMesh() const override;
    void PrepareForDraw() override;
    bool PrepareBeforeCulling() const override;
    void CloneTo(SceneObject& target, const CloneMap& map) const override;

private:
    bool NeedsDeformation() const;
    // The skin matrices into the renderer's space (scaled or not).
    void SkinMatrices(std::vector<Matrix4x4>& out, bool useScale) const;
    // What BakeMesh and BakePositions share: the source's points (and, unless positionsOnly, its
    // normals and tangents) as drawn now; null, with nothing written, when there is no mesh.
    const Mesh* Bake(std::vector<Vector3>& pos, std::vector<Vector3>& nrm, std::vector<Vector4>& tan,
                     bool useScale, bool positionsOnly) const;
    // Deforms the positions and, unless positionsOnly (which leaves them empty), the normals and
    // tangents; the positions come out the same either way.
    void Deform(const Mesh& source, const std::vector<Matrix4x4>& skin, std::vector<Vector3>& pos,
                std::vector<Vector3>& nrm, std::vector<Vector4>& tan, bool positionsOnly = false) const;

    // The source's vertices with a -0 in their position, normal or tangent (a shape's zero
    // delta makes it +0), found once for each version of the source.
    const std::vector<int>& SignedZeros(const Mesh& source) const;

    Handle<Mesh> mesh;
    std::vector<Handle<Transform>> bones;
    Handle<Transform> rootBone;
    std::vector<float> weights;
    Bounds localBounds{};
    bool hasLocalBounds = false;
    bool updateWhenOffscreen = false;

    // The deformed copy drawn in place of the mesh, and what it was made from.
    std::unique_ptr<Mesh> deformed;
    std::uint64_t deformedFrom = 0;  // the source mesh's version
    std::vector<Matrix4x4> lastSkin;
    std::vector<float> lastWeights;
    std::vector<Vector3> scratchPositions, scratchNormals;
    std::vector<Vector4> scratchTangents;
    mutable std::vector<int> signedZeros;
    mutable const Mesh* signedZerosMesh = nullptr;
    mutable std::uint64_t signedZerosOf = 0;
};

}  // namespace platform
