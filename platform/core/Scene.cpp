#include "platform/core/Scene.h"

#include <algorithm>
#include <unordered_set>

#include "platform/core/Log.h"

namespace platform {

namespace {
void CollectTree(SceneObject& o, std::vector<SceneObject*>& out) {
    out.push_back(&o);
    for (const auto& child : o.Children()) CollectTree(*child, out);
}
}  // namespace

Scene::Scene(std::string sceneName) : name(std::move(sceneName)) {}

Scene::~Scene() { Clear(); }

SceneObject* Scene::CreateObject(std::string objectName, Transform* parent) {
    auto object = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(objectName)));
    SceneObject* raw = object.get();
    raw->parent = parent ? &parent->Owner() : nullptr;
    SiblingsOf(raw->parent).push_back(std::move(object));
    ++objectCount;
    return raw;
}

std::vector<std::unique_ptr<SceneObject>>& Scene::SiblingsOf(SceneObject* parent) {
    return parent ? parent->children : roots;
}

void Scene::Detach(SceneObject* object, std::unique_ptr<SceneObject>& out) {
    auto& siblings = SiblingsOf(object->parent);
    for (auto it = siblings.begin(); it != siblings.end(); ++it)
        if (it->get() == object) {
            out = std::move(*it);
            siblings.erase(it);
            return;
        }
}

void Scene::Register(Component& c) {
    if (dynamic_cast<Transform*>(&c)) return;
    unstarted.push_back(&c);
    for (auto& list : hooked) list.push_back(&c);
    orderDirty = true;
}

void Scene::Unregister(const std::function<bool(const Component*)>& gone) {
    std::erase_if(unstarted, gone);
    for (auto& list : hooked) std::erase_if(list, gone);
}

void Scene::SortIfNeeded() {
    if (phaseDepth == 0 && pruneWanted) {
        std::erase_if(unstarted, [](const Component* c) { return c->started; });
        for (unsigned phase = 0; phase < 3; ++phase)
            std::erase_if(hooked[phase], [phase](const Component* c) { return (c->idle >> phase) & 1u; });
        pruneWanted = false;
    }
    if (!orderDirty) return;
    auto byOrder = [](const Component* a, const Component* b) {
        if (a->rank != b->rank) return a->rank < b->rank;
        return a->serial < b->serial;
    };
    std::sort(unstarted.begin(), unstarted.end(), byOrder);
    for (auto& list : hooked) std::sort(list.begin(), list.end(), byOrder);
    orderDirty = false;
}

namespace {
const char* HookName(Phase phase, bool starting) {
    if (starting) return "Start";
    switch (phase) {
        case Phase::Update: return "Update";
        case Phase::LateUpdate: return "LateUpdate";
        case Phase::Gui: return "OnGui";
    }
    return "";
}
}  // namespace

void Scene::Fail(Component& c, const char* hook, const std::exception* e) {
    // Logged once; the component switches off so the error is not repeated every frame, and the
    // rest of the scene plays on.
    Log::Error("The component on \"" + c.owner->name + "\" stopped after an error in " + hook + ": " +
               (e ? e->what() : "unknown error"));
    c.SetEnabled(false);
}

