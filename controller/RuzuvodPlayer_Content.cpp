// The stage machine's hand-off to the recitation of a step's passages.
#include "controller/RuzuvodPlayer.h"

namespace devezer {

// A step is recited through the voice's playback clock, which drives the passages and ends
// the step. Until that clock plays the passages, no step waits on a recitation: each action
// runs by its own clock, so the morning never stalls on a prayer it cannot read out.
bool RuzuvodPlayer::BeginRecitation() { return false; }

void RuzuvodPlayer::UpdateRecitation(Command cmd) {}

}  // namespace devezer
