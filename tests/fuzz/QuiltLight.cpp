// The quilt light field ("Interiors/QuiltLight") and, from the same bytes, the hand shade field
// ("Interiors/QuiltShade") read against two seated and two side-lying keys.
#include "clothing/BeddingFiles.h"
#include "tests/fuzz/Harness.h"

DEVEZER_FUZZ_ENTRY {
    devezer::QuiltLightField light;
    light.seated = {0, 1};
    light.side = {0, 1};
    const int a = devezer::fuzz::Expect([&] { devezer::ReadQuiltLight(devezer::fuzz::Bytes(data, size)); });
    const int b = devezer::fuzz::Expect([&] { devezer::ReadQuiltShade(devezer::fuzz::Bytes(data, size), light); });
    return a | b;
}
