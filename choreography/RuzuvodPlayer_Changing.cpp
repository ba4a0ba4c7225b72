// Changing clothes: under the large cover in bed (the lying body back under a sheet whose bump
// follows his hands), or behind the screen in the shower room, where only the start and the end
// belong here.
#include <cmath>
#include <vector>

#include "character/BedroomWalk.h"
#include "character/WalkingAvatar.h"
#include "choreography/Drape.h"
#include "choreography/OutfitShelf.h"
#include "choreography/PrayerWrist.h"
#include "clothing/Bedclothes.h"
#include "clothing/Dressing.h"
#include "clothing/SeatPadding.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Renderer.h"
#include "rendering/BathSuite.h"

namespace devezer {

using platform::Quaternion;
using platform::Vector3;

namespace {
// Where the man stands behind the screen of the shower room.
constexpr float screenX = -4.99f, screenZ = -1.58f;
constexpr const char* armNames[] = {"Right", "Left"};
constexpr float blinkPeriod = 6.2f, blinkOpen = 5.96f;

void ShowStandingArms(const platform::Transform* spine, bool shown) {
    if (!spine) return;
    for (const char* side : armNames)
        if (platform::Transform* arm = spine->Find(std::string(side) + "Arm")) arm->Owner().SetActive(shown);
}

void SetShown(const platform::Transform* t, bool shown) {
    if (t) t->Owner().SetActive(shown);
}
}  // namespace

void RuzuvodPlayer::CoverUp() {
    placing = false;
    wardrobeOpen = true;
    BeginChanging();
    elapsed = 0;
    duration = 0;
    if (sounds) sounds->Play(RuzuvodAudio::Cue::Cloth, 1);
}

void RuzuvodPlayer::BeginChanging() {
    if (outfit) outfit->Stow(bathroomRoute);
    fade = 1;
    WalkingAvatar* avatar = walk ? walk->Avatar() : nullptr;
    if (bathroomRoute) {
        if (suite) {
            suite->SetDoors(false, false);
            suite->Privacy(true);
        }
        const Vector3 at = GetTransform().Position();
        GetTransform().SetPosition({screenX, at.y, screenZ});
        ShowStandingArms(standingSpine.Get(), false);
        if (avatar) {
            const Station& place = Target();
            const Vector3 look = BedroomWalk::Flat(place.focus - place.stand);
            if (look.SqrMagnitude() > 0) avatar->GetTransform().SetRotation(Quaternion::LookRotation(look));
            avatar->PlantAfterCut();
        }
        return;
    }
    if (walk) walk->SetEnabled(false);
    if (avatar) avatar->Owner().SetActive(false);
    if (model) model->Owner().SetActive(true);
    if (duvet) duvet->SetActive(false);
    if (topThrow) topThrow->SetActive(false);
    SetShown(covers.Get(), false);
    SetShown(right.Get(), false);
    SetShown(left.Get(), false);
    std::vector<platform::Material*> materials;
    if (covers)
        for (platform::MeshRenderer* r : covers->Owner().GetComponentsInChildren<platform::MeshRenderer>(true))
            if (r->Owner().Name() == "FittedDuvet") {
                materials = r->SharedMaterials();
                break;
            }
    const Vector3 origin = model ? model->Position() : GetTransform().Position();
    quilt = std::make_unique<Drape>(GetScene(), CoverName, origin, materials, std::move(coverSewn));
    if (pillow) pillow->Press(0, true, -1);
    if (mattress) mattress->Rest(origin, 0);
    AnimateBlanket(0);
}

void RuzuvodPlayer::EndChanging() {
    if (bathroomRoute) {
        if (suite) {
            suite->Privacy(false);
            suite->SetDoors(true, false);
        }
        ShowStandingArms(standingSpine.Get(), true);
        return;
    }
    if (pillow) pillow->Press(1, false, -1);
    if (mattress) mattress->Release();
    quilt.reset();
    if (model) model->Owner().SetActive(false);
    SetShown(covers.Get(), true);
    if (WalkingAvatar* avatar = walk ? walk->Avatar() : nullptr) avatar->Owner().SetActive(true);
    if (walk) walk->SetEnabled(true);
}

void RuzuvodPlayer::AnimateBlanket(float progress) {
    const float A = std::sin(platform::Pi * progress), B = std::sin(breath);
    const int step = std::clamp(count, 0, Dressing::Count - 1);
    const bool bothHands = count == 6 || count == 10;
    const float s = bothHands ? 1 - 2 * Ease(0.496f, 0.9f, progress) : (Dressing::IsRight(step) ? 1.0f : -1.0f);
    if (spine) spine->SetLocalRotation(Quaternion::Euler(3.8f * A - 65.8f + 0.33f * B, 0, 3 * A * s - 2));
    if (head) head->SetLocalRotation(Quaternion::Euler(5.4f * A + 27.3f + 0.68f * B, 0, 8 * A * s + 8));
    SettleHead(0.61f - 0.27f * A);
    const Vector3 M = model ? model->Position() : Vector3{};
    if (head) Attend(*head, M + Vector3{0.121f * s, 0.34f, count >= 4 && count <= 9 ? 0.274f : 0.94f});
    const bool open = std::fmod(breath, blinkPeriod) < blinkOpen;
    if (awakeEyes && sleepingEyes && awakeEyes->ActiveSelf() != open) {
        awakeEyes->SetActive(open);
        sleepingEyes->SetActive(!open);
    }
    if (quilt) quilt->Simulate(count, progress, breath, ActionDelta());
    Vector3 aim = M + Vector3{0.014f, 0.22f, -0.838f};
    if (CameraAspect() < 1.4f) aim.z += 0.116f;
    PlaceCamera(M + Vector3{-1.051f, 0.822f, 0.469f}, aim, std::max(35.0f, VerticalFor(59)));
}

}  // namespace devezer
