#include "character/HandFibre.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Errors.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/io/BinaryReader.h"
#include "platform/io/Deflate.h"
#include "platform/io/Device.h"
#include "platform/io/Resources.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace devezer {

using platform::Vector3;
using platform::Vector4;

namespace {
constexpr int leastShaderLevel = 45;
constexpr float wristM = 0.245f;  // the wrist joint below the forearm's origin
constexpr std::size_t poseBytes = HandFibre::Entries * 12;
constexpr std::size_t fibreBytes = HandFibre::Count * 8 * 4;

// The bytes of a string with its 7-bit-encoded length.
std::size_t StringBytes(const std::string& s) {
    std::size_t n = 1;
    for (std::size_t length = s.size(); length >= 0x80; length >>= 7) ++n;
    return n + s.size();
}

// The size of the anchors baked for these two hands.
std::size_t AnchorBytes(const std::array<const platform::Mesh*, 2>& models) {
    std::size_t n = 4;
    for (std::size_t i = 0; i < 2; ++i) {
        const platform::Mesh& hand = *models[i];
        n += StringBytes(i == 0 ? "HandLeft" : "HandRight") + 12 + fibreBytes + StringBytes("Basis") + poseBytes;
        for (int k = 0; k < hand.BlendShapeCount(); ++k) n += StringBytes(hand.GetBlendShapeName(k)) + poseBytes;
    }
    return n;
}
const char* const sides[2] = {"HandLeft", "HandRight"};

struct Ids {
    int roots = platform::Shader::PropertyToID("_Roots");
    int normals = platform::Shader::PropertyToID("_Normals");
    int flow = platform::Shader::PropertyToID("_Flow");
    int correction = platform::Shader::PropertyToID("_Covariance");
    int joint = platform::Shader::PropertyToID("_Joint");
    int wrist = platform::Shader::PropertyToID("_Wrist");
    int wet = platform::Shader::PropertyToID("_Water");
};
const Ids& Id() {
    static const Ids ids;
    return ids;
}

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
}  // namespace

