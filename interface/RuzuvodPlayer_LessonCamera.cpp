// The lesson camera of watch closely, placed after every frame's updates once the stage has
// been posed at the watched instant: the lesson's own camera for the chosen view, framed in the
// free part of the screen beside the lesson sheet, with a shallow depth of field on its subject.
#include <algorithm>
#include <cmath>

#include "character/BedroomWalk.h"
#include "character/WalkingAvatar.h"
#include "clothing/Linen.h"
#include "controller/RuzuvodPlayer.h"
#include "interface/LessonCameras.h"
#include "platform/io/Device.h"
#include "platform/render/Camera.h"
#include "washing/WashingPose.h"

namespace devezer {

using platform::Vector3;

namespace {
// The depth of field about the subject at distance s: sharp to s + near, fully soft from s + far.
struct Band {
    float near, far;
};
constexpr Band wideBand{0.16f, 0.85f}, closeBand{0.066f, 0.471f};
constexpr float softest = 0.95f;
}  // namespace

void RuzuvodPlayer::DetailCamera() {
    if (!view) return;
    if (rehearsing) {
        HandsView();
        return;
    }
    if (stage == Stage::Wake) {
        BedsideCamera();
        return;
    }
    const float t = samplePosition;
    const lesson::View v = lesson::ViewOf(watchHigh, watchHands);
    lesson::Shot shot;
    lesson::Spans spans = lesson::washSpan;
    WashingPose* acting = InBed() ? bedside.get() : washstand.get();
    switch (stage) {
        case Stage::BedCup:
        case Stage::BedWash:
        case Stage::Wash: {
            const int side = samplePour % 2 == 0 ? 1 : -1;
            if (v == lesson::View::Third && acting) {
                shot.least = acting->FingersView(t, side, stage == Stage::BedCup, shot.eye, shot.aim);
            } else if (stage == Stage::BedCup && rig) {
                shot = lesson::Taking(t, v, rig->Position());
            } else if (acting) {
                acting->DetailView(t, side, watchHigh, shot.eye, shot.aim);
                shot.least = stage == Stage::BedWash ? 52.3f : watchHigh ? 53.4f : 64.5f;
            } else {
                return;
            }
            break;
        }
        case Stage::Drain:
            if (!washstand) return;
            shot = lesson::Basin(t, v, washstand->LeavingPoint(), washstand->Spout());
            spans = lesson::drainSpan;
            break;
        case Stage::Freshen:
        case Stage::Dry: {
            const platform::Transform* neck = standingSpine ? standingSpine->Find("Neck") : nullptr;
            if (!neck || !carryArm.wrist || !freeArm.wrist) return;
            const Vector3 wristPoint{0, 0, -0.096f};
            const Vector3 H1 = carryArm.wrist->TransformPoint(wristPoint);
            const Vector3 H2 = freeArm.wrist->TransformPoint(wristPoint);
            const Vector3 N = neck->Position() + 0.071f * Vector3::Up();
            const Vector3 Hm = (H1 + H2) * 0.5f;
            // The washstand's part: the mouth, the face, the three rubs, the drying.
            lesson::SinkShape shape;
            switch (std::clamp(stage == Stage::Dry ? count + 2 : count, 0, 3)) {
                case 0: shape = lesson::MouthRinse(t, H2, N); break;
                case 1: shape = lesson::FaceWash(t, H1, Hm, Linen::Rail); break;
                case 2: shape = lesson::ThreeRubs(t, Hm); break;
                default: shape = lesson::Drying(t, H1, Hm, N, Linen::Rail); break;
            }
            shot = lesson::Washstand(shape, v, N);
            spans = lesson::sinkSpan;
            break;
        }
        case Stage::Footwear: {
            WalkingAvatar* avatar = walk ? walk->Avatar() : nullptr;
            if (!avatar) return;
            shot = lesson::Shoe(t, v, ShoeSide(), sampleShoe >= 2, sampleShoe);
            const platform::Transform& body = avatar->GetTransform();
            shot.eye = body.TransformPoint(shot.eye);
            shot.aim = body.TransformPoint(shot.aim);
            spans = lesson::shoeSpan;
            break;
        }
        case Stage::Door:
        case Stage::Ready:
            shot = lesson::Threshold(t, v, CaseMark);
            spans = lesson::thresholdSpan;
            break;
        default: return;
    }
    const float scaleNow = LessonScale();
    const float wide = static_cast<float>(platform::Device::ScreenWidth()) / scaleNow;
    const float tall = static_cast<float>(platform::Device::ScreenHeight()) / scaleNow;
    const lesson::Framed framed = lesson::Frame(shot, spans.Of(v), wide, tall, lesson::motionFrame);
    view->GetTransform().SetPositionAndRotation(shot.eye, framed.rotation);
    view->SetFieldOfView(framed.field);
    const float s = Vector3::Distance(shot.eye, shot.aim);
    const Band band = v == lesson::View::Third ? closeBand : wideBand;
    SetFocus(s + band.near, s + band.far, softest);
}

}  // namespace devezer
