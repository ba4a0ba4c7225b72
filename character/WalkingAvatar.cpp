#include "character/WalkingAvatar.h"

namespace devezer {

void WalkingAvatar::SetOutfit(bool dressedNow, int step, bool packedNow) {
    dressed = dressedNow;
    shoeStep = step;
    packed = packedNow;
}

}  // namespace devezer
