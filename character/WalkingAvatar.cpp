// The walking body's construction, clothes and shoes, gestures, scripted moves and queries.
#include "character/WalkingAvatar.h"

#include <algorithm>
#include <cmath>

#include "character/ApartmentFloor.h"
#include "clothing/DerbyPair.h"
#include "clothing/Tailoring.h"
#include "platform/core/Errors.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneLoader.h"

namespace devezer {

using platform::Quaternion;
using platform::Transform;
using platform::Vector3;
using platform::Window;

namespace {
constexpr Vector3 right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1}, back{0, 0, -1};

// Where each side's two fringe corners sit on the waist garment (x mirrored by side).
constexpr Vector3 frontCorner{0.169f, -0.079f, 0.062f}, rearCorner{0.169f, 0.079f, 0.062f};
// The head turns about a point this far up its own axis; the collars seat it this much lower.
constexpr float neckPivotM = 0.069f, dayCollarM = 0.0068f, nightCollarM = 0.0107f;

Transform& Need(Transform* t, const std::string& what) {
    if (!t) throw platform::InvalidDataError("The walking body has no " + what);
    return *t;
}

platform::Renderer* RendererOf(Transform* t) { return t ? t->Owner().GetComponent<platform::Renderer>() : nullptr; }

// The first material of that name in the list, or none.
platform::Material* Named(const std::vector<platform::Material*>& list, std::string_view name) {
    for (platform::Material* m : list)
        if (m && m->GetName() == name) return m;
    return nullptr;
}

void SetMaterials(platform::Renderer* r, const std::vector<platform::Material*>& list) {
    if (r) r->SetSharedMaterials(list);
}

void SetMaterial(platform::Renderer* r, platform::Material* m) {
    if (r && m) r->SetSharedMaterial(m);
}

void Show(platform::SceneObject* o, bool shown) {
    if (o && o->ActiveSelf() != shown) o->SetActive(shown);
}

float P(float a, float b) { return platform::Pulse(a, b); }

std::function<void(platform::Renderer*)>& Tailor() {
    static std::function<void(platform::Renderer*)> outfit;
    return outfit;
}

void Dress(platform::Renderer* renderer) {
    if (renderer && Tailor()) Tailor()(renderer);
}

std::function<std::vector<platform::Material*>(bool)>& Hosier() {
    static std::function<std::vector<platform::Material*>(bool)> hosiery;
    return hosiery;
}

}  // namespace

void WalkingAvatar::SetTailor(std::function<void(platform::Renderer*)> outfit) { Tailor() = std::move(outfit); }

void WalkingAvatar::SetHosier(std::function<std::vector<platform::Material*>(bool day)> hosiery) {
    Hosier() = std::move(hosiery);
}

WalkingAvatar::Side::Side() = default;

WalkingAvatar::WalkingAvatar() {
    sides[0].sign = 1;
    sides[1].sign = -1;
}

WalkingAvatar::~WalkingAvatar() = default;

// --- Construction ----------------------------------------------------------------------------

platform::SceneObject* WalkingAvatar::Wardrobe(std::shared_ptr<platform::Model>& model) {
    if (!model) model = platform::Model::Load("WalkingOutfit");
    if (!model) return nullptr;
    Transform* wardrobe = model->Root().GetTransform().Find("Wardrobe");
    return wardrobe ? &wardrobe->Owner() : nullptr;
}

Transform* WalkingAvatar::Attach(Transform& source, const std::string& name, Transform& joint, Vector3 position) {
    Transform* part = source.Find(name);
    if (!part) throw platform::InvalidDataError("The walking outfit has no " + name);
    platform::SceneObject* clone = joint.GetScene().Instantiate(part->Owner(), &joint, false);
    clone->SetName(name);
    clone->GetTransform().SetLocalPosition(position);
    return &clone->GetTransform();
}

