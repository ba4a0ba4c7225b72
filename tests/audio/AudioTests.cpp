#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioLayer.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/sdl/SdlAudio.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "tests/TempFolder.h"

using namespace platform;

namespace {

std::shared_ptr<AudioClip> MakeClip(int frequency, std::vector<float> samples) {
    auto clip = AudioClip::Create("test", static_cast<int>(samples.size()), 1, frequency);
    EXPECT_TRUE(clip->SetData(samples));
    return clip;
}

std::shared_ptr<AudioClip> Constant(int frequency, int n, float value) {
    return MakeClip(frequency, std::vector<float>(static_cast<std::size_t>(n), value));
}

// Values 1, 2, 3, ... scaled so they stay below 1 and every sample is different.
std::vector<float> Ramp(int n) {
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = static_cast<float>(i + 1) / static_cast<float>(n + 1);
    return v;
}

// A scene with a listener at the origin facing +z and an audio system at 48 kHz mixed in
// blocks of 256, driven by hand.
class AudioFixture : public ::testing::Test {
protected:
    AudioFixture() : system(AudioSettings{48000, 256, 16, 16}) { Audio::Use(&system); }
    ~AudioFixture() override {
        scene.Clear();
        Audio::Use(nullptr);
    }
    void SetUp() override { ears = scene.CreateObject("Ears")->AddComponent<AudioListener>(); }

    AudioSource* MakeSource(const char* name = "Source", Vector3 at = {}) {
        SceneObject* o = scene.CreateObject(name);
        o->GetTransform().SetPosition(at);
        return o->AddComponent<AudioSource>();
    }
    // Renders n frames; returns the left channel (and the right in `right`).
    std::vector<float> Render(int n, std::vector<float>* right = nullptr) {
        std::vector<float> both;
        system.Advance(n, &both);
        std::vector<float> left(static_cast<std::size_t>(n));
        if (right) right->assign(static_cast<std::size_t>(n), 0);
        for (int i = 0; i < n; ++i) {
            left[static_cast<std::size_t>(i)] = both[2 * static_cast<std::size_t>(i)];
            if (right) (*right)[static_cast<std::size_t>(i)] = both[2 * static_cast<std::size_t>(i) + 1];
        }
        return left;
    }
    static int FirstSound(const std::vector<float>& v) {
        for (std::size_t i = 0; i < v.size(); ++i)
            if (v[i] != 0) return static_cast<int>(i);
        return -1;
    }
    static int LastSound(const std::vector<float>& v) {
        for (std::size_t i = v.size(); i-- > 0;)
            if (v[i] != 0) return static_cast<int>(i);
        return -1;
    }

    AudioSystem system;
    Scene scene;
    AudioListener* ears = nullptr;
};

}  // namespace

TEST_F(AudioFixture, ScheduledStartAndEndLandOnTheExactSample) {
    struct Case {
        int lead;        // frames already mixed when scheduling
        double delay;    // seconds from the DSP time to the start
        int from;        // sample position set before scheduling
        int length;      // scheduled length in clip samples (0: no scheduled end)
        int frequency;   // clip rate
    };
    const Case cases[] = {
        {0, 0.0, 0, 0, 48000},       // now: the very first sample
        {100, 0.045, 0, 0, 48000},   // 0.045 s = 2160 frames, inside a block
        {256, 256.0 / 48000, 0, 0, 48000},  // on a block boundary
        {300, 0.045, 120, 500, 48000},      // a span of a recording: position, start and end
        {300, 0.045, 640, 320, 32000},      // the same from a 32 kHz recording
        {999, -1.0, 0, 0, 48000},           // already passed: at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "lead " << c.lead << " delay " << c.delay << " from " << c.from);
        Render(c.lead);
        const auto ramp = Ramp(4000);
        AudioSource* s = MakeSource();
        s->SetClip(MakeClip(c.frequency, ramp));
        s->SetTimeSamples(c.from);
        const double at = system.DspTime() + c.delay;
        s->PlayScheduled(at);
        if (c.length > 0) s->SetScheduledEndTime(at + static_cast<double>(c.length) / c.frequency);
        EXPECT_TRUE(s->IsPlaying()) << "a source waiting for its start counts as playing";
        EXPECT_EQ(s->TimeSamples(), c.from);

        const std::int64_t start = std::max<std::int64_t>(system.DspSamples(), std::llround(at * 48000));
        const int offset = static_cast<int>(start - system.DspSamples());
        const auto out = Render(offset + 6000);
        EXPECT_EQ(FirstSound(out), offset);
        EXPECT_FLOAT_EQ(out[static_cast<std::size_t>(offset)], ramp[static_cast<std::size_t>(c.from)]);
        if (c.length > 0) {
            const int frames = static_cast<int>(std::llround(static_cast<double>(c.length) * 48000 / c.frequency));
            EXPECT_EQ(LastSound(out), offset + frames - 1);
            EXPECT_FALSE(s->IsPlaying());
            EXPECT_EQ(s->TimeSamples(), 0);
        }
        scene.Destroy(&s->Owner());
        scene.EndFrame();
    }
}

