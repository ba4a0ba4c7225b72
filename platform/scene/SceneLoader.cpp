#include "platform/scene/SceneLoader.h"

#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "platform/audio/AudioListener.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/io/Jobs.h"
#include "platform/io/Resources.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/scene/AssetHold.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/io/JsonValues.h"

// Contents: the platform's own component types; a file's meshes, materials and textures;
// building a file's objects (poses, layers, colliders, renderers, cameras, lights, components,
// activation); scene loading; models as templates.

namespace platform {

// The meshes, materials and textures made from one file, shared by every object built from it
// (and every copy of a model). Made on first use.
struct FileAssets {
    std::vector<std::shared_ptr<Material>> materials;  // by the file's material index
    std::map<std::pair<int, int>, std::shared_ptr<Mesh>> meshes;  // (mesh, skin): skins own bind poses
    std::map<std::string, std::shared_ptr<Texture2D>, std::less<>> textures;
    std::set<const Mesh*> read;  // meshes a node of the file keeps readable
    bool materialsMade = false;
};

namespace {

using Json = nlohmann::json;
constexpr const char* StandardShader = "Engine/StandardLit";

void RegisterPlatformTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!ComponentRegistry::Has("CharacterController"))
            ComponentRegistry::Register("CharacterController", [](SceneObject& o, const ComponentSettings& s) {
                auto* c = o.AddComponent<CharacterController>();
                c->SetRadius(s.Float("radius", c->Radius()));
                c->SetHeight(s.Float("height", c->Height()));
                c->SetCenter(s.Vector("center", c->Center()));
                c->SetSkinWidth(s.Float("skinWidth", c->SkinWidth()));
                c->SetSlopeLimit(s.Float("slopeLimit", c->SlopeLimit()));
                c->SetStepOffset(s.Float("stepOffset", c->StepOffset()));
                c->SetMinMoveDistance(s.Float("minMoveDistance", c->MinMoveDistance()));
                return c;
            });
        if (!ComponentRegistry::Has("AudioListener"))
            ComponentRegistry::Register("AudioListener",
                                        [](SceneObject& o, const ComponentSettings&) { return o.AddComponent<AudioListener>(); });
        if (!ComponentRegistry::Has("BoxCollider"))
            ComponentRegistry::Register("BoxCollider", [](SceneObject& o, const ComponentSettings& s) {
                auto* c = o.AddComponent<BoxCollider>(s.Vector("center"), s.Vector("size", {1, 1, 1}));
                c->SetTrigger(s.Bool("trigger"));
                return c;
            });
    });
}

// Three numbers in float's range, or nullopt.
std::optional<Vector3> Vec3(const Json& j) {
    if (!j.is_array() || j.size() != 3) return std::nullopt;
    const std::optional<float> x = JsonFloat(j[0]), y = JsonFloat(j[1]), z = JsonFloat(j[2]);
    if (!x || !y || !z) return std::nullopt;
    return Vector3{*x, *y, *z};
}

