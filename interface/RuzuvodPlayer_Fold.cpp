// Whether the study book shows a garment step, and whether its viewer is open on it.
#include "controller/RuzuvodPlayer.h"

namespace devezer {

bool RuzuvodPlayer::GarmentPage() const {
    if (selected < 0 || selected >= static_cast<int>(entries.size())) return false;
    const Entry& e = entries[static_cast<std::size_t>(selected)];
    return e.at == Stage::Dress && e.index >= 0;
}

bool RuzuvodPlayer::InFold() const {
    return journal && !reviewOpen && !options && selected == foldLeaf && GarmentPage();
}

}  // namespace devezer