HandFibre::HandFibre(platform::BinaryReader& file, const platform::Mesh& hand, platform::Shader& shader,
                     platform::Scene& scene, const std::string& side)
    : values(Entries), poses(), weights(static_cast<std::size_t>(hand.BlendShapeCount()), 0.0f), scratch(Count) {
    const std::int64_t vertices = file.ReadI32(), fibres = file.ReadI32(), poseCount = file.ReadI32();
    if (vertices != hand.VertexCount() || fibres != Count || poseCount != hand.BlendShapeCount() + 1)
        throw platform::InvalidDataError("Rebuild the fibre anchors with the current hand");

    constexpr int perFibre = 2 * Points;
    std::vector<Vector3> position(Count * perFibre);
    std::vector<platform::Vector2> ribbon(position.size());
    std::vector<Vector4> course(position.size());
    std::vector<platform::Color32> tint(position.size());
    std::vector<int> triangles;
    triangles.reserve(Count * (Points - 1) * 6);
    for (int f = 0; f < Count; ++f) {
        float v[8];
        for (float& x : v) x = file.ReadF32();
        const float a = v[0], b = v[1], c = v[2], d = v[3], width = v[4], red = v[5], root = v[6], green = v[7];
        values[static_cast<std::size_t>(f)].w = root;
        for (int p = 0; p < Points; ++p) {
            const float t = static_cast<float>(p) / (Points - 1);
            const float h = width * (1 - 0.971f * t * t) * (0.648f + 0.352f * std::min(5 * t, 1.0f));
            for (int k = 0; k < 2; ++k) {
                const std::size_t at = static_cast<std::size_t>(perFibre * f + 2 * p + k);
                position[at] = {a * t, b * t * (d + 3.32f * (1 - t)), c * t * t};
                ribbon[at] = {k == 0 ? -h : h, static_cast<float>(f)};
                course[at] = {a, b * (d + 3.32f * (1 - 2 * t)), 2 * c * t, static_cast<float>(f)};
                tint[at] = {Byte(red), Byte(green), Byte(t), 255};
            }
            if (p > 0) {
                const int base = perFibre * f + 2 * p - 2;
                triangles.insert(triangles.end(), {base, base + 1, base + 2, base + 2, base + 1, base + 3});
            }
        }
    }

    poses.resize(static_cast<std::size_t>(hand.BlendShapeCount()) * Entries);
    for (int k = 0; k <= hand.BlendShapeCount(); ++k) {
        const std::string name = file.ReadString();
        if (name != (k == 0 ? std::string("Basis") : hand.GetBlendShapeName(k - 1)))
            throw platform::InvalidDataError("Stale hand pose " + name);
        if (file.Remaining() < poseBytes) throw platform::EndOfDataError("Incomplete hand pose");
        for (int e = 0; e < Entries; ++e) {
            const float x = file.ReadF32(), y = file.ReadF32(), z = file.ReadF32();
            if (k == 0) {
                Vector4& to = values[static_cast<std::size_t>(e)];
                to = {x, y, z, to.w};
            } else {
                poses[static_cast<std::size_t>(k - 1) * Entries + static_cast<std::size_t>(e)] = {x, y, z};
            }
        }
    }
    basis = values;

    mesh = std::make_unique<platform::Mesh>(side + " fine hair");
    mesh->SetVertices(position);
    mesh->SetUVs(0, ribbon);
    mesh->SetUVs(1, course);
    mesh->SetColors32(tint);
    mesh->SetTriangles(triangles, 0, false);
    mesh->SetBounds(platform::Bounds({0, 0, -0.231f}, {0.37f, 0.4f, 0.465f}));
    mesh->UploadMeshData(true);
    material = std::make_unique<platform::Material>(&shader, side + " filaments");

    platform::SceneObject* o = scene.CreateObject(side + " filaments");
    o->AddComponent<platform::MeshFilter>()->SetMesh(mesh.get());
    platform::MeshRenderer* r = o->AddComponent<platform::MeshRenderer>();
    r->SetSharedMaterial(material.get());
    r->SetShadowCasting(platform::ShadowCastingMode::Off);
    r->SetMotionVectors(platform::MotionVectorMode::Camera);
    r->SetLightProbeUsage(platform::ProbeUsage::Off);
    r->SetReflectionProbeUsage(platform::ProbeUsage::Off);
    r->SetEnabled(false);
    patch = r;
    Apply();
}

HandFibre::~HandFibre() {
    if (platform::MeshRenderer* r = patch.Get()) r->GetScene().DestroyImmediate(&r->Owner());
}

void HandFibre::Read(std::array<std::unique_ptr<HandFibre>, 2>& pair, const std::array<const platform::Mesh*, 2>& models,
                     platform::Scene& scene) {
    if (platform::Device::Graphics().shaderLevel < leastShaderLevel || !models[0] || !models[1]) return;
    platform::Shader* shader = platform::Shader::Find("Character/Vellus");
    if (!shader || !shader->IsSupported()) return;
    const auto bytes = platform::Resources::LoadBytes("Character/HandFibre");
    if (!bytes) return;
    // Inflated into room for the anchors of these hands and one byte more: anchors baked for
    // other hands read short or long and fail by their counts, names or trailing bytes.
    std::vector<std::uint8_t> inflated(AnchorBytes(models) + 1);
    platform::Resources::Reading("Character/HandFibre", [&] {
        inflated.resize(platform::InflateInto(*bytes, inflated));
        Read(pair, models, scene, inflated, *shader);
    });
}

