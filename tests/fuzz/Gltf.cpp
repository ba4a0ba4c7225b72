// Scenes and models: a glTF file read and built into a scene, extras and components included.
#include "platform/core/Scene.h"
#include "platform/scene/SceneLoader.h"
#include "tests/fuzz/Harness.h"

DEVEZER_FUZZ_ENTRY {
    return devezer::fuzz::Expect([&] {
        platform::Scene scene("fuzz");
        platform::SceneLoader::LoadBytes(scene, devezer::fuzz::Bytes(data, size), "fuzz");
    });
}