TEST_F(AudioFixture, LoopedClipWrapsWithoutAGap) {
    // At the output rate and pitch 1 the loop repeats its samples exactly, across block edges.
    const auto ramp = Ramp(700);
    AudioSource* s = MakeSource();
    s->SetClip(MakeClip(48000, ramp));
    s->SetLoop(true);
    s->SetVolume(0.5f);
    s->Play();
    const auto out = Render(3000);
    for (int i = 0; i < 3000; ++i) ASSERT_FLOAT_EQ(out[static_cast<std::size_t>(i)], 0.5f * ramp[static_cast<std::size_t>(i % 700)]) << i;
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(s->TimeSamples(), 3000 % 700);

    // Resampled (32 kHz clip, pitch 0.75): the wrap interpolates from the last sample into the
    // first, so a sine of whole periods continues as one sine.
    s->Stop();
    std::vector<float> sine(640);
    for (int i = 0; i < 640; ++i) sine[static_cast<std::size_t>(i)] = std::sin(2 * std::numbers::pi_v<float> * i / 160.0f);
    s->SetClip(MakeClip(32000, sine));
    s->SetVolume(1);
    s->SetPitch(0.75f);
    s->Play();
    const auto wave = Render(4000);
    const double step = 0.75 * 32000 / 48000;
    for (int i = 0; i < 4000; ++i)
        ASSERT_NEAR(wave[static_cast<std::size_t>(i)], std::sin(2 * std::numbers::pi * i * step / 160.0), 1e-3) << i;
}

TEST_F(AudioFixture, PitchSetsTheSpeedAndLength) {
    struct Case {
        float pitch;
        int frequency;
        int samples;
    };
    const Case cases[] = {{1, 48000, 1001}, {1, 32000, 3201}, {2, 32000, 3201}, {0.55f, 32000, 3203}, {1.3f, 44100, 2205}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " at " << c.frequency);
        AudioSource* s = MakeSource();
        s->SetClip(Constant(c.frequency, c.samples, 0.25f));
        s->SetPitch(c.pitch);
        s->Play();
        const double step = static_cast<double>(c.pitch) * c.frequency / 48000;
        Render(300);
        EXPECT_NEAR(s->TimeSamples(), 300 * step, 1);
        const auto out = Render(20000);
        const int heard = 300 + LastSound(out) + 1;
        EXPECT_EQ(heard, static_cast<int>(std::ceil(c.samples / step)));
        EXPECT_FALSE(s->IsPlaying());
        scene.Destroy(&s->Owner());
        scene.EndFrame();
    }
}

