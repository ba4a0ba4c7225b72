// The towel bag on the bench cushion, prepared at creation: where it lies, its towel cloth, and
// the bag and the cushion made deformable for the carry.
#include <cmath>
#include <vector>

#include "controller/RuzuvodPlayer.h"
#include "platform/core/Scene.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "rendering/LightAndCloth.h"
#include "rendering/RoomLight.h"

namespace devezer {

namespace {
// Room on every side of a deformable mesh's bounds, so its stretched or pressed shape is never
// culled while part of it still shows (metres).
constexpr float deformMargin = 0.024f;
// Amounts closer than this to the last written one are not written again.
constexpr float loadStep = 0.00003f;

void Load(platform::SkinnedMeshRenderer* renderer, float amount, float& old) {
    if (!renderer || !renderer->SharedMesh() || renderer->SharedMesh()->BlendShapeCount() == 0) return;
    if (std::fabs(amount - old) < loadStep) return;
    renderer->SetBlendShapeWeight(0, amount * 100);
    old = amount;
}
}  // namespace

void RuzuvodPlayer::PrepareBag() {
    platform::SceneObject& satchel = Required(bag, "bag");
    satchelPlace = satchel.GetTransform().Position();
    satchelBasis = satchel.GetTransform().Rotation();
    if (platform::Renderer* part = satchel.GetComponent<platform::Renderer>()) {
        towelWeave = LightAndCloth::Fabric("Rolled towel", 14930871, 0.62f, 0.126f, 0);
        towelBand = LightAndCloth::Fabric("Towel border", 1593937, 0.53f, 0.116f, 0);
        // Without the woven shader there is no cloth to give: the slots keep their own material.
        std::vector<platform::Material*> list = part->SharedMaterials();
        for (platform::Material*& slot : list) {
            if (!slot) continue;
            if (slot->GetName() == "milk" && towelWeave) slot = towelWeave.get();
            else if (slot->GetName() == "teal" && towelBand) slot = towelBand.get();
        }
        part->SetSharedMaterials(list);
        RoomLight::Attach(part);
        handles = Flexible(part);
    }
    platform::SceneObject* cushion = GetScene().Find("Bench cushion");
    support = Flexible(cushion ? cushion->GetComponent<platform::Renderer>() : nullptr);
    LoadBag(0, 1);
}

platform::SkinnedMeshRenderer* RuzuvodPlayer::Flexible(platform::Renderer* r) {
    if (!r) return nullptr;
    if (auto* skinned = dynamic_cast<platform::SkinnedMeshRenderer*>(r)) return skinned;
    const auto* filter = r->Owner().GetComponent<platform::MeshFilter>();
    platform::Mesh* mesh = filter ? filter->GetMesh() : nullptr;
    if (!mesh || mesh->BlendShapeCount() < 1) return nullptr;

    platform::SceneObject& parent = r->Owner();
    platform::SceneObject* copy = parent.GetScene().CreateObject(parent.Name(), &parent.GetTransform());
    copy->SetLayer(parent.Layer());
    copy->GetTransform().SetLocalPositionAndRotation({}, platform::Quaternion::Identity());
    copy->GetTransform().SetLocalScale(platform::Vector3::One());
    auto* flexible = copy->AddComponent<platform::SkinnedMeshRenderer>();
    flexible->SetSharedMesh(mesh);
    platform::Bounds bounds = mesh->GetBounds();
    bounds.Expand(2 * deformMargin);
    flexible->SetLocalBounds(bounds);
    const std::vector<platform::Material*> materials = r->SharedMaterials();
    flexible->SetSharedMaterials(materials);
    flexible->SetMotionVectors(platform::MotionVectorMode::Object);
    r->SetEnabled(false);
    return flexible;
}

void RuzuvodPlayer::LoadBag(float tension, float pressure) {
    Load(handles.Get(), tension, oldTension);
    Load(support.Get(), pressure, oldPressure);
}

}  // namespace devezer
