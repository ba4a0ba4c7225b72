#include "platform/render/SkinnedMeshRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace platform {

namespace {
bool NegativeZero(const Vector3& v) {
    constexpr std::uint32_t sign = 0x80000000u;
    return std::bit_cast<std::uint32_t>(v.x) == sign || std::bit_cast<std::uint32_t>(v.y) == sign ||
           std::bit_cast<std::uint32_t>(v.z) == sign;
}
}  // namespace

SkinnedMeshRenderer::SkinnedMeshRenderer() = default;
SkinnedMeshRenderer::~SkinnedMeshRenderer() = default;

void SkinnedMeshRenderer::SetSharedMesh(Mesh* value) {
    mesh = value;
    deformed.reset();
    deformedFrom = 0;
    signedZerosMesh = nullptr;
}

std::vector<Transform*> SkinnedMeshRenderer::Bones() const {
    std::vector<Transform*> out;
    for (const auto& b : bones) out.push_back(b.Get());
    return out;
}

void SkinnedMeshRenderer::SetBones(std::span<Transform* const> list) {
    bones.clear();
    for (Transform* t : list) bones.emplace_back(t);
    lastSkin.clear();
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int shape) const {
    return shape >= 0 && shape < static_cast<int>(weights.size()) ? weights[shape] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int shape, float weight) {
    const Mesh* m = mesh.Get();
    if (shape < 0 || !m || shape >= m->BlendShapeCount()) return;
    if (shape >= static_cast<int>(weights.size())) weights.resize(shape + 1, 0.0f);
    weights[shape] = weight;
}

bool SkinnedMeshRenderer::NeedsDeformation() const {
    const Mesh* m = mesh.Get();
    if (!m || !m->IsReadable()) return false;
    for (std::size_t i = 0; i < weights.size() && static_cast<int>(i) < m->BlendShapeCount(); ++i)
        if (weights[i] > 0) return true;
    return !bones.empty() && !m->BoneWeights().empty() && !m->Bindposes().empty();
}

void SkinnedMeshRenderer::SkinMatrices(std::vector<Matrix4x4>& out, bool useScale) const {
    out.clear();
    const Mesh* m = mesh.Get();
    if (!m || bones.empty() || m->BoneWeights().empty()) return;
    const Transform& self = GetTransform();
    const Matrix4x4 toSelf = useScale
                                 ? self.WorldToLocalMatrix()
                                 : Matrix4x4::TRS(self.Position(), self.Rotation(), Vector3::One()).Inverse();
    // A missing bone keeps the vertex where the mesh has it.
    const Matrix4x4 rest = toSelf * self.LocalToWorldMatrix();
    const auto& poses = m->Bindposes();
    out.resize(poses.size());
    for (std::size_t i = 0; i < poses.size(); ++i) {
        const Transform* bone = i < bones.size() ? bones[i].Get() : nullptr;
        out[i] = bone ? toSelf * bone->LocalToWorldMatrix() * poses[i] : rest;
    }
}

