// The posing and the shots of the stages after the bathroom, each of its own feature. Until a
// feature is built, its routine leaves the pose and the camera as the dispatch made them.
#include "controller/RuzuvodPlayer.h"

namespace devezer {

void RuzuvodPlayer::UpdateFold() {}

}  // namespace devezer
