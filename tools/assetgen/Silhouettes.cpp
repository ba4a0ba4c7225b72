// The shadow silhouette pack "Interiors/Shadows": for every scene mesh that throws its own
// shadow, the same surface welded to one vertex per place and facing (no texture coordinates,
// colours or tangents) with its sub-meshes merged into one draw per face culling, so a shadow
// pass draws each piece of furniture once. Written from the same in-memory meshes as the scene.
#include <cstring>
#include <map>
#include <set>
#include <tuple>

#include "platform/io/BinaryReader.h"
#include "platform/io/Deflate.h"
#include "tools/assetgen/Content.h"
#include "tools/assetgen/Materials.h"

namespace assetgen {

namespace {

std::int8_t Snorm(float v) {
    const float c = std::clamp(v, -1.0f, 1.0f) * 127.0f;
    return static_cast<std::int8_t>(c < 0 ? c - 0.5f : c + 0.5f);
}

void WriteRecord(platform::BinaryWriter& w, const std::string& key, const Mesh& mesh,
                 const std::function<bool(const std::string&)>& twoSided) {
    using Point = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::int8_t, std::int8_t, std::int8_t>;
    std::map<Point, std::uint32_t> welded;
    std::vector<Vector3> positions;
    std::vector<std::array<std::int8_t, 3>> normals;
    std::array<std::vector<std::uint32_t>, 2> sides;  // both faces, back faces culled
    std::size_t sceneIndices = 0;
    for (const SubMesh& sub : mesh.subMeshes) {
        sceneIndices += sub.indices.size();
        std::vector<std::uint32_t>& out = sides[twoSided(sub.material) ? 0 : 1];
        for (std::uint32_t i : sub.indices) {
            const Vector3 p = mesh.positions[i];
            const Vector3 n = i < mesh.normals.size() ? mesh.normals[i] : Vector3{0, 1, 0};
            const std::array<std::int8_t, 3> q{Snorm(n.x), Snorm(n.y), Snorm(n.z)};
            std::uint32_t bits[3];
            std::memcpy(bits, &p, sizeof bits);
            const auto [it, added] = welded.try_emplace({bits[0], bits[1], bits[2], q[0], q[1], q[2]},
                                                        static_cast<std::uint32_t>(positions.size()));
            if (added) {
                positions.push_back(p);
                normals.push_back(q);
            }
            out.push_back(it->second);
        }
    }
    w.WriteString(key);
    w.WriteI32(static_cast<std::int32_t>(mesh.positions.size()));
    w.WriteI32(static_cast<std::int32_t>(mesh.subMeshes.size()));
    w.WriteI32(static_cast<std::int32_t>(sceneIndices));
    w.WriteI32(static_cast<std::int32_t>(positions.size()));
    const int parts = (sides[0].empty() ? 0 : 1) + (sides[1].empty() ? 0 : 1);
    w.WriteI32(parts);
    if (!sides[0].empty()) w.WriteI32(0), w.WriteI32(static_cast<std::int32_t>(sides[0].size()));
    if (!sides[1].empty()) w.WriteI32(2), w.WriteI32(static_cast<std::int32_t>(sides[1].size()));
    for (std::size_t v = 0; v < positions.size(); ++v) {
        w.WriteF32(positions[v].x);
        w.WriteF32(positions[v].y);
        w.WriteF32(positions[v].z);
        for (std::int8_t c : normals[v]) w.WriteI8(c);
        w.WriteI8(0);
    }
    const bool wide = positions.size() >= 65535;
    for (const auto& side : sides)
        for (std::uint32_t i : side) wide ? w.WriteU32(i) : w.WriteU16(static_cast<std::uint16_t>(i));
}

bool Casts(const NodeDef& node) {
    if (node.mesh < 0 || node.skin >= 0) return false;
    const auto it = node.extras.find("shadows");
    return it == node.extras.end() || (it->is_string() && it->get<std::string>() == "on");
}

}  // namespace

std::vector<std::uint8_t> SilhouettePack(const Document& scene,
                                         const std::vector<std::pair<std::string, Mesh>>& replaced) {
    std::map<std::string, bool> sidedness;
    const auto twoSided = [&sidedness](const std::string& material) {
        const auto it = sidedness.find(material);
        if (it != sidedness.end()) return it->second;
        return sidedness[material] = PaletteMaterial(material).doubleSided;
    };
    platform::BinaryWriter w;
    std::set<std::string> written;
    for (int i = 0; i < scene.NodeCount(); ++i) {
        const NodeDef& node = scene.Node(i);
        if (!Casts(node)) continue;
        const Mesh& mesh = scene.Meshes()[static_cast<std::size_t>(node.mesh)];
        const std::string key = node.name + "@" + mesh.name;
        if (mesh.subMeshes.empty() || !written.insert(key).second) continue;
        WriteRecord(w, key, mesh, twoSided);
    }
    for (const auto& [object, mesh] : replaced) {
        const std::string key = object + "@" + mesh.name;
        if (written.insert(key).second) WriteRecord(w, key, mesh, twoSided);
    }
    w.WriteString("");
    return platform::DeflateRaw(w.Bytes());
}

}  // namespace assetgen
