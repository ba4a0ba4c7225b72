#pragma once
// The standing character's procedural body, on the scene object "Walking character" that the
// walk controller makes when the man gets out of bed. `Initialize` builds its bone chain from the
// bed model's rig (the spine is cloned with its arms, hands, head and nightshirt; hips, legs and
// ankles are made) and dresses it from the wardrobe model "WalkingOutfit". From then on nothing
// is keyed: once a frame, after the updates, one caller hands it the body's speed and the time
// step (`Animate`), and the feet, hips, spine, head, arms, hands, fringes and clothes are posed
// in code. The walk controller steers it through `Goal`, `HasGoal`, `Heading` and `Steering`.
//
// Frames: the made "Hips" take the bed rig's local rotation, so the hips and the spine have x
// across the body (+x the character's right), -y toward the chest and z up. Every leg bone's
// local +z points up the leg toward its parent joint (the shin 0.421 m down the thigh, the ankle
// 0.421 m down the shin). The ankle's world rotation is the body's rotation times the foot
// rotation times the hips' local rotation. Metres, degrees, seconds; shape weights 0..100.
//
// Sides: index 0 is the right (sign +1), index 1 the left (sign -1). Shoe steps count the
// completed steps of the shoe routine: 0 none, 1 right shoe on, 2 left on, 3 left tied, 4 right
// tied. Everything Initialize clones or makes lives under the component's object and dies with
// it. Main thread only.
//
// Sources: WalkingAvatar.cpp (construction, clothes, gestures, scripted moves, queries),
// WalkingAvatar_Steps.cpp (the step machine, feet and legs), WalkingAvatar_Animate.cpp (the
// per-frame animation, bearing, arm swing and the stride rhythm table).
#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "character/ArmPose.h"
#include "clothing/Dressing.h"
#include "platform/core/Object.h"
#include "platform/core/Component.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

namespace platform {
class Material;
class Model;
class Renderer;
class SceneObject;
class Transform;
}  // namespace platform

namespace devezer {

class DerbyPair;
class RuzuvodAudio;
class Tailoring;

class WalkingAvatar : public platform::Component {
public:
    static constexpr float Radius = 0.095f;       // hip joint and foot pad off the centre line
    static constexpr float BoneLength = 0.421f;   // thigh and shin
    static constexpr float AnkleHeight = 0.075f;  // ankle joint above a flat sole
    static constexpr float Tau = 6.2831854820251465f;
    static constexpr float FirstPlant = 0.497f;   // rise progress: the left foot starts to settle
    static constexpr float HeelDown = 0.561f;     // ... and its heel is down
    static constexpr float SecondSwing = 0.085f;  // the right leg lags the left in the rise
    static constexpr float SecondDrop = 0.017f;   // ... and its drop and plant a little more
    static constexpr float SecondPlant = FirstPlant + SecondSwing + SecondDrop;
    static constexpr int RhythmCount = 96;        // stride rhythm samples per gait cycle
    static constexpr int Components = 8;          // accent channels of the stride rhythm

    enum class Pose { Reach = 0, Shoes = 1, Blessing = 2 };

    // One leg, foot and arm of the body, with their clothes.
    class Side {
    public:
        Side();
        float pitch = 0;      // foot pitch, heel up positive
        float clearance = 0;  // lift above the support this frame
        float age = 0;        // seconds since the foot landed
        float landAngle = 0;  // pitch at landing, decaying to 0
        float forward = 0, momentum = 0;  // damped forward swing of the arm and its velocity
        float effort = 0;                 // damped gait seen by the arm
        float tension = 0;                // resting-hand bend
        float follow = 0;                 // lagging copy of forward
        int sign = 1;
        platform::Transform *arm = nullptr, *forearm = nullptr;
        platform::Transform *thigh = nullptr, *shin = nullptr, *ankle = nullptr;
        platform::Transform *front = nullptr, *rear = nullptr;  // fringe corners
        ArmPose hand;
        float footYaw = 0;                   // world yaw of the foot
        float phase = 0;                     // this leg's gait phase 0..1
        platform::Quaternion footRotation;   // relative to the body
        platform::Vector3 plant{};           // world point under the ankle (y 0)
        platform::Vector3 ankleTarget{};     // ankle goal in the body's frame
        platform::Vector3 groundNormal{0, 1, 0};
        platform::Vector2 fringe{}, fringeVelocity{};
        platform::SceneObject *sock = nullptr, *shoe = nullptr, *bow = nullptr, *loose = nullptr;
        platform::Renderer *sleeve = nullptr, *cuff = nullptr, *knit = nullptr, *hose = nullptr,
                           *cloth = nullptr;
        platform::Material *nightTwill = nullptr, *dayTwill = nullptr;
        std::vector<platform::Material*> nightSleeve, nightCuff, daySleeve, dayCuff, nightSock, daySock;
    };

