// The chain of command handlers. The frame's command is offered to them in a fixed order; a
// handler that consumes it ends the frame. What survives reaches the stage machine.
//
// Handlers of study modes and panels that do not exist yet consume nothing, so their place in
// the chain is kept by a handler that passes every command on.
#include "controller/RuzuvodPlayer.h"
#include <exception>
#include <string>

#include "platform/core/Application.h"
#include "platform/core/Log.h"

namespace devezer {

using C = Command;

void RuzuvodPlayer::Dispatch(Command cmd) {
    if (choosingLanguage) {
        LanguageInput(cmd);
        return;
    }
    if (CommentaryCommand(cmd)) return;
    if (VoiceCommand(cmd)) return;
    if (showingWelcome) {
        if (cmd == C::Use) {
            showingWelcome = false;
            if (sounds) sounds->Play(RuzuvodAudio::Cue::Tap, 1);
        }
        return;
    }
    if (sourcePreview >= 0) {
        if (cmd == C::Use || cmd == C::Journal || cmd == C::Sources || cmd == C::PageBack || cmd == C::Examine)
            sourcePreview = -1;
        return;
    }
    if (WashCommand(cmd)) return;
    if (StudyFrame(cmd)) return;
    if (!washAutoplay && RiseInput(cmd)) return;
    if (cmd == C::AtBedside) {
        OpenObject();
        return;
    }
    if (WatchCommand(cmd)) return;
    if (ClothingCommand(cmd)) {
        cmd = C::None;
    } else if (cmd == C::Photo) {
        cleanView = !cleanView;
    }
    if (SelectPicture(cmd)) return;
    if (cmd == C::Review && InFold()) foldPlaying = foldSliding = false;
    if (ReviewCommand(cmd)) return;
    try {
        if (FoldControl(cmd)) return;
    } catch (const std::exception& e) {
        // A garment step table that cannot be read leaves the viewer closed, and the page as it is.
        CloseFold();
        platform::Log::Warning(std::string("The garment steps cannot be studied in 3D. ") + e.what());
        return;
    }
    if (InspectCommand(cmd)) return;
    StudyControls(cmd);
    if (LearningCommand(cmd)) return;
    if (cmd == C::Language || cmd == C::English || cmd == C::Hebrew || cmd == C::Transliteration ||
        cmd == C::Russian || cmd == C::Cyrillic)
        SelectText(cmd);
    if (options) return;
    if (cmd == C::Restart) {
        if (stage == Stage::Ready || journal) {
            // The morning starts over with a fresh scene and a fresh controller.
            platform::Application::ReloadScene();
            return;
        }
        if (actionHeld) return;
    }
    if (journal) {
        Browse(cmd);
        return;
    }
    if (actionHeld) {
        if (cmd != C::Advance) return;
        oneStep = true;
    }
    StageFrame(cmd);
}

// --- Handlers whose features are not built yet: they consume nothing -------------------------------

bool RuzuvodPlayer::InspectCommand(Command cmd) { return false; }

// --- What the handlers start, where its feature is not built yet: nothing ----------------------------

}  // namespace devezer
