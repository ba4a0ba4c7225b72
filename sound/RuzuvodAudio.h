#pragma once
// The sound component: every effect, the room ambience and the running-water loop, all made
// from sines and filtered noise when the component is created (32,000 samples a second, one
// channel) and played through seven sources that exist from then on. The clips are made on a
// worker thread while the rest of the game is built; they are taken when first needed (at the
// latest when the component starts, before its first update), so nothing is heard or played
// before they are all there.
//
// The controller adds it to its own object at creation and asks it for one-shot cues (Play),
// for the water of the running action every frame (Water), and mutes it or pauses the action
// sounds; the interface asks it for taps; the walking character reports its footfalls (Land).
// Birds outside the window and rustling leaves play by themselves. The recorded prayer voice
// does not go through it.
//
// Every random value, in synthesis and in playback, comes from one generator seeded with 317,
// drawn in a fixed order, so the clips are the same on every run.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/io/Jobs.h"
#include "platform/math/Random.h"
#include "platform/math/Vector.h"

namespace platform {
class AudioClip;
}  // namespace platform

namespace devezer {

class RuzuvodAudio : public platform::Component {
public:
    // One-shot cues; the value indexes the clip table.
    enum class Cue : int {
        Tap = 0,
        Pour = 1,
        Water = 2,
        Cloth = 3,
        Page = 4,
        Step = 5,
        Lace = 6,
        Door = 7,
        Complete = 8,
        Heel = 9,
        Brass = 10,
        Wood = 11,
        Slide = 12,
        Rub = 13,
        Retry = 14,
    };
    static constexpr int CueCount = 15;

    // The running-water loop.
    enum class Flow : int {
        Quiet = 0,
        Cup = 1,    // pouring from the cup
        Basin = 2,  // emptying the basin
        Tap = 3,    // the tap running
        Fill = 4,   // filling the cup at the tap
    };

    static constexpr int Rate = 32000;             // samples per second of every clip
    static constexpr float Tau = 6.2831854820251465f;
    static constexpr int Seed = 317;
    static constexpr int BirdCount = 3;

    // Builds the sources and the window object and starts synthesising every clip.
    void Awake() override;
    // Takes the clips (waiting for them if they are still being made) and starts the leaves.
    void Start() override;
    // The bird calls.
    void Update() override;
    // Releases the clips, the window object and the sources.
    void OnDestroy() override;
    // Stops the running-water loop.
    void OnDisable() override;

    // Plays the cue's clip once at gain (1 = full) on its source, at a slightly random pitch
    // (the completion chord always at pitch 1). Nothing while muted, while the component is not
    // active and enabled, or before the sources exist.
    virtual void Play(Cue sound, float gain);
    // Sets the running-water loop for this frame: a new flow starts its loop; amount is its
    // loudness (up to about 1.13) and fullness its progress 0..1 through the flow's window.
    // Quiet with amount 0 fades it out and stops it. Nothing while the action sounds are paused
    // or the component is not active and enabled.
    virtual void Water(Flow flow, float amount, float fullness);
    // One footstep at a world point, by the floor under it: softer and lower on a rug, brighter
    // and louder on the bathroom tiles; the heel clip with shoes, the bare step without.
    // weight 0..1 is how firmly the foot lands. Nothing while muted or paused.
    virtual void Land(platform::Vector3 position, bool shoe, float weight);
    // Mutes or unmutes every synthesised sound at once (cues, ambience, water).
    bool Muted() const { return muted; }
    virtual void SetMuted(bool value);
    // Pauses or resumes the sounds of the running action (cues, footsteps, water).
    virtual void PauseAction(bool pause);
    bool ActionPaused() const { return suspended; }

    // State read by tests and tools; the clips' accessors take the clips first.
    const std::shared_ptr<platform::AudioClip>& Clip(Cue cue) const {
        Settle();
        return clips[static_cast<std::size_t>(cue)];
    }
    const std::shared_ptr<platform::AudioClip>& Bird(int p) const {
        Settle();
        return birds[static_cast<std::size_t>(p)];
    }
    const std::shared_ptr<platform::AudioClip>& LeavesClip() const {
        Settle();
        return leaves;
    }
    Flow Jet() const { return jet; }
    float Pressure() const { return pressure; }
    float NextSong() const { return nextSong; }
    int LastBird() const { return bird; }
    platform::AudioSource* Foley() const { return foley.Get(); }
    platform::AudioSource* Run() const { return run.Get(); }
    platform::AudioSource* Steps() const { return steps.Get(); }
    platform::AudioSource* Ui() const { return ui.Get(); }
    platform::AudioSource* Ending() const { return ending.Get(); }
    platform::AudioSource* Air() const {
        Settle();
        return air.Get();
    }
    platform::AudioSource* Song() const { return song.Get(); }
    platform::SceneObject* Window() const { return window.Get(); }
    // The source a cue plays on.
    platform::AudioSource* SourceFor(Cue cue) const;

