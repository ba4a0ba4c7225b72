#pragma once
// The sound device through SDL2. The device thread asks for blocks and the audio system mixes
// them there, without locks or allocation; the main thread is never made to wait for it.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioSystem.h"

namespace platform {

class SdlAudio {
public:
    // Opens the default output device, asking for the given rate and block length; what the
    // device grants goes into `granted`. Nullptr, with the reason in `error`, when there is no
    // device. `driver` picks an SDL audio driver by name (empty: SDL's choice).
    static std::unique_ptr<SdlAudio> Open(const AudioSettings& wanted, AudioSettings& granted, std::string& error,
                                          const std::string& driver = {});
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Starts the device thread mixing `system` (made with the granted settings); it must
    // outlive this device, or Close must run first.
    void Begin(AudioSystem& system);
    // Stops the device thread and closes the device.
    void Close();

private:
    SdlAudio() = default;
    static void Fill(void* self, std::uint8_t* stream, int bytes);

    std::uint32_t device = 0;
    AudioSystem* system = nullptr;
    bool subsystem = false;
};

}  // namespace platform
