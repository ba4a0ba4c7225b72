// The recitation in a headless morning: the voice bound to each passage, the playback clock
// against the audio output, the recitation's commands, the voice handler, and the face values
// that follow the voice. The game's own tables and generated voices are loaded.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Wav.h"
#include "platform/core/Log.h"
#include "platform/io/Preferences.h"
#include "platform/math/MathUtil.h"
#include "tests/controller/ControllerHarness.h"

namespace devezer::testing {
namespace {

using platform::Vector3;

// The stored voice back to its default before the controller reads it (the preferences live
// through the whole test program, and other tests choose voices).
struct DefaultVoice {
    DefaultVoice() { platform::Preferences::Delete(RuzuvodPlayer::VoicePreference); }
};
struct Fresh : DefaultVoice, Morning<> {};

// The thanks prayer begun in bed: its one passage is recited in the chosen voice.
void BeginThanks(Morning<>& m) {
    m.player->stage = Stage::Thanks;
    m.Send(Command::Use);
    ASSERT_TRUE(m.player->Reciting());
}

// A silent clip of `seconds` at 48 kHz.
std::shared_ptr<platform::AudioClip> Silence(float seconds) {
    return platform::AudioClip::Create("silence", static_cast<int>(seconds * 48000), 1, 48000);
}

TEST(Recitation, PassageEndsAfterItsPauseAndWaitsAtTheEnd) {
    Fresh m;
    RuzuvodPlayer& p = *m.player;
    BeginThanks(m);
    ASSERT_TRUE(p.voice->IsPlaying());
    EXPECT_EQ(p.voiceLanguage, StudyLocale::Hebrew);
    EXPECT_FALSE(p.builtInBound) << "the Hebrew pack speaks";
    EXPECT_FLOAT_EQ(p.duration, p.voice->Clip()->Length());

    // The voice clock follows the recording; the passage ends 0.35 s after the recording.
    float heardEnd = -1;
    ASSERT_TRUE(m.RunWhile(
        [&] {
            if (heardEnd < 0 && !p.voice->IsPlaying()) heardEnd = p.voiceElapsed;
            EXPECT_LE(p.elapsed, p.duration);
            return !p.atEnd;
        },
        60 * 30));
    EXPECT_NEAR(heardEnd, p.duration, 0.05f);
    EXPECT_GE(p.voiceElapsed, p.duration + RuzuvodPlayer::SpaceAfter);
    EXPECT_LT(p.voiceElapsed, p.duration + RuzuvodPlayer::SpaceAfter + 1.0f / 60 + 1e-4f);
    EXPECT_EQ(p.stage, Stage::Thanks) << "the recitation waits for the player";

    // Guide at the end replays the passage from its start; Use then ends the step.
    m.Send(Command::Guide);
    EXPECT_FALSE(p.atEnd);
    EXPECT_LT(p.voiceElapsed, 0.05f);
    EXPECT_TRUE(p.voice->IsPlaying());
    m.Send(Command::Guide);
    EXPECT_TRUE(p.paused) << "Guide while it plays pauses";
    EXPECT_FALSE(p.voice->IsPlaying());
    const float held = p.voiceElapsed;
    m.Frame();
    EXPECT_EQ(p.voiceElapsed, held);
    m.Send(Command::Guide);
    EXPECT_TRUE(p.voice->IsPlaying());
    m.Send(Command::Use);
    EXPECT_FALSE(p.Reciting());
    EXPECT_EQ(p.voice->Clip(), nullptr);
    EXPECT_EQ(p.stage, Stage::BedCup);
}

TEST(Recitation, PassagesOfAPageFollowOneAnother) {
    Fresh m;
    RuzuvodPlayer& p = *m.player;
    p.stage = Stage::Asher;
    m.Place(p.Target().stand);
    m.Send(Command::Use);
    ASSERT_TRUE(p.Reciting());
    ASSERT_EQ(p.reading->size(), 3u);
    m.Send(Command::Use);
    EXPECT_EQ(p.line, 1);
    m.Send(Command::Left);
    EXPECT_EQ(p.line, 0);
    m.Send(Command::Left);
    EXPECT_EQ(p.line, 0) << "never before the first";
    // Heard out, a passage hands on to the next by itself.
    ASSERT_TRUE(m.RunWhile([&] { return p.line == 0; }, 60 * 30));
    EXPECT_EQ(p.line, 1);
    EXPECT_FALSE(p.atEnd);
    EXPECT_LT(p.voiceElapsed, 0.05f);
}

// The recording heard next is read ahead while a passage plays and taken when it begins; on
// the last passage of a page it is the next page's first.
TEST(Recitation, TheRecordingHeardNextIsReadAhead) {
    Fresh m;
    RuzuvodPlayer& p = *m.player;
    p.stage = Stage::Asher;
    m.Place(p.Target().stand);
    m.Send(Command::Use);
    ASSERT_TRUE(p.Reciting());
    ASSERT_EQ(p.reading->size(), 3u);
    m.Frame();
    const std::string second = p.RecordingOf((*p.reading)[1]);
    EXPECT_EQ(p.aheadRecording, second);
    ASSERT_TRUE(p.aheadClip.valid());
    m.Send(Command::Use);
    EXPECT_EQ(p.line, 1);
    EXPECT_EQ(p.boundRecording, second);
    EXPECT_TRUE(p.aheadRecording.empty()) << "the clip read ahead was taken";
    ASSERT_NE(p.voice->Clip(), nullptr);
    EXPECT_EQ(p.voice->Clip()->Samples(), platform::LoadClip(second)->Samples());
    EXPECT_FLOAT_EQ(p.duration, p.voice->Clip()->Length());

    m.Send(Command::Use);
    m.Frame();
    const auto after = p.sections.upper_bound({Stage::Asher, 0});
    ASSERT_NE(after, p.sections.end());
    EXPECT_EQ(p.aheadRecording, p.RecordingOf(after->second.front()));
}

TEST(Recitation, WordStepsFollowTheScriptsDirection) {
    Fresh m;
    RuzuvodPlayer& p = *m.player;
    BeginThanks(m);
    const WordClock& clock = *p.timeline;
    ASSERT_TRUE(clock.FollowsWords(Script::Hebrew));
    struct Case {
        Script script;
        Command command;
        int from, to;
    } cases[] = {
        {Script::Hebrew, Command::WordRight, 3, 2},  // right to left: the right arrow goes back
        {Script::Hebrew, Command::WordLeft, 3, 4},
        {Script::Transliteration, Command::WordRight, 3, 4},
        {Script::Hebrew, Command::WordRight, 0, 0},
        // English is not spoken word by word here: a step is a whole phrase.
        {Script::English, Command::WordRight, 3,
         WordClock::First(WordClock::Group(3, *clock.spoken) + 1, *clock.spoken)},
        {Script::English, Command::WordLeft, 4, 0},
    };
    for (const Case& c : cases) {
        p.script = c.script;
        p.ResumeWord(c.from, true);
        ASSERT_EQ(clock.Word(p.elapsed), c.from);
        m.Send(c.command);
        EXPECT_EQ(clock.Word(p.elapsed), c.to) << static_cast<int>(c.script) << " " << c.from;
        EXPECT_TRUE(p.paused) << "a step keeps the pause";
    }
    p.chosenWord = 5;
    m.Send(Command::PlayWord);
    EXPECT_EQ(clock.Word(p.elapsed), 5);
    EXPECT_FALSE(p.paused) << "a picked word plays";
}

TEST(Recitation, SeekingStaysInsideTheRecording) {
    Fresh m;
    RuzuvodPlayer& p = *m.player;
    BeginThanks(m);
    // A 2-second recording whose last word is timed past its end.
    platform::BinaryWriter w;
    w.WriteU8(3);
    w.WriteU8(1);
    for (std::uint16_t t : {0, 2100, 2500}) w.WriteU16(t);
    w.WriteU8(2);
    w.WriteU8(2);
    const auto bytes = w.Take();
    platform::BinaryReader in(bytes);
    const WordClock late(in, {2});
    p.timeline = &late;
    p.voice->SetClip(Silence(2));
    p.duration = 2;
    p.ResumeWord(1, false);
    EXPECT_FLOAT_EQ(p.elapsed, 2);
    EXPECT_EQ(p.voice->TimeSamples(), 2 * 48000 - 1);
    p.ResumeWord(0, false);
    EXPECT_EQ(p.voice->TimeSamples(), 0);
}

TEST(Recitation, WithoutARecordingThePassageRunsOnTheFrameClock) {
    Fresh m;
    RuzuvodPlayer& p = *m.player;
    std::vector<Passage> page(2);
    page[0].key = page[1].key = "unrecorded";
    page[0].words[0] = std::string(60, 'a');
    page[1].words[0] = std::string(30, 'a');
    p.reading = &page;
    p.PlayPassage(0);
    EXPECT_FLOAT_EQ(p.duration, 4);
    EXPECT_EQ(p.timeline, nullptr);
    EXPECT_EQ(p.voice->Clip(), nullptr);
    for (int i = 0; i < 60; ++i) m.Frame();
    EXPECT_NEAR(p.voiceElapsed, 1, 1e-4f);
    p.PlayPassage(1);
    EXPECT_FLOAT_EQ(p.duration, 3) << "at least 3 s";

    // A broken recording is read out on the frame clock as well, with one warning however
    // often its passage comes round.
    const auto folder =
        std::filesystem::temp_directory_path() / ("devezer-voice-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "Siddur");
    std::ofstream(folder / "Siddur/unrecorded.wav") << "RIFF, but nothing after";
    platform::Resources::SetRoots({folder, DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
    const int warnings = platform::Log::Count(platform::LogLevel::Warning);
    for (int i = 0; i < 3; ++i) p.PlayPassage(0);
    EXPECT_FLOAT_EQ(p.duration, 4);
    EXPECT_EQ(p.voice->Clip(), nullptr);
    EXPECT_EQ(platform::Log::Count(platform::LogLevel::Warning), warnings + 1);
    platform::Resources::SetRoots({DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
    std::filesystem::remove_all(folder);
    p.reading = nullptr;
}

TEST(PlaybackClock, FollowsTheAudioWithinMostOfABlock) {
    Fresh m;
    RuzuvodPlayer& p = *m.player;
    platform::AudioSystem& audio = platform::Audio::Current();
    ASSERT_EQ(audio.BufferLength(), 1024);
    ASSERT_EQ(audio.OutputRate(), 48000);
    p.voice->SetClip(Silence(20));
    p.duration = 20;
    p.voiceElapsed = 0;
    p.voice->Play();
    p.ResetPlaybackClock(0);
    const float block = 1024.0f / 48000;
    EXPECT_FLOAT_EQ(p.blockSeconds, block);

    // The output renders whole blocks as a device would; the frames come unevenly.
    const float steps[] = {1.0f / 60, 0.012f, 0.021f, 1.0f / 60, 0.009f, 0.03f};
    double now = 0, rendered = 0;
    float worst = 0;
    for (int i = 0; i < 600; ++i) {
        const float dt = steps[i % 6];
        now += dt;
        while (rendered + block <= now + 1e-9) {
            audio.Advance(1024);
            rendered += block;
        }
        const float before = p.voiceElapsed;
        p.voiceElapsed = p.PerformanceTime(dt);
        EXPECT_GE(p.voiceElapsed, before) << "never backwards";
        const float heard = static_cast<float>(p.voice->TimeSamples()) / 48000;
        if (i > 10) worst = std::max(worst, std::abs(p.voiceElapsed - heard));
    }
    EXPECT_LE(worst, 0.0179f);
    EXPECT_GT(worst, 0.001f) << "the clock runs between the blocks";

    // A jump ahead beyond 82 ms is taken as it is, and smoothing starts again from there.
    p.voice->SetTimeSamples(p.voice->TimeSamples() + 48000 / 10);
    const float at = static_cast<float>(p.voice->TimeSamples()) / 48000;
    EXPECT_FLOAT_EQ(p.PerformanceTime(1.0f / 60), at);
    // A seek back is taken as it is too (PerformanceTime only reports it; seeking resets).
    p.voice->SetTimeSamples(48000);
    EXPECT_FLOAT_EQ(p.PerformanceTime(1.0f / 60), 1.0f);
    p.voice->Stop();
}

TEST(VoiceHandler, ChoosesOnlyVoicesThatExist) {
    Fresh m;
    RuzuvodPlayer& p = *m.player;
    ASSERT_TRUE(p.HasVoice(StudyLocale::English) && p.HasVoice(StudyLocale::Russian));
    m.Send(Command::NextVoice);
    EXPECT_EQ(p.voiceLanguage, StudyLocale::Russian);
    EXPECT_EQ(platform::Preferences::GetInt(RuzuvodPlayer::VoicePreference), 2) << "stored at once";
    m.Send(Command::NextVoice);
    EXPECT_EQ(p.voiceLanguage, StudyLocale::English);

    // With only the built-in voice, every request stays on (or returns to) Hebrew.
    p.voicePacks.clear();
    m.Send(Command::NextVoice);
    EXPECT_EQ(p.voiceLanguage, StudyLocale::Hebrew);
    m.Send(Command::NextVoice);
    EXPECT_EQ(p.voiceLanguage, StudyLocale::Hebrew);
    m.Send(Command::VoiceRussian);
    EXPECT_EQ(p.voiceLanguage, StudyLocale::Hebrew);
    EXPECT_EQ(p.pending, Command::None) << "consumed all the same";

    // A stored English voice without its pack reads as Hebrew.
    platform::Preferences::SetInt(RuzuvodPlayer::VoicePreference, 0);
    p.RestoreVoicePreference();
    EXPECT_EQ(p.voiceLanguage, StudyLocale::Hebrew);
    platform::Preferences::Delete(RuzuvodPlayer::VoicePreference);
}

TEST(VoiceHandler, AChangeMidPassageKeepsThePlace) {
    Fresh m;
    RuzuvodPlayer& p = *m.player;
    p.stage = Stage::Asher;
    m.Place(p.Target().stand);
    m.Send(Command::Use);
    const WordClock* hebrew = p.timeline;
    p.ResumeWord(7, false);
    const int group = WordClock::Group(hebrew->BookWord(7), *hebrew->hebrew);

    // Through the Hebrew phrase when both voices have a clock.
    m.Send(Command::VoiceEnglish);
    ASSERT_NE(p.timeline, hebrew);
    EXPECT_EQ(p.timeline->spoken, p.timeline->english);
    EXPECT_EQ(WordClock::Group(p.timeline->BookWord(p.timeline->Word(p.elapsed)), *p.timeline->hebrew),
              group);
    EXPECT_TRUE(p.voice->IsPlaying());

    // At the same fraction when the new voice has none.
    p.voicePacks.erase(StudyLocale::Hebrew);
    p.wordTimes.erase(p.Spoken().key);
    p.ResumeAt(0.4f * p.duration, true);
    m.Send(Command::VoiceHebrew);
    EXPECT_EQ(p.timeline, nullptr);
    EXPECT_TRUE(p.builtInBound);
    EXPECT_NEAR(p.elapsed / p.duration, 0.4f, 0.01f);
    EXPECT_TRUE(p.paused) << "the pause is kept";

    // A pack without a take for the passage leaves it to the built-in voice.
    p.voicePacks.at(StudyLocale::English).erase(p.Spoken().key);
    m.Send(Command::VoiceEnglish);
    EXPECT_TRUE(p.builtInBound);
    EXPECT_EQ(p.voice->Clip()->Samples(), platform::LoadClip("Siddur/" + p.Spoken().key)->Samples());
}

TEST(Speech, LipsFollowTheCurveAndBlendAfterAJump) {
    Fresh m;
    RuzuvodPlayer& p = *m.player;
    BeginThanks(m);
    // A one-frame curve holds its frame for the whole passage.
    const Curve one = {255, 0, 51, 0, 0, 255};
    p.currentMouth = &one;
    p.currentBreathing = nullptr;
    p.spokenCurve = &one;
    p.release = 1;
    for (float t : {0.0f, 1.0f, 5.0f}) {
        p.voiceElapsed = p.lastCursor = t;
        const Vector3 lips = p.Speech(0.1f);
        EXPECT_FLOAT_EQ(lips.x, 1);
        EXPECT_FLOAT_EQ(lips.z, 0.2f);
        EXPECT_FLOAT_EQ(p.consonants.z, 1);
    }
    // A frame step of 0.1 s is no jump (the limit is 0.25 s); a seek back of 0.04 s blends
    // from where the lips were over 0.091 s. On an even ramp the sampler is the ramp itself.
    Curve ramp;
    for (int f = 0; f < 10; ++f) ramp.insert(ramp.end(), {static_cast<std::uint8_t>(25 * f), 0, 0, 0, 0, 0});
    const auto rampAt = [](float t) { return 25 * 30 * t / 255; };
    p.currentMouth = p.spokenCurve = &ramp;
    p.voiceElapsed = p.lastCursor = 0.1f;
    p.Speech(1.0f / 60);
    p.voiceElapsed = 0.2f;
    EXPECT_NEAR(p.Speech(0.1f).x, rampAt(0.2f), 1e-5f);
    EXPECT_GE(p.release, 0.091f) << "no jump";
    p.voiceElapsed = 0.16f;
    const float r = platform::Smooth01((1.0f / 60) / 0.091f);
    EXPECT_NEAR(p.Speech(1.0f / 60).x, rampAt(0.2f) + r * (rampAt(0.16f) - rampAt(0.2f)), 1e-5f);
    for (int i = 0; i < 5; ++i) p.Speech(1.0f / 60);
    EXPECT_NEAR(p.previousLips.x, rampAt(0.16f), 1e-5f) << "blended in 0.091 s";

    // Without a breathing curve the breathing eases to rest at 8.66 per second.
    p.cadence = {1, 1, 1};
    p.Speech(0.1f);
    const float k = 1 - std::exp(-0.866f);
    EXPECT_NEAR(p.cadence.x, 1 + k * (0.45f - 1), 1e-5f);
    EXPECT_NEAR(p.cadence.y, 1 - k, 1e-5f);

    // The end of the recitation blends the lips back to 0.
    p.atEnd = true;
    for (int i = 0; i < 10; ++i) p.Speech(1.0f / 60);
    EXPECT_FLOAT_EQ(p.previousLips.x, 0);
}

TEST(Speech, ExpressionAndPhrasingOfEachStage) {
    Fresh m;
    RuzuvodPlayer& p = *m.player;
    std::vector<Passage> page(1);
    page[0].key = "unrecorded";
    struct Case {
        Stage stage;
        bool reciting;
        float expression;
    } cases[] = {{Stage::Soul, true, 0.198f},
                 {Stage::Devezer, true, 0.083f},
                 {Stage::Wake, false, 0},
                 {Stage::Thanks, false, 0.17f},
                 {Stage::Ready, false, 0.45f}};
    for (const Case& c : cases) {
        p.stage = c.stage;
        p.reading = c.reciting ? &page : nullptr;
        EXPECT_FLOAT_EQ(p.Expression(), c.expression) << StageName(c.stage);
    }
    // A pack voice runs the thanks prayer's phrase windows over its passage's progress:
    // 14.24 s of passage take them at half speed.
    p.stage = Stage::Thanks;
    p.reading = &page;
    p.builtInBound = false;
    p.duration = 14.24f;
    p.elapsed = 7.12f;
    EXPECT_FLOAT_EQ(p.OpeningTime(), 3.56f);
    p.builtInBound = true;
    p.voiceElapsed = 3.56f;
    EXPECT_FLOAT_EQ(p.OpeningTime(), 3.56f);
    for (int i = 0; i < 200; ++i) p.Phrasing(1.0f / 60);
    EXPECT_NEAR(p.intention, 0.66f * RuzuvodPlayer::Ease(3.15f, 4.37f, 3.56f), 1e-4f)
        << "the fourth phrase rising";
    p.reading = nullptr;
    for (int i = 0; i < 300; ++i) p.Phrasing(1.0f / 60);
    EXPECT_NEAR(p.intention, 0, 1e-3f);
    EXPECT_NEAR(p.vocalNod, 0, 1e-3f);
}

}  // namespace
}  // namespace devezer::testing
