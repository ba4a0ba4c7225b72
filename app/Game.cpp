#include "app/Game.h"

namespace devezer {

void AddPlatformLayers(platform::Engine& engine) {}

void BuildGame(platform::Scene& scene) {
    // The stand-in until the apartment scene loads: a camera looking into an empty room.
    platform::SceneObject* camera = scene.CreateObject("Main Camera");
    camera->GetTransform().SetPosition({0, 1.6f, -3});
}

}  // namespace devezer
