#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/SceneObject.h"

namespace platform {

AudioSource::AudioSource() : system(&Audio::Current()) { system->Attach(*this); }

AudioSource::~AudioSource() {
    if (system) system->Detach(*this);
}

void AudioSource::Changed() {
    if (system) system->UpdateControls(*this);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> value) {
    if (value == clip) return;
    if (system && voice >= 0 && system->Query(voice).active) system->StopVoice(voice);
    clip = std::move(value);
    startAt = 0;
}

void AudioSource::SetVolume(float value) {
    volume = std::clamp(value, 0.0f, 1.0f);
    Changed();
}

void AudioSource::SetPitch(float value) {
    pitch = std::clamp(value, 0.0f, 3.0f);
    Changed();
}

void AudioSource::SetLoop(bool value) {
    loop = value;
    Changed();
}

void AudioSource::SetPriority(int value) {
    priority = std::clamp(value, 0, 256);
    Changed();
}

void AudioSource::SetMute(bool value) {
    mute = value;
    Changed();
}

void AudioSource::SetSpatialBlend(float value) {
    spatialBlend = std::clamp(value, 0.0f, 1.0f);
    Changed();
}

void AudioSource::SetMinDistance(float metres) {
    minDistance = std::max(0.0f, metres);
    Changed();
}

void AudioSource::SetMaxDistance(float metres) {
    maxDistance = std::max(0.0f, metres);
    Changed();
}

void AudioSource::StartClip(std::int64_t startDsp) {
    if (!system || !clip || !IsActiveAndEnabled()) return;
    if (voice < 0) voice = system->Acquire(*this, false, 1);
    if (voice < 0) return;
    paused = false;
    system->UpdateControls(*this);
    system->Start(voice, *clip, startAt, startDsp, INT64_MAX);
    startAt = 0;
}

void AudioSource::Play() { StartClip(-1); }

void AudioSource::PlayScheduled(double dspTime) {
    if (!system) return;
    const double at = std::nearbyint(std::max(0.0, dspTime) * system->OutputRate());
    StartClip(static_cast<std::int64_t>(at));
}

void AudioSource::SetScheduledEndTime(double dspTime) {
    if (!system || voice < 0 || !system->Query(voice).active) return;
    const double at = std::nearbyint(std::max(0.0, dspTime) * system->OutputRate());
    system->SetEnd(voice, static_cast<std::int64_t>(at));
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& shot, float volumeScale) {
    if (!system || !shot || !IsActiveAndEnabled()) return;
    const int slot = system->Acquire(*this, true, std::max(0.0f, volumeScale));
    if (slot < 0) return;
    system->Start(slot, *shot, 0, -1, INT64_MAX);
}

void AudioSource::Stop() {
    startAt = 0;
    paused = false;
    if (!system) return;
    if (voice >= 0 && system->Query(voice).active) system->StopVoice(voice);
    for (int i = 0; i < static_cast<int>(system->slots.size()); ++i)
        if (system->slots[static_cast<std::size_t>(i)].owner == this && system->slots[static_cast<std::size_t>(i)].oneShot)
            system->Release(i);
    system->UpdateControls(*this);
}

void AudioSource::Pause() {
    paused = true;
    Changed();
}

void AudioSource::UnPause() {
    paused = false;
    Changed();
}

bool AudioSource::IsPlaying() const {
    return system && voice >= 0 && !paused && system->Query(voice).active;
}

int AudioSource::OneShots() const {
    if (!system) return 0;
    int n = 0;
    for (int i = 0; i < static_cast<int>(system->slots.size()); ++i) {
        const auto& slot = system->slots[static_cast<std::size_t>(i)];
        if (slot.owner == this && slot.oneShot && system->Query(i).active) ++n;
    }
    return n;
}

double AudioSource::Position() const {
    if (system && voice >= 0) {
        const auto state = system->Query(voice);
        if (state.active) return state.position;
    }
    return startAt;
}

int AudioSource::TimeSamples() const { return static_cast<int>(Position()); }

void AudioSource::SetTimeSamples(int samples) {
    double at = std::max(0, samples);
    if (clip) at = std::min(at, static_cast<double>(clip->Samples() - 1));
    startAt = at;
    if (system && voice >= 0 && system->Query(voice).active) system->Seek(voice, at);
}

float AudioSource::Time() const {
    return clip ? static_cast<float>(Position() / clip->Frequency()) : 0.0f;
}

void AudioSource::SetTime(float seconds) {
    if (!clip) return;
    double at = std::max(0.0, static_cast<double>(seconds) * clip->Frequency());
    at = std::min(at, static_cast<double>(clip->Samples() - 1));
    startAt = at;
    if (system && voice >= 0 && system->Query(voice).active) system->Seek(voice, at);
}

void AudioSource::CloneTo(SceneObject& target, const CloneMap&) const {
    AudioSource* copy = target.AddComponent<AudioSource>();
    copy->clip = clip;
    copy->volume = volume;
    copy->pitch = pitch;
    copy->loop = loop;
    copy->priority = priority;
    copy->mute = mute;
    copy->spatialBlend = spatialBlend;
    copy->minDistance = minDistance;
    copy->maxDistance = maxDistance;
}

}  // namespace platform
