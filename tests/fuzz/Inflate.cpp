// Raw deflate streams, the payload of the baked fields and volumes.
#include "platform/io/Deflate.h"
#include "tests/fuzz/Harness.h"

DEVEZER_FUZZ_ENTRY {
    return devezer::fuzz::Expect([&] { platform::Inflate(devezer::fuzz::Bytes(data, size)); });
}
