#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "sound/RuzuvodAudio.h"

using namespace platform;
using devezer::RuzuvodAudio;
using Cue = RuzuvodAudio::Cue;
using Flow = RuzuvodAudio::Flow;

namespace {

std::uint64_t Hash(const AudioClip& clip) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a over the bits of every sample
    for (float x : clip.Data()) {
        std::uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        for (int k = 0; k < 4; ++k) {
            h ^= (bits >> (8 * k)) & 0xFF;
            h *= 1099511628211ull;
        }
    }
    return h;
}

// A scene with the sound component on a player object, an audio system driven by hand and a
// frame clock stepped by the test.
class SoundFixture : public ::testing::Test {
protected:
    SoundFixture() {
        Audio::Use(&system);
        Time::Use(&clock);
    }
    ~SoundFixture() override {
        scene.Clear();
        Time::Use(nullptr);
        Audio::Use(nullptr);
    }
    RuzuvodAudio* Make(const char* name = "Player", Vector3 at = {1, 0, 2}) {
        SceneObject* o = scene.CreateObject(name);
        o->GetTransform().SetPosition(at);
        return o->AddComponent<RuzuvodAudio>();
    }
    void Frame(float dt) {
        clock.captureDelta = dt;
        clock.Advance(dt);
        scene.RunPhase(Phase::Update);
    }

    AudioSystem system{AudioSettings{48000, 1024, 128, 64}};
    Clock clock;
    Scene scene;
};

}  // namespace

TEST_F(SoundFixture, EveryClipIsTheSameOnEveryRun) {
    RuzuvodAudio* a = Make("A");
    RuzuvodAudio* b = Make("B");
    struct Expect {
        Cue cue;
        const char* name;
        int samples;
        float peak;
        std::uint64_t hash;
    };
    const Expect table[] = {
        {Cue::Tap, "Tap", 3680, 0.2f, 0xf22019ecb7e8574cull},
        {Cue::Pour, "Falling water", 106880, 0.393f, 0x72a1cbd82025f3c2ull},
        {Cue::Water, "A running tap", 106880, 0.346f, 0xba00e60d8ea51007ull},
        {Cue::Cloth, "Cloth", 16640, 0.34f, 0x8fa3c7aff529220full},
        {Cue::Page, "Page", 16640, 0.34f, 0xbf6d1990b63901cbull},
        {Cue::Step, "Step", 7520, 0.2f, 0xb66ba083488af858ull},
        {Cue::Lace, "Lace", 9318, 0.34f, 0xa535e9e60c5036eaull},
        {Cue::Door, "Door", 17920, 0.34f, 0xc508d12e458d5496ull},
        {Cue::Complete, "Complete", 75200, 0.65f, 0xc8cb288acb53961aull},
        {Cue::Heel, "Heel", 9664, 0.319f, 0x46445cb9b02e457bull},
        {Cue::Brass, "Brass", 7968, 0.172f, 0x1fe45a11db2ec211ull},
        {Cue::Wood, "Wood", 10752, 0.319f, 0x69d01c3adc893c97ull},
        {Cue::Slide, "Slide", 23872, 0.34f, 0xc2888d15e252193bull},
        {Cue::Rub, "Rub", 13440, 0.176f, 0x8a9a909615141518ull},
        {Cue::Retry, "Retry", 3680, 0.2f, 0x3933fb1a6b3765c2ull},
    };
    for (const Expect& e : table) {
        const AudioClip& clip = *a->Clip(e.cue);
        SCOPED_TRACE(e.name);
        EXPECT_EQ(clip.Name(), e.name);
        EXPECT_EQ(clip.Samples(), e.samples);
        EXPECT_EQ(clip.Frequency(), 32000);
        EXPECT_EQ(clip.Channels(), 1);
        float peak = 0;
        for (float x : clip.Data()) peak = std::max(peak, std::abs(x));
        EXPECT_NEAR(peak, e.peak, 1e-6);
        const bool loop = e.cue == Cue::Pour || e.cue == Cue::Water;
        if (!loop) {
            EXPECT_EQ(clip.Data().front(), 0) << "faded in";
            EXPECT_EQ(clip.Data().back(), 0) << "faded out";
        }
        EXPECT_EQ(Hash(clip), Hash(*b->Clip(e.cue))) << "same seed, same samples";
        EXPECT_EQ(Hash(clip), e.hash) << std::hex << Hash(clip);
    }
    const std::uint64_t birdHashes[] = {0xf8db8385067baeeeull, 0xde4d47b598501f3bull, 0x26f14f96338346acull};
    for (int p = 0; p < RuzuvodAudio::BirdCount; ++p) {
        EXPECT_EQ(a->Bird(p)->Name(), "Courtyard bird " + std::to_string(p));
        EXPECT_EQ(a->Bird(p)->Samples(), 40000);
        EXPECT_EQ(Hash(*a->Bird(p)), birdHashes[p]);
        // The calls draw nothing, so they are the same whatever was drawn before them.
        EXPECT_EQ(Hash(*RuzuvodAudio::Birdsong(p)), birdHashes[p]);
    }
    EXPECT_EQ(a->LeavesClip()->Name(), "Leaves");
    EXPECT_EQ(a->LeavesClip()->Samples(), 256000);
    EXPECT_EQ(Hash(*a->LeavesClip()), 0x60e0f2f59219640dull);

    // Noise-based clips depend on every draw before them: the cloth made from a fresh generator
    // is not the cloth made after the tap and the two water loops.
    Random fresh(RuzuvodAudio::Seed);
    EXPECT_NE(Hash(*RuzuvodAudio::Render(Cue::Cloth, fresh)), Hash(*a->Clip(Cue::Cloth)));
    // Replaying the creation order on a generator of our own gives the component's clips.
    Random replay(RuzuvodAudio::Seed);
    for (int c = 0; c < RuzuvodAudio::CueCount; ++c)
        EXPECT_EQ(Hash(*RuzuvodAudio::Render(static_cast<Cue>(c), replay)), Hash(*a->Clip(static_cast<Cue>(c)))) << c;
    EXPECT_EQ(Hash(*RuzuvodAudio::Leaves(replay)), Hash(*a->LeavesClip()));
}

