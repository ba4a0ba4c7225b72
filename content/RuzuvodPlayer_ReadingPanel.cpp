// The reading panel of the prayer card: the passage being recited composed into lines in the
// chosen script, the spoken words lit, the pointer over a word, the Hebrew words behind a word of
// another script, and a selected span of Hebrew words spoken alone; the commentary book's
// loading and the passage's commentary.
//
// Sections: the commentary book; composing; drawing; the pointer; the selection and its voice.
#include <algorithm>
#include <cmath>
#include <exception>

#include "content/ReadingPanel.h"
#include "content/VisualLine.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Wav.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/io/Resources.h"

namespace devezer {

using platform::Gui;
using platform::Rect;
using platform::Vector2;
using platform::Vector2Int;

namespace {
constexpr float pointedGap = 0.292f;  // em between two pre-rendered words
constexpr int largestHebrew = 32, largestOther = 26;
constexpr float lineRoom = 10;    // GUI units a line keeps free of the area's width
constexpr float hebrewInset = 4;  // Hebrew lines end this far in from the right edge
constexpr platform::Color selectedFill{0.99f, 0.75f, 0.31f, 0.23f};
constexpr platform::Color spokenFill{0.99f, 0.75f, 0.31f, 0.186f};
constexpr platform::Color hoverFill{0.72f, 0.93f, 1, 0.158f};
constexpr float underline = 1.65f;
constexpr double pronounceDelay = 0.045;  // s between asking for a span and hearing it

// The words of a text: pieces between single blanks, empty ones kept.
void SplitWords(std::string_view text, std::vector<std::string_view>& out) {
    out.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t blank = text.find(' ', start);
        out.push_back(
            text.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start));
        if (blank == std::string_view::npos) return;
        start = blank + 1;
    }
}
constexpr const char* CommentaryResource = "Study/Commentary";
}  // namespace

// --- The commentary book ------------------------------------------------------------------------------

void RuzuvodPlayer::LoadCommentary() {
    commentary.clear();
    const auto text = platform::Resources::LoadText(CommentaryResource);
    if (!text) return;  // no commentary: words are only replayed
    const auto find = [this](std::string_view key) -> const Passage* {
        for (const auto& [at, passages] : sections)
            for (const Passage& p : passages)
                if (p.key == key) return &p;
        return nullptr;
    };
    // A broken book switches the commentary off with one message; the recitation goes on.
    try {
        commentary = platform::Resources::Reading(
            CommentaryResource, [&] { return ReadCommentary(*text, find, [](const std::string& why) { platform::Log::Warning(why); }); });
    } catch (const std::runtime_error& e) {
        commentary.clear();
        platform::Log::Warning(std::string("The commentary is switched off. ") + e.what());
    }
}

const ReadingStudy* RuzuvodPlayer::CurrentCommentary() const {
    if (!reading || line < 0 || line >= static_cast<int>(reading->size())) return nullptr;
    const auto it = commentary.find(Spoken().key);
    return it == commentary.end() ? nullptr : &it->second;
}

// --- Composing ----------------------------------------------------------------------------------------