    WalkingAvatar();
    ~WalkingAvatar() override;

    // --- Construction -------------------------------------------------------------------------
    // Builds the body once from the bed model (the object holding "RuzuvodRig"); does nothing
    // when it is built. A missing rig bone or wardrobe part throws InvalidDataError naming it and
    // leaves nothing half built; a body that failed once stays unbuilt without a second error.
    void Initialize(platform::Transform& bedModel);
    bool Built() const { return hips != nullptr; }
    // The wardrobe's parts: the child "Wardrobe" of the model "WalkingOutfit", loaded into
    // `model` unless it already holds it; none when the model or the child is missing. `model`
    // keeps the model loaded for as long as the parts are read.
    static platform::SceneObject* Wardrobe(std::shared_ptr<platform::Model>& model);
    // Clones the child `name` of `source` under `joint` (its local placement kept), names the
    // clone `name` and moves it to the local `position`.
    static platform::Transform* Attach(platform::Transform& source, const std::string& name, platform::Transform& joint,
                                       platform::Vector3 position);
    // Puts the wardrobe's skullcap on the bed model's neck unless it already wears one; the
    // outfit it loads for that stays in `outfit` (see Wardrobe).
    static void AddKippah(platform::Transform& bedModel, std::shared_ptr<platform::Model>& outfit);
    // Who re-dresses the walking body's clothes with the apartment's cloth when it is built: the
    // shirt, the waist and the trouser legs (the interiors' Outfit; none by default).
    static void SetTailor(std::function<void(platform::Renderer*)> outfit);
    // Who gives the socks their knit by day (true) or by night (empty: the sock keeps its own).
    static void SetHosier(std::function<std::vector<platform::Material*>(bool day)> hosiery);
    // The outfit model given before Initialize, so that building the body reads no file; loaded
    // there when none was given, and released once the body is built.
    std::shared_ptr<platform::Model> outfit;
    // The stride rhythm table read ahead by ReadRhythmFile, so that building the body reads no
    // file; read there when none was given.
    std::optional<std::optional<std::vector<float>>> rhythm;

    // --- Clothes and shoes --------------------------------------------------------------------
    // Night or day clothes (switched only when `dressed` changes), the shoe objects for
    // `shoeStep` (0..4), and whether the bag is carried. Nothing before Initialize.
    virtual void SetOutfit(bool dressed, int shoeStep, bool packed);
    bool Dressed() const { return isDressed.value_or(false); }
    int ShoeStep() const { return nextShoe; }
    // The towel bag is carried at the side.
    bool Carrying() const { return carrying; }
    // Attaches the laced shoe pair (none: the plain shoes stay); each leg then gets a ribbed sock
    // up the calf, and from then on the pair poses the shoe steps and follows the feet.
    void SetBoots(DerbyPair* pair);
    DerbyPair* Boots() const;

