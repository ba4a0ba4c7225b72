#pragma once
// The ears of the scene: spatial sources are heard from this object's position and facing
// (its right side is the right ear). When several are active, the most recently enabled one
// listens.
#include <cstdint>

#include "platform/core/Component.h"

namespace platform {

class AudioSystem;

class AudioListener final : public Component {
public:
    AudioListener();
    ~AudioListener() override;

    void OnEnable() override;
    void CloneTo(SceneObject& target, const CloneMap& map) const override;

private:
    friend class AudioSystem;
    AudioSystem* system = nullptr;
    std::uint64_t enabledAt = 0;  // order of enabling, to find the most recent
};

}  // namespace platform