TEST_F(SoundFixture, WaterLoopsRunOnAcrossTheirSeam) {
    for (bool tap : {false, true}) {
        SCOPED_TRACE(tap ? "tap" : "pour");
        Random r(RuzuvodAudio::Seed);
        const auto bed = RuzuvodAudio::WaterBed(tap, r);
        ASSERT_EQ(bed.size(), 112128u);  // 3.504 s
        const auto loop = RuzuvodAudio::SeamlessLoop(bed);
        ASSERT_EQ(loop.size(), static_cast<std::size_t>(RuzuvodAudio::WaterLoopLength));
        // Wrapping from the last sample to the first is the step the bed itself took there.
        EXPECT_EQ(loop.back(), bed[106879]);
        EXPECT_EQ(loop.front(), bed[106880]);
        // And where the cross-fade hands over to the plain head there is no step either.
        const std::size_t k = RuzuvodAudio::WaterSeamLength;
        EXPECT_NEAR(loop[k - 1], bed[k - 1], 1e-3 * std::abs(bed[112127]) + 1e-7);
        EXPECT_EQ(loop[k], bed[k]);
    }
    // A slow sine that does not fit the loop a whole number of times still wraps smoothly.
    RuzuvodAudio::Buffer sine(112128);
    for (std::size_t i = 0; i < sine.size(); ++i) sine[i] = std::sin(static_cast<float>(i) * 0.0013f);
    const auto loop = RuzuvodAudio::SeamlessLoop(sine);
    float worst = 0;
    for (std::size_t i = 0; i + 1 < loop.size(); ++i) worst = std::max(worst, std::abs(loop[i + 1] - loop[i]));
    EXPECT_LE(std::abs(loop.front() - loop.back()), 0.0014f);
    EXPECT_LE(worst, 0.002f) << "no step anywhere in the loop (cut plainly, it would jump by about 0.65)";

    // The finished clips keep that: scaled, but not faded at the ends.
    RuzuvodAudio* audio = Make();
    const auto& pour = *audio->Clip(Cue::Pour);
    Random again(RuzuvodAudio::Seed);
    RuzuvodAudio::Render(Cue::Tap, again);
    const auto bed = RuzuvodAudio::WaterBed(false, again);
    const float scale = pour.Data()[1000] / RuzuvodAudio::SeamlessLoop(bed)[1000];
    EXPECT_NEAR(pour.Data().front(), scale * bed[106880], 1e-6);
    EXPECT_NEAR(pour.Data().back(), scale * bed[106879], 1e-6);
}

