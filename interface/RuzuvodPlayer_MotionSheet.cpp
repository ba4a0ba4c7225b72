// The lesson sheet of watch closely on the left of the screen and the motion strip along its
// bottom: what to watch at the shown moment and why, the pours to choose from, the sources, the
// view and resume keys; the moments, play, speed and the timeline that scrubs the sample.
#include <algorithm>
#include <array>
#include <cmath>

#include "character/BedroomWalk.h"
#include "character/WalkingAvatar.h"
#include "content/MotionLessons.h"
#include "controller/RuzuvodPlayer.h"
#include "interface/WatchTexts.h"
#include "platform/gui/Gui.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Camera.h"

namespace devezer {

using platform::Gui;
using platform::GuiEventType;
using C = Command;

namespace {
bool PourStage(Stage s) { return s == Stage::BedWash || s == Stage::Wash; }
bool AtTheDoor(Stage s) { return s == Stage::Door || s == Stage::Ready; }

// The front doorway's inner edge, a vertical world line from the floor to the top of the opening.
constexpr float doorEdgeX = -8.818f, doorEdgeZ = -0.492f, doorTop = 2.111f;
}  // namespace

void RuzuvodPlayer::MotionLesson() {
    if (rehearsing) {
        HandExercise();
        return;
    }
    if (stage == Stage::Wake) {
        BedsideStudyView();
        return;
    }
    if (stage == Stage::Footwear) {
        FootGuide();
        return;
    }
    if (AtTheDoor(stage)) ThresholdScale();
    const bool he = hebrewNotes;
    const float W = width, H = height;
    const float w = LessonWidth(W);
    const float L = std::min(H - 233, 535.0f);
    const bool compact = L < 506;
    Leaf({24, 24, w, L});
    const float s = std::min(0.47f * w, 161.0f);
    StudySwitch(he ? 39 : w + 24 - s - 15, 39, s, 34);
    const Rect chapter{he ? s + 46 : 44, 40, w - 40 - s - 2, 31};
    if (AtTheDoor(stage))
        Caption(chapter, "Leaving home", "יציאה מהבית", 17, Copper, true, false);
    else if (stage == Stage::Freshen || stage == Stage::Dry)
        Caption(chapter, "Devezer", "השכמה", 17, Copper, true, false);
    else
        Caption(chapter, "Handwashing", "נטילת ידיים", 17, Copper, true, false);
    Write({44, compact ? 79.0f : 86.0f, w - 40, compact ? 36.0f : 45.0f}, HandTitle(), studyTitle.get(), 26, Print, he,
          false);
    float y = compact ? 118 : 135;

    if (PourStage(stage)) {
        const auto round = static_cast<std::size_t>(std::clamp(samplePour / 2, 0, 2));
        Caption({44, y - 5, w - 40, 28}, MotionLessons::roundEN[round], MotionLessons::roundHE[round], 18, Jade, true,
                false);
        const float pitch = (w - 34) / 6;
        for (int i = 0; i < 6; ++i) {
            const Rect r{44 + static_cast<float>(he ? 5 - i : i) * pitch, compact ? 142.0f : 165.0f, pitch - 6,
                         compact ? 33.0f : 37.0f};
            const bool shown = i == samplePour;
            const Color body = shown                        ? Jade
                               : Hover(r)                   ? Color{0.8f, 0.856f, 0.828f, 1}
                               : i / 2 == samplePour / 2    ? Color{0.928f, 0.853f, 0.704f, 1}
                                                            : Color{0.895f, 0.906f, 0.832f, 1};
            Fill(r, body, 7);
            Write(r, MotionLessons::pourNumber[static_cast<std::size_t>(i)], studyBold.get(), 19, shown ? Paper : Print,
                  false, true);
            Click(r, static_cast<C>(static_cast<int>(C::PourOne) + i));
        }
        y = compact ? 188 : 221;
    } else if (!watchSources) {
        Fill({44, y, w - 40, 1}, Rule, 0);
        const Rect place{44, y + 10, w - 40, 30};
        if (AtTheDoor(stage))
            Caption(place, "At the front door", "בפתח הבית", 18, Jade, true, false);
        else if (stage == Stage::Drain || stage == Stage::Freshen || stage == Stage::Dry)
            Caption(place, "At the washstand", "ליד הכיור", 18, Jade, true, false);
        else
            Caption(place, "At the bedside", "ליד המיטה", 18, Jade, true, false);
        y += 46;
    }

    const float b = L + 24 - (compact ? 50 : 56);
    const float c = b - y - (compact ? 5 : 12);
    if (watchSources) {
        SourceButtons(44, y, w - 40, c, MovementSources());
    } else {
        const int d = Detail();
        const float half = (c - 67) / 2;
        const auto en = MomentTitles(false, false), hebrew = MomentTitles(true, false);
        Caption({44, y, w - 40, 30}, en[static_cast<std::size_t>(d)], hebrew[static_cast<std::size_t>(d)], 20, Jade,
                false, false);
        Write({44, y + 32, w - 40, half}, MotionLine(d), studyText.get(), 19, Print, he, false);
        Fill({44, y + 36 + half, w - 40, 1}, Rule, 0);
        Write({44, y + 44 + half, w - 40, 24}, MotionCredit(), studyText.get(), 17, Copper, he, false);
        Write({44, y + 70 + half, w - 40, half}, MotionReason(), studyText.get(), 18, Print, he, false);
    }
    const bool door = AtTheDoor(stage);
    const WatchTexts::Pair turn = watchHigh            ? WatchTexts::Pair{"Close-up", "תקריב"}
                                  : door && watchHands ? WatchTexts::Pair{"Full door", "מבט רחב"}
                                  : door               ? WatchTexts::Pair{"Shoulder", "מעבר לכתף"}
                                  : watchHands         ? WatchTexts::Pair{"Side view", "מבט מהצד"}
                                                       : WatchTexts::Pair{"Overhead", "מלמעלה"};
    SheetFoot({41, b, w - 34, 40}, {"Back to the motion", "חזרה לתנועה"}, {24, L + 36, w, 41}, turn,
              {"Resume", "חזרה למשחק"});

    MotionStrip();
}

// --- The shoes ---------------------------------------------------------------------------------------

int RuzuvodPlayer::ShoeSide() const {
    const int k = sampleShoe ^ (studyLeft ? 1 : 0);
    return k == 0 || k == 3 ? 1 : -1;
}

void RuzuvodPlayer::FootGuide() {
    const bool he = hebrewNotes;
    const float W = width, H = height;
    const float w = LessonWidth(W);
    const float L = std::min(H - 233, 543.0f);
    const bool compact = L < 504;
    Leaf({24, 24, w, L});
    const float s = std::min(0.47f * w, 161.0f);
    StudySwitch(he ? 38 : w + 24 - s - 15, 38, s, 34);
    Caption({he ? s + 42 : 41, 39, w - 34 - s - 2, 31}, "Shoe order", "סדר הנעילה", 17, Copper, true, false);
    Write({41, compact ? 74.0f : 81.0f, w - 34, compact ? 36.0f : 43.0f}, HandTitle(), studyTitle.get(), 26, Print,
          he, false);
    const float b = L + 24 - (compact ? 50 : 56);
    const float y1 = compact ? 113 : 134;
    if (watchSources) {
        SourceButtons(41, y1, w - 34, b - y1 - 9, MovementSources());
    } else {
        const float half = (w - 40) / 2;
        const float first = he ? 41 + half + 6 : 41, second = he ? 41 : 41 + half + 6;
        SwitchButton({first, y1, half, compact ? 32.0f : 38.0f}, "Right-handed", "ימני", C::Right, !studyLeft, true);
        SwitchButton({second, y1, half, compact ? 32.0f : 38.0f}, "Left-handed", "איטר", C::Left, studyLeft, true);
        // The steps the shoes can show, numbered in their order.
        const float q = (w - 28) / 4;
        for (int i = 0; i < 4; ++i) {
            if (!ShoeStepShown(i)) continue;
            const Rect r{41 + q * static_cast<float>(he ? 3 - i : i), compact ? 152.0f : 180.0f, q - 6,
                         compact ? 30.0f : 35.0f};
            const bool shown = i == sampleShoe;
            const Color body = shown                          ? Jade
                               : Hover(r)                     ? Color{0.76f, 0.86f, 0.82f, 1}
                               : (i < 2) == (sampleShoe < 2)  ? Color{0.934f, 0.86f, 0.707f, 1}
                                                              : Color{0.908f, 0.915f, 0.843f, 1};
            Fill(r, body, 6);
            Write(r, MotionLessons::pourNumber[static_cast<std::size_t>(i)], studyBold.get(), 18, shown ? Paper : Print,
                  false, true);
            Click(r, static_cast<C>(static_cast<int>(C::PourOne) + i));
        }
        float y3 = compact ? 190 : 228;
        const float c = (b - y3 - (compact ? 11 : 24)) / 2;
        const Rect source{41, y3, w - 34, 23};
        if (studyLeft)
            Caption(source, "A left-handed example", "דוגמה ביד שמאל", 17, Jade, true, false);
        else
            Caption(source, "Shulchan Aruch HaRav · 2:4", "שו״ע הרב ב, ד", 17, Jade, true, false);
        const int size = compact ? 16 : 18;
        const auto& rule = WatchTexts::shoeOnRules[static_cast<std::size_t>(std::clamp(sampleShoe, 0, 1))]
                                                  [studyLeft ? 1 : 0];
        Write({41, y3 + 25, w - 34, c - 24}, he ? rule.he : Translate(rule.en), studyText.get(), size, Print, he, false);
        // What to watch, where the plain shoes show it: the foot set down.
        if (Detail() == 3) {
            y3 += c + (compact ? 3 : 8);
            Fill({41, y3, w - 34, 1}, Rule, 0);
            y3 += compact ? 4 : 8;
            Caption({41, y3, w - 34, 23}, "Watch the movement", "התבוננו בתנועה", 17, Copper, false, false);
            const auto& note = WatchTexts::footDown;
            Write({41, y3 + 25, w - 34, c - 24}, he ? note.he : Translate(note.en), studyText.get(), size, Print, he,
                  false);
        }
    }
    const WatchTexts::Pair turn = watchHigh    ? WatchTexts::Pair{"Side view", "מבט מהצד"}
                                  : watchHands ? WatchTexts::Pair{"Both shoes", "שתי נעליים"}
                                               : WatchTexts::Pair{"Close-up", "תקריב"};
    SheetFoot({39, b, w - 30, 40}, {"Back to the motion", "חזרה לתנועה"}, {24, L + 36, w, 41}, turn,
              {"Resume", "חזרה למשחק"});
    if (!watchHigh && !watchHands) PairLabels();
    MotionStrip();
}

void RuzuvodPlayer::PairLabels() {
    WalkingAvatar* avatar = walk ? walk->Avatar() : nullptr;
    if (!avatar || !view) return;
    const float W = width;
    const float share = 0.273f * W;
    const float l = share < 289 ? 328 : LessonWidth(W) + 39;
    const float lw = std::clamp(0.145f * (W - l), 94.0f, 128.0f);
    for (const int sign : {1, -1}) {
        const platform::Vector3 at =
            avatar->GetTransform().TransformPoint({0.102f * static_cast<float>(sign), 0.133f, 0.137f});
        const platform::Vector3 v = view->WorldToViewportPoint(at);
        const float centre = std::clamp(v.x * W, l + lw / 2, std::max(l + lw / 2, W - lw / 2 - 15));
        const bool shown = sign == ShoeSide();
        Fill({centre - lw / 2 - 1, 27, lw + 2, 32}, Shade, 9);
        const Rect box{centre - lw / 2, 24, lw, 32};
        Fill(box, shown ? Brass : Ink, 8);
        if (sign > 0)
            Caption(box, "His right", "ימין שלו", 17, shown ? Ink : Paper, true, true);
        else
            Caption(box, "His left", "שמאל שלו", 17, shown ? Ink : Paper, true, true);
    }
}

// --- The doorway's thirds ----------------------------------------------------------------------------

void RuzuvodPlayer::ThresholdScale() {
    if (!Gui::IsRepaint() || watchHigh || watchHands || watchSources || !view) return;
    const float H = height;
    bool behind = false;
    auto pos = [&](float level) {
        const platform::Vector3 v = view->WorldToViewportPoint({doorEdgeX, doorTop * level, doorEdgeZ});
        if (v.z <= 0) behind = true;
        return Vector2{v.x * width, H - v.y * H};
    };
    const Vector2 foot = pos(0), top = pos(1);
    // A point behind the camera projects mirrored: the scale then shows nothing rather than a
    // line across the picture.
    if (behind || foot.y > H - 148 || top.y < 6) return;
    const Color c = Detail() < 2 ? Brass : Paper;
    auto mark = [](Vector2 a, Vector2 b, float thickness, Color colour) {
        platform::MatrixScope keep;
        const Vector2 d = b - a;
        Rotate(std::atan2(d.y, d.x) * platform::Rad2Deg, a);
        Fill({a.x, a.y - thickness / 2, d.Magnitude(), thickness}, colour, 0);
    };
    const Vector2 line{28, 0};
    for (int i = 0; i < 3; ++i) {
        const Vector2 a = pos(static_cast<float>(i) / 3) + line, b = pos(static_cast<float>(i + 1) / 3) + line;
        mark(a, b, 5, Ink);
        if (i < 2) mark(a, b, 1.2f, Foam);
        else mark(a, b, 3, c);
    }
    for (int j = 0; j < 4; ++j) {
        const Vector2 at = pos(static_cast<float>(j) / 3);
        if (j == 2) {
            mark(at, at + Vector2{36.12f, 0}, 5, Ink);
            mark(at, at + Vector2{36.12f, 0}, 2.6f, c);
        } else {
            mark(at + Vector2{21, 0}, at + Vector2{36.12f, 0}, 3, Ink);
            mark(at + Vector2{21, 0}, at + Vector2{36.12f, 0}, 1.3f, Paper);
        }
    }
    const Vector2 label = pos(5.0f / 6);
    const Rect box{label.x + 39, label.y - 15, 52, 29};
    Fill(box, Ink, 7);
    Write(box, "1/3", studyBold.get(), 17, c, false, true);
}

void RuzuvodPlayer::SheetFoot(Rect toggle, WatchTexts::Pair back, Rect keys, WatchTexts::Pair turn,
                              WatchTexts::Pair resume) {
    const bool desk = !Phone();
    if (watchSources)
        SwitchButton(toggle, back.en, back.he, C::Sources, true, true);
    else
        SwitchButton(toggle, desk ? "Sources    S" : "Sources", desk ? "מקורות    S" : "מקורות", C::Sources, false,
                     true);
    const float key = (keys.width - 8) / 2;
    ChoiceKey({keys.x, keys.y, key, keys.height}, "V", turn.en, turn.he, C::CloseViews, false);
    ChoiceKey({keys.x + key + 8, keys.y, key, keys.height}, "I", resume.en, resume.he, C::Examine, true);
}

void RuzuvodPlayer::MotionStrip() {
    const float W = width, H = height;
    const float cw = std::min(W - 48, 1173.0f);
    const float x0 = (W - cw) / 2, y0 = H - 145;
    const float m = W < 1100 ? 184 : 217;
    Card({x0, y0, cw, 121});

    // The four moments, in their order in every language.
    const float xs = x0 + m + 31, xe = x0 + cw - 19;
    const float q = (xe - xs + 6) / 4;
    const int d = Detail();
    const auto en = MomentTitles(false, true), hebrew = MomentTitles(true, true);
    for (int i = 0; i < 4; ++i)
        SwitchButton({xs + q * static_cast<float>(i), y0 + 15, q - 6, 37}, en[static_cast<std::size_t>(i)],
                     hebrew[static_cast<std::size_t>(i)], static_cast<C>(static_cast<int>(C::FocusOne) + i), i == d,
                     false);

    // Play, pause or replay.
    const Rect play{x0 + 15, y0 + 15, m, 38};
    if (watchRun)
        ChoiceKey(play, "Space", "Pause", "עצירה", C::Guide, true);
    else if (samplePosition >= 0.999f)
        ChoiceKey(play, "Space", "Replay", "שוב", C::Guide, true);
    else
        ChoiceKey(play, "Space", "Play", "הפעלה", C::Guide, true);

    // The speed.
    const Rect speed{x0 + 15, y0 + 64, m, 39};
    Fill(speed, Hover(speed) ? Jade : Pool, 8);
    if (!Phone()) {
        const Rect cap{x0 + 23, y0 + 70.5f, 30, 26};
        Fill(cap, {1, 1, 1, 0.119f}, 5);
        Write(cap, "T", studyBold.get(), 16, Paper, false, true);
    }
    const std::string_view rate = watchFullSpeed ? "1×" : PourStage(stage) ? "0.25×" : "0.5×";
    Write({x0 + 54, y0 + 64, m - 42, 39}, rate, studyBold.get(), 18, Paper, false, true);
    Click(speed, C::Slower);

    // The timeline.
    const float a = xs + 7, e = xe - 7, n = e - a, line = y0 + 81;
    Fill({a, line - 2, n, 5}, {0.35f, 0.45f, 0.446f, 1}, 3);
    Fill({a, line - 2, n * samplePosition, 5}, Brass, 3);
    for (int i = 0; i < 4; ++i) Fill({a + n * Moment(i) - 3, line - 5, 6, 11}, Paper, 3);
    const float k = a + n * samplePosition;
    Fill({k - 9, line - 9, 18, 18}, Brass, 9);
    Fill({k - 4, line - 4, 8, 8}, Ink, 4);

    // Scrubbing: a press on the timeline, or a drag that began there, seeks.
    platform::GuiEvent& event = Gui::Current();
    if (event.type == GuiEventType::MouseUp) watchDragging = false;
    const Vector2 p = PanelPointer();
    const bool press = event.type == GuiEventType::MouseDown && event.button == 0 && p.x >= a - 11 && p.x < e + 11 &&
                       p.y >= line - 23 && p.y < line + 23;
    const bool drag = event.type == GuiEventType::MouseDrag && event.button == 0 && watchDragging;
    if (press || drag) {
        seekPosition = n > 0 ? std::clamp((p.x - a) / n, 0.0f, 1.0f) : 0;
        watchDragging = true;
        pending = C::Seek;
        event.Use();
    }
}

}  // namespace devezer
