#include <gtest/gtest.h>

#include "ContentFixtures.h"
#include "content/ContentErrors.h"
#include "content/StudyContent.h"
#include "platform/core/Errors.h"

using namespace devezer;
using namespace devezer::test;
using platform::BinaryReader;
using platform::BinaryWriter;

namespace {

// One passage of the word cue table.
void WriteCue(BinaryWriter& w, const std::string& key, std::vector<std::uint16_t> times,
              std::vector<std::pair<int, int>> groups) {
    w.WriteString(key);
    w.WriteU8(static_cast<std::uint8_t>(times.size()));
    w.WriteU8(static_cast<std::uint8_t>(groups.size()));
    for (auto t : times) w.WriteU16(t);
    for (auto [he, en] : groups) {
        w.WriteU8(static_cast<std::uint8_t>(he));
        w.WriteU8(static_cast<std::uint8_t>(en));
    }
}

WordClock Book(std::vector<std::uint16_t> times, std::vector<std::pair<int, int>> groups, std::vector<int> ru) {
    BinaryWriter w;
    WriteCue(w, "k", times, groups);
    const auto bytes = w.Take();
    BinaryReader in(bytes);
    in.ReadString();
    return WordClock(in, ru);
}

WordClock Voice(const WordClock& book, StudyLocale language, std::vector<std::uint16_t> times) {
    BinaryWriter w;
    w.WriteU8(static_cast<std::uint8_t>(times.size()));
    for (auto t : times) w.WriteU16(t);
    const auto bytes = w.Take();
    BinaryReader in(bytes);
    return WordClock(book, language, in);
}

}  // namespace

TEST(WordClock, SpokenWordOnsetAndEnd) {
    const WordClock clock = Book({0, 400, 900, 1500}, {{3, 2}}, {3});
    const std::pair<float, int> words[] = {{0, 0}, {0.370f, 0}, {0.372f, 1}, {0.9f, 2}, {5, 2}};
    for (auto [seconds, word] : words) EXPECT_EQ(clock.Word(seconds), word) << seconds;
    EXPECT_FLOAT_EQ(clock.Onset(0), 0);
    EXPECT_FLOAT_EQ(clock.Onset(1), 0.378f);
    EXPECT_FLOAT_EQ(clock.EndOf(2), 1.5f);
    EXPECT_FLOAT_EQ(clock.EndOf(0), clock.Onset(1));
    EXPECT_EQ(clock.spoken, clock.hebrew);
    EXPECT_EQ(*clock.russian, (std::vector<std::uint8_t>{3}));
}

TEST(WordClock, PhrasesBetweenAnEnglishVoiceAndHebrewText) {
    // English ends (2, 5), Hebrew ends (3, 4); the voice speaks English.
    const WordClock book = Book({0, 100, 200, 300, 400}, {{3, 2}, {4, 5}}, {1, 1});
    const WordClock voice = Voice(book, StudyLocale::English, {0, 100, 200, 300, 400, 500});
    EXPECT_EQ(voice.hebrew, book.hebrew);  // shared, not copied
    EXPECT_TRUE(voice.FollowsWords(Script::English));
    EXPECT_FALSE(voice.FollowsWords(Script::Transliteration));
    EXPECT_EQ(voice.BookWord(3), 3);
    int start = -1, end = -1;
    voice.Span(3, Script::Hebrew, start, end);
    EXPECT_EQ(std::pair(start, end), std::pair(3, 4));
    voice.Span(3, Script::English, start, end);
    EXPECT_EQ(std::pair(start, end), std::pair(3, 4));
    for (int word : {0, 1}) EXPECT_EQ(voice.Move(word, +1, Script::Hebrew), 2);  // to the first English word of group 1
    EXPECT_EQ(voice.Move(4, +1, Script::Hebrew), 2);                            // the last group stays
    EXPECT_EQ(voice.Move(4, +1, Script::English), 4);                           // word by word, clamped to N − 2
    EXPECT_EQ(voice.SpokenWord(3, Script::Hebrew), 2);
    EXPECT_EQ(voice.SpokenWord(9, Script::English), 4);
}

