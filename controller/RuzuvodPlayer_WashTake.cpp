// The wash that plays by itself for the player to watch (a take): its chaining from step to
// step without a gap, its end, and the handler that offers the washing views, rewrites the
// take's request and blocks stage commands while the washing runs.
#include <algorithm>

#include "controller/RuzuvodPlayer.h"

namespace devezer {

using Flow = RuzuvodAudio::Flow;

void RuzuvodPlayer::AdvanceWash() {
    if (duration <= 0 || approach) return;

    bool ends = false;
    if (stage == Stage::Rise) {
        if (elapsed < WashReleased) return;
        elapsed = WashReleased;
        ends = true;
    } else {
        if (elapsed < duration) return;
        if (stage == Stage::BedCup || stage == Stage::Refill) {
            if (stage == Stage::BedCup) SayThanks(0);
            stage = stage == Stage::BedCup ? Stage::BedWash : Stage::Wash;
            count = 0;
        } else if (stage == Stage::Wash && count == 5) {
            elapsed = duration;
            ends = true;
        } else if (++count == 6) {
            count = 0;
            stage = Stage::Rise;
        }
    }

    if (ends) {
        washComplete = true;
        washNeedsPose = true;
        actionHeld = false;
        Freeze();
        if (sounds) sounds->Water(Flow::Quiet, 0, 0);
        InvalidateWashPick();
        ReleaseTouch();
        return;
    }

    // The next action starts where the last one overran, so the take has no gap.
    const float leftover = elapsed - duration;
    timeHere = 0;
    const bool pours = stage == Stage::BedWash || stage == Stage::Wash;
    Interact(pours ? (RightNext() ? Command::Right : Command::Left) : Command::Use);
    elapsed = timeHere = std::min(leftover, duration);
    if (!actionHeld && elapsed > 0) SoundCues(0);
}

bool RuzuvodPlayer::WashCommand(Command& cmd) {
    const bool active = WashViewActive();
    if (!washViewChosen && active) washView = closeViews ? WashView::Cinematic : WashView::ThirdPerson;
    if (active && (cmd == Command::WashFirst || cmd == Command::WashThird || cmd == Command::WashCinema ||
                   cmd == Command::CloseViews)) {
        washViewChosen = true;
        if (cmd == Command::WashFirst) {
            washView = WashView::FirstPerson;
        } else if (cmd == Command::WashThird) {
            washView = WashView::ThirdPerson;
        } else if (cmd == Command::WashCinema) {
            washView = WashView::Cinematic;
        } else {
            washView = washView == WashView::Cinematic ? WashView::ThirdPerson : WashView::Cinematic;
        }
        cmd = Command::None;
    }
    // The result card takes every command: the three choices resolve the take, the study
    // language may still be switched, everything else waits.
    if (washComplete) {
        if (cmd == Command::WashContinue || cmd == Command::WashReplay || cmd == Command::WashTry) {
            ResolveWash(cmd);
        } else if (cmd >= Command::StudyLanguage && cmd <= Command::StudyRussian) {
            StudyControls(cmd);
        }
        return true;
    }
    if (cmd == Command::WatchWash && CanWatchWash()) {
        washAutoplay = true;
        cmd = Command::Use;
    } else if (WashInputBlocked() &&
               (cmd == Command::Use || cmd == Command::Left || cmd == Command::Right)) {
        cmd = Command::None;
    }
    return false;
}

}  // namespace devezer
