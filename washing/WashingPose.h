#pragma once
// The washing rig of one place: seated at the bedside (its own copies of the cup and of the basin
// standing on the chair) or standing at the washstand (a copy of the sink cup and, while he
// carries it, of the basin). The rig owns the scene object "Hand washing" that holds the vessel
// copies, the water surfaces and the rig's water "Moving water"; it refers to the character's
// spine, neck and both arms, and poses all of them as closed-form functions of a stage's
// normalised time, so that any moment can be shown again exactly.
//
// The rig frame is the transform of "Hand washing": placed at the spine's world position each
// frame, turned to Turn (seated) or to Facing(spine) (standing); x toward the right hand, y up,
// z forward. Every cup and basin position below is in the rig frame unless a name says world.
// Metres, degrees, seconds; water in cubic metres. t is a stage's normalised progress 0..1 (a
// pour runs 1.47 s); u is a pour's warped phase, PourPhase(pour, t). Main thread only.
//
// What survives a frame: Delta, the cup water's lean spring, the towels' swing, the pour and
// moment last posed, the palm contacts and receiver paths made on first need, the pause stack.
//
// Sources by topic:
//   WashingPose.cpp             construction, the frame's set-up, hiding, wetting, ripples, the
//                               practice water pauses
//   WashingPose_TimeWarps.cpp   the time warps
//   WashingPose_Kinematics.cpp  the pour kinematics and the receiving hand's path
//   WashingPose_Grips.cpp       the cup grips and taking the cup from the chair
//   WashingPose_Pours.cpp       the six pours
//   WashingPose_Views.cpp       the wash views, marks and gaze targets
//   WashingPose_Basin.cpp       the hands on the basin's rim and setting the cup down
//   WashingPose_Carry.cpp       rising with the basin, carrying and emptying it, storing it
//   WashingPose_Counter.cpp     the sink cup between the counter and the tap
//   WashingPose_Towel.cpp       rubbing the hands and waiting for the towel
//   WashingPose_Rinse.cpp       the hand rinse, the mouth rinse and the face wash at the tap
#include <array>
#include <memory>
#include <vector>

#include "character/ArmPose.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"
#include "platform/render/Properties.h"
#include "washing/CupFlight.h"
#include "washing/CupTowels.h"
#include "washing/Moisture.h"
#include "washing/PalmContact.h"
#include "washing/WashingWater.h"

namespace platform {
class Material;
class MeshRenderer;
class Renderer;
class SceneObject;
}  // namespace platform

namespace devezer {

class PoolMotion;
class WalkingAvatar;
class WaterSection;

// What a washing rig makes that depends on nothing it is built from: the towel corners' mesh
// before its first shape, the cup's and the basin's water and the ripple fields (zeroed). Made
// ahead a part a call, over frames with little to do, and taken by the rig built with them; a
// part not made is made there.
struct WashingParts {
    std::unique_ptr<platform::Mesh> towels;
    std::unique_ptr<WaterSection> cupWater, basinWater;
    std::unique_ptr<PoolMotion> waves;
    WashingParts();
    ~WashingParts();
    // Makes the next part not yet made; false when all were made already.
    bool MakeNext();
};

class WashingPose : public PourSource {
public:
    // The receiving hand's course over a pour, sampled once per hand: where the stream meets the
    // palm and where the sheet leaves it on either side, at phases u = 0.36 + j/100, j = 0..42,
    // in the rig frame.
    class ReceiverPath final : public ReceiverCourse {
    public:
        static constexpr float First = 0.36f;  // the first sampled phase
        static constexpr float Rate = 100;     // samples per unit of phase
        static constexpr int Count = 43;
        using Samples = std::array<platform::Vector3, Count>;

        // Samples the path of arm (sign s) from its palm contact. Without a hand (an arm without a
        // wrist) the stream meets the default contact 0.017 above the receiving palm's point.
        ReceiverPath(const WashingPose& pose, const ArmPose& arm, PalmContact* hand);
        // Catmull-Rom through the samples at phase t (the first one up to 0.36, the last from 0.78).
        static platform::Vector3 At(const Samples& samples, float t);
        platform::Vector3 Aim(float t) const override { return At(aims, t); }
        platform::Vector3 Outside(float t, int side) const override { return At(side < 0 ? negative : positive, t); }

    private:
        Samples aims{}, negative{}, positive{};
    };

