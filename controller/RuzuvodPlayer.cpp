// The engine's hooks of the controller and its small state properties.
#include "controller/RuzuvodPlayer.h"

#include <cmath>

#include "character/BedroomWalk.h"
#include "clothing/GarmentStudio.h"
#include "choreography/Bedding.h"
#include "choreography/Drape.h"
#include "choreography/OutfitShelf.h"
#include "choreography/PrayerWrist.h"
#include "clothing/Bedclothes.h"
#include "clothing/SeatPadding.h"
#include "clothing/Linen.h"
#include "clothing/Tzitzit.h"
#include "content/MotionLessons.h"
#include "controller/ObjectGlow.h"
#include "interface/StudyPause.h"
#include "rendering/CameraPasses.h"
#include "platform/core/Application.h"
#include "platform/core/Time.h"
#include "platform/gui/Gui.h"
#include "platform/io/Device.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "character/Portrait.h"
#include "platform/render/Mesh.h"
#include "rendering/BathSuite.h"
#include "rendering/Timepieces.h"
#include "washing/WashChair.h"
#include "washing/WashingPose.h"
#include "washing/WashingWater.h"

namespace devezer {

using platform::Vector3;

// The fringe table is constant data, so these may be built in any order of initialisation.
const std::array<std::string, 4> RuzuvodPlayer::windingGroups = MotionLessons::Windings(&Tzitzit::Groups);
const std::array<std::string, 4> RuzuvodPlayer::windingCounts = MotionLessons::Windings(&Tzitzit::CountTurns);

RuzuvodPlayer::RuzuvodPlayer() = default;
RuzuvodPlayer::~RuzuvodPlayer() = default;

void RuzuvodPlayer::Awake() { Create(); }

void RuzuvodPlayer::Update() {
    if (failed) return;
    // The app's pause and focus as the platform reports them, noticed when they change.
    const bool focus = platform::Application::HasFocus(), paused = platform::Application::IsPaused();
    if (paused != wasPaused) OnApplicationPause(paused);
    if (focus != hadFocus) OnApplicationFocus(focus);
    wasPaused = paused;
    hadFocus = focus;
    if (insetsDue >= 0 && platform::Time::RealtimeSinceStartup() >= insetsDue) {
        insetsDue = -1;
        if (touchEnabled && focus) FullPhoneView();
    }
    InputFrame();
}

// After every update the choreography poses the character, the props and the camera.
void RuzuvodPlayer::LateUpdate() {
    if (failed) return;
    AfterFrame();
}

void RuzuvodPlayer::OnDisable() { Disable(); }

void RuzuvodPlayer::OnDestroy() { Destroy(); }

// --- Properties ------------------------------------------------------------------------------

float RuzuvodPlayer::Progress() const {
    if (duration <= 0) return 0;
    return platform::Clamp01(elapsed / duration);
}

float RuzuvodPlayer::PoseProgress() const { return watching ? samplePosition : Progress(); }

float RuzuvodPlayer::ActionDelta() const {
    if (commentaryHeld || watching || restoreAfterWatch) return 0;
    if (oneStep) return OneStepSeconds;
    const float dt = platform::Time::Delta();
    return slowActions && duration > 0 && !Reciting() && !approach ? dt * 0.5f : dt;
}

float RuzuvodPlayer::UnscaledStep() {
    const float capture = platform::Time::CaptureDelta();
    return capture > 0 ? capture : platform::Time::UnscaledDelta();
}

Place RuzuvodPlayer::Destination() const {
    switch (stage) {
        case Stage::Wake:
        case Stage::Reflect:
        case Stage::Thanks:
        case Stage::BedCup:
        case Stage::BedWash:
        case Stage::Rise: return Place::Bed;
        case Stage::Bathroom: return Place::Bathroom;
        case Stage::Dress: return bathroomRoute ? Place::ShowerRoom : Place::Bed;
        case Stage::CheckClothes:
        case Stage::Fringes:
        case Stage::Footwear: return Place::Wardrobe;
        case Stage::Devezer:
        case Stage::Torah:
        case Stage::Learn: return Place::Desk;
        case Stage::Pack: return Place::Bench;
        case Stage::Door:
        case Stage::Ready: return Place::Exit;
        default: return Place::Sink;
    }
}

const Station& RuzuvodPlayer::Target() const {
    if (stage == Stage::Drain) return EmptyPoint;
    return Stations[static_cast<std::size_t>(Destination())];
}

Vector3 RuzuvodPlayer::Position() const { return GetTransform().Position(); }

float RuzuvodPlayer::Distance() const {
    const Vector3 d = Position() - Target().stand;
    return std::sqrt(d.x * d.x + d.z * d.z);
}

bool RuzuvodPlayer::Nearby() const {
    if (InBed()) return true;
    if (Distance() >= 0.74f) return false;
    // The shower room lies behind the bathroom wall: near only once actually inside it.
    if (Target().stand.z > -0.95f) return true;
    return Position().z < -1.25f;
}

bool RuzuvodPlayer::Anchored() const {
    if (wardrobeOpen) return true;
    switch (stage) {
        case Stage::Wash:
        case Stage::Dry:
        case Stage::Netilah:
        case Stage::Asher:
        case Stage::Soul:
        case Stage::ChoosePlace:
        case Stage::Footwear:
        case Stage::Torah:
        case Stage::Learn:
        case Stage::Ready: return true;
        case Stage::Freshen:
        case Stage::Fringes:
        case Stage::Devezer: return count > 0;
        default: return false;
    }
}

bool RuzuvodPlayer::Sided() const {
    return stage == Stage::BedWash || stage == Stage::Wash || stage == Stage::Footwear || wardrobeOpen;
}

bool RuzuvodPlayer::PrivateAction() const {
    if (stage == Stage::Bathroom && duration > 0) return true;
    if (InBed()) return false;
    const Vector3 p = Position();
    return p.x < -2.5f && p.z < -1.09f;
}

bool RuzuvodPlayer::WashInputBlocked() const {
    if (watching || journal) return false;
    if (washAutoplay) return true;
    return duration > 0 && (stage == Stage::BedCup || stage == Stage::BedWash || stage == Stage::Refill ||
                            stage == Stage::Wash);
}

int RuzuvodPlayer::ObjectStop() const {
    if (!IsActiveAndEnabled()) return 0;
    if (choosingLanguage || showingWelcome || sourcePreview >= 0 || still || journal || options) return 0;
    if (fade > 0 || watchSources || (cleanView && !watching) || wardrobeOpen || approach || actionHeld) return 0;
    if (stage == Stage::Wake) return CanWatch() ? 1 : 0;
    if (watching || duration > 0 || washAutoplay || washComplete || !Nearby()) return 0;
    if ((walk && walk->Guiding()) || journey || Reciting() || PrivateAction()) return 0;
    if ((stage == Stage::Dress || stage == Stage::AfterDress) && suite && !suite->Ready()) return 0;
    const bool usable = (stage >= Stage::BedCup && stage <= Stage::Dry) ||
                        (stage >= Stage::CheckClothes && stage <= Stage::Door);
    return usable ? static_cast<int>(stage) * 32 + count + 2 : 0;
}

float RuzuvodPlayer::CameraAspect() const {
    if (view) return view->Aspect();
    const int w = platform::Device::ScreenWidth(), h = platform::Device::ScreenHeight();
    return h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
}

}  // namespace devezer
