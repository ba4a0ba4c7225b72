#pragma once
// The main controller of the morning. One instance lives on the player object beside the
// walking component and the camera. It holds the whole state of the walkthrough, turns the
// frame's input into one Command, runs the Stage machine with its action clock, its timed
// cues and the bathroom passage, and finishes each step and stage.
//
// The class is spread over several sources by topic:
//   RuzuvodPlayer.cpp            the engine's hooks and the state properties
//   RuzuvodPlayer_Create.cpp     creation step by step, teardown and disabling
//   RuzuvodPlayer_Input.cpp      the head of the frame: keys, key events, focus and pause
//   RuzuvodPlayer_Dispatch.cpp   the chain of command handlers
//   RuzuvodPlayer_Stages.cpp     the stage machine: the frame after dispatch, Interact,
//                                StartAction, Finish
//   RuzuvodPlayer_WashTake.cpp   the wash that plays by itself, and its handler
//   RuzuvodPlayer_Cues.cpp       the timed sound cues of every stage
//   RuzuvodPlayer_Passage.cpp    the scripted walk through the bathroom doors
//   RuzuvodPlayer_Cloth.cpp      the garment clock and the side that acts next
//   RuzuvodPlayer_Study.cpp      the washing-view predicates
//   RuzuvodPlayer_Touch.cpp      touch input and the phone display
//   RuzuvodPlayer_Picking.cpp    the objects bound for picking in each step
//   RuzuvodPlayer_Picture.cpp    the picture levels and the render scale
//   RuzuvodPlayer_Bag.cpp        the towel bag and the bench cushion made deformable
// in content/ the recitation (RuzuvodPlayer_Recitation.cpp: voices, playback clock, the
// recitation's frame and the voice handler; RuzuvodPlayer_Speech.cpp: the face that follows
// the voice; RuzuvodPlayer_ReadingPanel.cpp: the reading text of the prayer card, the word
// selection and the commentary book; RuzuvodPlayer_Commentary.cpp: the commentary's note and
// buttons); in choreography/ the after-frame posing of every stage and its camera shots, and
// the posing steps the stage machine calls (changing, rising, the passage's start and the doors,
// the wash take's origin and resolution, the page turn);
// and in interface/ the preferences with their learning commands, the pause applier and the
// predicates of the study modes and the practice.
//
// Fields are public: the interface, the content and the posing of the other subsystems read
// and write the morning's state directly, as the controller's own parts do. The lesson and
// prayer content (StudyContent), the interface's drawing kit (StudyKit, which holds the pending
// command) and the built-in tables are the controller's own members too.
#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "character/ArmPose.h"
#include "choreography/BagSwing.h"
#include "clothing/ShirtMotion.h"
#include "content/BuiltInTables.h"
#include "content/ReadingPanel.h"
#include "content/Recitation.h"
#include "content/StudyContent.h"
#include "controller/CaptureSettings.h"
#include "controller/Enumerations.h"
#include "interface/FoldPoint.h"
#include "interface/HandPractice.h"
#include "interface/StudyKit.h"
#include "interface/WatchTexts.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/gui/GuiEvent.h"
#include "platform/input/Input.h"
#include "platform/input/Keys.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"
#include "sound/RuzuvodAudio.h"

namespace devezer {

class ActiveObjects;
class BathSuite;
class BedsidePointer;
class BedroomWalk;
class DerbyPair;
class ClothHistory;
class Duvet;
class GarmentStudio;
class Linen;
class Tailoring;
class MirrorFinish;
class OpenSiddur;
class OutfitShelf;
class Portrait;
class RoomLight;
class Pillow;
class PulledQuilt;
class QuiltLight;
class SeatPadding;
class Timepieces;
class WashChair;
class WashingPose;
struct WashingParts;
class WashingWater;
struct StudyPause;
class RuzuvodLens;
class WaterExit;
class SkinLight;
struct ActionBarView;
struct ReadingStudy;
}  // namespace devezer

namespace platform {
class AudioSource;
class Camera;
class CharacterController;
class Material;
class Renderer;
class Mesh;
class SkinnedMeshRenderer;
class Transform;
struct DepthOfFieldSettings;
struct PipelineSettings;
}  // namespace platform

