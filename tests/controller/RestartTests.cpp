// The restart key, played fifty times on the real game built from the apartment scene: every
// restart leaves nothing of the old morning behind, and the process's memory stays flat.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Game.h"
#include "character/Portrait.h"
#include "controller/RuzuvodPlayer.h"
#include "rendering/BedroomFinish.h"
#include "washing/VesselFinish.h"
#include "platform/audio/AudioLayer.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/engine/Engine.h"
#include "platform/gui/GuiLayer.h"
#include "platform/io/Resources.h"
#include "platform/render/GpuResource.h"

namespace devezer::testing {
namespace {

// Resident memory of this process, in bytes, once the allocator has handed back what it can.
long ResidentBytes() {
    malloc_trim(0);
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;  // freed memory waits in quarantine: the resident size grows
#else
constexpr bool sanitized = false;
#endif

class RestartedGame {
public:
    RestartedGame()
        : preferences(std::filesystem::temp_directory_path() /
                      ("devezer-restart-" + std::to_string(::getpid()) + ".json")) {
        platform::EngineOptions o;
        o.headless = true;
        o.assets = DEVEZER_ASSETS_DIR;
        o.generated = DEVEZER_GENERATED_DIR;
        o.preferences = preferences;
        engine = std::make_unique<platform::Engine>(o);
        engine->AddLayer(std::make_unique<platform::GuiLayer>());
        engine->AddLayer(std::make_unique<platform::AudioLayer>());
        engine->SetSceneBuilder([](platform::Scene& scene) { BuildGame(scene); });
        engine->Start();
    }
    ~RestartedGame() {
        engine.reset();
        std::filesystem::remove(preferences);
    }

    RuzuvodPlayer* Player() {
        platform::SceneObject* body = engine->Loop().GetScene().Find("Player");
        return body ? body->GetComponent<RuzuvodPlayer>() : nullptr;
    }
    void Press(platform::Key key) {
        engine->GetInput().FeedKey(key, true);
        engine->RunFrame();
        engine->GetInput().FeedKey(key, false);
        engine->RunFrame();
    }
    // The morning starts over from the open study book by the restart key.
    void Restart() {
        Player()->journal = true;
        Press(platform::Key::R);
    }

    // The resident size once the morning's start has settled: the least of a few frames', since
    // what the start hands to its reader and decoder threads (files read ahead, pixels to free)
    // is held until they get to it, a few megabytes now and then.
    long SettledResidentBytes() {
        long least = ResidentBytes();
        for (int frame = 0; frame < 8; ++frame) {
            engine->RunFrame();
            least = std::min(least, ResidentBytes());
        }
        return least;
    }

    std::filesystem::path preferences;
    std::unique_ptr<platform::Engine> engine;
};

// The creation steps whose work needs the apartment's models do it there: the vessels and the
// bedroom are finished, and the hands get their light whenever its (optional) file is there.
TEST(Creation, InTheApartmentTheFinishesAndTheHandsAreFitted) {
    RestartedGame game;
    RuzuvodPlayer* p = game.Player();
    ASSERT_NE(p, nullptr);
    ASSERT_FALSE(p->failed) << p->failure;
    EXPECT_NE(p->bedCup->GetComponent<VesselFinish>(), nullptr);
    EXPECT_NE(p->GetScene().Find(BedroomFinish::ObjectName), nullptr);
    ASSERT_TRUE(p->portrait);
    EXPECT_EQ(p->portrait->Fingers().Atlas() != nullptr,
              platform::Resources::LoadBytes("Character/FingerLight").has_value());
}

TEST(Restart, FiftyRestartsLeaveNothingOfTheOldMorning) {
    RestartedGame game;
    ASSERT_NE(game.Player(), nullptr);

    // The first morning, a step in.
    game.Press(platform::Key::E);
    for (int i = 0; i < 60; ++i) game.engine->RunFrame();
    platform::Handle<RuzuvodPlayer> first = game.Player();
    platform::Handle<platform::SceneObject> faucet = game.engine->Loop().GetScene().Find("Faucet stream");
    ASSERT_TRUE(faucet);
    ASSERT_EQ(first->stage, Stage::Reflect);
    RuzuvodPlayer::languageChosen = true;

    long fifth = 0;
    int objectsAfterFifth = 0, resourcesAfterFifth = 0;
    for (int restart = 1; restart <= 50; ++restart) {
        const platform::Handle<RuzuvodPlayer> before = game.Player();
        game.Restart();
        ASSERT_FALSE(before) << "restart " << restart << " kept the old controller";
        ASSERT_NE(game.Player(), nullptr) << "restart " << restart;
        if (restart == 5) {
            objectsAfterFifth = platform::Object::LiveCount();
            resourcesAfterFifth = platform::GpuResource::LiveCount();
            fifth = game.SettledResidentBytes();
        }
    }

    EXPECT_FALSE(first) << "the first morning's controller is still alive";
    EXPECT_FALSE(faucet) << "the first morning's tap is still alive";
    RuzuvodPlayer& p = *game.Player();
    EXPECT_EQ(p.stage, Stage::Wake);
    EXPECT_FALSE(p.journal);
    EXPECT_FALSE(p.failed);
    EXPECT_TRUE(RuzuvodPlayer::languageChosen) << "the language choice is not asked again";
    EXPECT_EQ(platform::Object::LiveCount(), objectsAfterFifth);
    EXPECT_EQ(platform::GpuResource::LiveCount(), resourcesAfterFifth);
    if (!sanitized) {
        const long last = game.SettledResidentBytes();
        EXPECT_LT(last, fifth + fifth / 20)
            << "resident memory grew from " << fifth << " to " << last << " bytes";
    }
    RuzuvodPlayer::languageChosen = false;
}

}  // namespace
}  // namespace devezer::testing
