// A reader's checks on the texts shipped with the game: the words of the commentary's English and
// Russian lines land on the Hebrew word they render, Hebrew captions hold no Latin letters, the
// Russian pages open securely in Russian, and every name is spelt one way in each language.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ContentFixtures.h"
#include "clothing/Dressing.h"
#include "content/Commentary.h"
#include "content/SourceLibrary.h"
#include "content/StudyContent.h"
#include "content/TextRows.h"
#include "platform/io/Resources.h"

using namespace devezer;
using namespace devezer::test;

namespace {

// The game's tables and its commentary book.
struct ShippedTexts : GameContent {
    CommentaryBook commentary;
    ShippedTexts() {
        const auto text = platform::Resources::LoadText("Study/Commentary");
        if (text)
            commentary = ReadCommentary(
                *text, [&](std::string_view key) { return Find(key); }, [](const std::string&) {});
    }
};

// Decodes UTF-8 into code points.
std::u32string Decode(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

// The lower-case words of a text: runs of letters and digits, with inner hyphens and apostrophes.
std::vector<std::u32string> Words(std::string_view text) {
    std::vector<std::u32string> words;
    std::u32string word;
    for (char32_t c : Decode(text)) {
        if (c >= U'A' && c <= U'Z') c += 0x20;
        if (c >= 0x410 && c <= 0x42F) c += 0x20;
        if (c == 0x401) c = 0x451;
        const bool letter = (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || (c >= 0x430 && c <= 0x45F);
        if (letter || ((c == U'-' || c == U'\'' || c == U'’') && !word.empty())) {
            word.push_back(c);
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t blank = text.find(' ', start);
        out.push_back(text.substr(start, blank == std::string::npos ? blank : blank - start));
        if (blank == std::string::npos) return out;
        start = blank + 1;
    }
}

}  // namespace

// A word of the English or Russian line that some Hebrew word's gloss repeats must land on a word
// whose gloss repeats it: hovering "works" lights the word glossed "the works", not its neighbour.
// Short words, and the few pronouns and particles that Hebrew writes as part of another word, are
// not checked.
TEST(ShippedTexts, CommentaryWordsLandOnTheHebrewTheyRender) {
    ShippedTexts game;
    ASSERT_FALSE(game.commentary.empty());
    const std::set<std::u32string> joined = {U"your", U"upon", U"have", U"тебя"};
    for (const auto& [key, study] : game.commentary) {
        const Passage* passage = game.Find(key);
        ASSERT_NE(passage, nullptr) << key;
        const struct {
            Script script;
            int gloss;
            const std::vector<platform::Vector2Int>& ranges;
        } lines[] = {{Script::English, 0, study.english}, {Script::Russian, 2, study.russian}};
        for (const auto& line : lines) {
            std::vector<std::set<std::u32string>> glossed;
            for (const WordStudy& w : study.words) {
                const auto words = Words(w.g[line.gloss]);
                glossed.emplace_back(words.begin(), words.end());
            }
            const std::vector<std::string> shown = Split(passage->words[static_cast<int>(line.script)]);
            ASSERT_EQ(shown.size(), line.ranges.size()) << key;
            for (std::size_t i = 0; i < shown.size(); ++i) {
                const auto words = Words(shown[i]);
                if (words.empty() || words[0].size() < 4 || joined.count(words[0])) continue;
                const int first = line.ranges[i].x, last = line.ranges[i].y;
                bool own = false, elsewhere = false;
                for (int h = 0; h < static_cast<int>(glossed.size()); ++h) {
                    const bool has = glossed[h].count(words[0]) > 0;
                    (h >= first && h <= last ? own : elsewhere) |= has;
                }
                EXPECT_TRUE(own || !elsewhere) << key << " " << shown[i] << " (word " << i << ") lands on " << first
                                               << "-" << last;
            }
        }
    }
}

// Hebrew is drawn right to left; a Latin word inside it breaks the line's order and is a name the
// Hebrew reader cannot read.
TEST(ShippedTexts, HebrewCaptionsHoldNoLatinLetters) {
    ShippedTexts game;
    std::vector<std::string> hebrew;
    const auto add = [&](std::string_view t) { hebrew.emplace_back(t); };
    for (const Reference& r : Library()) add(r.hebrew);
    for (auto t : MotionLessonTexts(true)) add(t);
    for (bool bath : {false, true}) {
        game.content.BuildIndex(bath);
        for (const Lesson& l : game.content.lessons)
            for (const std::string* t : {&l.titleHe, &l.hebrew.law, &l.hebrew.custom, &l.hebrew.source}) add(*t);
    }
    for (const auto& chapter : game.content.cases)
        for (const RuzuvodCase& item : chapter)
            for (int part = 0; part < 5; ++part) add(item.Text(part, true));
    for (const Row& row : game.content.riseText)
        for (int cell : {2, 4, 6}) add(row[cell]);
    for (const auto& [key, study] : game.commentary) {
        for (const WordStudy& w : study.words) add(w.g[1]);
        for (const PhraseStudy& p : study.phrases) add(p.n[1]);
        add(study.paragraph[1]);
        add(study.source[1]);
    }
    for (const std::string& t : hebrew)
        EXPECT_EQ(t.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"), std::string::npos) << t;
}

// Every Russian page a source offers is a Russian one (no Ukrainian section), opened over https,
// and a source has at most one.
TEST(ShippedTexts, RussianPagesAreSecureAndRussian) {
    ShippedTexts game;
    std::set<int> sources;
    int rows = 0;
    for (const Row& row : TextRows("Study/LinksRu")) {
        ++rows;
        ASSERT_EQ(row.size(), 2u);
        const int index = std::stoi(row[0]);
        EXPECT_TRUE(sources.insert(index).second) << index;
        EXPECT_TRUE(index >= 0 && index < LibrarySize) << index;
        EXPECT_EQ(row[1].rfind("https://", 0), 0u) << row[1];
        EXPECT_EQ(row[1].find("/ua/"), std::string::npos) << row[1];
        EXPECT_EQ(row[1].find(".ua/"), std::string::npos) << row[1];
    }
    EXPECT_GT(rows, 0);
}

// A name the player meets in several places is spelt one way in each language: the spelling kept
// beside the forms it replaces, and the names of works and people that no reader could look up.
TEST(ShippedTexts, EachNameIsSpeltOneWayInEachLanguage) {
    ShippedTexts game;
    std::string english, hebrew, russian;
    const auto join = [](std::string& to, std::string_view t) {
        to += t;
        to += '\n';
    };
    for (const Reference& r : Library()) {
        join(english, r.name);
        join(hebrew, r.hebrew);
    }
    for (bool bath : {false, true}) {
        game.content.BuildIndex(bath);
        for (const Lesson& l : game.content.lessons) {
            for (const std::string* t : {&l.title, &l.english.law, &l.english.custom, &l.english.source})
                join(english, *t);
            for (const std::string* t : {&l.titleHe, &l.hebrew.law, &l.hebrew.custom, &l.hebrew.source})
                join(hebrew, *t);
            for (const std::string* t : {&l.titleRu, &l.russian.law, &l.russian.custom, &l.russian.source})
                join(russian, *t);
        }
    }
    for (const auto& [key, study] : game.commentary) {
        std::vector<const Texts*> texts = {&study.paragraph, &study.source};
        for (const WordStudy& w : study.words) texts.push_back(&w.g);
        for (const PhraseStudy& p : study.phrases) texts.push_back(&p.n);
        for (const Texts* t : texts) {
            join(english, (*t)[0]);
            join(hebrew, (*t)[1]);
            join(russian, (*t)[2]);
        }
    }
    for (const char* table : {"Study/InterfaceRu", "Study/BookRu", "Study/DetailsRu"})
        for (const Row& row : TextRows(table)) {
            join(english, row[0]);
            join(russian, row[1]);
        }
    for (const Row& row : TextRows("Study/SourcesRu")) join(russian, row[1]);
    for (auto t : MotionLessonTexts(false)) join(english, t);
    for (auto t : MotionLessonTexts(true)) join(hebrew, t);
    for (int i = 0; i < Dressing::Count; ++i) {
        join(english, Dressing::Teaching(i));
        join(english, Dressing::Source(i));
    }

    struct Spelling {
        const std::string* text;
        const char* kept;
        std::vector<const char*> replaced;
    };
    const Spelling spellings[] = {
        {&english, "Siddur Torah Or", {"Tehillat Hashem"}},
        {&hebrew, "סידור תורה אור", {"תהלת ה'"}},
        {&russian, "Сидур «Тора ор»", {"Теилат а-Шем", "Теилат ѓа-Шем"}},
        {&hebrew, "ברכת כהנים", {"ברכת כוהנים"}},
        {&russian, "коэн", {"коѓен", "коѓаним"}},
        {&russian, "«Эйлу дварим»", {"«Элу дварим»"}},
        {&russian, "«Элокай нешама»", {"«Элокай, нешама»"}},
        {&russian, "ѓа-Наси", {" а-Наси"}},
        {&russian, "простын", {"покрывал"}},
        {&russian, "Утро буднего дня", {"будничного"}},
        // Names no reader could look up, and their spellings in each language.
        {&english, "Shulchan Aruch HaRav",
         {"Velmir", "Oskareth", "Stavrick", "Jessamoor", "Holmvere", "Marrowin", "Quorvel", "Brakvold",
          "Tollisen", "Zemmorin", "Ellidrun", "Carvanth", "Pennivar"}},
        {&hebrew, "שו״ע הרב",
         {"ברקוולד", "אוסקרת", "סטבריק", "ג׳סמור", "טוליסן", "זמורין", "אלידרון", "קרוונת", "פניבר"}},
        {&russian, "Шульхан арух ѓа-Рав",
         {"Велмир", "Оскарет", "Ставрик", "Браквольд", "Толлисен", "Земморин", "Эллидрун", "Карвант", "Джессамур",
          "Холмвир", "Марровин", "Кворвел", "Пеннивар"}},
    };
    for (const Spelling& s : spellings) {
        EXPECT_NE(s.text->find(s.kept), std::string::npos) << s.kept;
        for (const char* other : s.replaced) EXPECT_EQ(s.text->find(other), std::string::npos) << other << " for " << s.kept;
    }
}
