// The armhole rings of the fitted sleeves ("Armholes").
#include "clothing/Tailoring.h"
#include "tests/fuzz/Harness.h"

DEVEZER_FUZZ_ENTRY {
    return devezer::fuzz::Expect([&] { devezer::Tailoring::ReadArmholes(devezer::fuzz::Bytes(data, size)); });
}
