// Which side acts next, the recall question of the side-choosing steps, and the drag of a
// garment behind the cover.
#include "clothing/Dressing.h"
#include "controller/RuzuvodPlayer.h"

namespace devezer {

bool RuzuvodPlayer::RightNext() const {
    if (stage == Stage::BedWash || stage == Stage::Wash) return count % 2 == 0;
    if (stage == Stage::Dress) return count >= 0 && count < Dressing::Count && Dressing::IsRight(count);
    return count == 0 || count == 3;
}

bool RuzuvodPlayer::RecallQuestion() const {
    return practice && !revealed && Sided() && duration <= 0 && Nearby() && retry <= 0;
}

bool RuzuvodPlayer::Sewing() const {
    return WardrobeOpen() && duration > 0 && manualCloth && !clothFree && !approach;
}

bool RuzuvodPlayer::WaitingForCloth() const {
    return Sewing() && Progress() >= ClothStart() - 0.0001f && clothGoal < ClothEnd();
}

}  // namespace devezer
