// The action bar's texts and controls. Sections: the tables (destinations, Hebrew hints,
// continue labels); the texts of a situation; the card, its marks and its controls.
#include "interface/ActionBarText.h"

#include <algorithm>

#include "platform/math/MathUtil.h"

namespace devezer {

namespace {

using Rect = platform::Rect;
using C = Command;

constexpr std::array<DestinationPhrase, PlaceCount> destinations = {{
    {"Go to the bedside", "Walking to the bedside", "גשו אל המיטה", "בדרך אל המיטה"},
    {"Go to the washstand", "Walking to the washstand", "גשו אל הכיור", "בדרך אל הכיור"},
    {"Go to the WC entrance", "Walking to the WC entrance", "גשו אל בית הכיסא", "בדרך אל בית הכיסא"},
    {"Go to the wardrobe", "Walking to the wardrobe", "גשו אל ארון הבגדים", "בדרך אל ארון הבגדים"},
    {"Go to the reading table", "Walking to the reading table", "גשו אל שולחן הלימוד",
     "בדרך אל שולחן הלימוד"},
    {"Go to the entry bench", "Walking to the entry bench", "גשו אל הספסל", "בדרך אל הספסל"},
    {"Go to the front door", "Walking to the front door", "גשו אל דלת היציאה", "בדרך אל דלת היציאה"},
    {"Go to the shower room", "Walking to the shower room", "גשו אל חדר המקלחת", "בדרך אל חדר המקלחת"},
}};

constexpr std::array<std::string_view, StageCount> stageHints = {
    "בוקר של יום חול לפני היציאה למקווה.",                               // Wake
    "זוכרים לפני מי שוכבים. איך נאמר מודה אני?",                         // Reflect
    "מצמידים כף אל כף ומרכינים מעט את הראש.",                            // Thanks
    "משאירים את הרגליים על המיטה ומרימים את הספל מתוך הקערה ביד ימין.",  // BedCup
    "",                                                                  // BedWash: by the side
    "שומרים על כיסוי הראש ולוקחים את הקערה לכיור.",                      // Rise
    "שופכים לניקוז ושוטפים במים נקיים.",                                 // Drain
    "משתמשים במים נקיים.",                                               // Freshen
    "סוגרים את הדלת ושומרים על הפרטיות.",                                // Bathroom
    "ממלאים את הספל במים נקיים מחוץ לחדר הרחצה.",                        // Refill
    "",                                                                  // Wash: by the side
    "",                                                                  // Dry: by the step
    "הידיים נפרדות בגובה הפאות.",                                        // Netilah
    "מודים על חוכמת בריאת הגוף.",                                        // Asher
    "מודים על הנשמה הטהורה שהופקדה בנו.",                                // Soul
    "יש זמן לקריאת שמע ולתפילה.",                                        // ChoosePlace
    "בודקים שכל בגד פונה לצד הנכון.",                                    // CheckClothes
    "",                                                                  // Dress: by the route
    "רוחצים במים בלי ברכה נוספת.",                                       // AfterDress
    "מפרידים את החוטים ובודקים עד לנקבים.",                              // Fringes
    "",                                                                  // Footwear: by the step
    "רוחצים במים בלי ברכה נוספת.",                                       // Clean
    "אומרים את הברכות כסדרן מתוך הסידור.",                               // Devezer
    "מברכים לפני הלימוד.",                                               // Torah
    "פסוקי ברכת כהנים ואלו דברים.",                                     // Learn
    "מכינים מגבת לדרך אל המקווה.",                                       // Pack
    "יש זמן לקריאת שמע ולתפילה.",                                        // Door
    "יש זמן לקריאת שמע ולתפילה.",                                        // Ready
};
constexpr std::string_view otherHint = "יש זמן לקריאת שמע ולתפילה.";

bool SideStage(Stage s) { return s == Stage::BedWash || s == Stage::Wash || s == Stage::Footwear; }

// A line in English or in Hebrew, as the study language asks.
struct Line {
    std::string_view english, hebrew;
    std::string_view In(bool he) const { return he ? hebrew : english; }
};

// The texts of the situation (steps 2 to 4 of the bar).
void ChooseTexts(const ActionBarState& s, bool near, bool choice, bool recall, ActionBarView& v) {
    const bool he = s.hebrew;
    const bool running = s.duration > 0;
    // Base texts.
    if (he) {
        v.title = s.stage == Stage::Devezer ? "ברכות השחר"
                  : s.stage == Stage::Torah ? "ברכות התורה"
                  : s.stage == Stage::Learn ? "לימוד הבוקר"
                                            : s.lessonTitleHe;
        v.hint = HebrewHint(s);
    } else {
        v.title = s.action;
        v.hint = s.hint;
    }
    if (s.stage == Stage::Wake && s.canWatch)
        v.hint = Line{s.phone ? "Tap the cup, basin, chair or bed to explore."
                              : "Click the cup, basin, chair or bed to explore.",
                      "לחצו על הספל, הקערה, הכיסא או המיטה כדי לעיין."}
                     .In(he);

    // The situation, the first that applies.
    auto set = [&](Line title, Line hint) {
        v.title = title.In(he);
        v.hint = hint.In(he);
    };
    if (s.sittingAfter) {
        set({"Sit up slowly", "מתיישבים בנחת"},
            {"Keep both feet on the bed until you’ve washed.", "עד הנטילה משאירים את שתי הרגליים על המיטה."});
    } else if (s.turning) {
        set({"Turning the page", "הפיכת הדף"}, {"Follow the gold line. The marker and hand are study aids.",
                                                "עקבו אחרי השורה המוזהבת. הסימון ותנועת היד נועדו ללימוד."});
    } else if (s.inPassage && s.elapsed < 2.13f) {
        set({"Enter the washroom", "כניסה לחדר הרחצה"},
            {"The WC is behind the second door.", "בית הכיסא נמצא מאחורי הדלת השנייה."});
    } else if (s.inPassage && s.elapsed < 4.88f) {
        set({"Enter alone", "כניסה ביחידות"}, {"The doors slide shut behind him.", "הדלתות נסגרות מאחוריו."});
    } else if (s.inPassage && s.elapsed < 10.185f) {
        set({"A moment of privacy", "רגע של פרטיות"},
            {"Remain quiet and keep the door closed.", "שומרים על השקט ועל דלת סגורה."});
    } else if (s.inPassage) {
        set({"Return to the washstand", "חזרה לכיור החיצוני"},
            {"After the soap wash, refill the cup at the outer sink.",
             "אחרי הרחיצה בסבון ממלאים את הספל בכיור החיצוני."});
    } else if (!near) {
        const DestinationPhrase& d = Destination(s.destination);
        const Line hint = s.retry > 0 ? Line{"Move closer to interact.", "התקרבו כדי להמשיך."}
                          : s.phone   ? Line{"Use the pad to walk. Swipe on the right to look.",
                                           "הולכים בעיגול משמאל. מחליקים מימין לשינוי המבט."}
                                      : Line{"WASD    Move      /      Drag    Look around",
                                           "הליכה במקשי החצים, מבט סביב בגרירת העכבר."};
        set(s.guiding ? Line{d.walking, d.walkingHe} : Line{d.go, d.goHe}, hint);
    } else if (recall) {
        v.title = s.recallTitle;
        v.hint = Line{s.phone ? "Choose the character’s side. Tap Recall to see hints."
                              : "Choose the character’s side. Press P for guidance.",
                      "בחרו את הצד של הדמות. אפשר לחזור למצב הדרכה."}
                     .In(he);
    } else if (choice && !he) {
        const bool right = s.rightNext;
        if (s.wardrobeOpen) {
            if (s.retry > 0)
                v.hint = right ? "Try the right side. Look for the gold highlight."
                               : "Try the left side. Look for the gold highlight.";
            else if (s.bathroomRoute && s.count == 0)
                v.hint = "Stay behind the screen. Begin on the left.";
            else if (s.bathroomRoute && s.count == 1)
                v.hint = "Take off the second sock in privacy.";
        } else if (s.stage == Stage::BedWash || s.stage == Stage::Wash) {
            v.title = right ? "Pour over the right hand" : "Pour over the left hand";
            static constexpr std::string_view rounds[] = {
                "Round 1 of 3   /   Cover the whole hand to the wrist.",
                "Round 2 of 3   /   Cover the whole hand to the wrist.",
                "Round 3 of 3   /   Cover the whole hand to the wrist.",
            };
            if (s.retry > 0)
                v.hint = right ? "Try the right hand. Alternate after each pour."
                               : "Try the left hand. Alternate after each pour.";
            else if (s.count == 0)
                v.hint = "Pass the cup to the left. Wash the right hand.";
            else
                v.hint = rounds[std::clamp(s.count / 2, 0, 2)];
        } else if (s.stage == Stage::Footwear) {
            if (s.count < 2)
                v.title = right ? "Put on the right shoe" : "Put on the left shoe";
            else
                v.title = right ? "Tie the right shoe" : "Tie the left shoe";
            if (s.retry > 0)
                v.hint = right ? "Try the right shoe. Right on first, left tied first."
                               : "Try the left shoe. Right on first, left tied first.";
            else if (s.count < 2)
                v.hint = "Leave the laces loose until both shoes are on.";
            else
                v.hint = "Start with the side where you bind tefillin.";
        }
    }

    // Overrides, in order.
    if (s.wardrobeOpen && running) {
        if (s.passing) {
            v.title = s.passTitle;
            v.hint =
                Line{"Keep the right side in your right hand.", "את הצד הימני ממשיכים להחזיק ביד ימין."}.In(
                    he);
        } else if (s.count == 6 || s.count == 10) {
            v.hint = Line{"Gather both sides in your right hand.", "אוספים את שני הצדדים ביד ימין."}.In(he);
        }
        if (s.manualCloth && !s.clothFree && !s.approach && s.waitingForCloth) {
            Line hint{"Follow the fabric. You can let go and continue.",
                      "עקבו אחר הבד. אפשר להרפות ולחזור לגרירה."};
            if ((s.count == 6 || s.count == 10) && s.clothPassed)
                hint = {"Keep the right side. Pass the left behind you.",
                        "החזיקו בימין והעבירו את צד שמאל מאחורי הגב."};
            else if (s.count == 6 || s.count == 10)
                hint = {"Draw both sides into your right hand.", "אספו את שני הצדדים ביד ימין."};
            else if (s.count == 9)
                hint = {"Guide the buttons down the front.", "עברו לאורך הכפתורים בחזית החולצה."};
            v.hint = hint.In(he);
        }
    }
    if (s.actionHeld)
        v.hint = s.phone ? Line{"Tap Step to advance a little.", "הקישו על צעד כדי להתקדם מעט."}.In(he)
                         : Line{"Press the period key to see the next movement.",
                                "לחצו על מקש הנקודה כדי להתקדם מעט."}
                               .In(he);
    const bool washing = (s.stage == Stage::Clean || s.stage == Stage::AfterDress) && running &&
                         !s.reciting && !s.approach && !s.actionHeld;
    if (washing && s.elapsed >= 1.968f)
        v.hint = Line{"Rub the palms together.", "שפשפו את כפות הידיים זו בזו."}.In(he);
    else if (washing && s.stage == Stage::AfterDress && s.elapsed > 1.53f)
        v.hint = Line{"Gather more water in the palm.", "קחו עוד מים בכף היד."}.In(he);
}

}  // namespace

const DestinationPhrase& Destination(Place place) {
    const int i = std::clamp(static_cast<int>(place), 0, PlaceCount - 1);
    return destinations[static_cast<std::size_t>(i)];
}

std::string_view DestinationName(Place place) {
    switch (place) {
        case Place::Sink:
            return "הכיור";
        case Place::Bathroom:
            return "בית הכיסא";
        case Place::Wardrobe:
            return "ארון הבגדים";
        case Place::Desk:
            return "שולחן הלימוד";
        case Place::Bench:
            return "הספסל";
        case Place::Exit:
            return "דלת היציאה";
        case Place::ShowerRoom:
            return "חדר המקלחת";
        default:
            return "המיטה";
    }
}

std::string_view HebrewHint(const ActionBarState& s) {
    const bool washing = s.stage == Stage::BedWash || s.stage == Stage::Wash;
    if (s.retry > 0 && (SideStage(s.stage) || s.wardrobeOpen))
        return s.rightNext ? "נסו שוב בצד ימין של הדמות." : "נסו שוב בצד שמאל של הדמות.";
    if (washing) return "בוחרים את היד שמקבלת את המים.";
    if (s.wardrobeOpen)
        return s.bathroomRoute ? "הישארו בפרטיות מאחורי המחיצה." : "שמרו על כיסוי הגוף מתחת לסדין.";
    switch (s.stage) {
        case Stage::Dry:
            return s.count == 0 ? "מי שנוהג כך משפשף באצבעות ישרות." : "מנגבים היטב, ואז מגביהים את הידיים.";
        case Stage::Dress:
            return s.bathroomRoute ? "סוגרים את הדלת ונשארים מאחורי המחיצה." : "מכסים גם את הרגליים.";
        case Stage::Footwear:
            return s.count < 2 ? "נועלים את שתי הנעליים לפני שקושרים." : "מתחילים לקשור בשמאל.";
        default:
            break;
    }
    const int i = static_cast<int>(s.stage);
    if (i < 0 || i >= StageCount) return otherHint;
    return stageHints[static_cast<std::size_t>(i)];
}

std::pair<std::string_view, std::string_view> ContinueLabel(Stage stage) {
    switch (stage) {
        case Stage::Thanks:
        case Stage::Netilah:
        case Stage::Asher:
        case Stage::Soul:
        case Stage::Devezer:
        case Stage::Torah:
        case Stage::Learn:
            return {"Read", "קריאה"};
        case Stage::BedCup:
            return {"Take cup", "לקחת ספל"};
        case Stage::Rise:
            return {"Get up", "לקום"};
        case Stage::Drain:
            return {"Empty", "ריקון"};
        case Stage::Refill:
            return {"Fill cup", "מילוי הספל"};
        case Stage::Pack:
            return {"Pack", "אריזה"};
        case Stage::Door:
            return {"Get ready", "להתכונן"};
        default:
            return {"Continue", "המשך"};
    }
}

ActionBarView SelectActionBar(const ActionBarState& s, float width, float height) {
    ActionBarView v;
    const bool running = s.duration > 0;
    const bool near = (s.nearby || running) && !s.journey && !s.approach;
    const bool choice = near && (SideStage(s.stage) || s.wardrobeOpen);
    const bool recall = choice && s.recall;
    v.hebrew = s.hebrew;
    v.retrying = s.retry > 0;

    float w = choice ? 697 : 604;
    if (s.stage == Stage::Reflect && !running) w = 743;
    const float x = (width - w) / 2;
    const float slide = platform::Smooth01(s.timeHere / 0.22f);
    const float y = height - 115 + (1 - slide) * 6;
    v.card = {x, y, w, 91};

    ChooseTexts(s, near, choice, recall, v);

    // The room the controls leave for the texts.
    const bool demonstrating = running && !s.reciting && !s.approach;
    float reserve;
    if (s.stage == Stage::Reflect && !running)
        reserve = 363;
    else if (demonstrating)
        reserve = s.actionHeld ? (s.phone ? 302 : 280) : 222;
    else if (near && !choice)
        reserve = s.stage == Stage::Wake || s.phone ? 174 : 132;
    else
        reserve = choice ? 310 : 229;
    v.textWidth = w - reserve;
    v.hintHeight = choice ? 34 : 42;

    if (choice) {
        v.marks = s.wardrobeOpen ? std::max(s.dressingSteps, 0) : s.stage == Stage::Footwear ? 4 : 6;
        v.done = s.count;
    }

    // Controls from the card's right edge.
    const float right = x + w, cy = y + 23;
    auto add = [&v](BarButton b) { v.buttons[static_cast<std::size_t>(v.buttonCount++)] = b; };
    using K = BarButton::Kind;
    if (running) {
        if (s.reciting || s.approach) {
            v.progress = ActionBarView::Progress::Small;
        } else {
            const float bx = right - 180;
            if (s.actionHeld) {
                if (s.phone)
                    add({K::Key, {bx - 80, y + 16, 74, 49}, "", "Step", "צעד", C::Advance, false});
                else
                    add({K::Small, {bx - 59, cy, 47, 42}, ".", "", "", C::Advance, false});
            }
            Line label = s.actionHeld ? Line{"Resume", "המשך"} : Line{"Pause", "עצירה"};
            if (s.wardrobeOpen && s.manualCloth && !s.clothFree && !s.approach) label = {"Complete", "השלמה"};
            add({K::Key,
                 {bx, y + 19, 158, 39},
                 "Space",
                 label.english,
                 label.hebrew,
                 C::Guide,
                 s.actionHeld});
            v.progress = ActionBarView::Progress::Wide;
        }
        v.progressValue = std::clamp(s.elapsed / s.duration, 0.0f, 1.0f);
    } else if (!near) {
        const Line label = s.guiding ? Line{"Stop", "עצירה"} : Line{"Guide me", "הובלה"};
        add({K::Key, {right - 194, y + 24, 172, 43}, "Space", label.english, label.hebrew, C::Guide, false});
    } else if (s.stage == Stage::Reflect) {
        add({K::Key, {right - 321, cy, 159, 44}, "Q", "On my side", "על הצד", C::Left, false});
        add({K::Key, {right - 150, cy, 128, 44}, "E", "Sit up", "בישיבה", C::Use, true});
    } else if (!choice && s.stage == Stage::Wake) {
        add({K::Key, {right - 146, cy, 125, 44}, "E", "Wake up", "להתעורר", C::Use, true});
        v.swallowsPress = true;
    } else if (!choice) {
        if (s.phone) {
            const auto [english, hebrew] = ContinueLabel(s.stage);
            add({K::Touch, {right - 147, y + 19, 126, 53}, "", english, hebrew, C::Use, true});
        } else {
            add({K::Small, {right - 68, cy, 46, 44}, "E", "", "", C::Use, true});
        }
        v.cardUses = true;
    } else {
        add({K::Key, {right - 268, cy, 117, 44}, "Q", "Left", "שמאל", C::Left, !recall && !s.rightNext});
        add({K::Key, {right - 139, cy, 117, 44}, "E", "Right", "ימין", C::Right, !recall && s.rightNext});
    }
    return v;
}

}  // namespace devezer
