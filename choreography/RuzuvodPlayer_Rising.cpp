// The thanks gesture in bed and the end of rising with the basin.
#include "character/BedroomWalk.h"
#include "controller/RuzuvodPlayer.h"

namespace devezer {

void RuzuvodPlayer::SayThanks(float palms) { pouredPalms = palms; }

void RuzuvodPlayer::EndStanding() {
    if (walk) walk->SetEnabled(true);
}

}  // namespace devezer
