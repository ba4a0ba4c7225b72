#include "platform/scene/GltfImport.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "platform/core/Errors.h"
#include "platform/scene/GltfFrame.h"
#include "platform/io/JsonValues.h"

// Contents: loading through tinygltf with file access refused; accessor reading with bounds
// checks; meshes; materials; skins, cameras and lights; nodes and the hierarchy.

namespace platform {

namespace {

using Json = nlohmann::json;

// The most bytes an accessor without a buffer view may stand for (it is read as zeros).
constexpr std::uint64_t MaxZeroBytes = 16u << 20;
// The deepest a model's JSON may nest objects and arrays. Our models nest extras a few levels;
// the JSON library converts and frees nested values recursively, so a file nested thousands deep
// would overflow the stack: it is refused before anything converts it.
constexpr int MaxJsonDepth = 128;

// Whether JSON text nests objects and arrays deeper than MaxJsonDepth (brackets inside strings
// do not count).
bool NestsTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > MaxJsonDepth) return true;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return false;
}

// The JSON of a model: the whole text file, or a binary file's first chunk (whatever of it the
// file holds; the loader judges the chunk's header itself).
std::string_view JsonOf(std::span<const std::uint8_t> bytes, bool binary) {
    const auto* chars = reinterpret_cast<const char*>(bytes.data());
    if (!binary) return {chars, bytes.size()};
    if (bytes.size() < 20) return {};
    std::uint32_t length;
    std::memcpy(&length, bytes.data() + 12, 4);
    return {chars + 20, std::min<std::size_t>(length, bytes.size() - 20)};
}

class Reader {
public:
    Reader(const tinygltf::Model& model, std::string_view what) : m(model), name(what) {}

    [[noreturn]] void Fail(const std::string& reason) const {
        throw InvalidDataError("Invalid model " + name + ": " + reason);
    }

    // A number of the file as a float; a value outside float's range fails naming `what`.
    float Number(double v, const std::string& what) const {
        const std::optional<float> f = FloatOf(v);
        if (!f) Fail(what + " is out of range");
        return *f;
    }

    Json Extras(const std::string& text) const {
        if (text.empty()) return Json::object();
        Json j = Json::parse(text, nullptr, false);
        if (j.is_discarded()) Fail("unreadable extras");
        return j.is_object() ? j : Json::object();
    }

    // Every element of an accessor as floats, `comps` per element (normalised integers scaled
    // to 0..1 or -1..1).
    std::vector<float> Floats(int index, int comps) const {
        std::vector<float> out;
        Visit(index, comps, [&](const std::uint8_t* p, int type) {
            for (int c = 0; c < comps; ++c) out.push_back(Component(p, type, c, Accessor(index).normalized));
        });
        return out;
    }

    std::vector<std::uint32_t> Integers(int index, int comps) const {
        std::vector<std::uint32_t> out;
        const int type = Accessor(index).componentType;
        if (type == TINYGLTF_COMPONENT_TYPE_FLOAT) Fail("integer accessor " + std::to_string(index) + " holds floats");
        Visit(index, comps, [&](const std::uint8_t* p, int t) {
            for (int c = 0; c < comps; ++c) out.push_back(static_cast<std::uint32_t>(Component(p, t, c, false)));
        });
        return out;
    }

    std::size_t Count(int index) const { return Accessor(index).count; }

