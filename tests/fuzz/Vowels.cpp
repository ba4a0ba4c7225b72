// The pointed-word atlas ("Study/Vowels"): its header, word pictures, passages and pixel stream.
#include "content/PointedHebrew.h"
#include "tests/fuzz/Harness.h"

DEVEZER_FUZZ_ENTRY {
    return devezer::fuzz::Expect([&] { devezer::PointedHebrew::Read(devezer::fuzz::Bytes(data, size)); });
}
