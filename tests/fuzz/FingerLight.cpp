// The finger light atlas ("Character/FingerLight"), fitted to two hands of 139 vertices with the
// six finger shapes of the character's hands.
#include <memory>
#include <vector>

#include "character/FingerLight.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "tests/fuzz/Harness.h"

namespace {

struct Hands {
    Hands() {
        spine = &scene.CreateObject("Spine")->GetTransform();
        for (const char* label : {"HandLeft", "HandRight"}) {
            platform::Transform* fore = &scene.CreateObject("Forearm", spine)->GetTransform();
            platform::Transform* wrist = &scene.CreateObject("Wrist", fore)->GetTransform();
            auto* hand = scene.CreateObject(label, fore)->AddComponent<platform::SkinnedMeshRenderer>();
            auto mesh = std::make_unique<platform::Mesh>(label);
            mesh->SetVertices(std::vector<platform::Vector3>(139));
            for (const char* shape : {"Relax", "Grip", "RimPad", "Pinch", "Handle", "Palms"})
                mesh->AddBlendShapeFrame(shape, 100, std::vector<platform::Vector3>(139));
            const platform::Matrix4x4 poses[] = {platform::Matrix4x4::Identity(), platform::Matrix4x4::Identity()};
            mesh->SetBindposes(poses);
            platform::Transform* bones[] = {fore, wrist};
            hand->SetBones(bones);
            hand->SetSharedMesh(mesh.get());
            renderers.push_back(hand);
            meshes.push_back(std::move(mesh));
        }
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
