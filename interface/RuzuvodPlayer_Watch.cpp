// Watch closely: when it may open, opening and closing it, the sample clock's parameters of
// each lesson (its length, its four moments and the bands between them) and the texts and
// sources the lesson sheet shows.
//
// Sections: when it opens; opening and closing; the sample clock; the texts.
#include <algorithm>

#include "character/BedroomWalk.h"
#include "clothing/Linen.h"
#include "content/MotionLessons.h"
#include "content/SourceLibrary.h"
#include "controller/Features.h"
#include "controller/RuzuvodPlayer.h"
#include "interface/WatchTexts.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Camera.h"
#include "platform/render/PostProcess.h"
#include "washing/WashingPose.h"
#include "washing/WashingWater.h"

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
    if (journal || options || approach || !LessonReady()) return false;
    // Before waking it is the bedside study that opens; at every other moment watch closely.
    if (!(stage == Stage::Wake && !rehearsing ? Features::BedsideStudy() : Features::WatchClosely())) return false;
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

// --- Opening and closing -----------------------------------------------------------------------

bool RuzuvodPlayer::TowelStudied() const { return (stage == Stage::Freshen || stage == Stage::Dry) && count == 1; }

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
    if (!open) EndHands();  // the practice gives the watch study back first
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
        if (stage == Stage::Freshen && tap) tap->PauseRinse(true);
        // The face and the drying pose the towel at the studied instant: its live swing is kept
        // aside, and it hangs on its rail until the sample takes it.
        if (TowelStudied() && towel) towel->Study(true);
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
        if (stage == Stage::Freshen && tap) tap->PauseRinse(false);
        if (TowelStudied() && towel) towel->Study(false);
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

namespace {
// Which lesson the stage shows.
enum class Watched { None, Taking, Pour, Drain, Sink, Shoe, Threshold };
constexpr float drainSeconds = 3.89f, thresholdSeconds = 3.19f, shoeOnSeconds = 2.52f, tyingSeconds = 6.32f;
constexpr std::array<float, 3> shoeOnBands = {0.293f, 0.476f, 0.692f};
constexpr std::array<float, 3> tyingBands = {0.302f, 0.462f, 0.696f};
constexpr std::array<float, 3> drainBands = {0.298f, 0.604f, 0.797f};
constexpr std::array<float, 3> thresholdBands = {0.174f, 0.417f, 0.736f};

Watched LessonOf(const RuzuvodPlayer& p) {
    if (p.Taking()) return Watched::Taking;
    switch (p.stage) {
        case Stage::BedWash:
        case Stage::Wash: return Watched::Pour;
        case Stage::Drain: return Watched::Drain;
        case Stage::Freshen:
        case Stage::Dry: return Watched::Sink;
        case Stage::Footwear: return Watched::Shoe;
        case Stage::Door:
        case Stage::Ready: return Watched::Threshold;
        default: return Watched::None;
    }
}

std::string_view Say(const StudyContent& c, const WatchTexts::Pair& p) {
    return c.hebrewNotes ? p.he : c.Translate(p.en);
}
std::string_view Say(const StudyContent& c, std::string_view en, std::string_view he) {
    return c.hebrewNotes ? he : c.Translate(en);
}

// The washstand's part p: 0 rinsing the mouth, 1 washing the face, 2 the three rubs, 3 drying
// and lifting the hands.
int SinkPartOf(const RuzuvodPlayer& p) { return std::clamp(p.stage == Stage::Dry ? p.count + 2 : p.count, 0, 3); }

// The moments of the washstand's parts: the mouth and the rubs on the sample's fraction, the
// face and the drying on seconds into their motion (10.2 s and 7.188 s long).
constexpr std::array<std::array<float, 3>, 4> sinkBands = {
    {{0.244f, 0.397f, 0.712f}, {1.79784f, 2.49084f, 3.465f}, {0.395f, 0.605f, 0.815f}, {2.26512f, 3.98736f, 6.24f}}};
constexpr std::array<float, 4> sinkSeconds = {5.56f, 10.2f, 1.95f, 7.188f};
}  // namespace

bool RuzuvodPlayer::LessonReady() const {
    if (stage == Stage::Wake) return true;
    const Watched lesson = LessonOf(*this);
    if (lesson == Watched::Shoe) return ShoeStepShown(count);
    return lesson != Watched::None;
}

// Putting the shoes on; the tying with the laced pair, whose laces show it.
bool RuzuvodPlayer::ShoeStepShown(int step) const { return step >= 0 && step < (LacedShoes() ? 4 : 2); }

float RuzuvodPlayer::WatchRate() const {
    if (watchFullSpeed) return 1;
    return PourStage(stage) ? 0.25f : 0.5f;
}

float RuzuvodPlayer::SampleDuration() const {
    switch (LessonOf(*this)) {
        case Watched::Taking: return takingSeconds;
        case Watched::Pour: return pourSeconds;
        case Watched::Drain: return drainSeconds;
        case Watched::Sink: return sinkSeconds[static_cast<std::size_t>(SinkPartOf(*this))];
        case Watched::Shoe: return sampleShoe < 2 ? shoeOnSeconds : tyingSeconds;
        case Watched::Threshold: return thresholdSeconds;
        default: return 1;
    }
}

float RuzuvodPlayer::Moment(int i) const {
    using L = MotionLessons;
    const auto at = static_cast<std::size_t>(((i % 4) + 4) % 4);
    switch (LessonOf(*this)) {
        case Watched::Taking: return L::takingTimes[at];
        case Watched::Pour: return L::pouringTimes[at];
        case Watched::Drain: return L::drainTimes[at];
        case Watched::Sink: return L::sinkCues[static_cast<std::size_t>(SinkPartOf(*this))][at];
        case Watched::Shoe: return sampleShoe < 2 ? L::onClock[at] : L::tieClock[at];
        case Watched::Threshold: return L::thresholdCues[at];
        default: return 0;
    }
}

