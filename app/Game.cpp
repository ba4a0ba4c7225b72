#include "app/Game.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioLayer.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"

namespace devezer {

namespace {
// A short two-note chime when the stand-in opens, so a person can hear that sound works.
void AddStandInTone(platform::SceneObject& camera) {
    constexpr int rate = 32000;
    std::vector<float> tone(rate * 3 / 4);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        const float hz = t < 0.25f ? 523.25f : 784.0f;
        const float fade = std::min(1.0f, static_cast<float>(i) / 160) * std::exp(-4 * std::fmod(t, 0.25f));
        tone[i] = 0.3f * fade * std::sin(2 * std::numbers::pi_v<float> * hz * t);
    }
    auto clip = platform::AudioClip::Create("Stand-in tone", static_cast<int>(tone.size()), 1, rate);
    clip->SetData(tone);
    auto* source = camera.AddComponent<platform::AudioSource>();
    source->SetClip(clip);
    source->Play();
}
}  // namespace

void AddPlatformLayers(platform::Engine& engine) { engine.AddLayer(std::make_unique<platform::AudioLayer>()); }

void BuildGame(platform::Scene& scene) {
    // The stand-in until the apartment scene loads: a camera looking into an empty room.
    platform::SceneObject* camera = scene.CreateObject("Main Camera");
    camera->GetTransform().SetPosition({0, 1.6f, -3});
    camera->AddComponent<platform::AudioListener>();
    AddStandInTone(*camera);
}

}  // namespace devezer
