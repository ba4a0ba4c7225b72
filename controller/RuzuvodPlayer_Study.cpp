// The predicates of the washing views and of the held rise.
#include "controller/RuzuvodPlayer.h"

namespace devezer {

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

}  // namespace devezer
