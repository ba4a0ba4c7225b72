#include "washing/WaterBeads.h"

#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <optional>

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/io/BinaryReader.h"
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

constexpr std::size_t beadRecord = 8 * 4;  // bytes of one bead record
constexpr std::size_t poseBeads = 6 * 4 * WaterBeads::Samples;  // bytes of one pose's samples

// What every hand shares for the run.
struct Shared {
    std::optional<std::array<WaterBeads::SkinPoints, 2>> atlas;
    std::future<std::array<WaterBeads::SkinPoints, 2>> reading;  // the samples being read on a thread
    std::unique_ptr<platform::Material> glaze;
    std::unique_ptr<platform::Mesh> surface;
    bool failed = false;  // a read or mount failed: the beads stay off
};
Shared& Common() {
    static Shared shared;
    return shared;
}

// Starts reading the samples on a thread, unless they are read, being read or failed: the first
// wet frame of a morning would otherwise read and parse the file.
void ReadAhead() {
    Shared& shared = Common();
    if (shared.atlas || shared.failed || shared.reading.valid()) return;
    shared.reading = std::async(std::launch::async, [] {
        const auto bytes = platform::Resources::LoadBytes("Character/WetPoints");
        if (!bytes) throw platform::InvalidDataError("Missing skin bead samples Character/WetPoints");
        return platform::Resources::Reading("Character/WetPoints", [&] { return WaterBeads::Read(*bytes); });
    });
}

// The samples, waiting for their read when it is still going on; throws what the read threw.
void TakeSamples() {
    Shared& shared = Common();
    if (shared.atlas) return;
    ReadAhead();
    shared.atlas = shared.reading.get();
}

// What every hand's mounting needs, one piece a call, made on frames the beads do not show yet:
// the samples once their read has ended, the material, the mesh.
void PrepareAhead() {
    Shared& shared = Common();
    if (!shared.atlas) {
        ReadAhead();
        if (shared.reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready) TakeSamples();
    } else if (!shared.glaze) {
        shared.glaze = platform::Material::Create("Character/Adhesion", "Water on skin");
    } else if (!shared.surface) {
        shared.surface = WaterBeads::Template();
    }
}

struct Ids {
    int centres = platform::Shader::PropertyToID("_Centres");
    int slopes = platform::Shader::PropertyToID("_Slopes");
    int wet = platform::Shader::PropertyToID("_Wet");
};
const Ids& Id() {
    static const Ids ids;
    return ids;
}

Vector4 ReadVector4(platform::BinaryReader& r) {
    const float x = r.ReadF32(), y = r.ReadF32(), z = r.ReadF32();
    return {x, y, z, r.ReadF32()};
}
Vector3 ReadVector3(platform::BinaryReader& r) {
    const float x = r.ReadF32(), y = r.ReadF32();
    return {x, y, r.ReadF32()};
}

}  // namespace

std::array<WaterBeads::SkinPoints, 2> WaterBeads::Read(std::span<const std::uint8_t> bytes) {
    platform::BinaryReader r(bytes);
    if (r.ReadI32() != Samples) throw platform::InvalidDataError("Unexpected number of skin samples");
    std::array<SkinPoints, 2> blocks;
    for (SkinPoints& block : blocks) {
        const std::int64_t poses = r.ReadI32();
        // Every pose needs its samples and at least a length byte: check before making room.
        if (poses < 0 || static_cast<std::uint64_t>(poses) * (poseBeads + 1) + Samples * beadRecord > r.Remaining())
            throw platform::EndOfDataError();
        block.centres.resize(Samples);
        block.normal.resize(Samples);
        for (int i = 0; i < Samples; ++i) {
            block.centres[i] = ReadVector4(r);
            block.normal[i] = ReadVector4(r);
        }
        block.names.reserve(static_cast<std::size_t>(poses));
        block.motion.resize(static_cast<std::size_t>(poses) * Samples);
        block.angle.resize(static_cast<std::size_t>(poses) * Samples);
        for (std::int64_t p = 0; p < poses; ++p) {
            block.names.push_back(r.ReadString());
            for (int i = 0; i < Samples; ++i) {
                block.motion[p * Samples + i] = ReadVector3(r);
                block.angle[p * Samples + i] = ReadVector3(r);
            }
        }
    }
    return blocks;
}

void WaterBeads::Match(const SkinPoints& block, const platform::Mesh& mesh) {
    if (mesh.BlendShapeCount() != static_cast<int>(block.names.size()))
        throw platform::InvalidDataError("Resample the hand poses with CollectMoisture");
    for (int i = 0; i < mesh.BlendShapeCount(); ++i)
        if (mesh.GetBlendShapeName(i) != block.names[static_cast<std::size_t>(i)])
            throw platform::InvalidDataError("Finger poses have changed order");
}