    const tinygltf::Accessor& Accessor(int index) const {
        if (index < 0 || index >= static_cast<int>(m.accessors.size()))
            Fail("accessor " + std::to_string(index) + " does not exist");
        return m.accessors[index];
    }

private:
    static float Component(const std::uint8_t* p, int type, int c, bool normalized) {
        switch (type) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                std::memcpy(&f, p + 4 * c, 4);
                return f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? p[c] / 255.0f : p[c];
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                const auto v = static_cast<std::int8_t>(p[c]);
                return normalized ? std::max(v / 127.0f, -1.0f) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t v;
                std::memcpy(&v, p + 2 * c, 2);
                return normalized ? v / 65535.0f : v;
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                std::int16_t v;
                std::memcpy(&v, p + 2 * c, 2);
                return normalized ? std::max(v / 32767.0f, -1.0f) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                std::uint32_t v;
                std::memcpy(&v, p + 4 * c, 4);
                return static_cast<float>(v);
            }
        }
        return 0;
    }

    void Visit(int index, int comps, const std::function<void(const std::uint8_t*, int)>& each) const {
        const tinygltf::Accessor& a = Accessor(index);
        const std::string label = "accessor " + std::to_string(index);
        if (a.sparse.isSparse) Fail(label + " is sparse, which is not supported");
        if (tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type)) != comps)
            Fail(label + " has the wrong number of components");
        const int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
        if (size <= 0) Fail(label + " has an unknown component type");
        const std::size_t element = static_cast<std::size_t>(size) * comps;
        if (a.bufferView < 0) {
            // No data: every element is zero. With nothing to hold them, the elements are
            // bounded before any is made.
            if (static_cast<std::uint64_t>(a.count) * element > MaxZeroBytes)
                Fail(label + " has no data for its " + std::to_string(a.count) + " elements");
            const std::vector<std::uint8_t> zero(element, 0);
            for (std::size_t i = 0; i < a.count; ++i) each(zero.data(), a.componentType);
            return;
        }
        if (a.bufferView >= static_cast<int>(m.bufferViews.size())) Fail(label + " names a missing buffer view");
        const tinygltf::BufferView& v = m.bufferViews[a.bufferView];
        if (v.buffer < 0 || v.buffer >= static_cast<int>(m.buffers.size())) Fail(label + " names a missing buffer");
        const std::vector<unsigned char>& data = m.buffers[v.buffer].data;
        if (v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset)
            Fail(label + " lies outside its buffer");
        const std::size_t stride = v.byteStride ? v.byteStride : element;
        if (stride < element) Fail(label + " has a stride shorter than its elements");
        if (a.count > 0) {
            // offset + stride * (count - 1) + element must fit in the view, without overflow.
            if (a.byteOffset > v.byteLength) Fail(label + " lies outside its buffer view");
            const std::size_t room = v.byteLength - a.byteOffset;
            if (element > room || (a.count - 1) > (room - element) / stride) Fail(label + " lies outside its buffer view");
        }
        const std::uint8_t* base = data.data() + v.byteOffset + a.byteOffset;
        for (std::size_t i = 0; i < a.count; ++i) each(base + i * stride, a.componentType);
    }

    const tinygltf::Model& m;
    std::string name;
};

std::vector<Vector3> Vectors3(const Reader& r, int accessor, std::size_t count, const std::string& what) {
    const std::vector<float> f = r.Floats(accessor, 3);
    if (f.size() != count * 3) r.Fail(what + " does not match the vertex count");
    std::vector<Vector3> out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = gltf::MirrorPoint({f[3 * i], f[3 * i + 1], f[3 * i + 2]});
    return out;
}

int AttributeIndex(const std::map<std::string, int>& attributes, const std::string& key) {
    const auto it = attributes.find(key);
    return it == attributes.end() ? -1 : it->second;
}

