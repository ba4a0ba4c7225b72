// PNG images: the decoder of every texture and cubemap.
#include "platform/io/Png.h"
#include "tests/fuzz/Harness.h"

DEVEZER_FUZZ_ENTRY {
    return devezer::fuzz::Expect([&] { platform::DecodePng(devezer::fuzz::Bytes(data, size), "fuzz"); });
}
