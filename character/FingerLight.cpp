#include "character/FingerLight.h"

#include <algorithm>

#include "platform/core/Errors.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/io/BinaryReader.h"
#include "platform/io/Resources.h"
#include "platform/render/Mesh.h"
#include "platform/render/Shader.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture.h"

namespace devezer {

using platform::Vector4;

namespace {
const char* const labels[2] = {"HandLeft", "HandRight"};
constexpr std::size_t rowBytes = FingerLight::Width * 4;
constexpr std::size_t atlasRowBytes = rowBytes * FingerLight::Columns;

struct Ids {
    int atlas = platform::Shader::PropertyToID("_FingerAtlas");
    int available = platform::Shader::PropertyToID("_FingerReady");
};
const Ids& Id() {
    static const Ids ids;
    return ids;
}

platform::SkinnedMeshRenderer* Hand(platform::Transform& spine, const char* label, const platform::Mesh* mesh = nullptr) {
    for (platform::SkinnedMeshRenderer* r : spine.Owner().GetComponentsInChildren<platform::SkinnedMeshRenderer>(true))
        if (r->Owner().Name() == label && (!mesh || r->SharedMesh() == mesh)) return r;
    return nullptr;
}

float& At(Vector4& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : i == 2 ? v.z : v.w; }
float SqrDistance(Vector4 a, Vector4 b) {
    const Vector4 d{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    return d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w;
}
}  // namespace

FingerLight::FingerLight() = default;
FingerLight::~FingerLight() = default;

void FingerLight::Fit(platform::Transform& spine) {
    platform::Shader::SetGlobalFloat(Id().available, 0);
    const auto bytes = platform::Resources::LoadBytes("Character/FingerLight");
    if (!bytes) return;
    platform::Resources::Reading("Character/FingerLight", [&] { Fit(spine, *bytes); });
}

void FingerLight::Fit(platform::Transform& spine, std::span<const std::uint8_t> atlas) {
    platform::Shader::SetGlobalFloat(Id().available, 0);
    std::array<platform::SkinnedMeshRenderer*, 2> found{};
    std::array<std::unique_ptr<platform::Mesh>, 2> copies;
    std::vector<std::uint8_t> buffer;
    int perPose = 0, count = 0, rimPad = -1;
    try {
        platform::BinaryReader in(atlas);
        if (in.Remaining() < 4 || in.ReadU32() != platform::FourCC("PAL1"))
            throw platform::InvalidDataError("Unknown hand light format");
        for (int i = 0; i < 2; ++i) {
            const std::string label = in.ReadString();
            if (label != labels[i]) throw platform::InvalidDataError("Hand order");
            platform::SkinnedMeshRenderer* renderer = Hand(spine, labels[i]);
            if (!renderer) return;
            const std::int64_t first = in.ReadI32(), vertices = in.ReadI32(), shapes = in.ReadI32();
            const platform::Mesh* mesh = renderer->SharedMesh();
            const std::string rebake = "Rebake the finger light for " + label;
            if (!mesh || !mesh->IsReadable() || vertices != mesh->VertexCount() || shapes - 1 != mesh->BlendShapeCount() ||
                mesh->Bindposes().size() != 2 || first < 0 || first >= vertices || in.ReadString() != "Basis")
                throw platform::InvalidDataError(rebake);
            for (int k = 0; k < mesh->BlendShapeCount(); ++k) {
                const std::string name = in.ReadString();
                if (name != mesh->GetBlendShapeName(k)) throw platform::InvalidDataError("Mismatched hand shape " + name);
                if (name == "RimPad") rimPad = k;
            }
            const std::int64_t r = (vertices - first + Width - 1) / Width;
            if (i == 0) {
                perPose = static_cast<int>(r);
                count = static_cast<int>(shapes);
                // Every row must be in the file before room is made for the atlas.
                if (static_cast<std::uint64_t>(r * shapes) * rowBytes > in.Remaining())
                    throw platform::EndOfDataError("Short hand light stream");
                buffer.assign(static_cast<std::size_t>(r * shapes) * atlasRowBytes, 0);
            } else if (r != perPose || shapes != count) {
                throw platform::InvalidDataError("Mismatched hand sizes");
            }
            const std::size_t total = static_cast<std::size_t>(perPose) * static_cast<std::size_t>(count);
            if (total * rowBytes > in.Remaining()) throw platform::EndOfDataError("Short hand light stream");
            for (std::size_t row = 0; row < total; ++row) {
                const auto texels = in.ReadBytes(rowBytes);
                std::copy(texels.begin(), texels.end(), buffer.begin() + static_cast<std::ptrdiff_t>(row * atlasRowBytes + rowBytes * i));
            }
            // The hand's own copy of its mesh learns where its light values lie in the atlas.
            std::unique_ptr<platform::Mesh> copy = mesh->Copy();
            std::vector<platform::Vector2> texel(static_cast<std::size_t>(vertices));
            for (std::int64_t j = 0; first + j < vertices; ++j)
                texel[static_cast<std::size_t>(first + j)] = {static_cast<float>(j % Width + Width * i),
                                                              static_cast<float>(j / Width)};
            copy->SetUVs(2, texel);
            found[static_cast<std::size_t>(i)] = renderer;
            copies[static_cast<std::size_t>(i)] = std::move(copy);
        }
        if (in.Remaining() != 1 || in.ReadU8() != 0) throw platform::InvalidDataError("Trailing finger data");
    } catch (const platform::EndOfDataError&) {
        throw platform::EndOfDataError("Short hand light stream");
    } catch (const platform::FormatError&) {
        throw platform::EndOfDataError("Short hand light stream");
    }

    rowsPerPose = perPose;
    poses = count;
    pad = rimPad;
    field = std::make_unique<platform::Texture2D>(Width * Columns, perPose * count, platform::TextureFormat::RGBA8,
                                                  false, true);
    field->SetName("Light between fingers");
    field->SetFilterMode(platform::FilterMode::Point);
    field->SetWrapMode(platform::WrapMode::Clamp);
    field->SetPixelData(buffer);
    field->Apply(false, true);
    platform::Shader::SetGlobalTexture(Id().atlas, field.get());
    for (std::size_t i = 0; i < 2; ++i) {
        found[i]->SetSharedMesh(copies[i].get());
        clones[i] = std::move(copies[i]);
    }
    HandFibre::Read(details, {clones[0].get(), clones[1].get()}, spine.GetScene());
    Apply(spine);
}

void FingerLight::Apply(platform::Transform& spine) {
    if (!field) return;
    bool changed = false;
    if (active.Get() != &spine) {
        for (std::size_t i = 0; i < 2; ++i) hands[i] = Hand(spine, labels[i], clones[i].get());
        active = &spine;
        platform::Shader::SetGlobalFloat(Id().available, hands[0] && hands[1] ? 1.0f : 0.0f);
        changed = true;
    }
    for (std::size_t i = 0; i < 2; ++i) {
        const platform::SkinnedMeshRenderer* hand = hands[i].Get();
        if (details[i]) details[i]->Fit(hand);
        if (!hand) continue;
        // The four strongest poses; a later one takes the weakest slot only when strictly
        // stronger.
        Vector4 slotRows{}, slotWeights{};
        int taken = 0;
        for (int k = 0; k < poses - 1; ++k) {
            const float w = hand->GetBlendShapeWeight(k) * 0.01f;
            if (w <= 1e-5f || k == pad) continue;
            const float row = static_cast<float>((k + 1) * rowsPerPose);
            if (taken < 4) {
                At(slotRows, taken) = row;
                At(slotWeights, taken) = w;
                ++taken;
                continue;
            }
            int weakest = 0;
            for (int s = 1; s < 4; ++s)
                if (At(slotWeights, s) < At(slotWeights, weakest)) weakest = s;
            if (w > At(slotWeights, weakest)) {
                At(slotRows, weakest) = row;
                At(slotWeights, weakest) = w;
            }
        }
        const float sum = slotWeights.x + slotWeights.y + slotWeights.z + slotWeights.w;
        if (sum > 1) slotWeights = {slotWeights.x / sum, slotWeights.y / sum, slotWeights.z / sum, slotWeights.w / sum};
        if (SqrDistance(slotWeights, amounts[i]) >= 1e-10f || SqrDistance(slotRows, rows[i]) >= 1e-10f) {
            amounts[i] = slotWeights;
            rows[i] = slotRows;
            changed = true;
        }
    }
    if (changed) {
        platform::Shader::SetGlobalVectorArray("_FingerRows", rows);
        platform::Shader::SetGlobalVectorArray("_FingerWeights", amounts);
    }
}

void FingerLight::Dispose() {
    platform::Shader::SetGlobalFloat(Id().available, 0);
    for (auto& d : details) d.reset();
    field.reset();
    for (auto& c : clones) c.reset();
    active = nullptr;
}

}  // namespace devezer