    // One practice water pause: what it hides and what it set aside.
    struct WaterPause {
        std::unique_ptr<WaterPause> outer;  // the pause it hides
        bool running = false;               // a playback that runs the water live
        platform::Handle<WashingWater> jet; // the rig's water set aside, none until then
        platform::Vector3 point{}, speed{}, lean{}, rate{};  // lastPoint, velocity, tiltState, tiltRate
        CupTowels::Swing cloth;             // the towels' swing
        int pour = -2;                      // activePour
        float position = 0;                 // poseTime
    };

    // A position and a rotation.
    struct Pose {
        platform::Vector3 position{};
        platform::Quaternion rotation = platform::Quaternion::Identity();
    };

    // Natural frequency (rad/s) and damping ratio of the carried basin's surface spring.
    static constexpr float Pulsation = 2.4860799f, Damping = 0.51f;
    // The bedside cup leaves the chair at 0.619 of the cup stage and rises over 0.318 of it.
    static constexpr float LiftOff = 0.619f, LiftSpan = 0.318f;
    static constexpr float ChairContact = 0.337f, CounterContact = 0.332f;
    static constexpr float MouthTime = 5.56f, FaceTime = 3.96f, RinseSeconds = 2.73f, CleanSeconds = 4.38f;
    static constexpr float PourOffset = 0.081f;  // sideways shift of the lifted cup per unit of lift
    static constexpr float Rubbing = 1.968f, RinseStart = 0.355f, RinseEnd = 1.906f;
    static constexpr float EmptyStart = 0.306f, EmptyEnd = 0.537f, EmptySpan = 0.89859f;
    // The seated cup's place in the rig frame when the first pour begins.
    static constexpr platform::Vector3 Centre{0.068f, 0.27f, 0.544f};
    // Hand rest points beside the cup: the right hand's, the left hand's.
    static constexpr platform::Vector3 RightRest{0.505f, 0.232f, 0.261f}, LeftRest{-0.245f, 0.291f, 0.433f};

    // Static tables, built once: the cup's pitch while pouring (5 intervals per pour), the
    // emptied basin's pitch and slope, the cheek wipe, the scoop's axis, the basin contacts and
    // their bends.
    static const std::array<float, 31> PourAngle, BasinPitch, BasinSlope;
    static const std::array<platform::Vector3, 6> Cheek, CheekTurn;
    static const platform::Quaternion ScoopAxis;
    static const std::array<platform::Vector3, 3> Contacts, Bend;

    // spine: the body's spine (with its child "Neck" and both arms); cup: the vessel the rig
    // copies; basin: the basin standing on the chair (a seated rig) or none; carried: the basin
    // the standing man carries, or none. A rig without a spine is empty and poses nothing; one
    // without a cup has its arms (ArmPose throws InvalidDataError for a missing arm or forearm)
    // and nothing else. The rig takes what it uses of `made`, and then hangs the cup's towel
    // corners later (HangTowels).
    WashingPose(platform::Transform* spine, platform::Transform* cup, platform::Transform* basin,
                platform::Transform* carried, WashingParts* made = nullptr);
    virtual ~WashingPose();
    WashingPose(const WashingPose&) = delete;
    WashingPose& operator=(const WashingPose&) = delete;

    // ---- The frame and shared state
    // The set-up of every pose: the rig frame at the spine, "Hand washing" on, the cup copy shown
    // unless carrying, the basin copy while carrying or seated, the surfaces that do not apply
    // off, and the rig's water hidden unless holdJet (the pose that follows rebuilds it).
    void Begin(bool carrying, bool holdJet);
    // A rig built with parts made ahead hangs the cup's towel corners here, once (or in the first
    // pose that shows the cup): their object is made with the rig.
    void HangTowels();
    // Deactivates "Hand washing" and straightens both wrists (identity local rotation).
    virtual void Hide();
    // Places the given basin on the washstand rack in the rig's current basin rotation.
    virtual void StoreBasin(platform::Transform& source);
    // Sets both hands' wetness to wet, with the clock time passed to the skin.
    virtual void Dampen(float wet, float time);
    // Hands the two latest landings of water to a surface's ripples: origin (world), its age and
    // energy, and other (a landing in the rig frame).
    void Rings(platform::MeshRenderer* where, float clock, platform::Vector3 origin, float age, float energy,
               const WashingWater::Landing& other);
    // The root of a new vessel copy under the rig frame, its mesh's bounds centre at the root.
    platform::Transform* Prop(const platform::Transform& source, bool isCup);
    // A new "Water level" object under the rig frame showing section with material.
    platform::Transform* Surface(platform::Material* material, WaterSection& section);
    // The look rotation (world up) of the spine's -up direction made horizontal.
    static platform::Quaternion Facing(const platform::Transform& spine);
    // The world point 0.055 above the basin copy's origin.
    virtual platform::Vector3 LeavingPoint() const;
    platform::Transform* EyeMount() const { return neck.Get(); }
    // The water material of the rig's water; the tap water and the bathroom use it too.
    platform::Material* Stream() const { return stream; }
    // The standing character's gait this frame (the carried basin's stabiliser reads it).
    virtual void Stepping(float gait) { stepping = gait; }
    // The height at which the washstand rinse's water meets the hands, metres.
    virtual float WetHands() const { return wetHands; }
    void SetWetHands(float height) { wetHands = height; }
    bool Seated() const { return seated; }

