#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <numbers>
#include <span>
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

// The bits of every sample, to tell whether two clips of this build are the same.
std::uint64_t Hash(const AudioClip& clip) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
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

// What a listener hears of a clip: its level and where its energy lies in the spectrum. The
// synthesis is the same on every run of one build, but compilers may fuse multiplications and
// additions in other ways (phone compilers often do), which moves the last bits of every sample;
// so the clips are pinned by these, within a tolerance, and never bit by bit.
struct Hearing {
    float peak = 0, rms = 0;
    // The share of the energy in each octave: below 125 Hz, 125 to 250 Hz, ... 8 to 16 kHz.
    std::array<float, 8> octaves{};
};

Hearing Hear(std::span<const float> x, int rate) {
    Hearing h;
    double sum = 0;
    for (float v : x) {
        h.peak = std::max(h.peak, std::abs(v));
        sum += static_cast<double>(v) * v;
    }
    h.rms = static_cast<float>(std::sqrt(sum / static_cast<double>(x.size())));
    // A power-of-two transform of the whole clip, zero padded.
    std::size_t n = 1;
    while (n < x.size()) n *= 2;
    std::vector<std::complex<double>> f(n);
    for (std::size_t i = 0; i < x.size(); ++i) f[i] = x[i];
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(f[i], f[j]);
    }
    for (std::size_t len = 2; len <= n; len *= 2) {
        const std::complex<double> w = std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> t = 1;
            for (std::size_t k = 0; k < len / 2; ++k, t *= w) {
                const std::complex<double> a = f[i + k], b = f[i + k + len / 2] * t;
                f[i + k] = a + b;
                f[i + k + len / 2] = a - b;
            }
        }
    }
    std::array<double, 8> energy{};
    double total = 0;
    for (std::size_t k = 1; k <= n / 2; ++k) {
        const double hz = static_cast<double>(k) * rate / static_cast<double>(n);
        const int octave =
            std::clamp(static_cast<int>(std::floor(std::log2(std::max(hz, 1.0) / 125.0))) + 1, 0, 7);
        const double e = std::norm(f[k]);
        energy[static_cast<std::size_t>(octave)] += e;
        total += e;
    }
    for (std::size_t b = 0; b < energy.size(); ++b)
        h.octaves[b] = total > 0 ? static_cast<float>(energy[b] / total) : 0;
    return h;
}