// The text at key, the fallback when absent; nullopt when it is there but not a text.
std::optional<std::string> Text(const Json& object, const char* key, const char* fallback) {
    const auto it = object.find(key);
    if (it == object.end()) return std::string(fallback);
    if (!it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::shared_ptr<Texture2D> TextureFor(FileAssets& assets, const std::string& path) {
    if (auto it = assets.textures.find(path); it != assets.textures.end()) return it->second;
    // A missing texture leaves its slot empty.
    std::shared_ptr<Texture2D> t = Texture2D::Shared(path);
    assets.textures.emplace(path, t);
    return t;
}

void MakeMaterials(FileAssets& assets, const ImportedModel& model, const std::string& what) {
    if (assets.materialsMade) return;
    assets.materialsMade = true;
    for (const ImportedMaterial& m : model.materials) {
        // The named shader when it exists; the standard lit one otherwise, with the same values,
        // so a finish that is not there yet still draws.
        Shader* shader = Shader::Find(m.shader.empty() ? StandardShader : m.shader);
        if (!shader) shader = Shader::Find(StandardShader);
        auto mat = std::make_shared<Material>(shader, m.name);
        mat->SetColor("_BaseColor", m.color);
        mat->SetFloat("_Metallic", m.metallic);
        mat->SetFloat("_Smoothness", m.smoothness);
        if (m.doubleSided) mat->SetFloat("_Cull", 0);
        if (m.transparent) {
            mat->SetFloat("_SrcBlend", static_cast<float>(BlendFactor::SrcAlpha));
            mat->SetFloat("_DstBlend", static_cast<float>(BlendFactor::OneMinusSrcAlpha));
            mat->SetFloat("_ZWrite", 0);
            mat->SetRenderQueue(RenderQueue::Transparent);
        }
        for (const auto& [property, path] : m.textures)
            if (std::shared_ptr<Texture2D> t = TextureFor(assets, path)) mat->SetTexture(property, t.get());
        auto number = [&](const std::string& property, const Json& value) {
            const std::optional<float> f = JsonFloat(value);
            if (value.is_number() && !f)
                throw InvalidDataError("Invalid model " + what + ": material \"" + m.name + "\" property " + property +
                                       " is out of range");
            return f.value_or(0);
        };
        for (const auto& [property, value] : m.properties.items()) {
            if (value.is_number()) {
                mat->SetFloat(property, number(property, value));
            } else if (value.is_array() && value.size() >= 2 && value.size() <= 4) {
                Vector4 v{};
                for (std::size_t i = 0; i < value.size(); ++i) v[static_cast<int>(i)] = number(property, value[i]);
                mat->SetVector(property, v);
            }
        }
        for (const std::string& k : m.keywords) mat->EnableKeyword(k);
        assets.materials.push_back(std::move(mat));
    }
}

std::shared_ptr<Mesh> MeshFor(FileAssets& assets, const ImportedModel& model, int meshIndex, int skinIndex,
                              const std::string& what) {
    const auto key = std::make_pair(meshIndex, skinIndex);
    if (auto it = assets.meshes.find(key); it != assets.meshes.end()) return it->second;
    const ImportedMesh& src = model.meshes[meshIndex];
    auto mesh = std::make_shared<Mesh>(src.name);
    mesh->SetVertices(src.positions);
    if (!src.normals.empty()) mesh->SetNormals(src.normals);
    if (!src.tangents.empty()) mesh->SetTangents(src.tangents);
    if (!src.colors.empty()) mesh->SetColors32(src.colors);
    for (int k = 0; k < ImportedMesh::UvSets; ++k) {
        const int dims = src.uvComponents[k];
        const std::vector<Vector4>& uv = src.uv[k];
        if (dims == 0) continue;
        if (dims <= 2) {
            std::vector<Vector2> v(uv.size());
            for (std::size_t i = 0; i < uv.size(); ++i) v[i] = {uv[i].x, uv[i].y};
            mesh->SetUVs(k, v);
        } else if (dims == 3) {
            std::vector<Vector3> v(uv.size());
            for (std::size_t i = 0; i < uv.size(); ++i) v[i] = uv[i].XYZ();
            mesh->SetUVs(k, v);
        } else {
            mesh->SetUVs(k, uv);
        }
    }
    if (skinIndex >= 0) {
        const ImportedSkin& skin = model.skins[skinIndex];
        std::vector<BoneWeight> weights(src.boneIndices.size());
        for (std::size_t i = 0; i < weights.size(); ++i)
            for (int c = 0; c < 4; ++c) {
                if (src.boneWeights[i][c] > 0 && src.boneIndices[i][c] >= skin.joints.size())
                    throw InvalidDataError("Invalid model " + what + ": mesh \"" + src.name + "\" names a joint its skin lacks");
                weights[i].boneIndex[c] = src.boneIndices[i][c];
                weights[i].weight[c] = src.boneWeights[i][c];
            }
        if (!weights.empty()) mesh->SetBoneWeights(weights);
        mesh->SetBindposes(skin.bindPoses);
    }
    mesh->SetSubMeshCount(static_cast<int>(src.subMeshes.size()));
    for (std::size_t i = 0; i < src.subMeshes.size(); ++i) {
        const std::vector<int> tris(src.subMeshes[i].indices.begin(), src.subMeshes[i].indices.end());
        mesh->SetTriangles(tris, static_cast<int>(i));
    }
    for (const ImportedShape& shape : src.shapes)
        mesh->AddBlendShapeFrame(shape.name, 100, shape.positions, shape.normals, shape.tangents);
    assets.meshes.emplace(key, mesh);
    return mesh;
}

class Builder {
public:
    Builder(Scene& s, const ImportedModel& m, std::string_view n, std::shared_ptr<FileAssets> a = nullptr)
        : scene(s), model(m), name(n), assets(a ? std::move(a) : std::make_shared<FileAssets>()) {}

    std::vector<SceneObject*> Run(Transform* parent, bool activate) {
        RegisterPlatformTypes();
        objects.assign(model.nodes.size(), nullptr);
        try {
            try {
                Place(parent, activate);
            } catch (const Json::exception& e) {
                // Every value is checked where it is read; this is the net below those checks,
                // so that no error leaves without the file's name.
                throw InvalidDataError("Invalid model " + name + ": " + JsonReason(e.what()));
            }
        } catch (...) {
            for (SceneObject* r : roots) scene.DestroyImmediate(r);
            throw;
        }
        return roots;
    }

    void Place(Transform* parent, bool activate) {
        {
            std::set<int> visiting;
            for (int r : model.roots) {
                SceneObject* o = Create(r, parent, visiting);
                o->SetActive(false);  // until the whole file is in place
                roots.push_back(o);
            }
            for (std::size_t i = 0; i < objects.size(); ++i)
                if (objects[i]) Dress(static_cast<int>(i));
            for (std::size_t i = 0; i < objects.size(); ++i)
                if (objects[i]) AddComponents(static_cast<int>(i));
            if (activate)
                for (std::size_t k = 0; k < roots.size(); ++k) roots[k]->SetActive(ActiveFlag(model.roots[k]));
        }
    }

    // The authored active flag of a file node.
    bool ActiveFlag(int node) const {
        const Json& ex = model.nodes[node].extras;
        const auto it = ex.find("active");
        return it == ex.end() || !it->is_boolean() || it->get<bool>();
    }

private:
    [[noreturn]] void Fail(int node, const std::string& what) const {
        throw InvalidDataError("Invalid model " + name + ": " + what + " on \"" + model.nodes[node].name + "\"");
    }

    SceneObject* Create(int node, Transform* parent, std::set<int>& visiting) {
        if (!visiting.insert(node).second) Fail(node, "a node that is its own ancestor");
        const ImportedNode& n = model.nodes[node];
        SceneObject* o = scene.CreateObject(n.name, parent);
        objects[node] = o;
        Transform& t = o->GetTransform();
        t.SetLocalPositionAndRotation(n.position, n.rotation);
        t.SetLocalScale(n.scale);
        // Roots wait inactive for the whole file; below them each object takes its own flag
        // now, which wakes nothing.
        for (int c : n.children) {
            SceneObject* child = Create(c, &t, visiting);
            if (!ActiveFlag(c)) child->SetActive(false);
        }
        return o;
    }

    void Dress(int node) {
        const ImportedNode& n = model.nodes[node];
        SceneObject& o = *objects[node];
        const Json& ex = n.extras;
        if (const auto it = ex.find("layer"); it != ex.end()) {
            const std::optional<int> layer = JsonInt(*it);
            if (!layer || *layer < 0 || *layer > 31) Fail(node, "a layer outside 0..31");
            o.SetLayer(*layer);
        }
        if (const auto it = ex.find("colliders"); it != ex.end()) {
            if (!it->is_array()) Fail(node, "colliders that are not a list");
            for (const Json& c : *it) {
                if (!c.is_object()) Fail(node, "a collider that is not an object");
                const std::optional<std::string> type = Text(c, "type", "box");
                if (type != "box") Fail(node, "an unknown collider type");
                auto vector = [&](const char* key, Vector3 fallback) {
                    const auto v = c.find(key);
                    if (v == c.end()) return fallback;
                    const std::optional<Vector3> value = Vec3(*v);
                    if (!value) Fail(node, std::string("a collider ") + key + " that is not three numbers in range");
                    return *value;
                };
                const Vector3 center = vector("center", {}), size = vector("size", {1, 1, 1});
                bool trigger = false;
                if (const auto t = c.find("trigger"); t != c.end()) {
                    if (!t->is_boolean()) Fail(node, "a collider trigger that is not true or false");
                    trigger = t->get<bool>();
                }
                auto* box = o.AddComponent<BoxCollider>(center, size);
                if (trigger) box->SetTrigger(true);
            }
        }
        if (n.mesh >= 0) AddRenderer(node);
        if (n.camera >= 0) AddCamera(node);
        if (n.light >= 0) AddLight(node);
    }

    void AddRenderer(int node) {
        const ImportedNode& n = model.nodes[node];
        SceneObject& o = *objects[node];
        const Json& ex = n.extras;
        MakeMaterials(*assets, model, name);
        const std::shared_ptr<Mesh> mesh = MeshFor(*assets, model, n.mesh, n.skin, name);
        auto* hold = o.GetComponent<AssetHold>();
        if (!hold) hold = o.AddComponent<AssetHold>();
        hold->Hold(mesh);
        std::vector<Material*> slots;
        for (const ImportedSubMesh& sub : model.meshes[n.mesh].subMeshes) {
            Material* m = sub.material >= 0 ? assets->materials[sub.material].get() : nullptr;
            slots.push_back(m);
            if (m) {
                hold->Hold(assets->materials[sub.material]);
                for (const auto& [property, path] : model.materials[sub.material].textures)
                    if (auto t = assets->textures.find(path); t != assets->textures.end() && t->second) hold->Hold(t->second);
            }
        }
        Renderer* r = nullptr;
        if (n.skin >= 0) {
            const ImportedSkin& skin = model.skins[n.skin];
            auto* s = o.AddComponent<SkinnedMeshRenderer>();
            s->SetSharedMesh(mesh.get());
            std::vector<Transform*> bones;
            for (int j : skin.joints) {
                if (!objects[j]) Fail(node, "a skin whose joint is outside the scene");
                bones.push_back(&objects[j]->GetTransform());
            }
            s->SetBones(bones);
            const int rootBone = skin.skeleton >= 0 ? skin.skeleton : (skin.joints.empty() ? -1 : skin.joints[0]);
            if (rootBone >= 0 && objects[rootBone]) s->SetRootBone(&objects[rootBone]->GetTransform());
            const std::vector<float>& w = n.weights.empty() ? model.meshes[n.mesh].weights : n.weights;
            for (std::size_t i = 0; i < w.size(); ++i)
                if (w[i] != 0) s->SetBlendShapeWeight(static_cast<int>(i), w[i]);
            r = s;
        } else {
            o.AddComponent<MeshFilter>()->SetMesh(mesh.get());
            r = o.AddComponent<MeshRenderer>();
        }
        r->SetSharedMaterials(slots);
        const std::optional<std::string> shadows = Text(ex, "shadows", "on");
        if (!shadows) Fail(node, "a shadow mode that is not a text");
        if (shadows == "off") r->SetShadowCasting(ShadowCastingMode::Off);
        else if (shadows == "twoSided") r->SetShadowCasting(ShadowCastingMode::TwoSided);
        else if (shadows == "shadowsOnly") r->SetShadowCasting(ShadowCastingMode::ShadowsOnly);
        else if (shadows != "on") Fail(node, "an unknown shadow mode \"" + *shadows + "\"");
        if (ex.contains("receiveShadows") && ex["receiveShadows"].is_boolean()) r->SetReceiveShadows(ex["receiveShadows"].get<bool>());
        if (ex.contains("rendererEnabled") && ex["rendererEnabled"].is_boolean()) r->SetEnabled(ex["rendererEnabled"].get<bool>());
        // A mesh without skin or shapes is drawn as it is: its CPU copy goes once it is on the
        // device, unless a node of the file that shows it says the game reads it ("readable":
        // true), or now when the file says so.
        const bool fixed = n.skin < 0 && model.meshes[n.mesh].shapes.empty();
        const auto readable = ex.find("readable");
        const bool said = readable != ex.end() && readable->is_boolean();
        if (!fixed || (said && readable->get<bool>())) {
            assets->read.insert(mesh.get());
            mesh->SetReleaseAfterUpload(false);
        } else if (said && mesh->IsReadable()) {
            mesh->UploadMeshData(true);
        } else if (!assets->read.count(mesh.get())) {
            mesh->SetReleaseAfterUpload(true);
        }
    }

    void AddCamera(int node) {
        const ImportedCamera& c = model.cameras[model.nodes[node].camera];
        auto* cam = objects[node]->AddComponent<Camera>();
        cam->SetOrthographic(c.orthographic);
        cam->SetOrthographicSize(c.orthographicSize);
        cam->SetFieldOfView(c.fieldOfView);
        cam->SetNearClipPlane(c.nearClip);
        cam->SetFarClipPlane(c.farClip);
        // The main camera draws first of the screen's cameras.
        if (c.main) cam->SetDepth(-1);
        if (c.hasBackground) {
            cam->SetClearFlags(CameraClearFlags::SolidColor);
            cam->SetBackgroundColor(c.background);
        }
    }

    void AddLight(int node) {
        const ImportedLight& l = model.lights[model.nodes[node].light];
        auto* light = objects[node]->AddComponent<Light>();
        light->SetType(l.kind == ImportedLightKind::Directional ? LightType::Directional
                       : l.kind == ImportedLightKind::Spot      ? LightType::Spot
                                                                : LightType::Point);
        light->SetColor(l.color);
        light->SetIntensity(l.intensity);
        if (l.range > 0) light->SetRange(l.range);
        if (l.kind == ImportedLightKind::Spot) {
            light->SetSpotAngle(l.spotAngle);
            light->SetInnerSpotAngle(l.innerSpotAngle);
        }
        const Json& ex = l.extras;
        const std::optional<std::string> shadows = Text(ex, "shadows", "none");
        if (!shadows) Fail(node, "a light shadow mode that is not a text");
        light->SetShadows(shadows == "soft" ? LightShadows::Soft : shadows == "hard" ? LightShadows::Hard : LightShadows::None);
        auto number = [&](const char* key, void (Light::*set)(float)) {
            const auto it = ex.find(key);
            if (it == ex.end() || !it->is_number()) return;
            const std::optional<float> f = JsonFloat(*it);
            if (!f) Fail(node, std::string("a light ") + key + " out of range");
            (light->*set)(*f);
        };
        number("shadowStrength", &Light::SetShadowStrength);
        number("shadowBias", &Light::SetShadowBias);
        number("shadowNormalBias", &Light::SetShadowNormalBias);
    }

    void AddComponents(int node) {
        const ImportedNode& n = model.nodes[node];
        const Json& ex = n.extras;
        const auto it = ex.find("components");
        if (it == ex.end()) return;
        if (!it->is_array()) Fail(node, "components that are not a list");
        SceneObject& o = *objects[node];
        for (const Json& record : *it) {
            if (!record.is_object() || !record.contains("type") || !record["type"].is_string())
                Fail(node, "a component record without a type");
            const std::string type = record["type"].get<std::string>();
            const ComponentFactory* found = ComponentRegistry::Find(type);
            if (!found) {
                if (warned.insert(type).second)
                    Log::Warning("Unknown component type \"" + type + "\" on \"" + n.name + "\" in " + name + ".");
                continue;
            }
            const ComponentFactory factory = *found;
            static const Json empty = Json::object();
            const Json& settings = record.contains("settings") ? record["settings"] : empty;
            const ComponentSettings s(settings, [this](std::string_view path) { return Resolve(path); },
                                      type + " on \"" + n.name + "\" in " + name);
            Component* c = factory(o, s);
            if (c && record.contains("enabled") && record["enabled"].is_boolean()) c->SetEnabled(record["enabled"].get<bool>());
        }
    }

    // "Root/Child/Grandchild" among this file's own objects.
    SceneObject* Resolve(std::string_view path) const {
        if (!path.empty() && path.front() == '/') path.remove_prefix(1);
        const std::size_t slash = path.find('/');
        const std::string_view first = path.substr(0, slash);
        for (SceneObject* r : roots) {
            if (r->Name() != first) continue;
            if (slash == std::string_view::npos) return r;
            if (Transform* t = r->GetTransform().Find(path.substr(slash + 1))) return &t->Owner();
        }
        return nullptr;
    }

    Scene& scene;
    const ImportedModel& model;
    std::string name;
    std::vector<SceneObject*> objects;
    std::vector<SceneObject*> roots;
    std::set<std::string> warned;
    std::shared_ptr<FileAssets> assets;
};

std::optional<std::filesystem::path> LocateModelFile(std::string_view path) {
    return Resources::Locate(path, {".glb", ".gltf"});
}

std::optional<std::vector<std::uint8_t>> ReadModelFile(std::string_view path) {
    const auto file = LocateModelFile(path);
    if (!file) return std::nullopt;
    return Resources::ReadFile(*file);
}

// ---- Files read ahead

// One file read and imported on a reader thread; `present` false when there was no file (or it
// could not be read), as ReadModelFile reports it.
struct Imported {
    bool present = false;
    ImportedModel model;
};

struct Ahead {
    JobHandle job;
    std::shared_ptr<Imported> made;
};

// Two readers: the scene file, the largest, on one while the others go through the second.
JobSystem& Readers() {
    static JobSystem readers(2);
    return readers;
}

std::map<std::string, Ahead, std::less<>>& FilesAhead() {
    static std::map<std::string, Ahead, std::less<>> ahead;
    return ahead;
}

// The import of a file read ahead, waited for; nullopt when the path was not read ahead. An
// import's error is thrown here, as reading the file now would throw it.
std::optional<Imported> TakeAhead(std::string_view path) {
    auto& ahead = FilesAhead();
    const auto it = ahead.find(path);
    if (it == ahead.end()) return std::nullopt;
    Ahead taken = std::move(it->second);
    ahead.erase(it);
    Readers().Complete(taken.job);
    return std::move(*taken.made);
}

}  // namespace

void SceneLoader::ReadAhead(std::string_view path) {
    auto& ahead = FilesAhead();
    if (ahead.count(path)) return;
    Ahead a;
    a.made = std::make_shared<Imported>();
    // Found here, so the reader only reads: the asset roots are the main thread's.
    if (const auto file = LocateModelFile(path)) {
        a.job = Readers().Schedule([file = *file, name = std::string(path), made = a.made] {
            const auto bytes = Resources::ReadFile(file);
            if (!bytes) return;
            made->model = ImportGltf(*bytes, name);
            made->present = true;
        });
        Readers().Flush();
    }
    ahead.emplace(std::string(path), std::move(a));
}

bool SceneLoader::DropReadAhead() {
    auto& ahead = FilesAhead();
    const bool any = !ahead.empty();
    for (auto& [path, a] : ahead) {
        try {
            Readers().Complete(a.job);
        } catch (const std::exception&) {
            // Never loaded, so its error is nobody's.
        }
    }
    ahead.clear();
    return any;
}

namespace {
// A scene's ambient light, when the file gives one, from the settings in place.
std::optional<AmbientSettings> Environment(const ImportedModel& model, std::string_view name) {
    const Json& ex = model.sceneExtras;
    if (!ex.contains("ambient") || !ex["ambient"].is_object()) return std::nullopt;
    const Json& a = ex["ambient"];
    auto fail = [&](const std::string& why) {
        return InvalidDataError("Invalid model " + std::string(name) + ": the scene's ambient " + why);
    };
    auto number = [&](const Json& v, const char* what) {
        const std::optional<float> f = JsonFloat(v);
        if (v.is_number() && !f) throw fail(std::string(what) + " is out of range");
        return f.value_or(0);
    };
    AmbientSettings next = RenderSettings::Ambient();
    auto colour = [&](const char* key, Color fallback) {
        if (!a.contains(key) || !a[key].is_array() || a[key].size() < 3) return fallback;
        Color c{1, 1, 1, 1};
        for (int k = 0; k < 3; ++k) (&c.r)[k] = number(a[key][k], key);
        return c;
    };
    const std::optional<std::string> mode = Text(a, "mode", "trilight");
    if (!mode) throw fail("mode is not a text");
    next.mode = mode == "flat" ? AmbientMode::Flat : AmbientMode::Trilight;
    next.sky = colour("sky", next.sky);
    next.equator = colour("equator", next.equator);
    next.ground = colour("ground", next.ground);
    if (a.contains("intensity") && a["intensity"].is_number()) next.intensity = number(a["intensity"], "intensity");
    return next;
}
}  // namespace

std::vector<SceneObject*> SceneLoader::Build(Scene& scene, const ImportedModel& model, std::string_view name,
                                             Transform* parent) {
    // The environment is read first, so a bad one leaves no objects behind.
    const std::optional<AmbientSettings> ambient = Environment(model, name);
    std::vector<SceneObject*> roots = Builder(scene, model, name).Run(parent, true);
    if (ambient) RenderSettings::Ambient() = *ambient;
    return roots;
}

std::vector<SceneObject*> SceneLoader::LoadBytes(Scene& scene, std::span<const std::uint8_t> bytes, std::string_view name) {
    const ImportedModel model = ImportGltf(bytes, name);
    return Build(scene, model, name);
}

std::vector<SceneObject*> SceneLoader::Load(Scene& scene, std::string_view path) {
    if (const std::optional<Imported> read = TakeAhead(path)) {
        if (!read->present) throw InvalidDataError("Missing scene " + std::string(path));
        return Build(scene, read->model, path);
    }
    const auto bytes = ReadModelFile(path);
    if (!bytes) throw InvalidDataError("Missing scene " + std::string(path));
    return LoadBytes(scene, *bytes, path);
}

namespace {
// The assets of type T that the scene's objects hold from their files, inactive objects included.
template <class T>
std::vector<T*> HeldFromFiles(Scene& scene) {
    std::vector<T*> held;
    for (const auto& root : scene.Roots())
        for (const AssetHold* h : root->GetComponentsInChildren<AssetHold>(true))
            for (const auto& asset : h->Held())
                if (auto* a = dynamic_cast<T*>(asset.get())) held.push_back(a);
    return held;
}
}  // namespace

int SceneLoader::UnloadUnshownTextures(Scene& scene) {
    std::set<const Texture*> sampled;
    for (const auto& root : scene.Roots())
        for (const Renderer* r : root->GetComponentsInChildren<Renderer>(true))
            for (int slot = 0; slot < r->MaterialCount(); ++slot)
                if (const Material* m = r->SharedMaterial(slot))
                    for (const auto& [id, value] : m->Values().Entries())
                        if (value.kind == PropertyKind::Texture) sampled.insert(value.texture.Get());
    int gone = 0;
    for (PixelTexture* t : HeldFromFiles<PixelTexture>(scene)) {
        if (sampled.count(t) || !t->ReleasesAfterUpload() || !t->IsReadable()) continue;
        t->Unload();
        ++gone;
    }
    return gone;
}

int SceneLoader::DiscardUnshownMeshes(Scene& scene) {
    std::set<const Mesh*> shown;
    for (const auto& root : scene.Roots()) {
        for (const MeshFilter* f : root->GetComponentsInChildren<MeshFilter>(true)) shown.insert(f->GetMesh());
        for (const SkinnedMeshRenderer* s : root->GetComponentsInChildren<SkinnedMeshRenderer>(true))
            shown.insert(s->SharedMesh());
    }
    int gone = 0;
    for (Mesh* m : HeldFromFiles<Mesh>(scene)) {
        if (shown.count(m) || !m->IsReadable() || m->IsDynamic()) continue;
        m->DiscardCpuCopy();
        ++gone;
    }
    return gone;
}

Model::~Model() = default;

std::shared_ptr<Model> Model::Load(std::string_view path) {
    if (std::optional<Imported> read = TakeAhead(path))
        return read->present ? FromImport(std::move(read->model), path) : nullptr;
    const auto bytes = ReadModelFile(path);
    if (!bytes) return nullptr;
    return FromBytes(*bytes, path);
}

std::shared_ptr<Model> Model::FromBytes(std::span<const std::uint8_t> bytes, std::string_view name) {
    return FromImport(ImportGltf(bytes, name), name);
}

std::shared_ptr<Model> Model::FromImport(ImportedModel data, std::string_view name) {
    std::shared_ptr<Model> m(new Model());
    m->name = std::string(name);
    const std::size_t slash = m->name.rfind('/');
    const std::string shortName = slash == std::string::npos ? m->name : m->name.substr(slash + 1);
    m->data = std::move(data);
    m->templates = std::make_unique<Scene>(m->name);
    m->assets = std::make_shared<FileAssets>();
    if (m->data.roots.size() == 1) {
        m->root = Builder(*m->templates, m->data, m->name, m->assets).Run(nullptr, false).front();
    } else {
        m->wrapped = true;
        m->root = m->templates->CreateObject(shortName);
        m->root->SetActive(false);
        Builder b(*m->templates, m->data, m->name, m->assets);
        const std::vector<SceneObject*> roots = b.Run(&m->root->GetTransform(), false);
        for (std::size_t k = 0; k < roots.size(); ++k) roots[k]->SetActive(b.ActiveFlag(m->data.roots[k]));
    }
    return m;
}

SceneObject* Model::Find(std::string_view path) const {
    if (path.empty()) return nullptr;
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Depth first from the root, the root itself included.
    std::vector<SceneObject*> stack{root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (o->Name() == first) {
            if (rest.empty()) return o;
            if (Transform* t = o->GetTransform().Find(rest)) return &t->Owner();
        }
        const auto& kids = o->Children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(it->get());
    }
    return nullptr;
}

SceneObject* Model::Instantiate(Scene& scene, Transform* parent) const {
    if (!wrapped) {
        Builder b(scene, data, name, assets);
        return b.Run(parent, true).front();
    }
    SceneObject* holder = scene.CreateObject(root->Name(), parent);
    holder->SetActive(false);
    try {
        Builder b(scene, data, name, assets);
        const std::vector<SceneObject*> roots = b.Run(&holder->GetTransform(), false);
        for (std::size_t k = 0; k < roots.size(); ++k) roots[k]->SetActive(b.ActiveFlag(data.roots[k]));
    } catch (...) {
        scene.DestroyImmediate(holder);
        throw;
    }
    holder->SetActive(true);
    return holder;
}

}  // namespace platform
