// The stage machine: the second half of every frame (clock, stage input, approach walk,
// action clock, cues, fades, mid-action switches, completion, walking flags), the start of an
// action (Interact, StartAction) and its end (Finish).
//
// Sections: the frame after dispatch; Interact; StartAction; Finish.
#include <algorithm>

#include "character/BedroomWalk.h"
#include "character/WalkingAvatar.h"
#include "choreography/Drape.h"
#include "choreography/OutfitShelf.h"
#include "clothing/Dressing.h"
#include "clothing/Linen.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/math/MathUtil.h"
#include "rendering/BathSuite.h"
#include "rendering/Timepieces.h"
#include "washing/VesselFinish.h"
#include "washing/WashingPose.h"

namespace devezer {

using Cue = RuzuvodAudio::Cue;

namespace {
constexpr float breathRate = 1.65f;      // breathing phase per second of action clock
constexpr float fadeOutRate = 2.35f;     // per second, the dark cover clearing
constexpr float onStandM = 0.011f;       // close enough to act without a walk
constexpr float approachMissM = 0.13f;   // an approach that ends farther cancels the action
constexpr float wideAspect = 1.3f;

bool IsStageCommand(Command cmd) { return cmd == Command::Use || cmd == Command::Left || cmd == Command::Right; }

// How many actions the stage takes before it advances.
int StepsOf(Stage stage) {
    switch (stage) {
        case Stage::BedWash:
        case Stage::Wash: return 6;
        case Stage::Freshen:
        case Stage::Dry: return 2;
        case Stage::Dress: return Dressing::Count;
        case Stage::Fringes:
        case Stage::Footwear: return 4;
        case Stage::Devezer: return static_cast<int>(RuzuvodPlayer::RuzuvodPages().size());
        default: return 1;
    }
}
}  // namespace

// --- The frame after dispatch -----------------------------------------------------------------

void RuzuvodPlayer::StageFrame(Command cmd) {
    const float dt = ActionDelta();
    if (!washAutoplay && clocks) clocks->Advance(dt);
    timeHere += dt;
    retry -= dt;
    breath += breathRate * dt;

    if (walk && walk->Enabled()) {
        walk->SetHoldingBasin(stage == Stage::Drain);
        walk->SetShowCarry(closeViews);
        walk->SetNotesMargin(showNotes && !cleanView && CameraAspect() > wideAspect);
    }
    if (journey && !(walk && walk->Guiding())) journey = false;

    ReadAhead();
    // The cover he changes under in bed is made ahead, a part a frame, while he checks the clothes.
    if (stage == Stage::CheckClothes && !bathroomRoute) Drape::SewAhead(coverSewn, CoverName);
    // Stage input.
    if (Reciting()) {
        UpdateRecitation(cmd);
    } else if (stage == Stage::ChoosePlace) {
        if (IsStageCommand(cmd)) {
            bathroomRoute = cmd == Command::Left;
            BuildIndex(bathroomRoute);  // the study book's index follows the route
            if (sounds) sounds->Play(Cue::Tap, 1);
            Finish();
        }
    } else if (stage != Stage::Ready && duration <= 0) {
        if (!InBed() && cmd == Command::Guide && !Anchored()) guideQueued = !guideQueued;
        if (!InBed() && guideQueued && !Anchored() && (!suite || suite->Ready())) {
            guideQueued = false;
            if (walk) {
                if (walk->Guiding()) {
                    walk->Stop();
                } else {
                    const Station& at = Target();
                    walk->Guide(at.stand, at.focus - at.stand);
                }
            }
            journey = walk && walk->Guiding();
        }
        if (IsStageCommand(cmd)) Interact(cmd);
    }

    // The end of the approach walk.
    if (duration > 0 && approach) {
        if (walk && walk->Guiding()) return;
        approach = false;
        if (Distance() > approachMissM) {
            duration = 0;
            washAutoplay = false;
            return;
        }
        StartAction();
    }

    // The action clock.
    const float before = elapsed;
    if (duration > 0 && !Reciting()) {
        if (wardrobeOpen) {
            AdvanceCloth(dt);
        } else {
            elapsed += dt;
        }
    }
    if (washAutoplay && stage == Stage::Rise) elapsed = std::min(elapsed, WashReleased);
    if (!actionHeld) SoundCues(before);

    const float p = Progress();
    if (duration > 0 && stage == Stage::Bathroom) {
        PassDoors(dt);
    } else if (placing) {
        fade = platform::Smooth01((p - 0.854f) / 0.133f);
    } else if (wardrobeOpen && duration > 0 && count == Dressing::Count - 1) {
        fade = manualCloth ? platform::Smooth01((p - 0.897f) / 0.099f) : platform::Smooth01((p - 0.65f) / 0.34f);
    } else {
        fade = std::max(0.0f, fade - fadeOutRate * dt);
    }

    // The mid-action switch, once per action at half way.
    if (duration > 0 && p >= 0.5f && !changed) {
        changed = true;
        WalkingAvatar* avatar = walk ? walk->Avatar() : nullptr;
        if (stage == Stage::Pack) {
            if (avatar) avatar->SetOutfit(true, 4, true);
        } else if (stage == Stage::Footwear) {
            if (shoes) shoes->SetActive(false);
            if (avatar) avatar->SetOutfit(true, count + 1, false);
        } else if (stage == Stage::Dress && count == Dressing::Count - 1) {
            if (avatar) avatar->SetOutfit(true, 0, false);
        }
    }

    // Completion.
    if (washAutoplay) {
        AdvanceWash();
    } else if (duration > 0 && !Reciting() && p >= 1) {
        Finish();
    }

    if (InBed()) return;

    // Walking flags and facing.
    const bool anchored = (duration > 0 && !approach) || Anchored();
    if (!walk) return;
    walk->SetLocked(anchored);
    const bool washing = stage == Stage::Freshen || stage == Stage::Refill || stage == Stage::AfterDress ||
                         stage == Stage::Clean;
    walk->SetInspectSink(stage == Stage::Wash || stage == Stage::Dry || stage == Stage::Netilah ||
                         (duration > 0 && !approach && washing));
    walk->SetInspectShoes(stage == Stage::Footwear);
    walk->SetShoeDetail(closeViews);
    walk->SetReading(anchored && Destination() == Place::Desk);
    if (anchored && !(stage == Stage::Bathroom && duration > 0 && !approach)) {
        const Station& at = Target();
        walk->Face(at.focus - at.stand, dt);
    }
}

// --- Interact -----------------------------------------------------------------------------------

void RuzuvodPlayer::Interact(Command cmd) {
    if (!Nearby()) {
        retry = RetryFar;
        if (sounds) sounds->Play(Cue::Retry, 1);
        return;
    }
    if ((stage == Stage::Dress || stage == Stage::AfterDress) && suite && !suite->Ready()) return;

    const bool sided = Sided();
    if (sided) {
        const Command expected = RightNext() ? Command::Right : Command::Left;
        if (cmd != expected) {
            retry = RetryHand;
            if (sounds) sounds->Play(Cue::Retry, 1);
            return;
        }
    }
    if (stage == Stage::Reflect && (cmd == Command::Use || cmd == Command::Left)) {
        elapsed = 0;
        retry = 0;
        onSide = cmd == Command::Left;
        changed = false;
        duration = sitSeconds + 0.275f;
    } else {
        if (!sided && cmd != Command::Use) return;
        elapsed = 0;
        retry = 0;
        changed = false;
        switch (stage) {
            case Stage::Wake: duration = 0.74f; break;
            case Stage::Reflect: duration = sitSeconds + 0.275f; break;
            case Stage::Thanks: duration = 2.25f; break;
            case Stage::BedCup: duration = CupSeconds; break;
            case Stage::BedWash: duration = PourSeconds; break;
            case Stage::Rise: duration = StandSeconds; break;
            case Stage::Drain: duration = EmptySeconds; break;
            case Stage::Freshen: duration = count == 1 ? FaceFinish : 5.56f; break;
            case Stage::Bathroom: duration = PassageDuration; break;
            case Stage::Refill: duration = 10.31f; break;
            // The sixth pour ends with the cup set down on the counter.
            case Stage::Wash: duration = count == 5 ? 3.72f : PourSeconds; break;
            case Stage::Dry: duration = count == 0 ? 1.95f : 7.188f; break;
            case Stage::Netilah: duration = 1.65f; break;
            case Stage::CheckClothes: duration = OutfitSeconds; break;
            case Stage::Dress: duration = wardrobeOpen ? Dressing::Duration(count) : LaySeconds; break;
            case Stage::AfterDress:
            case Stage::Clean: duration = 4.38f; break;
            case Stage::Fringes: duration = 4.46f; break;
            case Stage::Footwear: duration = count < 2 ? 2.52f : 6.32f; break;
            case Stage::Pack: duration = 3.17f; break;
            case Stage::Door: duration = ThresholdSeconds; break;
            default: duration = 1.1f; break;
        }
    }

    // Begin at once, or walk to the station first.
    const Station& at = Target();
    const platform::Vector3 look = at.focus - at.stand;
    if (InBed() || Anchored() || !walk) {
        StartAction();
    } else if (Distance() <= onStandM && walk->Aligned(look)) {
        StartAction();
    } else {
        walk->Guide(at.stand, look);
        approach = true;
    }
}

// --- StartAction ----------------------------------------------------------------------------------

void RuzuvodPlayer::StartAction() {
    guideQueued = false;
    if (!InBed() && walk) {
        walk->Stop();
        walk->SetLocked(true);
    }
    if (washAutoplay && (stage == Stage::BedCup || stage == Stage::Refill)) BeginWashTake();
    if (stage == Stage::Dress && !wardrobeOpen) {
        if (bathroomRoute) {
            placing = false;
            CoverUp();
            return;
        }
        placing = outfit != nullptr;
        if (!placing) CoverUp();
        return;
    }
    if (wardrobeOpen) ReadyCloth();
    if (stage == Stage::Bathroom) EnterPassage();
    if (stage == Stage::BedCup) {
        VesselFinish::PickUp(bedCup.Get());
        if (basin) basin->SetActive(false);
    } else if (stage == Stage::Refill) {
        VesselFinish::PickUp(sinkCup.Get());
    }
    if (!StartTurn()) BeginRecitation();
}

// --- Finish -------------------------------------------------------------------------------------

int RuzuvodPlayer::StepsIn(Stage stage) { return StepsOf(stage); }

Stage RuzuvodPlayer::StageAfter(Stage finished) const {
    // Changing under the cover follows checking the clothes straight away, in bed.
    if (finished == Stage::CheckClothes && !bathroomRoute) return Stage::Dress;
    return static_cast<Stage>(static_cast<int>(finished) + 1);
}

void RuzuvodPlayer::Finish() {
    if (actionHeld) {
        actionHeld = false;
        Freeze();
    }
    if (stage == Stage::Thanks && onSide) {
        if (!sittingAfter) {
            // Having risen over the side, the man leans back before he goes on.
            timeHere = 0;
            elapsed = 0;
            sittingAfter = true;
            changed = false;
            duration = sitSeconds * 1.18f;
            return;
        }
        onSide = sittingAfter = false;
    }
    if (placing) {
        CoverUp();
        return;
    }
    if (Turning()) {
        SettleTurn();
        changed = false;
        if (BeginRecitation()) return;
    }
    revealed = false;
    if (towel) towel->Hang(false);
    if (stage == Stage::BedCup) SayThanks(0);
    changed = false;
    timeHere = 0;
    elapsed = 0;
    duration = 0;

    if (++count < StepsOf(stage)) return;

    // The stage is done.
    if (wardrobeOpen) {
        pulling = guideClothing = manualCloth = false;
        EndChanging();
        wardrobeOpen = false;
    }
    count = 0;  // every stage begins at its first step

    switch (stage) {
        case Stage::CheckClothes:
            if (!bathroomRoute) {
                stage = StageAfter(stage);
                return;
            }
            if (suite) suite->SetDoors(true, false);
            break;
        case Stage::AfterDress:
        case Stage::Bathroom:
            if (suite) suite->SetDoors(false, false);
            break;
        case Stage::Rise:
            riseGuide = false;
            riseTarget = -1;
            riseSheet = 0;
            EndStanding();
            break;
        case Stage::Drain:
            if (washstand && basin) washstand->StoreBasin(basin->GetTransform());
            break;
        default: break;
    }
    if (stage == Stage::Drain || stage == Stage::Wash) {
        if (washstand) washstand->Hide();
        if (stage == Stage::Wash && sinkCup) sinkCup->SetActive(true);
    }
    stage = StageAfter(stage);
    if (stage == Stage::Ready && sounds) sounds->Play(Cue::Complete, 1);
}

}  // namespace devezer
