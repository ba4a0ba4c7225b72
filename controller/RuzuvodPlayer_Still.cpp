// The still picture's handler: F9 freezes the morning and opens a still of the current view,
// whose samples develop one a frame; the save button keeps it as a PNG file; F9 or Tab leaves it
// and the morning goes on where it stood.
#include <exception>
#include <string>

#include "character/BedroomWalk.h"
#include "controller/RuzuvodPlayer.h"
#include "interface/StudyPause.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "rendering/CameraPasses.h"

namespace devezer {

using C = Command;

bool RuzuvodPlayer::StudyFrame(Command cmd) {
    try {
        if (!still) {
            if (cmd != C::Still || !CanStudyFrame()) return false;
            auto pause = std::make_unique<StudyPause>();
            pause->speed = platform::Time::TimeScale();
            pause->silent = platform::Audio::Paused();
            pause->stationary = walk && walk->Paused();
            pause->image = std::make_unique<StudyImage>(*view);
            still = std::move(pause);
            if (walk) walk->SetPaused(true);
            platform::Time::SetTimeScale(0);
            platform::Audio::SetPaused(true);
        } else if (cmd == C::Journal || cmd == C::Still) {
            ReleaseStill();
            return true;
        } else if (cmd == C::SaveStill) {
            still->image->Save();
        }
        StudyImage& image = *still->image;
        if (!image.Ready() && view) image.Sample(*view, pipeline, lens);
    } catch (const std::exception& e) {
        ReleaseStill();
        platform::Log::Warning(std::string("The study close-up could not be prepared. ") + e.what());
    }
    return true;
}

void RuzuvodPlayer::ReleaseStill() {
    if (!still) return;
    const std::unique_ptr<StudyPause> left = std::move(still);
    leftStill = platform::Time::FrameCount();
    platform::Time::SetTimeScale(left->speed);
    platform::Audio::SetPaused(left->silent);
    if (walk) walk->SetPaused(left->stationary);
    if (RuzuvodLens* l = film.Get()) l->SetTemporal(true, picture == 3, false);
    if (left->image) left->image->Dispose();
}

}  // namespace devezer
