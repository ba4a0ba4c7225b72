#include "platform/render/Light.h"

#include <algorithm>

#include "platform/render/Enlisted.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Texture.h"

namespace platform {

Light::~Light() { Enlist(this, registered, false); }
void Light::OnEnable() { Enlist(this, registered, true); }
void Light::OnDisable() { Enlist(this, registered, false); }
const std::vector<Light*>& Light::All() { return Enlisted<Light>(); }

void Light::CloneTo(SceneObject& target, const CloneMap&) const {
    auto* l = target.AddComponent<Light>();
    l->type = type;
    l->color = color;
    l->intensity = intensity;
    l->range = range;
    l->spotAngle = spotAngle;
    l->innerSpotAngle = innerSpotAngle;
    l->shadows = shadows;
    l->shadowStrength = shadowStrength;
    l->shadowBias = shadowBias;
    l->shadowNormalBias = shadowNormalBias;
    l->shadowNearPlane = shadowNearPlane;
    l->renderingLayers = renderingLayers;
    l->cullingMask = cullingMask;
}

ReflectionProbe::~ReflectionProbe() { Enlist(this, registered, false); }
void ReflectionProbe::OnEnable() { Enlist(this, registered, true); }
void ReflectionProbe::OnDisable() { Enlist(this, registered, false); }
const std::vector<ReflectionProbe*>& ReflectionProbe::All() { return Enlisted<ReflectionProbe>(); }

Bounds ReflectionProbe::WorldBounds() const { return Bounds(GetTransform().Position() + center, size); }

void ReflectionProbe::CloneTo(SceneObject& target, const CloneMap&) const {
    auto* p = target.AddComponent<ReflectionProbe>();
    p->cubemap = cubemap;
    p->boxProjection = boxProjection;
    p->center = center;
    p->size = size;
    p->blendDistance = blendDistance;
    p->intensity = intensity;
    p->importance = importance;
}

}  // namespace platform