TEST_F(SoundFixture, CuesGoToTheirSourcesAtTheirPitch) {
    RuzuvodAudio* a = Make("A");
    struct Case {
        Cue cue;
        AudioSource* (RuzuvodAudio::*source)() const;
    };
    const Case cases[] = {
        {Cue::Step, &RuzuvodAudio::Steps},    {Cue::Tap, &RuzuvodAudio::Ui},     {Cue::Retry, &RuzuvodAudio::Ui},
        {Cue::Complete, &RuzuvodAudio::Ending}, {Cue::Cloth, &RuzuvodAudio::Foley}, {Cue::Pour, &RuzuvodAudio::Foley},
        {Cue::Water, &RuzuvodAudio::Foley},   {Cue::Page, &RuzuvodAudio::Foley}, {Cue::Lace, &RuzuvodAudio::Foley},
        {Cue::Door, &RuzuvodAudio::Foley},    {Cue::Heel, &RuzuvodAudio::Foley}, {Cue::Brass, &RuzuvodAudio::Foley},
        {Cue::Wood, &RuzuvodAudio::Foley},    {Cue::Slide, &RuzuvodAudio::Foley}, {Cue::Rub, &RuzuvodAudio::Foley},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(RuzuvodAudio::CueName(c.cue));
        AudioSource* s = (a->*c.source)();
        ASSERT_EQ(a->SourceFor(c.cue), s);
        const int before = s->OneShots();
        a->Play(c.cue, 0.5f);
        EXPECT_EQ(s->OneShots(), before + 1);
        if (c.cue == Cue::Complete) {
            EXPECT_EQ(s->Pitch(), 1.0f);
        } else {
            EXPECT_GE(s->Pitch(), 0.94f);
            EXPECT_LT(s->Pitch(), 1.06f);
        }
    }
    EXPECT_FALSE(a->Ending()->SpatialBlend() > 0) << "the chord plays in plain stereo";
    std::vector<float> out;
    system.Advance(2048, &out);
    float loudest = 0;
    for (float x : out) loudest = std::max(loudest, std::abs(x));
    EXPECT_GT(loudest, 0.05f) << "the cues reach the output";

    // The chord draws nothing, and neither does a cue that is not played: a twin that also
    // plays the chord, and cues while muted or disabled, lands on the same pitches.
    RuzuvodAudio* b = Make("B");
    RuzuvodAudio* c = Make("C");
    b->Play(Cue::Tap, 1);
    b->Play(Cue::Cloth, 1);
    c->Play(Cue::Complete, 1);
    c->SetMuted(true);
    c->Play(Cue::Door, 1);
    c->SetMuted(false);
    c->SetEnabled(false);
    c->Play(Cue::Door, 1);
    c->SetEnabled(true);
    c->Play(Cue::Tap, 1);
    c->Play(Cue::Cloth, 1);
    EXPECT_EQ(b->Ui()->Pitch(), c->Ui()->Pitch());
    EXPECT_EQ(b->Foley()->Pitch(), c->Foley()->Pitch());
    EXPECT_EQ(c->Foley()->OneShots(), 1) << "muted and disabled cues did not play";
}

