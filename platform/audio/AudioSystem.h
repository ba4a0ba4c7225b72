#pragma once
// The audio system: the DSP clock, the output rate and block length, the global pause, and the
// voices of every source mixed into one stereo output.
//
// The output is driven from outside. With a device (the SDL backend) the device thread calls
// Render and the DSP clock moves in blocks as the device asks for them. Without one (the null
// backend, tests, headless runs) the main thread calls Advance, so the clock and every voice
// move by exactly the number of samples asked for.
//
// Everything except Render belongs to the main thread.
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class AudioClip;
class AudioListener;
class AudioSource;
class Mixer;
struct ClipSamples;
struct MixCommand;

struct AudioSettings {
    int outputRate = 48000;  // output frames per second
    int bufferLength = 1024; // frames per mixed block
    int voices = 128;        // voices that can exist at once (playing clips and one-shots)
    int audibleVoices = 32;  // of those, how many are heard in one block (by priority)
};

class AudioSystem {
public:
    explicit AudioSystem(AudioSettings settings = {});
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    int OutputRate() const { return settings.outputRate; }
    // Frames per block the output is mixed in.
    int BufferLength() const { return settings.bufferLength; }
    // The DSP clock: output frames mixed since the system was made, and the same in seconds.
    std::int64_t DspSamples() const;
    double DspTime() const;
    // The global pause: every voice holds its place and the output is silent; the DSP clock
    // goes on.
    bool Paused() const;
    void SetPaused(bool paused);

    // The listener spatial sources are heard from: the most recently enabled active one, or
    // none (spatial sources are then heard as plain stereo at full volume).
    AudioListener* Listener() const;

    // Mixes `frames` stereo frames into out (2 × frames floats, interleaved). Called by the
    // device thread, or by Advance; never by two threads.
    void Render(float* out, int frames);
    // Main thread, without a device: mixes `frames` frames now, in blocks of BufferLength,
    // appending them to `out` when given.
    void Advance(int frames, std::vector<float>* out = nullptr);
    // Main thread, once a frame after the updates: follows moved sources and the listener,
    // frees the voices of finished one-shots and the samples no voice reads any more.
    void Refresh();

    // Set by the device backend while a device thread renders.
    void SetDeviceDriven(bool driven) { deviceDriven = driven; }
    bool DeviceDriven() const { return deviceDriven; }
    // Sound changes dropped because the device thread stopped taking them, and the moments the
    // frame gave it before dropping one (one each time the queue is found full).
    std::uint64_t DroppedCommands() const { return dropped; }
    std::uint64_t Waits() const { return waits; }
    // Voices in use (playing, scheduled, paused or not yet seen to finish).
    int VoicesInUse() const;

private:
    friend class AudioSource;
    friend class AudioListener;

    struct Slot {
        AudioSource* owner = nullptr;
        bool oneShot = false;
        float scale = 1;              // a one-shot's own gain
        int frequency = 1;            // of the clip it plays
        std::uint64_t issued = 0;     // serial of the last command sent to it
        bool predictedActive = false; // what it will report once that command is applied
        double predictedPosition = 0;
        std::shared_ptr<const ClipSamples> holding;  // the samples it plays
    };
    struct Retired {
        std::shared_ptr<const ClipSamples> samples;
        std::uint64_t after;  // freed once the mixer has applied this command
    };
    struct VoiceState {
        bool active = false;
        double position = 0;
    };

    // For sources and listeners.
    void Attach(AudioSource& source);
    void Detach(AudioSource& source);
    void Attach(AudioListener& listener);
    void Detach(AudioListener& listener);
    int Acquire(AudioSource& owner, bool oneShot, float scale);
    void Release(int slot);
    void Start(int slot, const AudioClip& clip, double position, std::int64_t startDsp, std::int64_t endDsp);
    void StopVoice(int slot);
    void Seek(int slot, double position);
    void SetEnd(int slot, std::int64_t endDsp);
    VoiceState Query(int slot) const;
    // Gains, step, loop, pause and priority of every voice of the source.
    void UpdateControls(const AudioSource& source);
    void WriteControls(int slot, const AudioSource& source, float left, float right);
    void Gains(const AudioSource& source, float& left, float& right) const;
    bool Issue(MixCommand& command);
    void Retire(std::shared_ptr<const ClipSamples>& samples);

    AudioSettings settings;
    std::unique_ptr<Mixer> mixer;
    std::vector<Slot> slots;
    std::vector<int> freeSlots;
    std::vector<Retired> retired;
    std::vector<AudioSource*> sources;
    std::vector<AudioListener*> listeners;
    std::vector<float> scratch;
    std::uint64_t serial = 0;
    bool deviceDriven = false;
    bool warnedFull = false;
    bool stalled = false;  // the last command found the queue full after a moment's wait
    std::uint64_t dropped = 0, waits = 0;
    bool warnedVoices = false;
};

// The audio system the running engine uses, from anywhere on the main thread. Without an
// engine a built-in system stands in, whose clock moves only when it is advanced.
class Audio {
public:
    static AudioSystem& Current();
    static void Use(AudioSystem* system);

    static double DspTime() { return Current().DspTime(); }
    static int OutputRate() { return Current().OutputRate(); }
    static int BufferLength() { return Current().BufferLength(); }
    static bool Paused() { return Current().Paused(); }
    static void SetPaused(bool paused) { Current().SetPaused(paused); }
};

}  // namespace platform
