// The side note beside the 3D view: the lesson of the step the player is at, or the recall
// question of the moment, with the way into the study book and the offers below it; the rise
// card that replaces it while the guided rise holds at a stop; and the study-preference
// commands with the choices they store.
//
// Sections: texts; the side note; the rise card and its offer; the study commands.
#include <algorithm>

#include "clothing/GarmentStudio.h"
#include "controller/RuzuvodPlayer.h"
#include "interface/PreferenceKeys.h"
#include "platform/gui/Gui.h"
#include "platform/io/Preferences.h"

namespace devezer {

using platform::Gui;
using platform::Rect;
using C = Command;

namespace {
}  // namespace

// --- Texts -----------------------------------------------------------------------------------------

bool RuzuvodPlayer::PassingGarment() const { return WardrobeOpen() && Busy() && studio && studio->Passing(); }

std::string_view RuzuvodPlayer::RecallPrompt() const {
    if (stage == Stage::BedWash || stage == Stage::Wash)
        return hebrewNotes ? "בחרו את היד שמתחת לזרם. היזכרו בשפיכה הקודמת והחליפו ידיים."
                           : Translate("Choose the hand under the stream. Think of the last pour and alternate hands.");
    if (WardrobeOpen())
        return hebrewNotes ? "חשבו אם פושטים את הבגד או לובשים אותו. בחרו בצד של הדמות."
                           : Translate("Think about whether you are taking something off or putting it on. "
                                       "Choose the character’s side.");
    return hebrewNotes ? "סדר הנעילה וסדר הקשירה שונים. איזה צד בא עכשיו?"
                       : Translate("Putting on shoes and tying them follow different orders. Which side comes next?");
}

std::string_view RuzuvodPlayer::GameTitle() const { return hebrewNotes ? "Tavrosa" : Translate("Tavrosa"); }

RuzuvodPlayer::RiseTexts RuzuvodPlayer::RiseLesson(int i) const {
    const auto at = static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(riseText.size()) - 1));
    const Row& row = riseText[at];
    RiseTexts texts;
    if (hebrewNotes) {
        texts.heading = "קימה · ";
        AppendNumber(texts.heading, static_cast<int>(at) + 1);
        texts.heading += " מתוך 7";
    } else {
        texts.heading = Translate("Getting up");
        texts.heading += "  ";
        AppendNumber(texts.heading, static_cast<int>(at) + 1);
        texts.heading += "/7";
    }
    if (row.size() < 7) return texts;  // the rise notes are not loaded
    if (hebrewNotes) {
        texts.title = row[2];
        texts.action = row[4];
        texts.reason = row[6];
    } else {
        texts.title = Translate(row[1]);
        texts.action = Translate(row[3]);
        texts.reason = Translate(row[5]);
    }
    return texts;
}

// --- The side note ------------------------------------------------------------------------------------