TEST_F(AudioFixture, LinearRollOffAndSides) {
    struct Case {
        Vector3 at;
        float blend;
        float left, right;
    };
    // Minimum distance 1 m, maximum 5 m; ahead of the listener both ears hear alike.
    const Case cases[] = {
        {{0, 0, 0.5f}, 1, 1, 1},       // inside the minimum distance
        {{0, 0, 1}, 1, 1, 1},          // at it
        {{0, 0, 3}, 1, 0.5f, 0.5f},    // half way
        {{0, 0, 4.5f}, 1, 0.125f, 0.125f},
        {{0, 0, 5}, 1, 0, 0},          // at the maximum
        {{0, 0, 9}, 1, 0, 0},          // beyond it
        {{0, 0, 9}, 0, 1, 1},          // plain stereo ignores the distance
        {{0, 0, 3}, 0.5f, 0.75f, 0.75f},
        {{3, 0, 0}, 1, 0.2f, 0.5f},    // to the right: mainly in the right ear
        {{-3, 0, 0}, 1, 0.5f, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.at.x << "," << c.at.z << " blend " << c.blend);
        AudioSource* s = MakeSource("Source", c.at);
        s->SetClip(Constant(48000, 4000, 1));
        s->SetSpatialBlend(c.blend);
        s->SetMinDistance(1);
        s->SetMaxDistance(5);
        s->Play();
        std::vector<float> right;
        const auto left = Render(64, &right);
        EXPECT_NEAR(left[10], c.left, 1e-5);
        EXPECT_NEAR(right[10], c.right, 1e-5);
        scene.Destroy(&s->Owner());
        scene.EndFrame();
    }

    // Sources and the listener are followed as they move; a turned listener swaps the ears.
    AudioSource* s = MakeSource("Source", {3, 0, 0});
    s->SetClip(Constant(48000, 48000, 1));
    s->SetSpatialBlend(1);
    s->SetMinDistance(1);
    s->SetMaxDistance(5);
    s->Play();
    ears->GetTransform().SetEulerAngles({0, 180, 0});
    system.Refresh();
    Render(256);  // the gain glides over one block
    std::vector<float> right;
    auto left = Render(64, &right);
    EXPECT_NEAR(left[0], 0.5f, 1e-5);
    EXPECT_NEAR(right[0], 0.2f, 1e-5);
    s->GetTransform().SetPosition({0, 0, -1});
    system.Refresh();
    Render(256);
    left = Render(64, &right);
    EXPECT_NEAR(left[0], 1, 1e-5);
    EXPECT_NEAR(right[0], 1, 1e-5);
}

TEST_F(AudioFixture, PauseHoldsThePlaceAndTheGlobalPauseSilencesAll) {
    const auto ramp = Ramp(4000);
    AudioSource* s = MakeSource();
    auto clip = MakeClip(48000, ramp);
    s->SetClip(clip);
    s->Play();
    s->PlayOneShot(clip, 0.5f);
    Render(100);
    s->Pause();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(FirstSound(Render(500)), -1) << "a paused source holds its one-shots too";
    EXPECT_EQ(s->TimeSamples(), 100);
    s->UnPause();
    EXPECT_TRUE(s->IsPlaying());
    auto out = Render(10);
    EXPECT_FLOAT_EQ(out[0], 1.5f * ramp[100]);  // the clip and the half-gain one-shot resume together

    // The global pause: silence, every voice held, a scheduled start deferred, the clock on.
    AudioSource* later = MakeSource("Later");
    later->SetClip(clip);
    later->PlayScheduled(system.DspTime() + 0.001);
    const std::int64_t before = system.DspSamples();
    system.SetPaused(true);
    EXPECT_EQ(FirstSound(Render(1000)), -1);
    EXPECT_EQ(system.DspSamples(), before + 1000);
    EXPECT_EQ(s->TimeSamples(), 110);
    EXPECT_TRUE(s->IsPlaying()) << "the global pause does not stop sources";
    system.SetPaused(false);
    out = Render(1);
    EXPECT_FLOAT_EQ(out[0], 1.5f * ramp[110] + ramp[0]);
}

