#pragma once
// The mixer behind the audio system: a fixed table of voices mixed into interleaved stereo
// float blocks. The main thread talks to it through a single-producer, single-consumer command
// queue (start, stop, seek, scheduled end) and through per-voice atomics for the values that
// change continuously (gains, playback step, loop, pause, priority); the mixing thread answers
// through per-voice reports (position, whether the voice is still active, the last command it
// applied). Rendering takes no lock and allocates nothing, so it may run on a device thread.
//
// Used by AudioSystem; game code never sees it.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

enum class MixCommandKind : std::uint8_t { Start, Stop, Seek, SetEnd };

struct MixCommand {
    MixCommandKind kind = MixCommandKind::Stop;
    int slot = 0;
    std::uint64_t serial = 0;        // increases with every command sent
    const float* data = nullptr;     // Start: interleaved samples, kept alive by the sender
    int frames = 0;                  // Start: samples per channel
    int channels = 1;                // Start
    double position = 0;             // Start, Seek: frames into the clip
    std::int64_t startDsp = -1;      // Start: output sample to begin at; -1 at once
    std::int64_t endDsp = INT64_MAX; // Start, SetEnd: output sample to stop at (exclusive)
};

// Values the main thread changes at any time; the mixer reads them once per block.
struct VoiceControl {
    std::atomic<float> gainLeft{0};
    std::atomic<float> gainRight{0};
    std::atomic<double> step{1};     // clip frames per output frame (pitch and rate together)
    std::atomic<bool> loop{false};
    std::atomic<bool> paused{false};
    std::atomic<int> priority{128};  // 0 most important
};

// What the mixer tells the main thread about one voice.
struct VoiceReport {
    std::atomic<std::uint64_t> applied{0};  // serial of the last command applied to this voice
    std::atomic<double> position{0};        // frames into the clip
    std::atomic<bool> active{false};        // waiting for its start or sounding
};

class Mixer {
public:
    static_assert(std::atomic<double>::is_always_lock_free, "the mixer needs lock-free doubles");
    static_assert(std::atomic<std::int64_t>::is_always_lock_free, "the mixer needs lock-free counters");

    // rate: output frames per second; voices: size of the voice table; audible: how many of
    // the active voices are heard in one block (the most important by priority; the others
    // keep time silently).
    Mixer(int rate, int voices, int audible, int queueCapacity = 4096);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int Rate() const { return rate; }
    int VoiceCount() const { return voiceCount; }

    // Main thread. False when the queue is full (nothing is sent then).
    bool Send(const MixCommand& command);
    VoiceControl& Control(int slot) { return voices[slot].control; }
    const VoiceReport& Report(int slot) const { return voices[slot].report; }
    // Output frames rendered so far: the DSP clock.
    std::int64_t Rendered() const { return rendered.load(std::memory_order_acquire); }
    // Serial of the last command the mixer applied (any voice).
    std::uint64_t Applied() const { return applied.load(std::memory_order_acquire); }
    void SetPaused(bool value) { paused.store(value, std::memory_order_relaxed); }
    bool Paused() const { return paused.load(std::memory_order_relaxed); }

    // Mixing thread (or the main thread when no device runs). Applies waiting commands without
    // rendering; Render does this first.
    void ApplyCommands();
    // Renders `frames` interleaved stereo frames into out (2 × frames floats), advancing the
    // DSP clock by frames.
    void Render(float* out, int frames);

private:
    struct Voice {
        VoiceControl control;
        VoiceReport report;
        // Owned by the mixing thread.
        const float* data = nullptr;
        int frames = 0;
        int channels = 1;
        double position = 0;
        std::int64_t startDsp = 0;
        std::int64_t endDsp = INT64_MAX;
        float currentLeft = 0, currentRight = 0;
        bool active = false;
        bool waiting = false;
        bool fresh = false;  // no block mixed yet: take the gains without a ramp
    };

    void Apply(const MixCommand& c, std::int64_t now);
    void ChooseAudible();
    void MixVoice(Voice& v, float* out, int frames, std::int64_t blockStart, bool audible);
    static void Finish(Voice& v);

    int rate;
    int audible;
    int voiceCount;
    std::unique_ptr<Voice[]> voices;
    std::vector<int> order;          // scratch for choosing the audible voices
    std::vector<std::uint8_t> heard; // per voice, this block

    std::vector<MixCommand> queue;   // ring buffer, capacity a power of two
    std::size_t mask;
    alignas(64) std::atomic<std::size_t> head{0};  // next to read (mixer)
    alignas(64) std::atomic<std::size_t> tail{0};  // next to write (main thread)

    std::atomic<std::int64_t> rendered{0};
    std::atomic<std::uint64_t> applied{0};
    std::atomic<bool> paused{false};
};

}  // namespace platform
