#pragma once
// A component lives on one scene object and is called by the engine through its hooks.
//
// Hooks, in the order the engine calls them:
//   Awake      once, when the component is added to an active object (or the object first
//              becomes active in the hierarchy);
//   OnEnable   after Awake and whenever the component becomes enabled and active;
//   Start      once, before the component's first Update;
//   Update     every frame, in the update phase;
//   LateUpdate every frame, after every Update;
//   OnGui      once per GUI event of the frame (see platform/gui);
//   OnDisable  whenever it stops being enabled and active, and before destruction;
//   OnDestroy  once, when the component or its object is destroyed.
// Within one phase components run in ascending execution rank (unranked = 0 first), then in
// the order they were created. A component type sets its rank with `static constexpr int Rank`.
#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/core/Object.h"

namespace platform {

class SceneObject;
class Transform;
class Scene;

// Maps the objects of a cloned subtree to their copies, so cloned components can point
// into the copy (bones, children) instead of the original.
class CloneMap {
public:
    void Add(const SceneObject* original, SceneObject* copy) { map[original] = copy; }
    // The copy of original when it lies in the cloned subtree, else original itself.
    SceneObject* Map(SceneObject* original) const;
    Transform* Map(Transform* original) const;

private:
    std::unordered_map<const SceneObject*, SceneObject*> map;
};

class Component : public Object {
public:
    ~Component() override = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // A type that leaves one of these three as it is takes no part in that phase: the first
    // call marks it, and the scene stops calling it there.
    virtual void Update() { idle |= 1u << 0; }
    virtual void LateUpdate() { idle |= 1u << 1; }
    virtual void OnGui() { idle |= 1u << 2; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Copies this component onto `target`, a clone of its owner, remapping references through
    // `map`. Components that cannot be cloned leave this as is and are not copied.
    virtual void CloneTo(SceneObject& target, const CloneMap& map) const {}

    SceneObject& Owner() const { return *owner; }
    Transform& GetTransform() const;
    Scene& GetScene() const;
    const std::string& Name() const;

    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    // Enabled, and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;
    int Rank() const { return rank; }
    std::uint64_t Serial() const { return serial; }
    bool PendingDestroy() const { return pendingDestroy; }

private:
    friend class SceneObject;
    friend class Scene;

    SceneObject* owner = nullptr;
    int rank = 0;
    std::uint64_t serial = 0;
    bool enabled = true;
    bool awoken = false;
    bool started = false;
    bool live = false;  // OnEnable has run and OnDisable has not since
    bool pendingDestroy = false;
    bool destroyed = false;
    std::uint8_t idle = 0;  // a bit per phase (by its number) whose hook this type leaves empty
};

template <class T>
concept HasRank = requires { { T::Rank } -> std::convertible_to<int>; };

}  // namespace platform
