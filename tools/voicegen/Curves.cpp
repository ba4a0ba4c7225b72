#include "tools/voicegen/Curves.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace voicegen {

namespace {

constexpr int windowSize = 1024;                 // samples: 46 ms at 22,050 Hz, two and a half frames wide
constexpr std::size_t largest = 2 * windowSize;  // the padded transform of the pitch
// The synthesised voice keeps most of its voiced energy below 800 Hz: the lips round when
// nearly all of it lies there (o, u) and widen when a good share lies higher (i, e).
constexpr float roundedFrom = 0.75f, wideBelow = 0.72f;

// Energy of a frame in the bands the channels read.
struct Frame {
    float level = 0;                            // 0 at -52 dBFS and below .. 1 at -12 dBFS and above
    float low = 0, mid = 0, high = 0, top = 0;  // < 800 Hz, < 2.5 kHz, < 5 kHz, above
    float pitch = 0;                            // Hz of the voiced sound, 0 when unvoiced
    float Total() const { return low + mid + high + top + 1e-12f; }
};

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255)); }

// Complex samples as two arrays, transformed in place.
struct Spectrum {
    std::vector<float> re, im;
    void Assign(std::size_t n) {
        re.assign(n, 0);
        im.assign(n, 0);
    }
};

// In-place radix-2 transform of a power-of-two length (written out in real arithmetic: the
// library's complex product guards against infinities at many times the cost).
void Transform(Spectrum& a) {
    const std::size_t n = a.re.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(a.re[i], a.re[j]);
            std::swap(a.im[i], a.im[j]);
        }
    }
    // The turns of the largest transform; a shorter one takes every (largest / n)-th.
    static const Spectrum turns = [] {
        Spectrum t;
        t.Assign(largest / 2);
        for (std::size_t k = 0; k < largest / 2; ++k) {
            const double angle = -2 * std::numbers::pi * static_cast<double>(k) / largest;
            t.re[k] = static_cast<float>(std::cos(angle));
            t.im[k] = static_cast<float>(std::sin(angle));
        }
        return t;
    }();
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::size_t stride = largest / len;
        for (std::size_t k = 0; k < len / 2; ++k) {
            const float wr = turns.re[k * stride], wi = turns.im[k * stride];
            for (std::size_t i = k; i < n; i += len) {
                const std::size_t j = i + len / 2;
                const float vr = a.re[j] * wr - a.im[j] * wi, vi = a.re[j] * wi + a.im[j] * wr;
                a.re[j] = a.re[i] - vr;
                a.im[j] = a.im[i] - vi;
                a.re[i] += vr;
                a.im[i] += vi;
            }
        }
    }
}

// The voiced pitch from the window's normalised autocorrelation, 70..300 Hz; 0 when no lag is
// clearly periodic. The autocorrelation is the inverse transform of the power spectrum of the
// window padded to twice its length.
float Pitch(const std::vector<float>& x, int rate, Spectrum& padded) {
    padded.Assign(2 * x.size());
    std::copy(x.begin(), x.end(), padded.re.begin());
    Transform(padded);
    for (std::size_t i = 0; i < padded.re.size(); ++i) {
        padded.re[i] = padded.re[i] * padded.re[i] + padded.im[i] * padded.im[i];
        padded.im[i] = 0;
    }
    Transform(padded);  // the power spectrum is real and even, so the forward transform inverts it
    const float energy = padded.re[0];
    if (energy <= 1e-6f) return 0;
    const int minLag = rate / 300, maxLag = rate / 70;
    float best = 0;
    int bestLag = 0;
    for (int lag = minLag; lag <= maxLag; ++lag) {
        const float r = padded.re[static_cast<std::size_t>(lag)] / energy;
        if (r > best) {
            best = r;
            bestLag = lag;
        }
    }
    return best > 0.45f ? static_cast<float>(rate) / static_cast<float>(bestLag) : 0;
}

// Scratch space of one measurement, reused from frame to frame.
struct Scratch {
    std::vector<float> window = std::vector<float>(windowSize);
    Spectrum bins, padded;
};

Frame Measure(std::span<const float> samples, int rate, double centre, Scratch& scratch) {
    std::vector<float>& window = scratch.window;
    Spectrum& bins = scratch.bins;
    bins.Assign(windowSize);
    const long start = std::lround(centre) - windowSize / 2;
    double power = 0, weight = 0;
    for (int i = 0; i < windowSize; ++i) {
        const long at = start + i;
        const float hann =
            0.5f - 0.5f * std::cos(2 * std::numbers::pi_v<float> * static_cast<float>(i) / windowSize);
        const float v =
            at >= 0 && at < static_cast<long>(samples.size()) ? samples[static_cast<std::size_t>(at)] : 0.0f;
        window[static_cast<std::size_t>(i)] = v * hann;
        bins.re[static_cast<std::size_t>(i)] = v * hann;
        power += static_cast<double>(v) * v * hann;
        weight += hann;
    }
    Frame f;
    const double rms = std::sqrt(power / weight);
    f.level = Clamp01(static_cast<float>((20 * std::log10(rms + 1e-9) + 52) / 40));
    Transform(bins);
    const float hzPerBin = static_cast<float>(rate) / windowSize;
    for (int k = 1; k < windowSize / 2; ++k) {
        const float hz = static_cast<float>(k) * hzPerBin;
        const float e = bins.re[static_cast<std::size_t>(k)] * bins.re[static_cast<std::size_t>(k)] +
                        bins.im[static_cast<std::size_t>(k)] * bins.im[static_cast<std::size_t>(k)];
        if (hz < 80) continue;
        (hz < 800 ? f.low : hz < 2500 ? f.mid : hz < 5000 ? f.high : f.top) += e;
    }
    if (f.level > 0.15f && (f.low + f.mid) / f.Total() > 0.6f) f.pitch = Pitch(window, rate, scratch.padded);
    return f;
}

}  // namespace

