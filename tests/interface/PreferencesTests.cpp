// The stored choices read at creation, the sound mix and the mute, and the learning commands:
// the settings and the study book, holding an action, flipping and storing a choice, the
// prayer script and its vowels, the voice's pause.
#include "interface/PreferenceKeys.h"
#include "platform/core/Application.h"
#include "tests/interface/InterfaceHarness.h"

namespace devezer::testing {
namespace {

using C = Command;

TEST(Preferences, CreationReadsTheStoredChoicesOrTheirDefaults) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string_view, int>> stored;
        bool glow, close, slow, follow;
        int mix;
    } cases[] = {
        {"a first start", {}, true, true, false, true, 0},
        {"every choice stored",
         {{prefs::InteractionGlow, 0},
          {prefs::CloseViews, 0},
          {prefs::SlowActions, 1},
          {prefs::FollowWords, 0},
          {prefs::AudioMix, 2}},
         false,
         false,
         true,
         false,
         2},
        {"any value but 0 is on; the mix is clamped",
         {{prefs::SlowActions, 7}, {prefs::AudioMix, 9}},
         true,
         true,
         true,
         true,
         2},
        {"a negative mix reads as all sounds", {{prefs::AudioMix, -3}}, true, true, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoredChoices choices;
        for (auto [key, value] : c.stored) choices.Store().SetInt(key, value);
        Morning<> m;
        const RuzuvodPlayer& p = *m.player;
        EXPECT_EQ(p.objectGlow, c.glow);
        EXPECT_EQ(p.closeViews, c.close);
        EXPECT_EQ(p.slowActions, c.slow);
        EXPECT_EQ(p.followWords, c.follow);
        EXPECT_EQ(p.mix, c.mix);
    }
}

TEST(Preferences, TheMixSilencesOneSideAndMuteSilencesBoth) {
    StudyMorning<> m;
    RuzuvodPlayer& p = *m.player;
    auto heard = [&] { return std::pair{!m.audio->Muted(), !m.voice->Mute()}; };
    using Heard = std::pair<bool, bool>;  // effects, voice

    m.Send(C::VoiceOnly);
    EXPECT_EQ(heard(), Heard(false, true));
    EXPECT_EQ(m.Saved(prefs::AudioMix), 1) << "stored and saved at once";
    m.Send(C::Mute);
    EXPECT_EQ(heard(), Heard(false, false)) << "Mute silences the voice too";
    EXPECT_TRUE(p.Silent());
    m.Send(C::Mute);
    EXPECT_EQ(heard(), Heard(false, true)) << "the second Mute brings back the voice-only mix";
    m.Send(C::RoomOnly);
    EXPECT_EQ(heard(), Heard(true, false));
    EXPECT_FALSE(p.Silent());
    m.Send(C::Mute);
    m.Send(C::AllSound);
    EXPECT_EQ(heard(), Heard(true, true)) << "a mix command ends the mute";
    EXPECT_EQ(m.Saved(prefs::AudioMix), 0);
    EXPECT_EQ(p.stage, Stage::Wake) << "none of them acted on the morning";
}

// The language choice opens on the study language stored by the last start, so one key
// confirms it; without one it opens on English.
TEST(Preferences, TheLanguageChoiceOpensOnTheStoredStudyLanguage) {
    for (const auto& [stored, focused] : {std::pair{-1, StudyLocale::English}, std::pair{1, StudyLocale::Hebrew},
                                         std::pair{2, StudyLocale::Russian}}) {
        SCOPED_TRACE(stored);
        StoredChoices choices;
        if (stored >= 0) choices.Store().SetInt(prefs::StudyLanguage, stored);
        Morning<> m;
        EXPECT_EQ(m.player->focusedLanguage, focused);
    }
}

// Mute is kept for the next start like every other switch; choosing a mix ends it there too.
TEST(Preferences, MuteIsKeptForTheNextStart) {
    StoredChoices choices;
    {
        Morning<> m;
        EXPECT_FALSE(m.player->Silent());
        m.Send(C::Mute);
        EXPECT_EQ(choices.Saved(prefs::Muted), 1) << "stored and saved at once";
    }
    {
        Morning<> m;
        EXPECT_TRUE(m.player->voiceMuted) << "the next start is silent";
        m.player->LoadPreferences();  // again, onto the recording stand-in of the room's sound
        EXPECT_TRUE(m.player->Silent());
        m.Send(C::RoomOnly);
        EXPECT_EQ(choices.Saved(prefs::Muted), 0);
    }
    Morning<> m;
    EXPECT_FALSE(m.player->Silent());
    EXPECT_EQ(m.player->mix, 2);
}

TEST(Preferences, FlippedChoicesAreStoredAtOnce) {
    struct Case {
        Command command;
        std::string_view key;
        bool RuzuvodPlayer::*field;
    } cases[] = {{C::CloseViews, prefs::CloseViews, &RuzuvodPlayer::closeViews},
                 {C::Slower, prefs::SlowActions, &RuzuvodPlayer::slowActions},
                 {C::ToggleGlow, prefs::InteractionGlow, &RuzuvodPlayer::objectGlow}};
    for (const Case& c : cases) {
        StudyMorning<> m;
        RuzuvodPlayer& p = *m.player;
        const bool before = p.*c.field;
        m.Send(c.command);
        EXPECT_EQ(p.*c.field, !before) << c.key;
        EXPECT_EQ(m.Saved(c.key), before ? 0 : 1) << c.key;
        m.Send(c.command);
        EXPECT_EQ(m.Saved(c.key), before ? 1 : 0) << c.key;
    }
    StudyMorning<> m;
    m.Send(C::Follow);
    EXPECT_FALSE(m.player->followWords);
    EXPECT_EQ(m.Saved(prefs::FollowWords), 0);
}

TEST(Preferences, LanguageStepsThroughTheScriptsAndWraps) {
    StudyMorning<> m;
    RuzuvodPlayer& p = *m.player;
    p.script = Script::Russian;
    m.Send(C::Language);
    EXPECT_EQ(p.script, Script::Cyrillic);
    m.Send(C::Language);
    EXPECT_EQ(p.script, Script::English);
    EXPECT_EQ(m.Saved(prefs::PrayerScript), 0);
    m.Send(C::Transliteration);
    EXPECT_EQ(p.script, Script::Transliteration);
    EXPECT_EQ(m.Saved(prefs::PrayerScript), 2);
}

TEST(Preferences, VowelsTurnHebrewOnFirstAndOnlyWhileReadingOrInTheSettings) {
    StudyMorning<> m;
    RuzuvodPlayer& p = *m.player;
    m.Send(C::Vowels);
    EXPECT_FALSE(p.pointed) << "in plain play the key does nothing";
    EXPECT_EQ(p.script, Script::English);

    const std::vector<Passage> passages(1);
    p.reading = &passages;
    m.Send(C::Vowels);
    EXPECT_EQ(p.script, Script::Hebrew);
    EXPECT_TRUE(p.pointed);
    EXPECT_EQ(m.Saved(prefs::Vowels), 1);
    m.Send(C::Vowels);
    EXPECT_FALSE(p.pointed);
    EXPECT_EQ(p.script, Script::Hebrew) << "the script stays Hebrew";

    // English with the vowels already on: the switch to Hebrew is all that happens.
    p.script = Script::English;
    p.pointed = true;
    m.Send(C::Vowels);
    EXPECT_EQ(p.script, Script::Hebrew);
    EXPECT_TRUE(p.pointed);
    p.reading = nullptr;
}

TEST(Settings, OpensOverPlayOrTheBookAndReturnsThere) {
    for (bool fromBook : {false, true}) {
        StudyMorning<> m;
        RuzuvodPlayer& p = *m.player;
        p.journal = fromBook;
        m.Send(C::Settings);
        EXPECT_TRUE(p.options);
        EXPECT_TRUE(p.journal) << "the morning pauses under the settings";
        EXPECT_TRUE(m.walk->Paused());
        EXPECT_EQ(p.returnToBook, fromBook);
        m.Send(C::Journal);  // Tab closes the panel like F1
        EXPECT_FALSE(p.options);
        EXPECT_EQ(p.journal, fromBook);
        EXPECT_EQ(m.walk->Paused(), fromBook);
        EXPECT_EQ(m.audio->Count(Cue::Tap), 2);
    }
}

TEST(Settings, OnAPhoneTheAboutPageClosesFirstWithoutASound) {
    platform::Application::SetPhone(true);
    StudyMorning<> m;
    RuzuvodPlayer& p = *m.player;
    m.Send(C::Settings);
    p.aboutPhone = true;
    m.Send(C::Settings);
    EXPECT_TRUE(p.options);
    EXPECT_FALSE(p.aboutPhone);
    EXPECT_EQ(m.audio->Count(Cue::Tap), 1);
    m.Send(C::Settings);
    EXPECT_FALSE(p.options);
    EXPECT_EQ(m.audio->Count(Cue::Tap), 2);
    platform::Application::SetPhone(false);
}

TEST(StudyBook, OpensOnTheLiveStepAndPausesTheMorning) {
    StudyMorning<> m;
    RuzuvodPlayer& p = *m.player;
    p.stage = Stage::Thanks;
    p.foldLeaf = 4;
    p.foldPlaying = p.inspecting = p.contents = p.sourcePage = true;
    m.Send(C::Journal);
    EXPECT_TRUE(p.journal);
    const int live = p.LivePage(Stage::Thanks, 0, 0, false, false);
    EXPECT_GT(live, 0);
    EXPECT_EQ(p.selected, live);
    EXPECT_EQ(p.bookmark, live);
    EXPECT_EQ(p.foldLeaf, -1);
    EXPECT_FALSE(p.foldPlaying || p.inspecting || p.contents || p.sourcePage);
    EXPECT_TRUE(m.walk->Paused());
    EXPECT_TRUE(m.audio->ActionPaused());
    m.Send(C::Journal);
    EXPECT_FALSE(p.journal);
    EXPECT_FALSE(m.walk->Paused());
    EXPECT_EQ(m.audio->Count(Cue::Tap), 2);
}

TEST(HeldAction, GuideHoldsAndResumesOnlyADemonstration) {
    StudyMorning<> m;
    RuzuvodPlayer& p = *m.player;
    p.stage = Stage::Rise;
    m.Send(C::Use);
    ASSERT_GT(p.duration, 0);
    ASSERT_TRUE(p.Demonstrating());
    m.Send(C::Guide);
    EXPECT_TRUE(p.actionHeld);
    EXPECT_TRUE(m.walk->Paused());
    const float at = p.elapsed;
    m.Frame();
    EXPECT_EQ(p.elapsed, at);
    m.Send(C::Guide);
    EXPECT_FALSE(p.actionHeld);
    m.Frame();
    EXPECT_GT(p.elapsed, at);
    EXPECT_EQ(m.audio->Count(Cue::Tap), 0) << "holding does not tap";

    // A recitation or the walk to the station is not held by Guide.
    const std::vector<Passage> passages(1);
    p.reading = &passages;
    EXPECT_FALSE(p.Demonstrating());
    EXPECT_FALSE(p.LearningCommand(C::Guide));
    p.reading = nullptr;
    p.approach = true;
    EXPECT_FALSE(p.LearningCommand(C::Guide));
}

TEST(Recitation, TheVoicePausesWithTheBookOrThePlayerUntilTheEnd) {
    StudyMorning<> m;
    RuzuvodPlayer& p = *m.player;
    const std::vector<Passage> passages(2);
    p.reading = &passages;
    struct Case {
        bool journal, paused, atEnd, voicePaused;
    } cases[] = {{false, false, false, false},
                 {true, false, false, true},
                 {false, true, false, true},
                 {false, false, false, false},
                 {true, false, true, false}};
    m.voice->UnPause();
    for (const Case& c : cases) {
        p.journal = c.journal;
        p.paused = c.paused;
        p.atEnd = c.atEnd;
        p.Freeze();
        EXPECT_EQ(m.voice->Paused(), c.voicePaused) << c.journal << c.paused << c.atEnd;
    }
    p.reading = nullptr;
}

}  // namespace
}  // namespace devezer::testing
