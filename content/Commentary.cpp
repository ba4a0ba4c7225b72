// Reading the commentary book and checking each reading against its passage.
#include "content/Commentary.h"

#include <charconv>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "content/WordClock.h"
#include "controller/Enumerations.h"
#include "platform/core/Errors.h"

namespace devezer {

using nlohmann::json;
using platform::Vector2Int;

namespace {

int Decimal(std::string_view digits, std::string_view range) {
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        digits.front() == '-')
        throw platform::FormatError("Invalid commentary range " + std::string(range));
    return value;
}

// A reading that does not fit its passage: the message says what.
struct Misfit {
    std::string why;
};

std::string Text(const json& v, const char* what) {
    if (!v.is_string()) throw Misfit{std::string(what) + " is not a text"};
    return v.get<std::string>();
}

Texts Three(const json& owner, const char* key) {
    const auto it = owner.find(key);
    if (it == owner.end() || !it->is_array() || it->size() != 3)
        throw Misfit{std::string("\"") + key + "\" needs three texts"};
    return {Text((*it)[0], key), Text((*it)[1], key), Text((*it)[2], key)};
}

const json& Array(const json& owner, const char* key) {
    const auto it = owner.find(key);
    if (it == owner.end() || !it->is_array()) throw Misfit{std::string("\"") + key + "\" is not an array"};
    return *it;
}

std::vector<std::string> Strings(const json& owner, const char* key) {
    std::vector<std::string> out;
    for (const json& v : Array(owner, key)) out.push_back(Text(v, key));
    return out;
}

// The ranges of one translation: one per word of its text, each in order and on a Hebrew word.
void CheckRanges(const std::vector<Vector2Int>& ranges, std::string_view text, int hebrewWords,
                 const char* which) {
    if (static_cast<int>(ranges.size()) != WordCount(text))
        throw Misfit{std::string(which) + " ranges are not one per word of its text"};
    for (const Vector2Int r : ranges) {
        if (r.y < r.x)
            throw Misfit{std::string(which) + " range " + std::to_string(r.y) + " before " +
                         std::to_string(r.x)};
        if (r.y >= hebrewWords) throw Misfit{std::string(which) + " range past the Hebrew words"};
    }
}

ReadingStudy ReadReading(const json& entry, const Passage& passage) {
    ReadingStudy study;
    study.key = passage.key;
    const int hebrewWords = WordCount(passage.words[static_cast<int>(Script::Hebrew)]);
    for (const json& phrase : Array(entry, "phrases")) {
        if (!phrase.is_object()) throw Misfit{"a phrase is not an object"};
        study.phrases.push_back({Three(phrase, "n")});
    }
    for (const json& word : Array(entry, "words")) {
        if (!word.is_object()) throw Misfit{"a word is not an object"};
        const auto p = word.find("p");
        if (p == word.end() || !p->is_number_integer()) throw Misfit{"a word has no phrase"};
        const auto index = p->get<std::int64_t>();
        if (index < 0 || index >= static_cast<std::int64_t>(study.phrases.size()))
            throw Misfit{"a word's phrase is not one of its phrases"};
        study.words.push_back({Three(word, "g"), static_cast<int>(index)});
    }
    if (static_cast<int>(study.words.size()) != hebrewWords)
        throw Misfit{"the words are not one per Hebrew word"};
    study.en = Strings(entry, "en");
    study.ru = Strings(entry, "ru");
    study.paragraph = Three(entry, "paragraph");
    study.source = Three(entry, "source");
    if (entry.contains("hebrew")) {
        study.hebrew = Strings(entry, "hebrew");
        if (static_cast<int>(study.hebrew.size()) != hebrewWords)
            throw Misfit{"the shown Hebrew words are not one per Hebrew word"};
    }
    try {
        study.Prepare();
    } catch (const platform::FormatError& e) {
        throw Misfit{e.what()};
    }
    CheckRanges(study.english, passage.words[static_cast<int>(Script::English)], hebrewWords, "English");
    CheckRanges(study.russian, passage.words[static_cast<int>(Script::Russian)], hebrewWords, "Russian");
    return study;
}

}  // namespace

Vector2Int ReadingStudy::ParseRange(std::string_view range) {
    const std::size_t dash = range.find('-');
    if (dash == std::string_view::npos) {
        const int n = Decimal(range, range);
        return {n, n};
    }
    return {Decimal(range.substr(0, dash), range), Decimal(range.substr(dash + 1), range)};
}

void ReadingStudy::Prepare() {
    english.clear();
    russian.clear();
    for (const std::string& r : en) english.push_back(ParseRange(r));
    for (const std::string& r : ru) russian.push_back(ParseRange(r));
}

CommentaryBook ReadCommentary(std::string_view text,
                              const std::function<const Passage*(std::string_view)>& passage,
                              const std::function<void(const std::string&)>& warn) {
    json book;
    try {
        book = json::parse(text);
    } catch (const json::parse_error& e) {
        // Where the text stops being JSON (a file cut short stops at its end).
        throw platform::FormatError("Invalid commentary book: not JSON at byte " + std::to_string(e.byte));
    } catch (const json::exception&) {
        throw platform::FormatError("Invalid commentary book: not JSON");
    }
    if (!book.is_object() || !book.contains("readings") || !book["readings"].is_array())
        throw platform::FormatError("Invalid commentary book: no readings");

    CommentaryBook out;
    std::set<std::string, std::less<>> seen;
    for (const json& entry : book["readings"]) {
        const std::string key = entry.is_object() && entry.contains("key") && entry["key"].is_string()
                                    ? entry["key"].get<std::string>()
                                    : std::string();
        if (!key.empty() && !seen.insert(key).second)
            throw platform::InvalidDataError("Commentary given twice: " + key);
        const Passage* of = key.empty() ? nullptr : passage(key);
        if (!of) {
            warn("The commentary on \"" + key + "\" was left out: no such passage");
            continue;
        }
        try {
            out.emplace(key, ReadReading(entry, *of));
        } catch (const Misfit& m) {
            warn("The commentary on \"" + key + "\" was left out: " + m.why);
        }
    }
    return out;
}

std::vector<std::string> ShownHebrew(std::string_view hebrewText) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start <= hebrewText.size()) {
        std::size_t end = hebrewText.find(' ', start);
        if (end == std::string_view::npos) end = hebrewText.size();
        std::string_view word = hebrewText.substr(start, end - start);
        while (!word.empty() && std::string_view(",.!?:;").find(word.back()) != std::string_view::npos)
            word.remove_suffix(1);
        words.emplace_back(word);
        start = end + 1;
    }
    return words;
}

}  // namespace devezer
