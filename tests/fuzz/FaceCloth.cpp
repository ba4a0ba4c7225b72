// The face cloth relief of the towel ("Character/FaceCloth").
#include "clothing/BeddingFiles.h"
#include "tests/fuzz/Harness.h"

DEVEZER_FUZZ_ENTRY {
    return devezer::fuzz::Expect([&] { devezer::ReadFaceCloth(devezer::fuzz::Bytes(data, size)); });
}
