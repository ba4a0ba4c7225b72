#include "character/GroomDetail.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/core/Errors.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/io/BinaryReader.h"
#include "platform/io/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace devezer {

using platform::Vector3;

namespace {
const char* const mismatch = "Mismatch in packed portrait data";
// Upload without validating indices (they are checked while reading) and without recomputing
// bounds (the record's own, grown).
constexpr unsigned fast = platform::DontValidateIndices | platform::DontRecalculateBounds;
constexpr std::int64_t largest16Bit = 65534;  // vertices up to this many use 16-bit indices

[[noreturn]] void Mismatch() { throw platform::InvalidDataError(mismatch); }

Vector3 ReadPoint(platform::BinaryReader& in) {
    const float x = in.ReadF32(), y = in.ReadF32(), z = in.ReadF32();
    return {x, y, z};
}
}  // namespace

GroomDetail::GroomDetail() = default;
GroomDetail::~GroomDetail() = default;

void GroomDetail::Mount(platform::Transform& root) {
    if (root.Find("Waves")) return;
    const auto bytes = platform::Resources::LoadBytes("Character/Groom");
    if (!bytes) throw platform::InvalidDataError("Missing portrait fibres Character/Groom");
    platform::Resources::Reading("Character/Groom", [&] { Mount(root, *bytes); });
}

void GroomDetail::Mount(platform::Transform& root, std::span<const std::uint8_t> pack) {
    if (root.Find("Waves")) return;
    platform::Scene& scene = root.GetScene();
    std::vector<platform::SceneObject*> made;
    try {
        platform::BinaryReader in(pack);
        if (in.Remaining() < 4) throw platform::InvalidDataError("Bad portrait fibre version");
        const std::uint32_t magic = in.ReadU32();
        const std::uint32_t three = platform::FourCC("GRO3");
        if ((magic | 0x01000000u) != three) throw platform::InvalidDataError("Bad portrait fibre version");
        const bool marksFine = magic == three;
        for (int part = 0; part < Parts; ++part) {
            const std::string name = in.ReadShortString();
            const std::int64_t vertices = in.ReadU32();
            // A negative count marks fine hair in "GRO3"; the count's size is the channels either way.
            const std::int64_t signedChannels = in.ReadI32();
            const std::int64_t channels = std::llabs(signedChannels);
            const bool fine = marksFine && signedChannels < 0;
            if (channels > 8) Mismatch();
            std::array<int, Levels>& level = counts[static_cast<std::size_t>(part)];
            std::array<std::int64_t, Levels> read{};
            for (std::int64_t& c : read) c = in.ReadI32();
            const std::int64_t whole = read[Levels - 1];
            for (std::int64_t c : read)
                if (c < 0 || c > whole) Mismatch();
            const Vector3 lo = ReadPoint(in), hi = ReadPoint(in);
            const std::int64_t stride = 24 + 4 * channels;
            const std::int64_t indexSize = vertices > largest16Bit ? 4 : 2;
            if (vertices * stride > static_cast<std::int64_t>(in.Remaining())) Mismatch();
            const std::span<const std::uint8_t> vertexBytes = in.ReadBytes(static_cast<std::size_t>(vertices * stride));
            if (whole * indexSize > static_cast<std::int64_t>(in.Remaining())) Mismatch();
            const std::span<const std::uint8_t> indexBytes = in.ReadBytes(static_cast<std::size_t>(whole * indexSize));
            for (std::int64_t i = 0; i < whole; ++i) {
                const std::size_t at = static_cast<std::size_t>(i * indexSize);
                const std::uint32_t index =
                    indexSize == 2 ? static_cast<std::uint32_t>(indexBytes[at] | indexBytes[at + 1] << 8)
                                   : static_cast<std::uint32_t>(indexBytes[at] | indexBytes[at + 1] << 8 |
                                                                indexBytes[at + 2] << 16) |
                                         static_cast<std::uint32_t>(indexBytes[at + 3]) << 24;
                if (index >= static_cast<std::uint64_t>(vertices)) Mismatch();
            }
            if (fine) soft.insert(name);
            for (int l = 0; l < Levels; ++l) level[static_cast<std::size_t>(l)] = static_cast<int>(read[static_cast<std::size_t>(l)]);
            // The head hair lies close to the skull; the others may stray further.
            platform::Bounds bounds = platform::Bounds::MinMax(lo, hi);
            bounds.Expand(name == "Waves" ? 0.003f : 0.037f);

            auto mesh = std::make_unique<platform::Mesh>(name);
            std::vector<platform::VertexAttributeDescriptor> layout = {
                {platform::VertexAttribute::Position, platform::VertexAttributeFormat::Float32, 3},
                {platform::VertexAttribute::Normal, platform::VertexAttributeFormat::SNorm8, 4},
                {platform::VertexAttribute::Tangent, platform::VertexAttributeFormat::SNorm8, 4},
                {platform::VertexAttribute::Color, platform::VertexAttributeFormat::UNorm8, 4}};
            for (int c = 0; c < channels; ++c)
                layout.push_back({static_cast<platform::VertexAttribute>(static_cast<int>(platform::VertexAttribute::TexCoord0) + c),
                                  platform::VertexAttributeFormat::Float16, 2});
            mesh->SetVertexBufferParams(static_cast<int>(vertices), layout);
            mesh->SetVertexBufferData(vertexBytes, 0, static_cast<int>(vertices), 0, fast);
            const platform::IndexFormat format = indexSize == 4 ? platform::IndexFormat::UInt32 : platform::IndexFormat::UInt16;
            mesh->SetIndexBufferParams(static_cast<int>(whole), format);
            mesh->SetIndexBufferData(indexBytes, 0, static_cast<int>(whole), fast);
            mesh->SetSubMeshCount(1);
            mesh->SetBounds(bounds);
            Range(*mesh, static_cast<int>(whole));
            mesh->UploadMeshData(false);

            platform::SceneObject* hair = scene.CreateObject(name, &root);
            made.push_back(hair);
            hair->SetLayer(root.Owner().Layer());
            hair->AddComponent<platform::MeshFilter>()->SetMesh(mesh.get());
            platform::Material* none[] = {nullptr};
            hair->AddComponent<platform::MeshRenderer>()->SetSharedMaterials(none);
            models[static_cast<std::size_t>(part)] = std::move(mesh);
            ++loaded;
        }
        if (in.Remaining() != 1 || in.ReadU8() != 0) Mismatch();
    } catch (const platform::EndOfDataError&) {
        for (platform::SceneObject* o : made) scene.DestroyImmediate(o);
        Dispose();
        Mismatch();
    } catch (...) {
        for (platform::SceneObject* o : made) scene.DestroyImmediate(o);
        Dispose();
        throw;
    }
}

