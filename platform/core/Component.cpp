#include "platform/core/Component.h"

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace platform {

SceneObject* CloneMap::Map(SceneObject* original) const {
    if (!original) return nullptr;
    auto it = map.find(original);
    return it != map.end() ? it->second : original;
}

Transform* CloneMap::Map(Transform* original) const {
    if (!original) return nullptr;
    return &Map(&original->Owner())->GetTransform();
}

Transform& Component::GetTransform() const { return *owner->transform; }
Scene& Component::GetScene() const { return *owner->scene; }
const std::string& Component::Name() const { return owner->name; }

void Component::SetEnabled(bool value) {
    if (enabled == value) return;
    enabled = value;
    if (destroyed || !owner->ActiveInHierarchy()) return;
    if (value) {
        owner->Wake(*this);
    } else if (live) {
        live = false;
        OnDisable();
    }
}

bool Component::IsActiveAndEnabled() const { return enabled && !destroyed && owner->ActiveInHierarchy(); }

}  // namespace platform