// One primitive's vertices appended to the mesh (used for every primitive unless all of them
// share one set of accessors, in which case they are read once).
void AppendVertices(const Reader& r, const tinygltf::Primitive& p, ImportedMesh& mesh, bool withShapes,
                    const std::vector<std::string>& shapeNames) {
    const int pos = AttributeIndex(p.attributes, "POSITION");
    if (pos < 0) r.Fail("a primitive of mesh \"" + mesh.name + "\" has no positions");
    const std::size_t base = mesh.positions.size();
    const std::size_t n = r.Count(pos);
    const std::string label = "mesh \"" + mesh.name + "\"";
    for (Vector3 v : Vectors3(r, pos, n, label + " positions")) mesh.positions.push_back(v);

    auto fill3 = [&](const std::string& key, std::vector<Vector3>& dst, Vector3 missing) {
        const int a = AttributeIndex(p.attributes, key);
        if (a < 0 && dst.empty()) return;
        dst.resize(base, missing);
        if (a < 0) {
            dst.resize(base + n, missing);
            return;
        }
        for (Vector3 v : Vectors3(r, a, n, label + " " + key)) dst.push_back(v);
    };
    fill3("NORMAL", mesh.normals, Vector3{0, 1, 0});

    if (const int a = AttributeIndex(p.attributes, "TANGENT"); a >= 0 || !mesh.tangents.empty()) {
        mesh.tangents.resize(base, Vector4{1, 0, 0, 1});
        if (a < 0) {
            mesh.tangents.resize(base + n, Vector4{1, 0, 0, 1});
        } else {
            const std::vector<float> f = r.Floats(a, 4);
            if (f.size() != n * 4) r.Fail(label + " tangents do not match the vertex count");
            for (std::size_t i = 0; i < n; ++i)
                mesh.tangents.push_back(gltf::MirrorTangent({f[4 * i], f[4 * i + 1], f[4 * i + 2], f[4 * i + 3]}));
        }
    }

    for (int k = 0; k < ImportedMesh::UvSets; ++k) {
        int a = AttributeIndex(p.attributes, "TEXCOORD_" + std::to_string(k));
        int comps = 2;
        if (a < 0) {
            a = AttributeIndex(p.attributes, "_TEXCOORD_" + std::to_string(k));
            if (a >= 0) comps = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(r.Accessor(a).type));
            if (comps < 1 || comps > 4) r.Fail(label + " texture coordinates have an unusable width");
        }
        if (a < 0 && mesh.uvComponents[k] == 0) continue;
        mesh.uv[k].resize(base);
        if (a >= 0) {
            const std::vector<float> f = r.Floats(a, comps);
            if (f.size() != n * comps) r.Fail(label + " texture coordinates do not match the vertex count");
            const bool standard = comps == 2 && AttributeIndex(p.attributes, "TEXCOORD_" + std::to_string(k)) == a;
            for (std::size_t i = 0; i < n; ++i) {
                Vector4 v{};
                for (int c = 0; c < comps; ++c) v[c] = f[i * comps + c];
                if (standard) v.y = gltf::FlipV(v.y);
                mesh.uv[k].push_back(v);
            }
            mesh.uvComponents[k] = std::max(mesh.uvComponents[k], comps);
        }
        mesh.uv[k].resize(base + n);
    }

    if (const int a = AttributeIndex(p.attributes, "COLOR_0"); a >= 0 || !mesh.colors.empty()) {
        mesh.colors.resize(base, Color32{255, 255, 255, 255});
        if (a < 0) {
            mesh.colors.resize(base + n, Color32{255, 255, 255, 255});
        } else {
            const int comps = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(r.Accessor(a).type));
            if (comps != 3 && comps != 4) r.Fail(label + " colours must have three or four components");
            std::vector<float> f = r.Floats(a, comps);
            if (f.size() != n * comps) r.Fail(label + " colours do not match the vertex count");
            const bool wide = r.Accessor(a).componentType == TINYGLTF_COMPONENT_TYPE_FLOAT;
            for (std::size_t i = 0; i < n; ++i) {
                Color c{f[i * comps], f[i * comps + 1], f[i * comps + 2], comps == 4 ? f[i * comps + 3] : 1.0f};
                // Float colours are linear in glTF; byte colours we store as written.
                if (wide) c = Color{c.r, c.g, c.b, c.a}.Gamma();
                mesh.colors.push_back(Color32::From(c));
            }
        }
    }

    const int joints = AttributeIndex(p.attributes, "JOINTS_0");
    const int weights = AttributeIndex(p.attributes, "WEIGHTS_0");
    if ((joints >= 0) != (weights >= 0)) r.Fail(label + " has joints without weights or weights without joints");
    if (joints >= 0 || !mesh.boneIndices.empty()) {
        mesh.boneIndices.resize(base, {0, 0, 0, 0});
        mesh.boneWeights.resize(base, Vector4{1, 0, 0, 0});
        if (joints < 0) {
            mesh.boneIndices.resize(base + n, {0, 0, 0, 0});
            mesh.boneWeights.resize(base + n, Vector4{1, 0, 0, 0});
        } else {
            const std::vector<std::uint32_t> j = r.Integers(joints, 4);
            const std::vector<float> w = r.Floats(weights, 4);
            if (j.size() != n * 4 || w.size() != n * 4) r.Fail(label + " skin weights do not match the vertex count");
            for (std::size_t i = 0; i < n; ++i) {
                std::array<std::uint16_t, 4> q{};
                for (int c = 0; c < 4; ++c) {
                    if (j[4 * i + c] > 65535) r.Fail(label + " names a joint beyond 65535");
                    q[c] = static_cast<std::uint16_t>(j[4 * i + c]);
                }
                mesh.boneIndices.push_back(q);
                mesh.boneWeights.push_back({w[4 * i], w[4 * i + 1], w[4 * i + 2], w[4 * i + 3]});
            }
        }
    }

    if (withShapes) {
        if (mesh.shapes.empty()) {
            mesh.shapes.resize(p.targets.size());
            for (std::size_t t = 0; t < p.targets.size(); ++t)
                mesh.shapes[t].name = t < shapeNames.size() ? shapeNames[t] : "Shape" + std::to_string(t);
        }
        if (p.targets.size() != mesh.shapes.size()) r.Fail(label + " primitives have different blend shapes");
        for (std::size_t t = 0; t < p.targets.size(); ++t) {
            ImportedShape& s = mesh.shapes[t];
            auto delta = [&](const char* key, std::vector<Vector3>& dst) {
                const int a = AttributeIndex(p.targets[t], key);
                if (a < 0 && dst.empty()) return;
                dst.resize(base);
                if (a < 0) {
                    dst.resize(base + n);
                    return;
                }
                for (Vector3 v : Vectors3(r, a, n, label + " blend shape " + s.name)) dst.push_back(v);
            };
            delta("POSITION", s.positions);
            delta("NORMAL", s.normals);
            delta("TANGENT", s.tangents);
            s.positions.resize(base + n);
            if (!s.normals.empty()) s.normals.resize(base + n);
            if (!s.tangents.empty()) s.tangents.resize(base + n);
        }
    }
}

