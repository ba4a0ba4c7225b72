#include "clothing/FabricDepth.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "clothing/ClothHistory.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/io/BinaryReader.h"
#include "platform/io/Deflate.h"
#include "platform/io/Resources.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace devezer {

using platform::Vector3;

namespace {

FabricDepth*& Installed() {
    static FabricDepth* current = nullptr;
    return current;
}

void Erase(std::string& text, std::string_view part) {
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part)) text.erase(at, part.size());
}

}  // namespace

// --- Pairs -----------------------------------------------------------------------------------

struct FabricDepth::Pair {
    platform::Handle<platform::Renderer> source, depth;
    virtual ~Pair() = default;
    // Whether the proxy is drawn; hands the shadow to the proxy while active, back otherwise.
    bool Follow(bool active) {
        platform::Renderer* s = source.Get();
        platform::Renderer* d = depth.Get();
        if (!s || !d) return false;
        const bool visible = active && s->Enabled() && s->Owner().ActiveInHierarchy() && !s->ForceRenderingOff();
        if (d->Enabled() != visible) d->SetEnabled(visible);
        const platform::ShadowCastingMode mode = active ? platform::ShadowCastingMode::Off : platform::ShadowCastingMode::On;
        if (s->ShadowCasting() != mode) s->SetShadowCasting(mode);
        return visible;
    }
    virtual void Sync() {}
};

namespace {

struct Fabric final : FabricDepth::Pair {
    platform::Handle<ClothHistory> cloth;
    platform::Handle<platform::Mesh> original;
    platform::Mesh* silhouette = nullptr;
    std::vector<std::int32_t> copy;
    std::vector<Vector3> points;
    int shown = -1;
    void Sync() override {
        ClothHistory* c = cloth.Get();
        platform::Mesh* o = original.Get();
        if (!c || !o || !silhouette || shown == c->Revision()) return;
        const std::span<const Vector3> surface = c->Surface();
        for (std::size_t i = 0; i < copy.size(); ++i) {
            const auto k = static_cast<std::size_t>(copy[i]);
            points[i] = k < surface.size() ? surface[k] : Vector3{};
        }
        silhouette->SetVertices(points);
        silhouette->RecalculateNormals();
        silhouette->SetBounds(o->GetBounds());
        shown = c->Revision();
    }
};

struct Character final : FabricDepth::Pair {
    platform::Handle<platform::SkinnedMeshRenderer> from, to;
    int size = 0;
    void Sync() override {
        platform::SkinnedMeshRenderer* f = from.Get();
        platform::SkinnedMeshRenderer* t = to.Get();
        if (!f || !t) return;
        for (int s = 0; s < size; ++s) {
            const float w = f->GetBlendShapeWeight(s);
            if (t->GetBlendShapeWeight(s) != w) t->SetBlendShapeWeight(s, w);
        }
    }
};

}  // namespace

// --- The library -----------------------------------------------------------------------------------

bool FabricDepth::Layout::Matches(const platform::Mesh* mesh) const {
    if (!mesh || mesh->VertexCount() != vertices || mesh->SubMeshCount() != parts ||
        static_cast<int>(mesh->Bindposes().size()) != bones || mesh->BlendShapeCount() != shapes)
        return false;
    long total = 0;
    for (int p = 0; p < parts; ++p) total += mesh->GetSubMesh(p).indexCount;
    return total == original;
}