    // --- Scripted moves, driven by progress after the updates ----------------------------------
    // Copies the bed rig's upper-arm rotations, the rise's starting arms.
    void InheritArms(platform::Transform& from);
    // The rise from sitting in bed (hips' world seat point `origin`) to standing, at progress s
    // 0..1; breath in radians. Past 0.965 the feet are planted where the walk begins.
    void SitToStand(platform::Vector3 origin, float s, float breath);
    // Re-seats the head on the neck after its rotation was set.
    void SettleNeck();
    // Lowers the hips toward a chair seat by `amount` 0..1, moved by the world offset `shift`.
    void LowerClothes(float amount, platform::Vector3 shift);
    void Gesture(float progress) { Gesture(progress, Pose::Reach, -1, false); }
    // Sets the gesture that Animate applies; call every frame before Animate (progress 0 when no
    // gesture runs). `order` is the shoe step of a Shoes gesture, -1 otherwise.
    void Gesture(float progress, Pose pose, int order, bool leftFirst);
    // Turns a fringe corner by `weight` and returns it.
    platform::Transform* LiftCorner(bool right, bool front, float weight, float distance, float drawn);
    // The hands while a shoe is put on and tied without the laced pair.
    void Shoelaces(Side& side);

    // --- Queries --------------------------------------------------------------------------------
    // World thigh joint, knee, ankle and toe point of side 0 then side 1 (8 points).
    void Knees(std::array<platform::Vector3, 8>& contact) const;
    platform::SceneObject* ChoiceCorner(bool right, bool front) const;
    // How far the carried bag's bar presses into the left trouser leg; 0 without fitted garments.
    float BagClearance(platform::Vector3 bar, platform::Quaternion frame, bool fitLeg) const;
    // The fitted sleeves and trouser legs, made with the body (none before).
    Tailoring* Garments() const;
    float StepWeight() const { return gait; }
    float LoadStep() const;
    platform::Vector3 BagMotion() const { return satchelSwing; }
    int CompletedShoes() const { return shoeOrder >= 0 ? shoeOrder : nextShoe; }
    const Side& GetSide(int index) const { return sides[static_cast<std::size_t>(index)]; }

    // --- Properties written by the walk controller and the posing -------------------------------
    platform::Vector3 Goal{};  // the next waypoint while guided (world)
    bool HasGoal = false;
    float Heading = 0;         // the yaw the body is steered toward
    bool Steering = false;     // turning toward Heading; landing yaws never overshoot it
    bool Unoccupied = true;    // hands and body are free
    platform::Vector3 LookToward{};  // world point to look at (zero: none)
    RuzuvodAudio* Steps = nullptr;   // receives the footfalls (not owned)
    float LowerToRack = 0;           // 0..1 reach of the right foot toward the basin rack
    Dressing::ChangePose Changing{};  // the pose while changing behind the screen
    // No foot is in its swing.
    bool Grounded() const { return !steppingNow; }

    // --- Steps, feet and floor -------------------------------------------------------------------
    static float Blend(float a, float b, float v);
    static platform::Quaternion Yaw(float degrees);
    static platform::Vector3 Pad(int sign) { return {Radius * static_cast<float>(sign), 0, 0}; }
    static platform::Vector3 Level(platform::Vector3 p) { return {p.x, 0, p.z}; }
    // A foot at rest at its home for a body at `position` with yaw `yaw`.
    static void Anchor(Side& foot, platform::Vector3 position, float yaw);
    // How far a foot is from its home: metres, each degree of yaw error counting 2.2 mm.
    static float Separation(const Side& foot, platform::Vector3 point, float yaw);
    void Plant(float yaw);
    // After a jump of the body: forgets its motion and plants both feet where it stands.
    void PlantAfterCut();
    void BeginStep(int foot, bool initial, float weight);
    // The highest forward body speed (m/s) the planted foot allows until the swing foot lands;
    // `forward` is the normalised walking direction.
    float AvailableStride(platform::Vector3 forward) const;
    // A swing foot's desired point moved sideways to clear the planted foot.
    static platform::Vector3 Beside(const Side& foot, const Side& fixedFoot, platform::Vector3 desired, float angle,
                                    float weight);
    // The share of its yaw change a swing foot has made at swing progress t.
    static float SwingTurn(float t);
    // The step machine, once a frame: body speed (m/s), travel since the last frame in the
    // body's frame, yaw, yaw change (wrapped), time step, and whether the body jumped.
    void Footfalls(float speed, platform::Vector3 travel, float yaw, float change, float dt, bool warp);
    void PlaceFoot(Side& side, float yaw, float dt);
    void BendKnee(Side& side, platform::Vector3 pelvis);

