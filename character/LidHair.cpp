#include "character/LidHair.h"

#include <vector>

#include "platform/core/Errors.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/io/BinaryReader.h"
#include "platform/io/Resources.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace devezer {

using platform::Vector3;
using platform::Vector4;

namespace {
const char* const inconsistent = "Inconsistent lid hair data";
constexpr std::int64_t pointBytes = 12 + 12 + 4 + 4;  // position, tangent, width, colour
constexpr std::int64_t shapeBytes = 12 + 12;          // position and tangent deltas per point

Vector3 Read3(platform::BinaryReader& in) {
    const float x = in.ReadF32(), y = in.ReadF32(), z = in.ReadF32();
    return {x, y, z};
}
}  // namespace

LidHair::LidHair() = default;
LidHair::~LidHair() = default;

void LidHair::Mount(platform::Transform& head, bool enabled) {
    if (!enabled) return;
    const auto bytes = platform::Resources::LoadBytes("Character/Lids");
    if (!bytes) return;
    platform::Resources::Reading("Character/Lids", [&] { Mount(head, *bytes); });
}

void LidHair::Mount(platform::Transform& head, std::span<const std::uint8_t> file) {
    try {
        platform::BinaryReader in(file);
        if (in.Remaining() < 4 || in.ReadU32() != platform::FourCC("LID1"))
            throw platform::InvalidDataError("Bad lid hair format");
        for (int block = 0; block < 2; ++block) {
            const std::string target = in.ReadString();
            platform::Transform* child = head.Find(target);
            platform::SkinnedMeshRenderer* renderer =
                child ? child->Owner().GetComponent<platform::SkinnedMeshRenderer>() : nullptr;
            std::unique_ptr<platform::Mesh> mesh = Filaments(in, target);
            if (renderer) renderer->SetSharedMesh(mesh.get());
            (target == "Brows" ? brows : lashes) = std::move(mesh);
        }
        if (!brows || !lashes || !in.AtEnd()) throw platform::InvalidDataError(inconsistent);
    } catch (const platform::EndOfDataError&) {
        Dispose();
        throw platform::InvalidDataError(inconsistent);
    } catch (const platform::FormatError&) {
        Dispose();
        throw platform::InvalidDataError(inconsistent);
    } catch (...) {
        Dispose();
        throw;
    }
}

std::unique_ptr<platform::Mesh> LidHair::Filaments(platform::BinaryReader& file, const std::string& name) {
    const std::int64_t strands = file.ReadI32(), per = file.ReadI32(), shapes = file.ReadI32();
    const std::int64_t n = strands * per;
    if (strands < 1 || per < 2 || n < 4 || n > 32000 || shapes < 1 || shapes > 4)
        throw platform::InvalidDataError("Invalid lid hair count");
    // Everything the block announces must be there before anything is made of it.
    if (n * pointBytes > static_cast<std::int64_t>(file.Remaining())) throw platform::EndOfDataError();
    const std::size_t points = static_cast<std::size_t>(n);
    std::vector<Vector3> position(points), tangent(points);
    std::vector<float> width(points);
    std::vector<platform::Color32> colour(points);
    for (Vector3& p : position) p = Read3(file);
    for (Vector3& t : tangent) t = Read3(file);
    for (float& w : width) w = file.ReadF32();
    for (platform::Color32& c : colour) {
        const auto b = file.ReadBytes(4);
        c = {b[0], b[1], b[2], b[3]};
    }

    const bool isBrow = name == "Brows";
    const std::size_t count = 2 * points;
    std::vector<Vector3> vertices(count), normals(count);
    std::vector<Vector4> tangents(count);
    std::vector<platform::Color32> colours(count);
    std::vector<platform::Vector2> uvs(count);
    for (std::size_t k = 0; k < points; ++k) {
        const Vector3 normal = Vector3{10.76f * position[k].x, -1, 0.081f}.Normalized();
        for (std::size_t side = 0; side < 2; ++side) {
            const std::size_t v = 2 * k + side;
            vertices[v] = position[k];
            normals[v] = normal;
            tangents[v] = {tangent[k].x, tangent[k].y, tangent[k].z, 1};
            colours[v] = colour[k];
            uvs[v] = {side == 0 ? -width[k] : width[k], isBrow ? 1.0f : 0.0f};
        }
    }
    std::vector<int> triangles;
    triangles.reserve(static_cast<std::size_t>(strands * (per - 1) * 6));
    for (std::int64_t k = 0; k < n; ++k) {
        if (k % per == per - 1) continue;
        const int a = static_cast<int>(2 * k);
        triangles.insert(triangles.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
    }
    auto mesh = std::make_unique<platform::Mesh>(name + " strokes");
    mesh->SetVertices(vertices);
    mesh->SetNormals(normals);
    mesh->SetTangents(tangents);
    mesh->SetColors32(colours);
    mesh->SetUVs(0, uvs);
    mesh->SetTriangles(triangles);

    if (n * shapeBytes * shapes > static_cast<std::int64_t>(file.Remaining())) throw platform::EndOfDataError();
    std::vector<Vector3> moved(count), turned(count);
    for (std::int64_t s = 0; s < shapes; ++s) {
        const std::string shape = file.ReadString();
        if (mesh->GetBlendShapeIndex(shape) >= 0) throw platform::InvalidDataError(inconsistent);
        for (std::size_t k = 0; k < points; ++k) moved[2 * k] = moved[2 * k + 1] = Read3(file);
        for (std::size_t k = 0; k < points; ++k) turned[2 * k] = turned[2 * k + 1] = Read3(file);
        mesh->AddBlendShapeFrame(shape, 100, moved, {}, turned);
    }
    mesh->RecalculateBounds();
    platform::Bounds b = mesh->GetBounds();
    b.Expand(0.042f);
    mesh->SetBounds(b);
    return mesh;
}

void LidHair::Dispose() {
    brows.reset();
    lashes.reset();
}

}  // namespace devezer
