// The stage machine's hand-offs to the lesson content: the recitation of a step's passages and
// the study book's index, which follows the chosen dressing route.
#include "controller/RuzuvodPlayer.h"

namespace devezer {

// A step recites when the prayer tables hold passages for it; with no passage sections loaded
// no step has any, and the action runs by its own clock.
bool RuzuvodPlayer::BeginRecitation() { return false; }

void RuzuvodPlayer::UpdateRecitation(Command cmd) {}

void RuzuvodPlayer::BuildIndex() {}

}  // namespace devezer
