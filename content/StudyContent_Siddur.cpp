// Loading the prayer passages and their word clocks.
#include <algorithm>

#include "content/ContentErrors.h"
#include "content/StudyContent.h"
#include "interface/PreferenceKeys.h"
#include "platform/core/Errors.h"
#include "platform/io/Preferences.h"
#include "platform/io/Resources.h"

namespace devezer {

void StudyContent::LoadCues() {
    const auto bytes = platform::Resources::LoadBytes("Study/WordCues");
    if (!bytes) return;  // no timing: recitations run without highlighted words
    const auto file = platform::Resources::Locate("Study/WordCues");
    wordTimes = ReadWordCues(*bytes, ReadPhraseCounts(), file ? file->string() : std::string("Study/WordCues"));
}

void StudyContent::LoadSiddur() {
    LoadCues();
    hebrewFont = RequiredFont("Study/BayitTitle");
    script = static_cast<Script>(std::clamp(platform::Preferences::GetInt(prefs::PrayerScript, 0), 0, 4));
    pointed = platform::Preferences::GetInt(prefs::Vowels, 0) != 0;

    std::map<std::string, Row, std::less<>> russianRows;
    for (const Row& row : TextRows("Siddur/PrayersRu")) {
        if (row.size() < 4) throw platform::FormatError("Russian prayer row needs four cells: " + row[0]);
        if (!russianRows.emplace(row[0], row).second)
            throw platform::InvalidDataError("Russian prayer given twice: " + row[0]);
    }

    int dividers = 0;  // rows keyed "strength" or "glory" so far: the pages of the morning blessings
    for (const Row& row : TextRows("Siddur/Prayers")) {
        if (row.size() < 6) throw platform::FormatError("Prayer row needs six cells: " + row[0]);
        const auto stage = StageFromName(row[0]);
        if (!stage) throw platform::FormatError("Unknown stage in prayer row: " + row[0]);
        if (row[1] == "strength" || row[1] == "glory") ++dividers;
        const int page = *stage == Stage::Devezer ? dividers : 0;
        const auto ru = russianRows.find(row[1]);
        if (ru == russianRows.end()) throw MissingKeyError("No Russian prayer row for " + row[1]);
        sections[{*stage, page}].emplace_back(row, ru->second);
    }

    // Every clock must fit its passage's texts, so no highlight or lookup runs past them.
    for (const auto& [at, passages] : sections)
        for (const Passage& passage : passages) {
            const auto clock = wordTimes.find(passage.key);
            if (clock != wordTimes.end()) clock->second.CheckAgainst(passage);
        }
}

int StudyContent::PrayerStart(Stage s, int page) const {
    int start = 0;
    for (int p = 0; p < page; ++p) {
        const auto it = sections.find({s, p});
        if (it == sections.end())
            throw MissingKeyError("No prayer page " + std::to_string(p) + " in " + std::string(StageName(s)));
        start += static_cast<int>(it->second.size());
    }
    return start;
}

}  // namespace devezer
