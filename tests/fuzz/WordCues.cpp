// The word cues of the recited prayers ("Study/WordCues"), against a fixed phrase table.
#include "content/ContentErrors.h"
#include "content/StudyContent.h"
#include "tests/fuzz/Harness.h"

DEVEZER_FUZZ_ENTRY {
    static const devezer::StudyContent::PhraseCounts phrases = {
        {"modeh_ani", {1, 1}}, {"a", {2}}, {"b", {1, 2, 3}}, {"c", {}}};
    return devezer::fuzz::Expect<devezer::MissingKeyError, devezer::OverflowError>([&] {
        devezer::StudyContent::ReadWordCues(devezer::fuzz::Bytes(data, size), phrases, "fuzz");
    });
}