void SkinnedMeshRenderer::Deform(const Mesh& source, const std::vector<Matrix4x4>& skin,
                                 std::vector<Vector3>& pos, std::vector<Vector3>& nrm,
                                 std::vector<Vector4>& tan, bool positionsOnly) const {
    pos = source.Vertices();
    if (positionsOnly) {
        nrm.clear();
        tan.clear();
    } else {
        nrm = source.Normals();
        tan = source.Tangents();
    }
    const int n = source.VertexCount();

    // Blend shapes, on the mesh as it is bound.
    for (int s = 0; s < source.BlendShapeCount() && s < static_cast<int>(weights.size()); ++s) {
        const float w = weights[s];
        if (w <= 0) continue;
        const int frames = source.GetBlendShapeFrameCount(s);
        if (frames == 0) continue;
        auto apply = [&](int frame, float k) {
            if (k == 0) return;
            const BlendShapeDeltas& d = source.FrameDeltas(s, frame);
            const std::uint32_t* moved = d.moved.data();
            const std::size_t count = d.moved.size();
            const bool normals = !nrm.empty() && d.hasNormals, tangents = !tan.empty() && d.hasTangents;
            for (std::size_t i = 0; i < count; ++i) pos[moved[i]] += d.vertices[i] * k;
            if (normals)
                for (std::size_t i = 0; i < count; ++i) nrm[moved[i]] += d.normals[i] * k;
            if (tangents)
                for (std::size_t i = 0; i < count; ++i) {
                    Vector4& t = tan[moved[i]];
                    t.x += d.tangents[i].x * k;
                    t.y += d.tangents[i].y * k;
                    t.z += d.tangents[i].z * k;
                }
            // A vertex the frame leaves in place still takes its zero delta where that tells:
            // -0 plus a zero delta is +0, anything else stays as it is.
            for (const int v : SignedZeros(source)) {
                const bool negative = NegativeZero(pos[v]) || (normals && NegativeZero(nrm[v])) ||
                                      (tangents && NegativeZero(tan[v].XYZ()));
                if (!negative || std::binary_search(d.moved.begin(), d.moved.end(), static_cast<std::uint32_t>(v)))
                    continue;
                const Vector3 none{};
                pos[v] += none * k;
                if (normals) nrm[v] += none * k;
                if (tangents) {
                    tan[v].x += none.x * k;
                    tan[v].y += none.y * k;
                    tan[v].z += none.z * k;
                }
            }
        };
        const float first = source.FrameWeight(s, 0);
        if (w <= first || frames == 1) {
            apply(0, first > 0 ? std::min(w, first) / first : 1.0f);
            continue;
        }
        const float last = source.FrameWeight(s, frames - 1);
        if (w >= last) {
            apply(frames - 1, 1.0f);
            continue;
        }
        for (int f = 0; f + 1 < frames; ++f) {
            const float a = source.FrameWeight(s, f), b = source.FrameWeight(s, f + 1);
            if (w >= a && w <= b) {
                const float t = (w - a) / (b - a);
                apply(f, 1 - t);
                apply(f + 1, t);
                break;
            }
        }
    }
    if (!nrm.empty() && source.BlendShapeCount() > 0)
        for (Vector3& v : nrm) v = v.Normalized();

    // Bones.
    if (skin.empty()) return;
    const auto& bw = source.BoneWeights();
    const int bones = static_cast<int>(skin.size());
    for (int v = 0; v < n && v < static_cast<int>(bw.size()); ++v) {
        Vector3 p{}, q{}, t{};
        float total = 0;
        for (int k = 0; k < 4; ++k) {
            const float w = bw[v].weight[k];
            const int b = bw[v].boneIndex[k];
            if (w <= 0 || b >= bones) continue;
            const Matrix4x4& m = skin[b];
            p += m.MultiplyPoint3x4(pos[v]) * w;
            if (!nrm.empty()) q += m.MultiplyVector(nrm[v]) * w;
            if (!tan.empty()) t += m.MultiplyVector(tan[v].XYZ()) * w;
            total += w;
        }
        if (total <= 1e-6f) continue;  // no bone holds it: it stays as the mesh has it
        pos[v] = p / total;
        if (!nrm.empty()) nrm[v] = q.Normalized();
        if (!tan.empty()) tan[v] = {t.Normalized(), tan[v].w};
    }
}

const std::vector<int>& SkinnedMeshRenderer::SignedZeros(const Mesh& source) const {
    if (signedZerosMesh == &source && signedZerosOf == source.Version()) return signedZeros;
    signedZeros.clear();
    const auto& p = source.Vertices();
    const auto& q = source.Normals();
    const auto& t = source.Tangents();
    for (int v = 0; v < source.VertexCount(); ++v)
        if (NegativeZero(p[v]) || (!q.empty() && NegativeZero(q[v])) || (!t.empty() && NegativeZero(t[v].XYZ())))
            signedZeros.push_back(v);
    signedZerosMesh = &source;
    signedZerosOf = source.Version();
    return signedZeros;
}

