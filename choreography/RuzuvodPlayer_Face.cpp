// The face of every frame: the lips from the voice (or the rinse of the mouth at the washstand),
// the wet face, the smoothed mouth opening that lifts the brows, the eyes shut or open, the gaze's
// drop, the drowsiness of waking, the attention, and the stage's expression.
#include <cmath>

#include "character/Portrait.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/math/MathUtil.h"

namespace devezer {

using platform::Vector3;

namespace {
constexpr float pulseRate = 7;  // per second, the smoothing of the mouth opening
}  // namespace

void RuzuvodPlayer::UpdateSpeechPose() {
    const float dt = UnscaledStep();
    Vector3 lips = Speech(dt);
    const bool sink = watching && AtSinkLesson();
    const float s = sink ? samplePosition * SinkSeconds() : elapsed;
    const float p = watching ? samplePosition : Progress();
    const bool acting = Busy() || watching;

    // The wet face at the washstand.
    face.lipsWet = face.cheeks = face.wetTime = face.dry = 0;
    if (stage == Stage::Freshen) {
        face.dry = Ease(0.39f, 0.67f, (s - GroomSeconds) / TowelSeconds);
        if (count == 0) {
            face.lipsWet = Ease(0.401f, 0.438f, p);
            face.wetTime = s;
        } else {
            face.lipsWet = 1;
            face.cheeks = Ease(0.479f, 0.544f, s / GroomSeconds);
            face.wetTime = s + 5.56f;
        }
        // The mouth rinsed from the palm.
        if (count == 0 && acting) {
            const float h = Ease(0.472f, 0.52f, p) * (1 - Ease(0.689f, 0.753f, p));
            const float a = Ease(0.351f, 0.406f, p) * (1 - Ease(0.449f, 0.493f, p));
            const float b = Ease(0.696f, 0.737f, p) * (1 - Ease(0.815f, 0.864f, p));
            lips = {0.346f * a + 0.227f * b, 0.739f * b + 0.542f * a + h * (0.216f + 0.137f * std::sin(59 * p)),
                    0.147f * h * (0.5f + 0.5f * std::cos(61 * p))};
        }
    }
    pulse += platform::Clamp01(1 - std::exp(-pulseRate * dt)) * (lips.x - pulse);
    Phrasing(dt);

    // The eyes.
    bool shut = false;
    switch (stage) {
        case Stage::Wake: shut = !Busy() || Progress() < 0.58f; break;
        case Stage::Thanks:
        case Stage::Netilah: shut = true; break;
        case Stage::Freshen:
            if (acting) shut = count == 1 ? s > 1.55628f && s < 8.28432f : p > 0.374f && p < 0.502f;
            break;
        case Stage::Dry: shut = count == 1 && s > 6.567f; break;
        case Stage::Asher: shut = timeHere < 0.298f; break;
        default: break;
    }
    float downward = Nearby() ? 0.034f : 0.011f;
    if (stage == Stage::BedCup || stage == Stage::BedWash || stage == Stage::Wash || stage == Stage::Footwear)
        downward = 0.078f;
    else if (stage == Stage::Fringes || Reciting())
        downward = 0.073f;

    platform::Transform* root = standingSpine && !ChangingInBed() ? standingSpine.Get() : spine.Get();
    chestMotion.Drape(root, breath, Reciting() && !atEnd, cadence.x, ActionDelta());
    float drowsy = 0;
    if (stage == Stage::Wake) drowsy = 1;
    else if (stage == Stage::Reflect)
        drowsy = 0.73f * (1 - Ease(0.003f, 0.616f, Progress())) * (1 - Ease(0.037f, 1.27f, timeHere));
    float attention = Reciting() ? 0.18f : 0.093f;
    if (stage == Stage::BedWash || stage == Stage::Wash) attention = 0.29f;
    const float brow = std::max(0.0f, 0.14f * pulse + 0.1f * cadence.y + 0.137f * (cadence.z - 0.5f));

    face.root = root;
    face.dt = dt;
    face.lips = lips;
    face.consonants = consonants;
    face.seconds = breath * 0.60606f;
    face.attention = attention;
    face.downward = downward;
    face.brow = brow;
    face.shut = shut;
    face.gratitude = Expression();
    face.drowsy = drowsy;
    if (!portrait || !root) return;
    portrait->Freshen(face.lipsWet, face.cheeks, face.wetTime, face.dry);
    portrait->Drive(*root, lips, face.seconds, attention, downward, brow, dt, shut,
                    consonants, face.gratitude, drowsy);
}

}  // namespace devezer