// With DEVEZER_SOUND_DUMP set, prints what was heard in the tables' form, for a synthesis that
// was changed on purpose.
void ExpectHeard(const AudioClip& clip, const Hearing& expected) {
    const Hearing h = Hear(clip.Data(), clip.Frequency());
    EXPECT_NEAR(h.peak, expected.peak, 1e-4f);
    EXPECT_NEAR(h.rms, expected.rms, 0.01f * expected.rms);
    for (std::size_t b = 0; b < h.octaves.size(); ++b)
        EXPECT_NEAR(h.octaves[b], expected.octaves[b], 0.01f) << "octave " << b;
    if (std::getenv("DEVEZER_SOUND_DUMP")) {
        std::printf("{%.4ff, %.5ff, {", h.peak, h.rms);
        for (float o : h.octaves) std::printf("%.4ff, ", o);
        std::printf("}} %s\n", clip.Name().c_str());
    }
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

TEST_F(SoundFixture, EveryClipSoundsAsMade) {
    RuzuvodAudio* a = Make("A");
    RuzuvodAudio* b = Make("B");
    struct Expect {
        Cue cue;
        const char* name;
        int samples;
        Hearing heard;
    };
    // clang-format off: one clip a row; the level, then the share of each octave from the lowest
    const Expect table[] = {
        {Cue::Tap, "Tap", 3680, {0.2000f, 0.03422f, {0.0000f, 0.0001f, 0.0034f, 0.8048f, 0.0147f, 0.0350f, 0.0522f, 0.0897f}}},
        {Cue::Pour, "Falling water", 106880, {0.3930f, 0.09777f, {0.0010f, 0.0109f, 0.1127f, 0.1872f, 0.1158f, 0.1453f, 0.1865f, 0.2405f}}},
        {Cue::Water, "A running tap", 106880, {0.3460f, 0.09962f, {0.0011f, 0.0052f, 0.0214f, 0.1110f, 0.1172f, 0.1715f, 0.2380f, 0.3346f}}},
        {Cue::Cloth, "Cloth", 16640, {0.3400f, 0.06825f, {0.0008f, 0.0040f, 0.0325f, 0.1057f, 0.2388f, 0.2663f, 0.1914f, 0.1605f}}},
        {Cue::Page, "Page", 16640, {0.3400f, 0.07736f, {0.0003f, 0.0022f, 0.0250f, 0.0365f, 0.0916f, 0.1933f, 0.2930f, 0.3581f}}},
        {Cue::Step, "Step", 7520, {0.2000f, 0.02950f, {0.3619f, 0.1054f, 0.0837f, 0.1198f, 0.1331f, 0.0942f, 0.0592f, 0.0427f}}},
        {Cue::Lace, "Lace", 9318, {0.3400f, 0.06115f, {0.0006f, 0.0047f, 0.0214f, 0.0634f, 0.1560f, 0.2113f, 0.2378f, 0.3048f}}},
        {Cue::Door, "Door", 17920, {0.3400f, 0.04355f, {0.6006f, 0.0810f, 0.0252f, 0.0642f, 0.0730f, 0.0606f, 0.0498f, 0.0456f}}},
        {Cue::Complete, "Complete", 75200, {0.6500f, 0.10338f, {0.0000f, 0.1804f, 0.5812f, 0.2267f, 0.0117f, 0.0000f, 0.0000f, 0.0000f}}},
        {Cue::Heel, "Heel", 9664, {0.3190f, 0.05917f, {0.1267f, 0.4147f, 0.0315f, 0.0465f, 0.0690f, 0.1191f, 0.1020f, 0.0905f}}},
        {Cue::Brass, "Brass", 7968, {0.1720f, 0.02310f, {0.0000f, 0.0018f, 0.1265f, 0.0032f, 0.5490f, 0.2241f, 0.0491f, 0.0463f}}},
        {Cue::Wood, "Wood", 10752, {0.3190f, 0.04534f, {0.0045f, 0.6461f, 0.0809f, 0.0365f, 0.1156f, 0.0526f, 0.0373f, 0.0266f}}},
        {Cue::Slide, "Slide", 23872, {0.3400f, 0.07126f, {0.0161f, 0.0537f, 0.1195f, 0.1752f, 0.2260f, 0.1799f, 0.1325f, 0.0971f}}},
        {Cue::Rub, "Rub", 13440, {0.1760f, 0.04186f, {0.0002f, 0.0014f, 0.0115f, 0.0692f, 0.1835f, 0.2920f, 0.2394f, 0.2028f}}},
        {Cue::Retry, "Retry", 3680, {0.2000f, 0.03832f, {0.0000f, 0.0093f, 0.7806f, 0.0028f, 0.0188f, 0.0348f, 0.0590f, 0.0947f}}},
    };
    // clang-format on
    for (const Expect& e : table) {
        const AudioClip& clip = *a->Clip(e.cue);
        SCOPED_TRACE(e.name);
        EXPECT_EQ(clip.Name(), e.name);
        EXPECT_EQ(clip.Samples(), e.samples);
        EXPECT_EQ(clip.Frequency(), 32000);
        EXPECT_EQ(clip.Channels(), 1);
        ExpectHeard(clip, e.heard);
        const bool loop = e.cue == Cue::Pour || e.cue == Cue::Water;
        if (!loop) {
            EXPECT_EQ(clip.Data().front(), 0) << "faded in";
            EXPECT_EQ(clip.Data().back(), 0) << "faded out";
        }
        EXPECT_EQ(Hash(clip), Hash(*b->Clip(e.cue))) << "same seed, same samples";
    }
    const Hearing birds[] = {
        {0.1900f, 0.03959f, {0.0000f, 0.0000f, 0.0000f, 0.0000f, 0.0921f, 0.9034f, 0.0044f, 0.0000f}},
        {0.1900f, 0.04100f, {0.0000f, 0.0000f, 0.0000f, 0.0000f, 0.0058f, 0.9894f, 0.0048f, 0.0000f}},
        {0.1900f, 0.04162f, {0.0000f, 0.0000f, 0.0000f, 0.0000f, 0.0001f, 0.9951f, 0.0049f, 0.0000f}},
    };
    for (int p = 0; p < RuzuvodAudio::BirdCount; ++p) {
        SCOPED_TRACE("bird " + std::to_string(p));
        EXPECT_EQ(a->Bird(p)->Name(), "Courtyard bird " + std::to_string(p));
        EXPECT_EQ(a->Bird(p)->Samples(), 40000);
        ExpectHeard(*a->Bird(p), birds[p]);
        // The calls draw nothing, so they are the same whatever was drawn before them.
        EXPECT_EQ(Hash(*RuzuvodAudio::Birdsong(p)), Hash(*a->Bird(p)));
    }
    EXPECT_EQ(a->LeavesClip()->Name(), "Leaves");
    EXPECT_EQ(a->LeavesClip()->Samples(), 256000);
    ExpectHeard(
        *a->LeavesClip(),
        {0.3400f, 0.05480f, {0.1055f, 0.1361f, 0.2310f, 0.2199f, 0.1452f, 0.0826f, 0.0470f, 0.0328f}});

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

// The clips are made on a thread of their own while the game is built. Taken at the
// component's start, they leave the generator where synthesis left it, so the first cue plays
// at the pitch a serial creation gave it; a component destroyed before its clips were taken
// leaves no source behind and makes the next one's clips all the same.
TEST_F(SoundFixture, ClipsMadeAwayAreTakenAtStartAndThePitchesGoOnFromThem) {
    Random replay(RuzuvodAudio::Seed);
    for (int c = 0; c < RuzuvodAudio::CueCount; ++c) (void)RuzuvodAudio::Render(static_cast<Cue>(c), replay);
    (void)RuzuvodAudio::Leaves(replay);
    const float firstPitch = 0.94f + 0.12f * replay.Value();

    RuzuvodAudio* gone = Make("Gone");
    scene.Destroy(gone);
    scene.EndFrame();
    EXPECT_EQ(scene.Find("Revu outside"), nullptr);

    RuzuvodAudio* audio = Make();
    Frame(0.01f);  // the component starts: its clips are there, the leaves play
    AudioSource* air = audio->Air();
    EXPECT_TRUE(air->IsPlaying());
    ASSERT_NE(air->Clip(), nullptr);
    EXPECT_EQ(air->Clip()->Name(), "Leaves");
    audio->Play(Cue::Tap, 1);
    EXPECT_FLOAT_EQ(audio->Ui()->Pitch(), firstPitch);
    Random fresh(RuzuvodAudio::Seed);
    EXPECT_EQ(Hash(*RuzuvodAudio::Render(Cue::Tap, fresh)), Hash(*audio->Clip(Cue::Tap)));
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