void Scene::RunPhase(Phase phase) {
    SortIfNeeded();
    // Components added during the phase are appended and wait for the next one; destruction is
    // deferred while a phase runs, so the first entries of each list stay in place. Those that
    // start, or turn out to leave the phase's hook empty, leave the lists once no phase runs.
    ++phaseDepth;
    auto runs = [](const Component* c) {
        return c->live && !c->pendingDestroy && !c->destroyed && !c->owner->pendingDestroy;
    };
    auto guarded = [this](Component* c, const char* hook, auto&& call) {
        try {
            call();
        } catch (const std::exception& e) {
            Fail(*c, hook, &e);
        } catch (...) {
            Fail(*c, hook, nullptr);
        }
    };
    if (phase == Phase::Update) {
        const std::size_t waiting = unstarted.size();
        for (std::size_t i = 0; i < waiting; ++i)
            if (Component* c = unstarted[i]; runs(c) && !c->started) {
                c->started = true;
                pruneWanted = true;
                guarded(c, HookName(phase, true), [c] { c->Start(); });
            }
    }
    const unsigned bit = 1u << static_cast<unsigned>(phase);
    std::vector<Component*>& list = hooked[static_cast<int>(phase)];
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        if (!runs(c)) continue;
        switch (phase) {
            case Phase::Update:
                if (c->started) guarded(c, HookName(phase, false), [c] { c->Update(); });
                break;
            case Phase::LateUpdate:
                if (c->started) guarded(c, HookName(phase, false), [c] { c->LateUpdate(); });
                break;
            case Phase::Gui:
                guarded(c, HookName(phase, false), [c] { c->OnGui(); });
                break;
        }
        if (c->idle & bit) pruneWanted = true;
    }
    --phaseDepth;
}

void Scene::Destroy(SceneObject* object) {
    if (!object || object->pendingDestroy) return;
    // The whole subtree stops taking part in phases at once; it goes at the end of the frame.
    std::vector<SceneObject*> tree;
    CollectTree(*object, tree);
    for (SceneObject* o : tree) o->pendingDestroy = true;
    doomedObjects.emplace_back(object);
}

void Scene::Destroy(Component* component) {
    if (!component || component->pendingDestroy) return;
    if (dynamic_cast<Transform*>(component)) {
        Log::Warning("A transform cannot be destroyed apart from its object.");
        return;
    }
    component->pendingDestroy = true;
    doomedComponents.emplace_back(component);
}

void Scene::EndFrame() {
    // Destroying may run hooks that destroy more; loop until nothing is left.
    while (!doomedObjects.empty() || !doomedComponents.empty()) {
        auto components = std::move(doomedComponents);
        doomedComponents.clear();
        for (auto& h : components)
            if (Component* c = h.Get()) DestroyComponentNow(c);
        auto objects = std::move(doomedObjects);
        doomedObjects.clear();
        for (auto& h : objects)
            if (SceneObject* o = h.Get()) DestroyNow(o);
    }
}

void Scene::DestroyImmediate(SceneObject* object) {
    if (!object) return;
    if (phaseDepth > 0) {
        Destroy(object);
        return;
    }
    DestroyNow(object);
}


void Scene::DestroyNow(SceneObject* object) {
    std::vector<SceneObject*> tree;
    CollectTree(*object, tree);
    // Disable everything first, then destroy, so OnDestroy never sees a half-disabled tree.
    for (SceneObject* o : tree) {
        o->pendingDestroy = true;
        for (std::size_t i = 0; i < o->components.size(); ++i) {
            Component& c = *o->components[i];
            if (c.live) {
                c.live = false;
                c.OnDisable();
            }
        }
    }
    for (SceneObject* o : tree)
        for (std::size_t i = 0; i < o->components.size(); ++i) {
            Component& c = *o->components[i];
            if (!c.destroyed) {
                c.destroyed = true;
                if (c.awoken) c.OnDestroy();
            }
        }
    std::unordered_set<const Component*> gone;
    for (SceneObject* o : tree)
        for (const auto& c : o->components) gone.insert(c.get());
    Unregister([&](const Component* c) { return gone.count(c) > 0; });
    objectCount -= static_cast<int>(tree.size());
    std::unique_ptr<SceneObject> owned;
    Detach(object, owned);
    owned.reset();
}

void Scene::DestroyComponentNow(Component* c) {
    if (c->destroyed) return;
    if (c->live) {
        c->live = false;
        c->OnDisable();
    }
    c->destroyed = true;
    if (c->awoken) c->OnDestroy();
    Unregister([c](const Component* other) { return other == c; });
    auto& list = c->owner->components;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == c) {
            list.erase(it);
            break;
        }
}