void RuzuvodPlayer::ComposeReading(Rect area, std::string_view value, bool rtl) {
    lastWidth = area.width;
    previousText.assign(value);
    fittedSize = FittedSize(area.height);
    lastHebrew = rtl;
    lastPointed = rtl && pointed;

    // The atlas is read once, ahead from the first layout on; a missing or broken one is
    // reported once, and the plain font serves from then on.
    pointedWords = nullptr;
    if (!vowels && !vowelsFailed && !vowelsAhead.valid())
        vowelsAhead = std::async(std::launch::async, [] {
            const auto bytes = platform::Resources::LoadBytes("Study/Vowels");
            if (!bytes) throw std::runtime_error("Study/Vowels is missing");
            return platform::Resources::Reading("Study/Vowels", [&] { return PointedHebrew::Prepare(*bytes); });
        });
    if (lastPointed && !vowels && !vowelsFailed) {
        try {
            vowels = std::make_unique<PointedHebrew>(vowelsAhead.get());
        } catch (const std::exception& e) {
            vowelsFailed = true;
            platform::Log::Warning(
                std::string("The pointed Hebrew words could not be read; the plain font is used. ") +
                e.what());
        }
    }
    const bool reciting = reading && line >= 0 && line < static_cast<int>(reading->size());
    if (lastPointed && vowels && reciting) pointedWords = vowels->Passage(Spoken().key);

    if (!styled) {
        readingStyle.alignment = platform::TextAlign::MiddleLeft;
        readingStyle.wordWrap = false;
        readingStyle.clipping = false;
        styled = true;
    }
    readingStyle.textColor = Paper;
    const bool cyrillicFace = script == Script::Russian || script == Script::Cyrillic;
    readingStyle.font = rtl                                        ? hebrewFont.get()
                        : cyrillicFace && russian && russian->text ? russian->text.get()
                                                                   : studyText.get();

    std::vector<std::string_view> words;
    SplitWords(previousText, words);
    if (pointedWords && pointedWords->size() != words.size()) pointedWords = nullptr;
    const int count = static_cast<int>(words.size());

    const auto size = [&](std::string_view s) {
        return Gui::CalcSize(rtl ? VisualLine(s) : std::string(s), readingStyle);
    };
    // The words' widths at the size being tried, each word measured once, and their running
    // sums: a run of words is as wide as its words and the spaces between them. Measuring
    // every run whole made the card's first frame shape each line the breaks could try.
    std::vector<float> before;  // before[i]: the widths of words 0 .. i-1
    float space = 0, measuredAt = -1;
    const auto measure = [&] {
        if (measuredAt == readingStyle.fontSize) return;
        measuredAt = readingStyle.fontSize;
        before.assign(1, 0.0f);
        for (std::string_view word : words)
            before.push_back(before.back() + (pointedWords ? 0 : size(word).x));
        space = pointedWords ? 0 : size(" ").x;
    };
    const auto span = [&](int start, int n) -> float {
        if (n <= 0) return 0;
        if (pointedWords) {
            float em = static_cast<float>(n - 1) * pointedGap;
            for (int i = start; i < start + n; ++i)
                em += (*pointedWords)[static_cast<std::size_t>(i)].advance;
            return em * readingStyle.fontSize;
        }
        measure();
        return before[static_cast<std::size_t>(start + n)] - before[static_cast<std::size_t>(start)] +
               static_cast<float>(n - 1) * space;
    };
    const auto build = [&](const std::vector<int>& ends) {
        captionLines.clear();
        int a = 0;
        for (const int b : ends) {
            ReadingLine row;
            row.from = a;
            std::string text;
            for (int i = a; i < b; ++i) {
                if (i > a) text += ' ';
                text += words[static_cast<std::size_t>(i)];
            }
            row.text = rtl ? VisualLine(text) : text;
            const float width = span(a, b - a);
            row.x = rtl ? area.width - width - hebrewInset : (area.width - width) / 2;
            row.bounds.resize(static_cast<std::size_t>(b - a));
            captionLines.push_back(std::move(row));
            a = b;
        }
    };

    std::vector<int> ends;
    for (int n = rtl ? largestHebrew : largestOther;; --n) {
        readingStyle.fontSize = static_cast<float>(n);
        leading = pointedWords ? std::ceil(static_cast<float>(n) * vowels->leading)
                               : std::ceil(size(rtl ? "לימון" : "Ag").y) + 2;
        ends = GreedyBreaks(count, area.width - lineRoom, span);
        if (n <= MinimumSize || leading * static_cast<float>(ends.size()) <= area.height) break;
    }
    if (ends.size() >= 2) ends = BalancedBreaks(words, area.width, span);
    build(ends);

    for (ReadingLine& row : captionLines) {
        const int n = static_cast<int>(row.bounds.size());
        for (int k = 0; k < n; ++k) {
            const float w = span(row.from + k, 1);
            const float r = rtl ? span(row.from + k, n - k) : span(row.from, k + 1);
            row.bounds[static_cast<std::size_t>(k)] = {r - w, r};
        }
    }
}

// --- Drawing ------------------------------------------------------------------------------------------

void RuzuvodPlayer::DrawReading(Rect area) {
    if (!reading || line < 0 || line >= static_cast<int>(reading->size())) return;
    const bool hebrew = script == Script::Hebrew;
    const std::string& value = Spoken().words[static_cast<int>(script)];
    if (!styled || value != previousText || area.width != lastWidth || hebrew != lastHebrew ||
        (hebrew && pointed) != lastPointed || FittedSize(area.height) != fittedSize)
        ComposeReading(area, value, hebrew);

    int start = 0, end = 0;
    CurrentWords(timeline, true, followWords, atEnd, elapsed, script, start, end);
    const bool pointing = timeline || CurrentCommentary();
    float top = area.y + (area.height - leading * static_cast<float>(captionLines.size())) / 2;
    for (const ReadingLine& row : captionLines) {
        const float lx = area.x + row.x;
        const int n = static_cast<int>(row.bounds.size());
        const auto edge = [&](int k) { return row.bounds[static_cast<std::size_t>(k)]; };
        if (commentaryOpen) {
            for (int k = 0; k < n; ++k) {
                const Vector2Int span = HebrewSelection(row.from + k);
                if (span.y < selectedHebrew.x || span.x > selectedHebrew.y) continue;
                const Vector2 b = edge(k);
                Fill({lx + b.x - 2, top + 1, b.y - b.x + 4, leading - 2}, selectedFill, 4);
                Fill({lx + b.x, top + leading - 2, b.y - b.x, underline}, Brass, 1);
            }
        } else {
            const int first = std::max(0, start - row.from), last = std::min(n, end - row.from) - 1;
            if (first <= last) {
                const float left = hebrew ? edge(last).x : edge(first).x;
                const float right = hebrew ? edge(first).y : edge(last).y;
                Fill({lx + left - 3, top + 1, right - left + 6, leading - 2}, spokenFill, 4);
                Fill({lx + left, top + leading - 2, right - left, underline}, Brass, 1);
            }
        }
        if (pointing) {
            const int k = ReadingPointer(row, lx, top);
            if (k >= 0) {
                const Vector2 b = edge(k);
                Fill({lx + b.x - 2, top + 1, b.y - b.x + 4, leading - 2}, hoverFill, 4);
            }
        }
        if (pointedWords && vowels) {
            vowels->Draw(*pointedWords, row.from, row.bounds, lx, top, readingStyle.fontSize, Paper);
        } else if (!row.text.empty()) {
            // The label is as wide as its line (and a little more): it is set unwrapped from its
            // left edge, so it shows the same as one across the area would, and stays inside it.
            float width = 0;
            for (const Vector2 b : row.bounds) width = std::max(width, b.y);
            Gui::Label({lx, top, width + 6, leading}, row.text, readingStyle);
        }
        top += leading;
    }
}

