// The pointed-word atlas ("Study/Vowels"): its header, word pictures, passages and pixel stream,
// and the texture made of them (where an atlas's size turns into memory).
#include "content/PointedHebrew.h"
#include "tests/fuzz/Harness.h"

DEVEZER_FUZZ_ENTRY {
    return devezer::fuzz::Expect([&] { devezer::PointedHebrew atlas(devezer::fuzz::Bytes(data, size)); });
}
