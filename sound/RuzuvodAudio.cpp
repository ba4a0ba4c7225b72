// The sound component at play: creation and teardown, cues, footsteps, the water loop, the
// birds, the gains, muting and pausing. The clips are made in RuzuvodAudio_Synthesis.cpp.
#include "sound/RuzuvodAudio.h"

#include <algorithm>

#include "character/ApartmentFloor.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/math/MathUtil.h"

namespace devezer {

using platform::AudioSource;
using platform::Vector3;

namespace {
// Where the window object stands from the player object, in metres.
constexpr Vector3 windowOffset{3.8f, 2, 0.3f};
// Every source is heard in full up to 3 m and not at all from 17 m on.
constexpr float fullUntilM = 3;
constexpr float silentFromM = 17;
// The water loop stops once its loudness has faded below this.
constexpr float quietPressure = 0.002f;

// The thread that makes the clips while the game is built.
platform::JobSystem& SoundMakers() {
    static platform::JobSystem makers(1);
    return makers;
}
}  // namespace

AudioSource* RuzuvodAudio::MakeSource(platform::SceneObject& on, bool spatial) {
    AudioSource* s = on.AddComponent<AudioSource>();
    s->SetSpatialBlend(spatial ? 1.0f : 0.0f);
    s->SetMinDistance(fullUntilM);
    s->SetMaxDistance(silentFromM);
    return s;
}

void RuzuvodAudio::Awake() {
    // The order fixes the draws, and with them every noise-based clip.
    platform::SceneObject& self = Owner();
    foley = MakeSource(self, true);
    run = MakeSource(self, true);
    steps = MakeSource(self, true);
    ui = MakeSource(self, false);
    ending = MakeSource(self, false);
    platform::SceneObject* outside = GetScene().CreateObject("Revu outside");
    outside->GetTransform().SetPosition(GetTransform().Position() + windowOffset);
    window = outside;
    air = MakeSource(*outside, true);
    song = MakeSource(*outside, true);
    ApplyGains();

    // The synthesis draws from the generator as it stands now; playback draws go on from the
    // state it leaves.
    making = std::make_shared<Synthesis>();
    making->random = random;
    platform::JobSystem& jobs = SoundMakers();
    synthesis = jobs.Schedule([into = making] { Synthesise(*into); });
    jobs.Flush();
}

void RuzuvodAudio::Synthesise(Synthesis& into) {
    for (int c = 0; c < CueCount; ++c)
        into.clips[static_cast<std::size_t>(c)] = Render(static_cast<Cue>(c), into.random);
    for (int p = 0; p < BirdCount; ++p) into.birds[static_cast<std::size_t>(p)] = Birdsong(p);
    into.leaves = Leaves(into.random);
}

void RuzuvodAudio::Start() { Settle(); }

void RuzuvodAudio::Settle() const {
    if (making) const_cast<RuzuvodAudio&>(*this).TakeClips();
}

void RuzuvodAudio::TakeClips() {
    const std::shared_ptr<Synthesis> made = std::move(making);
    SoundMakers().Complete(synthesis);
    clips = made->clips;
    birds = made->birds;
    leaves = made->leaves;
    random = made->random;
    if (air) {
        air->SetClip(leaves);
        air->SetLoop(true);
        air->Play();
    }
}

void RuzuvodAudio::OnDestroy() {
    // Not waited for: the job holds what it makes, which goes with it.
    making.reset();
    for (auto& c : clips) c.reset();
    for (auto& b : birds) b.reset();
    leaves.reset();
    platform::Scene& scene = GetScene();
    if (window) scene.Destroy(window.Get());
    for (auto* s : {&foley, &run, &steps, &ui, &ending})
        if (*s) scene.Destroy(s->Get());
    window.Reset();
    foley.Reset();
    run.Reset();
    steps.Reset();
    ui.Reset();
    ending.Reset();
    air.Reset();
    song.Reset();
}

void RuzuvodAudio::ApplyGains() {
    const float on = muted ? 0.0f : 1.0f;
    if (ui) ui->SetVolume(effects * on);
    if (steps) steps->SetVolume(effects * on);
    if (foley) foley->SetVolume(effects * on);
    if (run) run->SetVolume(effects * pressure * on);
    if (ending) ending->SetVolume(music * on);
    if (song) song->SetVolume(ambience * on);
    if (air) air->SetVolume(ambience * on);
}

void RuzuvodAudio::SetMuted(bool value) {
    muted = value;
    ApplyGains();
}

AudioSource* RuzuvodAudio::SourceFor(Cue cue) const {
    switch (cue) {
        case Cue::Step: return steps.Get();
        case Cue::Tap:
        case Cue::Retry: return ui.Get();
        case Cue::Complete: return ending.Get();
        default: return foley.Get();
    }
}

void RuzuvodAudio::Play(Cue sound, float gain) {
    Settle();
    const int index = static_cast<int>(sound);
    if (muted || !IsActiveAndEnabled() || !Built() || index < 0 || index >= CueCount) return;
    AudioSource* source = SourceFor(sound);
    source->SetPitch(sound == Cue::Complete ? 1.0f : 0.94f + 0.12f * random.Value());
    source->PlayOneShot(clips[static_cast<std::size_t>(index)], gain);
}

bool RuzuvodAudio::OnTile(Vector3 p) { return ApartmentFloor::Tile(p); }

RuzuvodAudio::Footfall RuzuvodAudio::FootfallAt(Vector3 position, bool shoe, float weight, float r) {
    const bool rug = ApartmentFloor::Textile(position);
    const bool tile = OnTile(position);
    const float floorPitch = tile ? 1.083f : rug ? 0.88f : 1.0f;
    const float floorVolume = rug ? 0.47f : tile ? 1.12f : 0.88f;
    return {shoe ? Cue::Heel : Cue::Step, floorPitch * (0.901f + 0.195f * r),
            platform::Lerp(0.29f, 1.0f, platform::Clamp01(weight)) * floorVolume};
}

void RuzuvodAudio::Land(Vector3 position, bool shoe, float weight) {
    Settle();
    if (muted || suspended || !steps || !IsActiveAndEnabled()) return;
    const Footfall f = FootfallAt(position, shoe, weight, random.Value());
    steps->SetPitch(f.pitch);
    steps->PlayOneShot(clips[static_cast<std::size_t>(f.clip)], f.volume);
}

float RuzuvodAudio::WaterPitch(Flow flowing, float fullness) {
    switch (flowing) {
        case Flow::Fill: return 0.791f + 0.334f * fullness;
        case Flow::Basin: return 0.774f + 0.065f * fullness;
        case Flow::Cup: return 1.059f - 0.105f * fullness;
        case Flow::Tap: return 0.986f;
        default: return 1.0f;
    }
}

float RuzuvodAudio::FollowPressure(float current, float amount, float dt) {
    // Rises at 18 a second, falls at 9.6; never more than 0.9 in one frame, so a stalled
    // frame does not jump straight to full loudness or silence.
    const float rate = amount > current ? 18.0f : 9.6f;
    return platform::MoveTowards(current, amount, std::min(0.9f, std::max(0.0f, dt) * rate));
}

void RuzuvodAudio::Water(Flow flow, float amount, float fullness) {
    Settle();
    if (!run || suspended || !IsActiveAndEnabled()) return;
    if (flow != Flow::Quiet && flow != jet) {
        jet = flow;
        const Cue loop = flow == Flow::Cup || flow == Flow::Basin ? Cue::Pour : Cue::Water;
        run->SetClip(clips[static_cast<std::size_t>(loop)]);
        run->SetTime(0.05f + 1.41f * random.Value());
        run->SetLoop(true);
        run->Play();
    }
    pressure = FollowPressure(pressure, amount, platform::Time::UnscaledDelta());
    if (flow != Flow::Quiet || pressure > quietPressure) {
        run->SetPitch(WaterPitch(jet, fullness));
        run->SetVolume(muted ? 0.0f : effects * pressure);
    } else {
        run->Stop();
        jet = Flow::Quiet;
    }
}

void RuzuvodAudio::OnDisable() {
    // Nothing sets the water while the component is off, so its loop must not run on.
    if (run) run->Stop();
    jet = Flow::Quiet;
    pressure = 0;
}

void RuzuvodAudio::Update() {
    Settle();
    // The timer runs on while muted; a call that fell due then plays once sound returns.
    nextSong -= platform::Time::Delta();
    if (nextSong > 0 || muted || !song) return;
    bird = (bird + random.Range(1, 3)) % BirdCount;
    song->SetPitch(0.85f + 0.22f * random.Value());
    song->PlayOneShot(birds[static_cast<std::size_t>(bird)], 1);
    nextSong = 9 + 10 * random.Value();
}

void RuzuvodAudio::PauseAction(bool pause) {
    if (pause == suspended) return;
    suspended = pause;
    for (auto* s : {&steps, &foley, &run}) {
        if (!*s) continue;
        if (pause)
            (*s)->Pause();
        else
            (*s)->UnPause();
    }
}

}  // namespace devezer
