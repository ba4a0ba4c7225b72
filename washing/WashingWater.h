#pragma once
// The dynamic water of the washing: one mesh rebuilt on each call (streams, drops, ripples,
// film on the hands). One instance runs the tap at the washstand ("Faucet stream").
#include "platform/core/Component.h"

namespace devezer {

class WashingWater : public platform::Component {
public:
    // The fraction of a rinse at which the tap opens: 0.113 for the mouth rinse, 0.126 for the
    // face wash.
    static constexpr float TapOpens(bool mouth) { return mouth ? 0.113f : 0.126f; }
};

}  // namespace devezer
