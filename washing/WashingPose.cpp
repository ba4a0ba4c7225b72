// The rig's construction, the set-up every pose shares, hiding and wetting the hands, the hand-over
// of the water's landings to the ripples, and the stack of practice water pauses.
#include "washing/WashingPose.h"

#include <cmath>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/scene/AssetHold.h"
#include "rendering/ApartmentShadows.h"
#include "washing/PoolMotion.h"
#include "washing/WaterSection.h"

namespace devezer {

using platform::Quaternion;
using platform::Vector3;
using platform::Vector4;

namespace {

constexpr Vector3 up{0, 1, 0};

int Disturbance() {
    // Looked up at the first call and kept, so no shader lookup happens during static
    // initialisation.
    static const int id = platform::Shader::PropertyToID("_Disturb");
    return id;
}
int Second() {
    static const int id = platform::Shader::PropertyToID("_Secondary");
    return id;
}

// The first of a renderer's materials named "wave", else its first one.
platform::Material* WaterOf(const std::vector<platform::Material*>& materials) {
    for (platform::Material* m : materials)
        if (m && m->GetName() == "wave") return m;
    return materials.empty() ? nullptr : materials[0];
}

}  // namespace

WashingPose::WashingPose(platform::Transform* spine_, platform::Transform* source, platform::Transform* chairBasin,
                         platform::Transform* carried, WashingParts* made) {
    // The chair's basin decides between the two rigs: with one this is the bedside washing and
    // carried is ignored, without one it is the washstand.
    seated = chairBasin != nullptr;
    if (!spine_) return;
    spine = spine_;
    arms = {ArmPose(*spine_, "Right"), ArmPose(*spine_, "Left")};
    for (std::size_t i = 0; i < 2; ++i) moisture[i] = std::make_unique<Moisture>(arms[i]);
    neck = spine_->Find("Neck");
    // From here on frame stays empty, which is what Begin tests. Hide and Dampen still work on the
    // arms.
    if (!source) return;  // the arms alone: no vessel to copy

    platform::Scene& scene = spine_->Owner().GetScene();
    // Parented beside the spine and not under it, so the rig does not tilt with the body; Begin
    // places it.
    frame = &scene.CreateObject("Hand washing", spine_->Parent())->GetTransform();
    cup = Prop(*source, true);
    if (seated)
        basin = Prop(*chairBasin, false);
    else if (carried)
        basin = Prop(*carried, false);

    std::vector<platform::Material*> materials;
    if (const auto* r = source->Owner().GetComponent<platform::Renderer>()) materials = r->SharedMaterials();
    // Only the washstand cup has towel corners. With prepared parts the sewn corners are just kept
    // here, and HangTowels attaches them at the first Begin that shows the cup.
    if (!seated && made) {
        // The corners' object now, the corners themselves before the cup first shows.
        if (platform::SceneObject* o = CupTowels::Fold(*cup, materials, cup->Position(), cup->Rotation())) {
            towelFold = &o->GetTransform();
            towelPaints = materials;
            towelsSewn = std::move(made->towels);
        }
    } else if (!seated) {
        hems = CupTowels::Place(*cup, materials, cup->Position(), cup->Rotation());
    }

    WashingWater* water = scene.CreateObject("Moving water", frame.Get())->AddComponent<WashingWater>();
    waterJet = water;
    stream = water->Initialize(WaterOf(materials));
    // Handed over before Prepare, which does nothing for fields that already exist. The other way
    // round, a second pair would be made and thrown away.
    if (made && made->waves) water->TakeWaves(std::move(made->waves));
    water->Waves().Prepare();  // the ripple fields are made with the rig, not at the first pour
    insideCup = &water->Section(false, made ? std::move(made->cupWater) : std::unique_ptr<WaterSection>{});
    // The cup's first child is the "Ceramic" object Prop made, which carries the mesh and its
    // rotation.
    insideCup->BindLining(cup->ChildCount() > 0 ? cup->GetChild(0) : nullptr);
    cupWater = Surface(stream, *insideCup);
    if (basin) {
        insideBasin = &water->Section(true, made ? std::move(made->basinWater) : std::unique_ptr<WaterSection>{});
        basinWater = Surface(stream, *insideBasin);
    }
    surface = cupWater->Owner().GetComponent<platform::MeshRenderer>();
    if (basinWater) pool = basinWater->Owner().GetComponent<platform::MeshRenderer>();
    Hide();
}

WashingParts::WashingParts() = default;
WashingParts::~WashingParts() = default;

// Makes one part for each call, so a caller can spread the work over several frames. Starting
// empty, four calls return true (towels, cup section, basin section, waves) and the fifth returns
// false.
bool WashingParts::MakeNext() {
    if (!towels) {
        towels = CupTowels::Sew();
    } else if (!cupWater) {
        cupWater = std::make_unique<WaterSection>(false);
    } else if (!basinWater) {
        basinWater = std::make_unique<WaterSection>(true);
    } else if (!waves) {
        waves = std::make_unique<PoolMotion>();
        waves->Prepare();
    } else {
        return false;
    }
    return true;
}

WashingPose::~WashingPose() {
    // The vessel copies, the water levels and every moving water, paused ones included, are
    // children of frame and go with it.
    if (platform::Transform* f = frame.Get()) f->Owner().GetScene().Destroy(&f->Owner());
}

// Copies a vessel as a root with a "Ceramic" child, offset so that the mesh's bounds centre lies
// on the root's origin. Poses can then turn and place the root as if it were the vessel's centre.
// Mesh and materials are shared with the source, not duplicated.
platform::Transform* WashingPose::Prop(const platform::Transform& source, bool isCup) {
    platform::Scene& scene = frame->Owner().GetScene();
    platform::SceneObject* root = scene.CreateObject(source.Owner().Name(), frame.Get());
    platform::SceneObject* ceramic = scene.CreateObject("Ceramic", &root->GetTransform());
    const auto* filter = source.Owner().GetComponent<platform::MeshFilter>();
    const auto* renderer = source.Owner().GetComponent<platform::MeshRenderer>();
    platform::Mesh* mesh = filter ? filter->GetMesh() : nullptr;
    auto* shape = ceramic->AddComponent<platform::MeshFilter>();
    shape->SetMesh(mesh);
    auto* shown = ceramic->AddComponent<platform::MeshRenderer>();
    if (renderer) shown->SetSharedMaterials(renderer->SharedMaterials());
    // The copy throws the scene vessel's silhouette (when the apartment's are installed yet;
    // copies made before are given theirs by the install).
    ApartmentShadows::Carry(shape);
    // The copy keeps what the vessel draws with alive as long as the vessel does.
    if (const auto* held = source.Owner().GetComponent<platform::AssetHold>()) {
        auto* hold = ceramic->AddComponent<platform::AssetHold>();
        for (const auto& asset : held->Held()) hold->Hold(asset);
    }
    // The cup copy gets a fixed upright turn whatever the scene cup's rotation is; a basin keeps
    // the one it has.
    const Quaternion rotation = isCup ? Quaternion::Euler(-90, 0, 0) : source.Rotation();
    const Vector3 scale = source.LossyScale();
    const Vector3 centre = mesh ? mesh->GetBounds().center : Vector3{};
    ceramic->GetTransform().SetLocalScale(scale);
    // Cancels the scaled and rotated centre. With scale 2, centre (0, 0, 0.1) and the cup's -90
    // degrees about x, the centre would land at (0, 0.2, 0), so the child moves to (0, -0.2, 0).
    ceramic->GetTransform().SetLocalPositionAndRotation(-(rotation * Vector3::Scale(scale, centre)), rotation);
    return &root->GetTransform();
}

platform::Transform* WashingPose::Surface(platform::Material* material, WaterSection& section) {
    platform::SceneObject* level = frame->Owner().GetScene().CreateObject("Water level", frame.Get());
    level->AddComponent<platform::MeshFilter>()->SetMesh(&section.GetMesh());
    auto* r = level->AddComponent<platform::MeshRenderer>();
    r->SetSharedMaterial(material);
    r->SetShadowCasting(platform::ShadowCastingMode::Off);
    return &level->GetTransform();
}

Quaternion WashingPose::Facing(const platform::Transform& spine) {
    // The body faces against the spine's up axis, flattened to the floor: an up of (0, 0.6, -0.8)
    // gives (0, 0, 0.8), a yaw of 0. The spine must lean, as one exactly upright leaves no
    // direction.
    const Vector3 d = -spine.Up();
    return Quaternion::LookRotation({d.x, 0, d.z}, up);
}

void WashingPose::HangTowels() {
    platform::Transform* folded = towelFold.Get();
    // Cleared before anything else, so the corners are hung at most once.
    towelFold = nullptr;
    if (!folded) return;
    hems = CupTowels::Hang(folded->Owner(), towelPaints, std::move(towelsSewn));
    towelPaints.clear();
    // At rest, as the rig leaves the corners whenever the cup is hidden.
    if (hems) hems->Swap(CupTowels::Swing{});
}

void WashingPose::Begin(bool carrying, bool holdJet) {
    if (!frame) return;
    // Only when the cup is about to show; while the basin is carried the cup stays hidden and the
    // corners can wait.
    if (!carrying) HangTowels();
    // The bedside rig has a fixed turn; at the washstand the rig follows the spine.
    frame->SetPositionAndRotation(spine->Position(), seated ? Turn : Facing(*spine));
    frame->Owner().SetActive(true);
    cup->Owner().SetActive(!carrying);
    if (basin) basin->Owner().SetActive(carrying || seated);
    // Begin only ever switches water levels off; it never switches one on.
    if (carrying)
        cupWater->Owner().SetActive(false);
    else if (!seated && basinWater)
        basinWater->Owner().SetActive(false);
    if (!holdJet && waterJet) waterJet->Hide();
}

void WashingPose::Hide() {
    if (frame) frame->Owner().SetActive(false);
    // The wrists are reset even without a rig, so no washing pose lingers in the arms.
    for (const ArmPose& arm : arms)
        if (arm.wrist) arm.wrist->SetLocalRotation(Quaternion::Identity());
}

void WashingPose::Dampen(float wet, float time) {
    for (const auto& m : moisture)
        if (m) m->Set(wet, -0.01f, time);
}

// 5.5 cm above the basin's bounds centre, because Prop puts the root's origin there.
Vector3 WashingPose::LeavingPoint() const { return basin ? basin->Position() + up * 0.055f : Vector3{}; }

void WashingPose::Rings(platform::MeshRenderer* where, float clock, Vector3 origin, float age, float energy,
                        const WashingWater::Landing& other) {
    if (!where || !waterJet) return;
    // The other landing is given in the rig's frame, while origin is already in world space; the
    // ripples take both in world x and z.
    const Vector3 o2 = frame->TransformPoint(other.point);
    const Vector4 a{origin.x, origin.z, age, energy}, b{o2.x, o2.z, other.age, other.energy};
    rings.SetVector(Disturbance(), a);
    rings.SetVector(Second(), b);
    // The renderer alone picks the vessel: the basin's water brings the basin's section and ripple
    // constants, any other the cup's.
    const bool bowl = where == pool.Get();
    const WaterSection* section = bowl ? insideBasin : insideCup;
    const float radius = section ? section->WetRadius() : 0;
    // Set adds the ripple field to the same block as the two disturbances, so it has to come
    // before the block goes to the renderer.
    waterJet->Waves().Set(rings, where->GetTransform().Position(), clock, radius, a, b, bowl, where);
    where->SetPropertyBlock(rings);
}

// --- Practice water pauses -----------------------------------------------------------------------

bool WashingPose::HoldWater(int pour, float t) {
    // True means this pour and moment are already posed and no water time is owed.
    if (pour == activePour && std::fabs(t - poseTime) < 5e-7f && Delta == 0) return true;
    if (pause && !pause->running) {
        bool fresh = true;
        if (pause->jet) {
            // Small forward moves let the practice water run on; the rest start it fresh. For a
            // pour of 0 or more, a move of 0.04 gives 0.0588, within 0.091, and becomes Delta. A
            // move of 0.07 gives 0.1029 and starts fresh, as do a step back and a change of pour.
            // For a negative pour the longest move is about 0.017.
            const float d = (pour < 0 ? 5.27f : 1.47f) * (t - poseTime);
            if (d > 0 && d <= 0.091f && pour == activePour) {
                Delta = d;
                fresh = false;
            }
        } else {
            SeparateWater();
        }
        if (fresh) {
            lastFrame = -100;
            if (hems) hems->Swap(CupTowels::Swing{});
            Delta = 0;
        }
    }
    // Set only now, because SeparateWater above saves the old pour and time for ResumeWater.
    activePour = pour;
    poseTime = t;
    return false;
}

void WashingPose::PauseWater() {
    auto next = std::make_unique<WaterPause>();
    // Pauses nest: each owns the one it interrupted, and ResumeWater ends the innermost first.
    next->outer = std::move(pause);
    pause = std::move(next);
}

void WashingPose::BeginPlaybackWater() {
    PauseWater();
    pause->running = true;
    // Playback separates the water at once instead of at the next HoldWater. The values below are
    // reset afterwards, as SeparateWater has to save them first.
    SeparateWater();
    activePour = -2;
    velocity = tiltRate = tiltState = Vector3{};
}

void WashingPose::SeparateWater() {
    if (!pause || !waterJet || !frame) return;
    WaterPause& p = *pause;
    p.jet = waterJet;
    p.point = lastPoint;
    p.speed = velocity;
    p.lean = tiltState;
    p.rate = tiltRate;
    p.position = poseTime;
    p.pour = activePour;
    // Swap puts the corners at rest and hands back their swing, which is kept for the return.
    if (hems) p.cloth = hems->Swap(CupTowels::Swing{});
    // The interrupted water is only switched off, so it keeps its state until ResumeWater; a
    // second one takes its place under the same frame.
    waterJet->Owner().SetActive(false);
    auto* practice =
        frame->Owner().GetScene().CreateObject("Water during practice", frame.Get())->AddComponent<WashingWater>();
    practice->Initialize(stream);
    UseJet(*practice);
    lastFrame = -100;
}

// The sections belong to the moving water, so a change of water must also redirect the section
// pointers, the cup's lining and the meshes of the level objects. The level objects themselves
// stay.
void WashingPose::UseJet(WashingWater& current) {
    waterJet = &current;
    insideCup = &current.Section(false);
    insideCup->BindLining(cup->ChildCount() > 0 ? cup->GetChild(0) : nullptr);
    cupWater->Owner().GetComponent<platform::MeshFilter>()->SetMesh(&insideCup->GetMesh());
    if (basinWater) {
        insideBasin = &current.Section(true);
        basinWater->Owner().GetComponent<platform::MeshFilter>()->SetMesh(&insideBasin->GetMesh());
    }
}

void WashingPose::ResumeWater() {
    if (!pause) return;
    std::unique_ptr<WaterPause> done = std::move(pause);
    // The outer pause moves back into place before any early return, so the stack is right even
    // when no practice water was made.
    pause = std::move(done->outer);
    WashingWater* saved = done->jet.Get();
    if (!saved) return;
    // The practice water is destroyed, and the saved one must never be mistaken for it.
    if (WashingWater* practice = waterJet.Get(); practice && practice != saved) {
        practice->Owner().SetActive(false);
        practice->Owner().GetScene().Destroy(&practice->Owner());
    }
    UseJet(*saved);
    saved->Owner().SetActive(true);
    lastPoint = done->point;
    velocity = done->speed;
    tiltState = done->lean;
    tiltRate = done->rate;
    // The current frame, not the -100 of a fresh start: the restored water carries on from here.
    lastFrame = platform::Time::FrameCount();
    if (hems) hems->Swap(done->cloth);
    activePour = done->pour;
    poseTime = done->position;
}

}  // namespace devezer
