#pragma once
// The texts of the watched washing lessons, taking the cup and one pour: what to watch at each
// moment, the credit line and the reason below it. English and Hebrew, as the sheet shows them
// (Russian comes from the English through the caption tables).
#include <array>
#include <string_view>

namespace devezer {

struct WatchTexts {
    struct Pair {
        std::string_view en, he;
    };
    using Four = std::array<Pair, 4>;

    static constexpr Pair takingTitle{"Taking the natlah", "לקיחת הספל"};
    static constexpr Pair rightTitle{"Water on the right hand", "נטילת יד ימין"};
    static constexpr Pair leftTitle{"Water on the left hand", "נטילת יד שמאל"};

    // What to watch while taking the cup, by moment.
    static constexpr Four takingLines = {{
        {"The chair brings the water within reach. He turns toward it with both feet still on the bed.",
         "הכיסא מקרב את המים אל המיטה. הוא פונה אל הספל ושתי רגליו עדיין על המיטה."},
        {"He takes the nearer handle in his right hand. Watch the thumb meet the curled fingers over the brass.",
         "הוא אוחז ביד ימין בידית הקרובה. שימו לב איך האגודל פוגש את האצבעות הכפופות סביב הידית."},
        {"He lifts the cup above the rim before bringing it closer. The basin below will catch the water.",
         "הוא מרים את הספל מעל שפת הקערה ורק אז מקרב אותו. מי הנטילה ייאספו בקערה."},
        {"The left hand takes the other handle. The right hand is about to let go and receive the first pour.",
         "יד שמאל אוחזת בידית השנייה. יד ימין עומדת להרפות מן הספל ולקבל את המים ראשונה."},
    }};
    // What to watch in a pour: moment 0 for a right-hand (even) and a left-hand (odd) pour, then
    // moments 1 to 3.
    static constexpr Pair pourRightFirst{
        "He passes the weight to his left hand. The right hand opens below the lip of the cup.",
        "הוא מעביר את משקל הספל ליד שמאל. יד ימין נפתחת מתחת לשפת הספל."};
    static constexpr Pair pourLeftFirst{"His right hand takes the weight. This frees his left hand to receive the water.",
                                        "יד ימין נושאת את משקל הספל. יד שמאל פנויה כעת לקבל את המים."};
    static constexpr std::array<Pair, 3> pourLines = {{
        {"Watch the fingertips. A little space between the fingers helps water reach their sides as well.",
         "שימו לב לקצות האצבעות. כשמפרידים מעט את האצבעות, המים מגיעים גם לצידיהן."},
        {"Follow the water across the palm and the back of the hand. Check the outer edge below the little finger.",
         "עקבו אחרי המים על כף היד ועל גב היד. שימו לב גם לשוליים שמתחת לזרת."},
        {"The last water runs toward the wrist. Watch where the palm meets the forearm as the cup returns upright.",
         "המים מגיעים אל פרק היד. שימו לב למקום חיבור כף היד לזרוע כשהספל חוזר למצב זקוף."},
    }};

    // Credit lines.
    static constexpr Pair chabadCustom{"Chabad custom", "מנהג חב״ד"};
    static constexpr Pair closerLook{"A closer look", "מבט נוסף"};
    static constexpr Pair whyItMatters{"Why this matters", "מדוע מקפידים"};

    // Reasons.
    static constexpr Pair takingReason{
        "In Chabad practice the filled cup waits in an empty basin beside the bed. A chair is one way to keep it close.",
        "למנהג חב״ד מכינים ספל מלא מים בתוך קערה ריקה ליד המיטה. הכיסא הוא דרך נוחה להניח את הכלים בהישג יד."};
    static constexpr Pair firstPourReason{
        "The right hand takes the cup first and receives water first. In the Zohar, the right side represents kindness.",
        "יד ימין לוקחת את הספל ראשונה וגם מקבלת מים ראשונה. בזוהר צד ימין מסמל חסד."};
    static constexpr Pair laterPourReason{
        "Alternate each time. One pour on the right and one on the left make a round. Both hands need three rounds.",
        "נוטלים לסירוגין. פעם על ימין ופעם על שמאל הן סבב אחד. משלימים שלושה סבבים."};
    static constexpr Pair bedsideFingersReason{
        "Each pour comes from the cup. Keep your hands above the used water that collects in the basin.",
        "בכל פעם שופכים מים נקיים מן הספל. שומרים את הידיים מעל מי הנטילה הנאספים בקערה."};
    static constexpr Pair sinkFingersReason{
        "In this morning’s sequence he washes again after using the bathroom. The blessing follows this washing.",
        "בסדר הבוקר הזה הוא נוטל שוב אחרי היציאה מבית הכיסא. את הברכה אומרים אחרי הנטילה הזאת."};
    static constexpr Pair turnReason{
        "The goal is to wet the whole hand. The turn shown here helps the water reach both sides.",
        "העיקר שהמים יגיעו לכל היד. הפיכת היד המוצגת כאן עוזרת למים להגיע לשני הצדדים."};
    static constexpr Pair wristReason{
        "In his Siddur the Alter Rebbe specifies the joint where the hand meets the arm. The water should reach that far.",
        "בסידורו מציין אדמו״ר הזקן את מקום חיבור כף היד לזרוע. עד לשם צריכים המים להגיע."};