int RuzuvodPlayer::Detail() const {
    switch (LessonOf(*this)) {
        case Watched::Taking: return Band(samplePosition, takingBands);
        case Watched::Pour: return Band(samplePosition, pourBands);
        case Watched::Drain: return Band(samplePosition, drainBands);
        case Watched::Sink: {
            const int part = SinkPartOf(*this);
            const float at = part % 2 == 0 ? samplePosition : samplePosition * SampleDuration();
            return Band(at, sinkBands[static_cast<std::size_t>(part)]);
        }
        case Watched::Shoe: return Band(samplePosition, sampleShoe < 2 ? shoeOnBands : tyingBands);
        case Watched::Threshold: return Band(samplePosition, thresholdBands);
        default: return 0;
    }
}

// --- The texts ---------------------------------------------------------------------------------------

std::array<std::string_view, 4> RuzuvodPlayer::MomentTitles(bool he, bool strip) const {
    using L = MotionLessons;
    switch (LessonOf(*this)) {
        case Watched::Taking: return he ? L::gripsHE : L::gripsEN;
        case Watched::Drain: return he ? L::drainHE : L::drainEN;
        case Watched::Sink: {
            const auto part = static_cast<std::size_t>(SinkPartOf(*this));
            return he ? L::sinkHE[part] : L::sinkEN[part];
        }
        case Watched::Shoe:
            if (sampleShoe < 2) return he ? L::onHE : L::onEN;
            return he ? L::tieHE : L::tieEN;
        case Watched::Threshold: return he ? L::thresholdHE : L::thresholdEN;
        default: return he ? L::pourHE : L::pourEN;
    }
}

std::string_view RuzuvodPlayer::HandTitle() const {
    switch (LessonOf(*this)) {
        case Watched::Taking: return Say(*this, WatchTexts::takingTitle);
        case Watched::Drain: return Say(*this, WatchTexts::drainTitle);
        case Watched::Sink: return Say(*this, WatchTexts::sinkTitles[static_cast<std::size_t>(SinkPartOf(*this))]);
        case Watched::Shoe:
            return Say(*this, WatchTexts::shoeOnTitles[static_cast<std::size_t>((sampleShoe ^ (studyLeft ? 1 : 0)) & 1)]);
        case Watched::Threshold: return Say(*this, WatchTexts::thresholdTitle);
        default: return Say(*this, samplePour % 2 == 0 ? WatchTexts::rightTitle : WatchTexts::leftTitle);
    }
}

std::string_view RuzuvodPlayer::MotionLine(int moment) const {
    const auto d = static_cast<std::size_t>(std::clamp(moment, 0, 3));
    switch (LessonOf(*this)) {
        case Watched::Taking: return Say(*this, WatchTexts::takingLines[d]);
        case Watched::Drain: return Say(*this, WatchTexts::drainSteps[d]);
        case Watched::Sink: {
            const auto& card = MotionLessons::sinkCards[static_cast<std::size_t>(4 * SinkPartOf(*this)) + d];
            return Say(*this, card[0], card[1]);
        }
        case Watched::Threshold: return Say(*this, WatchTexts::thresholdSteps[d]);
        default:
            if (d == 0)
                return Say(*this, samplePour % 2 == 0 ? WatchTexts::pourRightFirst : WatchTexts::pourLeftFirst);
            return Say(*this, WatchTexts::pourLines[d - 1]);
    }
}

std::string_view RuzuvodPlayer::MotionCredit() const {
    using L = MotionLessons;
    const auto d = static_cast<std::size_t>(Detail());
    switch (LessonOf(*this)) {
        case Watched::Taking: return Say(*this, WatchTexts::chabadCustom);
        case Watched::Drain: return Say(*this, L::drainCause[d], L::drainCauseHe[d]);
        case Watched::Sink:
            return Say(*this, *WatchTexts::sinkCredits[static_cast<std::size_t>(4 * SinkPartOf(*this)) + d]);
        case Watched::Threshold: return Say(*this, L::thresholdCredit[d], L::thresholdCreditHe[d]);
        default:
            return Say(*this, d == 0 && samplePour == 0 ? WatchTexts::closerLook : WatchTexts::whyItMatters);
    }
}

std::string_view RuzuvodPlayer::MotionReason() const {
    const auto d = static_cast<std::size_t>(Detail());
    switch (LessonOf(*this)) {
        case Watched::Taking: return Say(*this, WatchTexts::takingReason);
        case Watched::Drain: return Say(*this, WatchTexts::drainReasons[d]);
        case Watched::Sink: {
            const auto& card = MotionLessons::sinkCards[static_cast<std::size_t>(4 * SinkPartOf(*this)) + d];
            return Say(*this, card[2], card[3]);
        }
        case Watched::Threshold: return Say(*this, WatchTexts::thresholdReasons[d]);
        default: break;
    }
    switch (d) {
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
    std::pair<Stage, int> key{Stage::Wash, 0};
    switch (LessonOf(*this)) {
        case Watched::Taking: key = {Stage::BedCup, 0}; break;
        case Watched::Drain: key = {Stage::Drain, 0}; break;
        case Watched::Sink: key = {stage, count}; break;
        case Watched::Shoe: key = {Stage::Footwear, 2}; break;
        case Watched::Threshold: return MotionLessons::thresholdSources;
        default: break;
    }
    const auto& references = References();
    const auto found = references.find(key);
    if (found == references.end()) return {};
    return found->second;
}

}  // namespace devezer
