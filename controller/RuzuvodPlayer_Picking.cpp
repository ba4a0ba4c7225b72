// The objects bound for picking and glowing in each step, and the stale pick after the wash
// playback.
#include <string>

#include "character/BedroomWalk.h"
#include "character/WalkingAvatar.h"
#include "choreography/OutfitShelf.h"
#include "controller/ObjectGlow.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/core/Scene.h"
#include "washing/WashingPose.h"

namespace devezer {

void RuzuvodPlayer::BindObjects(ActiveObjects& marks) {
    platform::Scene& scene = GetScene();
    // An object's tree; an object found by name (a missing one binds nothing); a rig's two
    // hands, left 1 and right 2 when the step takes a side, else both 1.
    const auto Add = [&](platform::SceneObject* object, int id) { marks.Tree(object, id); };
    const auto Named = [&](const char* path, int id) { Add(scene.Find(path), id); };
    const auto Hands = [&](const WashingPose* rig, bool sided) {
        if (!rig) return;
        marks.Surface(rig->ChoiceHand(-1), 1);
        marks.Surface(rig->ChoiceHand(+1), sided ? 2 : 1);
    };
    switch (stage) {
        case Stage::Wake:
            if (!objectPicker) objectPicker = std::make_unique<BedsidePointer>(*this);
            objectPicker->Mark(marks);
            break;
        case Stage::BedCup:
            Add(bedCup.Get(), 1);
            break;
        case Stage::BedWash:
            Hands(bedside.get(), true);
            break;
        case Stage::Rise:
            if (bedside) Add(bedside->ChoiceBasin(), 1);
            break;
        case Stage::Drain:
            if (washstand) Add(washstand->ChoiceBasin(), 1);
            marks.Sink();
            break;
        case Stage::Freshen:
        case Stage::AfterDress:
        case Stage::Clean:
            marks.Sink();
            break;
        case Stage::Bathroom:
            Named("BathDoor", 1);
            Named("BathDoorRight", 1);
            break;
        case Stage::Refill:
            Add(sinkCup.Get(), 1);
            marks.Sink();
            break;
        case Stage::Wash:
            Hands(washstand.get(), true);
            break;
        case Stage::Dry:
            Hands(washstand.get(), false);
            if (count == 1) Named("Linen on the rail", 1);
            break;
        case Stage::CheckClothes:
            Named("Sliding panel", 1);
            break;
        case Stage::Dress:
            if (outfit && outfit->bundle) Add(&outfit->bundle->Owner(), 1);
            break;
        case Stage::Fringes:
            if (const WalkingAvatar* body = walk ? walk->Avatar() : nullptr)
                Add(body->ChoiceCorner(count % 2 == 0, count < 2), 1);
            break;
        case Stage::Footwear:
            Named("Laced shoes/DerbyLeft", 1);
            Named("Laced shoes/DerbyRight", 2);
            break;
        case Stage::Devezer:
        case Stage::Torah:
        case Stage::Learn:
            Named("SiddurPages", 1);
            Named("Reading desk pages", 1);
            break;
        case Stage::Pack:
            Add(bag.Get(), 1);
            break;
        case Stage::Door:
            Named("FrontMezuzah", 2);
            Named("FrontDoor", 1);
            break;
        default:
            break;
    }
}

void RuzuvodPlayer::InvalidateWashPick() {
    pressStop = 0;
    if (activeObjects) activeObjects->InvalidateView();
}

}  // namespace devezer
