// Creation step by step, teardown and disabling.
//
// Sections: the creation steps (data); creating; the look-ups creation makes; teardown and
// disabling.
#include <algorithm>
#include <exception>

#include "character/BedroomWalk.h"
#include "character/CameraRoom.h"
#include "character/Portrait.h"
#include "character/WalkingAvatar.h"
#include "choreography/Bedding.h"
#include "choreography/Drape.h"
#include "choreography/OutfitShelf.h"
#include "choreography/PrayerWrist.h"
#include "clothing/Bedclothes.h"
#include "clothing/SeatPadding.h"
#include "clothing/Dressing.h"
#include "clothing/FabricDepth.h"
#include "clothing/Linen.h"
#include "clothing/Tailoring.h"
#include "content/OpenSiddur.h"
#include "controller/ObjectGlow.h"
#include "clothing/GarmentStudio.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/scene/SceneLoader.h"
#include "rendering/BathSuite.h"
#include "rendering/BedroomFinish.h"
#include "rendering/CameraPasses.h"
#include "rendering/Daylight.h"
#include "rendering/LightAndCloth.h"
#include "rendering/MirrorFinish.h"
#include "rendering/RoomLight.h"
#include "rendering/Timepieces.h"
#include "washing/VesselFinish.h"
#include "washing/WashChair.h"
#include "washing/WashingPose.h"
#include "washing/WashingWater.h"