FabricDepth::Library FabricDepth::ReadLibrary(std::span<const std::uint8_t> deflated) {
    const std::vector<std::uint8_t> bytes = platform::Inflate(deflated);
    platform::BinaryReader r(bytes);
    Library library;
    try {
        for (std::string key = r.ReadString(); !key.empty(); key = r.ReadString()) {
            Layout l;
            l.vertices = r.ReadI32();
            l.parts = r.ReadI32();
            l.original = r.ReadI32();
            l.bones = r.ReadI32();
            l.shapes = r.ReadI32();
            l.cull = r.ReadI32();
            const std::int32_t n = r.ReadI32(), m = r.ReadI32();
            if (n < 0 || m < 0 || n > 65536 || m % 3 != 0)
                throw platform::InvalidDataError("The fabric shadow layout of " + key + " gives " + std::to_string(n) +
                                                 " vertices and " + std::to_string(m) + " indices");
            if (l.cull < 0 || l.cull > 2)
                throw platform::InvalidDataError("The fabric shadow layout of " + key + " has cull side " +
                                                 std::to_string(l.cull));
            if (static_cast<std::uint64_t>(n) * 4 + static_cast<std::uint64_t>(m) * 2 > r.Remaining())
                throw platform::InvalidDataError("The fabric shadow layout of " + key + " is cut short");
            l.source.resize(static_cast<std::size_t>(n));
            for (std::int32_t& s : l.source) {
                s = r.ReadI32();
                if (s < 0 || s >= l.vertices)
                    throw platform::InvalidDataError("The fabric shadow layout of " + key + " copies vertex " +
                                                     std::to_string(s) + " of " + std::to_string(l.vertices));
            }
            l.triangles.resize(static_cast<std::size_t>(m));
            for (std::uint16_t& t : l.triangles) {
                t = r.ReadU16();
                if (t >= n)
                    throw platform::InvalidDataError("The fabric shadow layout of " + key + " names proxy vertex " +
                                                     std::to_string(t) + " of " + std::to_string(n));
            }
            if (!library.emplace(key, std::move(l)).second)
                throw platform::InvalidDataError("The fabric shadow library gives " + key + " twice");
        }
    } catch (const platform::EndOfDataError&) {
        throw platform::InvalidDataError("The fabric shadow library is cut short");
    } catch (const platform::FormatError& e) {
        throw platform::InvalidDataError(std::string("The fabric shadow library is malformed: ") + e.what());
    }
    return library;
}

std::vector<std::uint8_t> FabricDepth::WriteRecords(const Library& library) {
    platform::BinaryWriter w;
    auto text = [&](const std::string& s) {
        std::uint32_t n = static_cast<std::uint32_t>(s.size());
        do {
            std::uint8_t b = n & 0x7f;
            n >>= 7;
            if (n) b |= 0x80;
            w.WriteU8(b);
        } while (n);
        for (char c : s) w.WriteU8(static_cast<std::uint8_t>(c));
    };
    for (const auto& [key, l] : library) {
        text(key);
        for (std::int32_t v : {l.vertices, l.parts, l.original, l.bones, l.shapes, l.cull,
                               static_cast<std::int32_t>(l.source.size()), static_cast<std::int32_t>(l.triangles.size())})
            w.WriteI32(v);
        for (std::int32_t s : l.source) w.WriteI32(s);
        for (std::uint16_t t : l.triangles) w.WriteU16(t);
    }
    text("");
    return w.Take();
}

// --- Installing --------------------------------------------------------------------------------

FabricDepth::FabricDepth() = default;
FabricDepth::~FabricDepth() = default;

FabricDepth* FabricDepth::Current() { return Installed(); }

FabricDepth* FabricDepth::Install(platform::SceneObject& owner) {
    platform::Shader* lit = platform::Shader::Find("Standard Lit");
    if (!lit) return nullptr;
    std::optional<std::vector<std::uint8_t>> file = platform::Resources::LoadBytes(LibraryFile);
    if (!file) return nullptr;
    Library library;
    try {
        library = ReadLibrary(*file);
    } catch (const std::exception& e) {
        platform::Log::Warning(std::string("Fabric shadows are off: ") + e.what());
        return nullptr;
    }
    file.reset();
    FabricDepth* manager = owner.AddComponent<FabricDepth>();
    manager->shader = lit;
    manager->data = std::move(library);
    Installed() = manager;
    return manager;
}

std::string FabricDepth::Key(const platform::Renderer& renderer, const platform::Mesh& mesh) {
    std::string name = mesh.GetName();
    Erase(name, " (Instance)");
    Erase(name, "(Clone)");
    return renderer.Owner().Name() + "@" + name;
}

