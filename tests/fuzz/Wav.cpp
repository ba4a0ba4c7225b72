// Recorded sounds: RIFF WAVE files.
#include "platform/audio/Wav.h"
#include "tests/fuzz/Harness.h"

DEVEZER_FUZZ_ENTRY {
    return devezer::fuzz::Expect([&] { platform::ReadWav(devezer::fuzz::Bytes(data, size), "fuzz"); });
}
