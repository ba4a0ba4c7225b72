#pragma once
// What the executable plugs into the engine: the platform's layers and the game's scene.
#include "platform/core/Scene.h"
#include "platform/engine/Engine.h"

namespace devezer {

// Adds the rendering, interface, audio and physics layers to the engine.
void AddPlatformLayers(platform::Engine& engine);
// Fills a fresh scene with the apartment and the game's components. Throws when the game
// cannot be created.
void BuildGame(platform::Scene& scene);

}  // namespace devezer