platform::Material* FabricDepth::Opaque(int side) {
    side = std::clamp(side, 0, 2);
    if (!pass[side]) {
        auto material = std::make_unique<platform::Material>(shader, "Fabric depth " + std::to_string(side));
        material->SetFloat("_Cull", static_cast<float>(side));
        pass[side] = material.get();
        keep.push_back(std::move(material));
    }
    return pass[side];
}

template <class R>
R* FabricDepth::Make(platform::Renderer& source, int side) {
    platform::SceneObject* proxy = GetScene().CreateObject(ProxyName, &source.GetTransform());
    proxy->SetLayer(source.Owner().Layer());
    R* r = proxy->AddComponent<R>();
    r->SetEnabled(false);
    r->SetRenderingLayerMask(source.RenderingLayerMask());
    r->SetShadowCasting(platform::ShadowCastingMode::ShadowsOnly);
    r->SetMotionVectors(platform::MotionVectorMode::ForceNoMotion);
    r->SetReflectionProbeUsage(platform::ProbeUsage::Off);
    r->SetLightProbeUsage(platform::ProbeUsage::Off);
    r->SetSharedMaterial(Opaque(side));
    return r;
}

platform::Mesh* FabricDepth::Puppet(platform::Mesh& source, const Layout& layout) {
    if (auto found = characters.find(&source); found != characters.end()) return found->second;
    auto mesh = std::make_unique<platform::Mesh>("Moving depth of " + source.GetName());
    const std::size_t n = layout.source.size();
    const std::vector<Vector3>& positions = source.Vertices();
    const std::vector<Vector3>& normals = source.Normals();
    const std::vector<platform::BoneWeight>& weights = source.BoneWeights();
    std::vector<Vector3> p(n), q(normals.empty() ? 0 : n);
    std::vector<platform::BoneWeight> w(weights.empty() ? 0 : n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(layout.source[i]);
        p[i] = positions[k];
        if (!q.empty()) q[i] = normals[k];
        if (!w.empty()) w[i] = weights[k];
    }
    mesh->SetVertices(p);
    if (!q.empty()) mesh->SetNormals(q);
    if (!w.empty()) mesh->SetBoneWeights(w);
    mesh->SetBindposes(source.Bindposes());
    const std::vector<int> triangles(layout.triangles.begin(), layout.triangles.end());
    mesh->SetTriangles(triangles, 0, false);
    std::vector<Vector3> dv, dn, picked(n), pickedNormals(n);
    for (int s = 0; s < layout.shapes && s < source.BlendShapeCount(); ++s)
        for (int f = 0; f < source.GetBlendShapeFrameCount(s); ++f) {
            source.GetBlendShapeFrameVertices(s, f, &dv, &dn, nullptr);
            for (std::size_t i = 0; i < n; ++i) {
                const auto k = static_cast<std::size_t>(layout.source[i]);
                picked[i] = dv[k];
                pickedNormals[i] = dn[k];
            }
            mesh->AddBlendShapeFrame(source.GetBlendShapeName(s), source.GetBlendShapeFrameWeight(s, f), picked, pickedNormals);
        }
    mesh->SetBounds(source.GetBounds());
    mesh->UploadMeshData(true);
    platform::Mesh* made = mesh.get();
    keep.push_back(std::move(mesh));
    characters[&source] = made;
    return made;
}

// --- Registering -------------------------------------------------------------------------------

