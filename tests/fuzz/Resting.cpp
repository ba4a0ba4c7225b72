// The bolster contact field ("Interiors/Resting").
#include <stdexcept>

#include "clothing/BeddingFiles.h"
#include "tests/fuzz/Harness.h"

DEVEZER_FUZZ_ENTRY {
    return devezer::fuzz::Expect<std::overflow_error>(
        [&] { devezer::ReadRestingField(devezer::fuzz::Bytes(data, size)); });
}
