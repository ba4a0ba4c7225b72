// The still picture's handler: F9 freezes the morning and opens a still of the current view,
// whose samples develop one a frame; the save button keeps it as a PNG file; F9 or Tab leaves it
// and the morning goes on where it stood.
#include <cmath>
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
            if (rehearsing) {
                gripDrag = false;
                gripGoal = samplePosition;
            }
            auto pause = std::make_unique<StudyPause>();
            pause->speed = platform::Time::TimeScale();
            pause->silent = platform::Audio::Paused();
            pause->stationary = walk && walk->Paused();
            pause->image = std::make_unique<StudyImage>(*view);
            still = std::move(pause);
            if (walk) walk->SetPaused(true);
            platform::Time::SetTimeScale(0);
            platform::Audio::SetPaused(true);
        } else {
            StudyPause& s = *still;
            switch (cmd) {
                case C::Journal:
                case C::Still: ReleaseStill(); return true;
                case C::Previous: s.sheet = 0; break;
                case C::Next: s.sheet = 1; break;
                case C::Sources:
                    s.sheet = s.sheet == 2 && s.note ? (s.hide ? 2 : 0) : 2;
                    s.hide = false;
                    s.note = true;
                    break;
                case C::Photo:
                    s.carry = false;
                    s.hide = !s.hide;
                    break;
                case C::Notes:
                    s.carry = s.hide = false;
                    s.note = !s.note;
                    break;
                case C::StudyLanguage: StudyControls(cmd); break;
                case C::CloseViews:
                    if (s.note && !s.hide) {
                        if (s.placed)
                            s.place.x = s.place.x > 0.5f ? 0.0f : 1.0f;
                        else
                            s.place = {hebrewNotes ? 0.0f : 1.0f, 1};
                        s.placed = true;
                        s.carry = false;
                    }
                    break;
                case C::ZoomIn: s.Zoom(std::sqrt(2.0f), {}); break;
                case C::ZoomOut: s.Zoom(1 / std::sqrt(2.0f), {}); break;
                case C::Fit: s.Zoom(0, {}); break;
                case C::SaveStill: s.image->Save(); break;
                case C::PanLeft: s.Pan(-0.1f, 0); break;
                case C::PanRight: s.Pan(0.1f, 0); break;
                case C::PanUp: s.Pan(0, 0.1f); break;
                case C::PanDown: s.Pan(0, -0.1f); break;
                case C::FocusLens:
                    s.picking = s.drag = s.hide = false;
                    s.image->ToggleFocus();
                    break;
                case C::CentreLens:
                case C::SelectLens: {
                    if (cmd == C::CentreLens && !s.image->Focusing()) break;
                    const platform::Vector2 at = cmd == C::CentreLens ? s.centre : s.target;
                    if (stage == Stage::Wake && (s.note || s.image->Focusing())) s.subject = PointedObject(at);
                    if (view) s.Aim(*view, at);
                    break;
                }
                default: break;
            }
        }
        StudyImage& image = *still->image;
        if (!image.Ready() && view) {
            const bool developing = image.Developing();
            image.Sample(*view, pipeline, lens);
            if (developing) {
                if (image.Developing()) image.Sample(*view, pipeline, lens);
                if (image.Ready()) still->markUntil = platform::Time::RealtimeSinceStartup() + 1.25;
            }
        }
        if (image.Image() && view) still->Show(*view, cmd != C::None);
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
    // The anti-aliasing of the picture level comes back as the level gives it.
    ApplyTemporal();
    left->End(view.Get());
}

}  // namespace devezer