    // The frame's time step in seconds for the water and the towels: the action clock's step,
    // written every frame by the posing (0 while a stage is held or watched); 1/60 at first.
    float Delta = 1.0f / 60;
    // The seated rig frame's rotation: the body's turn toward the chair, which the arms and the
    // vessels follow; written by the posing while he turns.
    platform::Quaternion Turn = platform::Quaternion::Identity();

    // ---- Time warps (pure)
    // accent(t; start, end, offset): t + offset·(4y(1 − y))³ with y = (t − start)/(end − start)
    // for start < t < end, else t.
    static float Accent(float t, float start, float end, float offset);
    // The taking of the cup from the chair over the BedCup stage, 0..1.
    static float ChairTake(float t);
    // The putting down of the cup on the chair.
    static float ChairReturn(float t);
    // Weights of the lift of the cup and of its setting down.
    static float Lifting(float t);
    static float Down(float t);
    // The phase of pour index (0..5) at normalised time t: the first pour starts a little late,
    // the later ones a little early.
    static float PourPhase(int index, float t);
    // The cup's move along the counter, out (returning false) or back.
    static float CounterMove(float move, bool returning);
    // The counter path of the returning cup: 1 in the hands, 0 on the counter.
    static float ReturningCup(float t);
    // The returning cup rests on the counter.
    static bool OnCounter(float t);

    // ---- Pour kinematics (rig frame)
    // The standing rig's forward lean at phase progress, 0..1; 0 when seated.
    float Reach(float progress) const;
    // The cup's pose at phase progress of pour pourIndex with receive (+1 right hand receives):
    // lift and tilt weights, the fraction of the water gone, and the tip without the yaw.
    Pose PouringCup(int pourIndex, int receive, float progress, float reach, float& lift, float& tilt,
                    float& fraction, platform::Quaternion& pour) const;
    // The cup's turn toward the receiving side, degrees.
    float Lead(int receive, float progress, float reach) const;
    static platform::Quaternion Tip(int receive, float angle, float lead);
    // The receiving forearm's roll about its own axis: 154 degrees until 0.387, 0 from 0.691.
    static float Roll(float progress);
    // The cup's pitch in degrees for pour index at portion 0..1 of its water.
    static float PitchAt(int index, float portion);
    // The receiving palm's point and the sweep 0..1 of the stream along the hand.
    platform::Vector3 Receive(int receive, float progress, float& sweep) const;
    // The cup's lip at fraction u of pour index's water window (raw progress 0.31 + 0.33u).
    WashingWater::Lip ReleaseAt(int index, float u) const override;
    // The world point of the handle bar the holding hand grips, at time t of the cup's lift
    // (lifting) or of pour index.
    platform::Vector3 GuideMark(bool lifting, int index, float t) const;

    // ---- Practice water pauses
    // True when this moment was posed last with nothing moving (the water need not be rebuilt);
    // during a still pause also derives Delta from the change of t. pour -1: taking the cup.
    bool HoldWater(int pour, float t);
    // Pushes a still pause; pauses nest.
    virtual void PauseWater();
    // Starts a running pause with its own water (a wash take replayed).
    virtual void BeginPlaybackWater();
    // Sets the live water aside and makes "Water during practice".
    void SeparateWater();
    // Binds a water component to the rig's vessels.
    void UseJet(WashingWater& current);
    // Pops the innermost pause and brings back what it set aside.
    virtual void ResumeWater();