void RuzuvodPlayer::SideNote() {
    if (RisePaused()) {
        RiseCard();
        return;
    }
    const int live = LivePage(stage, count, line, Reciting(), WardrobeOpen());
    if (live < 0 || live >= static_cast<int>(lessons.size())) return;
    const Lesson& lesson = lessons[static_cast<std::size_t>(live)];
    const StudyNote& note = LessonText(lesson);
    const bool he = hebrewNotes;
    const bool recall = RecallQuestion();
    const float w = LeafWidth(), tw = w - 40;

    // The height the card may take.
    const float reserve = Reciting() && width < 2 * (w + 34) + 810 ? 290.0f : stage == Stage::Ready ? 223.0f : 138.0f;
    float room = height - reserve - 105;
    if (stage == Stage::Rise) room -= 58;
    if (width < 1120) room = std::min(room, 315.0f);
    if (Phone() && WalkByTouch()) room = std::min(room, height - 334);

    std::string_view title = LessonTitle(lesson);
    if (recall)
        title = he ? RecallTitle() : Translate(RecallTitle());
    else if (PassingGarment())
        title = he ? PassTitle() : Translate(PassTitle());
    const std::string_view body = recall ? RecallPrompt() : std::string_view(note.law);
    const int bodySize = he ? 20 : 18, closerSize = he ? 19 : 17;

    // Measured first: the card grows with its texts, and the closer look only joins when it fits.
    const float t = Write({44, 165, tw, 65}, title, studyTitle.get(), 25, Print, he, false, false);
    const float bodyBox = std::max(86.0f, room - 123 - t);
    const float b = Write({44, t + 174, tw, bodyBox}, body, studyText.get(), bodySize, Print, he, false, false);
    const float c = Write({44, 0, tw, 168}, note.custom, studyText.get(), closerSize, Print, he, false, false);
    const float m = t + 68 + b;
    const bool closer = !recall && m + c + 107 <= room && !WardrobeOpen() && stage != Stage::Wake;
    const float e = closer ? c + 44 : 0;

    Leaf({24, 106, w, m + e + 62});
    const float bottom = 106 + m + e + 62;
    const float sw = std::min(0.47f * w, 149.0f);
    StudySwitch(he ? 39 : w + 24 - sw - 15, 119, sw, 34);
    const std::string_view kind = recall ? (he ? std::string_view("עכשיו תורכם") : Translate("Your turn"))
                                         : he ? std::string_view(lesson.kindHe) : Translate(lesson.kind);
    Write({he ? 44 + sw + 3 : 44, 120, tw - sw - 2, 32}, kind, studyBold.get(), 16, Copper, he, false);
    Write({44, 165, tw, 65}, title, studyTitle.get(), 25, Print, he, false);
    Write({44, t + 174, tw, bodyBox}, body, studyText.get(), bodySize, Print, he, false);

    if (closer) {
        const float y0 = m + 106;
        Fill({44, y0 + 10, tw, 1}, Rule, 0);
        Caption({44, y0 + 17, tw, 24}, "A closer look", "מבט נוסף", 16, Jade, true, false);
        Write({44, y0 + 44, tw, 168}, note.custom, studyText.get(), closerSize, Print, he, false);
    }

    const float y = bottom - 48;
    if (recall) {
        SwitchButton({38, y, w - 28, 36}, "Show the answer", "הצגת התשובה", C::Reveal, true, true);
    } else {
        const Rect r{38, y, w - 28, 36};
        Fill(r, Hover(r) ? Color{0.79f, 0.87f, 0.812f, 1} : Color{0.892f, 0.91f, 0.843f, 1}, 7);
        // 23 units inside the button's leading edge: its left, or its right with Hebrew notes.
        BookIcon(he ? r.XMax() - 23 : r.x + 23, y + 18, Jade);
        if (closer)
            Caption({70, y, w - 92, 36}, "Open sources", "עיון במקורות", 17, Jade, true, true);
        else
            Caption({70, y, w - 92, 36}, "Read more & sources", "הסבר ומקורות", 17, Jade, true, true);
        Click(r, C::Journal);

        // The offers below the card.
        const Rect below{24, bottom + 10, w, 44};
        const bool desk = !Phone();
        const bool roomBelow = bottom + 55 < height - 122;
        if (stage == Stage::Rise) {
            RiseOffer(below.x, below.y, below.width, below.height);
        } else if (CanWatch() && width <= 1080 && roomBelow) {
            SwitchButton(below, desk ? "Watch closely   I" : "Watch closely", desk ? "מבט מקרוב   I" : "מבט מקרוב",
                         C::Examine, false, false);
        } else if (stage == Stage::Fringes && roomBelow && HasCornerModel()) {
            SwitchButton(below, desk ? "Inspect in 3D   I" : "Inspect in 3D",
                         desk ? "עיון בתלת־ממד   I" : "עיון בתלת־ממד", C::Examine, false, false);
        }
    }

    // A press on the card's parchment stays on the card.
    platform::GuiEvent& event = Gui::Current();
    if (event.type == platform::GuiEventType::MouseDown) {
        const auto p = PanelPointer();
        if (p.x >= 24 && p.x < 24 + w && p.y >= 106 && p.y < bottom) event.Use();
    }
}

// --- The rise card and its offer -----------------------------------------------------------------------