std::vector<std::uint32_t> Indices(const Reader& r, const tinygltf::Primitive& p, std::size_t first, std::size_t count,
                                   const std::string& label) {
    std::vector<std::uint32_t> ix;
    if (p.indices >= 0) {
        ix = r.Integers(p.indices, 1);
    } else {
        ix.resize(count);
        for (std::size_t i = 0; i < count; ++i) ix[i] = static_cast<std::uint32_t>(i);
    }
    if (ix.size() % 3) r.Fail(label + " has a triangle list whose length is not a multiple of three");
    for (std::uint32_t& i : ix) {
        if (i >= count) r.Fail(label + " has an index beyond its vertices");
        i += static_cast<std::uint32_t>(first);
    }
    gltf::MirrorTriangles(ix);
    return ix;
}

ImportedMesh ReadMesh(const Reader& r, const tinygltf::Model& model, const tinygltf::Mesh& src) {
    ImportedMesh mesh;
    mesh.name = src.name;
    const std::string label = "mesh \"" + src.name + "\"";
    std::vector<std::string> shapeNames;
    const Json extras = r.Extras(src.extras_json_string);
    if (extras.contains("targetNames") && extras["targetNames"].is_array())
        for (const Json& n : extras["targetNames"]) shapeNames.push_back(n.is_string() ? n.get<std::string>() : "");
    if (src.primitives.empty()) r.Fail(label + " has no primitives");
    bool shared = true;
    for (const tinygltf::Primitive& p : src.primitives) {
        if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) r.Fail(label + " has a primitive that is not a triangle list");
        if (p.attributes != src.primitives[0].attributes || p.targets != src.primitives[0].targets) shared = false;
        if (p.material >= static_cast<int>(model.materials.size())) r.Fail(label + " names a missing material");
    }
    if (shared) AppendVertices(r, src.primitives[0], mesh, true, shapeNames);
    for (const tinygltf::Primitive& p : src.primitives) {
        std::size_t first = 0;
        if (!shared) {
            first = mesh.positions.size();
            AppendVertices(r, p, mesh, true, shapeNames);
        }
        const std::size_t count = shared ? mesh.positions.size() : mesh.positions.size() - first;
        mesh.subMeshes.push_back({Indices(r, p, first, count, label), p.material});
    }
    mesh.weights.assign(mesh.shapes.size(), 0.0f);
    for (std::size_t i = 0; i < src.weights.size() && i < mesh.weights.size(); ++i)
        mesh.weights[i] = r.Number(src.weights[i] * 100.0, label + " weights");
    return mesh;
}