    // --- Per-frame animation ---------------------------------------------------------------------
    // One frame: speed in m/s, deltaTime limited to 0..0.1 s. Nothing before Initialize.
    void Animate(float speed, float deltaTime);
    void Bearing(float dt, float yaw, float breath);
    void ArmCarriage(Side& side, float phase, float swing, float lift, float breath, float dt);
    // Reads the stride rhythm table "Character/Stride"; a missing or invalid one leaves the
    // accents off without an error.
    void LoadRhythm();
    // The table LoadRhythm reads: none when the file is missing or invalid.
    static std::optional<std::vector<float>> ReadRhythmFile();
    // Reads a stride rhythm table from bytes: the 768 samples when it passes every test, none
    // otherwise.
    static std::optional<std::vector<float>> ReadRhythm(std::span<const std::uint8_t> bytes);
    void SampleRhythm(float dt, bool warp);

    // --- State, for the posing and the tests ------------------------------------------------------
    float Gait() const { return gait; }
    float Cycle() const { return cycle; }
    float Crouch() const { return crouch; }
    float Time() const { return time; }
    bool FeetReady() const { return feetReady; }
    bool SteppingNow() const { return steppingNow; }
    int ActiveFoot() const { return activeFoot; }
    float SwingProgress() const { return u; }
    platform::Vector3 Landing() const { return landing; }
    const std::array<float, Components>& Accents() const { return accents; }
    bool HasRhythm() const { return strideSamples.has_value(); }
    platform::Transform* HipsBone() const { return hips; }
    platform::Transform* SpineBone() const { return spine; }
    platform::Transform* HeadBone() const { return head; }
    platform::SceneObject* DayShirt() const { return dayShirt; }
    platform::SceneObject* Nightshirt() const { return nightshirt; }

private:
    void ApplyClothes(bool dressed);
    void ShowShoes(int shoeStep);
    float BodyYaw() const;

    bool feetReady = false;
    bool steppingNow = false;
    float u = 0;
    float ankleYaw = 0;
    float leaveAngle = 0;
    float duration = 0;
    float arcHeight = 0;
    platform::Vector3 takeoff{};
    platform::Vector3 velocityPlan{};
    platform::Vector3 landing{};
    float landingYaw = 0;
    int activeFoot = 0;
    platform::Quaternion rightElbowFrame, leftElbowFrame;
    float loose = 0;
    float sink = 0;
    float balance = 0;
    float inclination = 0;
    float shoulderTurn = 0;
    float scan = 0;
    float nod = 0;
    float scanVelocity = 0, nodVelocity = 0;
    float walkingLead = 0;
    float swayAtRest = 0;
    std::array<float, Components> accents{};
    std::optional<std::vector<float>> strideSamples;
    float strideWeight = 0;
    bool shoeAction = false;
    float shoeRest = 0;
    float shoeWeight = 0;
    platform::Transform *hips = nullptr, *spine = nullptr, *head = nullptr;
    bool carrying = false;
    platform::Vector3 neckRest{};
    platform::SceneObject *eyes = nullptr, *lids = nullptr;
    platform::SceneObject *nightshirt = nullptr, *dayShirt = nullptr, *pajamas = nullptr, *waist = nullptr;
    platform::Handle<Tailoring> tailor;
    std::array<Side, 2> sides;
    float time = 0;
    float cycle = 0.25f;
    float gait = 0;
    float pivot = 0;
    float reach = 0;
    float crouch = 0;
    float raised = 0;
    float lean = 0;
    float turn = 0;
    float lastYaw = 0;
    float gestureTime = 0;
    float nextBlink = 2.87f;
    float previousSpeed = 0;
    float acceleration = 0;
    int nextShoe = 0;
    int workingShoe = 0;
    int shoeOrder = -1;
    bool leftLead = false;
    platform::Vector3 previousPosition{};
    platform::Vector3 satchelSwing{}, satchelVelocity{};
    std::optional<bool> isDressed;
    bool failed = false;  // Initialize met missing parts once
    platform::Handle<DerbyPair> boots;
    // A shoe is on this foot now (the laced pair's count of completed steps).
    bool ShodNow(const Side& side) const;
};

}  // namespace devezer
