#include "content/MotionLessons.h"

namespace devezer {

const std::array<std::array<std::string_view, 4>, 16> MotionLessons::sinkCards = {{
    {"Cup the right hand under the tap. Use fresh water.", "כופפים את כף יד ימין מתחת לברז ולוקחים מים נקיים.",
     "The basin held used washing water. Here he draws clean water for his mouth.",
     "בקערה היו מי הנטילה שכבר השתמש בהם. לשטיפת הפה הוא לוקח מים נקיים."},
    {"Keep the palm level as the water rises to the lips.", "מעלים את המים אל השפתיים בכף יד מאוזנת.",
     "He uses one hand here. The way he carries the water is a practical choice.",
     "כאן הוא משתמש ביד אחת. זו דרך נוחה להביא את המים לפה."},
    {"Rinse the mouth before saying the morning blessings.", "שוטפים את הפה לפני אמירת ברכות השחר.",
     "Chabad custom rinses the mouth first. The mouth will soon speak words of praise.",
     "מנהג חב״ד להקדים את שטיפת הפה לברכות השחר. בפה נהלל את הבורא."},
    {"Lean over the sink and spit the rinse water out.", "מתכופפים מעל הכיור ופולטים את המים.",
     "This is an ordinary weekday. Fast days have separate rules for rinsing.",
     "זהו יום חול רגיל. בימי צום חלים דינים מיוחדים על שטיפת הפה."},
    {"Catch clean water in both palms. Let the excess run into the sink.",
     "אוספים מים נקיים בשתי כפות הידיים. העודפים זורמים לכיור.",
     "Daily washing of hands, face and feet honours the One in whose image we were made.",
     "רוחצים ידיים, פנים ורגליים בכל יום לכבוד הבורא שברא אותנו בצלמו."},
    {"Bring the water to the face and close the eyes.", "מקרבים את המים אל הפנים ועוצמים את העיניים.",
     "The blessing about clearing sleep from our eyes recalls washing the face in the morning.",
     "ברכת המעביר שינה מעיניי קשורה לרחיצת הפנים בבוקר."},
    {"Move both hands down the cheeks and let the water fall away.",
     "מעבירים את כפות הידיים על הלחיים כלפי מטה ומניחים למים לטפטף.",
     "The particular hand motion illustrates the wash. He will wash his feet at the mikveh.",
     "תנועת הידיים מדגימה את הרחיצה. את רגליו ירחץ במקווה."},
    {"Take the towel and gently dry the whole face.", "לוקחים מגבת ומנגבים בעדינות את כל הפנים.",
     "After washing, the face is dried well, as the hands are.",
     "לאחר רחיצת הפנים מנגבים אותן היטב, כמו את הידיים."},
    {"Bring the wet hands together. Slide one palm along the other and back.",
     "מצמידים את הידיים הרטובות ומשפשפים כף בכף הלוך ושוב.",
     "Some rub the hands after the pours, before drying, as the Kaf HaChayim brings.",
     "יש המשפשפים את הידיים אחרי הנטילה ולפני הניגוב, כמנהג שהביא בעל כף החיים."},
    {"Repeat the sliding motion. Keep the fingers extended.", "חוזרים על תנועת השפשוף כשהאצבעות ישרות.",
     "In this Kabbalistic practice the fingers stay straight during the rubbing.",
     "לפי מנהג זה על פי הקבלה משאירים את האצבעות זקופות בשעת השפשוף."},
    {"Complete the third rub while both palms are still wet.",
     "משלימים את השפשוף השלישי כששתי כפות הידיים עדיין רטובות.",
     "Those who keep this custom rub three times. The six alternating pours came earlier.",
     "הנוהגים כך משפשפים שלוש פעמים. את שש השפיכות לסירוגין כבר סיימנו."},
    {"Separate the hands and reach for the towel.", "מפרידים את הידיים ומושיטים יד אל המגבת.",
     "These three rubs complete this practice. Now dry both hands before the blessing.",
     "כאן מסתיימים שלושת השפשופים. כעת מנגבים את שתי הידיים לפני הברכה."},
    {"Take the towel by the fold and bring it between both palms.",
     "מרימים את המגבת מן הקפל ומעבירים אותה בין כפות הידיים.",
     "The fold gives him a firm grip. Holding a particular corner has no significance here.",
     "הקפל מאפשר אחיזה נוחה. כאן אין חשיבות לבחירת פינה מסוימת."},
    {"Dry the fingers and palms of both hands completely.",
     "מנגבים היטב את האצבעות ואת כפות הידיים עד שיתייבשו לגמרי.",
     "In Chabad practice the hands are already dry when the morning washing blessing begins.",
     "למנהג חב״ד בשעת ברכת על נטילת ידיים של שחרית הידיים כבר יבשות לגמרי."},
    {"Put the towel back. Keep the hands free for the blessing.",
     "מחזירים את המגבת למקומה ומשאירים את הידיים פנויות לברכה.",
     "Stay with the washing and blessing. Avoid unrelated conversation or work in between.",
     "מסמיכים את הברכה לנטילה ונמנעים משיחה או מעיסוק אחר ביניהן."},
    {"Raise the hands apart to the level of the peyot. Point the fingers up.",
     "מגביהים את הידיים בנפרד עד גובה פאות הראש, כשהאצבעות כלפי מעלה.",
     "Keep them separate for the morning blessing. Chabad practice at a meal differs.",
     "בשעת ברכת הנטילה בבוקר הידיים פרודות. מנהג חב״ד בנטילה לסעודה שונה."},
}};

const std::array<std::vector<int>, 4>& MotionLessons::prepareSources() {
    static const std::array<std::vector<int>, 4> sources = {{{8, 5, 39, 46}, {10, 39, 46}, {3, 5, 39}, {8, 2, 39, 51}}};
    return sources;
}

std::array<std::string, 4> MotionLessons::Windings(WindingLabel label) {
    return {label(0), label(1), label(2), label(3)};
}

}  // namespace devezer