namespace devezer {

class RuzuvodPlayer : public platform::Component,
                      public BuiltInTables,
                      public StudyKit,
                      public Recitation,
                      public ReadingPanel {
public:
    // Runs after the unranked components (the walking component, the doors) and before the
    // garments, fringes, curtains, cloth recorders, shadow proxies, lens and mirror, so that in
    // the after-frame phase everything that follows the body sees this frame's pose.
    static constexpr int Rank = 50;

    // --- Timing constants (seconds unless stated) -------------------------------------------
    static constexpr float CupSeconds = 5.27f;
    static constexpr float PourSeconds = 1.47f;
    static constexpr float EmptySeconds = 3.89f;
    static constexpr float StandSeconds = 10.64f;
    static constexpr float LaySeconds = 2.81f;
    static constexpr float OutfitSeconds = 7.62f;
    static constexpr float ThresholdSeconds = 3.19f;
    static constexpr float GroomSeconds = 3.96f;   // the water part of the second Freshen step
    static constexpr float FaceFinish = 10.2f;     // the second Freshen step
    static constexpr float WashReleased = 2.835f;  // where the wash take stops inside Rise
    static constexpr float PassageDuration = 13.742f;
    static constexpr float DoorTime = 0.727f;      // a bathroom door opening or closing
    static constexpr float OuterOpen = 0.91f, OuterClose = 3.752f;
    static constexpr float InnerOpen = 3.127f, InnerClose = 4.88f;
    static constexpr float InsideOpen = 7.61f, InsideClose = 9.458f;
    static constexpr float ExitOpen = 11.04f, ExitClose = 12.89f;
    static constexpr float PassageAxis = -3.58f;   // m, x of the passage line in front of the WC
    // Posing constants of the per-stage choreography.
    static constexpr float TowelSeconds = 6.24f;
    static constexpr float SetDownSeconds = 5.67f;
    static constexpr float TurnSeconds = 4.97f;
    static constexpr float RaiseSeconds = 0.948f;
    static constexpr float TrailFrom = 0.881f;
    static constexpr float ReachStart = 0.348f;
    static constexpr float LiftFinish = 0.739f;
    static constexpr float Stretch = 0.008f;

    // The action clock's single step while a held action is advanced.
    static constexpr float OneStepSeconds = 1.0f / 15.0f;
    // The retry hint's countdown: refused for distance, or for the wrong hand or side.
    static constexpr float RetryFar = 2.0f;
    static constexpr float RetryHand = 2.4f;

    // The winding labels of the four fringe sections between the double knots, from the fringe
    // table: the turn groups ("3+3+1", "2+3+3", "3+3+3+2", "1+3+3+3+3") and their sums ("7",
    // "8", "11", "13"). Built once at start, never changed.
    static const std::array<std::string, 4> windingGroups;
    static const std::array<std::string, 4> windingCounts;

    // --- The wash take's origin --------------------------------------------------------------
    struct WashOrigin {
        Stage task = Stage::Wake;
        float time = 0;       // timeHere
        float breath = 0;
        bool revealed = false;
        WashingPose* rig = nullptr;
        platform::Handle<WashingWater> tap;
    };

    RuzuvodPlayer();
    ~RuzuvodPlayer() override;

    // --- Creation, teardown and disabling ------------------------------------------------------
    // One step of creation. Creation runs the rows of CreationSteps() in their order, each
    // relying on the rows before it; a row whose part of the game is not built yet has no run
    // and is passed over in its place.
    //
    // To give a step its work, fill in `run` in that step's row of the table in
    // RuzuvodPlayer_Create.cpp (rows are never added, removed or moved: they are the fixed
    // order of creation, and the controller tests hold the same list); declare what the step
    // makes among the parts below and release it in Destroy(); then mark the step as built in
    // the creation test's list.
    struct CreationStep {
        const char* name;
        void (*run)(RuzuvodPlayer&);  // none: the step's part is not built yet
    };
    static std::span<const CreationStep> CreationSteps();
    // Builds everything, step by step (from Awake). When a step throws, the controller is
    // marked failed, what the steps before it made is released, and the error goes on with its
    // message, so that no half-built controller ever runs.
    void Create();
    // Releases every object, mesh, texture, render target and component that the controller
    // and its parts made (from OnDestroy, and at once after a failed creation). Safe to call
    // more than once.
    void Destroy();
    // Releases the still picture and the washing camera (from OnDisable).
    void Disable();

    std::vector<const char*> created;  // the names of the steps that ran, in order
    std::vector<double> createdSeconds;  // the wall-clock seconds each of them took, in that order
    bool failed = false;               // creation failed: no update, after-frame or GUI runs
    std::string failure;               // the message creation failed with
    // The first-run language choice was made; it lives with the process, so a restart does
    // not ask again.
    static inline bool languageChosen = false;

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnGui() override;
    void OnDisable() override;
    void OnDestroy() override;

    // --- Scene references (set with the scene; all eight must be set) -----------------------
    platform::Handle<platform::Transform> model;   // the rig model lying in bed
    platform::Handle<platform::SceneObject> duvet, topThrow, bedCup, basin, shoes, sinkCup, bag;

    // --- Parts made at creation and owned by the controller, in creation order ---------------
    platform::Handle<BedroomWalk> walk;         // the walking component on this object
    platform::Handle<platform::Camera> view;    // the camera on the walking component's view
    platform::Handle<RuzuvodAudio> sounds;      // added to this object at creation
    platform::Handle<BathSuite> suite;
    platform::DepthOfFieldSettings* lens = nullptr;  // the daylight's depth of field, when dressed
    platform::Handle<RoomLight> roomLight;      // the apartment's lighting object
    platform::Handle<RuzuvodLens> film;         // the player camera's anti-aliasing and exposure
    std::unique_ptr<WaterExit> farInterface;    // the far side of the tap's jet
    std::unique_ptr<SkinLight> skinLight;       // the lit skin for its diffusion
    std::vector<platform::Handle<platform::SceneObject>> daylight;  // the lights the daylight added
    std::optional<platform::PipelineSettings> pipelineFound;         // the pipeline before the daylight
    std::unique_ptr<OutfitShelf> outfit;        // none without a clothes shelf in the scene
    // The wardrobe's garment study picture for the garment card, made in the first late update
    // with the wardrobe open. When its meshes or shader cannot be had, the failure is logged
    // once and remembered: the card is then left out and the studio is not asked for again.
    std::unique_ptr<GarmentStudio> studio;
    bool studioFailed = false;
    // Makes the studio when it is missing and has not failed (false when there is none).
    bool EnsureStudio();
    std::unique_ptr<Timepieces> clocks;
    platform::Handle<OpenSiddur> printed;  // the prayer book on the desk, or none
    std::unique_ptr<Linen> towel;
    std::unique_ptr<Portrait> portrait;         // the head and face on the rig's neck
    ShirtMotion chestMotion;                    // the shirt's breathing and reaching shapes
    platform::Handle<Tailoring> garments;       // the lying body's fitted sleeves
    std::unique_ptr<WashingPose> bedside;       // the seated rig
    std::unique_ptr<WashChair> chair;           // the bedside chair with the basin and cup on it
    platform::Handle<WashingWater> tap;         // the tap's water ("Faucet stream")
    // Made later by the posing.
    std::unique_ptr<WashingPose> washstand;     // the standing rig
    std::unique_ptr<WashingParts> washstandParts;  // made ahead for it in the rise
    platform::Handle<platform::Transform> standingSpine;  // the walking body's spine
    // The seated body turned to the chair: the lying legs ("LowerBody" under the rig, found on
    // first use), how far he has turned (0..1), and the shift of spine and legs that goes with it.
    platform::Handle<platform::Transform> legs;
    float byChair = 0;
    platform::Vector3 chairOffset{};
    ArmPose carryArm, freeArm;                  // the walking body's arms (empty until he stands)

    // --- The rig lying in bed, found under model at creation ---------------------------------------
    platform::Handle<platform::Transform> rig, spine, head, covers, right, left;
    platform::Vector3 neckRest{};  // the head's local rest position
    ArmPose nearArm, farArm;       // the lying body's right and left arm (empty without a rig)
    platform::Handle<platform::SceneObject> awakeEyes, sleepingEyes;

    // --- Core state ---------------------------------------------------------------------------
    Stage stage = Stage::Wake;
    int count = 0;          // the step within the stage
    float elapsed = 0;      // the action clock
    float duration = 0;     // > 0 while an action runs or waits for its approach walk
    float timeHere = 0;     // since the last step ended
    float breath = 0;       // breathing phase
    float retry = 0;        // countdown of the retry hint
    float fade = 0;         // 0..1 dark cover over the screen
    bool changed = false;   // the mid-action switch has been made
    bool approach = false;  // walking to the station before the action
    bool journey = false;   // a guided walk asked for with Guide is under way
    bool guideQueued = false;
    bool bathroomRoute = false;
    bool onSide = false;
    bool sittingAfter = false;
    float sitSeconds = 1.55f;
    bool placing = false;
    bool manualCloth = false;
    bool actionHeld = false;
    bool oneStep = false;
    bool slowActions = false;
    bool journal = false;
    bool options = false;
    const std::vector<Passage>* reading = nullptr;  // the passages being recited, or none
    bool washAutoplay = false;
    bool washComplete = false;
    bool washNeedsPose = false;
    bool washViewChosen = false;
    WashView washView = WashView::Cinematic;
    bool closeViews = true;
    bool cleanView = false;
    int picture = 0;
    float changedPicture = -10;
    platform::Vector3 initialPosition{}, initialTarget{};
    std::optional<WashOrigin> washOrigin;
    WashView lastWashView = WashView::FirstPerson;  // the view applied by the last late update

    // --- The bathroom passage -----------------------------------------------------------------
    platform::Vector3 passageOrigin{};
    platform::Handle<platform::CharacterController> passageMotor;  // the player's capsule
    float passageSpeed = 0;  // m/s of the last frame, the walking speed of the posing
    bool exitOrbit = false;
    platform::Vector3 pullAnchor{};  // the door handle being pulled
    platform::Vector3 doorFocus{};   // where the eyes follow during the passage

    // --- Object picking, picture detail and the towel bag -----------------------------------------
    std::unique_ptr<ActiveObjects> activeObjects;   // the picking pass, made last at creation
    std::unique_ptr<BedsidePointer> objectPicker;   // the bedside picker, made on first use
    platform::PipelineSettings* pipeline = nullptr;  // the render pipeline's, once set up
    CaptureSettings pictureBefore;                   // the pipeline's settings at start
    int resolvedWidth = 0, resolvedHeight = 0, holdWidth = 0, holdHeight = 0;
    float resizeSince = 0;
    platform::Vector3 satchelPlace{};      // the bag's world position at start
    platform::Quaternion satchelBasis{};   // and its world rotation
    std::unique_ptr<platform::Material> towelWeave, towelBand;  // the rolled towel and its border
    platform::Handle<platform::SkinnedMeshRenderer> handles;  // the bag, its handles stretching
    platform::Handle<platform::SkinnedMeshRenderer> support;  // the bench cushion, pressed
    float oldTension = -1, oldPressure = -1;

    // --- Input --------------------------------------------------------------------------------
    int inputFrame = -10;             // frame of the last command from keyboard polling
    std::set<platform::Key> windowKeys;  // keys held according to the GUI key events

    // --- State of the study modes, the dialogs and the other subsystems that the controller
    //     reads (each owned by its own feature; initial values as constructed) -------------------
    bool choosingLanguage = false;
    bool showingWelcome = false;
    int sourcePreview = -1;
    bool contents = false;
    bool sourcePage = false;
    bool inspecting = false;
    bool reviewOpen = false;
    std::unique_ptr<StudyPause> still;  // the open still picture, or none
    bool watching = false;
    bool watchSources = false;
    bool watchRun = false;
    bool watchHigh = false;
    bool watchHands = false;
    bool watchFullSpeed = false;
    bool watchDragging = false;
    bool restoreAfterWatch = false;
    float samplePosition = 0;
    float seekPosition = 0;
    int samplePour = 0;
    int sampleShoe = 0;
    bool studyLeft = false;
    // The live camera and its depth of field while a motion is watched closely (field of view,
    // Gaussian start, end and largest radius), put back when the study closes.
    struct {
        platform::Vector3 position{};
        platform::Quaternion rotation{};
    } lensPose;
    std::array<float, 4> lensParams{};
    bool lensSaved = false;  // the depth of field was there to save
    // The bedside study: the object explained (0 chair, 1 basin, 2 cup, 3 bed), its close-up,
    // the press and drag of the close-up's look, and the look angles (yaw, pitch; degrees).
    int bedsideItem = 0;
    bool bedsideClose = false;
    bool tapping = false;
    bool movingBedside = false;
    platform::Vector2 anchorBedside{}, dragOrigin{}, bedTarget{}, bedAngle{};
    // Hand practice (interface/HandPractice.h): its beat, the answer and the hint, drag mode and
    // the drag of this beat, the ring's offset from the pointer at the press, and the watch
    // study's instant, pour, play, views, speed and source list as the practice found them.
    bool rehearsing = false;
    int handBeat = 0;
    bool handPicked = false;
    bool handHint = false;
    bool guideCup = false;
    bool gripPlay = false;
    bool gripDrag = false;
    float gripGoal = 0;
    platform::Vector2 gripOffset{};
    struct {
        float position = 0;
        int pour = 0;
        bool run = false, high = false, hands = false, fullSpeed = false, sources = false;
    } beforeHands;
    bool commentaryHeld = false;
    // The Hebrew words chosen in the reading panel (first, last) and the choice waiting for the
    // commentary to open.
    platform::Vector2Int selectedHebrew{}, requestedSelection{};
    bool commentaryOpen = false;
    bool commentaryHover = false;  // the pointer is over a word with a commentary (reading panel)
    bool revealed = false;
    bool riseGuide = false;
    int riseTarget = -1;
    int riseSheet = 0;
    int selected = 0;     // the study book's shown entry
    bool foldPlaying = false;
    bool foldSliding = false;
    int foldLeaf = -1;
    float foldTime = 0;  // the viewer's instant, normalised time of the garment step
    // The garment-step viewer's own study picture (made on first need) and its table of moments
    // (empty until it is read whole on the first opening).
    std::unique_ptr<GarmentStudio> journalStudio;
    bool foldStudioFailed = false;  // its study resources could not be read: asked for once
    std::vector<FoldPoint> clothNotes;
    // Preferences and the settings panel.
    bool returnToBook = false;  // the study book was open when the settings panel opened
    bool aboutPhone = false;    // phones: the about page shows inside the settings panel
    int mix = 0;                // 0 all sounds, 1 voice only, 2 room only ("Devezer.AudioMix")
    bool voiceMuted = false;    // the recorded voice is silent (by the mix or by Mute)
    int bookmark = 0;           // the study book's page of the live step
    // Presses on glowing scene objects and the bedside tap.
    int pressStop = 0;          // the object stop at which the tracked press began; 0 when none
    int pressId = 0;            // the object id read under the press (1 or 2 start one)
    platform::Vector2 pressUV{};   // the press, fraction of the screen, origin bottom left
    platform::Vector2 tapPoint{};  // the bedside tap in Wake, fraction of the screen, origin bottom left
    // Garment practice.
    bool guideClothing = false;
    bool clothPassed = false;
    bool clothFree = false;
    bool pulling = false;
    float clothGoal = 0;
    platform::Vector2 offsetCloth{};
    std::array<platform::Vector2, 33> clothPath{};
    std::array<platform::Vector2, 33> pathDots{};
    // Posing.
    float lastFold = 0, lastSlide = 0, lastReach = 0, lastSide = 0;
    float noteRoom = -1, cardRoom = -1;
    float pageSide = 1, gaze = 0.63f, column = 1, wordX = 0.5f;
    float rightLine = 0.73f, leftLine = 0.73f, bookPitch = 25.4f, bookYaw = 3.4f;
    int leftStill = -1;
    // --- Touches (phones). Pixel positions have the origin at the bottom left unless stated ---
    bool touchEnabled = false;
    int padId = -1, lookId = -1, buttonId = -1;  // the touch holding each role, −1 free
    int lastDraw = -1;                           // frame of the last touch pass
    int pinchA = -1, pinchB = -1;                // the pinch's two touches of the last frame
    float spanBefore = 0;                        // pixels between the pinch fingers, last frame
    platform::Vector2 midBefore{};               // their midpoint, pixels
    platform::Vector2 thumb{};                   // the pad's deflection, each axis −1..1
    platform::Vector2 lookAt{};                  // the look finger last frame, GUI units
    platform::Vector2 pressAt{};                 // the button finger last frame, pixels
    platform::GuiEvent touchEvent;               // the one synthetic event touches replay
    double insetsDue = -1;                       // real time of the delayed full-view request

    // --- State properties ---------------------------------------------------------------------
    // 0 without an action, else elapsed / duration clamped to 0..1.
    float Progress() const;
    // The studied moment while a motion is watched closely, else Progress.
    float PoseProgress() const;
    // The action clock's step of this frame.
    float ActionDelta() const;
    // The engine's fixed capture step when one is set, else the unscaled frame time.
    static float UnscaledStep();
    bool Busy() const { return duration > 0; }
    bool InBed() const { return stage < Stage::Drain; }
    Place Destination() const;
    const Station& Target() const;
    // Horizontal distance from this object to the stand point of Target.
    float Distance() const;
    bool Nearby() const;
    bool Anchored() const;
    bool Sided() const;
    bool PrivateAction() const;
    bool WardrobeOpen() const { return wardrobeOpen; }
    void SetWardrobeOpen(bool value) { wardrobeOpen = value; }
    bool ChangingInBed() const { return wardrobeOpen && !bathroomRoute; }
    bool Reviewing() const { return reviewOpen && journal && !options; }
    bool WashInputBlocked() const;
    // The interaction code of the current step: 0 when nothing is usable, 1 for the bedside
    // look-around of Wake, else stage x 32 + count + 2.
    int ObjectStop() const;
    // Fills marks with the usable objects of the current step (from the picking pass).
    void BindObjects(ActiveObjects& marks);
    // A press that began is dropped and the label buffer made stale (the wash playback and the
    // washing camera change what is under the pointer).
    void InvalidateWashPick();

    // --- Picture detail (at creation; the render scale after every frame's updates) ------------------
    // Captures the pipeline's settings and applies the stored level ("Devezer.ImageDetail"; by
    // default 1 on a phone with less than 5700 MB of memory, else 0).
    void SetUpPicture();
    // On phones and at level 3: keeps the render scale matched to the view by a pixel budget,
    // once the view's size has held for 0.29 s (at once with now).
    void SizeUltra(bool now);
    // The graphics memory taken when the driver tells none, in MB.
    static constexpr int GraphicsMemoryFallbackMB = 2048;

    // --- The towel bag (at creation; LoadBag every frame of the carry) ------------------------------
    // Remembers where the bag lies, gives the rolled towel and its border their woven cloth and
    // makes the bag and the bench cushion deformable.
    void PrepareBag();
    // A skinned renderer that deforms r's mesh by its blend shapes: r itself when skinned; else a
    // new child object named like r's (so it is looked up by path) that draws the mesh in its
    // place, r then disabled. None for none or a mesh without blend shapes.
    static platform::SkinnedMeshRenderer* Flexible(platform::Renderer* r);
    // The handles' stretch and the cushion's pressure, 0..1, written to blend shape 0 of each
    // (x 100) when they changed by 0.00003 or more.
    void LoadBag(float tension, float pressure);
    bool Reciting() const { return reading != nullptr; }

    // Predicates of the study modes that the stage machine, the key map and the panels read.
    // The right hand or side acts next: in BedWash and Wash at even pours, in Dress as the
    // dressing table says, elsewhere at steps 0 and 3.
    bool RightNext() const;
    // Watch closely may open now: the stage has a lesson to watch and nothing keeps it shut.
    bool CanWatch() const;
    // The lesson of the current stage is there to be watched closely; the shoe step (0..3) can
    // be shown in the shoe lesson.
    bool LessonReady() const;
    // The watched motion moves the towel (washing the face, drying the hands).
    bool TowelStudied() const;
    virtual bool ShoeStepShown(int step) const;
    bool WashViewActive() const;
    bool CanWatchWash() const;
    bool RisePaused() const;
    // The garment-step viewer is shown: journal open, review and settings closed, the viewer
    // open on the selected page, which is a garment page.
    bool InFold() const;
    // The selected study-book entry is a garment step of Dress (step 0 or later).
    bool GarmentPage() const;
    // The viewer shows its picture (neither the contents nor its sources page over it), the
    // garment step it shows and the key moment 0..3 at its instant.
    bool ViewingFold() const;
    int FoldNumber() const;
    int FoldIndex() const;
    // Moment k of the shown step; the table must be loaded.
    const FoldPoint& FoldAt(int k) const;
    // Opens the viewer on the selected page at instant at (reads the table first when it is not
    // loaded: a table that fails throws and leaves the viewer closed), and closes it.
    void VisitFold(float at);
    void CloseFold();
    // The recall question is open: practice on, the answer not revealed, a step that takes a
    // side, no action running, the character at the place and no retry hint showing.
    bool RecallQuestion() const;
    // A dragged garment waits for the drag: inside the goal window, the goal not yet at its end.
    bool WaitingForCloth() const;
    // An action runs while neither a passage is recited nor the character walks to the station.
    bool Demonstrating() const;

    // --- The stage machine ---------------------------------------------------------------------
    // Asks for the current stage's action with Use, Left or Right.
    void Interact(Command cmd);
    // Begins the action whose duration Interact has set.
    void StartAction();
    // Ends one action step.
    void Finish();
    // How many actions a stage takes before it advances, and the stage that follows a finished
    // one on this morning's route.
    static int StepsIn(Stage stage);
    Stage StageAfter(Stage finished) const;
    // Runs the wash take; every frame in place of the finishing check while washAutoplay.
    void AdvanceWash();
    // The second half of the frame, after the dispatch chain let cmd through.
    void StageFrame(Command cmd);

    // --- Input and dispatch ---------------------------------------------------------------------
    // The head of the frame: takes the pending command, polls the keyboard, runs the chain.
    void InputFrame();
    // Maps one key-down or key-up event of the GUI stream; marks it used when it produced a
    // command.
    void HandleWindowKey(platform::GuiEvent& event);
    // The dispatch chain; ends the frame or hands cmd on to StageFrame.
    void Dispatch(Command cmd);
    // The app was paused by the system, lost focus, or got it back.
    void OnApplicationPause(bool paused);
    void OnApplicationFocus(bool focused);

    // --- Touch input and the phone display (phones; nothing elsewhere) ---------------------------
    // Switches touch input on or off, when that changes: on, the phone's full view with its
    // delayed repeat, 30 frames a second and a screen that never sleeps; off, every touch
    // released and the system's screen sleep.
    void SetTouch(bool active);
    // Asks the phone's window to hide its system bars (Android API level 30 on). A failure
    // becomes a warning and the game uses the area it has.
    static void FullPhoneView();
    // Starts the full-view request's repeat, 1.7 s of real time from now.
    void ApplyPhoneInsets();
    // Releases every touch role, the pad's deflection, the walk vector and the drags.
    void ReleaseTouch();
    // The touch pass of a frame, before the interface is painted: a pinch on the still
    // picture, else every active touch by its role.
    void TouchPass();
    // Two fingers on a ready still picture pan and zoom it about their midpoint; true when the
    // touches were used by a pinch (also while one finger of it is still down).
    bool PinchStill();
    // One touch: on its first frame it takes the free role its place calls for (the pad, the
    // look drag on the right, else the button touch); then its role moves the walk, looks
    // around and presses objects, or is replayed to the interface as a left mouse event.
    void TouchContact(const platform::Touch& touch);
    // Paints the interface once with the synthetic left-button event of a touch (kind: press,
    // drag or release) at position (pixels, origin bottom left) moved by delta; the real event
    // and the drawing matrix come back afterwards, a throw included.
    void DispatchTouch(platform::GuiEventType kind, platform::Vector2 position, platform::Vector2 delta);
    // The walk pad's centre, GUI units from the bottom left of the screen.
    static constexpr platform::Vector2 PadPosition() { return {114, 112}; }
    // The still picture's side of touches (its own feature; without it, none): a pinch may work
    // it now (open, its image ready, its note not carried); a pinch's frame, moved or only
    // recorded (pan as fractions of the screen, zoom factor about pivot); its overlays are
    // hidden; its pointer states let go.
    virtual bool StillTakesPinch() const;
    virtual void PinchedStill(platform::Vector2 pan, float zoom, platform::Vector2 pivot, bool moved);
    virtual bool StillHidden() const;
    virtual void ReleaseStillPointer();

    // --- Timed cues and the passage -------------------------------------------------------------
    // Plays the cues crossed by the clock's move from before to elapsed and sets the water.
    void SoundCues(float before);
    // A recited action runs on its passages' clock, which SoundCues leaves alone: what its
    // timeline sounds at the action's very start plays here, as its recitation begins.
    void SoundRecitationStart();
    // The scripted walk through the bathroom doors, every frame of the Bathroom action.
    void PassDoors(float dt);

    // --- The handlers of the dispatch chain, in their order ----------------------------------------
    // Each returns true when it consumed the command (which ends the frame). Those of features
    // that are not built yet pass every command on.
    virtual void LanguageInput(Command cmd);
    virtual bool CommentaryCommand(Command cmd);
    virtual bool VoiceCommand(Command cmd);
    virtual bool WashCommand(Command& cmd);
    virtual bool StudyFrame(Command cmd);
    // Leaves the still picture: the time scale, the audio pause and walking as they were before.
    void ReleaseStill();
    virtual bool RiseInput(Command cmd);
    virtual void OpenObject();
    virtual bool WatchCommand(Command cmd);
    virtual bool ClothingCommand(Command cmd);
    virtual bool SelectPicture(Command cmd);
    virtual bool ReviewCommand(Command cmd);
    virtual bool FoldControl(Command cmd);
    virtual bool InspectCommand(Command cmd);
    virtual void StudyControls(Command cmd);
    virtual bool LearningCommand(Command cmd);
    virtual void SelectText(Command cmd);
    virtual void Browse(Command cmd);
    // A still picture may be taken now: nothing private, the wardrobe, journal and settings
    // closed, not in Bathroom, ChoosePlace or Dress, no fade, no view being restored after
    // watching and no watch slider dragged, the main camera on and drawing to the screen, and
    // the pipeline's settings and the lens there.
    bool CanStudyFrame() const;

    // --- What the handlers start (each of its own feature; those not built yet do nothing) ----------
    // The commentary of the passage being recited, or none; speaks the chosen Hebrew words.
    virtual const ReadingStudy* CurrentCommentary() const;
    virtual void PronounceSelection();
    // The guided rise: stop i holds at RiseStop(i) seconds of the Rise action; RiseMoment is the
    // stop the action has reached, 0 before the first.
    static float RiseStop(int i);
    int RiseMoment() const;
    // Watch closely: opens (true) or closes it; the studied action's length in seconds, its
    // moment i (0..3) as a fraction of it, and the moment samplePosition lies in.
    virtual void Watch(bool open);
    virtual float SampleDuration() const;
    virtual float Moment(int i) const;
    virtual int Detail() const;
    // The slow play rate of the sample: 1 at full speed, else 0.25 for a pour, 0.5 elsewhere.
    float WatchRate() const;
    // The sample's instant as watch closely opens: 0 before waking, the live instant while the
    // action runs, else the stage's default moment.
    float StartInstant() const;
    // The texts of the watched lesson in the study language: the four moment titles (the strip's
    // where they differ), the sheet's title, what to watch at a moment, the credit and the reason
    // at the current moment, and the sources of the motion (rows of the source library).
    std::array<std::string_view, 4> MomentTitles(bool he, bool strip) const;
    std::string_view HandTitle() const;
    std::string_view MotionLine(int moment) const;
    std::string_view MotionCredit() const;
    std::string_view MotionReason() const;
    std::span<const int> MovementSources() const;
    // The watched lesson takes the cup from the chair (rather than a pour).
    bool Taking() const;
    // Hand practice: starts it, and takes the commands while it runs.
    virtual void BeginHands();
    virtual void HandCommand(Command cmd);
    // Leaves it, back to the watch study as it was; starts it over at its first beat.
    void EndHands();
    void ResetHands();
    // The practice's state as a value, and the value written back (interface/HandPractice.h).
    HandPracticeState Hands() const;
    void Store(const HandPracticeState& s);
    // The washing rig that acts: the bedside one before Drain, else the washstand's (may be none).
    WashingPose* HandRig() const;
    // The practice's texts in the study language: the title, the question and the note.
    std::string_view HandsTitle() const;
    std::string_view HandQuestion() const;
    std::string_view HandsNote() const;
    // The practice sheet, the drag controls and the hand badges, on each GUI event while
    // practising; the practice camera after the frame's posing.
    void HandExercise();
    void GuideControls();
    void HandChoice(int sign);
    void HandsView();
    // The drag path on the screen (GUI units), the ring on the holding hand's handle, and the
    // handle mark of a side (+1 right) on the screen.
    void TraceGrip();
    Vector2 RingCentre() const;
    Vector2 HandMark(int sign) const;
    // The screen point (GUI units, y down) of a world point seen by the main camera.
    Vector2 OnScreen(platform::Vector3 world) const;
    // The bedside study takes the commands of watch closely in Wake.
    virtual void BedsideCommand(Command cmd);
    // Applies picture level 0..3 (0 cinematic, 1 high, 2 smooth, 3 ultra) from the settings
    // captured at start; remember stores it and shows the notice. Nothing before SetUpPicture.
    virtual void Picture(int index, bool remember);
    // The temporal anti-aliasing of the current picture level (the cinematic filter on a phone's
    // first level, the ultra history at the last).
    void ApplyTemporal();
    // The review quiz: the chapters answered in the current set; the current case's answer (0
    // unanswered); opens chapter c (wrapped into 0..7) of the set at its lesson; opens the next
    // unanswered chapter after the current one, else the summary; leaves the review with the
    // book as the review found it, back to play when resume is set.
    int Answered() const;
    int Answer() const;
    void OpenCase(int c);
    void AdvanceCase();
    void EndReview(bool resume);

    // --- State of the handlers -------------------------------------------------------------------------
    // The study book: the first entry on the contents page, the entry under the pointer there.
    int firstShown = 0;
    int pick = 0;
    // The review quiz.
    bool reviewFromPlay = false;  // opened from play, not from the book
    bool caseSummary = false;     // the summary shows instead of a question
    int caseChapter = 0, caseSet = 0;
    int jumpTo = 0;               // the chapter under the pointer in a chapter list
    // The book's view as the review found it.
    struct StudyView {
        int selected = 0;
        bool contents = false, sourcePage = false, inspecting = false;
    };
    StudyView previousStudy;

    // --- Garment practice -------------------------------------------------------------------------
    void ReadyCloth();
    void AdvanceCloth(float dt);
    float ClothStart() const;
    float ClothEnd() const;
    bool Sewing() const;
    // A gathering step, which passes the garment from hand to hand half way (6 and 10).
    bool Handoff() const;
    // The side whose landmark the pin follows: -1 on the gathering steps, else the side acting.
    int Leading() const;
    // The pin follows the pointer at card point p along the drag path; the goal never goes back.
    void SlideCloth(platform::Vector2 p);
    // The mode key's rect on the garment card, card units.
    static platform::Rect ClothSwitch(bool rightToLeft);
    // The drag path from the pin to its end point, drawn over the card at origin and size.
    void DrawStroke(platform::Vector2 origin, float size, platform::Vector2 pin, float start, float end) const;

    // --- Pause state ---------------------------------------------------------------------------
    // Re-applies the pause of walking, the action sounds and the recited voice from the hold
    // flags: everything pauses while the journal is open or a commentary is held, walking and
    // the action sounds also while an action is held or a motion is watched.
    void Freeze();

    // --- Preferences ------------------------------------------------------------------------------
    // Reads the general preferences (close views, slow actions, followed words, the sound mix,
    // the object glow) and applies the mix. At creation, after the language dialog is prepared.
    void LoadPreferences();
    // With mute, silences the sound effects and the voice; otherwise the mix decides: mix 1
    // silences the effects, mix 2 the voice. The mute itself is not stored.
    void ApplyMix(bool mute);
    // The sound effects and the voice are both silent.
    bool Silent() const;
    // While a passage is recited and not at its end: the voice pauses while the journal is open
    // or the reading is paused, else it plays on.
    void UpdateVoicePause();
    // Turns flag over and stores it (1 or 0) under key, saved at once.
    static void Flip(std::string_view key, bool& flag);

    // --- The recitation -----------------------------------------------------------------------
    // Adds the recitation's voice to this object: plain stereo, priority 12, volume 0.86, silent.
    void CreateVoice();
    // Reads the mouth curves ("Character/Articulation", required) and the breathing curves
    // ("Character/Phrasing", optional) of the built-in voice, and the pose rate.
    void LoadPerformance();
    // After LoadPerformance and the word cues: reads the packs present, then the chosen voice.
    void LoadVoiceLanguages();
    // Hebrew always; English and Russian when their pack is loaded.
    bool HasVoice(StudyLocale language) const;
    // voiceLanguage = "Devezer.VoiceLanguage" (default Hebrew) when it has a voice, else Hebrew.
    void RestoreVoicePreference();
    // Starts the recitation of this stage and step when the prayer tables hold passages for it.
    bool BeginRecitation();
    // Recites passage `index` of the reading list from its start.
    void PlayPassage(int index);
    // Binds the chosen voice's recording, word clock and curves to the passage being recited and
    // sets duration to the recording's length (without one, max(3 s, characters / 15)).
    void BindVoice();
    // The recording a passage is heard from in the chosen voice: the pack's take (returned in
    // take) or the built-in voice's.
    std::string RecordingOf(const Passage& passage, const VoiceTake** take = nullptr) const;
    // The recording read ahead when it is path, else the one the voice holds when it is path,
    // else path read now. Throws as platform::LoadClip does.
    std::shared_ptr<platform::AudioClip> Recording(const std::string& path);
    // Starts reading the recording heard next ahead, when what it is has changed; every frame.
    void ReadAhead();
    // Seeks to spoken word `index` of the bound clock (nothing without one); paused = hold.
    void ResumeWord(int index, bool hold);
    // Seeks to `at` seconds of the passage, at most its duration; paused = hold.
    void ResumeAt(float at, bool hold);
    // Restarts the playback clock's smoothing at `at` seconds.
    void ResetPlaybackClock(float at);
    // The voice clock after a frame step of dt seconds, from the voice's sample position: within
    // 0.84 of an audio block of it while the audio runs evenly, never backwards, at most duration.
    float PerformanceTime(float dt);
    // Drives a running recitation with the frame's command, in place of the stage input.
    void UpdateRecitation(Command cmd);
    // Stops the word pronunciation and releases the commentary's hold on the reading.
    void CloseCommentary();
    // The passage being recited; throws std::out_of_range outside a recitation.
    const Passage& Spoken() const;

    // --- The face that follows the voice (called once per frame after the updates; dt is the
    //     capture step when one is set, else the unscaled frame time) -------------------------------
    // Samples the bound mouth and breathing curves at the voice clock: returns the lips and
    // writes previousLips, consonants and cadence. Blends over 0.091 s after a seek, a change of
    // passage or voice, and the end of the recitation.
    platform::Vector3 Speech(float dt);
    // Eases throat, intention, phraseTilt (the thanks prayer's phrase windows) and vocalNod.
    void Phrasing(float dt);
    // The facial expression weight of the moment, 0..1 (the head turns it into a smile).
    float Expression() const;
    // The time of the face's timed curves: voiceElapsed for the built-in voice, else the
    // passage's progress times 7.12 s.
    float OpeningTime() const;

    // --- The on-screen interface (interface/) ------------------------------------------------------
    // The single entry of the interface, on every GUI event that reaches the controller: routes
    // keys, shows a dialog or the still picture in place of everything, else draws in GUI units
    // the panel of the current mode, the side note, the walk pad, the picture notice and the
    // fade, and turns a click on the scene into an object press or the bedside tap. The drawing
    // matrix is restored on every path, a throw included.
    void PaintRuzuvod();
    // In a rehearsal (platform::Gui::Rehearsing): paints, unseen, the first of what may come
    // next that was not rehearsed yet (the step's action under way, the next passages of the
    // reading, the reading the step begins, the next step and the reading that begins) with the
    // step's state as it begins, and
    // puts every field the painting reads or writes back as it was; at most one a frame, and one
    // with many lines still to shape is taken up again in the next frames until it is whole.
    void RehearseNext();
    // On a repaint: asks for a rehearsal while one may find something new, that is from a change
    // of what it reads until one finds nothing left to rehearse.
    void NoteRehearsal();
    // The interface is given over to a dialog, a still, the watching or the wash's result: no
    // rehearsal then. NotesKey: the notes' languages and pointing, for the rehearsals' keys.
    bool InterfaceAside() const;
    int NotesKey() const;
    std::tuple<int, int, const void*, int, int, int, int> rehearsalFor{-1, 0, nullptr, 0, 0, 0, 0};
    bool rehearsalDue = true;
    // How long a rehearsal shapes lines in one frame before it leaves the rest for the next.
    static constexpr std::chrono::microseconds RehearsalShaping{150};
    // What was rehearsed: stage, step, reading, passage, script, notes (and the action under way)
    // and screen.
    std::set<std::tuple<int, int, const void*, int, int, int, int>> rehearsed;
    // A press on the scene at uv (fraction of the screen, origin bottom left): tracked when the
    // picking pass (activeObjects) shows object 1 or 2 there at the current object stop.
    void PressObject(platform::Vector2 uv);
    // The tracked press moved to uv or was released there: abandoned beyond 13 (phones) or 6
    // GUI units of movement, a change of stop or a pending command; a release within the limit
    // sends Left or Right (object 1 or another) in the side-choosing steps, else Use.
    void TrackObject(platform::Vector2 uv, bool release);
    // Walking by touch is allowed now.
    bool WalkByTouch() const;
    // The current step's task page.
    Page Current() const;

    // The panels of play, drawn by the overlay root; each reads the state, draws and posts at
    // most one command.
    void Header();
    void HeaderSigns(float right, float y);
    void WashViewSelector();
    void Direction();
    void PlaceChoice();
    void PrayerCard();
    void WashModePanel();
    void WashPreviewBar();
    void RisePlayback();
    void EndCard();
    void WashResultPanel();
    void PictureNotice();
    void ActionBar();
    // What the action bar shows now for the step's task page, on the screen of the last painted
    // event; its texts view the page, which must outlive it.
    ActionBarView BarView(const Page& page) const;
    // The phone's large continue button, labelled with the stage's verb; clicks Use.
    void ContinueTouch(platform::Rect area);
    // One prayer-script tab of the prayer card.
    void LanguageTab(float x, float y, float w, std::string_view title, std::string_view he, Script choice,
                     Command cmd);
    // The Hebrew guidance line of the current situation, and the destination's Hebrew name.
    std::string_view HebrewHint() const;
    std::string_view DestinationName() const;
    // The rising runs by itself (not watched, not approaching); the bathroom passage runs.
    bool RisingNow() const;
    bool InPassage() const;
    // "Prayers · " and the current script's name, in English and in Hebrew.
    std::string_view PrayerCaption() const;
    std::string_view PrayerCaptionHe() const;
    // The row of the washing-camera buttons for a screen `width` units wide.
    static platform::Rect WashViewRow(float width);

    // Margins the side note and the lesson card take from the view, eased 0..1.
    float NoteRoom() const;
    float CardRoom() const;
    float WideMargin() const;
    // The side note's width, and whether it has room beside the panels now.
    float LeafWidth() const;
    bool HasMargin() const;
    bool ShowRiseGuide() const;
    // The recall question's title, and the title while a garment passes behind the back.
    std::string_view RecallTitle() const;
    std::string_view PassTitle() const;

    // Panels of the study modes, the dialogs and the still picture, which their own features
    // draw; until those exist they draw nothing.
    virtual void MotionLesson();
    // The bottom strip of watch closely: moments, play, speed and the timeline.
    void MotionStrip();
    // The foot of a lesson sheet: the sources toggle (reading `back` while the list is shown),
    // then in the row `keys` the view key, labelled with the view it turns to, and the key back
    // to the morning.
    void SheetFoot(Rect toggle, WatchTexts::Pair back, Rect keys, WatchTexts::Pair turn, WatchTexts::Pair resume);
    // The shoe lesson's sheet and the labels over the two shoes.
    void FootGuide();
    void PairLabels();
    // The sign of the shoe the shoe lesson shows: +1 right, -1 left.
    int ShoeSide() const;
    // The thirds of the front doorway's height, drawn over it in the doorway lesson's first view.
    void ThresholdScale();
    // The bedside study: the object (0..3) under a point of the screen (fractions, origin bottom
    // left), -1 for none or after Wake; the view centred (at once with jump, else easing); the
    // texts of an object; its look limits; the sheet, marks and card, the close-up's look
    // controls and one numbered mark; the camera and the close-up's turn about its aim; the
    // chair's bowl point in the world.
    int PointedObject(platform::Vector2 uv);
    void CentreView(bool jump);
    std::string_view Arrangement(int item) const;
    std::string_view Purpose(int item) const;
    static platform::Vector2 SightRange(int index, platform::Vector2 requested);
    void BedsideStudyView();
    void BedsideLook();
    void BedsideMark(int n, platform::Vector3 world, float dx, float dy);
    void BedsideCamera();
    void OrbitBedside(platform::Vector3& eye, platform::Vector3 aim);
    platform::Vector3 BowlPoint() const;
    virtual void SettingsPanel();
    virtual void Journal();
    virtual void GarmentPanel();
    virtual void DrawReadingDialog();
    virtual void DrawStill();
    // The still picture's parts: the focus mark over the picture rect, the status card and the
    // control bar, the note card beside the picture; which lesson the note shows, the bedside
    // item the still is about, and the note's texts and sources for a lesson index.
    void LensMark(Rect picture);
    void StillControls(Rect bar);
    void StillNote();
    int StillPage() const;
    int StillSubject() const;
    struct StillTexts {
        std::string_view kicker, title, text, reason;
    };
    StillTexts StillLesson(int index) const;
    std::span<const int> StillSources(int index) const;
    virtual void SideNote();
    // The walk pad at the lower left, while walking by touch is allowed (phones).
    virtual void DrawPad();
    // The reading text of the prayer card (content/RuzuvodPlayer_ReadingPanel.cpp): the passage
    // in the current script in area, composed again only when the text, the area's width or
    // height, the direction or the vowels change; the spoken words lit, the selected words while
    // the commentary is open, the word under the pointer.
    virtual void DrawReading(platform::Rect area);
    // Lays out value in area: the largest size from 32 (Hebrew) or 26 down to 14 at which the
    // lines fit the height, balanced line breaks, each word's bounds; rtl sets Hebrew right to
    // left in the Hebrew face and, with the vowels on, the passage's pointed words.
    void ComposeReading(platform::Rect area, std::string_view value, bool rtl);
    // The pointer over one line at (x, y) (its left edge and top): a press on a word opens its
    // commentary or replays it (a pending command, the event used, −1); on a desktop's repaint
    // the word under the pointer (its index in the line) with its commentary previewed; else −1.
    int ReadingPointer(const ReadingLine& item, float x, float y);
    // The Hebrew words (first, last) behind word `printed` of the shown script: its commentary
    // range in English and Russian, the same word otherwise; always within the Hebrew words.
    platform::Vector2Int HebrewSelection(int printed) const;
    // Reads "Study/Commentary" (optional) into commentary, each reading checked against its
    // passage; a reading that does not fit is left out with a warning. After LoadSiddur.
    void LoadCommentary();
    // The commentary's note above the prayer card (bottom: the card's top) and its buttons in
    // the card while the reading is held (row: the top of the card's track).
    virtual void CommentaryPanel(float x, float bottom, float w);
    virtual void CommentaryActions(float x, float row, float w);

    // --- The reading dialogs (interface/RuzuvodPlayer_Dialogs.cpp) -------------------------------
    // The first-start language choice, the welcome panel after it and the Russian source
    // preview: each covers the screen and takes every event while it is open.
    StudyLocale focusedLanguage = StudyLocale::English;  // the tile the keys move in the language dialog
    // Russian notes on the library's sources and Russian pages on the same topics, by library
    // row ("Study/SourcesRu", "Study/LinksRu"); read once at creation.
    std::map<int, std::string> sourceNotesRu, sourceLinksRu;
    bool ReadingDialogOpen() const { return choosingLanguage || showingWelcome || sourcePreview >= 0; }
    // At creation, after the lessons: reads the Russian source tables, focuses the study
    // language and opens the language dialog unless a language was chosen in this run (or the
    // game runs headless).
    void BeginLanguageChoice();
    static void ResetLanguageChoice() { languageChosen = false; }
    // Each of the dialogs about the screen's centre (cx, cy) in GUI units.
    void WelcomePanel(float cx, float cy);
    void LanguagePanel(float cx, float cy);
    void SourcePanel(float cx, float cy);
    // The caption and the three voice languages, from left at y; light on parchment, else dark.
    void VoiceSelector(float left, float y, bool light);
    // Opens library source index: the Russian preview while Russian notes are on, else its
    // address (the Hebrew one with Hebrew notes) in the browser. An index outside the library
    // opens nothing.
    void OpenSource(int index);
    // The Russian note and the Russian page of a source; empty when the tables have none.
    std::string_view RussianSourceNote(int index) const;
    std::string_view RussianSourceLink(int index) const;

    // --- The settings panel and the about page (interface/RuzuvodPlayer_Settings.cpp) ------------
    int phoneArticle = 0;  // the about page's article: 0 who it is for, 1 the sources, else credits
    // A text the pages compose from parts ("3 / 8", "Next   ·   Turn"), written at once; reused,
    // so composing allocates nothing once it has grown.
    std::string composed;
    // The about page inside the settings card (phones).
    void AboutThisRuzuvod();
    // A link button drawn in r; true when it was pressed in this event (the Tap cue plays and the
    // event is used), so the caller acts at once.
    bool PhoneLink(platform::Rect r, std::string_view english, std::string_view hebrew, bool selected);
    // The commentary book was read and holds at least one passage: the settings' hint on
    // studying the prayers then tells of hovering and studying a word.
    virtual bool CommentaryLoaded() const;

    // --- The side note and the rise card (content/RuzuvodPlayer_SideNote.cpp) ----------------------
    void RiseCard();
    // The offer below the side note in Rise: study the rise, or where the guided rise goes next.
    void RiseOffer(float x, float y, float w, float h);
    // A garment is being passed behind the back (the wardrobe open, an action running); the
    // garment studio reports it, none until it exists.
    virtual bool PassingGarment() const;
    // The recall question's prompt, and the game's title, in the study language.
    std::string_view RecallPrompt() const;
    std::string_view GameTitle() const;
    // The texts of rise stop i (0..6): "Getting up  3/7", the title, the action and the reason.
    struct RiseTexts {
        std::string heading;
        std::string_view title, action, reason;
    };
    RiseTexts RiseLesson(int i) const;
    mutable RiseTexts stillRise;  // the rise card's texts as the still's note shows them

    // --- The study book's pages (content/RuzuvodPlayer_StudyBook.cpp) ------------------------------
    // Each draws into the book's content column, 713 units wide from x.
    void Contents(float x, int chapter);
    void SourceRow(float x, const StudyNote& note);
    void PageBar(float x, int chapter);
    void Sources(float x, const StudyNote& note);
    // One button per library row of list, fitted into (x, y, w, h) under its caption.
    void SourceButtons(float x, float y, float w, float h, std::span<const int> list);
    // The library rows the shown lesson cites (none for an entry the citation map lacks).
    std::span<const int> CitedSources() const;
    // The garment step the garment-step viewer shows: its sources and its note. That viewer
    // is its own feature; until it exists there is none.
    struct FoldCitation {
        std::span<const int> refs;
        std::string_view en, he;
    };
    virtual FoldCitation ShownFold() const;
    // The inner pages of other study views drawn into the book's leaf (the fringe-corner model
    // and the garment-step viewer), and whether each exists: the lesson page offers a view in
    // 3D only when it does. None until those features override them.
    virtual void DrawCornerModel(float x);
    virtual void DrawFold(float x);
    virtual bool HasCornerModel() const;
    virtual bool HasFoldViewer() const;

    // --- The review quiz's pages (content/RuzuvodPlayer_Review.cpp) --------------------------------
    const RuzuvodCase& CurrentCase() const;
    void ReviewPage(float menu, float x);
    void ReviewAnswers(float x, int done);
    void ShowQuestion(float x);

    // --- The choreography (choreography/): after every frame's updates the character, the
    //     props and the camera are posed for the stage, each pose a closed-form function of the
    //     action's progress, its seconds and the breathing phase ------------------------------
    // Sources: RuzuvodPlayer_Posing.cpp (the after-frame order, the panels' easing, the stage
    // dispatch and its small properties), RuzuvodPlayer_Face.cpp (the face from the voice),
    // RuzuvodPlayer_Shots.cpp (the shot kit), RuzuvodPlayer_Bed.cpp and PrayerWrist.cpp (the
    // lying body, the praying hands, the bed camera), RuzuvodPlayer_Bedding.cpp and Bedding.cpp
    // (the duvet and the throw), RuzuvodPlayer_Rising.cpp (the bedside washing and standing up),
    // RuzuvodPlayer_Changing.cpp and Drape.cpp (changing under the cover, the shower room's
    // start and end), RuzuvodPlayer_Doors.cpp (the bathroom passage).
    class PrayerWrist;  // choreography/PrayerWrist.h
    class Drape;        // choreography/Drape.h

    // The depth of field the last shot asked for: the blur ramp from start to end metres, its
    // largest radius; written to the lens when the scene has one.
    struct FocusBand {
        bool on = false;
        float start = 0, end = 0, radius = 0;
    };
    // The face of this frame as the choreography drives it: the gaze point of the last Attend
    // (none when not set this frame) and the inputs of the head's drive.
    struct FaceFrame {
        const platform::Transform* neck = nullptr;  // the neck the gaze was taken from
        std::optional<platform::Vector3> gaze;
        const platform::Transform* root = nullptr;  // the spine the face is bound to
        platform::Vector3 lips{}, consonants{};
        float seconds = 0, attention = 0, downward = 0, brow = 0, dt = 0, gratitude = 0, drowsy = 0;
        float settle = 0;  // the head's upkeep step: 0 while the scene is held or watched
        bool shut = false;
        float lipsWet = 0, cheeks = 0, wetTime = 0, dry = 0;
    };

    // The after-frame order: the panels, the stage's pose and the washing camera, the head's
    // upkeep. Nothing while a still picture is shown or in the frame it was left.
    void AfterFrame();
    // Eases noteRoom and cardRoom toward their goals (the first call puts them there).
    void FrameCards();
    // The stage dispatch: which posing routines run this frame, with which time.
    void PoseRuzuvod();
    // The face, the chest and the brows from the voice and the stage.
    void UpdateSpeechPose();
    // The smoothstep of t between the edges low and high; 0 when they are equal. Inline: the
    // cloth's closed forms call it many times per vertex.
    static float Ease(float low, float high, float t) { return platform::Window(low, high, t); }
    // The time step of cloth and swinging props: 0 while the scene is held, else ActionDelta.
    float ClothDelta() const;
    // The length of the current sink step: 5.56 and 10.2 s in Freshen, 1.95 and 7.188 s in Dry.
    float SinkSeconds() const;
    bool Pouring() const { return stage == Stage::BedWash || stage == Stage::Wash; }
    bool AtSinkLesson() const { return stage == Stage::Freshen || stage == Stage::Dry; }
    bool FootLesson() const { return stage == Stage::Footwear; }
    // The shoe step the close study shows: sampleShoe, the other foot when the left leads.
    int PracticeShoe() const { return sampleShoe ^ (studyLeft ? 1 : 0); }
    void ClearRiseGuide();
    // The eyes follow a world point this frame (the last call of a frame wins); ignored for a
    // point behind the face.
    void Attend(const platform::Transform& neck, platform::Vector3 point);

    // The shot kit. The picture's left for a camera at eye looking at aim (zero when the view
    // is vertical); the vertical field of view that shows horizontalDeg across the view.
    static platform::Vector3 PictureLeft(platform::Vector3 eye, platform::Vector3 aim);
    float VerticalFor(float horizontalDeg) const;
    // The main camera at eye, turned toward aim with world up, with field of view fov.
    void PlaceCamera(platform::Vector3 eye, platform::Vector3 aim, float fov);
    // A bedside shot: at eye looking at `at` shifted left by left metres at full side note, the
    // field of view at least fov and wide enough for width degrees across; a focus band from
    // just before the subject.
    void ChairCamera(platform::Vector3 eye, platform::Vector3 at, float fov, float width, float left);
    void SetFocus(float start, float end, float radius);

    // In bed. Pose: the base pose for the sitting-up fraction t (0 lying, 1 sitting) with the
    // eyes, the covers, the arms and the bed camera. RecliningThanks: the thanks said lying on
    // the side, at progress t. SayThanks: the palms together, 0 apart to 1 pressed.
    void Pose(float t);
    void RecliningThanks(float t);
    void SayThanks(float palms);
    float ThankfulLean(float seated) const;
    void PlaceArm(ArmPose arm, float lift, float t, float bearing);
    float PrayerTurn(float incline) const;
    // Seats the head on the neck (0) or on the pillow (1).
    void SettleHead(float onPillow);
    // The camera while lying on the side, at phase q.
    void SideView(float q);
    static float QuiltWeight(float seated) { return 1 - Ease(0.109f, 0.224f, seated); }
    static float RestCurl(int sign) { return sign > 0 ? -0.0243f : 0.0067f; }

    // The bedding: fitted at creation; pressed for the sitting fraction t and the side phase
    // (-1 when not lying on the side); RestOnQuilt is true when it pressed the covers anew.
    void FitBedding();
    static float HemAllowance(platform::Vector3 p);
    void QuiltWeave();
    bool RestOnQuilt(float t, float side);

    // The bedside washing and rising.
    void TurnToWater(float t, bool returning);
    void TakeCupView(float t);
    void AtBedside(float t);
    void BedExitView(float placed, float s);
    void StandWithBasin(float s);
    void BeginStanding();
    void EndStanding();
    // Builds the walking body's carrying (left) and free (right) arm poses.
    void SetHands();

    // Changing: under the bed cover, or behind the screen in the shower room.
    void CoverUp();
    void BeginChanging();
    void EndChanging();
    void AnimateBlanket(float progress);

    // The bathroom passage.
    void EnterPassage();
    static float DoorSlide(float seconds, float open, float close);
    static float PlaneSlide(float seconds, float start);
    // The passage walk's paced move from a to b seconds at `now`: 0 before a, 1 from b, with
    // 0.252 s of constant acceleration at each end.
    static float Pace(float now, float a, float b);
    void PullDoor();
    void PassageShot();

    // The posing and shots of the stages after the bathroom, each of its own feature; until one
    // is built it leaves the pose and the camera as they stand.
    virtual void ApplyWashCamera();
    virtual void DetailCamera();
    virtual void UpdateFold();
    virtual void AtTheBook(float t);
    virtual void AtTheBasin(float t);
    virtual void DryHands(float t, bool face);
    virtual void PresentClothes(float t);
    virtual void InspectCorner(float t);
    virtual void ShoeView(float t);
    virtual void TakeBag(float t);
    virtual void TouchCase(float t);
    virtual void CarryBag(float amount);
    virtual void EntryShot(float t);
    virtual void PrintedView();
    virtual void ReadingShot();

    void BeginWashTake();
    void ResolveWash(Command choice);
    void ClearWashCamera();
    // The prayer book on the desk: a page turn for the current step, its state, its end.
    bool StartTurn();
    bool Turning() const;
    void SettleTurn();

    // --- State of the choreography ---------------------------------------------------------------
    float readingIncline = 0, readingNod = 0, readingNodRate = 0;  // the standing reading posture
    FocusBand focus;
    FaceFrame face;
    // The lying body: how far the camera came in during the thanks, the blend to the basin shot.
    float quietPush = 0, basinView = 0;
    std::unique_ptr<PrayerWrist> nearWrist, farWrist;
    // The bedding's deformers: the bolster, the mattress, the quilt's offsets and its light.
    std::unique_ptr<Pillow> pillow;
    std::unique_ptr<SeatPadding> mattress;
    std::unique_ptr<Duvet> nightCover;
    std::unique_ptr<QuiltLight> quiltLight;
    platform::Handle<platform::Transform> fabric;                   // "FittedDuvet"
    std::unique_ptr<platform::Mesh> paddedCover, knittedThrow;      // their own mesh instances
    platform::Handle<ClothHistory> quiltMotion, woolMotion;
    std::vector<platform::Vector3> freeFold, pressedFold, throwRest, throwShape;
    std::vector<platform::Vector3> duvetScratch, throwScratch;      // the chair push's arrays
    bool beddingOff = false;  // a pressing failed; the bedding stays as it was
    std::unique_ptr<PulledQuilt> folded;
    // The camera handed over when standing began.
    platform::Vector3 trailingEye{}, trailingAim{};
    float trailingField = 0;
    std::unique_ptr<Drape> quilt;  // the bed cover while changing in bed
    std::unique_ptr<platform::Mesh> coverSewn;  // its mesh, made ahead
    static constexpr const char* CoverName = "Bed cover";

    // The reading at the desk: the posture's weight, each hand's reach to the page (0..1), the
    // smoothing rates of the reader's lean and turn, and whether the spoken word is on the spread.
    float deskLean = 0, rightReach = 0, leftReach = 0, bookPitchRate = 0, bookYawRate = 0;
    bool lineReady = false;
    // The index of the word spoken at elapsed, 0 without a word clock.
    int HeardWord() const;
    // The page turn's pose at progress t of the turning action.
    void TurnLeaf(float t);
    // Uniform Catmull-Rom sample of a key table at leaf angle `angle` (20 keys per unit, the last
    // key held beyond the table).
    static platform::Vector3 PaperKey(std::span<const platform::Vector3> path, float angle);

    // The bell that rises over a..b and falls over c..d: Ease(a, b, t) * (1 - Ease(c, d, t)).
    static float Bell(float a, float b, float c, float d, float t);
    // The wardrobe: the held bundle's pull toward the chest (0..1, on the bathroom route as he
    // walks in), the pieces of the wardrobe sequence, and the pocket's stroke and touch (0..1).
    float FoldToChest() const;
    void SlideDoor(float t);
    void ReadHem(float t);
    void HoldFold(const ArmPose& arm, float t);
    void WardrobeView(float t);
    void SetOnChair(float t);
    static float PocketStroke(float t);
    static float PocketTouch(float t);
    // The close view of a fringed corner on the given side (+1 right) and end (+1 front).
    void CornerShot(const platform::Transform& body, float side, float front, float t);
    BagSwing hanging;  // the carried bag's swing
    // The laced shoe pair is on his feet, crouching and stepping into the shoes as the shoe
    // view frames them (the shoes' own feature; until it exists the walking camera's shoe view
    // stays).
    virtual bool LacedShoes() const;
    platform::Handle<DerbyPair> lacedShoes;  // the laced pair, none without its model and book

    // The washing perspectives. In the first person the head's renderers move to the portrait
    // layer, which the main camera stops drawing while shadows and the washstand mirror keep it.
    static constexpr int PortraitLayer = 29;
    static constexpr std::uint32_t PortraitBit = 1u << PortraitLayer;
    void HideWashPortrait(platform::Transform& neck);
    void ShowWashPortrait();
    void WashEyes(const WashingPose& pose);
    void WashShoulder();
    void WashFilm();
    platform::Handle<platform::Transform> hiddenPortrait;  // the neck whose head is hidden, or none
    // The objects moved to the portrait layer with the layer each had, and the scratch list of the
    // renderers under the hidden neck.
    std::vector<std::pair<platform::Handle<platform::SceneObject>, int>> portraitLayers;
    std::vector<platform::Renderer*> washPortrait;
    std::uint32_t previousPortraitBit = 0;  // the camera's portrait bit before it was hidden
    platform::Handle<MirrorFinish> washMirror;  // the washstand mirror on the camera, looked up once
    // The shot while the blessings are said at the washstand (sway: metres added to the eye's x).
    void SinkBlessing(float sway);

private:
    // The branches of PoseRuzuvod and their parts.
    void PoseInBed(float t);
    void PoseUpright(float t, float s);
    void PoseReading(platform::Transform* neck, float t);
    void PoseWashstand(platform::Transform* neck, float t, float s);
    float HandsWet(float t, float s) const;
    void DirectGaze(const platform::Transform& neck);
    void PoseTap(float t, float s);
    // The bed shot of Pose at the sitting fraction t.
    void BedCamera(float t);

    bool wardrobeOpen = false;
    bool standingTried = false;  // the switch to the walking body was made (or failed)
    bool washCameraInUse = false;

    // Moves the player object by delta in sub-moves (the passage).
    void MovePlayer(platform::Vector3 delta);
    bool KeyRowHolds(int when) const;
    bool PollKeys(Command& out) const;
    Command MapKeyEvent(platform::Key key) const;
    bool hadFocus = true;   // focus and pause as last seen, to notice their changes
    bool wasPaused = false;
    platform::Vector3 Position() const;
    // The aspect of the main camera (the screen's while there is none).
    float CameraAspect() const;

    // Creation's look-ups. Each throws an invalid-data error that names what is missing.
    platform::SceneObject& Required(const platform::Handle<platform::SceneObject>& reference,
                                    const char* name) const;
    static platform::Transform& RigChild(const platform::Transform& parent, const char* name);
    void FindRig();
    void PlaceFirstShot();
};

}  // namespace devezer