TEST_F(SoundFixture, FootstepsFollowTheFloor) {
    struct Case {
        Vector3 at;
        bool tile;
    };
    // The bathroom tiles: -5.824 < x < -2.57 and z < -1.079, the bounds themselves outside.
    const Case cases[] = {
        {{-4, 0, -2}, true},         {{-5.824f, 0, -2}, false}, {{-5.823f, 0, -2}, true},
        {{-2.57f, 0, -2}, false},    {{-2.571f, 0, -2}, true},  {{-4, 0, -1.079f}, false},
        {{-4, 0, -1.0791f}, true},   {{0, 0, 5}, false},        {{-4, 1.5f, -9}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.z);
        EXPECT_EQ(RuzuvodAudio::OnTile(c.at), c.tile);
        for (float r : {0.0f, 0.5f, 0.999f}) {
            const auto f = RuzuvodAudio::FootfallAt(c.at, false, 1, r);
            EXPECT_FLOAT_EQ(f.pitch, (c.tile ? 1.083f : 1.0f) * (0.901f + 0.195f * r));
            EXPECT_FLOAT_EQ(f.volume, c.tile ? 1.12f : 0.88f);
            EXPECT_EQ(f.clip, Cue::Step);
        }
    }
    // The weight sets the volume from 0.29 (a light touch) to 1, clamped; shoes sound the heel.
    const std::pair<float, float> weights[] = {{-1, 0.29f}, {0, 0.29f}, {0.5f, 0.645f}, {1, 1}, {3, 1}};
    for (auto [w, v] : weights) EXPECT_FLOAT_EQ(RuzuvodAudio::FootfallAt({0, 0, 5}, true, w, 0).volume, v * 0.88f) << w;
    EXPECT_EQ(RuzuvodAudio::FootfallAt({0, 0, 5}, true, 1, 0).clip, Cue::Heel);
    // On the rugs of the floor model the step is lower and much softer; on the bare boards and
    // the tiles the shoe sounds its heel as well.
    struct Floor {
        Vector3 at;
        float pitch, volume;
    };
    const Floor floors[] = {
        {{0, 0, 0.75f}, 0.88f, 0.47f},       // the bedroom rug
        {{-4.954f, 0, 1.378f}, 0.88f, 0.47f},  // the hall rug
        {{-8.491f, 0, 0.02f}, 0.88f, 0.47f},  // the door mat
        {{-5.1f, 0, -0.055f}, 0.88f, 0.47f},  // the washstand runner
        {{-1.66f, 0, -1.5f}, 1, 0.88f},       // boards beside the wardrobe
        {{-4, 0, -2}, 1.083f, 1.12f},         // the bathroom tiles
    };
    for (const Floor& f : floors)
        for (bool shoe : {false, true}) {
            const auto step = RuzuvodAudio::FootfallAt(f.at, shoe, 0.5f, 0);
            EXPECT_FLOAT_EQ(step.pitch, f.pitch * 0.901f) << f.at.x << ", " << f.at.z;
            EXPECT_FLOAT_EQ(step.volume, 0.645f * f.volume) << f.at.x << ", " << f.at.z;
            EXPECT_EQ(step.clip, shoe ? Cue::Heel : Cue::Step);
        }

    // Land plays one step on the footstep source at that pitch; not while muted or paused.
    RuzuvodAudio* audio = Make();
    audio->Land({-4, 0, -2}, true, 1);
    EXPECT_EQ(audio->Steps()->OneShots(), 1);
    EXPECT_GE(audio->Steps()->Pitch(), 1.083f * 0.901f);
    EXPECT_LT(audio->Steps()->Pitch(), 1.083f * 1.096f);
    audio->SetMuted(true);
    audio->Land({-4, 0, -2}, true, 1);
    audio->SetMuted(false);
    audio->PauseAction(true);
    audio->Land({-4, 0, -2}, true, 1);
    audio->PauseAction(false);
    EXPECT_EQ(audio->Steps()->OneShots(), 1);
}

