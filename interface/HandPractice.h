#pragma once
// Hand practice, the pure part: which hand takes the cup and which receives each pour, beat by
// beat, with the drag of the cup along its path. Eight beats: 0 taking the cup in the right
// hand, 1 the left hand taking the other handle, 2..7 the six pours (right, left, three
// rounds), 8 finished. Before each beat the player answers which hand acts; a wrong answer
// shows a hint and the question stays open, the right one lets the beat play. In drag mode the
// beat waits where the holding hand reaches the handle until the ring is dragged to its dot.
//
// The state holds the practice's own fields and the watch study's sample that it drives (the
// instant, the pour shown, whether it plays, its speed, the source list). The controller copies
// them in and out around each call; nothing here touches the engine, so every rule is
// testable on its own.
#include <array>
#include <string_view>

#include "controller/Enumerations.h"
#include "platform/math/Geometry.h"
#include "platform/math/Vector.h"

namespace devezer {

struct HandPracticeState {
    // The length of the cup-taking action and of one pour, seconds.
    static constexpr float CupSeconds = 5.27f;
    static constexpr float PourSeconds = 1.47f;
    // The drag path's segments (33 points).
    static constexpr int TraceSegments = 32;
    // The first beat past the practice.
    static constexpr int Finished = 8;

    // The practice's own fields.
    bool rehearsing = false;
    int handBeat = 0;
    bool handPicked = false;  // the right hand was chosen for this beat; it may play
    bool handHint = false;
    bool guideCup = false;    // drag mode ("Drag the cup") rather than "Move for me"
    bool gripPlay = false;    // this beat's drag is done or skipped
    bool gripDrag = false;    // the ring is being dragged
    float gripGoal = 0;       // the normalised time the drag asks for; never lowered in a beat
    // The watch study's sample, driven while practising.
    float samplePosition = 0;
    int samplePour = 0;
    bool watchRun = false;
    bool watchFullSpeed = false;
    bool watchSources = false;

    // What the controller does after a command.
    enum class Outcome {
        Step,      // the frame's step runs (Animate)
        Hold,      // nothing more this frame
        Leave,     // back to the watch study (EndHands)
        Resume,    // back to the morning (EndHands, then watch closely closes)
        Restart,   // the practice starts over (ResetHands, the hands dried)
        Language,  // the study language changes (StudyControls)
    };

    // --- Derived properties --------------------------------------------------------------------
    // The beat shows the cup being taken rather than a pour.
    bool Handling() const { return handBeat < 2; }
    float GripFrom() const { return Handling() ? 0.619f : 0.075f; }
    float GripUntil() const { return Handling() ? 0.739f : 0.266f; }
    float HandStart() const { return handBeat == 0 ? 0.348f : handBeat == 1 ? 0.739f : 0.0f; }
    float HandEnd() const { return handBeat == 0 ? 0.739f : 1.0f; }
    float ActionSeconds() const { return Handling() ? CupSeconds : PourSeconds; }
    bool HandsDone() const { return handBeat > 7; }
    bool AnswerOpen() const { return !handPicked && handBeat <= 7 && !watchSources; }
    // The right hand is the answer of even beats, the left of odd ones.
    bool PickRight() const { return handBeat % 2 == 0; }
    bool GuideStep() const { return guideCup && !gripPlay && handPicked && handBeat < 8 && handBeat != 1; }
    bool AtHandle() const { return GuideStep() && GripFrom() <= samplePosition && samplePosition < GripUntil(); }
    // The handle the ring sits on: +1 right, -1 left. The right hand lifts the cup; in the pours
    // the hand that holds it grips its own handle (the left hand on even beats).
    int RingSide() const { return Handling() || handBeat % 2 == 1 ? 1 : -1; }
    // How far the shown action has run, 0..1 (0 when its span is empty).
    float Played() const;

    // --- Changes -------------------------------------------------------------------------------
    // Starts over: at the bedside from taking the cup at 0.348, at the sink at the first pour.
    void Reset(bool bedside);
    // The frame's command (None when there is none).
    Outcome Take(Command cmd);
    // Drag mode on or off: leaving it while the cup waits at the handle lets the beat go on.
    void SetGripMode();
    void ResetGrip() { gripGoal = 0, gripPlay = gripDrag = false; }
    // Lets go of the ring where the cup stands (touch release, focus loss, the still picture).
    void ReleaseGrip() { gripDrag = false, gripGoal = samplePosition; }
    // Plays the beat by seconds of action time: up to the drag window and along the drag in
    // drag mode, else on to the beat's end.
    void Animate(float seconds);
    // Moves the shown action on by seconds, to its end at most; at the end the next beat opens.
    void Move(float seconds);
    // The step of a frame of dt seconds: at most 0.075 s, halved at half speed.
    float StepOf(float dt) const { return (dt < 0.075f ? dt : 0.075f) * (watchFullSpeed ? 1.0f : 0.5f); }
    // The pointer p on the drag path (33 points, GUI units): the goal follows the nearest point
    // of the path, snaps to the end near the dot, and never moves back. A pointer more than 52
    // units from the path is ignored.
    void PointAlong(const std::array<platform::Vector2, 33>& dots, platform::Vector2 p);

    // --- The hand badges ------------------------------------------------------------------------
    // Lit (Brass, primary): under the pointer, or the hint shows and the side is the answer.
    bool BadgeLit(int sign, bool hovered) const;
    // The badge beside the handle mark of side sign on a screen W x H units: left of the left
    // handle, right of the right one, kept right of the sheet and above the bottom card.
    static platform::Rect BadgeRect(int sign, platform::Vector2 mark, float W, float H);

    // --- The practice camera ----------------------------------------------------------------------
    // The vertical field of view (degrees) that shows 67 degrees across the free part of a
    // screen W x H units wide beside a sheet card units wide (the sheet and its margin), at
    // least 55.
    static float PracticeField(float W, float H, float card);
    // The camera's off-axis direction for v, the tangent of half that field: the aim sits
    // (card x 0.47 - shift / 2) units right of and 42 above the screen's centre.
    static platform::Vector3 PracticeFraming(float W, float H, float card, float v, float shift);
    // The shift that keeps the first pour clear of the sheet on narrow screens, easing out as
    // the pour goes on.
    float FramingShift(float W) const;

    // --- Texts (English or Hebrew) ---------------------------------------------------------------
    std::string_view Title(bool he) const;
    std::string_view Question(bool he) const;
    std::string_view Note(bool he) const;
    // The sheet's heading above the note.
    std::string_view Heading(bool he) const;
    // The credit under the note.
    std::string_view Credit(bool he) const;
};

}  // namespace devezer
