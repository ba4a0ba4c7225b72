// The garment study meshes ("Study/Garments").
#include "clothing/GarmentMeshes.h"
#include "tests/fuzz/Harness.h"

DEVEZER_FUZZ_ENTRY {
    return devezer::fuzz::Expect([&] { devezer::ReadGarmentMeshes(devezer::fuzz::Bytes(data, size)); });
}
