// The lacing book of the shoes ("Character/Lacing").
#include "clothing/LaceBooks.h"
#include "tests/fuzz/Harness.h"

DEVEZER_FUZZ_ENTRY {
    return devezer::fuzz::Expect([&] { devezer::ReadLacingBook(devezer::fuzz::Bytes(data, size)); });
}
