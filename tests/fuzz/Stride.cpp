// The stride rhythm table of the walking body ("Character/Stride").
#include "character/WalkingAvatar.h"
#include "tests/fuzz/Harness.h"

DEVEZER_FUZZ_ENTRY {
    devezer::WalkingAvatar::ReadRhythm(devezer::fuzz::Bytes(data, size));
    return 0;
}