TEST_F(SoundFixture, WaterFlowsFadeInAndOut) {
    RuzuvodAudio* audio = Make();
    AudioSource* run = audio->Run();
    const float dt = 1.0f / 60;
    // Rising at 18 a second: 0.3 a frame, full after four frames.
    const float rising[] = {0.3f, 0.6f, 0.9f, 1};
    for (float expected : rising) {
        Frame(dt);
        audio->Water(Flow::Cup, 1, 0.5f);
        EXPECT_NEAR(audio->Pressure(), expected, 1e-5);
    }
    EXPECT_EQ(audio->Jet(), Flow::Cup);
    EXPECT_EQ(run->Clip(), audio->Clip(Cue::Pour));
    EXPECT_TRUE(run->IsPlaying());
    EXPECT_TRUE(run->Loop());
    EXPECT_FLOAT_EQ(run->Pitch(), 1.059f - 0.105f * 0.5f);
    EXPECT_NEAR(run->Volume(), 0.45f, 1e-6);

    // The same flow every frame starts the loop once: it plays on from where it is.
    std::vector<float> out;
    const int at = run->TimeSamples();
    system.Advance(4800);
    audio->Water(Flow::Cup, 1, 0.5f);
    EXPECT_NEAR(run->TimeSamples(), at + 4800 * (1.059 - 0.105 * 0.5) * 32000 / 48000, 2);

    // Switching to the tap's fill restarts with the other clip, at an offset 0.05..1.46 s in.
    audio->Water(Flow::Fill, 1, 0.25f);
    EXPECT_EQ(run->Clip(), audio->Clip(Cue::Water));
    EXPECT_GE(run->Time(), 0.05f);
    EXPECT_LT(run->Time(), 1.46f);
    EXPECT_FLOAT_EQ(run->Pitch(), 0.791f + 0.334f * 0.25f);

    // Falling at 9.6 a second (0.16 a frame): silent and stopped on the seventh quiet frame.
    for (int frame = 1; frame <= 7; ++frame) {
        Frame(dt);
        audio->Water(Flow::Quiet, 0, 0);
        EXPECT_NEAR(audio->Pressure(), std::max(0.0f, 1 - 0.16f * static_cast<float>(frame)), 1e-5) << frame;
        EXPECT_EQ(run->IsPlaying(), frame < 7) << frame;
    }
    EXPECT_EQ(audio->Jet(), Flow::Quiet);
    EXPECT_FLOAT_EQ(audio->Pressure(), 0);

    // A long frame moves the loudness by at most 0.9.
    Frame(0.5f);
    audio->Water(Flow::Tap, 1, 0);
    EXPECT_NEAR(audio->Pressure(), 0.9f, 1e-6);
    EXPECT_FLOAT_EQ(run->Pitch(), 0.986f);
    // Muted, the loop follows the flow silently; paused, the water does not move at all.
    audio->SetMuted(true);
    audio->Water(Flow::Tap, 1, 0);
    EXPECT_EQ(run->Volume(), 0);
    EXPECT_NEAR(audio->Pressure(), 1, 1e-6);
    audio->SetMuted(false);
    audio->PauseAction(true);
    EXPECT_TRUE(run->Paused());
    audio->Water(Flow::Quiet, 0, 0);
    EXPECT_NEAR(audio->Pressure(), 1, 1e-6);
    audio->PauseAction(false);
    EXPECT_TRUE(run->IsPlaying());

    // Switched off, the component stops its loop and the water does nothing, as cues and
    // footsteps do nothing; switched on again, the next flow starts afresh.
    audio->SetEnabled(false);
    EXPECT_FALSE(run->IsPlaying());
    audio->Water(Flow::Cup, 1, 0.5f);
    EXPECT_FALSE(run->IsPlaying());
    EXPECT_EQ(audio->Jet(), Flow::Quiet);
    EXPECT_EQ(audio->Pressure(), 0);
    audio->SetEnabled(true);
    Frame(dt);
    audio->Water(Flow::Cup, 1, 0.5f);
    EXPECT_TRUE(run->IsPlaying());
    EXPECT_EQ(audio->Jet(), Flow::Cup);

    const std::pair<Flow, float> pitches[] = {{Flow::Basin, 0.774f + 0.065f}, {Flow::Cup, 1.059f - 0.105f},
                                              {Flow::Fill, 0.791f + 0.334f}, {Flow::Tap, 0.986f}};
    for (auto [flow, pitch] : pitches) EXPECT_FLOAT_EQ(RuzuvodAudio::WaterPitch(flow, 1), pitch);
}

