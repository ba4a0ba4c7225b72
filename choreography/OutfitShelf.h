#pragma once
// The clothes shelf in the bedroom: the "Sliding panel" door and the "Gliding shelf" under its
// rack, with the bundle of day clothes that is laid out before the change in bed.
#include "platform/core/Transform.h"

namespace devezer {

class OutfitShelf {
public:
    explicit OutfitShelf(platform::Transform& rack);
    virtual ~OutfitShelf() = default;
    OutfitShelf(const OutfitShelf&) = delete;
    OutfitShelf& operator=(const OutfitShelf&) = delete;

    // Hides the bundle.
    virtual void ClosePanel();

    platform::Transform* rack = nullptr;
    platform::Transform* bundle = nullptr;  // the clothes bundle
};

}  // namespace devezer
