/*
 * Holds a scene as flat arrays of nodes, meshes, skins, cameras, lights and materials, and turns
 * it into one binary glTF file in memory. The Add methods append and return an index, which other
 * entries use as their link, so array order must stay as built. WriteGlb reads the arrays once
 * they are filled, converts geometry and transforms to glTF's frame through the gf helpers, and
 * leaves the document unchanged. Its Packer collects raw bytes while the JSON that refers to them
 * is built, and the two are joined as chunks last.
 */
#include "tools/assetgen/Gltf.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/scene/GltfFrame.h"

namespace assetgen {

namespace gf = platform::gltf;

double Num(float v) {
    // The shortest decimal that reads back to the float, so the text says 0.3 rather than the
    // double nearest to the float 0.3.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating zero, so the string has to be cut at r.ptr before strtod
    // reads it.
    return std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
}

Json Vec(Vector3 v) { return Json::array({Num(v.x), Num(v.y), Num(v.z)}); }

// The first definition of a name wins: a later one is dropped even if its values differ. The index
// is taken before the push, so it equals the slot the material lands in.
void Document::DefineMaterial(const MaterialDef& material) {
    if (materialIndex.count(material.name)) return;
    materialIndex[material.name] = static_cast<int>(materials.size());
    materials.push_back(material);
}

int Document::AddMesh(Mesh mesh) {
    meshes.push_back(std::move(mesh));
    return static_cast<int>(meshes.size()) - 1;
}

// A parent must be added before its children, because its child list is updated here by index. A
// negative parent makes a root.
int Document::AddNode(const std::string& name, int parent, Vector3 position, Quaternion rotation, Vector3 scale) {
    NodeDef n;
    n.name = name;
    n.parent = parent;
    n.position = position;
    n.rotation = rotation;
    n.scale = scale;
    nodes.push_back(std::move(n));
    const int index = static_cast<int>(nodes.size()) - 1;
    if (parent >= 0) nodes[parent].children.push_back(index);
    return index;
}

int Document::AddSkin(SkinDef skin) {
    skins.push_back(std::move(skin));
    return static_cast<int>(skins.size()) - 1;
}

int Document::AddCamera(const CameraDef& camera) {
    cameras.push_back(camera);
    return static_cast<int>(cameras.size()) - 1;
}

int Document::AddLight(const LightDef& light) {
    lights.push_back(light);
    return static_cast<int>(lights.size()) - 1;
}

// Resolves a path such as "a/b" by trying every node named "a", at any depth, as the start and
// then stepping down through children by name. At each step the first child with the name is taken
// and its siblings are not retried, but a dead end moves on to the next start node. Returns -1 if
// none fits.
int Document::Find(const std::string& path) const {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        // On the last part slash is npos, and the oversized length makes substr take the rest of
        // the path.
        parts.push_back(path.substr(start, slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    for (int i = 0; i < NodeCount(); ++i) {
        if (nodes[i].name != parts[0]) continue;
        int at = i;
        for (std::size_t k = 1; k < parts.size() && at >= 0; ++k) {
            int next = -1;
            for (int c : nodes[at].children)
                if (nodes[c].name == parts[k]) {
                    next = c;
                    break;
                }
            at = next;
        }
        if (at >= 0) return at;
    }
    return -1;
}

// Climbs from the node to its root, putting each parent's matrix on the left: for c under p the
// result is P * C. A negative index gives the identity.
Matrix4x4 Document::WorldMatrix(int node) const {
    Matrix4x4 m = Matrix4x4::Identity();
    for (int n = node; n >= 0; n = nodes[n].parent)
        m = Matrix4x4::TRS(nodes[n].position, nodes[n].rotation, nodes[n].scale) * m;
    return m;
}

namespace {

constexpr int Float = 5126, UnsignedShort = 5123, UnsignedInt = 5125, UnsignedByte = 5121;

double F(float v) { return Num(v); }
Json Array(Vector3 v) { return Vec(v); }
Json Array(Quaternion q) { return Json::array({F(q.x), F(q.y), F(q.z), F(q.w)}); }

// Builds the single binary buffer and the JSON tables describing it. Every Add makes one view and
// one accessor, so the two tables stay in step.
class Packer {
public:
    std::vector<std::uint8_t> bin;
    Json bufferViews = Json::array();
    Json accessors = Json::array();

    int Add(const void* data, std::size_t bytes, int componentType, const char* type, std::size_t count,
            bool normalized = false, Json min = nullptr, Json max = nullptr, int target = 0) {
        while (bin.size() % 4) bin.push_back(0);
        // The padding above starts each block on a multiple of 4, as glTF alignment needs: after 6
        // bytes of short indices, the next block begins at 8.
        const std::size_t offset = bin.size();
        const auto* p = static_cast<const std::uint8_t*>(data);
        bin.insert(bin.end(), p, p + bytes);
        Json view = {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}};
        // Vertex data passes 34962 and index data 34963; zero leaves the hint out, as for the bind
        // matrices.
        if (target) view["target"] = target;
        bufferViews.push_back(view);
        Json acc = {{"bufferView", bufferViews.size() - 1},
                    {"componentType", componentType},
                    {"count", count},
                    {"type", type}};
        if (normalized) acc["normalized"] = true;
        if (!min.is_null()) acc["min"] = min;
        if (!max.is_null()) acc["max"] = max;
        accessors.push_back(acc);
        return static_cast<int>(accessors.size()) - 1;
    }

    // Packs points as tight float triples. Bounds are requested for positions, where glTF requires
    // min and max.
    int Vec3(const std::vector<Vector3>& v, bool bounds) {
        std::vector<float> f;
        f.reserve(v.size() * 3);
        Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
        for (Vector3 p : v) {
            f.insert(f.end(), {p.x, p.y, p.z});
            lo = Vector3::Min(lo, p);
            hi = Vector3::Max(hi, p);
        }
        // Without points the loop never replaces the huge start values, so the bounds fall back to
        // zero.
        if (v.empty()) lo = hi = Vector3{};
        return Add(f.data(), f.size() * 4, Float, "VEC3", v.size(), false, bounds ? Array(lo) : Json(nullptr),
                   bounds ? Array(hi) : Json(nullptr), 34962);
    }
};

}  // namespace

std::vector<std::uint8_t> Document::WriteGlb() const {
    Packer pk;
    Json root;
    root["asset"] = {{"version", "2.0"}, {"generator", "Devezer asset generator"}};

    Json jMaterials = Json::array();
    for (const MaterialDef& m : materials) {
        // glTF expects linear base colour, so red, green and blue are converted while alpha is
        // taken from the original colour. Roughness is the complement of smoothness: 0.25 becomes
        // 0.75.
        const Color lin = m.color.Linear();
        // "wave#cup" and "wave#duvet" are two materials both named "wave" in the file.
        Json jm = {{"name", m.name.substr(0, m.name.find('#'))},
                   {"pbrMetallicRoughness",
                    {{"baseColorFactor", {F(lin.r), F(lin.g), F(lin.b), F(m.color.a)}},
                     {"metallicFactor", F(m.metallic)},
                     {"roughnessFactor", F(1.0f - m.smoothness)}}}};
        if (m.doubleSided) jm["doubleSided"] = true;
        if (m.transparent) jm["alphaMode"] = "BLEND";
        Json ex = {{"shader", m.shader}};
        if (!m.properties.empty()) ex["properties"] = m.properties;
        if (!m.textures.empty()) ex["textures"] = m.textures;
        if (!m.keywords.empty()) ex["keywords"] = m.keywords;
        jm["extras"] = ex;
        jMaterials.push_back(jm);
    }

    Json jMeshes = Json::array();
    for (const Mesh& mesh : meshes) {
        const std::size_t n = mesh.positions.size();
        // Positions, normals and shape data share this conversion. Tangents, triangles, bind poses
        // and nodes have matching ones below; changing just one would make the parts disagree.
        auto mirrored = [&](const std::vector<Vector3>& v) {
            std::vector<Vector3> out(v.size());
            for (std::size_t i = 0; i < v.size(); ++i) out[i] = gf::MirrorPoint(v[i]);
            return out;
        };
        Json attributes;
        attributes["POSITION"] = pk.Vec3(mirrored(mesh.positions), true);
        // An optional attribute is written only when it has one entry per vertex; any other length
        // leaves it out.
        if (mesh.normals.size() == n) attributes["NORMAL"] = pk.Vec3(mirrored(mesh.normals), false);
        if (mesh.tangents.size() == n) {
            std::vector<float> f;
            for (Vector4 t : mesh.tangents) {
                const Vector4 m = gf::MirrorTangent(t);
                f.insert(f.end(), {m.x, m.y, m.z, m.w});
            }
            attributes["TANGENT"] = pk.Add(f.data(), f.size() * 4, Float, "VEC4", n, false, nullptr, nullptr, 34962);
        }
        for (int k = 0; k < 4; ++k) {
            // The component count picks the accessor type, the attribute name and the flip. Only
            // the second value of a two-component set is flipped, so a three-component set in slot
            // 1 goes out unflipped as VEC3 under "_TEXCOORD_1".
            const int comps = mesh.uvComponents[k];
            if (comps == 0 || mesh.uv[k].size() != n) continue;
            std::vector<float> f;
            for (Vector4 t : mesh.uv[k])
                for (int c = 0; c < comps; ++c) f.push_back(comps == 2 && c == 1 ? gf::FlipV(t[c]) : t[c]);
            static const char* types[] = {"", "", "VEC2", "VEC3", "VEC4"};
            // glTF's own texture coordinates are two-component; wider sets go in our own
            // attribute, which the importer reads into the same set.
            const std::string key = (comps == 2 ? "TEXCOORD_" : "_TEXCOORD_") + std::to_string(k);
            attributes[key] = pk.Add(f.data(), f.size() * 4, Float, types[comps], n, false, nullptr, nullptr, 34962);
        }
        if (mesh.colors.size() == n) {
            std::vector<std::uint8_t> c;
            for (Color32 col : mesh.colors) c.insert(c.end(), {col.r, col.g, col.b, col.a});
            // Normalized bytes are read back as fractions, so 255 stands for 1.0.
            attributes["COLOR_0"] = pk.Add(c.data(), c.size(), UnsignedByte, "VEC4", n, true, nullptr, nullptr, 34962);
        }
        // Joints and weights are written as a pair or not at all. Each vertex must supply four
        // joints, since the accessor is declared VEC4 with n entries.
        if (mesh.joints.size() == n && mesh.weights.size() == n) {
            std::vector<std::uint16_t> j;
            for (const auto& q : mesh.joints) j.insert(j.end(), q.begin(), q.end());
            attributes["JOINTS_0"] = pk.Add(j.data(), j.size() * 2, UnsignedShort, "VEC4", n, false, nullptr, nullptr, 34962);
            std::vector<float> w;
            for (Vector4 q : mesh.weights) w.insert(w.end(), {q.x, q.y, q.z, q.w});
            attributes["WEIGHTS_0"] = pk.Add(w.data(), w.size() * 4, Float, "VEC4", n, false, nullptr, nullptr, 34962);
        }
        // Shape targets are packed once per mesh and then referenced by every primitive, as all
        // primitives of a glTF mesh need the same number of targets.
        Json targets = Json::array();
        Json names = Json::array();
        for (const BlendShape& s : mesh.shapes) {
            Json t;
            t["POSITION"] = pk.Vec3(mirrored(s.positions), true);
            if (s.normals.size() == n) t["NORMAL"] = pk.Vec3(mirrored(s.normals), false);
            targets.push_back(t);
            names.push_back(s.name);
        }
        Json prims = Json::array();
        for (const SubMesh& sub : mesh.subMeshes) {
            // A copy, because MirrorTriangles edits the list in place and the document is const
            // here.
            std::vector<std::uint32_t> ix = sub.indices;
            gf::MirrorTriangles(ix);
            int acc;
            // Short indices are used up to 65534 vertices, where the highest index is 65533. That
            // keeps 65535, which glTF reserves as the primitive restart value, out of the data.
            if (n < 65535) {
                std::vector<std::uint16_t> s(ix.begin(), ix.end());
                acc = pk.Add(s.data(), s.size() * 2, UnsignedShort, "SCALAR", s.size(), false, nullptr, nullptr, 34963);
            } else {
                acc = pk.Add(ix.data(), ix.size() * 4, UnsignedInt, "SCALAR", ix.size(), false, nullptr, nullptr, 34963);
            }
            // All submeshes point at the same vertex accessors and differ only in indices and
            // material. Mode 4 means triangles.
            Json p = {{"attributes", attributes}, {"indices", acc}, {"mode", 4}};
            // The lookup uses the full name, including any "#" suffix. Materials may be defined
            // after the mesh is added, but must exist by the time of writing.
            const auto it = materialIndex.find(sub.material);
            if (it == materialIndex.end()) throw std::runtime_error("Material not defined: " + sub.material + " in " + mesh.name);
            p["material"] = it->second;
            if (!targets.empty()) p["targets"] = targets;
            prims.push_back(p);
        }
        // glTF demands at least one primitive per mesh, so a mesh without submeshes stops the
        // export.
        if (prims.empty()) throw std::runtime_error("Mesh without triangles: " + mesh.name);
        Json jm = {{"name", mesh.name}, {"primitives", prims}};
        if (!mesh.shapes.empty()) {
            // One zero per shape keeps them all switched off unless a node carries its own
            // weights.
            jm["weights"] = std::vector<float>(mesh.shapes.size(), 0.0f);
            jm["extras"] = {{"targetNames", names}};
        }
        jMeshes.push_back(jm);
    }

    Json jSkins = Json::array();
    for (const SkinDef& s : skins) {
        std::vector<float> f;
        for (const Matrix4x4& m : s.bindPoses) {
            const Matrix4x4 g = gf::MirrorMatrix(m);
            // The sixteen floats go out in the matrix's storage order, and glTF reads them column
            // by column. There must be one bind pose per joint, in the same order.
            f.insert(f.end(), g.m, g.m + 16);
        }
        const int acc = pk.Add(f.data(), f.size() * 4, Float, "MAT4", s.bindPoses.size());
        Json js = {{"joints", s.joints}, {"inverseBindMatrices", acc}};
        if (s.skeleton >= 0) js["skeleton"] = s.skeleton;
        jSkins.push_back(js);
    }

    Json jCameras = Json::array();
    for (const CameraDef& c : cameras) {
        // The field of view is in degrees and glTF wants radians: 60 becomes about 1.047.
        Json jc = {{"type", "perspective"},
                   {"perspective", {{"yfov", F(c.fieldOfView * Pi / 180)}, {"znear", F(c.nearClip)}, {"zfar", F(c.farClip)}}}};
        if (c.main) jc["extras"]["main"] = true;
        // Zero alpha means no background is recorded. Unlike material and light colours, this one
        // is written without linear conversion.
        if (c.background.a > 0)
            jc["extras"]["background"] = {Num(c.background.r), Num(c.background.g), Num(c.background.b), Num(c.background.a)};
        jCameras.push_back(jc);
    }

    Json jLights = Json::array();
    for (const LightDef& l : lights) {
        const Color lin = l.color.Linear();
        Json jl = {{"color", {F(lin.r), F(lin.g), F(lin.b)}}, {"intensity", F(l.intensity)}};
        jl["type"] = l.kind == LightKind::Directional ? "directional" : l.kind == LightKind::Spot ? "spot" : "point";
        // A range of zero or less is left out, which glTF treats as unlimited. Directional lights
        // have no range in the extension.
        if (l.range > 0 && l.kind != LightKind::Directional) jl["range"] = F(l.range);
        // Spot angles are stored as full cones in degrees, while glTF measures from the axis in
        // radians: 60 becomes 30 degrees, about 0.524.
        if (l.kind == LightKind::Spot)
            jl["spot"] = {{"innerConeAngle", F(l.innerSpotAngle * 0.5f * Pi / 180)},
                          {"outerConeAngle", F(l.spotAngle * 0.5f * Pi / 180)}};
        if (!l.extras.empty()) jl["extras"] = l.extras;
        jLights.push_back(jl);
    }

    Json jNodes = Json::array();
    Json sceneRoots = Json::array();
    // Nodes are written in array order without skipping, so the stored child, joint and skeleton
    // indices remain valid in the file.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const NodeDef& n = nodes[i];
        Json jn = {{"name", n.name}};
        // Transform parts equal to glTF's defaults are omitted. Scale is written as stored,
        // without mirroring.
        if (n.position != Vector3{}) jn["translation"] = Array(gf::MirrorPoint(n.position));
        if (!(n.rotation == Quaternion::Identity())) jn["rotation"] = Array(gf::MirrorRotation(n.rotation));
        if (n.scale != Vector3{1, 1, 1}) jn["scale"] = Array(n.scale);
        if (n.mesh >= 0) jn["mesh"] = n.mesh;
        if (n.skin >= 0) jn["skin"] = n.skin;
        if (n.camera >= 0) jn["camera"] = n.camera;
        if (n.light >= 0) jn["extensions"] = {{"KHR_lights_punctual", {{"light", n.light}}}};
        if (!n.weights.empty()) {
            std::vector<float> w;
            // Node shape weights are percentages, so 25 is written as 0.25.
            for (float x : n.weights) w.push_back(x / 100.0f);
            jn["weights"] = w;
        }
        if (!n.children.empty()) jn["children"] = n.children;
        if (!n.extras.empty()) jn["extras"] = n.extras;
        jNodes.push_back(jn);
        if (n.parent < 0) sceneRoots.push_back(i);
    }

    root["scene"] = 0;
    Json jScene = {{"nodes", sceneRoots}};
    if (!sceneExtras.empty()) jScene["extras"] = sceneExtras;
    root["scenes"] = Json::array({jScene});
    root["nodes"] = jNodes;
    // Empty top-level arrays are invalid in glTF, so each is added only when it has entries.
    if (!jMeshes.empty()) root["meshes"] = jMeshes;
    if (!jMaterials.empty()) root["materials"] = jMaterials;
    if (!jSkins.empty()) root["skins"] = jSkins;
    if (!jCameras.empty()) root["cameras"] = jCameras;
    if (!jLights.empty()) {
        root["extensions"] = {{"KHR_lights_punctual", {{"lights", jLights}}}};
        // glTF requires an extension used anywhere in the file to be listed here.
        root["extensionsUsed"] = Json::array({"KHR_lights_punctual"});
    }
    while (pk.bin.size() % 4) pk.bin.push_back(0);
    if (!pk.bin.empty()) {
        // The size is read after the final padding, so it matches the BIN chunk length. A buffer
        // without a uri refers to that chunk.
        root["buffers"] = Json::array({{{"byteLength", pk.bin.size()}}});
        root["bufferViews"] = pk.bufferViews;
        root["accessors"] = pk.accessors;
    }

    // The text is dumped only after all sizes are known. It is padded with spaces, as GLB requires
    // for JSON, while the binary chunk is padded with zeros.
    std::string text = root.dump();
    while (text.size() % 4) text.push_back(' ');
    std::vector<std::uint8_t> out;
    // Writes the lowest byte first whatever the host's byte order, so the magic number below comes
    // out as the letters g, l, T, F.
    auto u32 = [&](std::uint32_t v) {
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    };
    // A 12-byte file header, then 8 bytes of chunk header before each chunk: 100 bytes of text and
    // 40 of binary give 168. Without binary data the second chunk is left out here and below.
    const std::size_t total = 12 + 8 + text.size() + (pk.bin.empty() ? 0 : 8 + pk.bin.size());
    u32(0x46546C67);  // "glTF"
    u32(2);
    u32(static_cast<std::uint32_t>(total));
    u32(static_cast<std::uint32_t>(text.size()));
    u32(0x4E4F534A);  // "JSON"
    out.insert(out.end(), text.begin(), text.end());
    if (!pk.bin.empty()) {
        u32(static_cast<std::uint32_t>(pk.bin.size()));
        u32(0x004E4942);  // "BIN\0"
        out.insert(out.end(), pk.bin.begin(), pk.bin.end());
    }
    return out;
}

}  // namespace assetgen
