#include "content/WordClock.h"

#include <algorithm>

#include "content/ContentErrors.h"
#include "content/TextRows.h"
#include "platform/core/Errors.h"

namespace devezer {

namespace {

// A phrase count: a decimal number from 0 to 255.
int ParseCount(std::string_view text) {
    const int value = ParseDecimal(text);
    if (value < 0 || value > 255)
        throw platform::FormatError("Phrase count out of range: " + std::string(text));
    return value;
}

std::vector<int> ParseCounts(std::string_view cell) {
    std::vector<int> counts;
    std::size_t start = 0;
    while (true) {
        const std::size_t blank = cell.find(' ', start);
        counts.push_back(
            ParseCount(cell.substr(start, blank == std::string_view::npos ? blank : blank - start)));
        if (blank == std::string_view::npos) return counts;
        start = blank + 1;
    }
}

}  // namespace

PhraseCounts ReadPhraseCounts() {
    PhraseCounts phrases;
    for (const Row& row : TextRows("Siddur/PhrasesRu")) {
        if (row.size() < 2) throw platform::FormatError("Phrase counts missing for " + row[0]);
        if (!phrases.emplace(row[0], ParseCounts(row[1])).second)
            throw platform::InvalidDataError("Phrase counts given twice for " + row[0]);
    }
    return phrases;
}

BookClocks ReadWordCues(std::span<const std::uint8_t> bytes, const PhraseCounts& phrases, std::string_view name) {
    BookClocks clocks;
    platform::BinaryReader input(bytes);
    try {
        const int count = input.ReadI32();
        for (int i = 0; i < count; ++i) {
            std::string key = input.ReadString();
            const auto counts = phrases.find(key);
            if (counts == phrases.end()) throw MissingKeyError("No Russian phrase counts for " + key);
            WordClock clock(input, counts->second);
            clocks.insert_or_assign(std::move(key), std::move(clock));
        }
    } catch (const platform::InvalidDataError& e) {
        // A file cut short or out of order names itself.
        throw platform::InvalidDataError(std::string(name) + ": " + e.what());
    }
    return clocks;
}

Passage::Passage(const std::vector<std::string>& data, const std::vector<std::string>& ru)
    : key(data[1]), title(data[2]), titleRu(ru[1]), words{data[3], data[4], data[5], ru[2], ru[3]} {}

int WordCount(std::string_view text) {
    return static_cast<int>(std::count(text.begin(), text.end(), ' ')) + 1;
}

WordClock::WordClock(platform::BinaryReader& input, const std::vector<int>& russianCounts) {
    const int n = input.ReadU8();
    const int g = input.ReadU8();
    time.assign(static_cast<std::size_t>(n), 0);
    if (static_cast<int>(russianCounts.size()) != g) throw platform::InvalidDataError("Russian prayer phrase count");
    for (auto& t : time) t = input.ReadU16();
    std::vector<std::uint8_t> he(static_cast<std::size_t>(g)), en(he.size()), ru(he.size());
    int sum = 0;
    for (int i = 0; i < g; ++i) {
        he[static_cast<std::size_t>(i)] = input.ReadU8();
        en[static_cast<std::size_t>(i)] = input.ReadU8();
        sum += russianCounts[static_cast<std::size_t>(i)];
        if (sum > 255) throw OverflowError("Russian phrase ends pass 255");
        ru[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(sum);
    }
    hebrew = std::make_shared<const std::vector<std::uint8_t>>(std::move(he));
    english = std::make_shared<const std::vector<std::uint8_t>>(std::move(en));
    russian = std::make_shared<const std::vector<std::uint8_t>>(std::move(ru));
    spoken = hebrew;
}

WordClock::WordClock(const WordClock& book, StudyLocale language, platform::BinaryReader& input)
    : hebrew(book.hebrew), english(book.english), russian(book.russian) {
    spoken = language == StudyLocale::English ? english : language == StudyLocale::Russian ? russian : hebrew;
    const int n = input.ReadU8();
    if (!spoken || spoken->empty() || n != spoken->back() + 1) throw platform::InvalidDataError("Voice word count");
    time.resize(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < time.size(); ++i) {
        time[i] = input.ReadU16();
        if (i > 0 && time[i] <= time[i - 1]) throw platform::InvalidDataError("Voice word order");
    }
}

const WordClock::Ends& WordClock::Printed(Script script) const {
    if (script == Script::Russian) return russian;
    if (script == Script::English) return english;
    return hebrew;
}

int WordClock::Word(float seconds) const {
    const int words = Count() - 1;
    const double at = static_cast<double>(seconds) * 1000.0 + 29.0;
    for (int i = 0; i <= words - 2; ++i)
        if (at < time[static_cast<std::size_t>(i + 1)]) return i;
    return std::max(0, words - 1);
}

int WordClock::Group(int index, const std::vector<std::uint8_t>& ends) {
    const int groups = static_cast<int>(ends.size());
    for (int g = 0; g <= groups - 2; ++g)
        if (index < ends[static_cast<std::size_t>(g)]) return g;
    return std::max(0, groups - 1);
}

int WordClock::First(int group, const std::vector<std::uint8_t>& ends) {
    if (group <= 0 || ends.empty()) return 0;
    return ends[static_cast<std::size_t>(std::min<int>(group, static_cast<int>(ends.size()))) - 1];
}

int WordClock::SpokenWord(int printedIndex, Script script) const {
    if (FollowsWords(script)) return std::clamp(printedIndex, 0, std::max(0, Count() - 2));
    return First(Group(printedIndex, *Printed(script)), *spoken);
}

int WordClock::Move(int word, int step, Script script) const {
    if (FollowsWords(script)) return std::clamp(word + step, 0, std::max(0, Count() - 2));
    const int g = std::clamp(Group(word, *spoken) + step, 0, std::max(0, Groups() - 1));
    return First(g, *spoken);
}

void WordClock::Span(int word, Script script, int& start, int& end) const {
    if (FollowsWords(script)) {
        start = word;
        end = word + 1;
        return;
    }
    const auto& printed = *Printed(script);
    const int g = Group(word, *spoken);
    start = First(g, printed);
    end = printed.empty() ? 0 : printed[static_cast<std::size_t>(g)];
}

int WordClock::BookWord(int word) const {
    if (spoken == hebrew) return word;
    return First(Group(word, *spoken), *hebrew);
}

float WordClock::Onset(int word) const {
    if (time.empty()) return 0;
    const int i = std::clamp(word, 0, Count() - 1);
    return std::max(0.0f, time[static_cast<std::size_t>(i)] / 1000.0f - 0.022f);
}

float WordClock::EndOf(int word) const {
    if (time.empty()) return 0;
    if (word >= Count() - 2) return time.back() / 1000.0f;
    return Onset(word + 1);
}

void WordClock::CheckAgainst(const Passage& passage) const {
    const auto fail = [&] { throw platform::InvalidDataError("Word cues do not fit the passage " + passage.key); };
    if (Count() < 2 || Groups() < 1) fail();
    const int hebrewWords = WordCount(passage.words[static_cast<int>(Script::Hebrew)]);
    if (Count() - 1 > hebrewWords) fail();
    const auto fits = [&](const Ends& ends, std::initializer_list<Script> scripts) {
        int limit = 255;
        for (Script s : scripts) limit = std::min(limit, WordCount(passage.words[static_cast<int>(s)]));
        int last = 0;
        for (std::uint8_t e : *ends) {
            if (e < last || e > limit) fail();
            last = e;
        }
    };
    fits(hebrew, {Script::Hebrew, Script::Transliteration, Script::Cyrillic});
    fits(english, {Script::English});
    fits(russian, {Script::Russian});
}

void CurrentWords(const WordClock* timeline, bool readingActive, bool followWords, bool atEnd, float elapsed,
                  Script script, int& start, int& end) {
    start = end = 0;
    if (readingActive && followWords && timeline && !atEnd) timeline->Span(timeline->Word(elapsed), script, start, end);
}

bool LastOfReading(const std::vector<Passage>* reading, int line) {
    return reading && static_cast<int>(reading->size()) == line + 1;
}

}  // namespace devezer
