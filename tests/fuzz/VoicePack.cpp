// The recorded voices: the mouth and breathing curves and a locale's voice pack.
#include "content/ContentErrors.h"
#include "content/VoicePack.h"
#include "tests/fuzz/Harness.h"

DEVEZER_FUZZ_ENTRY {
    using namespace devezer;
    const auto bytes = fuzz::Bytes(data, size);
    fuzz::Expect<MissingKeyError>([&] {
        const Articulation mouth = ReadArticulation(bytes);
        ReadPhrasing(bytes, mouth);
    });
    static const std::map<std::string, WordClock, std::less<>> books;
    for (StudyLocale locale : {StudyLocale::English, StudyLocale::Hebrew, StudyLocale::Russian})
        fuzz::Expect<MissingKeyError>([&] { ReadVoicePack(bytes, locale, 30, books); });
    return 0;
}