void GroomDetail::Range(platform::Mesh& mesh, int count) {
    platform::SubMeshDescriptor d;
    d.indexStart = 0;
    d.indexCount = count;
    d.topology = platform::MeshTopology::Triangles;
    d.bounds = mesh.GetBounds();
    d.firstVertex = 0;
    d.vertexCount = mesh.VertexCount();
    mesh.SetSubMesh(0, d, fast);
}

void GroomDetail::Focus(const platform::Camera* camera, const platform::Transform& neck, int quality) {
    if (loaded == 0 || !camera) return;
    const platform::Transform& view = camera->GetTransform();
    const Vector3 p = neck.TransformPoint({0, -0.031f, 0.106f});
    const float depth = std::max(Vector3::Dot(p - view.Position(), view.Forward()), 0.19f);
    float size = std::fabs(camera->ProjectionMatrix()(1, 1)) * static_cast<float>(camera->PixelHeight()) * 0.114f / depth;
    size *= quality == 0 ? 1.16f : quality == 1 ? 0.823f : quality == 3 ? 1.5f : 0.511f;
    int l = current;
    bool down = false;
    while (l > 0 && size < 0.912f * Breaks[static_cast<std::size_t>(l - 1)]) --l, down = true;
    if (!down)
        while (l < Levels - 1 && size > 1.084f * Breaks[static_cast<std::size_t>(l)]) ++l;
    Select(l);
}

void GroomDetail::Select(int level) {
    if (level == current) return;
    current = level;
    for (int i = 0; i < Parts; ++i)
        if (platform::Mesh* m = models[static_cast<std::size_t>(i)].get())
            Range(*m, counts[static_cast<std::size_t>(i)][static_cast<std::size_t>(level)]);
}

void GroomDetail::Dispose() {
    for (auto& m : models) m.reset();
    loaded = 0;
}

}  // namespace devezer