    // ---- Cup grips and the bedside cup
    // Puts vessel at the spine's parent's world position + location, world rotation rotation.
    void OnSeat(platform::Transform& vessel, platform::Vector3 location, platform::Quaternion rotation) const;
    // The cup's path out of the basin, from WashChair::Ready (u <= 0) to Centre (u >= 1).
    static platform::Vector3 LiftPath(float u);
    void DrawFromBowl(float u);
    // The cup between the chair seat (u <= 0) and Centre upright (u >= 1).
    void PickUp(float u);
    // The right hand's rest point for s > 0, else the left one's.
    static platform::Vector3 Outside(int s) { return s > 0 ? RightRest : LeftRest; }
    // The open hand over the chair while the body turns to it (turn 0..1).
    void Hover(const ArmPose& arm, float turn) const;
    // The whole pose of the BedCup stage at progress t.
    virtual void TakeFromChair(float t);
    // Advances the cup water's lean spring; its lean in the rig frame, scaled by freedom 0..1.
    platform::Quaternion SurfaceLean(float freedom);
    // One arm on the cup. release 0 holds, toward 1 lets go; palm the rest point it travels to;
    // clearance lifts the elbow; coaster the right hand at the chair; rim the over-rim grip
    // weight; exchange the six pours' grip; counter the sink cup's counter grip; transit 0..1
    // from the handle to palm (negative: from release); openPalm the open hand's roll; support
    // and arc the elbow's support.
    void HoldCup(const ArmPose& arm, float release, platform::Vector3 palm, float clearance, bool coaster, float rim,
                 bool exchange, bool counter, float transit, float openPalm, float support,
                 platform::Vector3 arc) const;
    // The hand's extra shift and turn in the handle's frame gripping over the rim, by weight w.
    static Pose OverRim(float w);

    // ---- The six pours
    // Poses pour pourIndex (0..5) at progress: StageCup(pourIndex, progress, false).
    virtual void Show(int pourIndex, float progress);
    // Cup, arms, neck, spine, the hands' wetness and the rig's water for that moment.
    void StageCup(int pourIndex, float progress, bool lowering);

    // ---- Basin grips and setting the cup down (basin space unless a name says world)
    // The hand's pose on the rim for side (+1 right) of a basin pitched by tilt degrees (0..94)
    // and turned toward the rack by store (0..1); pitch gets the hand's support pitch (0 level,
    // 1.965 at 94 degrees). Position in metres.
    static Pose Seat(int side, float tilt, float store, float& pitch);
    // The rim pose while the basin is raised from the chair, at the warped time t of PutDown;
    // pitch -1 while the basin stands, 0 once raised.
    static Pose LowRim(int side, float t, float& pitch);
    // Moves one arm from its rest point onto the basin's rim and holds it; t the arm's time.
    void Rim(const ArmPose& arm, float t) const;
    // Holds the basin at its rim: tilt its pitch (degrees), store the trip to the rack, rising the
    // body's rising from bed, unseat how far it has left the bed, release the hand letting go
    // (each 0..1).
    void GripBasin(const ArmPose& arm, float tilt, float store, float rising, float unseat, float release) const;
    // The first 5.67 s of rising, t 0..1: the cup back on the chair seat with the water left, both
    // hands to the basin's rim, the basin with the collected water raised to the lap. t <= 0
    // shows the end of the sixth pour.
    virtual void PutDown(float t);