void WalkingAvatar::AddKippah(Transform& bedModel, std::shared_ptr<platform::Model>& outfit) {
    Transform* neck = bedModel.Find("RuzuvodRig/Spine/Neck");
    if (!neck || neck->Find("Kippah")) return;
    platform::SceneObject* wardrobe = Wardrobe(outfit);
    if (!wardrobe) throw platform::InvalidDataError("The walking outfit has no Wardrobe");
    Attach(wardrobe->GetTransform(), "Kippah", *neck, {});
}

void WalkingAvatar::Initialize(Transform& bedModel) {
    if (hips || failed) return;
    if (rhythm) strideSamples = std::move(*rhythm);
    else LoadRhythm();
    rhythm.reset();
    Transform& self = GetTransform();
    // Everything is made under this object; `hips` is set last, so a part found missing on the
    // way leaves nothing that SetOutfit or Animate would pose.
    platform::SceneObject* made = nullptr;
    try {
        Transform& rig = Need(bedModel.Find("RuzuvodRig"), "RuzuvodRig in the bed model");
        platform::SceneObject* wardrobeObject = Wardrobe(outfit);
        if (!wardrobeObject) throw platform::InvalidDataError("The walking outfit has no Wardrobe");
        Transform& wardrobe = wardrobeObject->GetTransform();

        made = GetScene().CreateObject("Hips", &self);
        Transform& pelvis = made->GetTransform();
        pelvis.SetLocalRotation(rig.LocalRotation());
        platform::SceneObject* torso =
            GetScene().Instantiate(Need(rig.Find("Spine"), "Spine in the bed rig").Owner(), &pelvis, false);
        torso->SetName("Spine");
        spine = &torso->GetTransform();
        head = &Need(spine->Find("Neck"), "Neck on the spine");
        neckRest = head->LocalPosition();
        if (!head->Find("Kippah")) Attach(wardrobe, "Kippah", *head, {});
        eyes = &Need(head->Find("OpenEyes"), "OpenEyes on the neck").Owner();
        lids = &Need(head->Find("ClosedEyes"), "ClosedEyes on the neck").Owner();
        nightshirt = &Need(spine->Find("Nightshirt"), "Nightshirt on the spine").Owner();
        dayShirt = &Attach(wardrobe, "DayShirt", *spine, {})->Owner();
        pajamas = &Attach(wardrobe, "PajamaWaist", pelvis, {})->Owner();
        waist = &Attach(wardrobe, "Waist", pelvis, {})->Owner();
        Tailoring::Shirt(dayShirt->GetTransform(), true);
        Dress(dayShirt->GetComponent<platform::Renderer>());
        Dress(waist->GetComponent<platform::Renderer>());

        // The day shirt shows the sleeper's own skin at its neck; the night's cloth dresses the
        // pyjama waist and, at night, the trousers.
        platform::Renderer* dayRenderer = dayShirt->GetComponent<platform::Renderer>();
        platform::Renderer* nightRenderer = nightshirt->GetComponent<platform::Renderer>();
        std::vector<platform::Material*> dayMats = dayRenderer ? dayRenderer->SharedMaterials() : std::vector<platform::Material*>{};
        const std::vector<platform::Material*> nightMats =
            nightRenderer ? nightRenderer->SharedMaterials() : std::vector<platform::Material*>{};
        platform::Material* skin = Named(nightMats, "Skin");
        for (platform::Material*& m : dayMats)
            if (skin && m && m->GetName() == "Skin") {
                m = skin;
                SetMaterials(dayRenderer, dayMats);
                break;
            }
        Tailoring::Tuck(*dayShirt, pelvis, *spine);
        platform::Material* cotton = Named(dayMats, "Cotton");
        platform::Material* trim = Named(dayMats, "EyeWhite");
        platform::Material* twilight = Named(nightMats, "Twilight");
        SetMaterial(pajamas->GetComponent<platform::Renderer>(), twilight);

        const std::vector<platform::Material*> nightSocks = Hosier() ? Hosier()(false) : std::vector<platform::Material*>{};
        const std::vector<platform::Material*> daySocks = Hosier() ? Hosier()(true) : std::vector<platform::Material*>{};
        Transform& rightArm = Need(spine->Find("RightArm"), "RightArm on the spine");
        for (std::size_t i = 0; i < sides.size(); ++i) {
            Side& side = sides[i];
            const float s = static_cast<float>(side.sign);
            const char* prefix = rightArm.LocalPosition().x * s > 0 ? "Right" : "Left";
            side.hand = ArmPose(*spine, prefix);
            side.arm = side.hand.upper;
            side.forearm = side.hand.fore;
            side.sleeve = RendererOf(side.arm->Find(std::string("Sleeve") + prefix));
            side.cuff = side.hand.cuff;
            if (side.sleeve) side.nightSleeve = side.sleeve->SharedMaterials();
            if (side.cuff) side.nightCuff = side.cuff->SharedMaterials();
            side.daySleeve = {cotton};
            side.dayCuff = side.nightCuff;
            for (platform::Material*& m : side.dayCuff) {
                if (!m) continue;
                const std::string& n = m->GetName();
                if (n == "Twilight") m = cotton;
                else if (n == "BlueVelvet" || n == "Lapis" || n == "Porcelain") m = trim;
            }

            side.thigh = Attach(wardrobe, "Thigh", pelvis, right * (Radius * s));
            side.shin = Attach(wardrobe, "Shin", *side.thigh, back * BoneLength);
            Dress(RendererOf(side.thigh));
            Dress(RendererOf(side.shin));
            side.ankle = &GetScene().CreateObject("Ankle", side.shin)->GetTransform();
            side.ankle->SetLocalPosition(back * BoneLength);
            // Both feet wear a sock of the same name; the left one is authored inside out.
            Transform* sock = Attach(wardrobe, i == 0 ? "Sock" : "SockInside", *side.ankle, {});
            sock->Owner().SetName("Sock");
            side.sock = &sock->Owner();
            side.knit = RendererOf(sock);
            if (side.knit) side.daySock = side.nightSock = side.knit->SharedMaterials();
            if (side.knit && !nightSocks.empty() && !daySocks.empty()) {
                // As many as the sock has slots: a slot past its parts would draw its last part again.
                const std::size_t slots = std::max<std::size_t>(1, side.knit->SharedMaterials().size());
                side.nightSock.assign(nightSocks.begin(), nightSocks.begin() + std::min(slots, nightSocks.size()));
                side.daySock.assign(daySocks.begin(), daySocks.begin() + std::min(slots, daySocks.size()));
            }
            side.cloth = RendererOf(side.thigh);
            side.dayTwill = side.cloth ? side.cloth->SharedMaterial() : nullptr;
            side.nightTwill = twilight ? twilight : side.dayTwill;
            SetMaterial(side.cloth, side.nightTwill);
            SetMaterials(side.knit, side.nightSock);
            side.shoe = &Attach(wardrobe, "Shoe", *side.ankle, {})->Owner();
            side.bow = &Attach(wardrobe, "Bow", *side.ankle, {})->Owner();
            side.loose = &Attach(wardrobe, "Loose", *side.ankle, {})->Owner();
            Transform& belt = waist->GetTransform();
            side.front = Attach(wardrobe, "Fringes", belt, {frontCorner.x * s, frontCorner.y, frontCorner.z});
            side.rear = Attach(wardrobe, "Fringes", belt, {rearCorner.x * s, rearCorner.y, rearCorner.z});
        }
        tailor = Tailoring::Fit(*spine, true);
    } catch (...) {
        failed = true;
        tailor.Reset();
        outfit.reset();
        if (made) GetScene().Destroy(made);
        spine = head = nullptr;
        eyes = lids = nightshirt = dayShirt = pajamas = waist = nullptr;
        sides = {};
        sides[0].sign = 1;
        sides[1].sign = -1;
        throw;
    }
    hips = &made->GetTransform();
    outfit.reset();
    previousPosition = self.Position();
    lastYaw = BodyYaw();
    SetOutfit(false, 0, false);
    Animate(0, 0);
}

