#include "platform/audio/sdl/SdlAudio.h"

#include <SDL.h>

#include <cstring>

namespace platform {

std::unique_ptr<SdlAudio> SdlAudio::Open(const AudioSettings& wanted, AudioSettings& granted, std::string& error,
                                         const std::string& driver) {
    std::unique_ptr<SdlAudio> out(new SdlAudio());
    if (!driver.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver.c_str());
    const int init = SDL_InitSubSystem(SDL_INIT_AUDIO);
    if (!driver.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (init != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    out->subsystem = true;
    SDL_AudioSpec want{};
    want.freq = wanted.outputRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(wanted.bufferLength);
    want.callback = &SdlAudio::Fill;
    want.userdata = out.get();
    SDL_AudioSpec have{};
    // Format and channel count are converted by SDL when the device differs; rate and block
    // length are taken as the device gives them.
    out->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                      SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (out->device == 0) {
        error = SDL_GetError();
        return nullptr;
    }
    granted = wanted;
    granted.outputRate = have.freq;
    granted.bufferLength = have.samples;
    return out;
}

SdlAudio::~SdlAudio() {
    Close();
    if (subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Begin(AudioSystem& s) {
    if (device == 0) return;
    SDL_LockAudioDevice(device);
    system = &s;
    SDL_UnlockAudioDevice(device);
    s.SetDeviceDriven(true);
    SDL_PauseAudioDevice(device, 0);
}

void SdlAudio::Close() {
    if (device == 0) return;
    SDL_CloseAudioDevice(device);  // waits for the device thread to finish
    device = 0;
    if (system) system->SetDeviceDriven(false);
    system = nullptr;
}

void SdlAudio::Fill(void* self, std::uint8_t* stream, int bytes) {
    auto* me = static_cast<SdlAudio*>(self);
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    std::memset(stream, 0, static_cast<std::size_t>(bytes));
    if (me->system) me->system->Render(reinterpret_cast<float*>(stream), frames);
}

}  // namespace platform