void SkinnedMeshRenderer::PrepareForDraw() {
    Mesh* source = mesh.Get();
    if (!source || !NeedsDeformation()) {
        deformed.reset();
        return;
    }
    std::vector<Matrix4x4> skin;
    SkinMatrices(skin, true);
    std::vector<float> active(
        weights.begin(), weights.begin() + std::min<std::size_t>(weights.size(), source->BlendShapeCount()));
    if (deformed && deformedFrom == source->Version() && skin == lastSkin && active == lastWeights) return;
    if (!deformed || deformedFrom != source->Version()) {
        deformed = source->Copy();
        // Drawn as it is: it needs neither the shapes nor the bones its source is deformed by.
        deformed->ClearBlendShapes();
        deformed->SetBoneWeights({});
        deformed->SetBindposes({});
        deformed->SetName(source->GetName() + " (deformed)");
        deformed->MarkDynamic();
        deformedFrom = source->Version();
    }
    Deform(*source, skin, scratchPositions, scratchNormals, scratchTangents);
    deformed->SetVertices(scratchPositions);
    if (!scratchNormals.empty()) deformed->SetNormals(scratchNormals);
    if (!scratchTangents.empty()) deformed->SetTangents(scratchTangents);
    lastSkin = std::move(skin);
    lastWeights = std::move(active);
}

const Mesh* SkinnedMeshRenderer::DrawnMesh() const {
    if (deformed && NeedsDeformation()) return deformed.get();
    return mesh.Get();
}

bool SkinnedMeshRenderer::PrepareBeforeCulling() const { return updateWhenOffscreen || !hasLocalBounds; }

Bounds SkinnedMeshRenderer::WorldBounds() const {
    const Transform& self = GetTransform();
    if (!updateWhenOffscreen && hasLocalBounds) {
        const Transform* root = rootBone.Get();
        return localBounds.Transformed((root ? *root : self).LocalToWorldMatrix());
    }
    const Mesh* m = DrawnMesh();
    if (!m) return Bounds(self.Position(), {});
    return m->GetBounds().Transformed(self.LocalToWorldMatrix());
}

void SkinnedMeshRenderer::BakePositions(std::vector<Vector3>& out, bool useScale) const {
    std::vector<Vector3> nrm;
    std::vector<Vector4> tan;
    if (!Bake(out, nrm, tan, useScale, true)) out.clear();
}

const Mesh* SkinnedMeshRenderer::Bake(std::vector<Vector3>& pos, std::vector<Vector3>& nrm,
                                      std::vector<Vector4>& tan, bool useScale, bool positionsOnly) const {
    const Mesh* source = mesh.Get();
    if (!source) return nullptr;
    if (!source->IsReadable())
        throw std::logic_error("The mesh \"" + source->GetName() + "\" is not readable");
    std::vector<Matrix4x4> skin;
    SkinMatrices(skin, useScale);
    Deform(*source, skin, pos, nrm, tan, positionsOnly);
    if (skin.empty() && !useScale) {
        // Without bones the mesh is in this object's space; take its scale out too.
        const Vector3 s = GetTransform().LossyScale();
        for (Vector3& p : pos) p = Vector3::Scale(p, s);
    }
    return source;
}

void SkinnedMeshRenderer::BakeMesh(Mesh& out, bool useScale) const {
    std::vector<Vector3> pos, nrm;
    std::vector<Vector4> tan;
    const Mesh* source = Bake(pos, nrm, tan, useScale, false);
    out.Clear(false);
    if (!source) return;
    out.SetVertices(pos);
    out.SetNormals(nrm);
    out.SetTangents(tan);
    out.SetColors(source->Colors());
    for (int set = 0; set < 8; ++set) {
        const int dim = source->UVDimension(set);
        if (dim == 0) continue;
        if (dim == 2)
            out.SetUVs(set, source->UVs2(set));
        else
            out.SetUVs(set, source->UVs(set));
    }
    if (source->GetIndexFormat() == IndexFormat::UInt32) out.SetIndexFormat(IndexFormat::UInt32);
    for (int s = 0; s < source->SubMeshCount(); ++s) {
        const auto& d = source->GetSubMesh(s);
        out.SetIndices(source->GetIndices(s), d.topology, s, true, d.baseVertex);
    }
}

void SkinnedMeshRenderer::CloneTo(SceneObject& target, const CloneMap& map) const {
    auto* copy = target.AddComponent<SkinnedMeshRenderer>();
    CopySettingsTo(*copy);
    copy->mesh = mesh;
    for (const auto& b : bones) copy->bones.emplace_back(map.Map(b.Get()));
    copy->rootBone = map.Map(rootBone.Get());
    copy->weights = weights;
    copy->localBounds = localBounds;
    copy->hasLocalBounds = hasLocalBounds;
    copy->updateWhenOffscreen = updateWhenOffscreen;
}

}  // namespace platform