// --- The pointer --------------------------------------------------------------------------------------

int RuzuvodPlayer::ReadingPointer(const ReadingLine& item, float x, float y) {
    const Vector2 p = PanelPointer();
    if (p.y - y < 0 || p.y - y >= leading) return -1;
    const int k = HitWord(item, p.x - x, lastHebrew);
    if (k < 0) return -1;
    const int printed = item.from + k;
    platform::GuiEvent& e = Gui::Current();
    if (e.type == platform::GuiEventType::MouseDown && e.button == 0) {
        if (CurrentCommentary()) {
            requestedSelection = HebrewSelection(printed);
            pending = Command::OpenCommentary;
        } else if (timeline) {
            chosenWord = timeline->SpokenWord(printed, script);
            pending = Command::PlayWord;
        }
        e.Use();
        return -1;
    }
    if (e.type == platform::GuiEventType::Repaint && !Phone()) {
        if (!commentaryOpen && CurrentCommentary()) {
            hoverSelection = HebrewSelection(printed);
            commentaryHover = true;
        }
        return k;
    }
    return -1;
}

// --- The selection and its voice ------------------------------------------------------------------------

Vector2Int RuzuvodPlayer::HebrewSelection(int printed) const {
    const ReadingStudy* study = CurrentCommentary();
    const int hebrewWords = WordCount(Spoken().words[static_cast<int>(Script::Hebrew)]);
    const auto clamp = [&](Vector2Int r) {
        const int a = std::clamp(r.x, 0, std::max(0, hebrewWords - 1));
        return Vector2Int{a, std::clamp(r.y, a, std::max(0, hebrewWords - 1))};
    };
    const auto pick = [&](const std::vector<Vector2Int>& ranges) {
        if (ranges.empty()) return clamp({printed, printed});
        return clamp(
            ranges[static_cast<std::size_t>(std::clamp(printed, 0, static_cast<int>(ranges.size()) - 1))]);
    };
    if (study && script == Script::English) return pick(study->english);
    if (study && script == Script::Russian) return pick(study->russian);
    return clamp({printed, printed});
}

void RuzuvodPlayer::PronounceSelection() {
    if (!voice || voiceMuted || !reading || line < 0 || line >= static_cast<int>(reading->size())) return;
    const std::string& key = Spoken().key;
    const auto clock = wordTimes.find(key);
    if (clock == wordTimes.end() || clock->second.Count() < 2) return;
    const std::string recording = "Siddur/" + key;
    if (brokenRecordings.count(recording)) return;
    std::shared_ptr<platform::AudioClip> clip;
    try {
        clip = platform::LoadClip(recording);
    } catch (const std::exception& e) {
        brokenRecordings.insert(recording);
        platform::Log::Warning("The recording " + recording + " could not be played: " + e.what());
    }
    if (!clip || clip->Frequency() <= 0) return;
    if (!pronunciation) {
        pronunciation = Owner().AddComponent<platform::AudioSource>();
        pronunciation->SetPriority(voice->Priority());
        pronunciation->SetVolume(voice->Volume());
        pronunciation->SetSpatialBlend(0);
    }
    pronunciation->Stop();
    pronunciation->SetClip(clip);
    // The selection on the words the book clock speaks.
    const WordClock& book = clock->second;
    const int last = book.Count() - 2;
    const int first = std::clamp(selectedHebrew.x, 0, last);
    const int final = std::clamp(selectedHebrew.y, first, last);
    const double frequency = clip->Frequency();
    const double start = std::nearbyint(book.Onset(first) * frequency);  // ties to even
    const double end =
        std::min(static_cast<double>(clip->Samples()), std::nearbyint(book.EndOf(final) * frequency));
    if (start >= end) return;
    pronunciation->SetTimeSamples(static_cast<int>(start));
    const double at = platform::Audio::DspTime() + pronounceDelay;
    pronunciation->PlayScheduled(at);
    pronunciation->SetScheduledEndTime(at + (end - start) / frequency);
}

}  // namespace devezer