void Scene::Clear() {
    if (phaseDepth > 0) {
        for (const auto& r : roots) Destroy(r.get());
        return;
    }
    while (!roots.empty()) DestroyNow(roots.back().get());
    doomedObjects.clear();
    doomedComponents.clear();
}

namespace {
bool MatchDown(const SceneObject& from, std::string_view rest, SceneObject*& found) {
    if (rest.empty()) {
        found = const_cast<SceneObject*>(&from);
        return true;
    }
    Transform* t = const_cast<SceneObject&>(from).GetTransform().Find(rest);
    if (!t) return false;
    found = &t->Owner();
    return true;
}

SceneObject* FindFrom(const SceneObject& o, std::string_view first, std::string_view rest) {
    if (o.Name() == first) {
        SceneObject* found = nullptr;
        if (MatchDown(o, rest, found)) return found;
    }
    for (const auto& child : o.Children())
        if (SceneObject* s = FindFrom(*child, first, rest)) return s;
    return nullptr;
}

void FindAllFrom(const SceneObject& o, std::string_view name, std::vector<SceneObject*>& out) {
    if (o.Name() == name) out.push_back(const_cast<SceneObject*>(&o));
    for (const auto& child : o.Children()) FindAllFrom(*child, name, out);
}
}  // namespace

SceneObject* Scene::Find(std::string_view path) const {
    if (path.empty()) return nullptr;
    const bool rooted = path.front() == '/';  // "/A/B": A must be a root
    if (rooted) path.remove_prefix(1);
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (const auto& r : roots) {
        if (rooted) {
            SceneObject* found = nullptr;
            if (r->Name() == first && MatchDown(*r, rest, found)) return found;
        } else if (SceneObject* s = FindFrom(*r, first, rest)) {
            return s;
        }
    }
    return nullptr;
}

std::vector<SceneObject*> Scene::FindAll(std::string_view objectName) const {
    std::vector<SceneObject*> out;
    for (const auto& r : roots) FindAllFrom(*r, objectName, out);
    return out;
}

SceneObject* Scene::CloneTree(const SceneObject& original, SceneObject* parent, CloneMap& map,
                              std::vector<std::pair<const SceneObject*, SceneObject*>>& pairs) {
    SceneObject* copy = CreateObject(original.name, parent ? parent->transform : nullptr);
    copy->layer = original.layer;
    copy->activeSelf = original.activeSelf;
    copy->transform->SetLocalPositionAndRotation(original.transform->LocalPosition(),
                                                 original.transform->LocalRotation());
    copy->transform->SetLocalScale(original.transform->LocalScale());
    map.Add(&original, copy);
    pairs.emplace_back(&original, copy);
    for (const auto& child : original.children) CloneTree(*child, copy, map, pairs);
    return copy;
}

SceneObject* Scene::Instantiate(const SceneObject& original, Transform* parent, bool keepWorldPose) {
    CloneMap map;
    std::vector<std::pair<const SceneObject*, SceneObject*>> pairs;
    const bool rootActive = original.activeSelf;
    // Built inactive so that no clone wakes before the whole copy exists.
    SceneObject* root = CloneTree(original, parent ? &parent->Owner() : nullptr, map, pairs);
    root->activeSelf = false;
    if (keepWorldPose) {
        const Transform& from = *original.transform;
        root->transform->SetPosition(from.Position());
        root->transform->SetRotation(from.Rotation());
    }
    for (auto& [from, to] : pairs)
        for (std::size_t i = 1; i < from->components.size(); ++i) {
            const Component& c = *from->components[i];
            if (c.destroyed) continue;
            const std::size_t before = to->components.size();
            c.CloneTo(*to, map);
            if (to->components.size() > before) to->components.back()->enabled = c.enabled;
        }
    root->SetActive(rootActive);
    return root;
}

}  // namespace platform
