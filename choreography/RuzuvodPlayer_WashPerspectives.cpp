// The origin of a wash take and its resolution by the player's choice after it.
#include "character/BedroomWalk.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/core/Scene.h"
#include "washing/VesselFinish.h"
#include "washing/WashingPose.h"
#include "washing/WashingWater.h"

namespace devezer {

void RuzuvodPlayer::BeginWashTake() {
    WashingPose* rig = InBed() ? bedside.get() : washstand.get();
    washOrigin = WashOrigin{stage, timeHere, breath, revealed, rig, tap};
    if (rig) rig->BeginPlaybackWater();
    if (stage > Stage::Rise) {
        tap = GetScene().CreateObject("Wash playback faucet")->AddComponent<WashingWater>();
        tap->Initialize(WashingWater::VesselWater(sinkCup.Get()));
    }
    InvalidateWashPick();
}

void RuzuvodPlayer::ResolveWash(Command choice) {
    const std::optional<WashOrigin> origin = washOrigin;
    washOrigin.reset();
    washNeedsPose = washAutoplay = washComplete = false;
    pending = Command::None;
    InvalidateWashPick();
    ReleaseTouch();
    if (!origin) return;

    if (tap != origin->tap) {
        if (tap) GetScene().Destroy(&tap->Owner());
        tap = origin->tap;
    }
    if (origin->rig) origin->rig->ResumeWater();

    if (choice == Command::WashContinue) {
        revealed = false;
        if (stage == Stage::Wash) Finish();
        return;
    }
    // Replay and try: back to where the take began, with no action and no step done.
    if (origin->rig) origin->rig->Hide();
    elapsed = duration = 0;
    approach = changed = false;
    stage = origin->task;
    count = 0;
    retry = 0;
    breath = origin->breath;
    timeHere = origin->time;
    revealed = origin->revealed;
    if (origin->rig) origin->rig->Dampen(0, breath);
    VesselFinish::ResetPickup(InBed() ? bedCup.Get() : sinkCup.Get(), InBed());
    if (InBed()) {
        if (basin) basin->SetActive(true);
    } else if (walk) {
        walk->SetInspectSink(false);
        walk->SetLocked(false);
    }
    if (choice == Command::WashReplay) {
        washAutoplay = true;
        Interact(Command::Use);
    }
}

void RuzuvodPlayer::ClearWashCamera() {
    if (!washCameraInUse) return;
    InvalidateWashPick();
    washCameraInUse = false;
}

}  // namespace devezer