ImportedMaterial ReadMaterial(const Reader& r, const tinygltf::Material& src) {
    ImportedMaterial m;
    m.name = src.name;
    const auto& pbr = src.pbrMetallicRoughness;
    const std::string label = "material \"" + src.name + "\"";
    if (pbr.baseColorFactor.size() == 4) {
        const auto& f = pbr.baseColorFactor;
        const std::string what = label + " colour";
        m.color = Color{r.Number(f[0], what), r.Number(f[1], what), r.Number(f[2], what), 1}.Gamma();
        m.color.a = r.Number(f[3], what);
    }
    m.metallic = r.Number(pbr.metallicFactor, label + " metallic");
    m.smoothness = 1.0f - r.Number(pbr.roughnessFactor, label + " roughness");
    m.doubleSided = src.doubleSided;
    m.transparent = src.alphaMode == "BLEND";
    const Json ex = r.Extras(src.extras_json_string);
    if (ex.contains("shader") && ex["shader"].is_string()) m.shader = ex["shader"].get<std::string>();
    if (ex.contains("properties") && ex["properties"].is_object()) m.properties = ex["properties"];
    if (ex.contains("textures") && ex["textures"].is_object())
        for (const auto& [k, v] : ex["textures"].items())
            if (v.is_string()) m.textures[k] = v.get<std::string>();
    if (ex.contains("keywords") && ex["keywords"].is_array())
        for (const Json& k : ex["keywords"])
            if (k.is_string()) m.keywords.push_back(k.get<std::string>());
    return m;
}

Matrix4x4 ToMatrix(const Reader& r, const std::vector<double>& d, const std::string& what) {
    Matrix4x4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = r.Number(d[i], what);
    return m;
}

}  // namespace

std::string JsonReason(std::string_view text) {
    if (text.starts_with("[json.exception.")) {
        const std::size_t end = text.find("] ");
        if (end != std::string_view::npos) text.remove_prefix(end + 2);
    }
    return std::string(text);
}

