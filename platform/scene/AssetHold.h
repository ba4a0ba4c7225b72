#pragma once
// Keeps the meshes, materials and textures a loaded object draws with alive for as long as the
// object (or any copy of it) exists. Loading shares one set of them among every object of a
// file and every copy of a model; the last holder to go releases them.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace platform {

class AssetHold final : public Component {
public:
    void Hold(std::shared_ptr<Object> asset) { held.push_back(std::move(asset)); }
    const std::vector<std::shared_ptr<Object>>& Held() const { return held; }
    void CloneTo(SceneObject& target, const CloneMap&) const override {
        AssetHold* copy = target.GetComponent<AssetHold>();
        if (!copy) copy = target.AddComponent<AssetHold>();
        copy->held.insert(copy->held.end(), held.begin(), held.end());
    }

private:
    std::vector<std::shared_ptr<Object>> held;
};

}  // namespace platform