    // Emptying the basin and touching the doorpost case: their titles, and what to watch and why
    // at each moment.
    static constexpr Pair drainTitle{"The used water", "מי הנטילה"};
    static constexpr Pair thresholdTitle{"The mezuzah", "המזוזה"};
    static constexpr Four drainSteps = {{
        {"He brings the basin straight from the chair. Both hands support the rim above the used water.",
         "הוא מביא את הקערה היישר מהכיסא. שתי ידיו תומכות בשפה מעל מי הנטילה."},
        {"Follow the water into the empty sink. He keeps it away from food, dishes and places where people walk.",
         "עקבו אחרי המים הנשפכים לכיור הריק. הוא מרחיק אותם ממאכלים, מכלי אוכל וממקום שעוברים בו."},
        {"The basin is empty. Fresh water from the tap rinses the sink before he uses it again.",
         "הקערה ריקה. מים נקיים מהברז שוטפים את הכיור לפני השימוש הבא."},
        {"He rests the rim on both pads. He lets go only after the rack supports the bowl.",
         "הוא מניח את שפת הקערה על שתי התומכות. רק כשהקערה יציבה הוא מרפה ממנה."},
    }};
    static constexpr Four drainReasons = {{
        {"Wash into a vessel. The Shulchan Aruch HaRav prefers a lower vessel one finds unappealing, to discourage reuse of the "
         "water.",
         "נוטלים לתוך כלי. שולחן ערוך הרב מעדיף שהכלי התחתון יהיה מאוס, כדי שלא ישתמשו במים."},
        {"A spirit of impurity rests on the used water. Do not benefit from it or leave it in the house.",
         "רוח רעה שורה על מי הנטילה. אסור ליהנות מהם ואין להשאיר אותם בבית."},
        {"Rinsing the sink is later guidance cited in note 46 of the English edition. This is separate from washing "
         "his hands.",
         "ההדרכה לשטוף את הכיור מובאת בהערה מו במהדורה האנגלית. שטיפה זו נפרדת מנטילת הידיים."},
        {"This household keeps a separate basin for morning washing. The rack is just a convenient place to dry it.",
         "בבית הזה מייחדים קערה לנטילת ידיים שחרית. המתקן משמש לייבוש הקערה מטעמי נוחות."},
    }};
    static constexpr Four thresholdSteps = {{
        {"Find the case on the doorpost. As he faces out of the apartment, it is on his left. Imagine turning around "
         "to come home.",
         "חפשו את בית המזוזה על דופן הפתח. כשהוא יוצא הוא רואה אותו משמאל. דמיינו שאתם חוזרים הביתה."},
        {"In the wide view, the marks divide the opening into thirds. Look for the bottom of the case in the upper "
         "third.",
         "במבט הרחב הסימונים מחלקים את גובה הפתח לשלושה. חפשו את תחתית בית המזוזה בשליש העליון."},
        {"He touches the case with the middle finger of his right hand. Choose the close-up to see where his finger "
         "rests.",
         "הוא נוגע בבית המזוזה באצבע האמצעית של יד ימין. בחרו בתקריב כדי לראות את מקום הנגיעה."},
        {"He lowers his hand and pauses. What could you do today that would express your love of HaShem?",
         "הוא מוריד את ידו ומשתהה לרגע. באיזה מעשה תוכלו לבטא היום את אהבת ה׳?"},
    }};
    static constexpr Four thresholdReasons = {{
        {"At the front door, use the right side as you enter the home, whichever way the door swings.",
         "בדלת הכניסה לבית קובעים את המזוזה מימין לנכנס, בלי קשר לכיוון פתיחת הדלת."},
        {"For a doorway like this, aim for the start of the top third. In Chabad practice the top leans into the home.",
         "בפתח בגובה רגיל קובעים את המזוזה בתחילת השליש העליון. למנהג חב״ד ראשה נוטה פנימה."},
        {"Many kiss the finger that touched the mezuzah; some touch it with this finger and do not kiss it.",
         "רבים מנשקים את האצבע שנגעה במזוזה; יש הנוגעים בה באמה ואינם מנשקים את האצבע."},
        {"The Rambam teaches that passing the mezuzah, going in or out, reminds us that HaShem is one and awakens "
         "our love for Him.",
         "הרמב״ם מלמד שבכל כניסה ויציאה המזוזה מזכירה לנו את ייחוד ה׳ ומעוררת את אהבתנו אליו."},
    }};