TEST_F(AudioFixture, OneShotsStopAndFreeTheirVoices) {
    AudioSource* s = MakeSource();
    s->SetClip(Constant(48000, 10000, 0.25f));
    s->SetLoop(true);
    s->Play();
    auto shot = Constant(48000, 300, 0.5f);
    s->PlayOneShot(shot, 0.5f);
    s->PlayOneShot(shot, 1);
    EXPECT_EQ(system.VoicesInUse(), 3);
    auto out = Render(400);
    EXPECT_FLOAT_EQ(out[0], 0.25f + 0.25f + 0.5f);
    EXPECT_FLOAT_EQ(out[350], 0.25f);
    system.Refresh();
    EXPECT_EQ(system.VoicesInUse(), 1) << "finished one-shots give their voices back";
    shot.reset();  // the clip goes; a voice playing it would keep its samples

    s->PlayOneShot(Constant(48000, 300, 0.5f), 1);
    s->Stop();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(FirstSound(Render(400)), -1) << "Stop ends the clip and its one-shots";

    // A disabled source does not play, and disabling stops it.
    s->Play();
    s->SetEnabled(false);
    EXPECT_FALSE(s->IsPlaying());
    s->Play();
    s->PlayOneShot(Constant(48000, 300, 0.5f), 1);
    EXPECT_EQ(FirstSound(Render(400)), -1);
}

TEST_F(AudioFixture, ClipDataChangedWhilePlayingKeepsTheVoiceSamples) {
    auto clip = Constant(48000, 1000, 0.5f);
    AudioSource* s = MakeSource();
    s->SetClip(clip);
    s->Play();
    Render(10);
    ASSERT_TRUE(clip->SetData(std::vector<float>(1000, 0.25f)));
    EXPECT_FLOAT_EQ(Render(10)[0], 0.5f);
    s->Play();
    EXPECT_FLOAT_EQ(Render(10)[0], 0.25f) << "the next play hears the new samples";

    EXPECT_FALSE(clip->SetData(std::vector<float>(10, 0), 995)) << "past the end";
    std::vector<float> back(4);
    EXPECT_TRUE(clip->GetData(back, 996));
    EXPECT_FALSE(clip->GetData(back, 997));
    EXPECT_THROW(AudioClip::Create("bad", 0, 1, 48000), std::invalid_argument);
    EXPECT_THROW(AudioClip::Create("bad", 10, 0, 48000), std::invalid_argument);
    EXPECT_THROW(AudioClip::Create("bad", 10, 1, 0), std::invalid_argument);
}

TEST_F(AudioFixture, PriorityChoosesWhatIsHeard) {
    AudioSystem small(AudioSettings{48000, 256, 8, 2});
    Audio::Use(&small);
    Scene local;
    std::vector<AudioSource*> sources;
    const int priorities[] = {200, 10, 128};
    for (int p : priorities) {
        AudioSource* s = local.CreateObject("S")->AddComponent<AudioSource>();
        s->SetClip(Constant(48000, 2000, 0.125f));
        s->SetPriority(p);
        s->Play();
        sources.push_back(s);
    }
    std::vector<float> out;
    small.Advance(100, &out);
    EXPECT_FLOAT_EQ(out[0], 0.25f) << "two of the three are heard";
    sources[1]->Stop();  // the most important goes: the least important is heard again
    small.Advance(256, &out);  // gains glide in over a block
    out.clear();
    small.Advance(10, &out);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_EQ(sources[0]->TimeSamples(), 366) << "an unheard voice keeps time";
    local.Clear();
    Audio::Use(&system);
}

