// The skin bead samples of the wet hands ("Character/WetPoints").
#include "tests/fuzz/Harness.h"
#include "washing/WaterBeads.h"

DEVEZER_FUZZ_ENTRY {
    return devezer::fuzz::Expect([&] { devezer::WaterBeads::Read(devezer::fuzz::Bytes(data, size)); });
}
