// The clips of the sound component, made from code:
//   Samples, Ring, Rustle, Finish  the building blocks: buffers, decaying tones, noise bursts
//   Render                         the recipe of every one-shot cue
//   WaterSound                     the two running-water loops
//   Birdsong                       the three bird calls
//   Leaves                         the rustling leaves outside the window
// Arithmetic is single precision throughout, as the recipes are written; the generator is
// drawn exactly where the recipes draw, and nowhere else.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/audio/AudioClip.h"
#include "sound/RuzuvodAudio.h"

namespace devezer {

using platform::AudioClip;
using platform::Random;

namespace {
constexpr float rate = static_cast<float>(RuzuvodAudio::Rate);
constexpr float pi = std::numbers::pi_v<float>;
// Ramps at the start of a tone and at both ends of a clip, against clicks.
constexpr float clickRamp = 160;

int SampleIndex(float seconds) { return static_cast<int>(seconds * rate); }

// The notes of the completion chord, a G major spread over two octaves.
constexpr float chord[] = {196, 293.66f, 392, 493.88f, 587.33f};
}  // namespace

const char* RuzuvodAudio::CueName(Cue cue) {
    static const char* const names[CueCount] = {"Tap",  "Falling water", "A running tap", "Cloth", "Page",
                                                "Step", "Lace",          "Door",          "Complete", "Heel",
                                                "Brass", "Wood",         "Slide",         "Rub",  "Retry"};
    const int i = static_cast<int>(cue);
    return i >= 0 && i < CueCount ? names[i] : "";
}

RuzuvodAudio::Buffer RuzuvodAudio::Samples(float seconds) {
    return Buffer(static_cast<std::size_t>(std::max(0.0f, std::nearbyint(seconds * rate))), 0.0f);
}

void RuzuvodAudio::Ring(Buffer& buffer, float start, float length, float hz, float bend, float gain) {
    const int i0 = SampleIndex(start);
    const int n = std::min(static_cast<int>(buffer.size()) - i0, SampleIndex(length));
    if (i0 < 0 || n <= 0) return;
    float phase = 0;
    for (int i = 0; i < n; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(n);
        phase += (hz + bend * u) * Tau / rate;  // advanced before the sample
        const float fade = (1 - u) * (1 - u);
        buffer[static_cast<std::size_t>(i0 + i)] += fade * std::min(1.0f, static_cast<float>(i) / clickRamp) * gain * std::sin(phase);
    }
}

void RuzuvodAudio::Rustle(Buffer& buffer, Random& random, float start, float length, float attack, float gain,
                          float fast, float slow) {
    const int i0 = SampleIndex(start);
    const int n = std::min(static_cast<int>(buffer.size()) - i0, SampleIndex(length));
    if (i0 < 0 || n <= 0) return;
    // The difference of a fast and a slow one-pole low-pass is a band of noise; it rises over
    // `attack` and falls over the rest.
    const float rise = attack * rate;
    const float fall = (length - attack) * rate;
    float a = 0, b = 0;
    for (int i = 0; i < n; ++i) {
        const float w = 2 * random.Value() - 1;
        a += (w - a) * fast;
        b += (w - b) * slow;
        const float out = fall > 0 ? std::min(1.0f, static_cast<float>(n - i) / fall) : 1.0f;
        const float in = rise > 0 ? std::min(1.0f, static_cast<float>(i) / rise) : 1.0f;
        buffer[static_cast<std::size_t>(i0 + i)] += out * (a - b) * gain * in;
    }
}

std::shared_ptr<AudioClip> RuzuvodAudio::Finish(const std::string& name, Buffer& buffer, float peak, bool loop) {
    const int n = static_cast<int>(buffer.size());
    float m = 0.001f;
    for (float x : buffer) m = std::max(m, std::abs(x));
    const float scale = peak / m;
    for (int i = 0; i < n; ++i) {
        float& x = buffer[static_cast<std::size_t>(i)];
        x *= scale;
        if (!loop) x *= std::min(1.0f, static_cast<float>(std::min(i, n - 1 - i)) / clickRamp);
    }
    auto clip = AudioClip::Create(name, std::max(n, 1), 1, Rate);
    if (n > 0) clip->SetData(buffer);
    return clip;
}

std::shared_ptr<AudioClip> RuzuvodAudio::Render(Cue cue, Random& random) {
    Buffer b;
    float peak = 0.34f;
    switch (cue) {
        case Cue::Pour: return WaterSound(false, random);
        case Cue::Water: return WaterSound(true, random);
        case Cue::Tap:
        case Cue::Retry:
            b = Samples(0.115f);
            Rustle(b, random, 0, 0.025f, 0.005f, 0.26f, 0.71f, 0.21f);
            Ring(b, 0, 0.11f, cue == Cue::Tap ? 587.0f : 294.0f, -45, 0.14f);
            peak = 0.2f;
            break;
        case Cue::Cloth:
            b = Samples(0.52f);
            Rustle(b, random, 0, 0.31f, 0.19f, 0.65f, 0.34f, 0.13f);
            Rustle(b, random, 0.19f, 0.32f, 0.05f, 0.52f, 0.26f, 0.08f);
            break;
        case Cue::Page:
            b = Samples(0.52f);
            Rustle(b, random, 0, 0.31f, 0.19f, 0.65f, 0.78f, 0.13f);
            Rustle(b, random, 0.19f, 0.32f, 0.05f, 0.52f, 0.6f, 0.08f);
            Ring(b, 0.28f, 0.083f, 340, -180, 0.14f);
            break;
        case Cue::Lace: {
            // The cloth rustle squeezed to 56 % of its length, with a short pull at the end.
            constexpr float squeeze = 0.56f;
            b = Samples(0.52f * squeeze);
            Rustle(b, random, 0, 0.31f * squeeze, 0.19f * squeeze, 0.65f, 0.34f, 0.13f);
            Rustle(b, random, 0.19f * squeeze, 0.32f * squeeze, 0.05f, 0.52f, 0.26f, 0.08f);
            Rustle(b, random, 0.176f, 0.073f, 0.012f, 0.52f, 0.84f, 0.36f);
            break;
        }
        case Cue::Step:
            b = Samples(0.235f);
            Rustle(b, random, 0, 0.105f, 0.009f, 1.4f, 0.16f, 0.02f);
            Ring(b, 0.004f, 0.17f, 118, -36, 0.26f);
            Ring(b, 0.008f, 0.12f, 233, -17, 0.065f);
            Rustle(b, random, 0.059f, 0.16f, 0.027f, 0.42f, 0.28f, 0.06f);
            peak = 0.2f;
            break;
        case Cue::Door:
            b = Samples(0.56f);
            Rustle(b, random, 0, 0.085f, 0.01f, 0.5f, 0.7f, 0.28f);
            Ring(b, 0, 0.13f, 668, -22, 0.14f);
            Rustle(b, random, 0.265f, 0.13f, 0.008f, 1.45f, 0.24f, 0.04f);
            Ring(b, 0.27f, 0.28f, 91, -16, 0.49f);
            Ring(b, 0.28f, 0.17f, 183, -5, 0.23f);
            break;
        case Cue::Complete:
            b = Samples(2.35f);
            for (int k = 0; k < 5; ++k) {
                const float f = chord[k];
                const float o = 0.135f * static_cast<float>(k);
                Ring(b, o, 1.8f, f, -0.32f, 0.42f);
                Ring(b, o, 0.86f, 2.002f * f, 0, 0.14f);
                Ring(b, o, 0.32f, 3.005f * f, 0, 0.07f);
                Ring(b, o + 0.075f, 1.4f, 0.999f * f, -0.3f, 0.085f);
            }
            peak = 0.65f;
            break;
        case Cue::Heel:
            b = Samples(0.302f);
            Rustle(b, random, 0, 0.123f, 0.005f, 0.89f, 0.48f, 0.052f);
            Ring(b, 0.002f, 0.174f, 146, -27, 0.496f);
            Ring(b, 0.004f, 0.105f, 437, -22, 0.14f);
            Rustle(b, random, 0.067f, 0.161f, 0.014f, 0.81f, 0.43f, 0.114f);
            Ring(b, 0.072f, 0.153f, 112, -23, 0.295f);
            peak = 0.319f;
            break;
        case Cue::Brass:
            b = Samples(0.249f);
            Rustle(b, random, 0, 0.063f, 0.003f, 0.39f, 0.6f, 0.29f);
            Ring(b, 0, 0.217f, 1122, 1, 0.144f);
            Ring(b, 0.002f, 0.14f, 2041, -3, 0.098f);
            Ring(b, 0.012f, 0.097f, 2954, -2, 0.058f);
            Ring(b, 0, 0.074f, 304, -63, 0.134f);
            peak = 0.172f;
            break;
        case Cue::Wood:
            b = Samples(0.336f);
            Rustle(b, random, 0, 0.116f, 0.007f, 0.78f, 0.29f, 0.09f);
            Ring(b, 0, 0.14f, 178, -14, 0.385f);
            Ring(b, 0.009f, 0.099f, 491, -15, 0.169f);
            Ring(b, 0.02f, 0.312f, 1217, -3, 0.084f);
            peak = 0.319f;
            break;
        case Cue::Slide:
            b = Samples(0.746f);
            Rustle(b, random, 0, 0.698f, 0.46f, 0.676f, 0.176f, 0.019f);
            Rustle(b, random, 0.045f, 0.562f, 0.219f, 0.516f, 0.32f, 0.088f);
            Ring(b, 0.13f, 0.401f, 174, 47, 0.022f);
            Ring(b, 0.156f, 0.292f, 548, 107, 0.017f);
            break;
        case Cue::Rub:
            b = Samples(0.42f);
            Rustle(b, random, 0, 0.193f, 0.088f, 0.537f, 0.37f, 0.167f);
            Rustle(b, random, 0.169f, 0.222f, 0.094f, 0.482f, 0.4f, 0.173f);
            // Sixteen tiny squeaks of skin on skin, 24 ms apart.
            for (float s = 0.014f; s < 0.38f; s += 0.024f) Ring(b, s, 0.018f, 1136 + 1327 * random.Value(), 462, 0.019f);
            peak = 0.176f;
            break;
    }
    return Finish(CueName(cue), b, peak, false);
}

std::shared_ptr<AudioClip> RuzuvodAudio::WaterSound(bool tap, Random& random) {
    Buffer loop = SeamlessLoop(WaterBed(tap, random));
    return Finish(tap ? "A running tap" : "Falling water", loop, tap ? 0.346f : 0.393f, true);
}

RuzuvodAudio::Buffer RuzuvodAudio::WaterBed(bool tap, Random& random) {
    constexpr float span = 3.504f;  // of which the loop keeps the first 3.34 s
    Buffer b = Samples(span);

    // The bed: a band of noise swelling slowly, the tap's brighter.
    const float c = tap ? 0.171f : 0.114f;
    float h0 = 0, h1 = 0, h2 = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float w = 2 * random.Value() - 1;
        h0 += (w - h0) * 0.84f;
        h1 += (w - h1) * 0.209f;
        h2 += (w - h2) * 0.059f;
        const float t = static_cast<float>(i) / rate;
        b[i] = (0.65f + 0.046f * std::sin(53 * t) + 0.093f * std::cos(13 * t)) * (c * (h0 - h1) + 0.33f * (h1 - h2));
    }

