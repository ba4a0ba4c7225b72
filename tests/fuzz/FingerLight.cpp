// The finger light atlas ("Character/FingerLight"), fitted to two hands of 139 vertices with the
// six finger shapes of the character's hands.
#include <memory>
#include <vector>

#include "character/FingerLight.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "tests/character/TwoHands.h"
#include "tests/fuzz/Harness.h"

namespace {

struct Hands {
    Hands() {
        spine = &scene.CreateObject("Spine")->GetTransform();
        renderers = devezer::testing::AddHands(scene, *spine, 139, {"Relax", "Grip", "RimPad", "Pinch", "Handle", "Palms"},
                                               meshes);
    }
    // A fitted atlas gives each hand a copy of its mesh, which goes with the atlas: the hands get
    // their own meshes back before the next input.
    void Restore() {
        for (std::size_t i = 0; i < renderers.size(); ++i) renderers[i]->SetSharedMesh(meshes[i].get());
    }
    platform::Scene scene;
    platform::Transform* spine = nullptr;
    std::vector<platform::SkinnedMeshRenderer*> renderers;
    std::vector<std::unique_ptr<platform::Mesh>> meshes;
};

}  // namespace

DEVEZER_FUZZ_ENTRY {
    static Hands hands;
    devezer::fuzz::Expect([&] {
        devezer::FingerLight light;
        light.Fit(*hands.spine, devezer::fuzz::Bytes(data, size));
        hands.Restore();
    });
    hands.Restore();
    return 0;
}