TEST(AudioSystemTest, AFullCommandQueueNeverStallsTheFrame) {
    AudioSystem system(AudioSettings{48000, 256, 4, 4});
    Audio::Use(&system);
    {
        Scene scene;
        AudioSource* s = scene.CreateObject("S")->AddComponent<AudioSource>();
        s->SetClip(Constant(48000, 48000, 0.5f));
        s->Play();
        // Without a device the main thread applies what waits itself: nothing is lost.
        for (int i = 0; i < 10000; ++i) s->SetTimeSamples(i % 1000);
        system.Advance(1);
        EXPECT_EQ(s->TimeSamples(), 9999 % 1000 + 1);

        // A device thread that stopped asking for blocks: the frame goes on, the changes
        // beyond what the queue holds are dropped, and that is said once. The frame gives the
        // device one moment when it finds the queue full, not one for every change after it
        // (ten thousand of those took seconds on a busy machine).
        system.SetDeviceDriven(true);
        Log::Clear();
        for (int i = 0; i < 10000; ++i) s->SetTimeSamples(i % 1000);
        EXPECT_GT(system.DroppedCommands(), 5000u) << "all beyond the few thousand the queue holds";
        EXPECT_EQ(system.Waits(), 1u);
        EXPECT_EQ(Log::Count(LogLevel::Warning), 1);
        system.SetDeviceDriven(false);
    }
    Audio::Use(nullptr);
}

TEST(AudioLayerTest, HeadlessClockFollowsTheFrameClockExactly) {
    EngineOptions o;
    o.headless = true;
    const devezer::testing::TempFolder folder("audio-layer");
    o.preferences = folder / "preferences.json";
    Engine engine(o);
    engine.AddLayer(std::make_unique<AudioLayer>());
    engine.SetSceneBuilder([](Scene&) {});
    engine.Start();
    auto* layer = engine.FindLayer<AudioLayer>();
    ASSERT_NE(layer, nullptr);
    EXPECT_STREQ(layer->Name(), "audio");
    EXPECT_FALSE(layer->HasDevice());
    EXPECT_EQ(&Audio::Current(), layer->System());
    for (int i = 0; i < 60; ++i) engine.RunFrame();
    EXPECT_EQ(layer->System()->DspSamples(), 48000) << "sixty frames of 1/60 s";
    EXPECT_DOUBLE_EQ(Audio::DspTime(), 1.0);
    AudioSystem* running = layer->System();
    engine.Stop();
    EXPECT_NE(&Audio::Current(), running);
    EXPECT_EQ(layer->System(), nullptr);
}

// The device path, with SDL's silent driver: a real mixing thread while the main thread plays,
// seeks, changes and releases clips.
TEST(SdlAudioTest, DeviceThreadMixesWhileTheMainThreadChangesThings) {
    AudioSettings granted;
    std::string error;
    auto device = SdlAudio::Open(AudioSettings{48000, 512, 64, 32}, granted, error, "dummy");
    if (!device) GTEST_SKIP() << "no dummy audio driver: " << error;
    AudioSystem system(granted);
    Audio::Use(&system);
    device->Begin(system);
    EXPECT_TRUE(system.DeviceDriven());
    {
        Scene scene;
        AudioSource* s = scene.CreateObject("S")->AddComponent<AudioSource>();
        s->SetClip(Constant(48000, 2400, 0.5f));  // 50 ms
        s->Play();
        EXPECT_TRUE(s->IsPlaying());
        // Long enough for a machine under any load: the wait ends when the clip does.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (int i = 0; i < 300; ++i) {
            s->PlayOneShot(Constant(48000, 64, 0.1f), 0.5f);
            if (i % 7 == 0) s->SetTimeSamples(i % 2400);
            if (i % 50 == 0) {
                s->SetClip(Constant(48000, 2400, 0.5f));  // the old samples may still be in the mix
                s->Play();
            }
            s->SetVolume(static_cast<float>(i % 10) / 10);
            system.Refresh();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        s->SetClip(Constant(48000, 2400, 0.5f));
        s->Play();
        const std::int64_t before = system.DspSamples();
        while (s->IsPlaying() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(s->IsPlaying()) << "the clip ran to its end on the device thread";
        EXPECT_GE(system.DspSamples() - before, 2400);
    }
    device->Close();
    EXPECT_FALSE(system.DeviceDriven());
    Audio::Use(nullptr);
}
