// The study book's frame: a dark card with the chapter column and the parchment leaf that
// shows the selected lesson, or one of the inner pages (contents, sources, the review quiz,
// the fringe-corner model, the garment-step viewer) that their own code draws into the leaf.
// The book is laid out in 1040 x 676 units, shrunk to fit the screen, never enlarged.
#include <algorithm>

#include "controller/Features.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/gui/Gui.h"

namespace devezer {

using platform::Gui;
using platform::Rect;
using C = Command;

namespace {
constexpr float bookWidth = 1040, bookHeight = 676;
constexpr platform::Color menuRule{0.31f, 0.44f, 0.43f, 1};
}  // namespace

void RuzuvodPlayer::Journal() {
    Fill({0, 0, width, height},
         PrivateAction() ? Color{0.018f, 0.06f, 0.072f, 1} : Color{0.009f, 0.036f, 0.049f, 0.71f}, 0);
    platform::MatrixScope keep;
    CentrePage(bookWidth, bookHeight, 30, 26);

    const bool he = hebrewNotes;
    Card({0, 0, bookWidth, bookHeight});
    const float menu = he ? 785 : 0;
    const float leaf = he ? 0 : 255;
    Leaf({leaf, 0, 785, bookHeight});
    const float x = leaf + 36;
    if (lessons.empty()) return;
    // The shown lesson; the browser keeps `selected` within the book, this holds it there for
    // every other writer too.
    const std::size_t shown = static_cast<std::size_t>(std::clamp(selected, 0, static_cast<int>(lessons.size()) - 1));
    const Lesson& lesson = lessons[shown];
    const std::size_t ch = static_cast<std::size_t>(std::clamp(lesson.chapter, 0, ChapterCount - 1));
    const StudyNote& note = LessonText(lesson);

    if (reviewOpen) {
        ReviewPage(menu, x);
        return;
    }

    // The chapter column.
    BookIcon(he ? menu + 216 : menu + 39, 44, Brass);
    Caption({he ? menu + 17 : menu + 56, 20, 182, 45}, "Morning study", "לימוד הבוקר", 23, Paper, true, true);
    Caption({menu + 20, 73, 215, 27}, "CHAPTERS", "פרקים", 15, Brass, true, true);
    for (std::size_t i = 0; i < Parts.size(); ++i) {
        const float tx = menu + 15, ty = 103 + 46 * static_cast<float>(i);
        const Rect tab{tx, ty, 225, 42};
        const bool current = i == ch, hovered = Hover(tab);
        if (current)
            Fill(tab, Jade, 8);
        else if (hovered)
            Fill(tab, Pool, 8);
        composed.clear();
        AppendNumber(composed, static_cast<int>(i) + 1, true);
        Write({he ? tx + 189 : tx + 6, ty, 30, 42}, composed, studyBold.get(), 15, current ? Brass : Foam, false, true);
        Caption({he ? tx + 8 : tx + 44, ty + 9, 172, 28}, Parts[i], HebrewParts[i], 18, Paper, current, false);
        const platform::GuiEvent& e = Gui::Current();
        if (hovered && e.type == platform::GuiEventType::MouseDown && e.button == 0) jumpTo = static_cast<int>(i);
        Click(tab, C::Chapter);
    }
    Fill({menu + 22, 475, 211, 1}, menuRule, 0);
    SwitchButton({menu + 17, 488, 221, 37}, "Return to current task", "חזרה לשלב הנוכחי", C::CurrentNote, false,
                 false);
    ChoiceKey({menu + 17, 531, 221, 37}, "K", "Review", "חזרה על הלימוד", C::Review, false);
    ChoiceKey({menu + 17, 574, 221, 37}, "F1", "Settings", "הגדרות", C::Settings, false);
    ChoiceKey({menu + 17, 617, 221, 37}, "R", "Restart morning", "התחלה מחדש", C::Restart, false);

    // The leaf's head: the kind and the chapter, the study language, the title.
    composed = he ? std::string_view(lesson.kindHe) : Translate(lesson.kind);
    composed += "    /    ";
    composed += he ? HebrewParts[ch] : Translate(Parts[ch]);
    Write({he ? x + 208 : x, 26, 505, 34}, composed, studyBold.get(), 18, Copper, he, false);
    StudySwitch(he ? x : x + 508, 23, 205, 34);
    const std::string_view title =
        contents ? (he ? HebrewParts[ch] : Translate(Parts[ch])) : std::string_view(LessonTitle(lesson));
    Write({x, 71, 713, 58}, title, studyTitle.get(), 34, Print, he, false);
    Fill({x, 129, 713, 1}, Rule, 0);

    if (contents) {
        Contents(x, static_cast<int>(ch));
    } else if (sourcePage) {
        Sources(x, note);
    } else if (journal && !options && inspecting) {
        DrawCornerModel(x);
    } else if (InFold()) {
        DrawFold(x);
    } else {
        // The lesson page.
        const bool words = lesson.kind == "Prayer" || lesson.kind == "Torah study";
        if (words)
            Caption({x, 145, 713, 26}, "What the words mean", "משמעות המילים", 18, Jade, true, false);
        else
            Caption({x, 145, 713, 26}, "What to do", "הלכה למעשה", 18, Jade, true, false);
        Write({x, 175, 713, 85}, note.law, studyText.get(), 23, Print, he, false);
        Caption({x, 266, 713, 26}, "A closer look", "מבט נוסף", 18, Jade, true, false);
        Write({x, 295, 713, 94}, note.custom, studyText.get(), 23, Print, he, false);
        SourceRow(x, note);
        const bool fringes = shown < entries.size() && entries[shown].at == Stage::Fringes;
        if (fringes && HasCornerModel())
            SwitchButton({x, 504, 713, 44}, "Inspect a corner in 3D   I", "עיון בכנף בתלת־ממד   I", C::Examine, true,
                         true);
        else if (GarmentPage() && Features::GarmentViewer() && HasFoldViewer())
            SwitchButton({x, 504, 713, 44}, "Study four moments in 3D   I", "לימוד ארבעה רגעים בתלת־ממד   I",
                         C::Examine, true, true);
        else
            Caption({x, 502, 713, 52},
                    "A weekday after daybreak, for a right-handed man. The game uses teaching names. Your own "
                    "blessings and prayer are separate.",
                    "יום חול אחרי עלות השחר, לאדם ימני. ההקלטות משתמשות בכינויים ללימוד. המשחק אינו מחליף ברכות "
                    "ותפילה בפועל.",
                    17, Print, false, false);
    }
    PageBar(x, static_cast<int>(ch));
}

}  // namespace devezer
