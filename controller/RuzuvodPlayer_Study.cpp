// The pause applier and the predicates that tell which study mode or washing view may open.
#include "character/BedroomWalk.h"
#include "controller/RuzuvodPlayer.h"

namespace devezer {

void RuzuvodPlayer::Freeze() {
    const bool paused = journal || commentaryHeld || actionHeld || watching;
    if (walk) walk->SetPaused(paused);
    if (sounds) sounds->PauseAction(paused);
}

void RuzuvodPlayer::ReleaseTouch() {
    padId = lookId = buttonId = pinchA = pinchB = -1;
    pressStop = 0;
}

bool RuzuvodPlayer::CanWatch() const {
    if (journal || options || approach) return false;
    if (rehearsing && handBeat < 2) return true;
    switch (stage) {
        case Stage::Wake: return duration <= 0;
        case Stage::BedCup: return !rehearsing;
        case Stage::BedWash:
        case Stage::Wash:
        case Stage::Footwear: return true;
        case Stage::Drain:
        case Stage::Freshen:
        case Stage::Dry:
        case Stage::Door:
        case Stage::Ready: {
            if (duration > 0) return true;
            const Station& at = Target();
            return Distance() < 0.011f && (!walk || walk->Aligned(at.focus - at.stand));
        }
        default: return false;
    }
}

bool RuzuvodPlayer::WashViewActive() const {
    if (journal || watching || approach || still) return false;
    switch (stage) {
        case Stage::BedCup:
        case Stage::BedWash:
        case Stage::Wash: return true;
        case Stage::Refill: return Nearby();
        case Stage::Rise: return elapsed <= WashReleased;
        default: return false;
    }
}

bool RuzuvodPlayer::CanWatchWash() const {
    return WashViewActive() && !washAutoplay && duration <= 0 && !actionHeld &&
           (stage == Stage::BedCup || stage == Stage::Refill);
}

bool RuzuvodPlayer::RisePaused() const {
    return stage == Stage::Rise && duration > 0 && actionHeld && !watching && !approach && !journal && !still;
}

bool RuzuvodPlayer::InFold() const {
    return journal && !reviewOpen && !options && foldLeaf >= 0 && selected == foldLeaf;
}

}  // namespace devezer
