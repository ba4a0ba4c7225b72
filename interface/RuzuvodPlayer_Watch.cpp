// When watch closely may open, once its feature is built: the bedside study before waking (a
// feature of its own), the taking of the cup, the
// pours and the shoes at any time, and the washstand and doorway motions while their action
// runs or once the character stands at the station facing it.
#include "character/BedroomWalk.h"
#include "controller/Features.h"
#include "controller/RuzuvodPlayer.h"

namespace devezer {

bool RuzuvodPlayer::CanWatch() const {
    if (journal || options || approach) return false;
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

}  // namespace devezer