    // ---- Rising with the basin, carrying and emptying it (rig frame)
    // ss((t - start)/(end - start)); 0 when start equals end.
    static float Ease(float start, float end, float t);
    // World position of the basin copy's lip (the origin without a basin).
    platform::Vector3 Spout() const;
    // The offset that steadies the carried basin while the body walks, at Drain progress.
    platform::Vector3 Stabilise(float progress) const;
    // Advances the carried water's surface spring (by Delta) and returns the surface's rotation in
    // the rig frame; centre the basin's world position.
    platform::Quaternion FreeSurface(platform::Vector3 centre, float progress);
    // Advances the held load's spring by dt (0: unchanged) and returns the sway offset; point in
    // the rig frame, lift 0..1 how far the chair bears the load.
    platform::Vector3 Weigh(platform::Vector3 point, float lift, float dt);
    // The basin's pitch in degrees at Drain progress t: 0 up to 0.15, 42.292 when the water starts
    // to run (0.306), 68.7204 when it has run out (0.537), 87 from 0.609.
    static float PourBasin(float t);
    // The basin's position for Drain progress t and pitch angle, and its lift fraction 0..1.
    static platform::Vector3 BowlArc(float t, float angle, float& lift);
    // How far the tipped basin is brought down over the sink bowl and back at Drain progress t
    // (rig frame, added to the arc), so that the lip pours a few centimetres above the bowl's rim:
    // none while carried level, all of it while the water runs, none again from 0.625 on the way
    // to the rack. The weight 0..1 also bends him further over the sink.
    static platform::Vector3 OverBowl(float t);
    static float OverBowlWeight(float t);
    // The basin's pose `time` seconds after the water starts to run.
    static Pose EmptyPose(float time);
    // The last 4.97 s of rising, s 0..1: the basin held before the body as it stands up, ending at
    // the carrying point; dt the action step.
    virtual void LeaveBed(float s, float dt);
    // The Drain stage at progress tip (0 while he still walks to the sink): the basin tipped over
    // the sink, emptied and set on the table rack, the hands letting go.
    virtual void Carry(float tip);

    // ---- The sink cup between the counter and the tap (rig frame)
    // Poses the cup, spine, neck and both arms on the counter path: move 0 with the cup on the
    // counter, 1 at destination; returning plays it back from the pours.
    void Counter(float move, bool returning, platform::Vector3 destination);
    // Moves the left hand out of the cup's way while it goes back (move as for Counter).
    void MakeRoom(const ArmPose& arm, float move) const;
    // The Refill stage at progress t (10.31 s): the cup taken from the counter, filled under the
    // tap from 2.52 s to 8.814 s and lifted before the body.
    virtual void FillAtTap(float t);
    // The cup back to the counter over the last 2.25 s of the sixth standing pour, t 0..1.
    virtual void ReplaceCup(float t);
    // World height of the cup's water surface (the inner floor while it shows none).
    virtual float Waterline() const;

    // ---- Rubbing the hands and waiting for the towel (world)
    // The wrist point, elbow pole and hand rotation of an open wet hand held before the body;
    // facing the standing body's, origin the spine's position.
    static void OpenWetHand(const ArmPose& arm, platform::Quaternion facing, platform::Vector3 origin,
                            platform::Vector3& wrist, platform::Vector3& pole, platform::Quaternion& hand);
    // The arm's palm at those targets.
    static void WaitForTowel(const ArmPose& arm, platform::Quaternion facing, platform::Vector3 origin);
    // Waiting: the rub's end pose; else the head turns toward the waiting hands.
    virtual void ReadyForTowel(bool waiting);
    // The hands rubbed together three times at t 0..1 (rinsing: the hand rinse's shorter rub, which
    // poses nothing outside its window).
    virtual void Rub(float t, bool rinsing);

    // ---- The washes under the running tap (world)
    // Resets WetHands; then, for 0 < t < 1: with face the mouth rinse (step 0, 5.56 s) or the face
    // wash (3.96 s), else the hand rinse (2.73 s).
    virtual void Rinse(float t, bool face, int step);
    // The hand rinse and rub of the AfterDress and Clean stages, elapsed seconds into them.
    virtual void Clean(float elapsed);
    // The mouth rinse or the face wash at t.
    void FreshWater(float t, bool mouth);
    // The right hand's pose at the lips for the body's facing.
    Pose AtMouth(platform::Quaternion facing, float t) const;
    // A hand's pose on the face along the upward wipe, travel 0..1.
    Pose Wipe(int side, float travel) const;
    // Hands the wrists and the neck to the tap's washstand water at seconds into the wash.
    virtual void TapWater(WashingWater* tap, float seconds, bool mouth);
    // Refills the tap's hand history before a studied moment (seconds) of the Freshen stage,
    // posing body and rig at the moments before it.
    virtual void BeforeRinse(WashingWater* tap, WalkingAvatar& body, float seconds, bool mouth);