namespace devezer {

using platform::Vector3;

namespace {
// Offsets of the first bed shot from the rig model's position.
constexpr Vector3 firstEye{-1.159f, 0.98f, 0.74f};
constexpr Vector3 firstAim{0.133f, 0.218f, -0.209f};
}  // namespace

// --- The creation steps ------------------------------------------------------------------------
// The fixed order of creation. Each row names its step; `nullptr` marks a step whose part of
// the game is not built yet.

std::span<const RuzuvodPlayer::CreationStep> RuzuvodPlayer::CreationSteps() {
    using P = RuzuvodPlayer;
    static constexpr CreationStep steps[] = {
        {"walk", [](P& p) { p.walk = p.Owner().GetComponent<BedroomWalk>(); }},
        {"touch", [](P& p) { p.SetTouch(true); }},
        // The man lies in bed, shown by the rig model; walking starts when he has stood up.
        {"walking off",
         [](P& p) {
             if (p.walk) p.walk->SetEnabled(false);
         }},
        {"view",
         [](P& p) {
             if (p.walk && p.walk->view) p.view = p.walk->view->Owner().GetComponent<platform::Camera>();
         }},
        {"sounds", [](P& p) { p.sounds = p.Owner().AddComponent<RuzuvodAudio>(); }},
        {"prayers",
         [](P& p) {
             p.LoadSiddur();
             p.LoadCommentary();
             p.CreateVoice();
         }},
        {"lessons",
         [](P& p) {
             GarmentSteps steps;
             for (int i = 0; i < Dressing::Count; ++i) {
                 steps.actions.emplace_back(Dressing::Action(i));
                 steps.hints.emplace_back(Dressing::Hint(i));
             }
             p.LoadLessons(p.bathroomRoute, std::move(steps));
         }},
        {"language choice", [](P& p) { p.BeginLanguageChoice(); }},
        {"preferences", [](P& p) { p.LoadPreferences(); }},
        {"wash view", [](P& p) { p.washView = p.closeViews ? WashView::Cinematic : WashView::ThirdPerson; }},
        {"bathroom suite", [](P& p) { p.suite = BathSuite::Install(p.GetScene()); }},
        {"daylight",
         [](P& p) {
             p.pipelineFound = platform::RenderSettings::Pipeline();
             p.lens = Daylight::DressScene(p.GetScene(), p.view.Get(), p.daylight);
         }},
        {"exposure and anti-aliasing",
         [](P& p) {
             if (p.view) p.film = RuzuvodLens::Fit(*p.view);
         }},
        {"water jet pass",
         [](P& p) {
             if (!p.view) return;
             p.farInterface = std::make_unique<WaterExit>(*p.view);
             p.farInterface->Jet = [] { return WashingWater::HasJet(); };
         }},
        {"picture settings", [](P& p) { p.SetUpPicture(); }},
        {"skin light pass",
         [](P& p) {
             if (p.view) p.skinLight = std::make_unique<SkinLight>(*p.view);
         }},
        {"finishes",
         [](P& p) {
             VesselFinish::Install(p.bedCup.Get(), p.basin.Get(), p.sinkCup.Get());
             BedroomFinish::Install(p.GetScene());
         }},
        {"clothes shelf",
         [](P& p) {
             if (platform::SceneObject* shelf = p.GetScene().Find("Revu furnishings/Haberdashery"))
                 p.outfit = std::make_unique<OutfitShelf>(shelf->GetTransform());
         }},
        {"clocks, prayer book and towel",
         [](P& p) {
             p.clocks = std::make_unique<Timepieces>(p.GetScene());
             p.printed = OpenSiddur::Fit(p.GetScene());
             p.towel = std::make_unique<Linen>(p.GetScene());
             // The garments take the morning's cloth step, still while the scene is held.
             Tailoring::SetClock([&p] { return p.ClothDelta(); });
             if (platform::Transform* shirt = p.model ? p.model->Find("RuzuvodRig/Spine/Nightshirt") : nullptr)
                 Tailoring::Shirt(*shirt, false);
         }},
        {"skullcap",
         [](P& p) {
             // The outfit read for the skullcap is kept for the walking body, with the walk's
             // other files, so that standing up reads none.
             std::shared_ptr<platform::Model> outfit;
             if (p.model) WalkingAvatar::AddKippah(*p.model, outfit);
             if (p.walk) p.walk->Prepare(std::move(outfit));
         }},
        {"rig", [](P& p) { p.FindRig(); }},
        {"first camera points", [](P& p) { p.PlaceFirstShot(); }},
        {"arm poses",
         [](P& p) {
             p.nearArm = ArmPose(*p.spine, "Right");
             p.farArm = ArmPose(*p.spine, "Left");
         }},
        {"nightshirt and bedding", [](P& p) { p.FitBedding(); }},
        {"portrait", [](P& p) { p.portrait = std::make_unique<Portrait>(*p.spine); }},
        {"voice",
         [](P& p) {
             p.LoadPerformance();
             p.LoadVoiceLanguages();
         }},
        {"materials and mirror",
         [](P& p) {
             LightAndCloth::Install(p.GetScene(), p.spine.Get());
             WalkingAvatar::SetTailor(&LightAndCloth::Outfit);
             WalkingAvatar::SetHosier([](bool day) {
                 // Kept by the installed interiors; without them the socks keep their own knit.
                 std::vector<std::unique_ptr<platform::Material>> orphans;
                 std::vector<platform::Material*> knit = LightAndCloth::Hosiery(day, orphans);
                 const bool whole = orphans.empty() && !knit.empty() &&
                                    std::find(knit.begin(), knit.end(), nullptr) == knit.end();
                 return whole ? knit : std::vector<platform::Material*>{};
             });
             MirrorFinish::Install(p.view.Get());
         }},
        {"praying wrists",
         [](P& p) {
             p.nearWrist = std::make_unique<PrayerWrist>(p.nearArm);
             p.farWrist = std::make_unique<PrayerWrist>(p.farArm);
         }},
        {"hands and garments",
         [](P& p) {
             p.portrait->FitHands(*p.spine);
             p.garments = Tailoring::Fit(*p.spine, false);
         }},
        {"bedside rig",
         [](P& p) {
             platform::Transform& cup = p.Required(p.bedCup, "bedCup").GetTransform();
             platform::Transform& basin = p.Required(p.basin, "basin").GetTransform();
             p.bedside = std::make_unique<WashingPose>(p.spine.Get(), &cup, &basin, nullptr);
             p.chair = std::make_unique<WashChair>(*p.spine, cup, basin);
         }},
        // The room light also reads the follow camera's field of the apartment; without it the
        // camera keeps out of the walls by its sphere casts alone.
        {"room light and fabric shadows",
         [](P& p) {
             p.roomLight = RoomLight::Install(p.GetScene());
             if (FabricDepth::Install(p.Owner()) && p.model) FabricDepth::Dress(*p.model);
         }},
        {"shelf panel",
         [](P& p) {
             if (p.outfit) p.outfit->ClosePanel();
         }},
        {"towel bag", [](P& p) { p.PrepareBag(); }},
        {"shoes", nullptr},
        {"tap",
         [](P& p) {
             p.tap = p.GetScene().CreateObject("Faucet stream")->AddComponent<WashingWater>();
             p.tap->Initialize(WashingWater::VesselWater(p.bedCup.Get()));
         }},
        {"first pose",
         [](P& p) {
             p.Pose(0);
             p.RestOnQuilt(0, -1);
         }},
        {"object picking", [](P& p) { p.activeObjects = std::make_unique<ActiveObjects>(p); }},
    };
    return steps;
}

// --- Creating ----------------------------------------------------------------------------------

void RuzuvodPlayer::Create() {
    for (const CreationStep& step : CreationSteps()) {
        if (!step.run) continue;
        try {
            step.run(*this);
        } catch (const std::exception& e) {
            // Switched off before anything can run it: a disabled component takes part in no
            // phase.
            failed = true;
            failure = e.what();
            SetEnabled(false);
            Destroy();
            throw;
        }
        created.push_back(step.name);
    }
    // The meshes creation copied or put others in place of are drawn and read no more.
    platform::SceneLoader::DiscardUnshownMeshes(GetScene());
    // So are the pictures of the materials they replaced.
    platform::SceneLoader::UnloadUnshownTextures(GetScene());
}

// --- The look-ups creation makes -----------------------------------------------------------------

platform::SceneObject& RuzuvodPlayer::Required(const platform::Handle<platform::SceneObject>& reference,
                                               const char* name) const {
    if (!reference)
        throw platform::InvalidDataError(std::string("The scene reference ") + name + " is not set");
    return *reference;
}

platform::Transform& RuzuvodPlayer::RigChild(const platform::Transform& parent, const char* name) {
    platform::Transform* child = parent.Find(name);
    if (!child)
        throw platform::InvalidDataError("The rig has no \"" + std::string(name) + "\" under \"" +
                                         parent.Owner().Name() + "\"");
    return *child;
}

void RuzuvodPlayer::FindRig() {
    if (!model) throw platform::InvalidDataError("The scene reference model is not set");
    rig = &RigChild(*model, "RuzuvodRig");
    spine = &RigChild(*rig, "Spine");
    head = &RigChild(*spine, "Neck");
    neckRest = head->LocalPosition();
    covers = &RigChild(*rig, "FootHem");
    awakeEyes = &RigChild(*head, "OpenEyes").Owner();
    sleepingEyes = &RigChild(*head, "ClosedEyes").Owner();
    right = &RigChild(*spine, "RightArm");
    left = &RigChild(*spine, "LeftArm");
}

void RuzuvodPlayer::PlaceFirstShot() {
    const Vector3 m = model->Position();
    initialPosition = m + firstEye;
    initialTarget = m + firstAim;
}

// --- Teardown and disabling ----------------------------------------------------------------------

void RuzuvodPlayer::Destroy() {
    SetTouch(false);
    pictureBefore.Restore(pipeline);
    pipeline = nullptr;
    if (skinLight) skinLight->Dispose();
    skinLight.reset();
    if (farInterface) farInterface->Dispose();
    farInterface.reset();
    if (pipelineFound) platform::RenderSettings::Pipeline() = *pipelineFound;  // the daylight's share
    pipelineFound.reset();
    activeObjects.reset();
    objectPicker.reset();
    if (studio) studio->Dispose();
    studio.reset();
    portrait.reset();
    towel.reset();
    towelWeave.reset();
    towelBand.reset();
    // What the destruction list leaves to the scene is released here as well, so that a
    // controller destroyed on its own, or one whose creation failed, leaves nothing behind.
    quilt.reset();
    folded.reset();
    nearWrist.reset();
    farWrist.reset();
    quiltLight.reset();
    nightCover.reset();
    mattress.reset();
    pillow.reset();
    paddedCover.reset();
    knittedThrow.reset();
    washstand.reset();
    bedside.reset();
    chair.reset();
    clocks.reset();
    outfit.reset();
    if (vowels) vowels->Dispose();
    vowels.reset();
    platform::Scene& scene = GetScene();
    if (tap) scene.Destroy(&tap->Owner());
    if (suite) scene.Destroy(&suite->Owner());
    if (printed) scene.Destroy(&printed->Owner());
    printed.Reset();
    if (garments) scene.Destroy(&garments->Owner());
    if (FabricDepth* shadows = FabricDepth::Current(); shadows && &shadows->Owner() == &Owner()) scene.Destroy(shadows);
    garments.Reset();
    Tailoring::SetClock(nullptr);
    Tailoring::ReleaseShirts();
    WalkingAvatar::SetTailor(nullptr);
    WalkingAvatar::SetHosier(nullptr);
    if (!Owner().PendingDestroy()) {
        if (sounds) scene.Destroy(sounds.Get());
        if (voice) scene.Destroy(voice.Get());
        if (pronunciation) scene.Destroy(pronunciation.Get());
    }
    tap.Reset();
    suite.Reset();
    sounds.Reset();
    // The lighting, the furnishing and window materials and the furnishings placed at creation.
    if (roomLight) scene.Destroy(&roomLight->Owner());
    if (LightAndCloth* interiors = LightAndCloth::Current()) scene.Destroy(&interiors->Owner());
    if (platform::SceneObject* furnishings = scene.Find(BedroomFinish::ObjectName)) scene.Destroy(furnishings);
    for (const platform::Handle<platform::SceneObject>& made : daylight)
        if (made) scene.Destroy(made.Get());
    daylight.clear();
    lens = nullptr;
    roomLight.Reset();
    CameraRoom::SetCurrent(nullptr);
    voice.Reset();
    pronunciation.Reset();
}

// The washing camera is left; the next stage shot places the camera.
void RuzuvodPlayer::Disable() {
    ReleaseStill();
    ClearWashCamera();
}

}  // namespace devezer
