/*
 * Enlists post-process volumes as they are enabled and disabled, and picks one global volume by
 * priority, without blending.
 */
#include "platform/render/PostProcess.h"

#include <algorithm>

#include "platform/render/Enlisted.h"
#include "platform/core/SceneObject.h"

namespace platform {

PostProcessVolume::~PostProcessVolume() { Enlist(this, registered, false); }
void PostProcessVolume::OnEnable() { Enlist(this, registered, true); }
void PostProcessVolume::OnDisable() { Enlist(this, registered, false); }
const std::vector<PostProcessVolume*>& PostProcessVolume::All() { return Enlisted<PostProcessVolume>(); }

PostProcessVolume* PostProcessVolume::Active() {
    PostProcessVolume* best = nullptr;
    // Only a strictly higher priority replaces the pick: with 1, 5, 5 the first 5 wins. Null when
    // no global volume has weight above 0.
    for (PostProcessVolume* v : Enlisted<PostProcessVolume>())
        if (v->isGlobal && v->weight > 0 && (!best || v->priority > best->priority)) best = v;
    return best;
}

// Leaves out registered, which belongs to each volume's own enlisting.
void PostProcessVolume::CloneTo(SceneObject& target, const CloneMap&) const {
    auto* v = target.AddComponent<PostProcessVolume>();
    v->isGlobal = isGlobal;
    v->priority = priority;
    v->weight = weight;
    v->profile = profile;
}

}  // namespace platform