void RuzuvodPlayer::RiseCard() {
    const int i = RiseMoment();
    const RiseTexts texts = RiseLesson(i);
    const bool he = hebrewNotes;
    const float w = std::clamp(0.255f * width, 298.0f, 356.0f);
    const float cw = w - 36;
    const float t = Write({42, 159, cw, 63}, texts.title, studyTitle.get(), 25, Print, he, false, false);
    const float h = std::min(height - 243, 392.0f);
    Leaf({24, 106, w, h});
    const float bottom = 106 + h;

    StudySwitch(he ? 39 : w - 135, 119, 144, 34);
    Write({he ? 42.0f + 149 : 42.0f, 118, cw - 148, 36}, texts.heading, studyBold.get(), 16, Copper, he, false);
    Write({42, 159, cw, t}, texts.title, studyTitle.get(), 25, Print, he, false);

    const float third = (cw + 5) / 3;
    auto tab = [&](int k, std::string_view english, std::string_view hebrew, Command cmd, int sheet) {
        const int slot = he ? 2 - k : k;
        SwitchButton({42 + static_cast<float>(slot) * third, t + 167, third - 5, 39}, english, hebrew, cmd,
                     riseSheet == sheet, true);
    };
    tab(0, "Action", "פעולה", C::Previous, 0);
    tab(1, "Why", "הטעם", C::Next, 1);
    tab(2, "Sources", "מקורות", C::Sources, 2);

    const Rect sheet{42, t + 220, cw, bottom - 79 - (t + 220)};
    if (riseSheet == 2) {
        const auto at = static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(riseLinks.size()) - 1));
        SourceButtons(sheet.x, sheet.y, sheet.width, sheet.height, riseLinks[at]);
    } else {
        Write(sheet, riseSheet == 0 ? texts.action : texts.reason, studyText.get(), he ? 21 : 19, Print, he, false);
    }

    const float step = (cw + 5) / 7;
    for (int k = 0; k < 7; ++k) {
        const float x = 42 + step * static_cast<float>(he ? 6 - k : k);
        Fill({x, bottom - 75, step - 5, 4}, k < i ? Jade : k == i ? Copper : Rule, 2);
    }

    const bool last = i >= 6, desk = !Phone();
    if (last)
        SwitchButton({42, bottom - 60, cw, 46}, desk ? "Finish standing   I" : "Finish standing",
                     desk ? "השלמת הקימה   I" : "השלמת הקימה", C::Examine, true, true);
    else
        SwitchButton({42, bottom - 60, cw, 46}, desk ? "Next movement   I" : "Next movement",
                     desk ? "לתנועה הבאה   I" : "לתנועה הבאה", C::Examine, true, true);
}

void RuzuvodPlayer::RiseOffer(float x, float y, float w, float h) {
    const Rect r{x, y, w, h};
    if (riseTarget < 0) {
        const bool desk = !Phone();
        SwitchButton(r, desk ? "Study the rise   I" : "Study the rise", desk ? "לימוד הקימה   I" : "לימוד הקימה",
                     C::Examine, true, true);
        return;
    }
    Fill(r, {0.029f, 0.106f, 0.105f, 0.94f}, 7);
    composed = hebrewNotes ? std::string_view("בהמשך") : Translate("Next");
    composed += "   ·   ";
    composed += RiseLesson(riseTarget).title;
    Write(r, composed, studyBold.get(), 17, Paper, hebrewNotes, true);
}

// --- The study commands --------------------------------------------------------------------------------

void RuzuvodPlayer::StudyControls(Command cmd) {
    auto choose = [this](StudyLocale language) {
        SelectStudyLanguage(language);
        platform::Preferences::SetInt(prefs::StudyLanguage, static_cast<int>(language));
    };
    switch (cmd) {
        case C::Notes:
            showNotes = !showNotes;
            platform::Preferences::SetInt(prefs::StudyPanel, showNotes ? 1 : 0);
            break;
        case C::StudyLanguage:
            choose(NextLanguage());
            break;
        case C::StudyEnglish:
            choose(StudyLocale::English);
            break;
        case C::StudyHebrew:
            choose(StudyLocale::Hebrew);
            break;
        case C::StudyRussian:
            choose(StudyLocale::Russian);
            break;
        case C::Practice:
            revealed = false;
            practice = !practice;
            platform::Preferences::SetInt(prefs::StudyRecall, practice ? 1 : 0);
            break;
        case C::Reveal:
            revealed = true;
            break;
        default:
            break;
    }
}

}  // namespace devezer