    // Droplets: dense, short, rising pings, smaller drops higher and quieter.
    const float low = tap ? 746.0f : 510.0f;
    float s = 0;
    do {
        const float r1 = random.Value(), r2 = random.Value(), r3 = random.Value();
        const float hz = low + (4128 - low) * r1;
        const float length = (13 / hz + 0.0053f) * (0.51f + 0.61f * r2);
        const float gain = std::pow(780 / hz, 0.41f) * (0.008f + 0.084f * r3);
        const float r4 = random.Value();
        Ring(b, s, length, hz, hz * (0.14f + 0.536f * r4), gain);
        s += 0.00086f + 0.00344f * random.Value();
    } while (s < span);

    // Bubbles: fewer, lower, each with a splash of noise.
    const float base = tap ? 472.0f : 238.0f, width = tap ? 412.0f : 506.0f, loud = tap ? 0.048f : 0.116f;
    s = 0;
    while (s < span) {
        const float r1 = random.Value(), r2 = random.Value(), r3 = random.Value(), r4 = random.Value();
        const float hz = base + width * r1;
        Ring(b, s, 0.025f + 0.063f * r2, hz, hz * (0.193f + 0.447f * r3), loud * r4 + 0.024f);
        const float r5 = random.Value();
        Rustle(b, random, s, 0.078f, 0.013f, 0.057f + 0.146f * r5, 0.61f, 0.24f);
        s += 0.021f + 0.052f * random.Value();
    }

