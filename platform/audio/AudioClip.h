#pragma once
// A sound held in memory as float samples, interleaved by channel. Clips are shared: a source
// keeps the clip it was given alive, and a voice that is still sounding keeps the samples it
// plays alive even when the clip is changed or released meanwhile.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

// The samples of a clip at one moment; never changed once a voice may read them.
struct ClipSamples {
    std::vector<float> data;
};

class AudioClip {
public:
    // A silent clip of `samples` frames per channel. Throws std::invalid_argument when samples
    // is below 1, channels outside 1..8 or the frequency outside 1..384000 Hz.
    static std::shared_ptr<AudioClip> Create(std::string name, int samples, int channels, int frequency);

    const std::string& Name() const { return name; }
    int Samples() const { return samples; }        // frames per channel
    int Channels() const { return channels; }
    int Frequency() const { return frequency; }     // frames per second
    float Length() const { return static_cast<float>(samples) / static_cast<float>(frequency); }

    // Copies interleaved samples in, starting at frame `offset`. False (and nothing copied)
    // when they do not fit or the count is not a whole number of frames. A voice already
    // playing the clip keeps the samples it started with.
    bool SetData(std::span<const float> interleaved, int offset = 0);
    // Copies interleaved samples out from frame `offset`; false when the span reaches past the end.
    bool GetData(std::span<float> interleaved, int offset = 0) const;
    std::span<const float> Data() const { return current->data; }

    // For the audio system: the samples voices read.
    std::shared_ptr<const ClipSamples> Store() const { return current; }

private:
    AudioClip(std::string name, int samples, int channels, int frequency);

    std::string name;
    int samples, channels, frequency;
    std::shared_ptr<ClipSamples> current;
};

}  // namespace platform