std::unique_ptr<platform::Mesh> WaterBeads::Template() {
    std::vector<Vector3> corners;
    std::vector<platform::Vector2> index;
    std::vector<int> triangles;
    corners.reserve(Samples * 4);
    index.reserve(Samples * 4);
    triangles.reserve(Samples * 6);
    for (int i = 0; i < Samples; ++i) {
        for (const Vector3 c : {Vector3{-1, -1, 0}, Vector3{1, -1, 0}, Vector3{1, 1, 0}, Vector3{-1, 1, 0}}) {
            corners.push_back(c);
            index.push_back({static_cast<float>(i), 0});
        }
        triangles.insert(triangles.end(), {4 * i, 4 * i + 1, 4 * i + 2, 4 * i, 4 * i + 2, 4 * i + 3});
    }
    auto mesh = std::make_unique<platform::Mesh>("Beads on skin");
    mesh->SetVertices(corners);
    mesh->SetUVs(0, std::span<const platform::Vector2>(index));
    mesh->SetTriangles(triangles, 0, false);
    mesh->SetBounds(platform::Bounds({0, 0, -0.081f}, {0.232f, 0.3f, 0.29f}));
    mesh->UploadMeshData(true);
    return mesh;
}

platform::MeshRenderer* WaterBeads::View() const { return view.Get(); }

void WaterBeads::Reset() { Common() = Shared{}; }

WaterBeads::WaterBeads(platform::SkinnedMeshRenderer* skin_, platform::Transform* wrist, int sign)
    : skin(skin_), bone(wrist), hand(sign <= 0 ? 1 : 0) {
    ReadAhead();
}

void WaterBeads::Mount() {
    Shared& shared = Common();
    TakeSamples();
    if (!shared.glaze) {
        shared.glaze = platform::Material::Create("Character/Adhesion", "Water on skin");
    }
    if (!shared.surface) shared.surface = Template();
    platform::SkinnedMeshRenderer* hands = skin.Get();
    platform::Transform* wrist = bone.Get();
    if (!hands || !wrist || !hands->SharedMesh()) throw platform::InvalidDataError("The wet hand has no mesh");
    Match((*shared.atlas)[static_cast<std::size_t>(hand)], *hands->SharedMesh());

    platform::SceneObject* beads = wrist->GetScene().CreateObject("Water on " + hands->Owner().Name(), wrist);
    beads->GetTransform().SetLocalPositionAndRotation({}, platform::Quaternion::Identity());
    beads->AddComponent<platform::MeshFilter>()->SetMesh(shared.surface.get());
    platform::MeshRenderer* r = beads->AddComponent<platform::MeshRenderer>();
    r->SetSharedMaterial(shared.glaze.get());
    r->SetShadowCasting(platform::ShadowCastingMode::Off);
    r->SetReceiveShadows(false);
    r->SetMotionVectors(platform::MotionVectorMode::ForceNoMotion);
    view = r;
}

void WaterBeads::Set(Vector4 water) {
    Shared& shared = Common();
    // The samples belong to the hand meshes: when they do not fit, no hand gets beads.
    auto off = [&shared](const std::exception& e) {
        shared.failed = true;
        platform::Log::Error(std::string("Water beads on the hands are off: ") + e.what());
    };
    if (water.x < Showing || shared.failed) {
        if (platform::MeshRenderer* r = view.Get()) r->SetEnabled(false);
        if (!view && !shared.failed) {
            try {
                PrepareAhead();
            } catch (const std::exception& e) {
                off(e);
            }
        }
        return;
    }
    if (!view) {
        try {
            Mount();
        } catch (const std::exception& e) {
            off(e);
            return;
        }
    }
    const platform::SkinnedMeshRenderer* hands = skin.Get();
    platform::MeshRenderer* r = view.Get();
    if (!hands || !r) return;
    const SkinPoints& block = (*shared.atlas)[static_cast<std::size_t>(hand)];
    std::copy(block.centres.begin(), block.centres.end(), positions.begin());
    std::copy(block.normal.begin(), block.normal.end(), slopes.begin());
    for (std::size_t p = 0; p < block.names.size(); ++p) {
        const float w = hands->GetBlendShapeWeight(static_cast<int>(p)) * 0.01f;
        if (std::fabs(w) < 1e-5f) continue;
        const Vector3* motion = &block.motion[p * Samples];
        const Vector3* angle = &block.angle[p * Samples];
        for (int i = 0; i < Samples; ++i) {
            positions[i] += Vector4(motion[i] * w, 0);
            slopes[i] += Vector4(angle[i] * w, 0);
        }
    }
    updates.SetVectorArray(Id().centres, positions);
    updates.SetVectorArray(Id().slopes, slopes);
    updates.SetVector(Id().wet, water);
    r->SetPropertyBlock(updates);
    r->SetEnabled(true);
}

}  // namespace devezer
