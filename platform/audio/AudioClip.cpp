#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int samples, int channels, int frequency) {
    if (samples < 1) throw std::invalid_argument("An audio clip needs at least one sample");
    if (channels < 1 || channels > 8) throw std::invalid_argument("An audio clip has 1 to 8 channels");
    if (frequency < 1 || frequency > 384000) throw std::invalid_argument("Audio clip frequency out of range");
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), samples, channels, frequency));
}

AudioClip::AudioClip(std::string n, int s, int c, int f) : name(std::move(n)), samples(s), channels(c), frequency(f) {
    auto store = std::make_shared<ClipSamples>();
    store->data.assign(static_cast<std::size_t>(s) * static_cast<std::size_t>(c), 0.0f);
    current = std::move(store);
}

bool AudioClip::SetData(std::span<const float> in, int offset) {
    const std::size_t total = current->data.size();
    if (offset < 0 || in.size() % static_cast<std::size_t>(channels) != 0) return false;
    const std::size_t first = static_cast<std::size_t>(offset) * static_cast<std::size_t>(channels);
    if (first > total || in.size() > total - first) return false;
    // Only the clip holds the store when no voice plays it; then it may be written in place.
    if (current.use_count() == 1) {
        std::copy(in.begin(), in.end(), current->data.begin() + static_cast<std::ptrdiff_t>(first));
        return true;
    }
    auto fresh = std::make_shared<ClipSamples>(*current);
    std::copy(in.begin(), in.end(), fresh->data.begin() + static_cast<std::ptrdiff_t>(first));
    current = std::move(fresh);
    return true;
}

bool AudioClip::GetData(std::span<float> out, int offset) const {
    const std::size_t total = current->data.size();
    if (offset < 0) return false;
    const std::size_t first = static_cast<std::size_t>(offset) * static_cast<std::size_t>(channels);
    if (first > total || out.size() > total - first) return false;
    std::copy_n(current->data.begin() + static_cast<std::ptrdiff_t>(first), out.size(), out.begin());
    return true;
}

}  // namespace platform
