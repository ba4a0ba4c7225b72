// sounddump: makes the game's sounds exactly as the sound component does at start-up and writes
// every clip to a WAV file, so a person can listen to them; the two water loops are also written
// three times over, to hear the seam. With --play it plays every cue, footstep, water flow and
// bird call through the sound device instead.
//
//   sounddump OUTPUT_FOLDER
//   sounddump --play
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/sdl/SdlAudio.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "sound/RuzuvodAudio.h"
#include "tools/sounddump/WavWriter.h"

namespace {

using devezer::RuzuvodAudio;
using Cue = RuzuvodAudio::Cue;
using Flow = RuzuvodAudio::Flow;

std::string FileName(int index, const std::string& name) {
    std::string out = (index < 10 ? "0" : "") + std::to_string(index) + " ";
    for (char c : name) out += (c == '/' || c == '\\') ? '-' : c;
    return out + ".wav";
}

int Dump(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    platform::AudioSystem system;  // no device: nothing plays while the clips are made
    platform::Audio::Use(&system);
    int written = 0, failed = 0;
    {
        platform::Scene scene;
        auto* audio = scene.CreateObject("Player")->AddComponent<RuzuvodAudio>();
        std::vector<std::shared_ptr<platform::AudioClip>> all;
        for (int c = 0; c < RuzuvodAudio::CueCount; ++c) all.push_back(audio->Clip(static_cast<Cue>(c)));
        for (int p = 0; p < RuzuvodAudio::BirdCount; ++p) all.push_back(audio->Bird(p));
        all.push_back(audio->LeavesClip());
        auto write = [&](const std::string& file, const std::vector<float>& samples, int rate) {
            const auto path = folder / file;
            if (devezer::tools::WriteWav(path, samples, 1, rate)) {
                std::printf("%s\n", path.string().c_str());
                ++written;
            } else {
                std::fprintf(stderr, "sounddump: could not write %s\n", path.string().c_str());
                ++failed;
            }
        };
        for (std::size_t i = 0; i < all.size(); ++i) {
            const auto& clip = *all[i];
            write(FileName(static_cast<int>(i), clip.Name()), {clip.Data().begin(), clip.Data().end()}, clip.Frequency());
        }
        for (Cue loop : {Cue::Pour, Cue::Water}) {
            const auto& clip = *audio->Clip(loop);
            std::vector<float> thrice;
            for (int k = 0; k < 3; ++k) thrice.insert(thrice.end(), clip.Data().begin(), clip.Data().end());
            write(FileName(static_cast<int>(all.size()) + (loop == Cue::Pour ? 0 : 1), clip.Name() + " looped"), thrice,
                  clip.Frequency());
        }
    }
    platform::Audio::Use(nullptr);
    std::printf("%d files written\n", written);
    return failed == 0 ? 0 : 1;
}

int Play() {
    platform::AudioSettings granted;
    std::string error;
    auto device = platform::SdlAudio::Open(platform::AudioSettings{}, granted, error);
    if (!device) {
        std::fprintf(stderr, "sounddump: no sound device (%s)\n", error.c_str());
        return 1;
    }
    platform::AudioSystem system(granted);
    platform::Audio::Use(&system);
    platform::Clock clock;
    platform::Time::Use(&clock);
    device->Begin(system);
    {
        platform::Scene scene;
        scene.CreateObject("Ears")->AddComponent<platform::AudioListener>();
        auto* audio = scene.CreateObject("Player")->AddComponent<RuzuvodAudio>();
        constexpr float frame = 1.0f / 60;
        // Runs frames for `seconds`, calling `each` in every one (the controller's way).
        auto run = [&](float seconds, const auto& each) {
            for (float t = 0; t < seconds; t += frame) {
                clock.captureDelta = frame;
                clock.Advance(frame);
                each();
                scene.RunPhase(platform::Phase::Update);
                scene.EndFrame();
                system.Refresh();
                std::this_thread::sleep_for(std::chrono::duration<float>(frame));
            }
        };
        auto nothing = [] {};
        for (int c = 0; c < RuzuvodAudio::CueCount; ++c) {
            const Cue cue = static_cast<Cue>(c);
            std::printf("cue %s\n", RuzuvodAudio::CueName(cue));
            std::fflush(stdout);
            audio->Play(cue, 1);
            run(audio->Clip(cue)->Length() + 0.4f, nothing);
        }
        const struct {
            const char* name;
            platform::Vector3 at;
            bool shoe;
        } steps[] = {{"floor", {0, 0, 3}, false}, {"floor, shod", {0, 0, 3}, true},
                     {"bathroom tiles", {-4, 0, -2}, false}, {"bathroom tiles, shod", {-4, 0, -2}, true}};
        for (const auto& s : steps) {
            std::printf("footsteps on the %s\n", s.name);
            std::fflush(stdout);
            for (int k = 0; k < 4; ++k) {
                audio->Land(s.at, s.shoe, 0.8f);
                run(0.45f, nothing);
            }
        }
        const struct {
            const char* name;
            Flow flow;
        } flows[] = {{"pouring from the cup", Flow::Cup}, {"emptying the basin", Flow::Basin},
                     {"the tap running", Flow::Tap}, {"filling the cup", Flow::Fill}};
        for (const auto& f : flows) {
            std::printf("water: %s\n", f.name);
            std::fflush(stdout);
            float fullness = 0;
            run(2.5f, [&] {
                audio->Water(f.flow, 1, fullness);
                fullness = std::min(1.0f, fullness + frame / 2.5f);
            });
            run(0.8f, [&] { audio->Water(Flow::Quiet, 0, 0); });
        }
        std::printf("birds and leaves\n");
        std::fflush(stdout);
        run(audio->NextSong() + 0.1f, nothing);
        run(1.5f, nothing);
    }
    device->Close();
    platform::Time::Use(nullptr);
    platform::Audio::Use(nullptr);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string arg = argc == 2 ? argv[1] : "";
    if (arg.empty() || arg == "--help" || arg == "-h") {
        std::fputs("usage: sounddump OUTPUT_FOLDER   writes every clip and loop as a WAV file\n"
                   "       sounddump --play          plays every sound through the sound device\n",
                   arg.empty() ? stderr : stdout);
        return arg.empty() ? 2 : 0;
    }
    if (arg == "--play") return Play();
    return Dump(arg);
}
