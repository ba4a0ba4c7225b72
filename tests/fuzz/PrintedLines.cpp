// The printed lines of the prayer book on the desk ("Study/PrintedLines").
#include "content/OpenSiddur.h"
#include "tests/fuzz/Harness.h"

DEVEZER_FUZZ_ENTRY {
    return devezer::fuzz::Expect([&] { devezer::ReadPrintedLines(devezer::fuzz::Bytes(data, size)); });
}
