#include "platform/audio/AudioLayer.h"

#include <string>

#include "platform/audio/null/NullAudio.h"
#include "platform/audio/sdl/SdlAudio.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace platform {

AudioLayer::AudioLayer(AudioSettings s) : settings(s) {}

AudioLayer::~AudioLayer() { Stop(); }

void AudioLayer::Start(Engine& engine) {
    Stop();
    if (!engine.Options().headless) {
        std::string error;
        AudioSettings granted;
        device = SdlAudio::Open(settings, granted, error);
        if (device) {
            system = std::make_unique<AudioSystem>(granted);
            device->Begin(*system);
        } else {
            Log::Warning("No sound device (" + error + "); the game runs silently.");
        }
    }
    if (!system) {
        system = std::make_unique<AudioSystem>(settings);
        clock = std::make_unique<NullAudio>(*system);
    }
    Audio::Use(system.get());
}

void AudioLayer::BeginFrame() {
    if (clock) clock->Step(Time::UnscaledDelta());
}

void AudioLayer::EndFrame() {
    if (system) system->Refresh();
}

void AudioLayer::Stop() {
    if (system && &Audio::Current() == system.get()) Audio::Use(nullptr);
    // The device thread stops before the system it mixes goes away.
    device.reset();
    clock.reset();
    system.reset();
}

}  // namespace platform
