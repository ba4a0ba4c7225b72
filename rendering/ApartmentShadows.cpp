// The silhouette pack, the silhouettes and their vessels, and the wall occlusion.
#include "rendering/ApartmentShadows.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <unordered_map>

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/io/BinaryReader.h"
#include "platform/io/Deflate.h"
#include "platform/io/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderPass.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "rendering/RenderingNames.h"
#include "rendering/StationaryLights.h"

namespace devezer {

using platform::Vector3;

namespace {

ApartmentShadows* current = nullptr;

constexpr const char* litShader = "Engine/StandardLit";
constexpr const char* silhouetteName = "Shadow silhouette";
// Mesh updates of a silhouette: its indices were checked when the pack was read and its bounds
// are the scene mesh's.
constexpr unsigned uploadFlags = platform::DontValidateIndices | platform::DontRecalculateBounds;
// The most vertices and indices one silhouette may hold.
constexpr int mostVertices = 1 << 22, mostIndices = 1 << 24;

[[noreturn]] void Incomplete() { throw platform::InvalidDataError("Incomplete shadow silhouette pack"); }

const std::vector<platform::VertexAttributeDescriptor>& Layout(bool textured) {
    using A = platform::VertexAttribute;
    using F = platform::VertexAttributeFormat;
    static const std::vector<platform::VertexAttributeDescriptor> plain = {{A::Position, F::Float32, 3},
                                                                           {A::Normal, F::SNorm8, 4}};
    static const std::vector<platform::VertexAttributeDescriptor> withUv = {
        {A::Position, F::Float32, 3}, {A::Normal, F::SNorm8, 4}, {A::TexCoord0, F::Float32, 2}};
    return textured ? withUv : plain;
}

bool IsVessel(std::string_view name) {
    for (const char* v : ApartmentShadows::VesselNames)
        if (name == v) return true;
    return false;
}

int IndexSum(const platform::Mesh& mesh) {
    int sum = 0;
    for (int i = 0; i < mesh.SubMeshCount(); ++i) sum += mesh.GetSubMesh(i).indexCount;
    return sum;
}

// The six planes of a view-projection's clip volume, each facing in.
std::array<platform::Vector4, 6> Planes(const platform::Matrix4x4& vp) {
    const platform::Vector4 r0 = vp.GetRow(0), r1 = vp.GetRow(1), r2 = vp.GetRow(2), r3 = vp.GetRow(3);
    return {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
}

bool Meets(const std::array<platform::Vector4, 6>& planes, const platform::Bounds& b) {
    const Vector3 lo = b.Min(), hi = b.Max();
    for (const platform::Vector4& p : planes) {
        const Vector3 corner{p.x >= 0 ? hi.x : lo.x, p.y >= 0 ? hi.y : lo.y, p.z >= 0 ? hi.z : lo.z};
        if (p.x * corner.x + p.y * corner.y + p.z * corner.z + p.w < 0) return false;
    }
    return true;
}

float Axis(Vector3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

}  // namespace

// --- The pack ----------------------------------------------------------------------------------

int SilhouetteRecord::IndexTotal() const {
    int total = 0;
    for (const auto& [side, count] : parts) total += count;
    return total;
}

std::vector<SilhouetteRecord> ReadSilhouettePack(std::span<const std::uint8_t> inflated) {
    platform::BinaryReader in(inflated);
    std::vector<SilhouetteRecord> records;
    try {
        for (;;) {
            SilhouetteRecord r;
            r.key = in.ReadString();
            if (r.key.empty()) return records;
            const auto invalid = [&r] { return platform::InvalidDataError("Invalid shadow silhouette " + r.key); };
            r.sceneVertices = in.ReadI32();
            r.sceneSubMeshes = in.ReadI32();
            r.sceneIndices = in.ReadI32();
            r.vertexCount = in.ReadI32();
            const int parts = in.ReadI32();
            if (r.sceneVertices < 0 || r.sceneSubMeshes < 0 || r.sceneIndices < 0 || r.vertexCount < 1 ||
                r.vertexCount > mostVertices || parts < 1 || parts > 256)
                throw invalid();
            long long total = 0;
            for (int i = 0; i < parts; ++i) {
                const int side = in.ReadI32(), count = in.ReadI32();
                if (side < -r.sceneSubMeshes || side > 2 || count < 0 || count % 3) throw invalid();
                total += count;
                if (total > mostIndices) throw invalid();
                r.textured |= side < 0;
                r.parts.emplace_back(side, count);
            }
            const std::size_t stride = r.textured ? 24 : 16;
            const std::size_t vertexBytes = stride * static_cast<std::size_t>(r.vertexCount);
            const std::size_t indexBytes = (r.WideIndices() ? 4u : 2u) * static_cast<std::size_t>(total);
            if (in.Remaining() < vertexBytes + indexBytes) Incomplete();
            const auto v = in.ReadBytes(vertexBytes);
            r.vertices.assign(v.begin(), v.end());
            const auto ix = in.ReadBytes(indexBytes);
            r.indices.assign(ix.begin(), ix.end());
            const auto limit = static_cast<std::uint32_t>(r.vertexCount);
            for (std::size_t i = 0; i < static_cast<std::size_t>(total); ++i) {
                std::uint32_t index = 0;
                if (r.WideIndices())
                    std::memcpy(&index, r.indices.data() + 4 * i, 4);
                else {
                    std::uint16_t narrow = 0;
                    std::memcpy(&narrow, r.indices.data() + 2 * i, 2);
                    index = narrow;
                }
                if (index >= limit) throw invalid();
            }
            records.push_back(std::move(r));
        }
    } catch (const platform::EndOfDataError&) {
        Incomplete();
    } catch (const platform::FormatError&) {
        Incomplete();
    }
}

// --- Install, the silhouettes and the vessels --------------------------------------------------

ApartmentShadows* ApartmentShadows::Current() { return current; }

ApartmentShadows* ApartmentShadows::Install(platform::SceneObject& host) {
    platform::Shader* lit = platform::Shader::Find(litShader);
    if (!lit || !platform::Resources::Exists(PackPath)) return nullptr;
    const std::optional<std::vector<std::uint8_t>> file = platform::Resources::LoadBytes(PackPath);
    if (!file) return nullptr;
    auto* shadows = host.AddComponent<ApartmentShadows>();
    current = shadows;
    shadows->lit = lit;
    shadows->visibility = host.AddComponent<Sightlines>();
    try {
        shadows->Load(platform::Inflate(*file));
    } catch (const std::exception& e) {
        // A pack that cannot be read leaves the apartment with its own shadows.
        platform::Log::Error(e.what());
        shadows->Unpair();
        return shadows;
    }
    for (platform::MeshFilter* f : host.GetScene().FindComponents<platform::MeshFilter>(true))
        if (f->Owner().Name() == "Ceramic") Carry(f);
    StationaryLights::Install(host, shadows->pairs);
    return shadows;
}

void ApartmentShadows::Load(std::span<const std::uint8_t> inflated) {
    const std::vector<SilhouetteRecord> records = ReadSilhouettePack(inflated);
    std::unordered_map<std::string, platform::MeshFilter*> index;
    for (platform::MeshFilter* f : Owner().GetScene().FindComponents<platform::MeshFilter>(true))
        if (platform::Mesh* m = f->GetMesh()) index.try_emplace(f->Owner().Name() + "@" + m->GetName(), f);
    for (const SilhouetteRecord& r : records) {
        const auto found = index.find(r.key);
        if (found == index.end()) continue;
        platform::Mesh* scene = found->second->GetMesh();
        auto* renderer = found->second->Owner().GetComponent<platform::MeshRenderer>();
        if (!renderer || renderer->ShadowCasting() != platform::ShadowCastingMode::On ||
            scene->VertexCount() != r.sceneVertices || scene->SubMeshCount() != r.sceneSubMeshes ||
            renderer->MaterialCount() != r.sceneSubMeshes || IndexSum(*scene) != r.sceneIndices)
            continue;
        std::vector<platform::Material*> materials;
        for (const auto& [side, count] : r.parts)
            materials.push_back(side < 0 ? renderer->SharedMaterial(-side - 1) : Opaque(side));

        auto mesh = std::make_unique<platform::Mesh>("Depth of " + scene->GetName());
        mesh->SetVertexBufferParams(r.vertexCount, Layout(r.textured));
        mesh->SetVertexBufferData(r.vertices, 0, r.vertexCount, 0, uploadFlags);
        const int total = r.IndexTotal();
        const auto format = r.WideIndices() ? platform::IndexFormat::UInt32 : platform::IndexFormat::UInt16;
        mesh->SetIndexBufferParams(total, format);
        mesh->SetIndexBufferData(r.indices, 0, total, uploadFlags);
        mesh->SetSubMeshCount(static_cast<int>(r.parts.size()));
        int start = 0;
        for (std::size_t i = 0; i < r.parts.size(); ++i) {
            platform::SubMeshDescriptor d;
            d.indexStart = start;
            d.indexCount = r.parts[i].second;
            d.bounds = scene->GetBounds();
            d.vertexCount = r.vertexCount;
            mesh->SetSubMesh(static_cast<int>(i), d, uploadFlags);
            start += d.indexCount;
        }
        mesh->SetBounds(scene->GetBounds());
        mesh->UploadMeshData(true);
        platform::Mesh* made = mesh.get();
        keep.push_back(std::move(mesh));
        Add(*renderer, made, materials);
        if (IsVessel(renderer->Owner().Name())) vessels[scene] = {made, materials};
    }
}

platform::Material* ApartmentShadows::Opaque(int side) {
    platform::Material*& m = cast.at(static_cast<std::size_t>(side));
    if (m) return m;
    auto made = std::make_unique<platform::Material>(lit, "Apartment depth " + std::to_string(side));
    made->SetFloat("_Cull", static_cast<float>(side));
    m = made.get();
    keep.push_back(std::move(made));
    return m;
}

void ApartmentShadows::Add(platform::Renderer& scene, platform::Mesh* mesh, std::vector<platform::Material*> materials) {
    platform::SceneObject* child = Owner().GetScene().CreateObject(silhouetteName, &scene.Owner().GetTransform());
    child->SetLayer(scene.Owner().Layer());
    child->AddComponent<platform::MeshFilter>()->SetMesh(mesh);
    auto* k = child->AddComponent<platform::MeshRenderer>();
    k->SetRenderingLayerMask(scene.RenderingLayerMask());
    k->SetSharedMaterials(materials);
    k->SetMotionVectors(platform::MotionVectorMode::ForceNoMotion);
    k->SetLightProbeUsage(platform::ProbeUsage::Off);
    k->SetReflectionProbeUsage(platform::ProbeUsage::Off);
    k->SetShadowCasting(platform::ShadowCastingMode::ShadowsOnly);
    k->SetEnabled(scene.Enabled() && !scene.ForceRenderingOff());
    scene.SetShadowCasting(platform::ShadowCastingMode::Off);
    pairs.push_back({&scene, k});
    if (StationaryLights::Stays(scene.Owner().Name())) {
        const platform::Shader* surface = platform::Shader::Find(names::surfaceShader);
        bool still = scene.MaterialCount() > 0;
        for (platform::Material* m : scene.SharedMaterials()) {
            const platform::Shader* s = m ? m->GetShader() : nullptr;
            still = still && s && (s == surface || s == lit);
        }
        if (still) scene.SetMotionVectors(platform::MotionVectorMode::Camera);
    }
    if (Sightlines* v = visibility.Get()) v->Include(&scene);
}

void ApartmentShadows::Carry(platform::MeshFilter* filter) {
    if (!current || !filter || !filter->GetMesh()) return;
    const auto found = current->vessels.find(filter->GetMesh());
    if (found == current->vessels.end()) return;
    auto* renderer = filter->Owner().GetComponent<platform::MeshRenderer>();
    if (!renderer || renderer->ShadowCasting() == platform::ShadowCastingMode::Off) return;
    current->Add(*renderer, found->second.mesh, found->second.materials);
}

void ApartmentShadows::LateUpdate() {
    for (const Pair& p : pairs) {
        platform::Renderer* k = p.silhouette.Get();
        if (!k) continue;
        const platform::Renderer* r = p.scene.Get();
        const bool on = r && r->Enabled() && !r->ForceRenderingOff();
        if (k->Enabled() != on) k->SetEnabled(on);
    }
}

void ApartmentShadows::OnEnable() {
    for (const Pair& p : pairs)
        if (platform::Renderer* r = p.scene.Get()) r->SetShadowCasting(platform::ShadowCastingMode::Off);
}

void ApartmentShadows::OnDisable() {
    for (const Pair& p : pairs) {
        if (platform::Renderer* k = p.silhouette.Get()) k->SetEnabled(false);
        if (platform::Renderer* r = p.scene.Get()) r->SetShadowCasting(platform::ShadowCastingMode::On);
    }
}

void ApartmentShadows::Unpair() {
    OnDisable();
    for (const Pair& p : pairs)
        if (platform::Renderer* k = p.silhouette.Get()) Owner().GetScene().Destroy(&k->Owner());
    pairs.clear();
    vessels.clear();
}

void ApartmentShadows::OnDestroy() {
    if (current == this) current = nullptr;
    for (const Pair& p : pairs)
        if (platform::Renderer* k = p.silhouette.Get()) Owner().GetScene().Destroy(&k->Owner());
    pairs.clear();
    vessels.clear();
    keep.clear();
}

// --- The wall occlusion ------------------------------------------------------------------------

Sightlines::Opening Sightlines::Opening::Make(int axis, float plane, float low, float high, float a, float b,
                                              float height) {
    Opening o;
    o.axis = axis;
    o.lateral = 2 - axis;
    o.centre = plane;
    o.lo = low + 0.004f;
    o.hi = high - 0.004f;
    o.doorL = a - 0.032f;
    o.doorR = b + 0.032f;
    o.lintel = height + 0.036f;
    Vector3 centre{}, size{};
    auto set = [](Vector3& v, int i, float value) { (i == 0 ? v.x : i == 1 ? v.y : v.z) = value; };
    set(centre, o.axis, plane);
    set(centre, o.lateral, (a + b) / 2);
    centre.y = height / 2;
    set(size, o.axis, 0.12f);
    set(size, o.lateral, b - a + 0.111f);
    size.y = height + 0.108f;
    o.door = platform::Bounds(centre, size);
    return o;
}

const std::array<Sightlines::Opening, Sightlines::WallCount>& Sightlines::Walls() {
    static const std::array<Opening, WallCount> walls = {
        Opening::Make(0, -2.49f, -3.39f, 3.39f, 0.38f, 1.72f, 2.27f),
        Opening::Make(2, -1.015f, -5.95f, -2.57f, -4.05f, -3.11f, 2.147f),
        Opening::Make(0, -5.885f, -3.31f, -1.08f, 0, 0, 0),
        Opening::Make(2, -2.09f, -4.61f, -2.57f, -4.05f, -3.11f, 2.147f),
        Opening::Make(0, -4.56f, -3.31f, -2.03f, 0, 0, 0),
    };
    return walls;
}

bool Sightlines::Hides(const Opening& w, bool doorSeen, Vector3 eye, Vector3 lo, Vector3 hi) {
    const int a = w.axis, l = w.lateral;
    const float ea = Axis(eye, a), el = Axis(eye, l);
    const float d = w.centre - ea;
    if (std::fabs(d) < 0.029f) return false;
    if (d > 0 ? Axis(lo, a) < w.centre + 0.015f : Axis(hi, a) > w.centre - 0.015f) return false;
    const float t1 = d / (Axis(lo, a) - ea), t2 = d / (Axis(hi, a) - ea);
    const float low = el + std::min(t1 * (Axis(lo, l) - el), t2 * (Axis(lo, l) - el));
    const float high = el + std::max(t1 * (Axis(hi, l) - el), t2 * (Axis(hi, l) - el));
    const float bottom = eye.y + std::min(t1 * (lo.y - eye.y), t2 * (lo.y - eye.y));
    const float top = eye.y + std::max(t1 * (hi.y - eye.y), t2 * (hi.y - eye.y));
    if (low < w.lo || high > w.hi || bottom < -0.013f) return false;
    if (top > 2.74f) return false;
    if (!doorSeen) return true;
    return high < w.doorL || low > w.doorR || bottom > w.lintel;
}

void Sightlines::Include(platform::Renderer* renderer) {
    if (renderer) parts.emplace_back(renderer);
}

void Sightlines::OnEnable() {
    main = platform::Camera::Main();
    if (parts.capacity() < 128) parts.reserve(128);
    if (hidden.capacity() < 128) hidden.reserve(128);
    beginHook = platform::RenderPipeline::AddBeginCamera([this](platform::Camera& c) { Begin(c); });
    endHook = platform::RenderPipeline::AddEndCamera([this](platform::Camera& c) {
        if (&c == main.Get()) Reveal();
    });
}

void Sightlines::OnDisable() {
    platform::RenderPipeline::Remove(beginHook);
    platform::RenderPipeline::Remove(endHook);
    beginHook = endHook = -1;
    Reveal();
}

void Sightlines::Reveal() {
    for (const auto& h : hidden)
        if (platform::Renderer* r = h.Get()) r->SetForceRenderingOff(false);
    hidden.clear();
}

void Sightlines::Begin(platform::Camera& camera) {
    Reveal();
    if (!main.Get()) main = platform::Camera::Main();
    if (&camera != main.Get() || camera.Orthographic()) return;
    const Vector3 eye = camera.Owner().GetTransform().Position();
    const auto planes = Planes(camera.ProjectionMatrix() * camera.WorldToCameraMatrix());
    const auto& walls = Walls();
    for (int j = 0; j < WallCount; ++j) doors[j] = walls[j].door.Size().y > 0.3f && Meets(planes, walls[j].door);
    for (const auto& h : parts) {
        platform::Renderer* r = h.Get();
        if (!r || !r->Enabled() || r->ForceRenderingOff() || !r->Owner().ActiveInHierarchy() ||
            r->ShadowCasting() != platform::ShadowCastingMode::Off)
            continue;
        const platform::Bounds b = r->WorldBounds();
        if (!Meets(planes, b)) continue;
        const Vector3 lo = b.Min(), hi = b.Max();
        for (int j = 0; j < WallCount; ++j)
            if (Hides(walls[j], doors[j], eye, lo, hi)) {
                r->SetForceRenderingOff(true);
                hidden.emplace_back(r);
                break;
            }
    }
    lastHidden = hidden.size();
}

}  // namespace devezer
