// The review quiz's pages inside the study book: the frame with its chapter menu, the question
// with its three options and what the answer teaches, and the summary of the set. The quiz's
// state and its command handler are the controller's (RuzuvodPlayer_Handlers.cpp).
//
// Sections: the frame; the question; the summary.
#include <algorithm>

#include "controller/RuzuvodPlayer.h"
#include "platform/gui/Gui.h"

namespace devezer {

using platform::Gui;
using platform::Rect;
using C = Command;

namespace {
constexpr float columnWidth = 713;
constexpr platform::Color menuRule{0.31f, 0.44f, 0.43f, 1};

bool LeftPress() {
    const platform::GuiEvent& e = Gui::Current();
    return e.type == platform::GuiEventType::MouseDown && e.button == 0;
}


std::size_t Index(int i, int count) { return static_cast<std::size_t>(std::clamp(i, 0, count - 1)); }
}  // namespace

const RuzuvodCase& RuzuvodPlayer::CurrentCase() const {
    return cases[Index(caseChapter, ChapterCount)][Index(caseSet, ReviewSets)];
}

// --- The frame ------------------------------------------------------------------------------------------

void RuzuvodPlayer::ReviewPage(float menu, float x) {
    const bool he = hebrewNotes;
    const std::size_t set = Index(caseSet, ReviewSets);
    const std::size_t current = Index(caseChapter, ChapterCount);

    // The chapter menu.
    BookIcon(he ? menu + 216 : menu + 39, 44, Brass);
    Caption({he ? menu + 17 : menu + 56, 20, 182, 45}, "Review", "חזרה על הלימוד", 23, Paper, true, true);
    Caption({menu + 20, 73, 215, 27}, "CHOOSE A CHAPTER", "בחירת פרק", 15, Brass, true, true);
    for (int ch = 0; ch < ChapterCount; ++ch) {
        const float y = 103 + 46 * static_cast<float>(ch);
        const Rect row{menu + 15, y, 225, 42};
        const bool open = !caseSummary && static_cast<std::size_t>(ch) == current;
        const bool hovered = Hover(row);
        if (open)
            Fill(row, Jade, 8);
        else if (hovered)
            Fill(row, Pool, 8);
        const bool answered = answers[static_cast<std::size_t>(ch)][set] != 0;
        const float cx = he ? menu + 219 : menu + 36;
        if (answered) Fill({cx - 14, y + 7, 28, 28}, Brass, 14);
        composed.clear();
        AppendNumber(composed, ch + 1);
        Write({cx - 15, y, 30, 42}, composed, studyBold.get(), 16, answered ? Ink : Foam, false, true);
        Caption({he ? menu + 23 : menu + 59, y + 9, 172, 28}, Parts[static_cast<std::size_t>(ch)],
                HebrewParts[static_cast<std::size_t>(ch)], 18, Paper, open, false);
        if (hovered && LeftPress()) jumpTo = ch;
        Click(row, C::Chapter);
    }
    Fill({menu + 22, 475, 211, 1}, menuRule, 0);
    SwitchButton({menu + 17, 488, 221, 37}, "See my answers", "התשובות שלי", C::ReviewList, caseSummary, false);
    SwitchButton({menu + 17, 531, 221, 37}, "Change set", "החלפת סדרה", C::NextSet, false, false);
    if (reviewFromPlay)
        ChoiceKey({menu + 17, 574, 221, 37}, "F1", "Settings", "הגדרות", C::Settings, false);
    else
        ChoiceKey({menu + 17, 574, 221, 37}, "K", "Back to book", "חזרה לספר", C::Review, false);
    ChoiceKey({menu + 17, 617, 221, 37}, "Tab", "Resume game", "חזרה למשחק", C::Journal, false);

    // The head of the page.
    StudySwitch(he ? x : x + 508, 23, 205, 34);
    composed = he ? HebrewSets[set] : Translate(EnglishSets[set]);
    composed += "    /    ";
    if (caseSummary)
        composed += he ? std::string_view("התשובות שלי") : Translate("My answers");
    else
        composed += he ? HebrewParts[current] : Translate(Parts[current]);
    Write({he ? x + 208 : x, 28, 505, 36}, composed, studyBold.get(), 18, Copper, he, false);

    // The page.
    const int done = Answered();
    if (sourcePage && selected >= 0 && selected < static_cast<int>(lessons.size())) {
        const Lesson& lesson = lessons[static_cast<std::size_t>(selected)];
        Write({x, 71, columnWidth, 58}, LessonTitle(lesson), studyTitle.get(), 34, Print, he, false);
        Fill({x, 129, columnWidth, 1}, Rule, 0);
        Sources(x, LessonText(lesson));
    } else if (caseSummary) {
        ReviewAnswers(x, done);
    } else {
        ShowQuestion(x);
    }

    // The footer: how many chapters of the set are answered.
    Fill({x, 574, columnWidth, 1}, Rule, 0);
    Caption({he ? x + 413 : x, 593, 300, 27}, "Questions answered", "שאלות שנענו", 17, Jade, true, false);
    composed.clear();
    AppendNumber(composed, done);
    composed += " / ";
    AppendNumber(composed, ChapterCount);
    Write({he ? x + 279 : x + 304, 589, 130, 32}, composed, studyBold.get(), 18, Print, false, true);
    for (int k = 0; k < ChapterCount; ++k) {
        const float bx = he ? x + 421 + 37 * static_cast<float>(ChapterCount - 1 - k) : x + 37 * static_cast<float>(k);
        Fill({bx, 631, 33, 5}, k < done ? Jade : Rule, 2);
    }

    const Rect action{he ? x : x + 458, 596, 255, 47};
    const bool all = done == ChapterCount;
    if (caseSummary) {
        if (all)
            SwitchButton(action, "Change set", "החלפת סדרה", C::NextSet, true, true);
        else
            SwitchButton(action, "Continue", "המשך", C::Next, true, true);
    } else if (sourcePage) {
        // the source page has its own way back
    } else if (Answer() == 0) {
        if (Phone())
            Caption(action, "Tap an answer.", "הקישו על תשובה.", 17, Print, false, true);
        else
            Caption(action, "Choose with the mouse or keys 1–3.", "בוחרים תשובה או לוחצים על אחד ממקשי הספרות.", 17,
                    Print, false, true);
    } else if (all) {
        SwitchButton(action, "See my answers", "התשובות שלי", C::Next, true, true);
    } else {
        SwitchButton(action, "Next question", "השאלה הבאה", C::Next, true, true);
    }
}

// --- The question ----------------------------------------------------------------------------------------

void RuzuvodPlayer::ShowQuestion(float x) {
    const bool he = hebrewNotes;
    const RuzuvodCase& item = CurrentCase();
    if (item.row.size() < 12) return;  // the review table is not loaded
    auto text = [&](int part) { return he ? std::string_view(item.Text(part, true)) : Translate(item.Text(part, false)); };
    const int answer = Answer(), correct = item.correct;

    Write({x, 76, columnWidth, 91}, text(0), studyTitle.get(), 29, Print, he, false);
    for (int c = 1; c <= 3; ++c) {
        const float y = 110 + 66 * static_cast<float>(c);
        const Rect row{x, y, columnWidth, 57};
        const bool right = answer != 0 && c == correct;
        const bool chosenWrong = answer == c && c != correct;
        const bool marked = right || answer == c;
        Color body{0.918f, 0.914f, 0.857f, 1};
        if (right)
            body = Jade;
        else if (chosenWrong)
            body = Copper;
        else if (answer == 0 && Hover(row))
            body = {0.822f, 0.89f, 0.84f, 1};
        Fill(row, body, 9);
        const Rect disc{he ? x + 665 : x + 12, y + 11, 35, 35};
        Fill(disc, Paper, 8);
        composed.clear();
        AppendNumber(composed, c);
        Write(disc, composed, studyBold.get(), 19, Print, false, true);

        // The option's text is centred on the row's middle.
        const float box = marked ? 516 : 635;
        const float left = he ? x + 655 - box : x + 58;
        const Color ink = marked ? Paper : Print;
        const float tall = std::min(Write({left, y, box, 51}, text(c), studyText.get(), 19, ink, he, false, false), 51.0f);
        Write({left, y + 28.5f - tall / 2, box, tall}, text(c), studyText.get(), 19, ink, he, false);
        if (marked) {
            const Rect tag{he ? x + 9 : x + 584, y, 120, 57};
            if (chosenWrong)
                Caption(tag, "Your choice", "בחירתך", 16, Paper, true, true);
            else
                Caption(tag, "Correct", "נכון", 16, Paper, true, true);
        }
        if (answer == 0)
            Click(row, static_cast<Command>(static_cast<int>(C::OptionOne) + c - 1));
    }

    if (answer != 0) {
        if (answer == correct)
            Caption({x, 385, columnWidth, 31}, "Why this fits", "מדוע התשובה נכונה", 20, Jade, true, false);
        else
            Caption({x, 385, columnWidth, 31}, "A detail to remember", "פרט שכדאי לזכור", 20, Jade, true, false);
        Write({x, 422, columnWidth, 80}, text(4), studyText.get(), 20, Print, he, false);
        SwitchButton({he ? x + 504 : x, 514, 209, 40}, "See sources", "לעיון במקורות", C::Sources, false, true);
        SwitchButton({he ? x + 283 : x + 221, 514, 209, 40}, "Read the lesson", "לימוד הנושא", C::ReadCase, false, true);
        SwitchButton({he ? x : x + 543, 514, 170, 40}, "Try again", "ניסיון נוסף", C::TryAgain, false, true);
    } else {
        Caption({x, 408, columnWidth, 42}, "What would you do?", "כיצד הייתם נוהגים?", 22, Jade, true, false);
        Caption({x, 453, columnWidth, 74},
                "Choose an answer to see the reasoning and the sources. You can try again at any time.",
                "בוחרים תשובה כדי לראות את ההסבר ואת המקורות. תמיד אפשר לנסות שוב.", 19, Print, false, false);
    }
}

// --- The summary ----------------------------------------------------------------------------------------------

void RuzuvodPlayer::ReviewAnswers(float x, int done) {
    const bool he = hebrewNotes;
    const std::size_t set = Index(caseSet, ReviewSets);
    if (done == ChapterCount)
        Write({x, 76, columnWidth, 60}, he ? std::string_view("בוקר אחד בשמונה שאלות") : Translate("One morning in eight questions"),
              studyTitle.get(), 31, Print, he, false);
    else
        Write({x, 76, columnWidth, 60}, he ? std::string_view("עד כאן הבוקר שלכם") : Translate("Your morning so far"),
              studyTitle.get(), 31, Print, he, false);
    Caption({x, 126, columnWidth, 39}, "Choose a lesson to revisit its question and sources.",
            "בוחרים נושא כדי לחזור לשאלה ולמקורות שלה.", 18, Print, false, false);

    for (int ch = 0; ch < ChapterCount; ++ch) {
        const RuzuvodCase& item = cases[static_cast<std::size_t>(ch)][set];
        const int answer = answers[static_cast<std::size_t>(ch)][set];
        const float y = 177 + 48 * static_cast<float>(ch);
        const Rect row{x, y, columnWidth, 43};
        const bool hovered = Hover(row);
        Fill(row, hovered ? Jade : Color{0.924f, 0.918f, 0.86f, 1}, 7);
        if (item.lesson >= 0 && item.lesson < static_cast<int>(lessons.size()))
            WriteMiddle({he ? x + 199 : x + 18, y + 4, 495, 35},
                        LessonTitle(lessons[static_cast<std::size_t>(item.lesson)]), studyBold.get(), 18,
                        hovered ? Paper : Print, he);
        const Rect status{he ? x + 5 : x + 525, y, 180, 43};
        if (answer == 0)
            Caption(status, "Open question", "טרם נענתה", 16, hovered ? Paper : Print, true, true);
        else if (answer == item.correct)
            Caption(status, "Correct", "תשובה נכונה", 16, hovered ? Paper : Jade, true, true);
        else
            Caption(status, "Revisit", "כדאי לחזור", 16, hovered ? Paper : Copper, true, true);
        if (hovered && LeftPress()) jumpTo = ch;
        Click(row, C::Chapter);
    }
}

}  // namespace devezer