float WalkingAvatar::BagClearance(Vector3 bar, platform::Quaternion frame, bool fitLeg) const {
    Tailoring* garments = tailor.Get();
    return garments ? garments->BagContact(bar, frame, fitLeg) : 0.0f;
}

Tailoring* WalkingAvatar::Garments() const { return tailor.Get(); }

float WalkingAvatar::BodyYaw() const { return GetTransform().EulerAngles().y; }

// --- Clothes and shoes -----------------------------------------------------------------------

void WalkingAvatar::SetOutfit(bool dressed, int shoeStep, bool packed) {
    if (!hips) return;
    nextShoe = shoeStep;
    if (!isDressed || *isDressed != dressed) ApplyClothes(dressed);
    ShowShoes(shoeStep);
    carrying = packed;
}

void WalkingAvatar::ApplyClothes(bool dressed) {
    isDressed = dressed;
    Show(nightshirt, !dressed);
    Show(pajamas, !dressed);
    Show(dayShirt, dressed);
    Show(waist, dressed);
    for (Side& side : sides) {
        SetMaterials(side.sleeve, dressed ? side.daySleeve : side.nightSleeve);
        SetMaterials(side.cuff, dressed ? side.dayCuff : side.nightCuff);
        const std::vector<platform::Material*>& socks = dressed ? side.daySock : side.nightSock;
        SetMaterials(side.knit, socks);
        platform::Material* twill = dressed ? side.dayTwill : side.nightTwill;
        SetMaterial(side.cloth, twill);
        // The shin's cloth is the same trouser leg as the thigh's.
        SetMaterial(RendererOf(side.shin), twill);
        if (side.hose && !socks.empty()) SetMaterial(side.hose, socks.front());
    }
}