void FabricDepth::Dress(platform::Transform& actor) {
    FabricDepth* self = Current();
    if (!self) return;
    for (platform::SkinnedMeshRenderer* source : actor.Owner().GetComponentsInChildren<platform::SkinnedMeshRenderer>(true)) {
        platform::Mesh* mesh = source->SharedMesh();
        if (!mesh || !mesh->IsReadable() || source->Owner().Name() == ProxyName) continue;
        const auto found = self->data.find(Key(*source, *mesh));
        if (found == self->data.end() || found->second.bones <= 0 || !found->second.Matches(mesh)) continue;
        const Layout& layout = found->second;
        platform::SkinnedMeshRenderer* proxy = nullptr;
        if (platform::Transform* old = source->GetTransform().Find(ProxyName))
            proxy = old->Owner().GetComponent<platform::SkinnedMeshRenderer>();
        if (!proxy) proxy = self->Make<platform::SkinnedMeshRenderer>(*source, layout.cull);
        proxy->SetRootBone(source->RootBone() ? source->RootBone() : &source->GetTransform());
        const std::vector<platform::Transform*> bones = source->Bones();
        proxy->SetBones(bones);
        proxy->SetSharedMesh(self->Puppet(*mesh, layout));
        proxy->SetLocalBounds(source->LocalBounds());
        proxy->SetUpdateWhenOffscreen(false);
        auto pair = std::make_unique<Character>();
        pair->source = source;
        pair->depth = proxy;
        pair->from = source;
        pair->to = proxy;
        pair->size = proxy->SharedMesh()->BlendShapeCount();
        self->items.push_back(std::move(pair));
    }
}

void FabricDepth::Track(ClothHistory& cloth, platform::Mesh& mesh) {
    FabricDepth* self = Current();
    if (!self) return;
    auto* renderer = cloth.Owner().GetComponent<platform::MeshRenderer>();
    if (!renderer || renderer->ShadowCasting() != platform::ShadowCastingMode::On) return;
    const auto found = self->data.find(Key(*renderer, mesh));
    if (found == self->data.end() || !found->second.Matches(&mesh)) return;
    const Layout& layout = found->second;
    auto pair = std::make_unique<Fabric>();
    pair->cloth = &cloth;
    pair->original = &mesh;
    pair->copy = layout.source;
    pair->points.assign(layout.source.size(), Vector3{});
    platform::MeshRenderer* proxy = self->Make<platform::MeshRenderer>(*renderer, layout.cull);
    auto silhouette = std::make_unique<platform::Mesh>("Depth of " + mesh.GetName());
    silhouette->MarkDynamic();
    silhouette->SetVertices(pair->points);
    const std::vector<int> triangles(layout.triangles.begin(), layout.triangles.end());
    silhouette->SetTriangles(triangles, 0, false);
    proxy->Owner().AddComponent<platform::MeshFilter>()->SetMesh(silhouette.get());
    pair->silhouette = silhouette.get();
    self->keep.push_back(std::move(silhouette));
    pair->source = renderer;
    pair->depth = proxy;
    self->items.push_back(std::move(pair));
}

void FabricDepth::Profile(platform::Renderer& source, platform::Mesh& shape) {
    FabricDepth* self = Current();
    auto* plain = dynamic_cast<platform::MeshRenderer*>(&source);
    if (!self || !plain || source.ShadowCasting() != platform::ShadowCastingMode::On) return;
    platform::MeshRenderer* proxy = self->Make<platform::MeshRenderer>(source, 0);
    proxy->Owner().AddComponent<platform::MeshFilter>()->SetMesh(&shape);
    auto pair = std::make_unique<Pair>();
    pair->source = &source;
    pair->depth = proxy;
    self->items.push_back(std::move(pair));
}

// --- Upkeep ------------------------------------------------------------------------------------

void FabricDepth::LateUpdate() {
    for (auto& pair : items)
        if (pair->Follow(true)) pair->Sync();
}

void FabricDepth::OnDisable() {
    for (auto& pair : items) pair->Follow(false);
}

void FabricDepth::OnDestroy() {
    if (Installed() == this) Installed() = nullptr;
    for (auto& pair : items)
        if (platform::Renderer* d = pair->depth.Get())
            if (auto* filter = d->Owner().GetComponent<platform::MeshFilter>()) filter->SetMesh(nullptr);
    items.clear();
    characters.clear();
    keep.clear();
}

}  // namespace devezer
