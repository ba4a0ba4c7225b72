// The settings panel over the paused game: the controls in the side column (keys on desktops,
// gestures on phones), every learning setting as a row of switches that post their commands,
// the sound mix, the graphics level and the object glow; on phones the about page inside the
// same card, with its three articles and the credits.
//
// Sections: the panel; the about page.
#include <algorithm>
#include <array>

#include "controller/Features.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/gui/Gui.h"
#include "platform/io/Device.h"

namespace devezer {

using platform::Gui;
using platform::Rect;
using C = Command;

namespace {
constexpr float cardWidth = 952, cardHeight = 638;

// A line of the controls; one that leads to a feature not built yet is not shown.
struct Line {
    std::string_view key, english, hebrew;
    bool offered = true;
};
constexpr std::array<Line, 10> shortcuts = {{
    {"WASD", "Walk", "הליכה"},
    {"E", "Interact", "ביצוע פעולה"},
    {"Q  /  E", "Left or right", "שמאל או ימין"},
    {"Space", "Guide or pause", "הובלה או עצירה"},
    {"Tab", "Study book", "ספר לימוד"},
    {"H", "Study language", "שפת ההסברים"},
    {"L", "Prayer text", "שפת התפילה"},
    {"J", "Voice language", "שפת הקריינות"},
    {"F8", "Hide interface", "הסתרת הממשק"},
    {"F9", "Pause & zoom", "עצירה והגדלה", Features::StillControls()},
}};

struct Gesture {
    std::string_view english, hebrew, doesEnglish, doesHebrew;
    bool offered = true;
};
constexpr std::array<Gesture, 5> gestures = {{
    {"Walk", "הליכה", "Drag the left pad", "גררו את העיגול משמאל"},
    {"Look around", "מבט סביב", "Swipe on the right", "החליקו בצד ימין"},
    {"Guide me", "הובלה", "Walk to the next task", "מעבר אוטומטי לשלב הבא"},
    {"Study", "עיון", "Read notes and sources", "קראו הסברים ומקורות"},
    {"Zoom", "הגדלה", "Pause and inspect", "עצרו והתבוננו בפרטים", Features::StillControls()},
}};

// One switch of a settings row: its labels, the command it posts and whether it shows active.
struct Choice {
    std::string_view english, hebrew;
    Command command;
    bool active;
};

// The about page's articles: three paragraphs each (an empty heading leaves a paragraph out).
struct Paragraph {
    std::string_view heading, headingHe, text, textHe;
};
constexpr std::array<std::array<Paragraph, 3>, 3> articles = {{
    {{
        {"One weekday morning", "בוקר של יום חול",
         "The character is right-handed. He slept through the night wearing a tallit katan. He wakes after "
         "daybreak, needs the bathroom without urgency and has time to pray.",
         "הדמות ימנית. הוא ישן בלילה בטלית קטן, התעורר אחרי עלות השחר וצריך להתפנות בלי דחיפות. יש לו די זמן "
         "לקריאת שמע ולתפילה."},
        {"What changes the order?", "מתי הסדר משתנה?",
         "An urgent need takes priority. Watch the time for Shema and prayer. In this scene the character has time "
         "for the Chabad custom of immersion before prayer.",
         "כשצריך להתפנות בדחיפות אין להתעכב. יש לשמור על זמני קריאת שמע ותפילה. כאן יש זמן לטבילה במקווה לפני "
         "התפילה, כמנהג חב״ד."},
        {"For practice", "לתרגול",
         "The voice uses teaching forms for the Divine Names. Playing a recording does not fulfill your own "
         "obligation. Use a siddur for prayer and ask your rav about your circumstances.",
         "בהקלטה משתמשים בכינויים לשם השם לצורכי לימוד. שמיעת ההקלטה אינה מוציאה ידי חובה. לתפילה השתמשו בסידור, "
         "ובשאלה מעשית פנו לרב."},
    }},
    {{
        {"Find the reason for an action", "הטעם למעשה",
         "Open Study during a task. Choose the lesson for that moment, then Sources. Switch between English, "
         "Hebrew and Russian without changing the text of the prayer.",
         "בזמן הפעולה בחרו בעיון, פתחו את ההסבר המתאים ובחרו במקורות. אפשר להחליף את שפת ההסבר בלי לשנות את שפת "
         "התפילה."},
        {"Distinguish the sources", "הבחנה בין המקורות",
         "The lessons distinguish the Alter Rebbe’s Shulchan Aruch and Siddur from Chabad customs, kabbalistic "
         "explanations and practical choices made for the scene.",
         "ההסברים מבחינים בין שולחן ערוך הרב וסידורו, מנהגי חב״ד, טעמים על פי קבלה ובחירות מעשיות שנועדו "
         "להמחשה."},
        {"Try the first pour", "לדוגמה, הנטילה הראשונה",
         "Use the right hand to take the cup and pass it to the left. Now choose Right. The buttons refer to the "
         "hand receiving the water. Each hand receives three pours, alternating sides.",
         "נוטלים את הספל בימין ומעבירים לשמאל. כעת בוחרים בימין. הבחירה היא ביד שמקבלת את המים. יוצקים שלוש "
         "פעמים על כל יד לסירוגין."},
    }},
    {{
        {"Recorded voices", "קולות הקריאה",
         "The English, Hebrew and Russian readings and the Hebrew word-study recordings are synthetic stand-in "
         "voices, spoken by the free espeak-ng speech synthesiser when the game is built (voices en-us, he+m3 and "
         "ru; he for the word study). Choose the voice separately from the text in Settings.",
         "הקריינות באנגלית, בעברית וברוסית והקלטות לימוד המילים בעברית הן קולות סינתטיים שהפיק מנוע דיבור חופשי "
         "בעת בניית המשחק. בהגדרות אפשר לבחור בנפרד את שפת הקריינות ואת שפת הטקסט."},
        {},
        {"Art and type", "איור וגופנים",
         "The apartment, the character and every object are made by the game’s own generator; no outside models "
         "or artwork are used. Type: Noto Serif, Noto Serif Display and Noto Serif Hebrew (SIL Open Font License "
         "1.1), Frank Ruehl CLM from Culmus (GNU GPL 2) and DejaVu Sans (Bitstream Vera licence). Libraries: "
         "SDL2, libepoxy, zlib, libpng, FreeType, HarfBuzz, nlohmann/json, tinygltf. Full notices come with the "
         "game in CREDITS.md.",
         "הדירה, הדמות והחפצים נוצרים בכלים של המשחק עצמו. במשחק שולבו גופנים וספריות תוכנה ברישיונות פתוחים. "
         "רשימת היוצרים, המקורות ונוסחי הרישיונות מצורפת למשחק."},
    }},
}};

// The speech synthesiser behind the word-study recordings, four lines left to right.
constexpr std::string_view speechCredit =
    "espeak-ng 1.51 (Debian 12) · voice he · formant synthesis from pronunciation rules\n"
    "No training dataset and no recorded speaker: the voice is made from rules\n"
    "Licence (GPL-3.0-or-later): https://github.com/espeak-ng/espeak-ng/blob/master/COPYING\n"
    "https://github.com/espeak-ng/espeak-ng";
}  // namespace

// --- The panel ----------------------------------------------------------------------------------------

void RuzuvodPlayer::SettingsPanel() {
    Fill({0, 0, width, height},
         PrivateAction() ? Color{0.016f, 0.06f, 0.074f, 1} : Color{0.007f, 0.023f, 0.039f, 0.66f}, 0);
    platform::MatrixScope keep;
    CentrePage(cardWidth, cardHeight, 30, 30);
    Card({0, 0, cardWidth, cardHeight});
    const bool phone = Phone();
    if (phone && aboutPhone) {
        AboutThisRuzuvod();
        return;
    }

    const bool he = hebrewNotes;
    const float m = he ? 680 : 0;
    const float leafX = he ? 0 : 272;
    Leaf({leafX, 0, 680, cardHeight});

    // The side column: how to play.
    Sun(m + 136, 70);
    Caption({m + 10, 102, 252, 42}, "Play & learn", "לשחק וללמוד", 27, Paper, true, true);
    if (phone) {
        Caption({m + 16, 148, 240, 48}, "Touch controls", "פקדי מגע", 18, Brass, true, true);
        int row = 0;
        for (const Gesture& g : gestures) {
            if (!g.offered) continue;
            const float y = 198 + 73 * static_cast<float>(row++);
            Fill({m + 18, y, 236, 63}, Pool, 7);
            Caption({m + 24, y + 4, 224, 26}, g.english, g.hebrew, 19, Brass, true, true);
            Caption({m + 22, y + 29, 228, 30}, g.doesEnglish, g.doesHebrew, 17, Paper, false, true);
        }
        if (Silent())
            ChoiceKey({m + 18, 568, 114, 48}, "", "Unmute", "הפעלת שמע", C::Mute, false);
        else
            ChoiceKey({m + 18, 568, 114, 48}, "", "Mute", "השתקה", C::Mute, false);
        if (PhoneLink({m + 140, 568, 114, 48}, "About", "אודות", false)) {
            phoneArticle = 0;
            aboutPhone = true;
        }
    } else {
        Caption({m + 16, 148, 240, 48}, "Controls", "מקשים", 18, Brass, true, true);
        int row = 0;
        for (const Line& line : shortcuts) {
            if (!line.offered) continue;
            const float y = 194 + 37 * static_cast<float>(row++);
            const Rect cap{he ? m + 177 : m + 25, y + 2, 70, 31};
            Fill(cap, Pool, 6);
            Write(cap, line.key, studyBold.get(), 16, Paper, false, true);
            Caption({he ? m + 21 : m + 106, y, 144, 35}, line.english, line.hebrew, 17, Foam, false, false);
        }
        if (Silent())
            ChoiceKey({m + 24, 576, 224, 39}, "M", "Unmute", "ביטול השתקה", C::Mute, false);
        else
            ChoiceKey({m + 24, 576, 224, 39}, "M", "Mute sound", "השתקת צליל", C::Mute, false);
    }

    // The page: the learning settings.
    const float left = leafX + 30;
    Write({he ? left + 205 : left, 27, 410, 50}, he ? std::string_view("הגדרות הלימוד") : Translate("Learning settings"),
          studyTitle.get(), 32, Print, he, false);
    StudySwitch(he ? left : left + 419, 34, 201, 34);
    Fill({left, 93, 620, 1}, Rule, 0);

    Caption({he ? left + 473 : left, 106, 145, 39}, "Prayer text", "נוסח התפילה", 19, Print, true, false);
    static constexpr std::array<Line, ScriptCount> scripts = {{
        {"", "English", "אנגלית"},
        {"", "Hebrew", "עברית"},
        {"", "Latin", "תעתיק לטיני"},
        {"", "Russian", "רוסית"},
        {"", "Cyrillic", "תעתיק רוסי"},
    }};
    static constexpr Command scriptCommands[ScriptCount] = {C::English, C::Hebrew, C::Transliteration, C::Russian,
                                                           C::Cyrillic};
    const float textX = he ? left : left + 153;
    for (int i = 0; i < ScriptCount; ++i) {
        const float slot = static_cast<float>(he ? ScriptCount - 1 - i : i);
        SwitchButton({textX + 94 * slot, 106, 89, 39}, scripts[static_cast<std::size_t>(i)].english,
                     scripts[static_cast<std::size_t>(i)].hebrew, scriptCommands[i], static_cast<int>(script) == i,
                     true);
    }
    VoiceSelector(left, 150, true);

    // Rows 2 to 8: a label and its switches on one track. In a two-way row the active switch
    // posts nothing and the other flips the setting; the sound and graphics switches always post.
    const float area = he ? left : left + 239;
    auto row = [&](int r, std::string_view english, std::string_view hebrew, std::span<const Choice> choices,
                   bool twoWay) {
        const float y = 106 + 44 * static_cast<float>(r);
        Caption({he ? left + 400 : left, y, 219, 39}, english, hebrew, 19, Print, true, false);
        const int n = static_cast<int>(choices.size());
        const float step = 386.0f / static_cast<float>(n);
        for (int j = 0; j < n; ++j) {
            const Choice& c = choices[static_cast<std::size_t>(j)];
            const float slot = static_cast<float>(he ? n - 1 - j : j);
            SwitchButton({area + step * slot, y, step - 5, 39}, c.english, c.hebrew,
                         twoWay && c.active ? C::None : c.command, c.active, true);
        }
    };
    const Choice notes[] = {{"Show", "הצגה", C::Notes, showNotes}, {"Hide", "הסתרה", C::Notes, !showNotes}};
    row(2, "Step explanations", "הסברים לכל שלב", notes, true);
    const Choice follow[] = {{"Follow the voice", "לפי הקריינות", C::Follow, followWords},
                             {"Off", "ללא הדגשה", C::Follow, !followWords}};
    row(3, "Reading highlight", "הדגשה בקריאה", follow, true);
    const Choice sides[] = {{"Show the side", "הצגת הצד", C::Practice, !practice},
                            {"Test my recall", "תרגול מהזיכרון", C::Practice, practice}};
    row(4, "Left and right", "ימין ושמאל", sides, true);
    const Choice camera[] = {{"Show details", "תקריבים", C::CloseViews, closeViews},
                             {"Wider view", "מבט רחב", C::CloseViews, !closeViews}};
    row(5, "Camera", "מצלמה", camera, true);
    const Choice speed[] = {{"Normal speed", "מהירות רגילה", C::Slower, !slowActions},
                            {"Half speed", "חצי מהירות", C::Slower, slowActions}};
    row(6, "Demonstrations", "הדגמות", speed, true);
    const bool silent = Silent();
    const Choice sound[] = {{"All sounds", "כל הצלילים", C::AllSound, !silent && mix == 0},
                            {"Voice only", "קול בלבד", C::VoiceOnly, !silent && mix == 1},
                            {"Room only", "סביבה בלבד", C::RoomOnly, !silent && mix == 2}};
    row(7, "Sound", "שמע", sound, false);
    const Choice graphics[] = {{"Ultra", "מרבית", C::Ultra, picture == 3},
                               {"Cinematic", "קולנוע", C::Cinema, picture == 0},
                               {"High", "גבוהה", C::High, picture == 1},
                               {"Smooth", "חלקה", C::Smooth, picture == 2}};
    row(8, phone ? "Graphics" : "Graphics   F2", "איכות הגרפיקה", graphics, false);

    // How to study the prayers, by what the game holds and where it runs.
    Fill({left, 507, 620, 1}, Rule, 0);
    const Rect hint{left, 519, 620, 51};
    if (!CommentaryLoaded()) {
        if (phone)
            Caption(hint,
                    "Tap a phrase or a Hebrew word to hear it again. Choose Vowels for pointed Hebrew. Tap Step to "
                    "move through a paused action.",
                    "הקישו על מילה לשמיעה חוזרת. בעברית אפשר להציג ניקוד. בזמן עצירה בחרו בצעד כדי להתקדם מעט.", 18,
                    Jade, false, false);
        else
            Caption(hint,
                    "Space pauses. The period key steps through a paused action.\nClick a word to hear it again. B "
                    "shows Hebrew with vowel marks.",
                    "מקש הרווח עוצר. מקש הנקודה מקדם הדגמה מושהית בצעדים קטנים. לחצו על מילה כדי לשמוע אותה שוב. "
                    "בעברית יש כפתור לניקוד.",
                    18, Jade, false, false);
    } else {
        std::string_view text;
        if (he)
            text = phone ? "לחצו על מילה לעיון. להשמעה לחצו על השמעה בעברית.\nלחצו על ניקוד להצגת הניקוד. צעד מקדם "
                           "פעולה מושהית."
                         : "רחפו מעל מילה לפירוש או לחצו עליה לעיון ולהשמעה.\nמקש הרווח עוצר וממשיך. מקש הנקודה "
                           "מקדם פעולה בצעד אחד.";
        else if (russianNotes)
            text = phone ? "Коснитесь слова для разбора. «Слушать на иврите» озвучит его.\n«Никуд» покажет "
                           "огласовки. «Шаг» продолжит действие на один шаг."
                         : "Наведите на слово для перевода. Нажмите для разбора. B включает никуд.\nПробел ставит "
                           "на паузу и продолжает. Точка продвигает на один шаг.";
        else
            text = phone ? "Tap a word to pause and study. Hear Hebrew plays the selection.\nChoose Vowels for Hebrew "
                           "points. Step advances a paused action."
                         : "Hover for meaning. Click to pause and study. B shows vowels.\nSpace pauses or resumes. "
                           "The period key steps through an action.";
        Write(hint, text, studyText.get(), 18, Jade, he, false);
    }

    if (returnToBook)
        ChoiceKey({he ? left + 412 : left, 582, 208, 36}, "F1", "Back to study", "חזרה ללימוד", C::Settings, true);
    else
        ChoiceKey({he ? left + 412 : left, 582, 208, 36}, "F1", "Resume", "המשך", C::Settings, true);
    Caption({he ? left + 211 : left + 224, 580, 184, 40}, "Object glow", "זוהר סביב חפצים", 18, Print, true, false);
    SwitchButton({he ? left + 100 : left + 421, 580, 94, 39}, "On", "פעיל", objectGlow ? C::None : C::ToggleGlow,
                 objectGlow, true);
    SwitchButton({he ? left : left + 521, 580, 94, 39}, "Off", "כבוי", objectGlow ? C::ToggleGlow : C::None,
                 !objectGlow, true);
}

bool RuzuvodPlayer::CommentaryLoaded() const { return !commentary.empty(); }

// --- The about page ---------------------------------------------------------------------------------------

bool RuzuvodPlayer::PhoneLink(Rect r, std::string_view english, std::string_view hebrew, bool selected) {
    Fill(r, selected ? Brass : Pool, 7);
    Caption({r.x + 4, r.y, r.width - 8, r.height}, english, hebrew, 18, selected ? Ink : Paper, true, true);
    platform::GuiEvent& e = Gui::Current();
    if (e.type != platform::GuiEventType::MouseDown || e.button != 0 || !Hover(r)) return false;
    e.Use();
    if (sounds) sounds->Play(RuzuvodAudio::Cue::Tap, 1);
    return true;
}

void RuzuvodPlayer::AboutThisRuzuvod() {
    const bool he = hebrewNotes;
    const float m = he ? 680 : 0;
    const float leafX = he ? 0 : 272;
    Leaf({leafX, 0, 680, cardHeight});
    Sun(m + 136, 70);
    // The edition and game titles are Latin names: written left to right in every language.
    Write({m + 15, 102, 242, 46}, he ? std::string_view("Quenlith") : Translate("Quenlith"), studyBold.get(),
          27, Paper, false, true);
    Write({m + 15, 151, 242, 32}, GameTitle(), StudyFace(true), 19, Brass, false, true);
    Write({m + 15, 183, 242, 24}, platform::Device::AppVersion(), studyText.get(), 16, Brass, false, true);

    static constexpr Line links[] = {{"", "Who is this for?", "למי נועד הפרק?"},
                                     {"", "Using the sources", "לימוד מן המקורות"},
                                     {"", "Voice and credits", "קריינות ויוצרים"}};
    for (int i = 0; i < 3; ++i)
        if (PhoneLink({m + 18, 224 + 69 * static_cast<float>(i), 236, 54}, links[i].english, links[i].hebrew,
                      phoneArticle == i))
            phoneArticle = i;
    if (PhoneLink({m + 18, 560, 236, 52}, "Back to settings", "חזרה להגדרות", false)) aboutPhone = false;

    const float x0 = leafX + 32;
    Caption({he ? x0 + 218 : x0, 27, 396, 50}, "About this chapter", "על הפרק", 30, Print, true, false);
    StudySwitch(he ? x0 : x0 + 414, 34, 201, 34);
    Fill({x0, 93, 616, 1}, Rule, 0);
    const std::size_t article = phoneArticle == 0 || phoneArticle == 1 ? static_cast<std::size_t>(phoneArticle) : 2;
    for (std::size_t k = 0; k < 3; ++k) {
        const Paragraph& p = articles[article][k];
        if (p.heading.empty()) continue;
        const float y = 113 + 166 * static_cast<float>(k);
        Caption({x0, y, 616, 35}, p.heading, p.headingHe, 23, Copper, true, false);
        Caption({x0, y + 40, 616, 110}, p.text, p.textHe, 21, Print, false, false);
    }
    if (article == 2) Write({x0, 282, 616, 133}, speechCredit, studyText.get(), 20, Print, false, false);
}

}  // namespace devezer
