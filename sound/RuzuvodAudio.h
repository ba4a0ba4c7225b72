#pragma once
// The sound component: every synthesised effect, the room ambience and the running-water loop.
// The controller adds it to its own object at creation and asks it for one-shot cues and for
// the water of the running action; the interface asks it for taps. The recorded prayer voice
// is not played through it.
#include "platform/core/Component.h"

namespace devezer {

class RuzuvodAudio : public platform::Component {
public:
    // One-shot cues; the value indexes the clip table.
    enum class Cue : int {
        Tap = 0,
        Pour = 1,
        Water = 2,
        Cloth = 3,
        Page = 4,
        Step = 5,
        Lace = 6,
        Door = 7,
        Complete = 8,
        Heel = 9,
        Brass = 10,
        Wood = 11,
        Slide = 12,
        Rub = 13,
        Retry = 14,
    };
    static constexpr int CueCount = 15;

    // The running-water loop.
    enum class Flow : int {
        Quiet = 0,
        Cup = 1,    // pouring from the cup
        Basin = 2,  // emptying the basin
        Tap = 3,    // the tap running
        Fill = 4,   // filling the cup at the tap
    };

    // Plays the cue's clip once at gain (1 = full). Nothing while muted, disabled or before
    // the clips exist.
    virtual void Play(Cue sound, float gain);
    // Sets the running-water loop for this frame: a new flow starts its loop; amount is its
    // loudness (up to about 1.13) and fullness its progress 0..1 through the flow's window.
    // Quiet with amount 0 silences it.
    virtual void Water(Flow flow, float amount, float fullness);
    // Mutes or unmutes every synthesised sound at once.
    bool Muted() const { return muted; }
    virtual void SetMuted(bool value) { muted = value; }
    // Pauses or resumes the sounds that belong to the running action.
    virtual void PauseAction(bool pause) { suspended = pause; }
    bool ActionPaused() const { return suspended; }

protected:
    bool muted = false;
    bool suspended = false;
    Flow jet = Flow::Quiet;  // the flow whose loop is playing
};

}  // namespace devezer
