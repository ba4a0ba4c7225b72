#include "rendering/Hillside.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/io/BinaryReader.h"
#include "platform/io/Deflate.h"
#include "platform/io/Resources.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"
#include "rendering/RenderingNames.h"

namespace devezer {

namespace {

constexpr std::int32_t maxSections = 48, maxVertices = 200000, maxIndices = 900000;
// The most a section's name and counts take: a five-byte length, a name of up to 255 bytes and
// the two counts.
constexpr std::size_t sectionHeadBytes = 5 + 255 + 8;

const std::vector<platform::VertexAttributeDescriptor>& Format() {
    using A = platform::VertexAttribute;
    using F = platform::VertexAttributeFormat;
    static const std::vector<platform::VertexAttributeDescriptor> layout = {
        {A::Position, F::Float32, 3}, {A::Normal, F::SNorm8, 4},    {A::Color, F::UNorm8, 4},
        {A::TexCoord0, F::Float32, 2}, {A::TexCoord1, F::UNorm8, 4},
    };
    return layout;
}

}  // namespace

bool Hillside::Create(platform::Transform& root) {
    const std::string path = std::string(Folder) + "Hillside";
    const auto pack = platform::Resources::LoadBytes(path);
    platform::Shader* shader = platform::Shader::Find(names::terraceShader);
    if (!pack || !shader || !shader->IsSupported()) return false;
    platform::Scene& scene = root.Owner().GetScene();
    platform::SceneObject* object = scene.CreateObject(ObjectName, &root);
    Hillside* hills = object->AddComponent<Hillside>();
    try {
        platform::Resources::Reading(path, [&] { hills->Read(*pack, shader); });
        return true;
    } catch (const std::exception& e) {
        platform::Log::Warning(std::string("Outdoor detail could not be loaded. ") + e.what());
        object->SetActive(false);
        scene.Destroy(object);
        return false;
    }
}

void Hillside::Read(std::span<const std::uint8_t> packed, platform::Shader* shader) {
    // The stream is inflated only as far as the counts read so far allow: the header, then each
    // section's name and counts, then the vertices and indices those counts give.
    platform::Inflater stream(packed);
    std::vector<std::uint8_t> data;
    std::size_t at = 0;
    auto inflated = [&](std::size_t bytes) {
        stream.Extend(data, at + bytes);  // a stream that ends early fails below as a short read
        platform::BinaryReader r(data);
        r.Seek(at);
        return r;
    };
    platform::BinaryReader head = inflated(8);
    if (head.ReadI32() != 1) throw platform::InvalidDataError("Unknown street format.");
    const std::int32_t count = head.ReadI32();
    if (count < 1 || count > maxSections) throw platform::InvalidDataError("Invalid street count.");
    at = head.Position();
    sections.clear();
    stone = std::make_unique<platform::Material>(shader, "Courtyard in the sun");
    for (const char* family : {"Stonework", "Terracotta"})
        for (const char* suffix : {"Color", "Slope", "Finish"}) {
            // The textures belong to the resource cache of the material's users: kept here.
            auto texture = platform::Texture2D::Shared(std::string(Folder) + family + suffix, std::string(suffix) != "Color");
            if (!texture) continue;
            stone->SetTexture(std::string("_") + family + suffix, texture.get());
            textures.push_back(std::move(texture));
        }
    for (std::int32_t s = 0; s < count; ++s) {
        platform::BinaryReader sectionHead = inflated(sectionHeadBytes);
        const std::string name = sectionHead.ReadString();
        const std::int32_t vertices = sectionHead.ReadI32(), indices = sectionHead.ReadI32();
        const std::string invalid = "Invalid geometry in " + name;
        if (vertices < 3 || vertices > maxVertices || indices < 3 || indices > maxIndices || indices % 3 != 0)
            throw platform::InvalidDataError(invalid);
        at = sectionHead.Position();
        platform::BinaryReader r = inflated(std::size_t(vertices) * VertexBytes + std::size_t(indices) * 4);
        const std::span<const std::uint8_t> vertexBytes = r.ReadBytes(std::size_t(vertices) * VertexBytes);
        for (std::int32_t v = 0; v < vertices; ++v) {
            float p[3];
            std::memcpy(p, vertexBytes.data() + std::size_t(v) * VertexBytes, sizeof p);
            if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) throw platform::InvalidDataError(invalid);
        }
        std::vector<std::uint32_t> triangles(static_cast<std::size_t>(indices));
        for (std::uint32_t& i : triangles) {
            const std::int32_t index = r.ReadI32();
            if (index < 0 || index >= vertices) throw platform::InvalidDataError(invalid);
            i = static_cast<std::uint32_t>(index);
        }
        at = r.Position();
        auto mesh = std::make_unique<platform::Mesh>(name);
        mesh->SetVertexBufferParams(vertices, Format());
        mesh->SetVertexBufferData(vertexBytes, 0, vertices);
        mesh->SetIndexBufferParams(indices, platform::IndexFormat::UInt32);
        mesh->SetIndexBufferData(triangles, 0);
        mesh->SetSubMeshCount(1);
        platform::SubMeshDescriptor sub;
        sub.indexCount = indices;
        mesh->SetSubMesh(0, sub);
        platform::Bounds bounds = mesh->GetBounds();
        bounds.extents += platform::Vector3{0.105f, 0.105f, 0.105f};
        mesh->SetBounds(bounds);
        mesh->UploadMeshData(true);
        platform::SceneObject* piece = GetScene().CreateObject(name, &GetTransform());
        piece->AddComponent<platform::MeshFilter>()->SetMesh(mesh.get());
        auto* renderer = piece->AddComponent<platform::MeshRenderer>();
        renderer->SetSharedMaterial(stone.get());
        renderer->SetShadowCasting(platform::ShadowCastingMode::Off);
        renderer->SetReceiveShadows(false);
        renderer->SetMotionVectors(platform::MotionVectorMode::Object);
        sections.push_back(std::move(mesh));
    }
}

void Hillside::OnDestroy() {
    sections.clear();
    stone.reset();
    textures.clear();
}

}  // namespace devezer