    // The washstand's motions p: their titles, and the credit of each of their sixteen moments
    // (4 p + moment).
    static constexpr Four sinkTitles = {{{"Rinsing the mouth", "שטיפת הפה"},
                                         {"Washing the face", "רחיצת הפנים"},
                                         {"Three rubs", "שלושה שפשופים"},
                                         {"Drying and lifting", "ניגוב והגבהה"}}};
    static constexpr Pair inThisExample{"In this example", "דרך הביצוע"};
    static constexpr Pair theRav{"Shulchan Aruch HaRav", "שולחן ערוך הרב"};
    static constexpr Pair kabbalistic{"Kabbalistic practice", "על פי הקבלה"};
    static constexpr std::array<const Pair*, 16> sinkCredits = {
        &inThisExample, &inThisExample, &chabadCustom,  &chabadCustom,  &theRav,   &theRav,
        &inThisExample, &theRav,     &kabbalistic,   &kabbalistic,   &kabbalistic, &kabbalistic,
        &inThisExample, &chabadCustom,  &inThisExample, &chabadCustom};

    // The shoes. Titles by the shoe shown (step xor the left-handed example); the order rule of
    // putting each on for a right- and a left-handed man; what to watch as the shoe is set down
    // (the other moments follow the laces and the tying, which the plain shoes do not have).
    static constexpr std::array<Pair, 2> shoeOnTitles = {{{"Right shoe on", "נעילת נעל ימין"},
                                                          {"Left shoe on", "נעילת נעל שמאל"}}};
    static constexpr std::array<std::array<Pair, 2>, 2> shoeOnRules = {{
        {{{"He favors the right side when getting dressed. The right shoe goes on first.",
           "בלבישה מקדימים את צד ימין. לכן הוא נועל תחילה את נעל ימין."},
          {"In this example he uses his left hand for everything, as a left-handed man would.",
           "בדוגמה זו הוא עושה הכול ביד שמאל, כאיטר."}}},
        {{{"Both shoes go on before he ties either one. With slip-ons he would finish here.",
           "הוא נועל את שתי הנעליים לפני הקשירה. בנעליים ללא שרוכים היה מסיים כאן."},
          {"In this case he puts the right shoe on second. Both are still untied.",
           "בדוגמה זו הוא נועל את נעל ימין שנייה. שתי הנעליים עדיין אינן קשורות."}}},
    }};
    static constexpr Pair footDown{"He sets his foot down. Compare the positions of the two shoes.",
                                   "הרגל חוזרת לרצפה. שימו לב למקומה של כל נעל."};

    // The bedside study, by object (0 chair, 1 basin, 2 natlah, 3 bed): how it was arranged, and
    // what the arrangement is for.
    static constexpr Four arrangement = {{
        {"Before sleep he set the water beside his bed. In this room the chair holds it at a height he can reach "
         "while sitting.",
         "לפני השינה הוא הכין מים ליד המיטה. כאן הכיסא מעמיד את הספל בגובה שמאפשר לו להגיע אליו בישיבה."},
        {"Look at the space around the cup. The wide basin starts empty. It will catch the water as he washes over it.",
         "שימו לב לרווח סביב הספל. הקערה הרחבה ריקה בתחילה. בשעת הנטילה ייאספו בה המים שיישפכו על הידיים."},
        {"The natlah is the pouring cup. Look inside its brass rim. The water here will be poured over each hand "
         "three times, alternating hands.",
         "המים נמצאים בספל הנטילה. הביטו פנימה מבעד לשפת הפליז. הוא ייטול כל יד שלוש פעמים לסירוגין."},
        {"On waking he will say Modeh Ani in bed, on his side or sitting up. Then he will reach for the cup with his "
         "right hand.",
         "כשיתעורר יאמר מודה אני בעודו במיטה, בשכיבה על הצד או בישיבה. לאחר מכן יושיט את יד ימין אל הספל."},
    }};
    static constexpr Four purpose = {{
        {"The Shulchan Aruch HaRav cites the Zohar’s caution against walking four cubits before washing. The chair is a practical "
         "choice.",
         "שולחן ערוך הרב מביא את אזהרת הזוהר שלא ללכת ארבע אמות לפני הנטילה. הכיסא הוא פתרון מעשי."},
        {"Keep the used water separate. Avoid touching it or using it, even to water a plant. Later you will see him "
         "empty the basin.",
         "מפרידים את מי הנטילה ונזהרים שלא לגעת בהם. אין משתמשים בהם אפילו להשקיית צמח. בהמשך נראה כיצד הוא מרוקן את "
         "הקערה."},
        {"Use water fit for washing before bread. A person pours it from a vessel. Here the two handles make it easy "
         "to pass between hands.",
         "המים צריכים להיות כשרים לנטילת ידיים לסעודה, והנטילה צריכה להיות מכוח אדם ומכוח כלי. שתי הידיות כאן מקלות על "
         "העברת הספל מיד ליד."},
        {"In this Chabad practice both feet stay on the bed until the first washing. Having the cup ready makes that "
         "possible.",
         "למנהג חב״ד משאירים את שתי הרגליים על המיטה עד הנטילה הראשונה. הכנת הספל מראש מאפשרת לנהוג כך."},
    }};
};

}  // namespace devezer