FaceCurves MeasureCurves(std::span<const float> samples, int rate, int poseRate) {
    const double seconds = static_cast<double>(samples.size()) / rate;
    FaceCurves c;
    c.frames = std::max(2, static_cast<int>(std::ceil(seconds * poseRate)) + 1);
    std::vector<Frame> frames(static_cast<std::size_t>(c.frames));
    Scratch scratch;
    for (int i = 0; i < c.frames; ++i)
        frames[static_cast<std::size_t>(i)] =
            Measure(samples, rate, static_cast<double>(i) * rate / poseRate, scratch);

    // Mouth: each channel from its frame, then the lips eased over three frames so they do not
    // flicker with the spectrum.
    std::vector<std::array<float, 6>> mouth(frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        const float total = f.Total(), voiced = f.low + f.mid + 1e-12f;
        // A closure lies between louder sound on both sides, unlike the rise and fall of a word.
        float before = 0, after = 0;
        for (std::size_t j = i >= 3 ? i - 3 : 0; j < i; ++j) before = std::max(before, frames[j].level);
        for (std::size_t j = i + 1; j <= std::min(i + 3, frames.size() - 1); ++j)
            after = std::max(after, frames[j].level);
        const float dip = std::min(before, after) - f.level;
        const float open = f.level * voiced / total;
        const float lowShare = f.low / voiced;
        mouth[i] = {open,
                    open > 0.05f ? Clamp01((lowShare - roundedFrom) * 5) * std::sqrt(f.level) : 0,
                    open > 0.05f ? Clamp01((wideBelow - lowShare) * 5) * std::sqrt(f.level) : 0,
                    f.level > 0.12f ? Clamp01(dip * 3) * lowShare : 0,
                    Clamp01(f.high / total * 3) * std::sqrt(f.level),
                    Clamp01(f.top / total * 4 - 0.15f) * std::sqrt(f.level)};
    }
    c.mouth.reserve(frames.size() * 6);
    for (std::size_t i = 0; i < frames.size(); ++i)
        for (std::size_t ch = 0; ch < 6; ++ch) {
            const std::size_t before = i > 0 ? i - 1 : i, after = std::min(i + 1, frames.size() - 1);
            const float v = ch < 3
                                ? 0.25f * mouth[before][ch] + 0.5f * mouth[i][ch] + 0.25f * mouth[after][ch]
                                : mouth[i][ch];
            c.mouth.push_back(Byte(v));
        }

    // Breathing.
    std::vector<float> pitches;
    for (const Frame& f : frames)
        if (f.pitch > 0) pitches.push_back(f.pitch);
    std::sort(pitches.begin(), pitches.end());
    const float median = pitches.empty() ? 0 : pitches[pitches.size() / 2];
    const float dt = 1.0f / static_cast<float>(poseRate);
    float chest = 0.62f, lift = 0, tone = 0.5f, quiet = 1;  // quiet: seconds since the voice was last heard
    c.breathing.reserve(frames.size() * 3);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        const bool speaking = f.level > 0.08f;
        if (speaking) {
            if (quiet >= 0.2f) {
                // A phrase begins: the brows lift with how strongly it opens.
                float opening = 0;
                for (std::size_t j = i; j < std::min(i + 9, frames.size()); ++j)
                    opening = std::max(opening, frames[j].level);
                lift = std::max(lift, 0.3f + 0.4f * opening);
            }
            quiet = 0;
            chest -= 0.06f * dt * (0.5f + f.level);
        } else {
            quiet += dt;
            if (quiet >= 0.12f) chest += (0.72f - chest) * (1 - std::exp(-dt / 0.35f));
        }
        chest = std::clamp(chest, 0.15f, 0.8f);
        lift *= std::exp(-dt / 0.6f);
        const float pitchGoal = f.pitch > 0 && median > 0
                                    ? 0.5f + std::clamp((f.pitch - median) / median * 2, -0.5f, 0.5f)
                                    : 0.5f;
        tone += (pitchGoal - tone) * (f.pitch > 0 ? 0.6f : 1 - std::exp(-dt / 0.25f));
        c.breathing.push_back(Byte(chest));
        c.breathing.push_back(Byte(lift));
        c.breathing.push_back(Byte(tone));
    }
    return c;
}

}  // namespace voicegen
