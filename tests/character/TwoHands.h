#pragma once
// Two skinned hands, "HandLeft" and "HandRight", each on a forearm with a wrist under a spine,
// with the vertices, two bind poses and the blend shapes the finger light reads.
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Matrix4x4.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace devezer::testing {

// The hands' renderers, left first, each drawing the mesh `make` gives for its label (with two
// identity bind poses set here); the meshes are kept in `meshes`.
inline std::vector<platform::SkinnedMeshRenderer*> AddHands(
    platform::Scene& scene, platform::Transform& spine,
    const std::function<std::unique_ptr<platform::Mesh>(const char* label)>& make,
    std::vector<std::unique_ptr<platform::Mesh>>& meshes) {
    std::vector<platform::SkinnedMeshRenderer*> renderers;
    for (const char* label : {"HandLeft", "HandRight"}) {
        platform::Transform* fore = &scene.CreateObject("Forearm", &spine)->GetTransform();
        platform::Transform* wrist = &scene.CreateObject("Wrist", fore)->GetTransform();
        auto* hand = scene.CreateObject(label, fore)->AddComponent<platform::SkinnedMeshRenderer>();
        std::unique_ptr<platform::Mesh> mesh = make(label);
        const platform::Matrix4x4 poses[] = {platform::Matrix4x4::Identity(), platform::Matrix4x4::Identity()};
        mesh->SetBindposes(poses);
        platform::Transform* bones[] = {fore, wrist};
        hand->SetBones(bones);
        hand->SetSharedMesh(mesh.get());
        renderers.push_back(hand);
        meshes.push_back(std::move(mesh));
    }
    return renderers;
}

// The same with `vertices` vertices at the origin and the shapes named, moving nothing.
inline std::vector<platform::SkinnedMeshRenderer*> AddHands(platform::Scene& scene, platform::Transform& spine,
                                                            std::size_t vertices, const std::vector<const char*>& shapes,
                                                            std::vector<std::unique_ptr<platform::Mesh>>& meshes) {
    return AddHands(scene, spine, [&](const char* label) {
        auto mesh = std::make_unique<platform::Mesh>(label);
        mesh->SetVertices(std::vector<platform::Vector3>(vertices));
        for (const char* shape : shapes) mesh->AddBlendShapeFrame(shape, 100, std::vector<platform::Vector3>(vertices));
        return mesh;
    }, meshes);
}

}  // namespace devezer::testing
