#include "platform/scene/SceneLoader.h"

#include <mutex>
#include <optional>
#include <set>

#include "platform/audio/AudioListener.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/io/Resources.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/scene/ComponentRegistry.h"

// Contents: the platform's own component types; building a file's objects (poses, layers,
// colliders, components, activation); scene loading; models as templates.

namespace platform {

namespace {

using Json = nlohmann::json;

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

Vector3 Vec3(const Json& j, Vector3 fallback) {
    if (!j.is_array() || j.size() != 3) return fallback;
    for (const Json& c : j)
        if (!c.is_number()) return fallback;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

class Builder {
public:
    Builder(Scene& s, const ImportedModel& m, std::string_view n) : scene(s), model(m), name(n) {}

    std::vector<SceneObject*> Run(Transform* parent, bool activate) {
        RegisterPlatformTypes();
        objects.assign(model.nodes.size(), nullptr);
        try {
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
        } catch (...) {
            for (SceneObject* r : roots) scene.DestroyImmediate(r);
            throw;
        }
        return roots;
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
            if (!it->is_number_integer() || it->get<int>() < 0 || it->get<int>() > 31) Fail(node, "a layer outside 0..31");
            o.SetLayer(it->get<int>());
        }
        if (const auto it = ex.find("colliders"); it != ex.end()) {
            if (!it->is_array()) Fail(node, "colliders that are not a list");
            for (const Json& c : *it) {
                const std::string type = c.value("type", "box");
                if (type != "box") Fail(node, "an unknown collider type \"" + type + "\"");
                auto* box = o.AddComponent<BoxCollider>(Vec3(c.value("center", Json()), {}), Vec3(c.value("size", Json()), {1, 1, 1}));
                if (c.value("trigger", false)) box->SetTrigger(true);
            }
        }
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
};

std::optional<std::vector<std::uint8_t>> ReadModelFile(std::string_view path) {
    const auto file = Resources::Locate(path, {".glb", ".gltf"});
    if (!file) return std::nullopt;
    return Resources::ReadFile(*file);
}

}  // namespace

std::vector<SceneObject*> SceneLoader::Build(Scene& scene, const ImportedModel& model, std::string_view name,
                                             Transform* parent) {
    return Builder(scene, model, name).Run(parent, true);
}

std::vector<SceneObject*> SceneLoader::LoadBytes(Scene& scene, std::span<const std::uint8_t> bytes, std::string_view name) {
    const ImportedModel model = ImportGltf(bytes, name);
    return Build(scene, model, name);
}

std::vector<SceneObject*> SceneLoader::Load(Scene& scene, std::string_view path) {
    const auto bytes = ReadModelFile(path);
    if (!bytes) throw InvalidDataError("Missing scene " + std::string(path));
    return LoadBytes(scene, *bytes, path);
}

Model::~Model() = default;

std::shared_ptr<Model> Model::Load(std::string_view path) {
    const auto bytes = ReadModelFile(path);
    if (!bytes) return nullptr;
    return FromBytes(*bytes, path);
}

std::shared_ptr<Model> Model::FromBytes(std::span<const std::uint8_t> bytes, std::string_view name) {
    std::shared_ptr<Model> m(new Model());
    m->name = std::string(name);
    const std::size_t slash = m->name.rfind('/');
    const std::string shortName = slash == std::string::npos ? m->name : m->name.substr(slash + 1);
    m->data = ImportGltf(bytes, name);
    m->templates = std::make_unique<Scene>(m->name);
    if (m->data.roots.size() == 1) {
        m->root = Builder(*m->templates, m->data, m->name).Run(nullptr, false).front();
    } else {
        m->wrapped = true;
        m->root = m->templates->CreateObject(shortName);
        m->root->SetActive(false);
        Builder b(*m->templates, m->data, m->name);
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
        Builder b(scene, data, name);
        return b.Run(parent, true).front();
    }
    SceneObject* holder = scene.CreateObject(root->Name(), parent);
    holder->SetActive(false);
    try {
        Builder b(scene, data, name);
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
