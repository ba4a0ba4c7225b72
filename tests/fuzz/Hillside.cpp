// The terraces outside the windows ("Interiors/Hillside"): one deflated pack of sections.
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"
#include "rendering/Hillside.h"
#include "tests/fuzz/Harness.h"

DEVEZER_FUZZ_ENTRY {
    static platform::Scene scene("fuzz");
    devezer::fuzz::Expect([&] {
        devezer::Hillside* hills = scene.CreateObject(devezer::Hillside::ObjectName)->AddComponent<devezer::Hillside>();
        hills->Read(devezer::fuzz::Bytes(data, size), nullptr);
    });
    scene.Clear();
    return 0;
}
