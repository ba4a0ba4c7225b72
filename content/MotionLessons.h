#pragma once
// The fixed content of the motion lessons: for each studied motion its four moments (times as
// fractions 0..1 of the motion, English and Hebrew titles; credit lines for the drain and the
// doorpost; the doorpost's source rows), the washstand step cards, the seven stops of getting
// out of bed, the pour and round labels and the four bedside items with their sources.
// Compile-time tables, never changed. Source numbers are rows of the source library.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace devezer {

struct MotionLessons {
    using Titles = std::array<std::string_view, 4>;
    using Times = std::array<float, 4>;

    // Taking the cup from the chair.
    static constexpr Titles gripsEN = {"Reach", "Grip", "Lift", "Pass left"};
    static constexpr Titles gripsHE = {"הושטת היד", "אחיזה", "הרמה", "העברה לשמאל"};
    static constexpr Times takingTimes = {0.368f, 0.614f, 0.792f, 0.997f};
    // One pour.
    static constexpr Titles pourEN = {"Transfer", "Fingers", "Turn the hand", "Wrist"};
    static constexpr Titles pourHE = {"העברה", "האצבעות", "הפיכת היד", "פרק היד"};
    static constexpr Times pouringTimes = {0.12f, 0.457f, 0.565f, 0.694f};
    // Emptying the basin, with the source each moment rests on.
    static constexpr Titles drainEN = {"Carry", "Empty", "Rinse", "Set down"};
    static constexpr Titles drainHE = {"נשיאה", "שפיכה", "שטיפה", "הנחה"};
    static constexpr Times drainTimes = {0.151f, 0.413f, 0.716f, 0.881f};
    static constexpr Titles drainCause = {"Shulchan Aruch HaRav · 4:8", "Shulchan Aruch HaRav · 4:9", "Eshel Avraham · 4:9", "A practical choice"};
    static constexpr Titles drainCauseHe = {"שו״ע הרב · ד, ח", "שו״ע הרב · ד, ט", "אשל אברהם · ד, ט", "בחירה מעשית"};
    // Putting on a shoe, tying a shoe.
    static constexpr Titles onEN = {"Lift", "Toes in", "Heel", "Set down"};
    static constexpr Titles onHE = {"הרמה", "אצבעות", "עקב", "הנחה"};
    static constexpr Times onClock = {0.206f, 0.394f, 0.556f, 0.986f};
    static constexpr Titles tieEN = {"Take", "Cross", "Loops", "Bow"};
    static constexpr Titles tieHE = {"אחיזה", "הצלבה", "לולאות", "הידוק"};
    static constexpr Times tieClock = {0.21f, 0.354f, 0.557f, 0.876f};
    // Touching the doorpost case.
    static constexpr Titles thresholdEN = {"Which side?", "Height", "Touch", "Remember"};
    static constexpr Titles thresholdHE = {"באיזה צד?", "הגובה", "נגיעה", "זכירה"};
    static constexpr Times thresholdCues = {0.046f, 0.294f, 0.549f, 0.934f};
    static constexpr Titles thresholdCredit = {"Sefer HaMinhagim", "Placing a mezuzah", "A reported custom",
                                               "Mishneh Torah · 6:13"};
    static constexpr Titles thresholdCreditHe = {"ספר המנהגים", "קביעת מזוזה", "מנהג שמספרים עליו",
                                                 "משנה תורה · מזוזה ו, יג"};
    static constexpr std::array<int, 4> thresholdSources = {42, 54, 43, 55};

    // The four washstand steps p: 0 rinsing the mouth, 1 washing the face, 2 the three rubs,
    // 3 drying and lifting (p = count in Freshen, count + 2 in Dry).
    static constexpr std::array<Times, 4> sinkCues = {{
        {0.204f, 0.336f, 0.441f, 0.761f},
        {0.094729416f, 0.22207059f, 0.26982352f, 0.69778824f},
        {0.2375f, 0.5525f, 0.718f, 0.972f},
        {0.151f, 0.422f, 0.729f, 0.993f},
    }};
    static constexpr std::array<Titles, 4> sinkEN = {{
        {"Fresh water", "Lift", "Rinse", "Spit out"},
        {"Both hands", "Face", "Cheeks", "Dry"},
        {"First rub", "Second rub", "Third rub", "Separate"},
        {"Take", "Dry", "Return", "Raise"},
    }};
    static constexpr std::array<Titles, 4> sinkHE = {{
        {"מים נקיים", "הרמה", "שטיפה", "פליטה"},
        {"שתי ידיים", "הפנים", "הלחיים", "ניגוב"},
        {"שפשוף ראשון", "שפשוף שני", "שפשוף שלישי", "הפרדה"},
        {"לקיחה", "ניגוב", "החזרה", "הגבהה"},
    }};
    // One card per washstand moment at 4 p + m: instruction English, instruction Hebrew,
    // reason English, reason Hebrew.
    static const std::array<std::array<std::string_view, 4>, 16> sinkCards;

    // The seven stops of getting out of bed: the second of the rise action at which each is
    // reached, how long it holds, and its name (which the rise note table repeats in order).
    static constexpr std::array<float, 7> riseTimes = {1.9107901f, 3.60045f, 5.67f,   8.14009f,
                                                       8.64703f,   9.01978f, 9.77025f};
    static constexpr std::array<float, 7> riseSettle = {0.14f, 0.24f, 0.97f, 0.115f, 0.115f, 0.085f, 0.177f};
    static constexpr std::array<std::string_view, 7> riseNames = {"Cup",   "Basin", "Turn", "Left",
                                                                  "Right", "Lean",  "Stand"};

    // Pours and rounds (pours 2r and 2r + 1 form round r).
    static constexpr std::array<std::string_view, 6> pourNumber = {"1", "2", "3", "4", "5", "6"};
    static constexpr std::array<std::string_view, 3> roundEN = {"First round", "Second round", "Third round"};
    static constexpr std::array<std::string_view, 3> roundHE = {"סבב ראשון", "סבב שני", "סבב שלישי"};

    // The four bedside items: 0 chair, 1 basin, 2 cup, 3 bed.
    static constexpr Titles settingEN = {"Chair", "Basin", "Natlah", "Bed"};
    static constexpr Titles settingHE = {"הכיסא", "הקערה", "הספל", "המיטה"};
    static constexpr Titles preparedEN = {"Within reach", "An empty basin", "Fresh water", "On waking"};
    static constexpr Titles preparedHE = {"בהישג יד", "קערה ריקה", "מים נקיים", "עם היקיצה"};
    static constexpr Titles teachingEN = {"Why keep it close?", "Where the water goes", "The Alter Rebbe’s Siddur",
                                          "Chabad custom"};
    static constexpr Titles teachingHE = {"מדוע מכינים קרוב?", "איסוף מי הנטילה", "סידור אדמו״ר הזקן", "מנהג חב״ד"};
    static const std::array<std::vector<int>, 4>& prepareSources();

    // The winding labels of the four fringe sections between the double knots, built from the
    // fringe component's two label operations (counts joined with "+", and their sum). The
    // controller, which links that component, builds them once at start and keeps them.
    using WindingLabel = std::string (*)(int section);
    static std::array<std::string, 4> Windings(WindingLabel label);
};

}  // namespace devezer
