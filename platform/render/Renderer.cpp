#include "platform/render/Renderer.h"

#include <algorithm>

#include "platform/render/Enlisted.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace platform {

Renderer::~Renderer() { Enlist(this, registered, false); }
void Renderer::OnEnable() { Enlist(this, registered, true); }
void Renderer::OnDisable() { Enlist(this, registered, false); }
const std::vector<Renderer*>& Renderer::All() { return Enlisted<Renderer>(); }

Material* Renderer::SharedMaterial(int slot) const {
    return slot >= 0 && slot < MaterialCount() ? materials[slot].Get() : nullptr;
}

std::vector<Material*> Renderer::SharedMaterials() const {
    std::vector<Material*> out;
    for (const auto& m : materials) out.push_back(m.Get());
    return out;
}

void Renderer::SetSharedMaterial(Material* material) { materials.assign(1, Handle<Material>(material)); }

void Renderer::SetSharedMaterials(std::span<Material* const> list) {
    materials.clear();
    for (Material* m : list) materials.emplace_back(m);
}

void Renderer::SetSharedMaterial(int slot, Material* material) {
    if (slot < 0) return;
    if (slot >= MaterialCount()) materials.resize(slot + 1);
    materials[slot] = material;
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& b) {
    if (b.IsEmpty())
        block.reset();
    else
        block = b;
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& b, int slot) {
    if (slot < 0) return;
    if (slot >= static_cast<int>(slotBlocks.size())) slotBlocks.resize(slot + 1);
    if (b.IsEmpty())
        slotBlocks[slot].reset();
    else
        slotBlocks[slot] = b;
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& out) const {
    out = block ? *block : MaterialPropertyBlock{};
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& out, int slot) const {
    out = slot >= 0 && slot < static_cast<int>(slotBlocks.size()) && slotBlocks[slot]
              ? *slotBlocks[slot]
              : MaterialPropertyBlock{};
}

bool Renderer::HasPropertyBlock() const {
    if (block) return true;
    return std::any_of(slotBlocks.begin(), slotBlocks.end(), [](const auto& b) { return b.has_value(); });
}

const PropertySheet* Renderer::RendererSheet() const { return block ? &block->Sheet() : nullptr; }

const PropertySheet* Renderer::SlotSheet(int slot) const {
    return slot >= 0 && slot < static_cast<int>(slotBlocks.size()) && slotBlocks[slot]
               ? &slotBlocks[slot]->Sheet()
               : nullptr;
}

Matrix4x4 Renderer::DrawMatrix() const { return GetTransform().LocalToWorldMatrix(); }

bool Renderer::IsVisibleCandidate() const { return IsActiveAndEnabled() && !forceOff && DrawnMesh(); }

void Renderer::CopySettingsTo(Renderer& o) const {
    o.forceOff = forceOff;
    o.shadowCasting = shadowCasting;
    o.receiveShadows = receiveShadows;
    o.motionVectors = motionVectors;
    o.renderingLayers = renderingLayers;
    o.reflectionProbes = reflectionProbes;
    o.lightProbes = lightProbes;
    o.sortingOrder = sortingOrder;
    o.materials = materials;
    o.block = block;
    o.slotBlocks = slotBlocks;
}

void MeshFilter::CloneTo(SceneObject& target, const CloneMap&) const {
    target.AddComponent<MeshFilter>()->SetMesh(mesh.Get());
}

Bounds MeshRenderer::WorldBounds() const {
    const Mesh* m = DrawnMesh();
    if (!m) return Bounds(GetTransform().Position(), {});
    return m->GetBounds().Transformed(GetTransform().LocalToWorldMatrix());
}

const Mesh* MeshRenderer::DrawnMesh() const {
    const MeshFilter* f = Owner().GetComponent<MeshFilter>();
    return f ? f->GetMesh() : nullptr;
}

void MeshRenderer::CloneTo(SceneObject& target, const CloneMap&) const {
    CopySettingsTo(*target.AddComponent<MeshRenderer>());
}

}  // namespace platform
