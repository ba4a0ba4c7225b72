// The fabric shadow layout library ("Interiors/FabricDepth").
#include "clothing/FabricDepth.h"
#include "tests/fuzz/Harness.h"

DEVEZER_FUZZ_ENTRY {
    return devezer::fuzz::Expect([&] { devezer::FabricDepth::ReadLibrary(devezer::fuzz::Bytes(data, size)); });
}
