#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Mixer.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/math/MathUtil.h"

namespace platform {

namespace {
AudioSettings Sanitised(AudioSettings s) {
    s.outputRate = std::clamp(s.outputRate, 8000, 192000);
    s.bufferLength = std::clamp(s.bufferLength, 16, 16384);
    s.voices = std::clamp(s.voices, 1, 1024);
    s.audibleVoices = std::clamp(s.audibleVoices, 1, s.voices);
    return s;
}

// How far toward the far ear a fully sideways source still reaches.
constexpr float sideDepth = 0.6f;
}  // namespace

AudioSystem::AudioSystem(AudioSettings s)
    : settings(Sanitised(s)),
      mixer(std::make_unique<Mixer>(settings.outputRate, settings.voices, settings.audibleVoices)),
      slots(static_cast<std::size_t>(settings.voices)),
      scratch(2 * static_cast<std::size_t>(settings.bufferLength)) {
    freeSlots.reserve(slots.size());
    for (int i = settings.voices - 1; i >= 0; --i) freeSlots.push_back(i);
    retired.reserve(slots.size());
}

AudioSystem::~AudioSystem() {
    for (AudioSource* s : sources) {
        s->system = nullptr;
        s->voice = -1;
    }
    for (AudioListener* l : listeners) l->system = nullptr;
}

std::int64_t AudioSystem::DspSamples() const { return mixer->Rendered(); }
double AudioSystem::DspTime() const { return static_cast<double>(mixer->Rendered()) / settings.outputRate; }
bool AudioSystem::Paused() const { return mixer->Paused(); }
void AudioSystem::SetPaused(bool paused) { mixer->SetPaused(paused); }

AudioListener* AudioSystem::Listener() const {
    AudioListener* best = nullptr;
    for (AudioListener* l : listeners)
        if (l->IsActiveAndEnabled() && (!best || l->enabledAt > best->enabledAt)) best = l;
    return best;
}

void AudioSystem::Render(float* out, int frames) { mixer->Render(out, frames); }

void AudioSystem::Advance(int frames, std::vector<float>* out) {
    while (frames > 0) {
        const int n = std::min(frames, settings.bufferLength);
        mixer->Render(scratch.data(), n);
        if (out) out->insert(out->end(), scratch.begin(), scratch.begin() + 2 * n);
        frames -= n;
    }
}

void AudioSystem::Refresh() {
    for (int i = 0; i < settings.voices; ++i) {
        Slot& s = slots[static_cast<std::size_t>(i)];
        if (s.owner && s.oneShot && !Query(i).active) Release(i);
    }
    const std::uint64_t done = mixer->Applied();
    std::erase_if(retired, [done](const Retired& r) { return r.after <= done; });
    for (AudioSource* s : sources) UpdateControls(*s);
}

int AudioSystem::VoicesInUse() const { return settings.voices - static_cast<int>(freeSlots.size()); }

void AudioSystem::Attach(AudioSource& source) { sources.push_back(&source); }

void AudioSystem::Detach(AudioSource& source) {
    for (int i = 0; i < settings.voices; ++i)
        if (slots[static_cast<std::size_t>(i)].owner == &source) Release(i);
    std::erase(sources, &source);
}

void AudioSystem::Attach(AudioListener& listener) { listeners.push_back(&listener); }
void AudioSystem::Detach(AudioListener& listener) { std::erase(listeners, &listener); }

int AudioSystem::Acquire(AudioSource& owner, bool oneShot, float scale) {
    if (freeSlots.empty()) {
        if (!warnedVoices) Log::Warning("Too many sounds at once; some are not played.");
        warnedVoices = true;
        return -1;
    }
    const int i = freeSlots.back();
    freeSlots.pop_back();
    Slot& s = slots[static_cast<std::size_t>(i)];
    s.owner = &owner;
    s.oneShot = oneShot;
    s.scale = scale;
    return i;
}

void AudioSystem::Release(int slot) {
    Slot& s = slots[static_cast<std::size_t>(slot)];
    if (!s.owner) return;
    if (Query(slot).active) StopVoice(slot);
    Retire(s.holding);
    s.owner = nullptr;
    s.oneShot = false;
    freeSlots.push_back(slot);
}

void AudioSystem::Retire(std::shared_ptr<const ClipSamples>& samples) {
    if (samples) retired.push_back({std::move(samples), serial});
    samples.reset();
}

bool AudioSystem::Issue(MixCommand& c) {
    c.serial = serial + 1;
    bool sent = mixer->Send(c);
    if (!sent && !deviceDriven) {
        // Nobody else reads the queue: apply what waits (without moving the clock) and retry.
        mixer->ApplyCommands();
        sent = mixer->Send(c);
    }
    if (!sent && !stalled) {
        // Thousands of commands waiting means the device thread has stalled; the frame gives it
        // one moment to take some, and then does not wait for it again until it takes one.
        std::this_thread::yield();
        ++waits;
        sent = mixer->Send(c);
    }
    if (!sent) {
        if (!warnedFull) Log::Warning("The audio output is not taking commands; a sound change was dropped.");
        warnedFull = true;
        stalled = true;
        ++dropped;
        return false;
    }
    stalled = false;
    serial = c.serial;
    slots[static_cast<std::size_t>(c.slot)].issued = c.serial;
    return true;
}

void AudioSystem::Start(int slot, const AudioClip& clip, double position, std::int64_t startDsp,
                        std::int64_t endDsp) {
    Slot& s = slots[static_cast<std::size_t>(slot)];
    std::shared_ptr<const ClipSamples> samples = clip.Store();
    s.frequency = clip.Frequency();
    // The controls first, so the mixer never hears the new clip with the slot's old settings.
    if (s.owner) {
        float left = 0, right = 0;
        Gains(*s.owner, left, right);
        WriteControls(slot, *s.owner, left, right);
    }
    MixCommand c;
    c.kind = MixCommandKind::Start;
    c.slot = slot;
    c.data = samples->data.data();
    c.frames = clip.Samples();
    c.channels = clip.Channels();
    c.position = std::clamp(position, 0.0, static_cast<double>(clip.Samples() - 1));
    c.startDsp = startDsp;
    c.endDsp = endDsp;
    if (!Issue(c)) return;
    Retire(s.holding);
    s.holding = std::move(samples);
    s.predictedActive = true;
    s.predictedPosition = c.position;
}

void AudioSystem::StopVoice(int slot) {
    MixCommand c;
    c.kind = MixCommandKind::Stop;
    c.slot = slot;
    if (!Issue(c)) return;
    Slot& s = slots[static_cast<std::size_t>(slot)];
    Retire(s.holding);
    s.predictedActive = false;
    s.predictedPosition = 0;
}

void AudioSystem::Seek(int slot, double position) {
    MixCommand c;
    c.kind = MixCommandKind::Seek;
    c.slot = slot;
    c.position = position;
    if (!Issue(c)) return;
    Slot& s = slots[static_cast<std::size_t>(slot)];
    s.predictedActive = Query(slot).active;
    s.predictedPosition = position;
}

void AudioSystem::SetEnd(int slot, std::int64_t endDsp) {
    Slot& s = slots[static_cast<std::size_t>(slot)];
    const VoiceState now = Query(slot);
    MixCommand c;
    c.kind = MixCommandKind::SetEnd;
    c.slot = slot;
    c.endDsp = endDsp;
    if (!Issue(c)) return;
    s.predictedActive = now.active;
    s.predictedPosition = now.position;
}

AudioSystem::VoiceState AudioSystem::Query(int slot) const {
    const Slot& s = slots[static_cast<std::size_t>(slot)];
    const VoiceReport& r = mixer->Report(slot);
    if (r.applied.load(std::memory_order_acquire) < s.issued) return {s.predictedActive, s.predictedPosition};
    return {r.active.load(std::memory_order_relaxed), r.position.load(std::memory_order_relaxed)};
}

void AudioSystem::Gains(const AudioSource& source, float& left, float& right) const {
    float gain = source.mute ? 0.0f : source.volume;
    float pan = 0;
    const AudioListener* listener = Listener();
    if (source.spatialBlend > 0 && listener) {
        const Transform& ears = listener->GetTransform();
        const Vector3 offset = ears.InverseTransformDirection(source.GetTransform().Position() - ears.Position());
        const float d = offset.Magnitude();
        float reach = 1;
        if (d > source.minDistance) {
            const float span = source.maxDistance - source.minDistance;
            reach = span > 0 ? Clamp01((source.maxDistance - d) / span) : 0.0f;
        }
        const float side = d > 1e-4f ? std::clamp(offset.x / d, -1.0f, 1.0f) : 0.0f;
        gain *= 1 + (reach - 1) * source.spatialBlend;
        pan = side * source.spatialBlend;
    }
    left = gain * (1 - sideDepth * std::max(0.0f, pan));
    right = gain * (1 - sideDepth * std::max(0.0f, -pan));
}

void AudioSystem::WriteControls(int slot, const AudioSource& source, float left, float right) {
    const Slot& s = slots[static_cast<std::size_t>(slot)];
    VoiceControl& c = mixer->Control(slot);
    c.gainLeft.store(left * s.scale, std::memory_order_relaxed);
    c.gainRight.store(right * s.scale, std::memory_order_relaxed);
    c.step.store(static_cast<double>(source.pitch) * s.frequency / settings.outputRate, std::memory_order_relaxed);
    c.loop.store(!s.oneShot && source.loop, std::memory_order_relaxed);
    c.paused.store(source.paused, std::memory_order_relaxed);
    c.priority.store(source.priority, std::memory_order_relaxed);
}

void AudioSystem::UpdateControls(const AudioSource& source) {
    float left = 0, right = 0;
    bool computed = false;
    for (int i = 0; i < settings.voices; ++i) {
        if (slots[static_cast<std::size_t>(i)].owner != &source) continue;
        if (!computed) Gains(source, left, right);
        computed = true;
        WriteControls(i, source, left, right);
    }
}

namespace {
AudioSystem* currentSystem = nullptr;
}  // namespace

AudioSystem& Audio::Current() {
    if (currentSystem) return *currentSystem;
    static AudioSystem fallback;
    return fallback;
}

void Audio::Use(AudioSystem* system) { currentSystem = system; }

}  // namespace platform