    // ---- Wash views, marks and gaze targets (world)
    // The overhead camera of the guided lesson of a pour or of the cup's lift, for side (+1 the
    // right hand receives).
    void GuidedView(bool lifting, float t, int side, platform::Vector3& eye, platform::Vector3& aim,
                    platform::Vector3& up) const;
    // The camera of the practice lesson.
    void PracticeView(bool lifting, float t, int side, platform::Vector3& eye, platform::Vector3& aim,
                      platform::Vector3& up) const;
    // The cup's handle bar on a side, where it stands now.
    platform::Vector3 HandleMark(int side) const;
    // The hand renderer of the arm of that sign, and the basin copy (none without one): the
    // clickable choices.
    virtual platform::Renderer* ChoiceHand(int sign) const;
    virtual platform::SceneObject* ChoiceBasin() const;
    // The eyes' target during pour index at t (the cup itself for index < 0).
    platform::Vector3 WashLookAt(int index, float t) const;
    // The gaze at the cup, drawn toward where the stream meets the hand while it flows.
    virtual platform::Vector3 FocusPoint() const;
    // The close-up of the fingers on the cup (handle: its lift from the chair); returns the field
    // of view in degrees.
    float FingersView(float t, int side, bool handle, platform::Vector3& eye, platform::Vector3& aim) const;
    // The close-up of the hands at a pour (high or low variant).
    void DetailView(float t, int side, bool high, platform::Vector3& eye, platform::Vector3& aim) const;

    // ---- What the rig holds (none for an empty rig)
    platform::Transform* Frame() const { return frame.Get(); }
    platform::Transform* Cup() const { return cup.Get(); }
    platform::Transform* Basin() const { return basin.Get(); }
    platform::Transform* CupWater() const { return cupWater.Get(); }
    platform::Transform* BasinWater() const { return basinWater.Get(); }
    WashingWater* Water() const { return waterJet.Get(); }
    WaterSection* InsideCup() const { return insideCup; }
    WaterSection* InsideBasin() const { return insideBasin; }
    const ArmPose& Arm(int i) const { return arms[static_cast<std::size_t>(i)]; }
    const Moisture* Wetness(int i) const { return moisture[static_cast<std::size_t>(i)].get(); }
    const CupFlight& Flight() const { return flight; }
    const ReceiverPath* Path(int k) const { return path[static_cast<std::size_t>(k)].get(); }
    CupTowels* Hems() const { return hems.Get(); }
    int ActivePour() const { return activePour; }
    float PoseTime() const { return poseTime; }
    int LastFrame() const { return lastFrame; }
    bool Paused() const { return pause != nullptr; }

private:
    // bump(a, d; b, e) = rise(a, d)·(1 − rise(b, e)) of x: up from a over d, down from b over e.
    static float Bump(float x, float a, float d, float b, float e);
    // The rig's base point and facing for the views: the chair's lean point (seated) or the frame.
    void ViewBase(platform::Vector3& base, platform::Quaternion& facing) const;
    float Forearm(const ArmPose& arm) const;

    float stepping = 0;
    platform::Vector3 previousBowl{}, bowlSpeed{}, normalSlope{}, slopeVelocity{};
    bool carryingWater = false;
    WalkingAvatar* walker = nullptr;
    std::array<std::unique_ptr<ReceiverPath>, 2> path;
    CupFlight flight;
    platform::Handle<platform::Transform> spine, neck, frame, cup, basin, cupWater, basinWater;
    bool seated = false;
    std::array<ArmPose, 2> arms{};
    std::array<std::unique_ptr<Moisture>, 2> moisture;
    std::array<std::unique_ptr<PalmContact>, 2> upperHand;
    platform::Handle<WashingWater> waterJet;
    platform::Handle<CupTowels> hems;
    platform::Handle<platform::Transform> towelFold;  // the corners' object while they are to hang
    std::vector<platform::Material*> towelPaints;
    std::unique_ptr<platform::Mesh> towelsSewn;
    platform::Material* stream = nullptr;  // owned by the rig's first water component
    platform::Vector3 previousCenter{}, previousVelocity{}, sway{}, swayVelocity{};
    bool holding = false;
    platform::MaterialPropertyBlock rings;
    platform::Handle<platform::MeshRenderer> surface, pool;
    WaterSection* insideCup = nullptr;   // owned by the water component
    WaterSection* insideBasin = nullptr;
    platform::Vector3 lastPoint{}, velocity{}, tiltRate{}, tiltState{};
    int lastFrame = -100;
    float wetHands = 0.869f;
    std::unique_ptr<WaterPause> pause;
    int activePour = -2;
    float poseTime = 0;
};

}  // namespace devezer
