#include "platform/render/PostProcess.h"

#include <algorithm>

#include "platform/core/SceneObject.h"

namespace platform {

namespace {
std::vector<PostProcessVolume*>& Registry() {
    static std::vector<PostProcessVolume*> all;
    return all;
}
}  // namespace

PostProcessVolume::~PostProcessVolume() {
    if (registered) std::erase(Registry(), this);
}

void PostProcessVolume::OnEnable() {
    if (!registered) Registry().push_back(this);
    registered = true;
}

void PostProcessVolume::OnDisable() {
    if (registered) std::erase(Registry(), this);
    registered = false;
}

const std::vector<PostProcessVolume*>& PostProcessVolume::All() { return Registry(); }

PostProcessVolume* PostProcessVolume::Active() {
    PostProcessVolume* best = nullptr;
    for (PostProcessVolume* v : Registry())
        if (v->isGlobal && v->weight > 0 && (!best || v->priority > best->priority)) best = v;
    return best;
}

void PostProcessVolume::CloneTo(SceneObject& target, const CloneMap&) const {
    auto* v = target.AddComponent<PostProcessVolume>();
    v->isGlobal = isGlobal;
    v->priority = priority;
    v->weight = weight;
    v->profile = profile;
}

}  // namespace platform
