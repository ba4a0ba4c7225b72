#pragma once
// What the executable plugs into the engine: the platform's layers and the game's scene.
#include <filesystem>

#include "platform/core/Scene.h"
#include "platform/engine/Engine.h"

namespace devezer {

// Throws, naming the folder and what it should hold, when the hand-made resources folder
// (--assets) or the generated one (--generated) is missing or holds none of the game's files.
void CheckResourceFolders(const std::filesystem::path& assets, const std::filesystem::path& generated);
// Adds the rendering, interface, audio and physics layers to the engine.
void AddPlatformLayers(platform::Engine& engine);
// The apartment scene's resource path (the generated asset folder holds it).
constexpr const char* SceneResource = "Apartment";

// Registers the game's component types that scene files name (RuzuvodPlayer, BedroomWalk).
void RegisterSceneComponents();
// Starts reading the files BuildGame reads (the scene and the models its creation loads) on
// reader threads, so that they are read while the engine's layers start. Call it before
// Engine::Start; BuildGame takes them, and lets go of any it did not take.
void ReadGameAhead();
// Fills a fresh scene with the apartment (the application's scene path, or SceneResource) and
// the game's components. Throws when the game cannot be created.
void BuildGame(platform::Scene& scene);

}  // namespace devezer