    // What one footfall sounds like, for a draw r of the generator.
    struct Footfall {
        Cue clip;
        float pitch;
        float volume;  // the one-shot's gain
    };
    static Footfall FootfallAt(platform::Vector3 position, bool shoe, float weight, float r);
    // The bathroom floor, where footsteps are brightened.
    static bool OnTile(platform::Vector3 position);
    // The pitch of the water loop for the flow that plays and its fullness.
    static float WaterPitch(Flow jet, float fullness);
    // How the water loop's loudness follows the asked amount over one frame of dt seconds.
    static float FollowPressure(float pressure, float amount, float dt);

    // The synthesis, in the order of creation. Buffers are zeroed float samples at Rate.
    using Buffer = std::vector<float>;
    static Buffer Samples(float seconds);
    static void Ring(Buffer& buffer, float start, float length, float hz, float bend, float gain);
    static void Rustle(Buffer& buffer, platform::Random& random, float start, float length, float attack,
                       float gain, float fast, float slow);
    static std::shared_ptr<platform::AudioClip> Finish(const std::string& name, Buffer& buffer, float peak, bool loop);
    // The clip of a cue (Pour and Water through WaterSound).
    static std::shared_ptr<platform::AudioClip> Render(Cue cue, platform::Random& random);
    static std::shared_ptr<platform::AudioClip> WaterSound(bool tap, platform::Random& random);
    // The parts of WaterSound: the 3.504 s of water as synthesised, and the 3.34 s loop made
    // from it by cross-fading what lies past the loop into its head.
    static Buffer WaterBed(bool tap, platform::Random& random);
    static Buffer SeamlessLoop(const Buffer& bed);
    static constexpr int WaterLoopLength = 106880;  // 3.34 s
    static constexpr int WaterSeamLength = 5248;    // 0.164 s
    static std::shared_ptr<platform::AudioClip> Birdsong(int p);
    static std::shared_ptr<platform::AudioClip> Leaves(platform::Random& random);
    static const char* CueName(Cue cue);

protected:
    bool muted = false;
    bool suspended = false;
    Flow jet = Flow::Quiet;  // the flow whose loop is playing

private:
    platform::AudioSource* MakeSource(platform::SceneObject& on, bool spatial);
    void ApplyGains();
    bool Built() const { return foley && run && steps && ui && ending; }
    // Every clip as synthesised from the generator's state at creation, and that state after
    // the last draw of synthesis.
    struct Synthesis {
        std::array<std::shared_ptr<platform::AudioClip>, CueCount> clips;
        std::array<std::shared_ptr<platform::AudioClip>, BirdCount> birds;
        std::shared_ptr<platform::AudioClip> leaves;
        platform::Random random;
    };
    static void Synthesise(Synthesis& into);
    // Takes the synthesised clips once they are made (waiting for them), and starts the
    // leaves; nothing once taken. A failure of synthesis is thrown here.
    void Settle() const;
    void TakeClips();

    float effects = 0.45f;    // volume of the effect sources
    float music = 0.34f;      // volume of the completion chord
    float ambience = 0.085f;  // volume of birds and leaves
    platform::Random random{Seed};
    std::array<std::shared_ptr<platform::AudioClip>, CueCount> clips;
    std::array<std::shared_ptr<platform::AudioClip>, BirdCount> birds;
    std::shared_ptr<platform::AudioClip> leaves;
    platform::Handle<platform::AudioSource> foley, run, steps, ui, ending, air, song;
    platform::Handle<platform::SceneObject> window;
    float nextSong = 1.7f;  // seconds to the next bird call
    int bird = 0;           // the last bird played
    float pressure = 0;     // smoothed loudness of the water loop, 0..~1
    std::shared_ptr<Synthesis> making;  // the clips being made, until taken
    platform::JobHandle synthesis;
};

}  // namespace devezer
