// Watch closely: when it may open, opening and closing it, the sample clock's parameters of
// each lesson (its length, its four moments and the bands between them) and the texts and
// sources the lesson sheet shows.
//
// Sections: when it opens; opening and closing; the sample clock; the texts.
#include <algorithm>

#include "character/BedroomWalk.h"
#include "content/MotionLessons.h"
#include "content/SourceLibrary.h"
#include "controller/RuzuvodPlayer.h"
#include "interface/WatchTexts.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Camera.h"
#include "platform/render/PostProcess.h"
#include "washing/WashingPose.h"

namespace devezer {

namespace {
bool PourStage(Stage s) { return s == Stage::BedWash || s == Stage::Wash; }
bool Washing(Stage s) { return s == Stage::BedCup || PourStage(s); }

// Lengths of the studied motions, seconds.
constexpr float takingSeconds = 5.27f, pourSeconds = 1.47f;
// The bands of the moments: the sample lies in moment 0 below the first, 3 at or above the last.
constexpr std::array<float, 3> takingBands = {0.505f, 0.665f, 0.891f};
constexpr std::array<float, 3> pourBands = {0.357f, 0.501f, 0.649f};

int Band(float t, const std::array<float, 3>& bands) {
    int d = 0;
    while (d < 3 && t >= bands[static_cast<std::size_t>(d)]) ++d;
    return d;
}
}  // namespace

// --- When it opens ------------------------------------------------------------------------------

bool RuzuvodPlayer::CanWatch() const {
    if (journal || options || approach) return false;
    if (rehearsing && handBeat < 2) return true;
    switch (stage) {
        case Stage::Wake:
            return duration <= 0;
        case Stage::BedCup:
            return !rehearsing;  // later beats of hand practice study the pours only
        case Stage::BedWash:
        case Stage::Wash:
        case Stage::Footwear:
            return true;
        case Stage::Drain:
        case Stage::Freshen:
        case Stage::Dry:
        case Stage::Door:
        case Stage::Ready: {
            if (duration > 0) return true;
            const Station& at = Target();
            return Distance() < 0.011f && (!walk || walk->Aligned(at.focus - at.stand));
        }
        default:
            return false;
    }
}

bool RuzuvodPlayer::LessonReady() const { return (stage == Stage::Wake || Washing(stage)) && !rehearsing; }

// --- Opening and closing -----------------------------------------------------------------------

bool RuzuvodPlayer::Taking() const { return rehearsing ? handBeat < 2 : stage == Stage::BedCup; }

float RuzuvodPlayer::StartInstant() const {
    if (stage == Stage::Wake) return 0;
    if (Busy()) return platform::Clamp01(elapsed / SampleDuration());
    int moment = 2;
    switch (stage) {
        case Stage::Freshen:
        case Stage::Dry: moment = count != 0 ? 1 : 0; break;
        case Stage::Door:
        case Stage::Ready: moment = 0; break;
        case Stage::BedCup:
        case Stage::Drain: moment = 1; break;
        case Stage::Footwear: moment = sampleShoe >= 2 ? 2 : 1; break;
        default: break;
    }
    if (rehearsing && stage != Stage::Freshen && stage != Stage::Dry && stage != Stage::Door &&
        stage != Stage::Ready)
        moment = stage == Stage::Drain || handBeat < 2 || (stage == Stage::Footwear && sampleShoe < 2) ? 1 : 2;
    return Moment(moment);
}

void RuzuvodPlayer::Watch(bool open) {
    WashingPose* acting = InBed() ? bedside.get() : washstand.get();
    const bool water = Washing(stage) || (rehearsing && (handBeat < 2 || PourStage(stage)));
    const bool before = stage == Stage::BedCup && !Busy();  // taking, before its action started
    if (open) {
        if (!LessonReady()) return;
        if (water && acting) acting->PauseWater();
        if (view) {
            const platform::Transform& t = view->GetTransform();
            lensPose.position = t.Position();
            lensPose.rotation = t.Rotation();
            lensParams[0] = view->FieldOfView();
        }
        // Without a depth of field the study opens all the same, with nothing of it to keep.
        lensSaved = lens != nullptr;
        if (lens) {
            lensParams[1] = lens->start;
            lensParams[2] = lens->end;
            lensParams[3] = lens->maxRadius;
        }
        studyLeft = false;
        bedsideItem = 0;
        bedsideClose = false;
        CentreView(true);
        sampleShoe = stage == Stage::Footwear ? std::clamp(count, 0, 3) : 0;
        samplePour = PourStage(stage) ? std::clamp(count, 0, 5) : 0;
        samplePosition = StartInstant();
        watchRun = watchHigh = watchHands = watchFullSpeed = watchSources = watchDragging = false;
        if (before) {
            if (bedCup) bedCup->SetActive(false);
            if (basin) basin->SetActive(false);
        }
        watching = true;
        restoreAfterWatch = false;
    } else {
        if (water && acting) acting->ResumeWater();
        if (view) {
            view->GetTransform().SetPositionAndRotation(lensPose.position, lensPose.rotation);
            view->SetFieldOfView(lensParams[0]);
        }
        if (lens && lensSaved) {
            lens->start = lensParams[1];
            lens->end = lensParams[2];
            lens->maxRadius = lensParams[3];
            focus.start = lensParams[1];
            focus.end = lensParams[2];
            focus.radius = lensParams[3];
        }
        watchSources = watchDragging = false;
        if (before) {
            if (bedside) bedside->Hide();
            if (bedCup) bedCup->SetActive(true);
            if (basin) basin->SetActive(true);
        }
        watching = false;
        restoreAfterWatch = true;
    }
    Freeze();
    if (sounds) sounds->Play(RuzuvodAudio::Cue::Tap, 1);
}

// --- The sample clock -----------------------------------------------------------------------------

float RuzuvodPlayer::WatchRate() const {
    if (watchFullSpeed) return 1;
    return PourStage(stage) ? 0.25f : 0.5f;
}

float RuzuvodPlayer::SampleDuration() const {
    if (Taking()) return takingSeconds;
    if (PourStage(stage)) return pourSeconds;
    return 1;
}

float RuzuvodPlayer::Moment(int i) const {
    const auto at = static_cast<std::size_t>(((i % 4) + 4) % 4);
    if (Taking()) return MotionLessons::takingTimes[at];
    if (PourStage(stage)) return MotionLessons::pouringTimes[at];
    return 0;
}

int RuzuvodPlayer::Detail() const {
    if (Taking()) return Band(samplePosition, takingBands);
    if (PourStage(stage)) return Band(samplePosition, pourBands);
    return 0;
}

// --- The texts ---------------------------------------------------------------------------------------

std::array<std::string_view, 4> RuzuvodPlayer::MomentTitles(bool he, bool strip) const {
    using L = MotionLessons;
    if (Taking()) return he ? L::gripsHE : L::gripsEN;
    return he ? L::pourHE : L::pourEN;
}

namespace {
std::string_view Say(const StudyContent& c, const WatchTexts::Pair& p) {
    return c.hebrewNotes ? p.he : c.Translate(p.en);
}
}  // namespace

std::string_view RuzuvodPlayer::HandTitle() const {
    if (Taking()) return Say(*this, WatchTexts::takingTitle);
    return Say(*this, samplePour % 2 == 0 ? WatchTexts::rightTitle : WatchTexts::leftTitle);
}

std::string_view RuzuvodPlayer::MotionLine(int moment) const {
    const int d = std::clamp(moment, 0, 3);
    if (Taking()) return Say(*this, WatchTexts::takingLines[static_cast<std::size_t>(d)]);
    if (d == 0) return Say(*this, samplePour % 2 == 0 ? WatchTexts::pourRightFirst : WatchTexts::pourLeftFirst);
    return Say(*this, WatchTexts::pourLines[static_cast<std::size_t>(d - 1)]);
}

std::string_view RuzuvodPlayer::MotionCredit() const {
    if (Taking()) return Say(*this, WatchTexts::chabadCustom);
    const bool closer = Detail() == 0 && samplePour == 0;
    return Say(*this, closer ? WatchTexts::closerLook : WatchTexts::whyItMatters);
}

std::string_view RuzuvodPlayer::MotionReason() const {
    if (Taking()) return Say(*this, WatchTexts::takingReason);
    switch (Detail()) {
        case 0: return Say(*this, samplePour == 0 ? WatchTexts::firstPourReason : WatchTexts::laterPourReason);
        case 1:
            return Say(*this, stage == Stage::BedWash ? WatchTexts::bedsideFingersReason : WatchTexts::sinkFingersReason);
        case 2: return Say(*this, WatchTexts::turnReason);
        default: return Say(*this, WatchTexts::wristReason);
    }
}

std::span<const int> RuzuvodPlayer::MovementSources() const {
    if (stage == Stage::Wake)
        return MotionLessons::prepareSources()[static_cast<std::size_t>(std::clamp(bedsideItem, 0, 3))];
    const auto& references = References();
    const auto found = references.find(Taking() ? std::pair{Stage::BedCup, 0} : std::pair{Stage::Wash, 0});
    if (found == references.end()) return {};
    return found->second;
}

}  // namespace devezer
