#pragma once
// Renderers: components that draw a mesh with materials, one material per sub-mesh (slot).
// A MeshRenderer draws the mesh of the MeshFilter on the same object; a SkinnedMeshRenderer
// (SkinnedMeshRenderer.h) carries its own mesh and bones; a LineRenderer (LineRenderer.h)
// builds a camera-facing strip.
//
//   auto* filter = object->AddComponent<MeshFilter>();
//   filter->SetMesh(mesh);                       // not owned
//   auto* renderer = object->AddComponent<MeshRenderer>();
//   renderer->SetSharedMaterial(material);       // not owned
//
// Meshes and materials are referred to by handles: a destroyed one simply draws nothing.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Geometry.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Properties.h"

namespace platform {

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };
enum class MotionVectorMode { Camera, Object, ForceNoMotion };
enum class ProbeUsage { Off, BlendProbes, Simple };

class Renderer : public Component {
public:
    ~Renderer() override;

    void OnEnable() override;
    void OnDisable() override;

    // Drawn nowhere while set, though enabled.
    bool ForceRenderingOff() const { return forceOff; }
    void SetForceRenderingOff(bool value) { forceOff = value; }
    ShadowCastingMode ShadowCasting() const { return shadowCasting; }
    void SetShadowCasting(ShadowCastingMode mode) { shadowCasting = mode; }
    bool ReceiveShadows() const { return receiveShadows; }
    void SetReceiveShadows(bool value) { receiveShadows = value; }
    MotionVectorMode MotionVectors() const { return motionVectors; }
    void SetMotionVectors(MotionVectorMode mode) { motionVectors = mode; }
    // Lights affect this renderer only when their rendering layers share a bit with these.
    std::uint32_t RenderingLayerMask() const { return renderingLayers; }
    void SetRenderingLayerMask(std::uint32_t mask) { renderingLayers = mask; }
    ProbeUsage ReflectionProbeUsage() const { return reflectionProbes; }
    void SetReflectionProbeUsage(ProbeUsage usage) { reflectionProbes = usage; }
    ProbeUsage LightProbeUsage() const { return lightProbes; }
    void SetLightProbeUsage(ProbeUsage usage) { lightProbes = usage; }
    // Sorting among transparent renderers of one queue (higher draws later).
    int SortingOrder() const { return sortingOrder; }
    void SetSortingOrder(int order) { sortingOrder = order; }

    // Materials by slot (sub-mesh index). A slot past the sub-meshes draws the last sub-mesh
    // again; a sub-mesh without a slot is not drawn.
    int MaterialCount() const { return static_cast<int>(materials.size()); }
    Material* SharedMaterial(int slot = 0) const;
    std::vector<Material*> SharedMaterials() const;
    void SetSharedMaterial(Material* material);
    void SetSharedMaterials(std::span<Material* const> list);
    void SetSharedMaterial(int slot, Material* material);

    // Property blocks: per renderer, and per slot (a slot block wins over the renderer's).
    // An empty block removes it.
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    void SetPropertyBlock(const MaterialPropertyBlock& block, int slot);
    // Copies the block (an empty one when none is set).
    void GetPropertyBlock(MaterialPropertyBlock& out) const;
    void GetPropertyBlock(MaterialPropertyBlock& out, int slot) const;
    bool HasPropertyBlock() const;
    const PropertySheet* RendererSheet() const;
    const PropertySheet* SlotSheet(int slot) const;

    // The world-space box the renderer draws within.
    virtual Bounds WorldBounds() const = 0;
    // The mesh drawn now (a skinned renderer's deformed copy), or nullptr.
    virtual const Mesh* DrawnMesh() const = 0;
    // The matrix the drawn mesh is placed with.
    virtual Matrix4x4 DrawMatrix() const;
    // Whether it can be drawn at all now: enabled, active, not forced off, with a mesh.
    bool IsVisibleCandidate() const;
    // Called before it is drawn (skinning); cheap when nothing changed.
    virtual void PrepareForDraw() {}
    // Whether its bounds are known only after PrepareForDraw (so it is prepared before culling).
    virtual bool PrepareBeforeCulling() const { return false; }
    // Called for every camera that draws it, with the camera's position (camera-facing strips).
    virtual void PrepareForView(Vector3 viewer) {}

    // Every enabled renderer of the running scene, in the order they were enabled.
    static const std::vector<Renderer*>& All();

protected:
    void CopySettingsTo(Renderer& other) const;

private:
    bool forceOff = false;
    ShadowCastingMode shadowCasting = ShadowCastingMode::On;
    bool receiveShadows = true;
    MotionVectorMode motionVectors = MotionVectorMode::Camera;
    std::uint32_t renderingLayers = 1;
    ProbeUsage reflectionProbes = ProbeUsage::BlendProbes;
    ProbeUsage lightProbes = ProbeUsage::BlendProbes;
    int sortingOrder = 0;
    std::vector<Handle<Material>> materials;
    std::optional<MaterialPropertyBlock> block;
    std::vector<std::optional<MaterialPropertyBlock>> slotBlocks;
    bool registered = false;
};

// Holds the mesh a MeshRenderer beside it draws (not owned).
class MeshFilter final : public Component {
public:
    Mesh* GetMesh() const { return mesh.Get(); }
    void SetMesh(Mesh* value) { mesh = value; }
    void CloneTo(SceneObject& target, const CloneMap& map) const override;

private:
    Handle<Mesh> mesh;
};

class MeshRenderer final : public Renderer {
public:
    Bounds WorldBounds() const override;
    const Mesh* DrawnMesh() const override;
    void CloneTo(SceneObject& target, const CloneMap& map) const override;
};

}  // namespace platform
