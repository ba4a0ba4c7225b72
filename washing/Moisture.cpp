#include "washing/Moisture.h"

#include "character/ArmPose.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace devezer {

namespace {
int WaterId() {
    static const int id = platform::Shader::PropertyToID("_Water");
    return id;
}
int WristId() {
    static const int id = platform::Shader::PropertyToID("_Wrist");
    return id;
}
}  // namespace

Moisture::Moisture(const ArmPose& arm) : skin(arm.cuff), joint(arm.wrist) {
    if (!arm.cuff || !arm.wrist) return;
    if (auto* hand = dynamic_cast<platform::SkinnedMeshRenderer*>(arm.cuff))
        beads = std::make_unique<WaterBeads>(hand, arm.wrist, arm.sign);
    const std::vector<platform::Material*> materials = arm.cuff->SharedMaterials();
    for (std::size_t i = 0; i < materials.size(); ++i)
        if (materials[i] && materials[i]->HasProperty(WaterId())) {
            slot = static_cast<int>(i);
            break;
        }
}

void Moisture::Set(float saturation, float front, float clock) {
    asked = {saturation, front, clock, 0};
    platform::Renderer* renderer = skin.Get();
    const platform::Transform* wrist = joint.Get();
    if (slot < 0 || !renderer || !wrist) return;
    if (saturation <= 0 && level <= 0) return;
    level = saturation;
    if (beads) beads->Set({saturation, front, clock, 0});
    if (saturation <= 0) {
        renderer->SetPropertyBlock(platform::MaterialPropertyBlock{}, slot);
        return;
    }
    const platform::Matrix4x4 w = wrist->WorldToLocalMatrix() * renderer->GetTransform().LocalToWorldMatrix();
    block.SetVector(WristId(), w.GetRow(2) * -1.0f);
    block.SetVector(WaterId(), {saturation, front, clock, 0});
    renderer->SetPropertyBlock(block, slot);
}

}  // namespace devezer
