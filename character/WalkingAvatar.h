#pragma once
// The procedural walking character, reached through BedroomWalk::Avatar once the man stands.
#include "platform/core/Component.h"

namespace devezer {

class WalkingAvatar : public platform::Component {
public:
    // Switches between night and day clothes when dressed changes; shows the right shoe from
    // shoe step 1 and the left one from step 2 (socks before); packed shows the bag packed.
    virtual void SetOutfit(bool dressed, int shoeStep, bool packed);

    bool Dressed() const { return dressed; }
    int ShoeStep() const { return shoeStep; }
    bool Packed() const { return packed; }

protected:
    bool dressed = false;
    int shoeStep = 0;
    bool packed = false;
};

}  // namespace devezer
