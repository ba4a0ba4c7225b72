// Hand practice inside watch closely, at the bedside (taking the cup, changing hands and the
// six pours) and at the sink (the six pours): entering and leaving it, its commands, the sheet
// with its question and note, the hand badges beside the cup's handles, the ring dragged along
// the cup's path, and the practice camera beside the sheet. The rules of the beats are the pure
// HandPracticeState's; this file copies the controller's fields in and out around them.
#include <algorithm>
#include <cmath>

#include "content/MotionLessons.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/gui/Gui.h"
#include "platform/io/Device.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Camera.h"
#include "washing/WashingPose.h"

namespace devezer {

using platform::Gui;
using platform::GuiEventType;
using platform::Vector3;
using C = Command;
using Outcome = HandPracticeState::Outcome;

// --- The state ----------------------------------------------------------------------------------

HandPracticeState RuzuvodPlayer::Hands() const {
    HandPracticeState s;
    s.rehearsing = rehearsing;
    s.handBeat = handBeat;
    s.handPicked = handPicked;
    s.handHint = handHint;
    s.guideCup = guideCup;
    s.gripPlay = gripPlay;
    s.gripDrag = gripDrag;
    s.gripGoal = gripGoal;
    s.samplePosition = samplePosition;
    s.samplePour = samplePour;
    s.watchRun = watchRun;
    s.watchFullSpeed = watchFullSpeed;
    s.watchSources = watchSources;
    return s;
}

void RuzuvodPlayer::Store(const HandPracticeState& s) {
    rehearsing = s.rehearsing;
    handBeat = s.handBeat;
    handPicked = s.handPicked;
    handHint = s.handHint;
    guideCup = s.guideCup;
    gripPlay = s.gripPlay;
    gripDrag = s.gripDrag;
    gripGoal = s.gripGoal;
    samplePosition = s.samplePosition;
    samplePour = s.samplePour;
    watchRun = s.watchRun;
    watchFullSpeed = s.watchFullSpeed;
    watchSources = s.watchSources;
}

WashingPose* RuzuvodPlayer::HandRig() const { return stage < Stage::Drain ? bedside.get() : washstand.get(); }

// --- Entering, leaving, commands -------------------------------------------------------------------

void RuzuvodPlayer::BeginHands() {
    beforeHands = {samplePosition, samplePour, watchRun, watchHigh, watchHands, watchFullSpeed, watchSources};
    if (WashingPose* rig = HandRig()) rig->PauseWater();  // the watch study's water is set aside
    guideCup = false;
    rehearsing = true;
    watchDragging = watchFullSpeed = watchHigh = watchHands = false;
    ResetHands();
}

void RuzuvodPlayer::ResetHands() {
    HandPracticeState s = Hands();
    s.Reset(stage < Stage::Drain);
    Store(s);
    if (WashingPose* rig = HandRig()) rig->Dampen(0, 0);
}

void RuzuvodPlayer::EndHands() {
    if (!rehearsing) return;
    WashingPose* rig = HandRig();
    if (rig) rig->ResumeWater();
    samplePosition = beforeHands.position;
    samplePour = beforeHands.pour;
    watchRun = beforeHands.run;
    watchHigh = beforeHands.high;
    watchHands = beforeHands.hands;
    watchFullSpeed = beforeHands.fullSpeed;
    watchSources = beforeHands.sources;
    guideCup = gripPlay = gripDrag = handPicked = handHint = rehearsing = false;
    gripGoal = 0;
    if (stage == Stage::BedCup && rig) rig->Dampen(0, 0);
}

void RuzuvodPlayer::HandCommand(Command cmd) {
    HandPracticeState s = Hands();
    const Outcome outcome = s.Take(cmd);
    Store(s);
    switch (outcome) {
        case Outcome::Step: {
            s.Animate(s.StepOf(UnscaledStep()));
            Store(s);
            break;
        }
        case Outcome::Leave: EndHands(); break;
        case Outcome::Resume:
            EndHands();
            Watch(false);
            break;
        case Outcome::Restart: ResetHands(); break;
        case Outcome::Language: StudyControls(cmd); break;
        case Outcome::Hold: break;
    }
}

// --- Texts -------------------------------------------------------------------------------------------

std::string_view RuzuvodPlayer::HandsTitle() const {
    const HandPracticeState s = Hands();
    return hebrewNotes ? s.Title(true) : Translate(s.Title(false));
}

std::string_view RuzuvodPlayer::HandQuestion() const {
    const HandPracticeState s = Hands();
    return hebrewNotes ? s.Question(true) : Translate(s.Question(false));
}

std::string_view RuzuvodPlayer::HandsNote() const {
    const HandPracticeState s = Hands();
    return hebrewNotes ? s.Note(true) : Translate(s.Note(false));
}

// --- The screen marks --------------------------------------------------------------------------------

RuzuvodPlayer::Vector2 RuzuvodPlayer::OnScreen(Vector3 world) const {
    if (!view) return {};
    const Vector3 v = view->WorldToViewportPoint(world);
    return {v.x * width, height - v.y * height};
}

void RuzuvodPlayer::TraceGrip() {
    const WashingPose* rig = HandRig();
    if (!rig) return;
    const HandPracticeState s = Hands();
    for (int i = 0; i <= HandPracticeState::TraceSegments; ++i) {
        const float t = static_cast<float>(i) / HandPracticeState::TraceSegments;
        pathDots[static_cast<std::size_t>(i)] =
            OnScreen(rig->GuideMark(s.Handling(), samplePour, s.GripFrom() + t * (s.GripUntil() - s.GripFrom())));
    }
}

RuzuvodPlayer::Vector2 RuzuvodPlayer::HandMark(int sign) const {
    const WashingPose* rig = HandRig();
    return rig ? OnScreen(rig->HandleMark(sign)) : Vector2{};
}

RuzuvodPlayer::Vector2 RuzuvodPlayer::RingCentre() const { return HandMark(Hands().RingSide()); }

// --- The sheet ---------------------------------------------------------------------------------------

void RuzuvodPlayer::HandExercise() {
    const HandPracticeState s = Hands();
    const bool he = hebrewNotes;
    const float W = width, H = height;
    const float w = LessonWidth(W);
    const float L = std::min(H - 226, 454.0f);
    Leaf({24, 24, w, L});
    const float sw = std::min(0.47f * w, 156.0f);
    StudySwitch(he ? 39 : w + 24 - 15 - sw, 40, sw, 34);
    Caption({he ? sw + 47 : 44, 39, w - 40 - sw - 3, 34}, "Practice", "תרגול", 18, Copper, true, false);
    Write({44, 83, w - 40, 40}, HandsTitle(), studyTitle.get(), 26, Print, he, false);
    Fill({44, 132, w - 40, 1}, Rule, 0);

    const float b = L + 24 - 57;
    if (watchSources) {
        SourceButtons(44, 147, w - 40, b - 159, MovementSources());
    } else {
        Write({44, 144, w - 40, 76}, HandQuestion(), studyBold.get(), 23, Jade, he, false);
        const std::string_view heading = s.Heading(he);
        Write({44, 230, w - 40, 26}, he ? heading : Translate(heading), studyBold.get(), 17, Copper, he, false);
        Write({44, 259, w - 40, b - 291}, HandsNote(), studyText.get(), 19, Print, he, false);
        const std::string_view credit = s.Credit(he);
        Write({44, b - 29, w - 40, 22}, he ? credit : Translate(credit), studyText.get(), 16, Copper, he, false);
    }
    const bool desk = !Phone();
    if (watchSources)
        SwitchButton({41, b, w - 34, 40}, desk ? "Back   S" : "Back", desk ? "חזרה   S" : "חזרה", C::Sources, true, true);
    else
        SwitchButton({41, b, w - 34, 40}, desk ? "Sources    S" : "Sources", desk ? "מקורות    S" : "מקורות", C::Sources,
                     true, true);
    const float key = (w - 8) / 2;
    ChoiceKey({24, L + 36, key, 42}, "P", "Viewer", "תצוגה", C::Practice, false);
    ChoiceKey({24 + key + 8, L + 36, key, 42}, "I", "Resume", "למשחק", C::Examine, true);

    GuideControls();

    // The bottom card: the badges' question, the beats, the progress and the keys.
    const float x0 = w + 45, room = W - x0 - 24, c = std::min(room, 769.0f);
    const float x = x0 + (room - c) / 2, y = H - 155;
    Card({x, y, c, 130});
    const float i = c - 32, left = x + 16, top = y + 12;
    if (s.AnswerOpen()) {
        HandChoice(-1);
        HandChoice(1);
    }
    if (s.Handling()) {
        const float cw = (i - 6) / 2;
        for (int j = 0; j < 2; ++j) {
            const int k = he ? 1 - j : j;
            const Rect cell{left + (i + 6) / 2 * static_cast<float>(k), top, cw, 32};
            const bool current = j == handBeat;
            Fill(cell, current ? Brass : j < handBeat ? Jade : Pool, 6);
            if (j == 0)
                Caption(cell, "Take the cup", "לקיחת הספל", 17, current ? Ink : Paper, true, true);
            else
                Caption(cell, "Change hands", "העברה מיד ליד", 17, current ? Ink : Paper, true, true);
        }
    } else {
        const float u = (i - 6) / 6;
        const int shown = std::max(handBeat - 2, 0);
        for (int j = 0; j < 6; ++j) {
            const int k = he ? 5 - j : j;
            const Rect cell{left + u * static_cast<float>(k) + 6 * static_cast<float>(k / 2), top, u - 6, 32};
            const bool done = j < shown || handBeat >= HandPracticeState::Finished;
            const bool current = !done && j == shown;
            Fill(cell, current ? Brass : done ? Jade : Pool, 6);
            if (done || (current && handPicked)) {
                const Color ink = done ? Paper : Ink;
                if (j % 2 == 0)
                    Caption(cell, "Right", "ימין", 17, ink, true, true);
                else
                    Caption(cell, "Left", "שמאל", 17, ink, true, true);
            } else {
                Write(cell, MotionLessons::pourNumber[static_cast<std::size_t>(j)], studyBold.get(), 18,
                      current ? Ink : Paper, false, true);
            }
        }
    }
    if (handBeat < HandPracticeState::Finished) {
        Fill({left, y + 55, i, 4}, Pool, 2);
        const float d = s.Played();
        if (d > 0.001f) Fill({he ? left + i * (1 - d) : left, y + 55, i * d, 4}, Brass, 2);
    } else {
        Caption({left, y + 45, i, 30}, "Six pours complete", "שש הנטילות הושלמו", 17, Brass, true, true);
    }
    const float k = (i - 16) / 3, row = y + 75;
    ChoiceKey({left, row, k, 40}, "R", "Restart", "מחדש", C::Restart, false);
    if (handBeat >= HandPracticeState::Finished) {
        ChoiceKey({left + k + 8, row, 2 * k + 8, 40}, "I", "Return to the morning", "חזרה למשחק", C::Examine, true);
        return;
    }
    if (watchFullSpeed)
        ChoiceKey({left + k + 8, row, k, 40}, "T", "Normal", "רגילה", C::Slower, false);
    else
        ChoiceKey({left + k + 8, row, k, 40}, "T", "Half speed", "חצי מהירות", C::Slower, false);
    const Rect third{left + 2 * (k + 8), row, k, 40};
    if (watchSources)
        ChoiceKey(third, "S", "Back", "חזרה", C::Sources, false);
    else if (handPicked && watchRun)
        ChoiceKey(third, "Space", "Pause", "עצירה", C::Guide, true);
    else if (handPicked)
        ChoiceKey(third, "Space", "Play", "המשך", C::Guide, true);
    else if (handHint)
        ChoiceKey(third, "Space", "Hide", "הסתרה", C::Guide, false);
    else
        ChoiceKey(third, "Space", "Hint", "רמז", C::Guide, false);
}

// --- The ring and its path -------------------------------------------------------------------------

void RuzuvodPlayer::GuideControls() {
    if (watchSources || handBeat > 7) return;
    const float W = width;
    if (guideCup)
        ChoiceKey({W - 246, 24, 222, 42}, "G", "Move for me", "תנועה אוטומטית", C::Follow, true);
    else
        ChoiceKey({W - 246, 24, 222, 42}, "G", "Drag the cup", "גרירת הספל", C::Follow, false);
    if (!Hands().AtHandle()) return;
    TraceGrip();
    const Vector2 ring = RingCentre(), end = pathDots[32];
    platform::GuiEvent& e = Gui::Current();
    const Vector2 p = PanelPointer();
    if (e.button == 0) {
        if (e.type == GuiEventType::MouseDown && (p - ring).SqrMagnitude() <= 1225) {
            gripDrag = true;
            gripOffset = ring - p;
            e.Use();
        } else if ((e.type == GuiEventType::MouseDrag || e.type == GuiEventType::MouseUp) && gripDrag) {
            HandPracticeState s = Hands();
            s.PointAlong(pathDots, p + gripOffset);
            if (e.type == GuiEventType::MouseUp) s.gripDrag = false;
            Store(s);
            e.Use();
        }
    }
    if (!Gui::IsRepaint()) return;
    auto dot = [](Vector2 c, float r, Color colour) { Fill({c.x - r, c.y - r, 2 * r, 2 * r}, colour, r); };
    const HandPracticeState s = Hands();
    const float passed = 32 * std::clamp((samplePosition - s.GripFrom()) / (s.GripUntil() - s.GripFrom()), 0.0f, 1.0f);
    Vector2 last = ring;
    for (int i = 1; i <= 31; ++i) {
        if (static_cast<float>(i) <= passed) continue;
        const Vector2 q = pathDots[static_cast<std::size_t>(i)];
        if (Vector2::Distance(q, last) < 10 || Vector2::Distance(q, end) < 14 || Vector2::Distance(q, ring) < 21)
            continue;
        dot(q, 3.6f, Ink);
        dot(q, 2.1f, Paper);
        last = q;
    }
    dot(end, 12, Ink);
    dot(end, 8, Brass);
    PointGlow(ring, 18);
    dot(ring, 18, Ink);
    dot(ring, 15, !gripDrag && (p - ring).SqrMagnitude() > 1225 ? Brass : Paper);
    dot(ring, 10, Ink);
    if (gripDrag) dot(ring, 5, Jade);
}

// --- The hand badges ---------------------------------------------------------------------------------

void RuzuvodPlayer::HandChoice(int sign) {
    const Vector2 mark = HandMark(sign);
    const Rect badge = HandPracticeState::BadgeRect(sign, mark, width, height);
    const bool hovered = Hover(badge) || (PanelPointer() - mark).SqrMagnitude() < 2025;
    const bool lit = Hands().BadgeLit(sign, hovered);
    const Color colour = lit ? Brass : Paper;
    // The leader from the badge's inner edge to the handle.
    const float edge = sign < 0 ? badge.x + badge.width : badge.x;
    const float from = std::min(edge, mark.x), run = std::max(std::fabs(mark.x - edge), 1.0f);
    Fill({from, mark.y - 2, run, 5}, Ink, 1);
    Fill({from, mark.y - 1, run, 2}, colour, 1);
    PointGlow(mark, 15);
    Fill({mark.x - 11, mark.y - 11, 22, 22}, Ink, 11);
    Fill({mark.x - 9, mark.y - 9, 18, 18}, colour, 9);
    Fill({mark.x - 5, mark.y - 5, 10, 10}, Jade, 5);
    Fill({badge.x - 2, badge.y - 2, badge.width + 4, badge.height + 4}, Ink, 10);
    const C cmd = sign < 0 ? C::Left : C::Right;
    if (sign < 0)
        ChoiceKey(badge, "Q", "Left", "שמאל", cmd, lit);
    else
        ChoiceKey(badge, "E", "Right", "ימין", cmd, lit);
    if (hovered) Click({mark.x - 45, mark.y - 45, 90, 90}, cmd);
}

// --- The practice camera -----------------------------------------------------------------------------

void RuzuvodPlayer::HandsView() {
    const WashingPose* rig = HandRig();
    if (!view || !rig) return;
    const HandPracticeState s = Hands();
    const int side = samplePour % 2 == 1 ? -1 : 1;
    Vector3 eye, aim, up;
    if (guideCup)
        rig->GuidedView(s.Handling(), samplePosition, side, eye, aim, up);
    else
        rig->PracticeView(s.Handling(), samplePosition, side, eye, aim, up);
    const float k = LessonScale();
    const float W = static_cast<float>(platform::Device::ScreenWidth()) / k;
    const float H = static_cast<float>(platform::Device::ScreenHeight()) / k;
    const float card = LessonWidth(W) + 24;
    const float field = HandPracticeState::PracticeField(W, H, card);
    const float v = std::tan(0.5f * field * platform::Deg2Rad);
    const Vector3 f = HandPracticeState::PracticeFraming(W, H, card, v, s.FramingShift(W));
    view->GetTransform().SetPositionAndRotation(
        eye, platform::Quaternion::LookRotation(aim - eye, up) *
                 platform::Quaternion::Inverse(platform::Quaternion::LookRotation(f, Vector3::Up())));
    view->SetFieldOfView(field);
    const float d = Vector3::Distance(aim, eye);
    SetFocus(d + 0.175f, d + 0.885f, 0.93f);
}

}  // namespace devezer