ImportedModel ImportGltf(std::span<const std::uint8_t> bytes, std::string_view what) {
    tinygltf::TinyGLTF loader;
    loader.SetStoreOriginalJSONForExtrasAndExtensions(true);
    // Models are self-contained: no file they name is ever opened, and images are not decoded
    // here (materials name their textures as resources).
    tinygltf::FsCallbacks fs{};
    fs.FileExists = [](const std::string&, void*) { return false; };
    fs.ExpandFilePath = [](const std::string& p, void*) { return p; };
    fs.ReadWholeFile = [](std::vector<unsigned char>*, std::string* err, const std::string&, void*) {
        if (err) *err += "external files are not read";
        return false;
    };
    fs.WriteWholeFile = [](std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; };
    loader.SetFsCallbacks(fs);
    loader.SetImageLoader([](tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
                             void*) { return true; },
                          nullptr);

    const std::string name(what);
    if (bytes.size() > 0xffffffffu) throw InvalidDataError("Invalid model " + name + ": file too large");
    tinygltf::Model src;
    std::string err, warn;
    const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
    if (NestsTooDeep(JsonOf(bytes, binary)))
        throw InvalidDataError("Invalid model " + name + ": its JSON nests deeper than " +
                               std::to_string(MaxJsonDepth) + " levels");
    const bool ok = binary ? loader.LoadBinaryFromMemory(&src, &err, &warn, bytes.data(),
                                                         static_cast<unsigned int>(bytes.size()), "")
                           : loader.LoadASCIIFromString(&src, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                                        static_cast<unsigned int>(bytes.size()), "");
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        const bool json = err.starts_with("[json.exception.");
        throw InvalidDataError("Invalid model " + name + ": " +
                               (err.empty() ? "unreadable" : json ? "its JSON does not read: " + JsonReason(err) : err));
    }
    const Reader r(src, what);
    ImportedModel out;

    for (const tinygltf::Material& m : src.materials) out.materials.push_back(ReadMaterial(r, m));
    for (const tinygltf::Mesh& m : src.meshes) out.meshes.push_back(ReadMesh(r, src, m));

    for (const tinygltf::Skin& s : src.skins) {
        ImportedSkin skin;
        skin.skeleton = s.skeleton;
        for (int j : s.joints) {
            if (j < 0 || j >= static_cast<int>(src.nodes.size())) r.Fail("a skin names a missing joint");
            skin.joints.push_back(j);
        }
        if (s.inverseBindMatrices >= 0) {
            const std::vector<float> f = r.Floats(s.inverseBindMatrices, 16);
            if (f.size() != skin.joints.size() * 16) r.Fail("a skin has a bind pose count unlike its joint count");
            for (std::size_t i = 0; i < skin.joints.size(); ++i) {
                Matrix4x4 m;
                std::memcpy(m.m, &f[16 * i], sizeof m.m);
                skin.bindPoses.push_back(gltf::MirrorMatrix(m));
            }
        } else {
            skin.bindPoses.assign(skin.joints.size(), Matrix4x4::Identity());
        }
        out.skins.push_back(std::move(skin));
    }

    for (const tinygltf::Camera& c : src.cameras) {
        ImportedCamera cam;
        const std::string label = "camera \"" + c.name + "\"";
        if (c.type == "orthographic") {
            cam.orthographic = true;
            cam.orthographicSize = r.Number(c.orthographic.ymag, label + " size");
            cam.nearClip = r.Number(c.orthographic.znear, label + " near plane");
            cam.farClip = r.Number(c.orthographic.zfar, label + " far plane");
        } else {
            cam.fieldOfView = r.Number(c.perspective.yfov * Rad2Deg, label + " field of view");
            cam.nearClip = r.Number(c.perspective.znear, label + " near plane");
            cam.farClip = c.perspective.zfar > 0 ? r.Number(c.perspective.zfar, label + " far plane") : 1000.0f;
        }
        const Json ex = r.Extras(c.extras_json_string);
        if (const auto main = ex.find("main"); main != ex.end()) {
            if (!main->is_boolean()) r.Fail(label + " extras \"main\" is not true or false");
            cam.main = main->get<bool>();
        }
        if (ex.contains("background") && ex["background"].is_array() && ex["background"].size() == 4) {
            cam.hasBackground = true;
            for (int k = 0; k < 4; ++k) {
                const Json& v = ex["background"][k];
                const std::optional<float> f = JsonFloat(v);
                if (v.is_number() && !f) r.Fail(label + " background is out of range");
                (&cam.background.r)[k] = f.value_or(0);
            }
        }
        out.cameras.push_back(cam);
    }

    for (const tinygltf::Light& l : src.lights) {
        ImportedLight light;
        light.name = l.name;
        light.kind = l.type == "directional" ? ImportedLightKind::Directional
                     : l.type == "spot"      ? ImportedLightKind::Spot
                                             : ImportedLightKind::Point;
        const std::string label = "light \"" + l.name + "\"";
        if (l.color.size() >= 3)
            light.color = Color{r.Number(l.color[0], label + " colour"), r.Number(l.color[1], label + " colour"),
                                r.Number(l.color[2], label + " colour"), 1}
                              .Gamma();
        light.intensity = r.Number(l.intensity, label + " intensity");
        light.range = r.Number(l.range, label + " range");
        light.spotAngle = r.Number(2 * l.spot.outerConeAngle * Rad2Deg, label + " cone");
        light.innerSpotAngle = r.Number(2 * l.spot.innerConeAngle * Rad2Deg, label + " cone");
        light.extras = r.Extras(l.extras_json_string);
        out.lights.push_back(std::move(light));
    }

    out.nodes.resize(src.nodes.size());
    for (std::size_t i = 0; i < src.nodes.size(); ++i) {
        const tinygltf::Node& n = src.nodes[i];
        ImportedNode& node = out.nodes[i];
        node.name = n.name;
        const std::string label = "node \"" + n.name + "\"";
        if (n.matrix.size() == 16) {
            const Matrix4x4 m = gltf::MirrorMatrix(ToMatrix(r, n.matrix, label + " matrix"));
            node.position = m.Position();
            node.rotation = m.Rotation();
            node.scale = m.LossyScale();
        } else {
            auto number = [&](double v, const char* what) { return r.Number(v, label + " " + what); };
            if (n.translation.size() == 3)
                node.position = gltf::MirrorPoint({number(n.translation[0], "translation"),
                                                   number(n.translation[1], "translation"),
                                                   number(n.translation[2], "translation")});
            if (n.rotation.size() == 4)
                node.rotation = Quaternion::Normalize(gltf::MirrorRotation(
                    {number(n.rotation[0], "rotation"), number(n.rotation[1], "rotation"),
                     number(n.rotation[2], "rotation"), number(n.rotation[3], "rotation")}));
            if (n.scale.size() == 3)
                node.scale = {number(n.scale[0], "scale"), number(n.scale[1], "scale"), number(n.scale[2], "scale")};
        }
        if (n.mesh >= static_cast<int>(out.meshes.size())) r.Fail(label + " names a missing mesh");
        if (n.skin >= static_cast<int>(out.skins.size())) r.Fail(label + " names a missing skin");
        if (n.camera >= static_cast<int>(out.cameras.size())) r.Fail(label + " names a missing camera");
        node.mesh = n.mesh;
        node.skin = n.skin;
        node.camera = n.camera;
        for (double w : n.weights) node.weights.push_back(r.Number(w * 100.0, label + " weights"));
        const auto ext = n.extensions.find("KHR_lights_punctual");
        if (ext != n.extensions.end() && ext->second.Has("light")) {
            // The index as the number it is, checked before it becomes an int.
            const tinygltf::Value& v = ext->second.Get("light");
            const double light = v.IsNumber() ? v.GetNumberAsDouble() : -1;
            if (!(light >= 0 && light < static_cast<double>(out.lights.size())) || light != std::floor(light))
                r.Fail(label + " names a missing light");
            node.light = static_cast<int>(light);
        }
        node.extras = r.Extras(n.extras_json_string);
        for (int c : n.children) {
            if (c < 0 || c >= static_cast<int>(src.nodes.size())) r.Fail(label + " names a missing child");
            if (out.nodes[c].parent >= 0 || c == static_cast<int>(i)) r.Fail(label + " shares a child with another node");
            out.nodes[c].parent = static_cast<int>(i);
            node.children.push_back(c);
        }
    }
    // A child list that loops back on itself would leave a cycle without a root.
    for (std::size_t i = 0; i < out.nodes.size(); ++i) {
        std::size_t steps = 0;
        for (int p = out.nodes[i].parent; p >= 0; p = out.nodes[p].parent)
            if (++steps > out.nodes.size()) r.Fail("the node hierarchy has a cycle");
    }

    if (!src.scenes.empty()) {
        const int scene = src.defaultScene >= 0 && src.defaultScene < static_cast<int>(src.scenes.size()) ? src.defaultScene : 0;
        out.sceneExtras = r.Extras(src.scenes[scene].extras_json_string);
        for (int n : src.scenes[scene].nodes) {
            if (n < 0 || n >= static_cast<int>(out.nodes.size())) r.Fail("the scene names a missing node");
            if (out.nodes[n].parent >= 0) r.Fail("a scene root is another node's child");
            out.roots.push_back(n);
        }
    } else {
        for (std::size_t i = 0; i < out.nodes.size(); ++i)
            if (out.nodes[i].parent < 0) out.roots.push_back(static_cast<int>(i));
    }
    return out;
}

}  // namespace platform
