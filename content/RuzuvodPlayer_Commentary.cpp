// The commentary's note panel above the prayer card and its row of buttons in the card, while
// the reading is held for study.
#include <algorithm>

#include "content/Commentary.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/audio/AudioSource.h"

namespace devezer {

using platform::Rect;

namespace {
// A text in the note language: English, Hebrew or Russian.
struct Said {
    std::string_view en, he, ru;
};
constexpr Said hoverHint{"Click to pause and study", "לחצו כדי לעצור ולעיין", "Нажмите для разбора с паузой"};
constexpr Said phraseTitle{"In this phrase", "בביטוי הזה", "В этой фразе"};
constexpr Said passageTitle{"In this passage", "בקטע הזה", "В этом отрывке"};
constexpr Said prompt{"Select any word to study", "בחרו מילה לעיון", "Выберите слово для разбора"};
constexpr Said closeLabel{"Close", "סגירה", "Закрыть"};
constexpr Said reopenLabel{"Reopen note", "חזרה לעיון", "К пояснению"};
constexpr Said resumeLabel{"Resume", "המשך", "Продолжить"};
constexpr Said voiceOff{"Voice off", "הקול כבוי", "Голос отключён"};
constexpr Said hearLabel{"Hear Hebrew", "השמעה בעברית", "Слушать на иврите"};

constexpr float buttonHeight = 48;
constexpr float buttonRadius = 8;
constexpr int buttonSize = 18;
}  // namespace

void RuzuvodPlayer::CommentaryPanel(float x, float bottom, float w) {
    const ReadingStudy* current = CurrentCommentary();
    if (!current) return;
    // The shown Hebrew words are made once from the passage when the book does not give them.
    ReadingStudy& study = commentary.find(current->key)->second;
    if (study.hebrew.empty()) study.hebrew = ShownHebrew(Spoken().words[static_cast<int>(Script::Hebrew)]);
    const int language = hebrewNotes ? 1 : russianNotes ? 2 : 0;
    const auto say = [&](const Said& s) { return language == 1 ? s.he : language == 2 ? s.ru : s.en; };
    const bool rtl = hebrewNotes;

    const float h = std::min(bottom - 30, 354.0f);
    const float top = bottom - h - 12;
    Leaf({x, top, w, h});
    const float left = x + 24, right = x + w - 24, m = w - 48;
    const float sw = Phone() ? 246 : 220;
    const float sx = rtl ? left : right - sw;
    if (commentaryOpen)
        StudySwitch(sx, top + (Phone() ? 25 : 30), sw, Phone() ? 48 : 38);
    else
        Write({sx, top + 22, sw, 54}, say(hoverHint), studyBold.get(), 16, Copper, rtl, true);

    // The words of the span, from right to left, each with its gloss.
    const int words = static_cast<int>(study.words.size());
    const platform::Vector2Int chosen = commentaryOpen ? selectedHebrew : hoverSelection;
    const int first = std::clamp(chosen.x, 0, std::max(0, words - 1));
    const int last = std::clamp(chosen.y, first, std::max(0, words - 1));
    const int n = words > 0 ? last - first + 1 : 0;
    if (n >= 1) {
        const float c = (m - sw - 20) / static_cast<float>(n);
        const float s = rtl ? right : sx - 20;
        for (int i = 0; i < n; ++i) {
            const float g = s - c * static_cast<float>(i + 1);
            if (i > 0) Fill({g + c, top + 19, 1, 60}, Rule, 0);
            const std::size_t word = static_cast<std::size_t>(first + i);
            const std::string_view hebrewWord =
                word < study.hebrew.size() ? std::string_view(study.hebrew[word]) : "";
            Write({g + 5, top + 8, c - 10, 43}, hebrewWord, hebrewFont.get(), 32, Jade, true, true);
            Write({g + 5, top + 48, c - 10, 42}, study.words[word].g[static_cast<std::size_t>(language)],
                  studyBold.get(), 19, Print, rtl, true);
        }
    }

    Fill({left, top + 97, m, 1}, Rule, 0);
    Fill({x + w / 2, top + 113, 1, h - 195}, Rule, 0);
    const float col = m / 2 - 19;
    const auto section = [&](float at, std::string_view title, std::string_view text) {
        Write({at, top + 110, col, 25}, title, studyBold.get(), 17, Copper, rtl, false);
        Write({at, top + 140, col, h - 216}, text, studyText.get(), 19, Print, rtl, false);
    };
    const std::size_t lang = static_cast<std::size_t>(language);
    if (n >= 1) {
        const int phrase = std::clamp(study.words[static_cast<std::size_t>(first)].p, 0,
                                      static_cast<int>(study.phrases.size()) - 1);
        section(rtl ? right - col : left, say(phraseTitle),
                study.phrases[static_cast<std::size_t>(phrase)].n[lang]);
    }
    section(rtl ? left : right - col, say(passageTitle), study.paragraph[lang]);

    Fill({left, top + h - 65, m, 1}, Rule, 0);
    BookIcon(rtl ? right - 13 : left + 13, top + h - 33, Jade);
    Write({rtl ? left : left + 38, top + h - 55, m - 38, 45}, study.source[lang], studyText.get(), 16, Jade,
          rtl, false);
}

void RuzuvodPlayer::CommentaryActions(float x, float row, float w) {
    const int language = hebrewNotes ? 1 : russianNotes ? 2 : 0;
    const auto say = [&](const Said& s) { return language == 1 ? s.he : language == 2 ? s.ru : s.en; };
    const bool rtl = hebrewNotes;
    const auto button = [&](Rect r, const Said& label, platform::Color idle, platform::Color lit,
                            platform::Color ink, bool glowing, Command cmd) {
        Fill(r, glowing || Hover(r) ? lit : idle, buttonRadius);
        Write(r, say(label), studyBold.get(), buttonSize, ink, rtl, true);
        if (cmd != Command::None) Click(r, cmd);
    };

    Write({x + 22, row + 35, 200, 36}, say(prompt), studyText.get(), 15, Brass, rtl, false);
    const float y = row + 14, right = x + w - 22;
    if (!atEnd) {
        if (commentaryOpen)
            button({right - 538, y, 140, buttonHeight}, closeLabel, Pool, Jade, Paper, false,
                   Command::DismissCommentary);
        else
            button({right - 388, y, 205, buttonHeight}, reopenLabel, Pool, Jade, Paper, false,
                   Command::OpenCommentary);
    }
    button({right - 173, y, 173, buttonHeight}, atEnd ? closeLabel : resumeLabel, Brass, Paper, Ink, false,
           Command::ResumeReading);
    if (!commentaryOpen) return;
    const bool clocked =
        reading && line >= 0 && line < static_cast<int>(reading->size()) && wordTimes.count(Spoken().key) > 0;
    const Rect hear{right - 388, y, 205, buttonHeight};
    if (voiceMuted || !clocked) {
        Fill(hear, Pool, buttonRadius);
        Write(hear, say(voiceOff), studyBold.get(), buttonSize, Foam, rtl, true);
        return;
    }
    button(hear, hearLabel, Pool, Jade, Paper, pronunciation && pronunciation->IsPlaying(),
           Command::Pronounce);
}

}  // namespace devezer
