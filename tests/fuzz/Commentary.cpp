// The commentary book ("Study/Commentary"), each reading checked against one fixed passage.
#include "content/Commentary.h"
#include "content/WordClock.h"
#include "tests/fuzz/Harness.h"

DEVEZER_FUZZ_ENTRY {
    static const devezer::Passage passage = [] {
        devezer::Passage p;
        p.key = "sight";
        p.words[static_cast<int>(devezer::Script::Hebrew)] = "ברוך אתה, פוקח עורים.";
        p.words[static_cast<int>(devezer::Script::English)] = "Blessed, opens eyes.";
        p.words[static_cast<int>(devezer::Script::Russian)] = "Благословен, открывающий.";
        return p;
    }();
    return devezer::fuzz::Expect([&] {
        devezer::ReadCommentary(
            devezer::fuzz::Text(data, size),
            [](std::string_view key) { return key == "sight" ? &passage : nullptr; },
            [](const std::string&) {});
    });
}
