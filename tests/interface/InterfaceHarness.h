#pragma once
// The headless morning of the controller's tests with a preference store of its own: a file in
// the temporary folder, removed when the morning ends, so every stored choice can be read back
// as the next start would.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/io/Preferences.h"
#include "tests/controller/ControllerHarness.h"

namespace devezer::testing {

class StoredChoices {
public:
    StoredChoices() {
        static int serial = 0;
        file = std::filesystem::temp_directory_path() /
               ("devezer-interface-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".json");
        std::filesystem::remove(file);
        store = std::make_unique<platform::PreferenceStore>(file);
        platform::Preferences::Use(store.get());
    }
    ~StoredChoices() {
        platform::Preferences::Use(nullptr);
        store.reset();
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        std::filesystem::remove(file.string() + ".tmp", ignored);
    }
    platform::PreferenceStore& Store() { return *store; }
    // The store as the next start opens it.
    int Saved(std::string_view key, int fallback = -1) const {
        return platform::PreferenceStore(file).GetInt(key, fallback);
    }

private:
    std::filesystem::path file;
    std::unique_ptr<platform::PreferenceStore> store;
};

// The store comes first, so the controller reads it at creation.
template <class Player = RuzuvodPlayer>
struct StudyMorning : StoredChoices, Morning<Player> {
    StudyMorning() {
        voice = this->scene.CreateObject("Voice")->template AddComponent<platform::AudioSource>();
        this->player->voice = voice;
    }
    platform::AudioSource* voice = nullptr;
};

}  // namespace devezer::testing
