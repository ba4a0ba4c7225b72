// The face that follows the voice: the lips and consonants sampled from the mouth curve at the
// voice clock, the breathing from the breathing curve, the head's phrasing while the thanks
// prayer is said, the small vocal nod, and the expression of each stage.
#include <algorithm>
#include <array>
#include <cmath>

#include "controller/RuzuvodPlayer.h"
#include "platform/math/MathUtil.h"

namespace devezer {

using platform::Vector3;

namespace {
constexpr float blendSeconds = 0.091f;      // the lips' blend after a jump in the curve
constexpr float backJump = 0.033f;          // s, a voice clock this far back is a seek
constexpr float forwardJumpFrames = 2.5f;   // a voice clock this many frame steps ahead is a seek
constexpr float forwardJumpFloor = 0.134f;  // s, ... and never less than this
constexpr float breathRate = 8.66f;         // per second, the breathing's ease toward its target
constexpr float phraseRate = 7.35f;         // per second, the phrasing's ease
constexpr float nodRate = 9.21f;            // per second, the nod's ease
constexpr float packOpening = 7.12f;        // s, a pack voice's passage mapped onto the thanks windows

float Approach(float dt, float rate) { return platform::Clamp01(1 - std::exp(-rate * dt)); }

// The thanks prayer's six phrase windows: rises over [a, b], falls over [c, d] (seconds of the
// opening time).
struct Window {
    float a, b, c, d;
};
constexpr std::array<Window, 6> thanksPhrases = {{{0.02f, 0.46f, 1.03f, 1.86f},
                                                  {0.91f, 1.85f, 2.31f, 2.73f},
                                                  {2.45f, 2.99f, 3.26f, 4.13f},
                                                  {3.15f, 4.37f, 4.89f, 5.51f},
                                                  {4.91f, 5.45f, 5.91f, 6.37f},
                                                  {5.52f, 6.29f, 6.48f, 7.19f}}};

float Phrase(const Window& w, float t) {
    return RuzuvodPlayer::Ease(w.a, w.b, t) * (1 - RuzuvodPlayer::Ease(w.c, w.d, t));
}
}  // namespace

float RuzuvodPlayer::OpeningTime() const {
    if (builtInBound) return voiceElapsed;
    return duration > 0 ? platform::Clamp01(elapsed / duration) * packOpening : 0;
}

Vector3 RuzuvodPlayer::Speech(float dt) {
    const bool speaking = reading && !atEnd;
    const Curve* curve = speaking ? currentMouth : nullptr;
    if (spokenCurve && (curve != spokenCurve || voiceElapsed < lastCursor - backJump ||
                        voiceElapsed > lastCursor + std::max(forwardJumpFrames * dt, forwardJumpFloor))) {
        release = 0;
        lipOnset = previousLips;
        consonantOnset = consonants;
    }
    spokenCurve = curve;
    lastCursor = voiceElapsed;

    Vector3 lips{}, said{}, breathing = RestingContour;
    if (curve && curve->size() >= ChannelsPerFrame) {
        const float x = std::max(0.0f, voiceElapsed * static_cast<float>(poseRate));
        const int length = static_cast<int>(curve->size());
        // Past the last frame the curve holds its last frame.
        const int frame =
            static_cast<int>(std::min(std::floor(x), static_cast<float>(length / ChannelsPerFrame)));
        const float u = platform::Clamp01(x - static_cast<float>(frame));
        const int key = std::min(ChannelsPerFrame * frame, length - ChannelsPerFrame);
        const int stop = length - ChannelsPerFrame;
        const auto at = [&](int i) { return OralSample(*curve, key + i, stop + i, u, ChannelsPerFrame); };
        lips = {at(0), at(1), at(2)};
        said = {at(3), at(4), at(5)};
        // A breathing curve shorter than one frame leaves the breathing at rest.
        if (currentBreathing && currentBreathing->size() >= BreathsPerFrame) {
            const Curve& breaths = *currentBreathing;
            const int count = static_cast<int>(breaths.size());
            const int start = std::min(BreathsPerFrame * frame, count - BreathsPerFrame);
            const int end = count - BreathsPerFrame;
            const auto accent = [&](int i) {
                return OralSample(breaths, start + i, end + i, u, BreathsPerFrame);
            };
            breathing = {accent(0), accent(1), accent(2)};
        }
    }

    cadence += (breathing - cadence) * Approach(dt, breathRate);

    if (release < blendSeconds) {
        release += dt;
        const float r = platform::Smooth01(release / blendSeconds);
        lips = lipOnset + (lips - lipOnset) * r;
        said = consonantOnset + (said - consonantOnset) * r;
    }
    consonants = said;
    previousLips = lips;
    return lips;
}

void RuzuvodPlayer::Phrasing(float dt) {
    const bool speaking = reading && !atEnd;
    const bool thanks = speaking && stage == Stage::Thanks;
    std::array<float, 6> p{};
    if (thanks) {
        const float t = OpeningTime();
        for (std::size_t i = 0; i < p.size(); ++i) p[i] = Phrase(thanksPhrases[i], t);
    }
    const float throatGoal = 0.75f * p[0] + 0.94f * p[2] + 0.71f * p[4] - 0.51f * p[5];
    const float intentionGoal = p[0] - 0.30f * p[1] + 0.66f * p[3] - 0.71f * p[5];
    const Vector3 tiltGoal{
        -2.74f * p[0] + 1.03f * p[1] - 2.05f * p[2] + 1.43f * p[3] - 1.94f * p[4] + 2.16f * p[5],
        0.86f * p[0] - 0.78f * p[1] - 0.97f * p[2] + 1.03f * p[3] + 0.43f * p[5],
        0.49f * p[0] - 0.65f * p[2] + 1.12f * p[3] - 0.27f * p[4] - 0.78f * p[5]};
    const float k = Approach(dt, phraseRate);
    throat += k * (throatGoal - throat);
    intention += k * (intentionGoal - intention);
    phraseTilt += (tiltGoal - phraseTilt) * k;

    float nodGoal = 0;
    if (speaking) {
        const float weight = thanks ? 0.59f : 1.0f;
        nodGoal = 0.74f * pulse + weight * (0.67f * cadence.y - 0.48f * (cadence.z - RestingContour.z) -
                                            1.21f * (cadence.x - RestingContour.x));
    }
    vocalNod += Approach(dt, nodRate) * (nodGoal - vocalNod);
}

float RuzuvodPlayer::Expression() const {
    const float p = Progress();
    const bool speaking = reading && !atEnd;
    switch (stage) {
        case Stage::Reflect:
            return 0.164f * Ease(0.071f, 0.784f, p);
        case Stage::Thanks: {
            if (sittingAfter) return 0.108f + 0.399f * (1 - Ease(0.06f, 0.78f, p));
            if (!speaking) return 0.17f;
            const float t = OpeningTime();
            return 0.174f + 0.364f * Ease(5.36f, 6.595f, t) +
                   0.246f * Ease(3.72f, 4.831f, t) * (1 - Ease(5.293f, 6.188f, t)) +
                   0.152f * Ease(0.036f, 0.693f, t) * (1 - Ease(1.59f, 2.908f, t));
        }
        case Stage::BedCup: {
            const float q = watching ? samplePosition : p;
            return 0.06f + 0.248f * (1 - Ease(0.008f, 0.136f, q));
        }
        case Stage::Ready:
            return 0.45f;
        default:
            if (!speaking) return 0;
            return stage == Stage::Soul ? 0.198f : 0.083f;
    }
}

}  // namespace devezer