TEST_F(SoundFixture, BirdsCallInTurnAndLeavesRustle) {
    RuzuvodAudio* audio = Make();
    AudioSource* song = audio->Song();
    EXPECT_EQ(audio->Air()->Clip(), audio->LeavesClip());
    EXPECT_TRUE(audio->Air()->IsPlaying());
    EXPECT_TRUE(audio->Air()->Loop());
    // The first call 1.7 s after creation.
    for (int i = 0; i < 13; ++i) Frame(0.125f);  // 1.625 s
    EXPECT_EQ(song->OneShots(), 0);
    Frame(0.125f);
    EXPECT_EQ(song->OneShots(), 1);
    EXPECT_GE(audio->NextSong(), 9);
    EXPECT_LT(audio->NextSong(), 19);
    EXPECT_GE(song->Pitch(), 0.85f);
    EXPECT_LT(song->Pitch(), 1.07f);

    // Never the same bird twice running; all three are heard.
    int last = audio->LastBird();
    std::map<int, int> heard{{last, 1}};
    for (int call = 0; call < 60; ++call) {
        Frame(audio->NextSong() + 0.001f);
        ASSERT_NE(audio->LastBird(), last);
        last = audio->LastBird();
        ++heard[last];
    }
    EXPECT_EQ(heard.size(), 3u);

    // Muted, the timer runs on and the call that fell due plays as soon as sound returns.
    audio->SetMuted(true);
    const int before = audio->LastBird();
    Frame(audio->NextSong() + 5);
    EXPECT_LT(audio->NextSong(), 0);
    EXPECT_EQ(audio->LastBird(), before);
    audio->SetMuted(false);
    Frame(0.01f);
    EXPECT_NE(audio->LastBird(), before);
    EXPECT_GE(audio->NextSong(), 9);
}

TEST_F(SoundFixture, CreationMutingPausingAndTeardown) {
    RuzuvodAudio* audio = Make("Player", {1, 0, 2});
    SceneObject& player = audio->Owner();
    SceneObject* window = scene.Find("Revu outside");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(audio->Window(), window);
    const Vector3 w = window->GetTransform().Position();
    EXPECT_FLOAT_EQ(w.x, 4.8f);
    EXPECT_FLOAT_EQ(w.y, 2);
    EXPECT_FLOAT_EQ(w.z, 2.3f);
    struct Source {
        AudioSource* source;
        SceneObject* on;
        bool spatial;
        float volume;
    };
    const Source sources[] = {
        {audio->Foley(), &player, true, 0.45f}, {audio->Run(), &player, true, 0},      {audio->Steps(), &player, true, 0.45f},
        {audio->Ui(), &player, false, 0.45f},   {audio->Ending(), &player, false, 0.34f}, {audio->Air(), window, true, 0.085f},
        {audio->Song(), window, true, 0.085f},
    };
    for (const Source& s : sources) {
        ASSERT_NE(s.source, nullptr);
        EXPECT_EQ(&s.source->Owner(), s.on);
        EXPECT_EQ(s.source->SpatialBlend(), s.spatial ? 1.0f : 0.0f);
        EXPECT_EQ(s.source->MinDistance(), 3);
        EXPECT_EQ(s.source->MaxDistance(), 17);
        EXPECT_FLOAT_EQ(s.source->Volume(), s.volume);
        EXPECT_EQ(s.source->IsPlaying(), s.source == audio->Air()) << "only the leaves play at creation";
    }
    audio->SetMuted(true);
    for (const Source& s : sources) EXPECT_EQ(s.source->Volume(), 0);
    audio->SetMuted(false);
    for (const Source& s : sources) EXPECT_FLOAT_EQ(s.source->Volume(), s.volume);

    // Pausing the action holds the foley, the steps and the water, not the interface or the
    // ambience; asking twice changes nothing.
    audio->PauseAction(true);
    audio->PauseAction(true);
    EXPECT_TRUE(audio->Foley()->Paused());
    EXPECT_TRUE(audio->Steps()->Paused());
    EXPECT_TRUE(audio->Run()->Paused());
    EXPECT_FALSE(audio->Ui()->Paused());
    EXPECT_FALSE(audio->Air()->Paused());
    audio->PauseAction(false);
    EXPECT_FALSE(audio->Foley()->Paused());

    // Destroying the component takes its sources and the window object with it.
    audio->Play(Cue::Door, 1);
    scene.Destroy(audio);
    scene.EndFrame();
    EXPECT_EQ(scene.Find("Revu outside"), nullptr);
    EXPECT_TRUE(player.GetComponents<AudioSource>().empty());
    system.Refresh();
    EXPECT_EQ(system.VoicesInUse(), 0);

    // Made on any object without further set-up (the walking preview's way).
    SceneObject* preview = scene.CreateObject("Preview");
    RuzuvodAudio* second = preview->AddComponent<RuzuvodAudio>();
    second->Play(Cue::Tap, 1);
    EXPECT_EQ(second->Ui()->OneShots(), 1);
}