TEST(WordClock, RussianEndsAndVoiceChecks) {
    EXPECT_EQ(*Book({0, 1}, {{1, 1}, {1, 1}, {1, 1}}, {2, 3, 1}).russian, (std::vector<std::uint8_t>{2, 5, 6}));
    EXPECT_THROW(Book({0, 1}, {{1, 1}, {1, 1}}, {200, 100}), OverflowError);
    try {
        Book({0, 1}, {{1, 1}}, {1, 2});
        FAIL();
    } catch (const platform::InvalidDataError& e) {
        EXPECT_STREQ(e.what(), "Russian prayer phrase count");
    }
    // A voice whose spoken ends end in 12 carries 13 times.
    const WordClock book = Book({0, 1}, {{12, 12}}, {12});
    std::vector<std::uint16_t> times(13);
    for (std::size_t i = 0; i < times.size(); ++i) times[i] = static_cast<std::uint16_t>(i * 10);
    EXPECT_EQ(Voice(book, StudyLocale::Hebrew, times).Count(), 13);
    const std::pair<std::vector<std::uint16_t>, const char*> faults[] = {
        {std::vector<std::uint16_t>(times.begin(), times.end() - 1), "Voice word count"},
        {{0, 10, 20, 20, 40, 50, 60, 70, 80, 90, 100, 110, 120}, "Voice word order"},
    };
    for (const auto& [bad, message] : faults) {
        try {
            Voice(book, StudyLocale::Russian, bad);
            ADD_FAILURE() << message;
        } catch (const platform::InvalidDataError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

TEST(PrayerLoading, PagesOfTheMorningBlessings) {
    ResourceFolder folder;
    std::string rows, ru;
    for (const char* key : {"a", "b", "strength", "c", "glory", "d"}) {
        rows += Cells({"Devezer", key, "T", "e", "h", "t"}) + "\n";
        ru += Cells({key, "Т", "р", "к"}) + "\n";
    }
    rows += Cells({"Torah", "e", "T", "e", "h", "t", "ignored"}) + "\n";
    ru += Cells({"e", "Т", "р", "к"}) + "\n";
    folder.Write("Siddur/Prayers", rows);
    folder.Write("Siddur/PrayersRu", ru);
    folder.Preferences().SetInt("Devezer.PrayerScript", 9);
    StudyContent content;
    content.LoadSiddur();
    const auto keys = [&](int page) {
        std::vector<std::string> k;
        for (const auto& p : content.sections.at({Stage::Devezer, page})) k.push_back(p.key);
        return k;
    };
    EXPECT_EQ(keys(0), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(keys(1), (std::vector<std::string>{"strength", "c"}));
    EXPECT_EQ(keys(2), (std::vector<std::string>{"glory", "d"}));
    EXPECT_EQ(content.sections.at({Stage::Torah, 0}).size(), 1u);
    EXPECT_EQ(content.script, Script::Cyrillic);  // clamped
    EXPECT_TRUE(content.wordTimes.empty());       // no word cue table
    EXPECT_EQ(content.PrayerStart(Stage::Devezer, 2), 4);
    EXPECT_THROW(content.PrayerStart(Stage::Devezer, 4), MissingKeyError);
    EXPECT_EQ(content.sections.at({Stage::Devezer, 1})[0].words[3], "р");

    folder.Write("Siddur/PrayersRu", ru.substr(0, ru.find("glory")));  // glory, d and e lose their rows
    EXPECT_THROW(StudyContent().LoadSiddur(), MissingKeyError);
}

TEST(PrayerLoading, WordCuesAndTheirFaults) {
    const auto write = [](ResourceFolder& f, const std::string& phrases, int declared, bool truncate,
                          std::vector<std::uint16_t> times = {0, 300, 700}) {
        f.Write("Siddur/Prayers", Cells({"Thanks", "modeh_ani", "T", "I thank", "מודה אני", "Modeh ani"}) + "\n");
        f.Write("Siddur/PrayersRu", Cells({"modeh_ani", "Т", "Благодарю Тебя", "Моде ани"}) + "\n");
        f.Write("Siddur/PhrasesRu", phrases);
        BinaryWriter w;
        w.WriteI32(declared);
        WriteCue(w, "modeh_ani", times, {{1, 1}, {2, 2}});
        auto bytes = w.Take();
        if (truncate) bytes.resize(bytes.size() - 3);
        f.WriteBytes("Study/WordCues", bytes);
    };
    {
        ResourceFolder folder;
        write(folder, "modeh_ani\t1 1\n", 1, false);
        StudyContent content;
        content.LoadSiddur();
        ASSERT_EQ(content.wordTimes.count("modeh_ani"), 1u);
        EXPECT_EQ(*content.wordTimes.at("modeh_ani").russian, (std::vector<std::uint8_t>{1, 2}));
    }
    struct Fault {
        const char* phrases;
        int declared;
        bool truncate;
        std::vector<std::uint16_t> times;
    };
    const Fault faults[] = {
        {"other\t1 1\n", 1, false, {0, 300, 700}},                      // no phrase counts for the key
        {"modeh_ani\t1  1\n", 1, false, {0, 300, 700}},                 // double blank
        {"modeh_ani\t1 256\n", 1, false, {0, 300, 700}},                // not a byte
        {"modeh_ani\t1 1\nmodeh_ani\t1 1\n", 1, false, {0, 300, 700}},  // key twice
        {"modeh_ani\t1 1\n", 2, false, {0, 300, 700}},                  // fewer passages than declared
        {"modeh_ani\t1 1\n", 1, true, {0, 300, 700}},                   // truncated
        {"modeh_ani\t1 1\n", 1, false, {0, 300, 700, 900}},             // more spoken words than the text has
        {"modeh_ani\t1 2\n", 1, false, {0, 300, 700}},                  // Russian groups past the Russian words
    };
    for (const Fault& f : faults) {
        ResourceFolder folder;
        write(folder, f.phrases, f.declared, f.truncate, f.times);
        EXPECT_ANY_THROW(StudyContent().LoadSiddur()) << f.phrases << f.declared << f.truncate;
    }
    // A cut file says which file it is.
    ResourceFolder folder;
    write(folder, "modeh_ani\t1 1\n", 1, true);
    try {
        StudyContent().LoadSiddur();
        ADD_FAILURE() << "loaded";
    } catch (const platform::InvalidDataError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("WordCues.bytes: Unexpected end of data"), std::string::npos) << what;
    }
}

TEST(PrayerLoading, CurrentWordsAndLastPassage) {
    const WordClock clock = Book({0, 400, 900, 1500}, {{3, 2}}, {3});
    int start = -1, end = -1;
    CurrentWords(&clock, true, true, false, 0.5f, Script::Hebrew, start, end);
    EXPECT_EQ(std::pair(start, end), std::pair(1, 2));
    CurrentWords(&clock, true, true, false, 0.5f, Script::English, start, end);
    EXPECT_EQ(std::pair(start, end), std::pair(0, 2));
    CurrentWords(&clock, true, false, false, 0.5f, Script::Hebrew, start, end);
    EXPECT_EQ(std::pair(start, end), std::pair(0, 0));
    CurrentWords(nullptr, true, true, false, 0.5f, Script::Hebrew, start, end);
    EXPECT_EQ(std::pair(start, end), std::pair(0, 0));
    const std::vector<Passage> reading(3);
    EXPECT_TRUE(LastOfReading(&reading, 2));
    EXPECT_FALSE(LastOfReading(&reading, 1));
    EXPECT_FALSE(LastOfReading(nullptr, 0));
}
