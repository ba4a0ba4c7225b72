// The shirts: the fitted models put in place of the rig's shirts, the pyjama top skinned rigidly
// to the spine with the breathing shapes, the day shirt's tucked, skinned copy and the hem bone
// of the walking body's pyjama top.
#include <memory>
#include <vector>

#include "clothing/ShirtMotion.h"
#include "clothing/Tailoring.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/SceneLoader.h"

namespace devezer {

using platform::Transform;
using platform::Vector3;

namespace {

float Ease(float a, float b, float t) { return platform::Window(a, b, t); }

// Owns the private mesh copy of a tucked shirt: it goes with the shirt.
class TailoredMesh final : public platform::Component {
public:
    std::unique_ptr<platform::Mesh> fabric;
};

}  // namespace

namespace {

// The fitted shirt models, loaded on first use and held until released: the shirts given their
// meshes and materials draw them for as long as the character lives.
std::shared_ptr<platform::Model>& HeldShirts() {
    static std::shared_ptr<platform::Model> held;
    return held;
}

}  // namespace

std::shared_ptr<platform::Model> Tailoring::Shirts() {
    std::shared_ptr<platform::Model>& held = HeldShirts();
    if (!held) held = platform::Model::Load("FittedShirts");
    return held;
}

void Tailoring::ReleaseShirts() { HeldShirts().reset(); }

void Tailoring::Shirt(Transform& shirt, bool day) {
    const std::shared_ptr<platform::Model> model = Shirts();
    if (!model) return;
    platform::SceneObject* fitted = model->Find(day ? "Haberdashery/WeekdayCotton" : "Haberdashery/PipedNavy");
    if (!fitted) return;
    auto* fromFilter = fitted->GetComponent<platform::MeshFilter>();
    auto* fromRenderer = fitted->GetComponent<platform::MeshRenderer>();
    auto* filter = shirt.Owner().GetComponent<platform::MeshFilter>();
    auto* renderer = shirt.Owner().GetComponent<platform::MeshRenderer>();
    if (fromFilter && filter) filter->SetMesh(fromFilter->GetMesh());
    if (fromRenderer && renderer) {
        const std::vector<platform::Material*> materials = fromRenderer->SharedMaterials();
        renderer->SetSharedMaterials(materials);
    }
}

void Tailoring::Tuck(platform::SceneObject& shirt, Transform& hips, Transform& spine) {
    auto* renderer = shirt.GetComponent<platform::MeshRenderer>();
    auto* filter = shirt.GetComponent<platform::MeshFilter>();
    platform::Mesh* shared = filter ? filter->GetMesh() : nullptr;
    if (!renderer || !shared || !shared->IsReadable() || shirt.GetComponent<TailoredMesh>()) return;
    std::unique_ptr<platform::Mesh> copy = shared->Copy();
    copy->SetName(shared->GetName() + " tucked");
    copy->ClearBlendShapes();
    std::vector<Vector3> points = copy->Vertices();
    std::vector<platform::BoneWeight> weights(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        Vector3& p = points[i];
        const float c = Ease(0.046f, 0.072f, p.z);
        const float d = Ease(0.057f, 0.286f, p.z);
        p.x *= 0.934f + 0.066f * c;
        p.y *= 0.908f + 0.092f * c;
        // Summed in any order by the skinning: hips first, spine second, as the bones are listed.
        weights[i].boneIndex = {0, 1, 0, 0};
        weights[i].weight = {1 - d, d, 0, 0};
    }
    const std::vector<platform::Material*> materials = renderer->SharedMaterials();
    for (std::size_t m = 0; m < materials.size() && static_cast<int>(m) < copy->SubMeshCount(); ++m) {
        if (!materials[m] || materials[m]->GetName() != "Skin") continue;
        ShirtMotion::Stand(points, copy->GetTriangles(static_cast<int>(m)));
        break;
    }
    copy->SetVertices(points);
    ShirtMotion::Shape(*copy);
    const platform::Matrix4x4 identity[2] = {platform::Matrix4x4::Identity(), platform::Matrix4x4::Identity()};
    copy->SetBindposes(identity);
    copy->SetBoneWeights(weights);

    platform::SceneObject* tucked = shirt.GetScene().CreateObject("Tucked shirt", &shirt.GetTransform());
    auto* skin = tucked->AddComponent<platform::SkinnedMeshRenderer>();
    Transform* bones[2] = {&hips, &spine};
    skin->SetBones(bones);
    skin->SetRootBone(&hips);
    skin->SetSharedMesh(copy.get());
    skin->SetMotionVectors(platform::MotionVectorMode::Object);
    skin->SetShadowCasting(renderer->ShadowCasting());
    skin->SetSharedMaterials(materials);
    skin->SetLocalBounds(platform::Bounds({0, 0, 0.247f}, {1.45f, 1.45f, 1.45f}));
    renderer->SetEnabled(false);
    shirt.AddComponent<TailoredMesh>()->fabric = std::move(copy);
}

void Tailoring::Pajamas(Transform& spine) {
    Transform* night = spine.Find("Nightshirt");
    if (!night || night->Find("Navy sateen")) return;
    auto* renderer = night->Owner().GetComponent<platform::MeshRenderer>();
    auto* filter = night->Owner().GetComponent<platform::MeshFilter>();
    platform::Mesh* mesh = filter ? filter->GetMesh() : nullptr;
    if (!renderer || !mesh || !mesh->IsReadable()) return;
    // The shared mesh is shaped in place, once: a mesh that already has its shapes keeps them.
    if (mesh->GetBlendShapeIndex(ShirtMotion::Shapes[0]) < 0 && !ShirtMotion::Shape(*mesh)) return;
    const std::vector<Vector3>& points = mesh->Vertices();
    std::vector<platform::BoneWeight> weights(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float d = Ease(0.057f, 0.286f, points[i].z);
        weights[i].boneIndex = d >= 0.5f ? std::array<int, 4>{0, 1, 0, 0} : std::array<int, 4>{1, 0, 0, 0};
        weights[i].weight = d >= 0.5f ? std::array<float, 4>{d, 1 - d, 0, 0} : std::array<float, 4>{1 - d, d, 0, 0};
    }
    const platform::Matrix4x4 identity[2] = {platform::Matrix4x4::Identity(), platform::Matrix4x4::Identity()};
    mesh->SetBindposes(identity);
    mesh->SetBoneWeights(weights);
    platform::SceneObject* sateen = spine.GetScene().CreateObject("Navy sateen", night);
    auto* skin = sateen->AddComponent<platform::SkinnedMeshRenderer>();
    Transform* bones[2] = {&spine, &spine};
    skin->SetBones(bones);
    skin->SetRootBone(&spine);
    skin->SetSharedMesh(mesh);
    skin->SetMotionVectors(platform::MotionVectorMode::Object);
    skin->SetShadowCasting(renderer->ShadowCasting());
    const std::vector<platform::Material*> materials = renderer->SharedMaterials();
    skin->SetSharedMaterials(materials);
    skin->SetLocalBounds(platform::Bounds({0, 0, 0.21f}, {1.16f, 1.16f, 1.16f}));
    renderer->SetEnabled(false);
}

void Tailoring::SeatHem(Transform& spine) {
    Transform* night = spine.Find("Nightshirt");
    Transform* parent = spine.Parent();
    if (!night || !parent) return;
    auto* skin = night->Owner().GetComponentInChildren<platform::SkinnedMeshRenderer>(true);
    if (!skin) return;
    platform::SceneObject* hem = spine.GetScene().CreateObject("Shirt hem", parent);
    hem->GetTransform().SetLocalPositionAndRotation({}, platform::Quaternion::Identity());
    hem->GetTransform().SetLocalScale({1.046f, 0.984f, 1});
    Transform* bones[2] = {&spine, &hem->GetTransform()};
    skin->SetBones(bones);
    skin->SetRootBone(parent);
}

}  // namespace devezer
