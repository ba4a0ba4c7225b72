#include "rendering/BathSuite.h"

#include <algorithm>

#include "character/BedroomWalk.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/math/MathUtil.h"

namespace devezer {

void BathSuite::PocketDoor::Sample(float fraction) {
    slide = std::clamp(fraction, 0.0f, 1.0f);
    open = fraction >= 0.5f;
}

BathSuite* BathSuite::Install(platform::Scene& scene) {
    platform::SceneObject* walls = scene.Find("Devezer apartment/Walls and furniture");
    platform::SceneObject* object =
        scene.CreateObject("Bath suite", walls ? &walls->GetTransform() : nullptr);
    return object->AddComponent<BathSuite>();
}

void BathSuite::Awake() { walk = GetScene().FindComponent<BedroomWalk>(true); }

void BathSuite::SetDoors(bool bathOpen, bool wcOpen) {
    bath.open = bathOpen;
    wc.open = wcOpen;
    sampled = false;
}

void BathSuite::Sample(float outer, float inner) {
    bath.Sample(outer);
    wc.Sample(inner);
    sampled = true;
}

void BathSuite::Update() {
    if (sampled || (walk && walk->Paused())) return;
    const float step = platform::Time::Delta() / SlideSeconds;
    for (PocketDoor* door : {&bath, &wc})
        door->slide = platform::MoveTowards(door->slide, door->open ? 1.0f : 0.0f, step);
}

}  // namespace devezer
