#pragma once
// The base of everything that lives in a scene, and the handles that outlive it safely.
#include <atomic>
#include <memory>

namespace platform {

class Object;

// Shared between an object and every handle to it; cleared when the object is destroyed.
struct ObjectLife {
    Object* target = nullptr;
};

class Object {
public:
    Object() : life(std::make_shared<ObjectLife>(ObjectLife{this})) { ++live; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() {
        life->target = nullptr;
        --live;
    }

    const std::shared_ptr<ObjectLife>& Life() const { return life; }
    // How many objects (scene objects, components, meshes, textures, materials...) are alive
    // now; for leak checks.
    static int LiveCount() { return live.load(std::memory_order_relaxed); }

private:
    std::shared_ptr<ObjectLife> life;
    static inline std::atomic<int> live{0};
};

// A reference to a scene object or component that knows when its target is gone: Get()
// answers nullptr once the target has been destroyed. Copyable; holds no ownership.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : life(target ? target->Life() : nullptr) {}

    T* Get() const { return life && life->target ? static_cast<T*>(life->target) : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() { life.reset(); }

private:
    std::shared_ptr<ObjectLife> life;
};

}  // namespace platform
