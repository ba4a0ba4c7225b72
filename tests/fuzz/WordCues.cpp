// The word cues of the recited prayers ("Study/WordCues"), against a fixed phrase table.
#include "content/ContentErrors.h"
#include "content/WordClock.h"
#include "tests/fuzz/Harness.h"

DEVEZER_FUZZ_ENTRY {
    static const devezer::PhraseCounts phrases = {{"modeh_ani", {1, 1}}, {"a", {2}}, {"b", {1, 2, 3}}, {"c", {}}};
    return devezer::fuzz::Expect<devezer::MissingKeyError, devezer::OverflowError>(
        [&] { devezer::ReadWordCues(devezer::fuzz::Bytes(data, size), phrases, "fuzz"); });
}
