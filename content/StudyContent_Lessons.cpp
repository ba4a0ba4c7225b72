// The lesson, review and rise tables, the study language and translation.

#include "content/ContentErrors.h"
#include "content/MotionLessons.h"
#include "content/SourceLibrary.h"
#include "content/StudyContent.h"
#include "interface/PreferenceKeys.h"
#include "platform/core/Errors.h"
#include "platform/io/Preferences.h"

namespace devezer {

std::string Lesson::Pick(std::string_view text, bool bath) {
    const std::size_t tilde = text.find('~');
    if (tilde == std::string_view::npos) return std::string(text);
    return std::string(bath ? text.substr(tilde + 1) : text.substr(0, tilde));
}

Lesson::Lesson(int part, std::string enTitle, StudyNote note, const Row& data, const Row& ru, bool bath)
    : chapter(part), title(std::move(enTitle)), english(std::move(note)) {
    titleHe = Pick(data[2], bath);
    hebrew = {Pick(data[3], bath), Pick(data[4], bath), Pick(data[5], bath)};
    const auto [en, he] = StudyContent::Kind(data[1]);
    kind = en;
    kindHe = he;
    titleRu = Pick(ru[2], bath);
    russian = {Pick(ru[3], bath), Pick(ru[4], bath), Pick(ru[5], bath)};
}

RuzuvodCase::RuzuvodCase(int topic, Row fields) : lesson(topic), correct(ParseDecimal(fields[1])), row(std::move(fields)) {}

std::pair<std::string_view, std::string_view> StudyContent::Kind(std::string_view keyword) {
    if (keyword == "Law") return {"Halachah", "הלכה"};
    if (keyword == "Custom") return {"Custom", "מנהג"};
    if (keyword == "Kabbalah") return {"Kabbalistic custom", "מנהג על פי הקבלה"};
    if (keyword == "Prayer") return {"Prayer", "תפילה"};
    if (keyword == "Study") return {"Torah study", "לימוד תורה"};
    if (keyword == "Preparation") return {"Preparation", "הכנה"};
    return {"In practice", "הלכה למעשה"};
}

void StudyContent::LoadLessons(bool bathroomRoute, GarmentSteps steps) {
    garmentSteps = std::move(steps);
    studyText = RequiredFont("Study/BayitText");
    studyBold = RequiredFont("Study/BayitBold");
    studyTitle = RequiredFont("Study/BayitTitle");
    russian = std::make_unique<RussianText>();
    const int language = platform::Preferences::GetInt(prefs::StudyLanguage, script == Script::Hebrew ? 1 : 0);
    hebrewNotes = language == 1;
    russianNotes = language == 2;
    showNotes = platform::Preferences::GetInt(prefs::StudyPanel, 1) != 0;
    practice = platform::Preferences::GetInt(prefs::StudyRecall, 0) != 0;
    LoadLessonTable("Lessons", translations);
    LoadLessonTable("LessonsRu", russianLessons);
    BuildIndex(bathroomRoute);
    LoadReview();
    LoadRiseStudy();
}

void StudyContent::LoadLessonTable(std::string_view name, std::map<LessonKey, Row>& table) {
    for (const Row& row : TextRows("Study/" + std::string(name))) {
        if (row.size() < 6) throw platform::FormatError("Lesson row needs six cells: " + row[0]);
        if (!table.emplace(ParseLessonKey(row[0]), row).second)
            throw platform::InvalidDataError("Lesson given twice: " + row[0]);
    }
}

void StudyContent::LoadReview() {
    std::array<int, ChapterCount> counts{};
    for (const Row& row : TextRows("Study/Review")) {
        const LessonKey key = ParseLessonKey(row[0]);
        const auto topic = topicNumber.find(key);
        if (topic == topicNumber.end()) throw MissingKeyError("No lesson for review case " + row[0]);
        if (row.size() < 2) throw platform::FormatError("Check review case " + row[0]);
        RuzuvodCase item(topic->second, row);
        const int chapter = lessons[static_cast<std::size_t>(item.lesson)].chapter;
        int& count = counts[static_cast<std::size_t>(chapter)];
        if (row.size() != 12 || item.correct < 1 || item.correct > 3 || count >= ReviewSets)
            throw platform::FormatError("Check review case " + row[0]);
        cases[static_cast<std::size_t>(chapter)][static_cast<std::size_t>(count++)] = std::move(item);
    }
    for (int ch = 0; ch < ChapterCount; ++ch)
        if (counts[static_cast<std::size_t>(ch)] != ReviewSets)
            throw platform::FormatError("Missing review case for " + std::string(BuiltInTables::Parts[ch]));
}

void StudyContent::LoadRiseStudy() {
    const auto lines = SplitLines(RequiredText("Study/RiseNotes"));
    if (lines.size() != 7) throw platform::FormatError("Expected seven stops when rising.");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Row row = SplitCells(lines[i]);
        bool fit = row.size() == 8 && row[0] == MotionLessons::riseNames[i];
        for (const auto& cell : row) fit = fit && !IsBlank(cell);
        if (!fit) throw platform::FormatError("Check the bed exit lesson at " + std::to_string(i));

        std::vector<int> links;
        std::string_view cell = row[7];
        while (true) {
            const std::size_t comma = cell.find(',');
            links.push_back(ParseDecimal(cell.substr(0, comma)));
            if (comma == std::string_view::npos) break;
            cell.remove_prefix(comma + 1);
        }
        bool inLibrary = links.size() == 1 || links.size() == 2;
        for (int link : links) inLibrary = inLibrary && link >= 0 && link < LibrarySize;
        if (!inLibrary) throw platform::FormatError("Check the bed exit source at " + std::to_string(i));
        riseText[i] = std::move(row);
        riseLinks[i] = std::move(links);
    }
}

StudyLocale StudyContent::StudyLanguage() const {
    return hebrewNotes ? StudyLocale::Hebrew : russianNotes ? StudyLocale::Russian : StudyLocale::English;
}

StudyLocale StudyContent::NextLanguage() const {
    switch (StudyLanguage()) {
        case StudyLocale::English: return StudyLocale::Hebrew;
        case StudyLocale::Hebrew: return StudyLocale::Russian;
        default: return StudyLocale::English;
    }
}

void StudyContent::SelectStudyLanguage(StudyLocale language) {
    hebrewNotes = language == StudyLocale::Hebrew;
    russianNotes = language == StudyLocale::Russian;
}

std::string_view StudyContent::Translate(std::string_view en) const {
    return russianNotes && russian ? russian->Get(en) : en;
}

const std::string& StudyContent::LessonTitle(const Lesson& lesson) const {
    return russianNotes ? lesson.titleRu : hebrewNotes ? lesson.titleHe : lesson.title;
}

const StudyNote& StudyContent::LessonText(const Lesson& lesson) const {
    return russianNotes ? lesson.russian : hebrewNotes ? lesson.hebrew : lesson.english;
}

}  // namespace devezer
