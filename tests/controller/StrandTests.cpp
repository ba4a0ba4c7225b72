// No sequence of commands strands the morning: at every step of both routes a table of mixed
// sequences (every command, bursts, presses before and during the walks and the actions) is
// played at two frame rhythms; then the keys a player would press (the key each open page names
// to close it, Space to walk there or to go on with a held action, E, or Q where the step asks
// for the left) must still finish the step, and so the morning.
#include <string>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "tests/controller/ControllerHarness.h"
#include "tests/controller/ResourceOverrides.h"

namespace devezer::testing {
namespace {

using platform::Key;

// One press of a sequence: a command posted as a button would, a key pressed for a frame or a
// click of the left button, then that many frames.
struct Press {
    Command command = Command::None;
    Key key = Key::None;
    int framesAfter = 0;
    bool click = false;
};

using Sequence = std::vector<Press>;

Sequence EveryCommand(int framesAfter) {
    Sequence s;
    for (int c = 1; c < CommandCount; ++c) s.push_back({static_cast<Command>(c), Key::None, framesAfter});
    return s;
}

const std::vector<std::pair<std::string, Sequence>>& Sequences() {
    using C = Command;
    static const std::vector<std::pair<std::string, Sequence>> table = {
        {"every command in a burst", EveryCommand(0)},
        {"every command, one every few frames", EveryCommand(4)},
        // E refused far away, E again, Space, Q, the period key and a click.
        {"the keys of a new player",
         {{C::None, Key::E, 20},
          {C::None, Key::E, 20},
          {C::None, Key::Space, 20},
          {C::None, Key::Q, 20},
          {C::None, Key::Period, 20},
          {C::None, Key::None, 20, true},
          {C::None, Key::T, 3},
          {C::None, Key::T, 20}}},
        {"pressed during the walk",
         {{C::Guide, Key::None, 6},
          {C::Use, Key::None, 2},
          {C::Left, Key::None, 2},
          {C::Right, Key::None, 2},
          {C::Guide, Key::None, 1},
          {C::Guide, Key::None, 2},
          {C::Advance, Key::None, 2},
          {C::Use, Key::None, 30}}},
        {"pressed during the action",
         {{C::Use, Key::None, 3},
          {C::Right, Key::None, 3},
          {C::Guide, Key::None, 3},
          {C::Use, Key::None, 3},
          {C::Left, Key::None, 3},
          {C::Advance, Key::None, 3},
          {C::Slower, Key::None, 40},
          {C::Guide, Key::None, 3},
          {C::Slower, Key::None, 3}}},
        {"Space in every frame",
         {{C::Guide, Key::None, 0},
          {C::Guide, Key::None, 0},
          {C::Guide, Key::None, 0},
          {C::Use, Key::None, 0},
          {C::Guide, Key::None, 0},
          {C::Guide, Key::None, 9}}},
    };
    return table;
}

const std::vector<float> steady = {1.0f / 60};
const std::vector<float> uneven = {0.004f, 0.031f, 0.017f, 0.0009f, 0.045f, 0.3f, 1.0f / 60};

class Player {
public:
    Player(bool bathroomRoute, const std::vector<float>& rhythm, std::vector<std::filesystem::path> roots = {})
        : m(false, std::move(roots)), route(bathroomRoute), rhythm(rhythm) {}

    Morning<RuzuvodPlayer, BedroomWalk> m;

    void Frame() { m.Frame(rhythm[frame++ % rhythm.size()]); }
    void Tap(Key key) {
        m.input.FeedKey(key, true);
        Frame();
        m.input.FeedKey(key, false);
    }
    void Play(const Press& p) {
        if (p.click) {
            m.input.FeedMouseMove({300, 200});
            m.input.FeedMouseButton(0, true);
            Frame();
            m.input.FeedMouseButton(0, false);
        } else if (p.key != Key::None) {
            Tap(p.key);
        } else {
            m.player->pending = p.command;
            Frame();
        }
        for (int i = 0; i < p.framesAfter; ++i) Frame();
        platform::Application::TakeReloadRequest();  // Restart at the end: the scene is not reloaded here
    }
    bool RunWhile(const std::function<bool()>& condition, int limit) {
        for (int i = 0; i < limit && condition(); ++i) Frame();
        return !condition();
    }

    // Closes what a sequence left open with the key each page names (Escape for the study book
    // and the settings, I for watch closely, E for a card, Space for a held action), as a player
    // would before going on; false when something stays open.
    bool Settle() {
        RuzuvodPlayer& p = *m.player;
        for (int i = 0; i < 12; ++i) {
            if (p.choosingLanguage) {
                Tap(Key::Return);
            } else if (p.journal || p.options || p.sourcePreview >= 0) {
                Tap(Key::Escape);
            } else if (p.watching) {
                Tap(Key::I);
            } else if (p.showingWelcome || p.washComplete) {
                Tap(Key::E);
            } else if (p.actionHeld) {
                Tap(Key::Space);
            } else {
                return true;
            }
        }
        return false;
    }

