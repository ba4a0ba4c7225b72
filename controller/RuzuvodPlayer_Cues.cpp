// The timed cues of every action. Each stage has a timeline of one-shot cues and running-water
// windows placed on the action clock; every frame plays exactly the cues whose time point the
// clock crossed in that frame and reports the water of the current moment. Because they follow
// the clock, the cues slow down in slow mode, stop while the action is held and replay
// identically when a step is played again.
//
// Sections: the timelines (data); choosing a stage's timeline; SoundCues.
#include <span>

#include "controller/RuzuvodPlayer.h"
#include "platform/math/MathUtil.h"
#include "washing/WashingPose.h"
#include "washing/WashingWater.h"

namespace devezer {

using Cue = RuzuvodAudio::Cue;
using Flow = RuzuvodAudio::Flow;

namespace {

// --- The timelines ------------------------------------------------------------------------------
// A time on a timeline is at + fraction × the timeline's length (the action's duration, or a
// fixed length where the water part of an action is shorter than the action).

struct Beat {
    float at;
    float fraction;
    Cue cue;
    float gain;
};

struct Window {
    float startAt, startFraction;
    float endAt, endFraction;
    Flow flow;
    float gain;
};

// A contact cue sounds when a motion curve of the washing rig reaches its mark.
struct Contact {
    float mark;
    Cue cue;
    float gain;
};

enum class Motion { None, ChairTake, Pour, Counter };

struct Timeline {
    std::span<const Beat> beats;
    std::span<const Window> windows;
    Motion motion = Motion::None;
    std::span<const Contact> contacts;
};

constexpr Beat wake[] = {{0, 0.14f, Cue::Cloth, 0.44f}};
constexpr Beat sitUp[] = {{0, 0.017f, Cue::Cloth, 1}, {0, 0.446f, Cue::Cloth, 0.82f}};
constexpr Beat tapAtStart[] = {{0, 0, Cue::Tap, 0.63f}};

constexpr Contact chairTake[] = {{0.018f, Cue::Cloth, 0.67f},
                                 {0.123f, Cue::Cloth, 0.82f},
                                 {0.342f, Cue::Cloth, 0.68f},
                                 {0.596f, Cue::Brass, 0.61f},
                                 {0.903f, Cue::Cloth, 0.42f}};

constexpr Beat pour[] = {{0.019f, 0, Cue::Cloth, 0.34f}};
constexpr Window pourWater[] = {{0.5417f, 0, 1.2228f, 0, Flow::Cup, 1}};
constexpr Contact pourEnd[] = {{0.966f, Cue::Brass, 0.308f}};

constexpr Beat rise[] = {{0.22f, 0, Cue::Cloth, 0.48f},    {1.91079f, 0, Cue::Wood, 0.42f},
                         {3.14118f, 0, Cue::Brass, 0.58f}, {4.33755f, 0, Cue::Cloth, 0.74f},
                         {5.07465f, 0, Cue::Cloth, 0.67f}, {7.08148f, 0, Cue::Cloth, 0.87f},
                         {8.11909f, 0, Cue::Step, 0.34f},  {8.62603f, 0, Cue::Step, 0.45f},
                         {9.24343f, 0, Cue::Cloth, 0.74f}};

constexpr Window drainWater[] = {{0.144f, 0.284f, 0.15f, 0.56f, Flow::Basin, 1.13f},
                                 {0, 0.604f, 0.145f, 0.914f, Flow::Tap, 0.98f}};
constexpr Beat drain[] = {{0, 0.842f, Cue::Wood, 0.85f}, {0, 0.848f, Cue::Brass, 0.44f}};

// The mouth rinse runs on the action's length; the face wash's water on GroomSeconds.
constexpr Window mouthWater[] = {{0, WashingWater::TapOpens(true), 0.142f, 0.249f, Flow::Tap, 0.88f}};
constexpr Beat mouth[] = {{0, 0.419f, Cue::Rub, 0.35f}};
constexpr Window faceWater[] = {{0, WashingWater::TapOpens(false), 0.142f, 0.352f, Flow::Tap, 0.88f}};
constexpr Beat face[] = {{0, 0.549f, Cue::Rub, 0.82f},
                         {4.01f, 0, Cue::Cloth, 1},
                         {6.9552f, 0, Cue::Cloth, 0.82f},
                         {8.8272f, 0, Cue::Cloth, 0.81f}};

constexpr Beat passage[] = {{0.838f, 0, Cue::Brass, 0.27f}, {0.91f, 0, Cue::Slide, 0.73f},
                            {3.046f, 0, Cue::Brass, 0.25f}, {3.127f, 0, Cue::Slide, 0.67f},
                            {3.752f, 0, Cue::Door, 0.58f},  {4.88f, 0, Cue::Door, 0.47f},
                            {7.61f, 0, Cue::Slide, 0.26f},  {9.458f, 0, Cue::Door, 0.27f},
                            {10.968f, 0, Cue::Brass, 0.22f}, {11.04f, 0, Cue::Slide, 0.71f},
                            {12.89f, 0, Cue::Door, 0.62f}};
constexpr Window passageWater[] = {{9.716f, 0, 10.559f, 0, Flow::Tap, 0.24f}};

constexpr Contact counterMove[] = {{0.301f, Cue::Brass, 0.77f}};
constexpr Window refillWater[] = {{2.52f, 0, 8.878f, 0, Flow::Fill, 0.953f}};
constexpr Beat refill[] = {{9.012f, 0, Cue::Cloth, 0.56f}};

constexpr Beat rubThrice[] = {{0, 0.177f, Cue::Rub, 1},
                              {0, 0.177f + 0.21f * 1, Cue::Rub, 1},
                              {0, 0.177f + 0.21f * 2, Cue::Rub, 1}};
constexpr Beat towel[] = {{0.1f, 0, Cue::Cloth, 0.67f}, {2.6208f, 0, Cue::Cloth, 1}, {4.26816f, 0, Cue::Cloth, 0.82f}};

constexpr Beat checkClothes[] = {{0, 0.071f, Cue::Cloth, 0.47f}, {0, 0.134f, Cue::Brass, 0.37f},
                                 {0, 0.173f, Cue::Slide, 0.48f}, {0, 0.298f, Cue::Wood, 0.4f},
                                 {0, 0.334f, Cue::Slide, 0.36f}, {0, 0.488f, Cue::Cloth, 0.47f},
                                 {0, 0.68f, Cue::Cloth, 0.59f},  {0, 0.802f, Cue::Cloth, 0.77f},
                                 {0, 0.883f, Cue::Slide, 0.3f}};

constexpr Beat layOut[] = {{0, 0.194f, Cue::Cloth, 0.68f}, {0, 0.619f, Cue::Cloth, 0.85f}, {0, 0.661f, Cue::Wood, 0.17f}};
constexpr Beat garment[] = {{0, 0.117f, Cue::Cloth, 0.906f}, {0, 0.519f, Cue::Cloth, 0.653f}};

constexpr Window rinseWater[] = {{0.355f, 0, 2.031f, 0, Flow::Tap, 0.91f}};
constexpr Beat rinse[] = {{2.398f + 0.506f * 0, 0, Cue::Rub, 1},
                          {2.398f + 0.506f * 1, 0, Cue::Rub, 1},
                          {2.398f + 0.506f * 2, 0, Cue::Rub, 1}};

constexpr Beat fringes[] = {{0, 0.116f, Cue::Cloth, 0.62f}, {0, 0.391f, Cue::Lace, 0.496f}, {0, 0.748f, Cue::Cloth, 0.48f}};

constexpr Beat shoeOn[] = {{0, 0.129f, Cue::Cloth, 0.75f}, {0, 0.397f, Cue::Slide, 0.45f}, {0, 0.756f, Cue::Heel, 0.78f}};
constexpr Beat shoeTie[] = {{0, 0.129f, Cue::Cloth, 0.75f},
                            {0, 0.275f + 0.119f * 0, Cue::Lace, 0.87f},
                            {0, 0.275f + 0.119f * 1, Cue::Lace, 0.87f},
                            {0, 0.275f + 0.119f * 2, Cue::Lace, 0.87f},
                            {0, 0.275f + 0.119f * 3, Cue::Lace, 0.87f}};

constexpr Beat pack[] = {{0, 0.194f, Cue::Cloth, 0.711f}, {0, 0.535f, Cue::Slide, 0.51f}, {0, 0.718f, Cue::Cloth, 0.828f}};
constexpr Beat door[] = {{0, 0.246f, Cue::Cloth, 0.44f}};

constexpr Beat pageTurn[] = {{0, 0.305f, Cue::Page, 0.85f}, {0, 0.622f, Cue::Page, 0.47f}};

// --- Choosing a stage's timeline ---------------------------------------------------------------

Timeline TimelineOf(const RuzuvodPlayer& p) {
    switch (p.stage) {
        case Stage::Wake: return {wake};
        case Stage::Reflect: return {sitUp};
        case Stage::Thanks: return p.sittingAfter ? Timeline{sitUp} : Timeline{tapAtStart};
        case Stage::BedCup: return {{}, {}, Motion::ChairTake, chairTake};
        case Stage::BedWash:
        case Stage::Wash: return {pour, pourWater, Motion::Pour, pourEnd};
        case Stage::Rise: return {rise};
        case Stage::Drain: return {drain, drainWater};
        case Stage::Freshen: return p.count == 1 ? Timeline{face, faceWater} : Timeline{mouth, mouthWater};
        case Stage::Bathroom: return {passage, passageWater};
        case Stage::Refill: return {refill, refillWater, Motion::Counter, counterMove};
        case Stage::Dry: return p.count == 0 ? Timeline{rubThrice} : Timeline{towel};
        case Stage::CheckClothes: return {checkClothes};
        case Stage::Dress: return p.placing ? Timeline{layOut} : Timeline{garment};
        case Stage::AfterDress:
        case Stage::Clean: return {rinse, rinseWater};
        case Stage::Fringes: return {fringes};
        case Stage::Footwear: return p.count < 2 ? Timeline{shoeOn} : Timeline{shoeTie};
        case Stage::Pack: return {pack};
        case Stage::Door: return {door};
        default: return {tapAtStart};
    }
}

// The rig's motion curves are sampled with the clock held to the motion's own span, so a
// long stage never reads them past their end (where their accents are not defined).
float MotionAt(Motion motion, int pourIndex, float seconds) {
    switch (motion) {
        case Motion::ChairTake: return WashingPose::ChairTake(platform::Clamp01(seconds / RuzuvodPlayer::CupSeconds));
        case Motion::Pour:
            return WashingPose::PourPhase(pourIndex, platform::Clamp01(seconds / RuzuvodPlayer::PourSeconds));
        case Motion::Counter: return WashingPose::CounterMove(platform::Clamp01(seconds / 2.52f), false);
        case Motion::None: break;
    }
    return 0;
}

}  // namespace

// --- SoundCues -----------------------------------------------------------------------------------

void RuzuvodPlayer::SoundRecitationStart() {
    if (!sounds || actionHeld) return;
    for (const Beat& b : TimelineOf(*this).beats)
        if (b.at == 0 && b.fraction == 0) sounds->Play(b.cue, b.gain);
}

void RuzuvodPlayer::SoundCues(float before) {
    Flow flow = Flow::Quiet;
    float fullness = 0, amount = 0;
    auto water = [&] {
        if (sounds) sounds->Water(flow, amount, fullness);
    };
    if (duration <= 0 || Reciting() || approach) {
        water();
        return;
    }
    const float now = elapsed;
    auto at = [&](float t, Cue cue, float gain) {
        if (before <= t && t < now && sounds) sounds->Play(cue, gain);
    };
    auto stream = [&](float start, float end, Flow f, float gain) {
        if (!(start <= now && now < end)) return;
        flow = f;
        fullness = start == end ? 0 : platform::Clamp01((now - start) / (end - start));
        amount = Ease(start, start + 0.066f, now) * gain * (1 - Ease(end - 0.112f, end, now));
    };

    if (Turning()) {
        for (const Beat& b : pageTurn) at(b.fraction * duration, b.cue, b.gain);
    } else {
        const Timeline line = TimelineOf(*this);
        const float length = stage == Stage::Freshen && count == 1 ? GroomSeconds : duration;
        for (const Beat& b : line.beats) at(b.at + b.fraction * length, b.cue, b.gain);
        for (const Window& w : line.windows)
            stream(w.startAt + w.startFraction * length, w.endAt + w.endFraction * length, w.flow, w.gain);
        if (line.motion != Motion::None) {
            const float from = MotionAt(line.motion, count, before), to = MotionAt(line.motion, count, now);
            for (const Contact& c : line.contacts)
                if (from < c.mark && c.mark <= to && sounds) sounds->Play(c.cue, c.gain);
        }
        // The sixth pour at the washstand ends with the cup set back on the counter.
        if (stage == Stage::Wash && count == 5 && now > PourSeconds) {
            auto u = [&](float x) {
                return duration == PourSeconds ? 0.0f : platform::Clamp01((x - PourSeconds) / (duration - PourSeconds));
            };
            if (!WashingPose::OnCounter(u(before)) && WashingPose::OnCounter(u(now)) && sounds)
                sounds->Play(Cue::Wood, 0.86f);
        }
    }
    water();
}

}  // namespace devezer
