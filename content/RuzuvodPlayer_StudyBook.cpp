// The pages the study book places in its content column: a chapter's contents eight lessons
// at a time, the source strip at the foot of a lesson, the page bar, the source page with its
// links, and the column of source buttons other study views embed. Each draws in GUI units in
// a column 713 units wide from x and mirrors with Hebrew notes; clicks post commands for the
// book's browser, except a source title, which opens its source at once.
//
// Sections: the cited sources; the contents page; the source strip and the page bar; the
// source page; the source buttons.
#include <algorithm>

#include "content/SourceLibrary.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/gui/Gui.h"

namespace devezer {

using platform::Gui;
using platform::Rect;
using C = Command;

namespace {
constexpr float columnWidth = 713;  // the content column's width
constexpr int contentsPage = 8;

bool LeftPress() {
    const platform::GuiEvent& e = Gui::Current();
    return e.type == platform::GuiEventType::MouseDown && e.button == 0;
}


const Reference* LibraryRow(int index) {
    return index >= 0 && index < LibrarySize ? &Library()[static_cast<std::size_t>(index)] : nullptr;
}
}  // namespace

// --- The cited sources ------------------------------------------------------------------------------

std::span<const int> RuzuvodPlayer::CitedSources() const {
    if (selected < 0 || selected >= static_cast<int>(entries.size())) return {};
    const Entry& entry = entries[static_cast<std::size_t>(selected)];
    const auto& map = References();
    const auto found = map.find({entry.at, entry.index});
    if (found == map.end()) return {};  // an entry the map does not cite shows no source
    return found->second;
}

void RuzuvodPlayer::DrawCornerModel(float) {}
bool RuzuvodPlayer::HasCornerModel() const { return false; }

// --- The contents page --------------------------------------------------------------------------------

void RuzuvodPlayer::Contents(float x, int chapter) {
    chapter = std::clamp(chapter, 0, ChapterCount - 1);
    const bool he = hebrewNotes;
    const int first = firstInChapter[static_cast<std::size_t>(chapter)];
    const int end = std::min(AtEndOfChapter(chapter), static_cast<int>(lessons.size()));
    const int top = std::clamp(firstShown, first, std::max(first, end - 1));

    Caption({he ? x + 205 : x, 139, 497, 39}, "Choose a lesson", "בחירת נושא", 21, Jade, true, false);
    composed.clear();
    AppendNumber(composed, top - first + 1);
    composed += " – ";
    AppendNumber(composed, std::min(top - first + contentsPage, end - first));
    composed += "   /   ";
    AppendNumber(composed, end - first);
    Write({he ? x : x + 511, 139, 201, 39}, composed, studyBold.get(), 17, Copper, false, true);

    for (int c = top; c < std::min(top + contentsPage, end); ++c) {
        const Lesson& lesson = lessons[static_cast<std::size_t>(c)];
        const float y = 183 + 47 * static_cast<float>(c - top);
        const Rect row{x, y, columnWidth, 42};
        const bool hovered = Hover(row);
        const bool current = c == bookmark;
        Fill(row, hovered ? Jade : current ? Color{1, 0.867f, 0.61f, 1} : Color{0.91f, 0.913f, 0.86f, 1}, 6);
        composed.clear();
        AppendNumber(composed, c + 1, true);
        Write({he ? x + 662 : x + 5, y, 46, 42}, composed, studyBold.get(), 16, hovered ? Paper : Copper, false, true);
        WriteMiddle({he ? x + 153 : x + 56, y, 503, 42}, LessonTitle(lesson), studyBold.get(), 19,
                    hovered ? Paper : Print, he);
        const Rect tag{he ? x + 6 : x + 561, y + 3, 145, 36};
        const Color tagColour = hovered ? Paper : Jade;
        if (current)
            Caption(tag, "Current task", "השלב הנוכחי", 15, tagColour, true, true);
        else
            Write(tag, he ? std::string_view(lesson.kindHe) : Translate(lesson.kind), studyBold.get(), 15, tagColour,
                  he, true);
        if (hovered && LeftPress()) pick = c;
        Click(row, C::Pick);
    }
}

// --- The source strip and the page bar -------------------------------------------------------------------

void RuzuvodPlayer::SourceRow(float x, const StudyNote& note) {
    const bool he = hebrewNotes;
    const Rect zone{x - 6, 398, columnWidth + 12, 89};
    Fill(zone, Hover(zone) ? Color{0.81f, 0.869f, 0.806f, 1} : Color{0.892f, 0.913f, 0.858f, 1}, 8);
    Caption({x + 12, 404, 689, 25}, "Sources", "מקורות", 16, Jade, true, false);
    Write({x + 12, 433, 689, 49}, note.source, studyBold.get(), 18, Print, he, false);
    const Rect face{he ? x + 9 : x + 503, 402, 200, 29};
    Fill(face, Jade, 6);
    Caption(face, "See source list", "לעיון במקורות", 16, Paper, true, true);
    Click(zone, C::Sources);
}

void RuzuvodPlayer::PageBar(float x, int chapter) {
    chapter = std::clamp(chapter, 0, ChapterCount - 1);
    const int lessonCount = static_cast<int>(lessons.size());
    int page = std::clamp(selected, 0, std::max(lessonCount - 1, 0)) + 1, pages = lessonCount;
    if (contents) {
        const int first = firstInChapter[static_cast<std::size_t>(chapter)];
        page = (firstShown - first) / contentsPage + 1;
        pages = (AtEndOfChapter(chapter) - first + contentsPage - 1) / contentsPage;
    }
    // Right to left with Hebrew notes: the first control stands at the right.
    auto at = [&](float offset, float w, float h) { return Rect{MirrorX(x + offset, w, x, columnWidth), 593, w, h}; };
    Fill({x, 568, columnWidth, 1}, Rule, 0);
    if (page > 1) SwitchButton(at(0, 108, 46), "‹  Previous", "הקודם", C::Previous, false, true);
    composed.clear();
    AppendNumber(composed, page);
    composed += " / ";
    AppendNumber(composed, pages);
    Write(at(111, 105, 46), composed, studyBold.get(), 18, Print, false, true);
    if (page < pages) SwitchButton(at(219, 108, 46), "Next  ›", "הבא", C::Next, false, true);
    if (contents)
        SwitchButton(at(346, 151, 46), "Lesson", "הסבר", C::Contents, false, true);
    else
        SwitchButton(at(346, 151, 46), "Contents", "תוכן הפרק", C::Contents, false, true);
    SwitchButton(at(514, 199, 46), "Back to game   Tab", "חזרה למשחק", C::Journal, true, true);
}

// --- The source page --------------------------------------------------------------------------------------

void RuzuvodPlayer::Sources(float x, const StudyNote& note) {
    const bool he = hebrewNotes;
    const bool fold = InFold();
    const FoldCitation step = fold ? ShownFold() : FoldCitation{};
    const std::span<const int> list = fold ? step.refs : CitedSources();

    if (fold)
        Caption({x, 142, columnWidth, 30}, "Sources for this moment", "מקורות לרגע זה", 21, Jade, true, false);
    else
        Caption({x, 142, columnWidth, 30}, "Sources for this lesson", "מקורות לשלב זה", 21, Jade, true, false);
    const std::string_view citation = fold ? (he ? step.he : Translate(step.en)) : std::string_view(note.source);
    Write({x, 177, columnWidth, 51}, citation, studyText.get(), 19, Print, he, false);

    int shown = 0;
    for (int index : list) {
        const Reference* ref = LibraryRow(index);
        if (!ref) continue;  // a row outside the library is never shown
        const float y = 239 + 52 * static_cast<float>(shown);
        if (y + 46 > 506) break;  // the rows stay above the help line
        ++shown;
        const Rect row{x, y, columnWidth, 46};
        const bool hovered = Hover(row);
        Fill(row, hovered ? Jade : Color{0.893f, 0.91f, 0.84f, 1}, 7);
        const Color ink = hovered ? Paper : Print, site = hovered ? Paper : Jade;
        WriteMiddle({he ? x + 236 : x + 14, y + 1, 463, 44}, he ? std::string_view(ref->hebrew) : Translate(ref->name),
                    studyBold.get(), 18, ink, he);
        Write({he ? x + 34 : x + 482, y, 194, 46}, russianNotes ? std::string_view("О чём источник") : ref->host,
              StudyFace(false), 16, site, false, true);
        // The link mark: a bar turned up to the right, with its head at the upper end.
        const platform::Vector2 p{he ? x + 16 : x + 695, y + 23};
        {
            platform::MatrixScope keep;
            Rotate(-45, p);
            Fill({p.x - 7.5f, p.y - 1, 15, 2}, site, 1);
        }
        Fill({p.x - 1, y + 17, 8, 2}, site, 0);
        Fill({p.x + 5, y + 17, 2, 8}, site, 0);
        if (hovered && LeftPress()) {
            Gui::Current().Use();
            OpenSource(index);
        }
    }

    Caption({he ? x + 204 : x, 506, 506, 48}, "Select a title to open it in your browser. Source languages vary.",
            "לחיצה על כותרת תפתח את המקור בדפדפן. המקורות בשפות שונות.", 17, Print, false, false);
    const Rect back{he ? x : x + 522, 508, 191, 43};
    if (reviewOpen)
        SwitchButton(back, "Back to answer", "חזרה לתשובה", C::PageBack, true, true);
    else if (fold)
        SwitchButton(back, "Back to garment", "חזרה לבגד", C::PageBack, true, true);
    else
        SwitchButton(back, "Back to lesson", "חזרה להסבר", C::PageBack, true, true);
}

// --- The source buttons ------------------------------------------------------------------------------------

void RuzuvodPlayer::SourceButtons(float x, float y, float w, float h, std::span<const int> list) {
    const bool he = hebrewNotes;
    if (russianNotes)
        Write({x, y, w, 24}, "Об источниках", studyBold.get(), 17, Jade, false, false);
    else
        Caption({x, y, w, 24}, "Open in browser", "פתיחה בדפדפן", 17, Jade, true, false);
    if (list.empty()) return;
    // In units, not whole units: a short list in a tall box keeps its even steps.
    const float step = std::min((h - 28) / static_cast<float>(list.size()), 53.0f);
    if (step <= 6) return;  // no room for a readable button
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Reference* ref = LibraryRow(list[i]);
        if (!ref) continue;
        const Rect button{x, y + 29 + step * static_cast<float>(i), w, step - 4};
        const bool hovered = Hover(button);
        Fill(button, hovered ? Jade : Color{0.892f, 0.907f, 0.851f, 1}, 6);
        Write({x + 8, button.y + 1, w - 16, step - 6}, he ? std::string_view(ref->hebrew) : Translate(ref->name),
              studyBold.get(), 16, hovered ? Paper : Print, he, true);
        if (hovered && LeftPress()) {
            Gui::Current().Use();
            OpenSource(list[i]);
        }
    }
}

}  // namespace devezer