    // Finishes the current step as a player would with Space and E (Q for the left): false when
    // the step is stranded.
    bool FinishStep() {
        RuzuvodPlayer& p = *m.player;
        const Stage stage = p.stage;
        const int count = p.count;
        const bool wardrobe = p.WardrobeOpen();
        auto same = [&] { return p.stage == stage && p.count == count && p.WardrobeOpen() == wardrobe; };
        auto running = [&] {
            return same() && !p.actionHeld && !p.Reciting() &&
                   (p.Busy() || p.walk->Guiding() || (p.suite && !p.suite->Ready()));
        };
        for (int attempt = 0; attempt < 4 && same(); ++attempt) {
            // Let a running walk, action or door end first.
            RunWhile(running, 60 * 60);
            if (!same()) break;
            if (!Settle()) return false;
            // A recited step goes on passage by passage with E (Space first when it is paused).
            for (int passage = 0; passage < 100 && same() && p.Reciting(); ++passage)
                Tap(p.paused && !p.atEnd ? Key::Space : Key::E);
            if (p.Busy()) continue;
            if (!p.Nearby() && !p.Anchored()) {
                if (!p.guideQueued) Tap(Key::Space);
                RunWhile([&] { return p.guideQueued || p.walk->Guiding(); }, 60 * 60);
            }
            const bool left = p.stage == Stage::ChoosePlace ? route : p.Sided() && !p.RightNext();
            Tap(left ? Key::Q : Key::E);
            RunWhile(running, 60 * 60);
        }
        return !same();
    }

    bool route;
    const std::vector<float>& rhythm;
    std::size_t frame = 0;
};

void PlayMorning(bool bathroomRoute, const std::vector<float>& rhythm, const Sequence& sequence,
                 std::vector<std::filesystem::path> roots = {}) {
    Player player(bathroomRoute, rhythm, std::move(roots));
    RuzuvodPlayer& p = *player.m.player;
    int steps = 0;
    while (p.stage != Stage::Ready) {
        const std::string at = std::string(StageName(p.stage)) + " step " + std::to_string(p.count);
        for (const Press& press : sequence) {
            if (p.stage == Stage::Ready) break;
            player.Play(press);
        }
        if (p.stage == Stage::Ready) break;
        ASSERT_TRUE(player.FinishStep())
            << "stranded after the sequence at " << at << ", now at " << StageName(p.stage) << " step "
            << p.count << " journal " << p.journal << " options " << p.options << " watching " << p.watching
            << " still " << (p.still != nullptr) << " held " << p.actionHeld << " welcome "
            << p.showingWelcome << " language " << p.choosingLanguage << " preview " << p.sourcePreview
            << " wash " << p.washComplete << p.washAutoplay << " rehearsing " << p.rehearsing
            << " commentary " << p.commentaryHeld << " dur " << p.duration << " reading " << p.Reciting();
        ASSERT_LT(++steps, 200) << "the morning does not end";
    }
    EXPECT_EQ(p.stage, Stage::Ready);
}

// One morning a test, so that each stands within its time limit on a slow build and they run
// side by side: every sequence on both routes at both rhythms.
struct MorningCase {
    std::size_t sequence;
    bool bathroomRoute;
    bool uneven;
};

const std::vector<MorningCase>& EveryMorning() {
    static const std::vector<MorningCase> all = [] {
        std::vector<MorningCase> cases;
        for (std::size_t s = 0; s < Sequences().size(); ++s)
            for (bool bathroomRoute : {false, true})
                for (bool rhythm : {false, true}) cases.push_back({s, bathroomRoute, rhythm});
        return cases;
    }();
    return all;
}

// The parameter is the morning's place in EveryMorning.
class NoStrand : public ::testing::TestWithParam<std::size_t> {};

TEST_P(NoStrand, AnySequenceLeavesTheMorningFinishable) {
    const MorningCase& m = EveryMorning()[GetParam()];
    const auto& [name, sequence] = Sequences()[m.sequence];
    SCOPED_TRACE(name + (m.bathroomRoute ? ", shower room" : ", beside the bed") +
                 (m.uneven ? ", uneven frames" : ", steady frames"));
    PlayMorning(m.bathroomRoute, m.uneven ? uneven : steady, sequence);
}

INSTANTIATE_TEST_SUITE_P(Mornings, NoStrand, ::testing::Range(std::size_t{0}, EveryMorning().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             const MorningCase& m = EveryMorning()[info.param];
                             return "Sequence" + std::to_string(m.sequence) +
                                    (m.bathroomRoute ? "ShowerRoom" : "BesideTheBed") +
                                    (m.uneven ? "Uneven" : "Steady");
                         });

// Without a carry clearance field he carries the basin and the bag without it, and the morning
// still ends (once it stalled for good when the basin was to be carried to the drain).
TEST(ClearanceFields, WithoutThemTheMorningStillEnds) {
    for (const char* field : {"Interiors/BasinWalk", "Interiors/BagWalk"}) {
        SCOPED_TRACE(field);
        const Overrides overrides;
        platform::Log::Clear();
        PlayMorning(false, steady, {}, overrides.Hide(field));
        int said = 0;
        for (const platform::LogEntry& e : platform::Log::Entries()) said += e.message.find(field) != std::string::npos;
        EXPECT_EQ(said, 1) << "one message names the field";
        EXPECT_EQ(platform::Log::Count(platform::LogLevel::Error), 0);
        platform::Resources::SetRoots({DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
    }
}

}  // namespace
}  // namespace devezer::testing