    return b;
}

RuzuvodAudio::Buffer RuzuvodAudio::SeamlessLoop(const Buffer& b) {
    // The tail past the loop fades out over the head as the head fades in (a quarter wave
    // each), so the last sample of the loop runs on into its first as it did in the bed.
    if (b.size() < static_cast<std::size_t>(WaterLoopLength + WaterSeamLength)) return b;
    Buffer loop(b.begin(), b.begin() + WaterLoopLength);
    for (int i = 0; i < WaterSeamLength; ++i) {
        const float q = pi / 2 * static_cast<float>(i) / WaterSeamLength;
        loop[static_cast<std::size_t>(i)] = std::cos(q) * b[static_cast<std::size_t>(WaterLoopLength + i)] +
                                             std::sin(q) * b[static_cast<std::size_t>(i)];
    }
    return loop;
}

std::shared_ptr<AudioClip> RuzuvodAudio::Birdsong(int p) {
    Buffer b = Samples(1.25f);
    const float x = 1740 + 185 * static_cast<float>(p);
    // A whistle swells and fades (sin² of its course) while its pitch glides, bulges and trills.
    auto whistle = [&](float start, float length, float hz, float bend, float gain) {
        const int i0 = SampleIndex(start);
        const int n = SampleIndex(length);
        if (n <= 0) return;
        float phase = 0;
        for (int i = 0; i < n && i0 + i < static_cast<int>(b.size()); ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(n);
            const float swell = std::sin(pi * u);
            const float f = hz + bend * u + 145 * swell + 47 * std::sin(static_cast<float>(p + 2) * Tau * u);
            phase += f * Tau / rate;
            b[static_cast<std::size_t>(i0 + i)] += swell * swell * gain * (std::sin(phase) + 0.07f * std::sin(2 * phase));
        }
    };
    whistle(0, 0.14f, x, 660, 0.36f);
    whistle(0.17f, 0.21f, x + 590, -740, 0.62f);
    for (int i = 0; i <= p; ++i)
        whistle(0.61f + 0.18f * static_cast<float>(i), 0.12f, x + 120, 440, 0.34f - 0.08f * static_cast<float>(i));
    return Finish("Courtyard bird " + std::to_string(p), b, 0.19f, false);
}

std::shared_ptr<AudioClip> RuzuvodAudio::Leaves(Random& random) {
    Buffer b = Samples(8);
    Rustle(b, random, 0, 8, 0.45f, 5, 0.09f, 0.008f);
    Rustle(b, random, 1, 3.8f, 1.9f, 0.23f, 0.3f, 0.12f);
    Rustle(b, random, 4.5f, 3.2f, 1.1f, 0.17f, 0.38f, 0.08f);
    return Finish("Leaves", b, 0.34f, false);
}

}  // namespace devezer
