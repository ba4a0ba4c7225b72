#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/SceneObject.h"

namespace platform {

namespace {
std::uint64_t enableCounter = 0;
}  // namespace

AudioListener::AudioListener() : system(&Audio::Current()) { system->Attach(*this); }

AudioListener::~AudioListener() {
    if (system) system->Detach(*this);
}

void AudioListener::OnEnable() { enabledAt = ++enableCounter; }

void AudioListener::CloneTo(SceneObject& target, const CloneMap&) const { target.AddComponent<AudioListener>(); }

}  // namespace platform
