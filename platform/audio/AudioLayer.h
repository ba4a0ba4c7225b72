#pragma once
// The audio layer of the engine: makes the audio system the scene's sources play through. In
// a window it opens the sound device (SDL); in headless runs, or when no device can be opened
// (a warning is logged), the null output moves the DSP clock with the frame clock.
#include <memory>

#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"

namespace platform {

class NullAudio;
class SdlAudio;

class AudioLayer final : public EngineLayer {
public:
    explicit AudioLayer(AudioSettings settings = {});
    ~AudioLayer() override;

    const char* Name() const override { return "audio"; }
    void Start(Engine& engine) override;
    void BeginFrame() override;
    void EndFrame() override;
    void Stop() override;

    // The system while the layer runs, else nullptr.
    AudioSystem* System() const { return system.get(); }
    // Whether a sound device plays the output.
    bool HasDevice() const { return device != nullptr; }

private:
    AudioSettings settings;
    std::unique_ptr<AudioSystem> system;
    std::unique_ptr<SdlAudio> device;
    std::unique_ptr<NullAudio> clock;
};

}  // namespace platform
