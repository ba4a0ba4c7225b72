// The one place that applies the pause of walking, the action sounds and the recited voice;
// every opening or closing of the journal, a watched motion, a held action or a held
// commentary calls it.
#include "character/BedroomWalk.h"
#include "controller/RuzuvodPlayer.h"

namespace devezer {

void RuzuvodPlayer::Freeze() {
    const bool paused = journal || commentaryHeld || actionHeld || watching;
    if (walk) walk->SetPaused(paused);
    if (sounds) sounds->PauseAction(paused);
    UpdateVoicePause();
}

}  // namespace devezer