void HandFibre::Read(std::array<std::unique_ptr<HandFibre>, 2>& pair, const std::array<const platform::Mesh*, 2>& models,
                     platform::Scene& scene, std::span<const std::uint8_t> inflated, platform::Shader& shader) {
    try {
        platform::BinaryReader in(inflated);
        if (in.Remaining() < 4 || in.ReadU32() != platform::FourCC("OVF1"))
            throw platform::InvalidDataError("Unexpected fibre layout");
        for (int i = 0; i < 2; ++i) {
            if (in.ReadString() != sides[i]) throw platform::InvalidDataError("Unexpected hand order");
            pair[static_cast<std::size_t>(i)] = std::make_unique<HandFibre>(in, *models[static_cast<std::size_t>(i)], shader, scene, sides[i]);
        }
        if (!in.AtEnd()) throw platform::InvalidDataError("Trailing hand data");
    } catch (const platform::InvalidDataError&) {
        pair[0].reset();
        pair[1].reset();
        throw;
    } catch (const platform::FormatError&) {
        pair[0].reset();
        pair[1].reset();
        throw platform::EndOfDataError("Incomplete hand pose");
    }
}

void HandFibre::Fit(const platform::SkinnedMeshRenderer* current) {
    if (current != skin.Get()) {
        skin = const_cast<platform::SkinnedMeshRenderer*>(current);
        bone = nullptr;
        slot = -1;
        if (current) {
            const std::vector<platform::Transform*> bones = current->Bones();
            if (bones.size() == 2) bone = bones[1];
            const std::vector<platform::Material*> materials = current->SharedMaterials();
            for (std::size_t i = 0; i < materials.size(); ++i)
                if (materials[i] && materials[i]->HasProperty(Id().wet)) {
                    slot = static_cast<int>(i);
                    break;
                }
            if (platform::MeshRenderer* r = patch.Get()) r->Owner().SetLayer(current->Owner().Layer());
        }
    }
    const platform::SkinnedMeshRenderer* hand = skin.Get();
    const platform::Transform* joint = bone.Get();
    const bool visible = hand && joint && hand->Enabled() && !hand->ForceRenderingOff() && hand->Owner().ActiveInHierarchy();
    platform::MeshRenderer* r = patch.Get();
    if (!r) return;
    if (r->Enabled() != visible) r->SetEnabled(visible);
    if (!visible) return;

    bool dirty = false;
    for (std::size_t k = 0; k < weights.size(); ++k) {
        const float w = hand->GetBlendShapeWeight(static_cast<int>(k)) * 0.01f;
        if (std::fabs(w - weights[k]) >= 1e-6f) {
            weights[k] = w;
            dirty = true;
        }
    }
    if (dirty) {
        values = basis;
        for (std::size_t k = 0; k < weights.size(); ++k) {
            if (weights[k] == 0) continue;
            const Vector3* change = &poses[k * Entries];
            for (std::size_t e = 0; e < static_cast<std::size_t>(Entries); ++e) {
                values[e].x += weights[k] * change[e].x;
                values[e].y += weights[k] * change[e].y;
                values[e].z += weights[k] * change[e].z;
            }
        }
        Apply();
    }
    const platform::Transform& from = hand->GetTransform();
    platform::Transform& to = r->GetTransform();
    to.SetPositionAndRotation(from.Position(), from.Rotation());
    to.SetLocalScale(from.LossyScale());
    const platform::Matrix4x4 m = joint->WorldToLocalMatrix() * from.LocalToWorldMatrix();
    material->SetMatrix(Id().joint, m.Inverse() * platform::Matrix4x4::Translate({0, 0, wristM}));
    const Vector4 row = m.GetRow(2);
    material->SetVector(Id().wrist, {-row.x, -row.y, -row.z, -row.w});
    if (slot >= 0)
        if (const platform::PropertySheet* sheet = hand->SlotSheet(slot))
            material->SetVector(Id().wet, sheet->GetVector(Id().wet));
}

void HandFibre::Apply() {
    const int properties[Columns] = {Id().roots, Id().normals, Id().flow, Id().correction};
    for (int c = 0; c < Columns; ++c) {
        std::copy_n(values.begin() + c * Count, Count, scratch.begin());
        material->SetVectorArray(properties[c], scratch);
    }
}

}  // namespace devezer
