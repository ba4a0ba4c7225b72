#pragma once
// The scene: the tree of scene objects, the component phases, deferred destruction.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/SceneObject.h"

namespace platform {

enum class Phase { Update, LateUpdate, Gui };

class Scene {
public:
    explicit Scene(std::string name = "Scene");
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name; }

    // A new, active object at the root or under parent, at the parent's origin.
    SceneObject* CreateObject(std::string name, Transform* parent = nullptr);
    // Copies a subtree with its components (those that can be cloned) under parent. The copy
    // keeps the original's world pose unless keepWorldPose is false, in which case it keeps its
    // local pose relative to the new parent.
    SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr, bool keepWorldPose = true);

    // Marks an object (with its subtree) or a component for destruction at the end of the frame.
    void Destroy(SceneObject* object);
    void Destroy(Component* component);
    // Destroys at once; for teardown and tools, never during a phase.
    void DestroyImmediate(SceneObject* object);
    // Destroys every object at once (OnDisable, OnDestroy for each component).
    void Clear();

    // By exact name, or by path "A/B" (B a direct child of an object named A), inactive objects
    // included; depth first over the roots in order. nullptr when there is none.
    SceneObject* Find(std::string_view path) const;
    std::vector<SceneObject*> FindAll(std::string_view name) const;
    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return roots; }

    template <class T>
    T* FindComponent(bool includeInactive = false) const {
        for (const auto& r : roots)
            if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& r : roots)
            for (T* t : r->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
        return out;
    }

    // Runs Start for components that are live and not yet started, then the phase's hook on
    // every live component in rank order. Components added during a phase join the next one.
    // A hook that throws is logged once as an error and its component is disabled; the phase
    // goes on with the others.
    void RunPhase(Phase phase);
    // Carries out deferred destruction.
    void EndFrame();
    // The number of objects in the scene (for tests and leak checks).
    int ObjectCount() const { return objectCount; }
    // Grows whenever a pose, layer or activation in the scene may have changed, and whenever a
    // component calls NoteChange; caches of world-space state compare it to skip rechecks.
    std::uint64_t ChangeCount() const { return changeCount; }
    void NoteChange() { ++changeCount; }

private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;

    void Register(Component& c);
    // Takes the components for which gone is true out of every list.
    void Unregister(const std::function<bool(const Component*)>& gone);
    void DestroyNow(SceneObject* object);
    void DestroyComponentNow(Component* c);
    void Detach(SceneObject* object, std::unique_ptr<SceneObject>& out);
    std::vector<std::unique_ptr<SceneObject>>& SiblingsOf(SceneObject* parent);
    void SortIfNeeded();
    void Fail(Component& c, const char* hook, const std::exception* e);
    SceneObject* CloneTree(const SceneObject& original, SceneObject* parent, CloneMap& map,
                           std::vector<std::pair<const SceneObject*, SceneObject*>>& pairs);

    std::string name;
    std::vector<std::unique_ptr<SceneObject>> roots;
    // The components whose Start is still to come, and for each phase those that may do
    // something in it; each by (rank, serial), every registered component in each at first.
    std::vector<Component*> unstarted;
    std::vector<Component*> hooked[3];
    bool orderDirty = false;
    bool pruneWanted = false;  // a component started or turned out idle since the lists were pruned
    std::uint64_t nextSerial = 1;
    std::vector<Handle<SceneObject>> doomedObjects;
    std::vector<Handle<Component>> doomedComponents;
    int objectCount = 0;
    std::uint64_t changeCount = 0;
    int phaseDepth = 0;
};

}  // namespace platform
