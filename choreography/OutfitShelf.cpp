#include "choreography/OutfitShelf.h"

#include "platform/core/SceneObject.h"

namespace devezer {

OutfitShelf::OutfitShelf(platform::Transform& rack_) : rack(&rack_) {}

void OutfitShelf::ClosePanel() {
    if (bundle) bundle->Owner().SetActive(false);
}

}  // namespace devezer