void WalkingAvatar::SetBoots(DerbyPair* pair) {
    if (!hips || !pair || boots.Get() == pair) return;
    boots = pair;
    for (Side& side : sides) {
        if (!side.hose && side.shin) side.hose = pair->Socks(*side.shin);
        if (side.hose && !side.daySock.empty() && isDressed.value_or(false)) SetMaterial(side.hose, side.daySock.front());
    }
    ShowShoes(nextShoe);
}

DerbyPair* WalkingAvatar::Boots() const { return boots.Get(); }

bool WalkingAvatar::ShodNow(const Side& side) const {
    return boots.Get() && CompletedShoes() >= (side.sign > 0 ? 1 : 2);
}

void WalkingAvatar::ShowShoes(int shoeStep) {
    if (boots.Get()) {
        // The laced pair is drawn by itself; the sock stays on the foot inside it.
        for (Side& side : sides) {
            Show(side.sock, true);
            Show(side.shoe, false);
            Show(side.loose, false);
            Show(side.bow, false);
        }
        return;
    }
    for (Side& side : sides) {
        const bool rightFoot = side.sign > 0;
        const bool on = shoeStep >= (rightFoot ? 1 : 2);
        const bool tied = shoeStep >= (rightFoot ? 4 : 3);
        Show(side.sock, !on);
        Show(side.shoe, on);
        Show(side.loose, on && !tied);
        Show(side.bow, tied);
    }
}

// --- Gestures and scripted moves ---------------------------------------------------------------

void WalkingAvatar::Gesture(float progress, Pose pose, int order, bool leftFirst) {
    const bool shoes = pose == Pose::Shoes;
    const int shoeStep = shoes ? order : -1;
    shoeOrder = shoeStep;
    leftLead = leftFirst && shoeStep >= 0;
    if (shoeStep >= 0) workingShoe = leftFirst ? shoeStep ^ 1 : shoeStep;
    else if (shoes) workingShoe = nextShoe;
    gestureTime = platform::Clamp01(progress);
    const float b = platform::Smooth01(platform::Clamp01(std::sin(platform::Pi * gestureTime)));
    float c = 0, d = 0;
    if (shoes) {
        // With the laced pair he stays down between two shoe steps, resting in the crouch, and
        // the pair crouches as its step asks; the plain shoes by the gesture's arc.
        const bool laced = boots.Get() != nullptr;
        shoeAction = progress > 0 || (laced && order > 0);
        c = shoeAction ? (laced ? DerbyPair::Crouch(workingShoe, gestureTime) : b) : 0;
        shoeWeight = c;
        if (laced && order >= 0 && (gestureTime >= 0.5f ? order < 3 : order > 0)) d = 1 - c;
    } else {
        shoeAction = false;
        shoeWeight = 0;
    }
    shoeRest = d;
    raised = pose == Pose::Blessing ? b : 0;
    reach = pose == Pose::Reach ? b : 0;
    crouch = c + d * (0.782f + 0.006f * std::sin(1.73f * time));
}

