#pragma once
// The lesson and prayer content of the morning as the controller holds it: the prayer passages
// by stage and page with their word clocks, the Hebrew and Russian lesson rows, the study
// book's contents index and lessons, the review cases, the rise notes, the Russian captions
// and the study language. Loaded once at creation (LoadSiddur, then LoadLessons); the index
// and lessons are rebuilt when the player chooses where to change clothes.
//
// The controller derives from this class, so these fields and operations are its own; the
// operations that read controller state take it as arguments.
//
// Lesson text tables "Study/Lessons" (Hebrew) and "Study/LessonsRu" (Russian), one row per
// index entry, at least 6 cells:
//   LESSON-KEY TAB KIND TAB TITLE TAB LAW TAB CUSTOM TAB SOURCE [TAB ignored...]
//   KIND (read from the Hebrew table only): Law | Custom | Kabbalah | Prayer | Study |
//   Preparation | anything else ("In practice"). In TITLE..SOURCE a "~" divides the bedside
//   version (before the first "~") from the bathroom-route version (after it).
// Review case table "Study/Review", 3 rows per chapter, exactly 12 cells:
//   LESSON-KEY TAB CORRECT(1..3) TAB QUESTION-EN TAB QUESTION-HE TAB OPTION1-EN TAB OPTION1-HE
//   TAB OPTION2-EN TAB OPTION2-HE TAB OPTION3-EN TAB OPTION3-HE TAB EXPLANATION-EN TAB
//   EXPLANATION-HE
// Rise note table "Study/RiseNotes", exactly 7 rows in the order of riseNames, 8 cells, none
// blank:
//   NAME TAB TITLE-EN TAB TITLE-HE TAB ACTION-EN TAB ACTION-HE TAB REASON-EN TAB REASON-HE TAB
//   SOURCES   (SOURCES: one or two library rows, comma-separated)
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/BuiltInTables.h"
#include "content/RussianText.h"
#include "content/StudyNotes.h"
#include "content/TextRows.h"
#include "content/WordClock.h"
#include "controller/Enumerations.h"

namespace devezer {

inline constexpr int ChapterCount = 8;
inline constexpr int ReviewSets = 3;

// A step's lesson in the three languages.
struct Lesson {
    int chapter = 0;  // index into Parts
    std::string title, titleHe, titleRu;
    std::string kind, kindHe;
    StudyNote english, hebrew, russian;

    Lesson() = default;
    // `data`: the Hebrew row, `ru`: the Russian row (6 cells or more each); `bath` picks the
    // bathroom-route version of "~" cells.
    Lesson(int part, std::string enTitle, StudyNote note, const Row& data, const Row& ru, bool bath);

    // A "~" cell's version for the route.
    static std::string Pick(std::string_view text, bool bath);
};

// One review quiz case.
struct RuzuvodCase {
    int lesson = 0;   // index into the lesson list
    int correct = 0;  // 1..3
    Row row;          // the whole row of the review table

    RuzuvodCase() = default;
    RuzuvodCase(int topic, Row fields);
    // Part 0 the question, 1..3 the options, 4 the explanation.
    const std::string& Text(int part, bool hebrew) const { return row[2 + 2 * part + (hebrew ? 1 : 0)]; }
};

// One line of the contents index.
struct Entry {
    Stage at = Stage::Wake;
    int index = 0;  // step within the stage; −1 for the garment set-up page of Dress
    std::string title;
};

// The garment steps of the change, as the clothing subsystem's dressing table gives them.
struct GarmentSteps {
    std::vector<std::string> actions;  // one per step, in order
    std::vector<std::string> hints;
    int Count() const { return static_cast<int>(actions.size()); }
};

class StudyContent {
public:
    // ---- Prayer texts ----
    std::map<std::pair<Stage, int>, std::vector<Passage>> sections;  // (stage, page) → passages
    BookClocks wordTimes;                                            // book clocks by passage key
    Script script = Script::English;  // the script prayers are read in
    bool pointed = false;             // Hebrew prayer text is shown with vowel points
    std::unique_ptr<platform::Font> hebrewFont;  // the face of Hebrew prayer text
    bool followWords = true;          // spoken words are highlighted

    // Reads the word cues, the Hebrew prayer face and the prayer tables (commentary, voice and
    // vowels are loaded by their own parts). Reads "Devezer.PrayerScript" and "Devezer.Vowels".
    void LoadSiddur();
    void LoadCues();
    // The number of passages in pages 0 .. page−1 of stage s; throws MissingKeyError when a
    // page is missing.
    int PrayerStart(Stage s, int page) const;

    // ---- Lessons ----
    std::map<LessonKey, Row> translations;    // Hebrew lesson rows
    std::map<LessonKey, Row> russianLessons;  // Russian lesson rows
    std::vector<Entry> entries;               // the contents index
    std::map<LessonKey, int> topicNumber;     // (at, index) → position in entries
    std::vector<Lesson> lessons;              // parallel to entries
    std::array<int, ChapterCount> firstInChapter{};
    std::array<std::array<RuzuvodCase, ReviewSets>, ChapterCount> cases;
    std::array<std::array<int, ReviewSets>, ChapterCount> answers{};
    std::array<Row, 7> riseText;
    std::array<std::vector<int>, 7> riseLinks;
    std::unique_ptr<RussianText> russian;
    std::unique_ptr<platform::Font> studyText, studyBold, studyTitle;  // the faces of study text
    GarmentSteps garmentSteps;
    bool hebrewNotes = false, russianNotes = false;
    bool showNotes = false, practice = false;

    // After LoadSiddur. Loads the study faces and the Russian captions, reads the study
    // preferences and the lesson tables, builds the index for the route and reads the review
    // and rise tables.
    void LoadLessons(bool bathroomRoute, GarmentSteps steps);
    void LoadLessonTable(std::string_view name, std::map<LessonKey, Row>& table);
    void LoadReview();
    void LoadRiseStudy();

    // Rebuilds the index and the lessons for the route.
    void BuildIndex(bool bathroomRoute);
    void BuildLessons(bool bathroomRoute);

    // The task card of step i of stage st on the given route.
    Page TaskPage(Stage st, int i, bool bath) const;
    // The English study note of a step.
    const StudyNote& Study(Stage at, int index, bool bathroom) const;
    // The lesson of the step being played; never fails (0 when the step has no entry).
    int LivePage(Stage stage, int count, int line, bool readingActive, bool wardrobeOpen) const;
    // One past the last lesson of chapter ch.
    int AtEndOfChapter(int ch) const;

    // ---- Study language and translation ----
    StudyLocale StudyLanguage() const;
    StudyLocale NextLanguage() const;
    void SelectStudyLanguage(StudyLocale language);
    // The Russian caption while Russian notes are on, else the English text (null stays null).
    std::string_view Translate(std::string_view en) const;
    const std::string& LessonTitle(const Lesson& lesson) const;
    const StudyNote& LessonText(const Lesson& lesson) const;

    // The kind labels of a keyword of the Hebrew lesson table.
    static std::pair<std::string_view, std::string_view> Kind(std::string_view keyword);
    // "front right", "front left", "back right", else "back left".
    static std::string_view Corner(int i);
};

}  // namespace devezer
