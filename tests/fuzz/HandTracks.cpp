// The lace hand tracks ("Character/Exchange").
#include "clothing/LaceBooks.h"
#include "tests/fuzz/Harness.h"

DEVEZER_FUZZ_ENTRY {
    return devezer::fuzz::Expect([&] { devezer::ReadHandTracks(devezer::fuzz::Bytes(data, size)); });
}