void WalkingAvatar::Shoelaces(Side& side) {
    const int w = workingShoe;
    const int worker = w == 0 || w == 3 ? 1 : -1;
    const bool putting = w < 2;
    const float a = Window(0.36f, 0.61f, gestureTime);
    const float weight = platform::Smooth01(platform::Clamp01((crouch - 0.4f) / 0.6f));
    const Transform& body = GetTransform();
    const float sw = static_cast<float>(worker);
    if (side.sign == worker) {
        const Vector3 goal = body.TransformPoint({putting ? 0.156f * sw : (0.12f + 0.054f * a) * sw,
                                                  putting ? 0.135f : 0.124f + 0.065f * a, putting ? 0.081f : 0.128f});
        const Vector3 pole = body.TransformDirection({0.8f * sw, -0.45f, 0.66f});
        side.hand.Reach(goal, pole, body.Right() * sw, 0.356f, weight, putting ? 0.35f : 0.61f);
    } else {
        const float s = static_cast<float>(side.sign);
        const Vector3 goal = body.TransformPoint({0.158f * s, 0.31f, 0.302f});
        side.hand.Reach(goal, body.TransformDirection({s, 0, 0.1f}), body.Forward(), 0.328f, weight, 0.31f);
    }
}

Transform* WalkingAvatar::LiftCorner(bool rightSide, bool front, float weight, float distance, float drawn) {
    Side& side = sides[rightSide ? 0 : 1];
    Transform* corner = front ? side.front : side.rear;
    if (!corner) return nullptr;
    const float s = static_cast<float>(side.sign);
    const Vector3 dir = GetTransform().TransformDirection({0.846f * s, -0.254f, front ? 0.478f : -0.265f});
    const Quaternion turn = Quaternion::FromToRotation(-corner->Forward(), dir);
    corner->SetRotation(Quaternion::Slerp(Quaternion::Identity(), turn, weight) * corner->Rotation());
    return corner;
}

void WalkingAvatar::SettleNeck() {
    if (!head) return;
    const float collar = dayShirt && dayShirt->ActiveSelf() ? dayCollarM : nightCollarM;
    head->SetLocalPosition(neckRest + Vector3{0, -0.0048f, neckPivotM - collar} -
                           head->LocalRotation() * Vector3{0, 0, neckPivotM});
}

void WalkingAvatar::LowerClothes(float amount, Vector3 shift) {
    if (!hips) return;
    const Vector3 lowered = GetTransform().InverseTransformDirection(shift) + Vector3{0, -0.251f, -0.041f};
    hips->SetLocalPosition(hips->LocalPosition() + lowered * amount);
    for (Side& side : sides) BendKnee(side, hips->LocalPosition());
}

void WalkingAvatar::InheritArms(Transform& from) {
    for (const Side& side : sides) {
        if (!side.arm) continue;
        const Transform* bed = from.Find(side.arm->Owner().Name());
        if (!bed) continue;
        (side.sign > 0 ? rightElbowFrame : leftElbowFrame) = bed->LocalRotation();
    }
}

