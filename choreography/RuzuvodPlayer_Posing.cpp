// The after-frame posing: its order, the easing of the note and card panels, the stage dispatch
// with its in-bed and standing branches, and the small properties the posing shares.
//
// Sections: the after-frame order; FrameCards; PoseRuzuvod; the in-bed branch; the standing
// branch; small properties.
#include <algorithm>
#include <cmath>

#include "character/ArmPose.h"
#include "character/BedroomWalk.h"
#include "character/Portrait.h"
#include "character/WalkingAvatar.h"
#include "choreography/Bedding.h"
#include "choreography/OutfitShelf.h"
#include "choreography/PrayerWrist.h"
#include "clothing/Dressing.h"
#include "clothing/GarmentStudio.h"
#include "controller/RuzuvodPlayer.h"
#include "rendering/CameraPasses.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Camera.h"
#include "platform/render/PostProcess.h"
#include "platform/render/Shader.h"
#include "rendering/BathSuite.h"
#include "washing/WashingPose.h"
#include "washing/WashingWater.h"

namespace devezer {

using platform::Quaternion;
using platform::Vector3;

namespace {
constexpr float cardEaseSeconds = 0.32f;  // a panel slides fully in or out over this
constexpr float cardEaseMax = 0.23f;      // at most this share in one frame
constexpr float clockRounding = 1e-5f;    // s

// The reading posture of the neck.
constexpr float inclineRise = 2.52f, inclineFall = 2.87f;  // weight per action second
constexpr float nodSmoothing = 0.153f, nodRate = 27;       // s, degrees per second
constexpr float nodPitch = 16, leanPitch = 6.8f;           // degrees of the reading pitch
}  // namespace

// --- The after-frame order ---------------------------------------------------------------------

void RuzuvodPlayer::AfterFrame() {
    if (still || leftStill == platform::Time::FrameCount()) return;
    FrameCards();
    // The render scale follows the view on phones and at the ultra level.
    if (Phone() || picture == 3) SizeUltra(false);
    if (RuzuvodLens* l = film.Get())
        l->InMotion = !washComplete && (oneStep || !(journal || commentaryHeld || actionHeld || watching)) &&
                      ((duration > 0 && !reading) || (stage >= Stage::Drain && walk && walk->Speed() > 0.14f));
    const bool held = journal || commentaryHeld || (actionHeld && !oneStep) || (washComplete && !washNeedsPose);
    float dt = 0;
    if (watching || !held || restoreAfterWatch) {
        PoseRuzuvod();
        washNeedsPose = false;
        if (watching) DetailCamera();
        ApplyWashCamera();
        restoreAfterWatch = false;
        dt = held || watching ? 0 : ActionDelta();
    } else {
        washNeedsPose = false;
        ApplyWashCamera();
        restoreAfterWatch = false;
    }
    face.settle = dt;
    if (portrait) portrait->Settle(dt, view.Get(), picture);
    UpdateFold();
    // The garment card's study picture, drawn again only when its step, time, quiz or outline
    // changed.
    if (WardrobeOpen() && EnsureStudio()) {
        studio->Highlight = objectGlow && !Busy() && !journal && !watching && fade <= 0;
        try {
            studio->Render(std::clamp(count, 0, Dressing::Count - 1), Progress(), RecallQuestion());
        } catch (const std::exception& e) {
            platform::Log::Warning(std::string("The garment study picture could not be drawn: ") + e.what());
            studio.reset();
            studioFailed = true;
        }
    }
}

bool RuzuvodPlayer::EnsureStudio() {
    if (studio) return true;
    if (studioFailed) return false;
    try {
        studio = std::make_unique<GarmentStudio>();
    } catch (const std::exception& e) {
        // Remembered, so a missing or broken file is not read again every frame.
        studioFailed = true;
        platform::Log::Warning(std::string("The garment card is left out: ") + e.what());
        return false;
    }
    return true;
}

// --- FrameCards --------------------------------------------------------------------------------

void RuzuvodPlayer::FrameCards() {
    const float step =
        noteRoom < 0 || journal || watching ? 1 : std::min(UnscaledStep() / cardEaseSeconds, cardEaseMax);
    const bool riseNote = riseGuide && stage == Stage::Rise && duration > 0 && !watching && !approach;
    const float noteGoal = (showNotes || riseNote) && !cleanView ? 1.0f : 0.0f;
    const float cardGoal = cleanView ? 0.0f : 1.0f;
    auto ease = [step](float& value, float goal) {
        value = std::max(value, 0.0f);
        value = std::fabs(goal - value) <= step ? goal : value + (goal > value ? step : -step);
    };
    ease(noteRoom, noteGoal);
    ease(cardRoom, cardGoal);
}

// --- PoseRuzuvod --------------------------------------------------------------------------------

void RuzuvodPlayer::PoseRuzuvod() {
    const float t = watching ? samplePosition : Progress();
    const float s = watching && AtSinkLesson() ? samplePosition * SinkSeconds() : elapsed;
    static const int clockId = platform::Shader::PropertyToID("_RuzuvodClock");
    platform::Shader::SetGlobalFloat(clockId, breath / 1.65f);
    if (bedside) bedside->Delta = ActionDelta();
    if (washstand) washstand->Delta = ActionDelta();
    face.neck = nullptr;
    face.gaze.reset();
    UpdateSpeechPose();
    if (InBed()) {
        PoseInBed(t);
    } else {
        PoseUpright(t, s);
    }
}

// --- The in-bed branch ---------------------------------------------------------------------------

void RuzuvodPlayer::PoseInBed(float t) {
    // Ahead of the first pour, in frames with little to do: the storage that the rig's water and
    // the tap's fill when they first flow, a part a frame.
    if (stage == Stage::Reflect || stage == Stage::Thanks) {
        WashingWater* poured = bedside ? bedside->Water() : nullptr;
        if (!(poured && poured->PrepareRoom()))
            if (WashingWater* running = tap.Get()) running->PrepareRoom();
    }
    // A1: from the end of the set-down the rise is the walking body's.
    if (stage == Stage::Rise) {
        // The product of the clock's progress and the length may round a hair below the
        // set-down's end: that moment belongs to standing.
        const float u = StandSeconds * t;
        if (u >= SetDownSeconds - clockRounding) {
            StandWithBasin(std::max(0.0f, (u - SetDownSeconds) / TurnSeconds));
            return;
        }
    }
    // A2: the thanks said lying on the side poses itself whole.
    if ((stage == Stage::Reflect || stage == Stage::Thanks) && onSide) {
        RecliningThanks(t);
        return;
    }
    // A3, A4: the seated base pose.
    float seated = 1;
    if (stage == Stage::Wake) seated = 0.09f * t;
    else if (stage == Stage::Reflect) seated = 0.09f + 0.91f * t;
    Pose(seated);

    // A5: the palms together.
    if (stage == Stage::Reflect) SayThanks(Ease(0.377f, 0.947f, t));
    else if (stage == Stage::Thanks) SayThanks(1);
    else if (!rehearsing && stage == Stage::BedCup) SayThanks(1);
    else if (rehearsing && handBeat < 2) SayThanks(1);

    // A6: the resting wrists under the quilt.
    if (seated < 0.414f) {
        const float bearing = QuiltWeight(seated), rest = 1 - Ease(0.161f, 0.411f, seated);
        if (nearWrist) nearWrist->Settle(rest, bearing);
        if (farWrist) farWrist->Settle(rest, bearing);
    }
    // A7: the small nod of the voice.
    if ((stage == Stage::Thanks || stage == Stage::BedCup) && head)
        head->SetLocalRotation(head->LocalRotation() * Quaternion::Euler(vocalNod, 0, 0));

    // A8: the washing at the bedside.
    const bool cupSteps = rehearsing ? handBeat < 2 : stage == Stage::BedCup;
    const bool pourSteps = rehearsing ? handBeat >= 2 : stage == Stage::BedWash;
    if (cupSteps) {
        TurnToWater(t, false);
        if (bedside && (Busy() || watching)) bedside->TakeFromChair(t);
        TakeCupView(t);
    } else if (pourSteps) {
        TurnToWater(1, false);
        if (bedside) bedside->Show(watching ? samplePour : count, t);
        AtBedside(t);
    }
    if (stage == Stage::Rise) {
        const float p = StandSeconds * t / SetDownSeconds;
        TurnToWater(p, true);
        if (bedside) {
            bedside->PutDown(p);
            bedside->Dampen(1 - 0.27f * p, breath);
        }
        BedExitView(p, 0);
    }

    // A9, A10: the bedding and the head.
    const bool pressed = RestOnQuilt(seated, -1);
    // Ahead of standing up, in the frames that leave the covers as they lie: the slide's fixed
    // terms of the covers, then a part of the standing rig a frame.
    if (stage == Stage::Rise && !pressed && !standingTried &&
        !PulledQuilt::StudyAhead(pressedFold, knittedThrow ? std::span<const Vector3>(knittedThrow->Vertices())
                                                           : std::span<const Vector3>())) {
        if (!washstandParts) washstandParts = std::make_unique<WashingParts>();
        washstandParts->MakeNext();
    }
    float onPillow = 0;
    if (stage == Stage::Wake) onPillow = 1;
    else if (stage == Stage::Reflect) onPillow = 1 - Ease(0.05f, 0.54f, t);
    SettleHead(onPillow);

    // A11: where the lying head looks.
    if (!head || !rig) return;
    switch (stage) {
        case Stage::Reflect: Attend(*head, rig->Position() + Vector3{-0.035f, 0.168f, 0.392f}); break;
        case Stage::BedCup:
            if (!Busy() && !watching) {
                if (bedCup) Attend(*head, bedCup->GetTransform().Position());
            } else if (bedside) {
                Attend(*head, bedside->FocusPoint());
            }
            break;
        case Stage::BedWash:
            if (bedside) Attend(*head, bedside->FocusPoint());
            break;
        case Stage::Rise:
            if (bedside) Attend(*head, bedside->LeavingPoint());
            break;
        default: break;
    }
}

// --- The standing branch ---------------------------------------------------------------------------

void RuzuvodPlayer::PoseUpright(float t, float s) {
    // B1: the standing shots' depth of field.
    SetFocus(3.37f, 5.884f, 0.531f);
    // The sink cup's towel corners are hung in a quiet frame after he stood up, before they show.
    if (washstand && stage == Stage::Drain && timeHere > 0.1f) washstand->HangTowels();
    // Then the storage its water fills when the basin is emptied, a part a frame.
    if (washstand && stage == Stage::Drain && timeHere > 0.2f)
        if (WashingWater* emptied = washstand->Water()) emptied->PrepareRoom();
    // B2: changing under the bed cover poses itself whole.
    if (ChangingInBed()) {
        if (outfit) outfit->Dress(count);
        AnimateBlanket(t);
        return;
    }
    WalkingAvatar* avatar = walk ? walk->Avatar() : nullptr;
    platform::Transform* neck = standingSpine ? standingSpine->Find("Neck") : nullptr;
    const bool running = Busy();
    const bool passing = stage == Stage::Bathroom && running && !approach;

    if (avatar) {
        // B3: the whole-body gesture.
        WalkingAvatar::Pose pose = WalkingAvatar::Pose::Reach;
        float amount = 0;
        int order = -1;
        bool leftFirst = false;
        switch (stage) {
            case Stage::Netilah:
                pose = WalkingAvatar::Pose::Blessing;
                amount = 0.5f;
                break;
            case Stage::Asher:
                if (timeHere < 0.93f) {
                    pose = WalkingAvatar::Pose::Blessing;
                    amount = 0.5f + 0.5f * platform::Clamp01(timeHere / 0.93f);
                }
                break;
            case Stage::Footwear:
                pose = WalkingAvatar::Pose::Shoes;
                amount = t;
                order = watching ? sampleShoe : count;
                leftFirst = watching && studyLeft;
                break;
            case Stage::Dry:
                if (count == 1 && s > TowelSeconds) {
                    pose = WalkingAvatar::Pose::Blessing;
                    amount = 0.5f * platform::Clamp01((s - TowelSeconds) / RaiseSeconds);
                }
                break;
            case Stage::Drain:
            case Stage::Refill:
            case Stage::ChoosePlace:
                if (!WardrobeOpen()) amount = t;
                break;
            default: break;
        }
        avatar->Gesture(amount, pose, order, leftFirst);
        // B4, B5: the changing pose behind the screen and the foot toward the rack.
        avatar->Changing = WardrobeOpen() && bathroomRoute
                               ? Dressing::BehindScreen(std::clamp(count, 0, Dressing::Count - 1), t)
                               : Dressing::ChangePose{};
        avatar->LowerToRack = stage == Stage::Drain ? Ease(0.623f, 0.843f, t) * (1 - Ease(0.861f, 0.998f, t)) : 0;
        // B6, B7: free to look around, and where.
        avatar->Unoccupied = (!running || approach) && !(watching && AtSinkLesson()) && !Anchored() &&
                             stage != Stage::Drain && stage != Stage::Dress && stage != Stage::Door &&
                             stage != Stage::Ready;
        avatar->LookToward = Target().focus;
        // B9: one frame of the standing body.
        avatar->Animate(passing ? passageSpeed : walk->Speed(), ActionDelta());
    }
    // B10: the hand on the bathroom doors.
    if (passing) PullDoor();
    // B11: the reading posture of the neck.
    PoseReading(neck, t);
    // B12: at the reading table.
    AtTheBook(t);
    // B13: the washstand rig.
    PoseWashstand(neck, t, s);
    // B14: the spine and the neck bent to the garment behind the screen.
    if (WardrobeOpen() && bathroomRoute)
        if (const WalkingAvatar* avatar = walk ? walk->Avatar() : nullptr) {
            const Dressing::ChangePose& c = avatar->Changing;
            if (platform::Transform* back = standingSpine.Get())
                back->SetLocalRotation(back->LocalRotation() * platform::Quaternion::Euler(c.spine));
            if (neck) neck->SetLocalRotation(neck->LocalRotation() * platform::Quaternion::Euler(c.neck));
        }
    // B15: the stages' own posers.
    switch (stage) {
        case Stage::CheckClothes:
        case Stage::Dress: PresentClothes(t); break;
        case Stage::Fringes: InspectCorner(t); break;
        case Stage::Footwear:
            if (!watching) ShoeView(t);
            break;
        case Stage::Pack: TakeBag(t); break;
        default: break;
    }
    if (stage == Stage::Door || (watching && stage == Stage::Ready)) TouchCase(t);
    if (stage == Stage::Door || stage == Stage::Ready) CarryBag(1);
    // B16: the wetness of the hands.
    if (washstand && stage != Stage::Wash) washstand->Dampen(HandsWet(t, s), breath);
    // B17: the head back on the neck.
    if (avatar) avatar->SettleNeck();
    // B18, B19: the gaze.
    if (avatar && neck) {
        if (avatar->Unoccupied) {
            const Vector3 forward = avatar->Steering ? Quaternion::AngleAxis(avatar->Heading, Vector3::Up()) * Vector3::Forward()
                                                     : avatar->GetTransform().Forward();
            const Vector3 idle = neck->Position() + 2.3f * forward - 0.234f * Vector3::Up();
            const Vector3 focusPoint = Target().focus;
            const float near = 1 - Ease(1.24f, 2.23f, Vector3::Distance(neck->Position(), focusPoint));
            const float w = platform::Clamp01(near * (1 - Ease(0.15f, 1.0f, walk->Speed())));
            Attend(*neck, idle + (focusPoint - idle) * w);
        }
        if (!approach) DirectGaze(*neck);
    }
    // B20: the camera.
    if (passing) {
        PassageShot();
    } else if (suite && view) {
        suite->Frame(*view, GetTransform().Position());
    }
    AtTheBasin(t);
    EntryShot(t);
    if (Turning()) PrintedView();
    else if (Reciting() && Destination() == Place::Desk && closeViews) ReadingShot();
    // B21: the tap's water.
    PoseTap(t, s);
}

void RuzuvodPlayer::PoseReading(platform::Transform* neck, float t) {
    float goal = 0;
    switch (stage) {
        case Stage::Asher:
        case Stage::Soul:
        case Stage::Torah:
        case Stage::Learn: goal = 1; break;
        case Stage::Devezer: goal = Nearby() && !(walk && walk->Guiding()) && !approach ? 1.0f : 0.0f; break;
        default: break;
    }
    const float dt = ActionDelta();
    if (stage == Stage::Netilah) {
        readingIncline = 1;
    } else {
        const float rate = goal >= 1 ? inclineRise : inclineFall;
        readingIncline = platform::MoveTowards(readingIncline, goal, rate * dt);
    }
    if (readingIncline <= 0) {
        readingNod = readingNodRate = 0;
        return;
    }
    float lean = 0;
    if (stage == Stage::Netilah) lean = 1;
    else if (stage == Stage::Asher) lean = 1 - Ease(0, 0.48f, timeHere);
    const float nodGoal = Reciting() ? 5 * std::sin(platform::Pi * t) : 0;
    if (dt > 0) readingNod = platform::SmoothDamp(readingNod, nodGoal, readingNodRate, nodSmoothing, nodRate, dt);
    const float base = readingNod + nodPitch;
    const float pitch = base + platform::Clamp01(lean) * (leanPitch - base) + vocalNod;
    const Quaternion bow = Quaternion::Euler(pitch, 0.64f * lean, 1.46f * lean);
    if (neck)
        neck->SetLocalRotation(neck->LocalRotation() *
                               Quaternion::Slerp(Quaternion::Identity(), bow, Ease(0, 1, readingIncline)));
}

void RuzuvodPlayer::PoseWashstand(platform::Transform* neck, float t, float s) {
    if (!washstand) return;
    const bool running = Busy() && !approach;
    switch (stage) {
        case Stage::Drain:
            if (WalkingAvatar* avatar = walk ? walk->Avatar() : nullptr) washstand->Stepping(avatar->Gait());
            washstand->Carry(t);
            break;
        case Stage::Refill:
            if (running) washstand->FillAtTap(t);
            break;
        case Stage::Wash:
            if (watching) {
                washstand->Show(samplePour, t);
            } else if (count >= 5 && Busy()) {
                if (elapsed < PourSeconds) washstand->Show(count, elapsed / PourSeconds);
                else if (duration > PourSeconds)
                    washstand->ReplaceCup(platform::Clamp01((elapsed - PourSeconds) / (duration - PourSeconds)));
                else washstand->ReplaceCup(0);
            } else {
                washstand->Show(count, t);
            }
            break;
        case Stage::Freshen:
            if (count == 0) {
                washstand->Rinse(t, true, 0);
            } else {
                washstand->Rinse(s / GroomSeconds, true, 1);
                DryHands(platform::Clamp01((s - GroomSeconds) / TowelSeconds), true);
            }
            break;
        case Stage::AfterDress:
        case Stage::Clean: washstand->Clean(approach ? 0 : elapsed); break;
        case Stage::Dry:
            if (count == 0) {
                washstand->Rub(t, false);
            } else {
                DryHands(platform::Clamp01(s / TowelSeconds), false);
                const float g = Ease(TowelSeconds, 6.78f, s);
                if (g > 0 && neck) neck->SetLocalRotation(neck->LocalRotation() * Quaternion::Euler(6.8f * g, 0.64f * g, 1.46f * g));
            }
            break;
        default: break;
    }
    if (watching && stage == Stage::Freshen)
        if (WalkingAvatar* avatar = walk ? walk->Avatar() : nullptr) washstand->BeforeRinse(tap.Get(), *avatar, s, count == 0);
}

float RuzuvodPlayer::HandsWet(float t, float s) const {
    const bool running = Busy() && !approach;
    switch (stage) {
        case Stage::Drain: return 0.72f - 0.19f * platform::Clamp01(t);
        case Stage::Freshen:
            return count == 0 ? 0.52f + 0.38f * Ease(0.17f, 0.30f, t)
                              : 0.86f * (1 - Ease(0.244f, 0.697f, (s - GroomSeconds) / TowelSeconds));
        case Stage::Refill: return running ? 0.24f * Ease(2.52f, 3.07f, elapsed) : 0;
        case Stage::Dry: return count == 0 ? 0.9f : 0.91f * (1 - Ease(0.354f, 0.639f, s / TowelSeconds));
        case Stage::AfterDress:
        case Stage::Clean: return running ? 0.89f * Ease(0.098f, 0.279f, t) * (1 - 0.66f * Ease(0.72f, 1.0f, t)) : 0;
        case Stage::Fringes:
        case Stage::Devezer: return count == 0 ? 0.3f * (1 - Ease(0, 7, timeHere)) : 0;
        default: return 0;
    }
}

void RuzuvodPlayer::DirectGaze(const platform::Transform& neck) {
    const bool running = Busy();
    const Stage st = stage;
    if ((st == Stage::Freshen || st == Stage::Dry || st == Stage::AfterDress || st == Stage::Clean) &&
        (running || watching)) {
        Attend(neck, (carryArm.IndexPad() + freeArm.IndexPad()) * 0.5f);
    } else if (washstand && ((st == Stage::Refill && running) || st == Stage::Wash)) {
        Attend(neck, washstand->FocusPoint());
    } else if (washstand && st == Stage::Drain && (running || watching)) {
        Attend(neck, washstand->LeavingPoint());
    } else if (WardrobeOpen() && bathroomRoute) {
        if (WalkingAvatar* avatar = walk ? walk->Avatar() : nullptr)
            Attend(neck, avatar->GetTransform().TransformPoint(avatar->Changing.focus));
    } else if (outfit && st == Stage::CheckClothes && running) {
        Attend(neck, outfit->LookAt());
    } else if (outfit && placing) {
        Attend(neck, outfit->Hem());
    } else if (st == Stage::Bathroom && running) {
        Attend(neck, doorFocus);
    } else if (st == Stage::Pack && running) {
        Attend(neck, carryArm.FingerPad());
    } else if (st == Stage::Fringes && running) {
        Attend(neck, (count % 2 == 0 ? freeArm : carryArm).FingerPad());
    } else if ((st == Stage::Door || st == Stage::Ready) && (running || watching || Nearby())) {
        Attend(neck, CaseMark);
    }
}

void RuzuvodPlayer::PoseTap(float t, float s) {
    if (!tap) return;
    const bool running = Busy() && !approach;
    if (watching && stage == Stage::Freshen) {
        if (washstand) washstand->TapWater(tap.Get(), s, count == 0);
    } else if (watching && stage == Stage::Drain) {
        tap->Faucet(EmptySeconds * t, 2.34956f, 3.55546f, 0.869f, false, true);
    } else if (!running) {
        tap->Hide();
    } else if (stage == Stage::Drain) {
        tap->Faucet(elapsed, 0.604f * duration, 0.914f * duration, 0.869f, false, true);
    } else if (stage == Stage::Freshen) {
        if (washstand) washstand->TapWater(tap.Get(), elapsed, count == 0);
    } else if (stage == Stage::Refill && washstand) {
        tap->Faucet(elapsed, 2.52f, 8.752f, washstand->Waterline(), true, true);
    } else if ((stage == Stage::AfterDress || stage == Stage::Clean) && washstand) {
        tap->Faucet(elapsed, 0.355f, 1.906f, washstand->WetHands(), false, true);
    } else {
        tap->Hide();
    }
}

// --- Small properties -------------------------------------------------------------------------------

float RuzuvodPlayer::ClothDelta() const {
    if (still || leftStill == platform::Time::FrameCount() || journal || washComplete || (actionHeld && !oneStep))
        return 0;
    return ActionDelta();
}

float RuzuvodPlayer::SinkSeconds() const {
    const int index = stage == Stage::Freshen ? count : count + 2;
    switch (index) {
        case 0: return 5.56f;
        case 1: return 10.2f;
        case 2: return 1.95f;
        default: return 7.188f;
    }
}

void RuzuvodPlayer::ClearRiseGuide() {
    riseGuide = false;
    riseTarget = -1;
    riseSheet = 0;
}

void RuzuvodPlayer::Attend(const platform::Transform& neck, Vector3 point) {
    face.neck = &neck;
    face.gaze = point;
    if (portrait) portrait->Attend(neck, point);
}

}  // namespace devezer
