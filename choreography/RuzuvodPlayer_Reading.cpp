// The page turns of the prayer book on the desk.
#include "controller/RuzuvodPlayer.h"

namespace devezer {

// Without a prayer book on the desk no page turns: the step goes straight to its recitation.
bool RuzuvodPlayer::StartTurn() { return false; }
bool RuzuvodPlayer::Turning() const { return false; }
void RuzuvodPlayer::SettleTurn() {}

}  // namespace devezer