void WalkingAvatar::SitToStand(Vector3 origin, float s, float breath) {
    if (!hips) return;
    auto E = [](float a, float b, float q) { return Window(a, b, q); };
    auto Pulse = [&](float a, float b, float c, float d) { return P(E(a, b, s), E(c, d, s)); };
    const float g = E(0.677f, 0.972f, s);
    const float G = g * (1 + 0.46f * (1 - g));
    const float bn = Pulse(0.071f, 0.203f, 0.24f, 0.31f), bt = Pulse(0.229f, 0.354f, 0.429f, 0.537f);
    const float bB = Pulse(0.504f, 0.592f, 0.605f, 0.693f), bY = Pulse(0.804f, 0.911f, 0.923f, 0.999f);
    const float b1 = Pulse(0.487f, 0.674f, 0.706f, 0.931f), bW = Pulse(0.009f, 0.154f, 0.22f, 0.48f);
    const Transform& body = GetTransform();

    // Hips: the seat slides toward the bed's edge and turns, then rises to standing height.
    const float A = 23 * E(0.642f, 0.912f, s) + 8 * E(0.47f, 0.658f, s) - 31 * E(0.093f, 0.303f, s) -
                    43 * E(0.205f, 0.477f, s);
    const Quaternion hipRotation = Quaternion::AngleAxis(A, up) * Quaternion::Euler(-90, 0, 0);
    const Vector3 o = origin + Vector3{-0.172f * E(0.067f, 0.288f, s) - 0.264f * E(0.191f, 0.429f, s) -
                                           0.13f * E(0.349f, 0.571f, s) - 0.038f * E(0.507f, 0.664f, s),
                                       0.007f * bn + 0.011f * bt - 0.004f * bB,
                                       0.01f * E(0.53f, 0.641f, s) + 0.055f * E(0.355f, 0.538f, s) +
                                           0.044f * E(0.248f, 0.404f, s) + 0.048f * E(0.103f, 0.32f, s) -
                                           0.016f * E(0.03f, 0.166f, s)};
    const float h = E(0.591f, 0.877f, s), v = platform::Clamp01(G);
    const Vector3 b = body.Position();
    hips->SetPositionAndRotation({o.x + h * (b.x - o.x), o.y + v * (b.y + 0.8945f - o.y), o.z + h * (b.z - o.z)},
                                 hipRotation);

    // Spine and head.
    const float Y = A + 1.67f * bY + 2.1f * b1 - 11 * Pulse(0.036f, 0.242f, 0.292f, 0.524f);
    const float X = -90 + 35.6f * b1 + 5.2f * Pulse(0.385f, 0.501f, 0.532f, 0.629f) + 4.1f * bn -
                    4 * (1 - E(0.032f, 0.328f, s)) - 2.1f * bt - 1.36f * bY + 0.4f * std::sin(breath) * (1 - G);
    const float Z = 1.85f * bB + 3.65f * bn - 4.28f * bt - 1.61f * Pulse(0.57f, 0.724f, 0.724f, 0.929f);
    spine->SetRotation(Quaternion::AngleAxis(Y, up) * Quaternion::Euler(X, 0, Z));
    head->SetLocalRotation(Quaternion::Euler(10 + 6.4f * Pulse(0.289f, 0.481f, 0.503f, 0.684f) + 4.5f * bW - 6 * G -
                                                 17.7f * b1,
                                             -0.73f * Z, 3.6f * bB - 12.3f * bW));
    SettleNeck();

    const Quaternion bodyRotation = body.Rotation();
    for (Side& side : sides) {
        const bool left = side.sign < 0;
        const float sigma = static_cast<float>(side.sign);
        const float e = s - (left ? 0 : SecondSwing);
        const float d = e - (left ? 0 : SecondDrop);
        if (side.arm)
            side.arm->SetLocalRotation(Quaternion::Slerp(left ? leftElbowFrame : rightElbowFrame,
                                                         Quaternion::Euler(2, -6 * sigma, 0), E(0.027f, 0.859f, s)));
        // The legs swing off the bed, turned by T, and come down to plant beside the bed.
        const Quaternion T =
            Quaternion::AngleAxis((left ? -76.0f : -70.0f) * E(0.122f, 0.382f, e + (left ? 0 : 0.048f)), up);
        const Vector3 tau = T * forward;
        const Quaternion toesOut = bodyRotation * Yaw(4 * sigma);
        const Quaternion F = toesOut * Quaternion::Euler((left ? 10.0f : 7.0f) * (1 - E(FirstPlant, HeelDown, d)), 0, 0);
        // The home keeps the ball of the foot in place while the heel comes down.
        const Vector3 k{0, -0.075f, 0.133f};
        const Vector3 H = body.TransformPoint({Radius * sigma, 0, 0}) + toesOut * k - F * k;
        const float floor = ApartmentFloor::Sole(H, F, side.sign, false);
        const float Lmax = 0.8405f + 0.00108f * (1 - E(0.024f, 0.129f, s));
        const float Lf = 0.8405f + 0.00105f * (1 - E(0.024f, 0.129f, s)) - 0.066f * E(0.043f, 0.237f, e) -
                         0.032f * E(0.16f, 0.331f, e);
        const Vector3 t = side.thigh->Position();
        const float y0 = origin.y + 0.006f + 0.004f * E(0.139f, 0.241f, e) + 0.005f * E(0.183f, 0.261f, e);
        const float x0 = t.x + Lf * tau.x, z0 = t.z + Lf * tau.z;
        const float across = E(0.227f, 0.477f, d);
        Vector3 goal{x0 + across * (H.x - x0), y0 + E(0.258f, 0.497f, d) * (floor - y0), z0 + across * (H.z - z0)};
        if (left) goal.x += 0.022f * P(E(0.287f, 0.405f, d), E(0.429f, 0.497f, d));

        const Vector3 delta = goal - t;
        const Vector3 n = delta.Normalized();
        const float l = platform::Clamp(delta.Magnitude(), 0.01f, Lmax);
        auto across1 = [&](Vector3 v) { return Vector3::ProjectOnPlane(v, n).Normalized(); };
        const Vector3 kneeA = across1(tau + up);
        const Vector3 kneeB = across1(Quaternion::AngleAxis(2.84f * sigma, -n) * body.Forward());
        const Vector3 kappa = Vector3::Slerp(kneeA, kneeB, E(0.375f, 0.746f, e));
        const Vector3 x = Vector3::Cross(kappa, n).Normalized();
        const Vector3 K = t + n * (l / 2) + kappa * std::sqrt(std::max(0.177241f - l * l / 4, 1e-5f));
        const Vector3 foot = t + n * l;
        auto orient = [&](Vector3 dir) { return Quaternion::LookRotation(dir, Vector3::Cross(dir, x)); };
        side.thigh->SetRotation(orient(t - K));
        side.shin->SetRotation(orient(K - foot));
        side.ankle->SetRotation(Quaternion::Slerp(T * Quaternion::Euler(-142 + 7 * E(0.056f, 0.241f, e), 0, 7 * sigma),
                                                  F * Quaternion::Euler(-90, 0, 0), E(0.247f, 0.491f, d)));
    }
    if (s > 0.965f) PlantAfterCut();
}

// --- Queries ---------------------------------------------------------------------------------

void WalkingAvatar::Knees(std::array<Vector3, 8>& contact) const {
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const Side& side = sides[i];
        if (!side.thigh) continue;
        contact[4 * i] = side.thigh->Position();
        contact[4 * i + 1] = side.shin->Position();
        contact[4 * i + 2] = side.ankle->Position();
        contact[4 * i + 3] = side.ankle->TransformPoint({0, -0.139f, -0.046f});
    }
}

platform::SceneObject* WalkingAvatar::ChoiceCorner(bool rightSide, bool front) const {
    const Side& side = sides[rightSide ? 0 : 1];
    Transform* corner = front ? side.front : side.rear;
    return corner ? &corner->Owner() : nullptr;
}

float WalkingAvatar::LoadStep() const { return gait * std::sin(2 * Tau * cycle - 0.5f); }

}  // namespace devezer
