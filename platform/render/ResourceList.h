#pragma once
// Owns the meshes, textures, materials and buffers a system creates, and destroys every one of
// them, newest first, when it is cleared or destroyed.
//
//   Mesh* board = owned.Keep(std::make_unique<Mesh>("Fitted OakFloor"));
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {

class ResourceList {
public:
    ResourceList() = default;
    ResourceList(const ResourceList&) = delete;
    ResourceList& operator=(const ResourceList&) = delete;
    ~ResourceList() { Clear(); }

    template <class T>
    T* Keep(std::unique_ptr<T> resource) {
        T* raw = resource.get();
        if (raw) owned.push_back(std::move(resource));
        return raw;
    }
    // Destroys one kept resource now; false when it is not in the list.
    bool Destroy(const Object* resource) {
        for (auto it = owned.begin(); it != owned.end(); ++it)
            if (it->get() == resource) {
                owned.erase(it);
                return true;
            }
        return false;
    }
    void Clear() {
        while (!owned.empty()) owned.pop_back();
    }
    int Count() const { return static_cast<int>(owned.size()); }

private:
    std::vector<std::unique_ptr<Object>> owned;
};

// A component that owns resources for the lifetime of its object (a loaded model's meshes,
// materials and textures, for example). Not cloned: copies refer to the same resources.
class ResourceHolder final : public Component {
public:
    ResourceList resources;
    void OnDestroy() override { resources.Clear(); }
};

}  // namespace platform
