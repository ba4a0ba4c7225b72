// Creation in its fixed order, a creation that fails at one step, and teardown.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "character/CameraRoom.h"
#include "platform/core/Application.h"
#include "interface/PreferenceKeys.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/io/Preferences.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "tests/controller/ControllerHarness.h"
#include "tests/controller/ResourceOverrides.h"
#include "washing/WashingWater.h"

namespace devezer::testing {
namespace {

// The order of creation, step by step, and whether the step's part of the game is built; the
// steps whose work needs the apartment's own models (the vessels' and bedroom's finishes, the
// hands' light) are seen doing it in the apartment (RestartTests), not in the bed scene here.
struct Step {
    // Compared by its text with the name the controller gives the step at the same index, so a
    // renamed step must be renamed here too.
    const char* name;
    // True demands a function to run at this place in the controller's list, false demands a null
    // one. Each entry is true at present, so the branches for steps not built wait for the next
    // unfinished step.
    bool built;
    // Such a step is still run in the bed scene; only the check that it changed something is left
    // out.
    bool inApartment = false;
};
// Matched by index against RuzuvodPlayer::CreationSteps(), so a step added, dropped or moved in
// the controller needs the same change here. The failure cases further down also lean on this
// order: the step after a case's lastStep is the one that throws.
constexpr Step creationOrder[] = {
    {"walk", true},
    {"touch", true},
    {"walking off", true},
    {"view", true},
    {"sounds", true},
    {"prayers", true},
    {"lessons", true},
    {"language choice", true},
    {"preferences", true},
    {"wash view", true},
    {"bathroom suite", true},
    {"daylight", true},
    {"exposure and anti-aliasing", true},
    {"water jet pass", true},
    {"picture settings", true},
    {"skin light pass", true},
    {"finishes", true, true},
    {"clothes shelf", true},
    {"clocks, prayer book and towel", true},
    {"skullcap", true},
    {"rig", true},
    {"first camera points", true},
    {"arm poses", true},
    {"nightshirt and bedding", true},
    {"portrait", true},
    {"voice", true},
    {"materials and mirror", true},
    {"praying wrists", true},
    {"hands and garments", true, true},
    {"bedside rig", true},
    {"room light and fabric shadows", true},
    {"shelf panel", true},
    {"towel bag", true},
    {"shoes", true, true},
    {"tap", true},
    {"first pose", true},
    {"object picking", true},
};

// A bed scene with the player object, whose controller wakes when Wake is called.
class Bed {
public:
    // The clock, the input and the resource roots are process-wide, so they are put in place
    // before any object is built. The controller is added but not woken, which leaves a test time
    // to damage the rig, add a camera or change the roots before creation runs.
    Bed() {
        platform::Time::Use(&clock);
        platform::Input::Use(&input);
        platform::Resources::SetRoots({DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
        // The rig's origin. The first camera points expected below are offsets from this very
        // position.
        references.Build(scene, {-0.5f, 0.4f, -1});
        // A place for the neck that the rig test can recognise again as neckRest.
        references.neck->GetTransform().SetLocalPosition({0, 0.3f, 0.05f});
        body = scene.CreateObject("Player");
        walk = body->AddComponent<BedroomWalk>();
        camera = scene.CreateObject("Main Camera", &body->GetTransform());
        walk->view = &camera->GetTransform();
        // Must come before the controller is added: on an active object creation would start at
        // once, with no references given yet.
        body->SetActive(false);
        player = body->AddComponent<RuzuvodPlayer>();
    }
    // The scene is emptied first, while its components can still reach the clock and the input.
    // Both are members of this object, so the process-wide pointers to them must be dropped before
    // they go.
    ~Bed() {
        scene.Clear();
        platform::Time::Use(nullptr);
        platform::Input::Use(nullptr);
    }
    // The references go in before the object is switched on, because switching it on runs
    // creation, which reads them. An exception thrown by a creation step comes out of this call.
    void Wake() {
        references.Give(*player);
        body->SetActive(true);
    }
    // One sixtieth of a second in the engine's order: time moves first, then the input, Update,
    // LateUpdate and the end of the frame. The teardown test needs such a frame after Destroy
    // before it looks at what is left.
    void Frame() {
        clock.Advance(1.0f / 60);
        input.BeginFrame();
        scene.RunPhase(platform::Phase::Update);
        scene.RunPhase(platform::Phase::LateUpdate);
        scene.EndFrame();
    }

    // Declared before the scene, so the clock and the input are destroyed after it.
    platform::Clock clock;
    platform::InputState input;
    platform::Scene scene;
    BedReferences references;
    // This pointer and the ones below refer to what the scene owns. They are dead after
    // scene.Clear() and must not be deleted.
    platform::SceneObject* body = nullptr;
    platform::SceneObject* camera = nullptr;
    BedroomWalk* walk = nullptr;
    RuzuvodPlayer* player = nullptr;
};

// Checks the order twice: in the list the controller publishes, and in the record it keeps while a
// real creation runs. A list in the right order that creation did not follow would pass the first
// half only.
TEST(Creation, RunsItsStepsInTheirOrder) {
    const auto steps = RuzuvodPlayer::CreationSteps();
    // Fatal, since the loop indexes creationOrder with the controller's count and would read past
    // the table if that list were longer.
    ASSERT_EQ(steps.size(), std::size(creationOrder));
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(creationOrder[i].name);
        EXPECT_STREQ(steps[i].name, creationOrder[i].name) << "step " << i + 1 << " is out of its place";
        EXPECT_EQ(steps[i].run != nullptr, creationOrder[i].built);
        // Steps without a function are not expected in the record of what ran.
        if (creationOrder[i].built) expected.emplace_back(creationOrder[i].name);
    }

    Bed bed;
    bed.Wake();
    // The record holds C strings. Copied into std::string they are compared by text; as bare
    // pointers, two equal names could count as different.
    const std::vector<std::string> ran(bed.player->created.begin(), bed.player->created.end());
    EXPECT_EQ(ran, expected);
    EXPECT_FALSE(bed.player->failed);
}

// What creation can change, taken as a whole: the controller's own bytes (every field it sets, a
// container that fills or a part it makes), and the scene's objects, components, their switches
// and poses.
std::string Fingerprint(const RuzuvodPlayer& p, const platform::Scene& scene) {
    // Raw bytes, pointers included, so a print means something only beside another print of the
    // same object in the same run. A field written with the value it already had leaves no trace,
    // which is why the test below stores choices that differ from the defaults.
    std::string print(reinterpret_cast<const char*>(&p), sizeof(RuzuvodPlayer));
    const auto components = scene.FindComponents<platform::Component>(true);
    // Adds the address of a part and not its content: a material or mesh exchanged for another
    // shows up here, one edited in place does not.
    auto add = [&print](const void* part) { print.append(reinterpret_cast<const char*>(&part), sizeof part); };
    for (const auto* c : components) {
        // One letter for each component, so a switch turned on or off changes the print even when
        // the number of components stays the same.
        print += c->Enabled() ? 'e' : 'd';
        if (const auto* r = dynamic_cast<const platform::Renderer*>(c))
            for (const platform::Material* m : r->SharedMaterials()) add(m);
        if (const auto* f = dynamic_cast<const platform::MeshFilter*>(c)) add(f->GetMesh());
    }
    // The slashes keep the counts apart: without them 12 objects with 3 components would read like
    // 1 object with 23.
    print += std::to_string(scene.ObjectCount()) + "/" + std::to_string(components.size()) + "/" +
             std::to_string(scene.ChangeCount());
    return print;
}

// A step the list calls built does something, each in its turn, on a phone (where touch is
// switched on) in a bed scene with a clothes shelf, a camera and choices that are not the
// defaults; a step it calls not built has nothing to run.
TEST(Creation, EveryStepCalledBuiltDoesSomething) {
    // Set before the steps run, as the touch step has something to do only on a phone. The setting
    // is process-wide and is taken back at the end of the test.
    platform::Application::SetPhone(true);
    // The process id keeps test processes running side by side from sharing one preference file.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("devezer-creation-" + std::to_string(::getpid()) + ".json");
    std::filesystem::remove(file);
    {
        // The store is declared before the bed and so outlives it. The inner block ends both
        // before the file is removed.
        platform::PreferenceStore store(file);
        platform::Preferences::Use(&store);
        // Close views are on when nothing is stored, so reading a 0 changes a field and the
        // preference step leaves a trace in the print.
        store.SetInt(prefs::InteractionGlow, 0);
        store.SetInt(prefs::CloseViews, 0);
        Bed bed;
        // These two names stand for the clothes shelf. In a scene without them the controller's
        // outfit stays null, as the rig test below shows, and the shelf step would have nothing to
        // do.
        platform::SceneObject* furnishings = bed.scene.CreateObject("Revu furnishings");
        bed.scene.CreateObject("Haberdashery", &furnishings->GetTransform());
        bed.camera->AddComponent<platform::Camera>();
        bed.references.bag->GetTransform().SetPosition({1.2f, 0.5f, -2});  // where the bag is taken from
        // Given by hand instead of through Wake: the player object stays switched off, so creation
        // does not run by itself and the loop can run each step alone.
        bed.references.Give(*bed.player);
        RuzuvodPlayer& p = *bed.player;
        const auto steps = RuzuvodPlayer::CreationSteps();
        ASSERT_EQ(steps.size(), std::size(creationOrder));
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(creationOrder[i].name);
            if (!creationOrder[i].built) {
                EXPECT_EQ(steps[i].run, nullptr);
                continue;
            }
            ASSERT_NE(steps[i].run, nullptr);
            // Run without a comparison, so that the steps after it still find the state the real
            // order would give them.
            if (creationOrder[i].inApartment) {
                steps[i].run(p);
                continue;
            }
            const std::string before = Fingerprint(p, bed.scene);
            steps[i].run(p);
            // Written as a plain truth check, because EXPECT_NE would print both raw byte strings
            // on a failure.
            EXPECT_TRUE(Fingerprint(p, bed.scene) != before) << "a step called built did nothing";
        }
        // The steps were run by hand, so their work is also taken down by hand, while the
        // preference store is still in use.
        p.Destroy();
        platform::Preferences::Use(nullptr);
    }
    std::filesystem::remove(file);
    platform::Application::SetPhone(false);
}

// The camera component is added before Wake, since creation looks it up on the walk's view. The
// test then compares what creation found with the objects Bed built.
TEST(Creation, FindsTheRigAndTheFirstShotAndDisablesTheWalk) {
    Bed bed;
    platform::Camera* view = bed.camera->AddComponent<platform::Camera>();
    bed.Wake();
    RuzuvodPlayer* p = bed.player;

    EXPECT_EQ(p->walk.Get(), bed.walk);
    EXPECT_FALSE(bed.walk->Enabled()) << "the man lies in bed";
    EXPECT_EQ(p->view.Get(), view) << "the camera on the walk's view";
    EXPECT_TRUE(p->sounds);
    EXPECT_TRUE(p->suite);
    EXPECT_EQ(p->suite->Owner().Name(), "Bath suite");
    EXPECT_EQ(p->outfit, nullptr) << "no clothes shelf in this scene";
    EXPECT_EQ(p->spine.Get(), &bed.references.spine->GetTransform());
    EXPECT_EQ(p->head.Get(), &bed.references.neck->GetTransform());
    // The local position Bed gave the neck, remembered at creation.
    EXPECT_EQ(p->neckRest, (platform::Vector3{0, 0.3f, 0.05f}));
    EXPECT_TRUE(p->awakeEyes && p->sleepingEyes && p->covers && p->right && p->left);
    // The right arm is the near one with sign 1, the left the far one with sign -1; a swap would
    // mirror whatever is scaled by the sign.
    EXPECT_EQ(p->nearArm.upper, p->right.Get());
    EXPECT_EQ(p->nearArm.sign, 1);
    EXPECT_EQ(p->farArm.upper, p->left.Get());
    EXPECT_EQ(p->farArm.sign, -1);
    // Measured from the rig's origin (-0.5, 0.4, -1): the camera starts at (-1.659, 1.38, -0.26)
    // and looks at (-0.367, 0.618, -1.209).
    EXPECT_EQ(p->initialPosition, (platform::Vector3{-0.5f - 1.159f, 0.4f + 0.98f, -1 + 0.74f}));
    EXPECT_EQ(p->initialTarget, (platform::Vector3{-0.5f + 0.133f, 0.4f + 0.218f, -1 - 0.209f}));
    EXPECT_EQ(p->washView, WashView::Cinematic);
    EXPECT_EQ(p->tap->Owner().Name(), "Faucet stream");
    // The stream has its water from the start but does not run yet.
    EXPECT_NE(p->tap->Water(), nullptr);
    EXPECT_FALSE(p->tap->Flowing());
    EXPECT_EQ(p->garmentSteps.Count(), 15);
}

TEST(Creation, TheWashingViewFollowsTheStoredCloseViews) {
    const auto file =
        std::filesystem::temp_directory_path() / ("devezer-views-" + std::to_string(::getpid()) + ".json");
    for (const bool close : {true, false}) {
        SCOPED_TRACE(close ? "close views on" : "close views off");
        // Removed on each pass, so the first one finds nothing stored and tests the default, which
        // is on.
        std::filesystem::remove(file);
        platform::PreferenceStore store(file);
        platform::Preferences::Use(&store);
        // The key is spelled out instead of taken from PreferenceKeys.h, so a change to the stored
        // name, which would lose a player's choice, fails here.
        if (!close) store.SetInt("Devezer.CloseViews", 0);
        {
            Bed bed;
            bed.Wake();
            EXPECT_EQ(bed.player->closeViews, close);
            EXPECT_EQ(bed.player->washView, close ? WashView::Cinematic : WashView::ThirdPerson);
        }
        platform::Preferences::Use(nullptr);
    }
    std::filesystem::remove(file);
}

// Each case spoils one thing creation needs and then checks four results: the exception's text,
// the last step recorded, a controller that stays still, and a scene cleared of what the earlier
// steps had made.
TEST(Creation, AFailureAtAnyStepLeavesAFailedControllerThatNeverRuns) {
    struct Case {
        const char* what;
        // Called once the bed is built, so there is a rig to damage, and before the references are
        // handed over, so a reference set to null reaches the controller.
        std::function<void(Bed&, const Overrides&)> inject;
        std::string message;
        // The step that throws is not recorded itself. With no rig model the record ends at
        // "skullcap", and the one that failed is the next in creationOrder, "rig".
        const char* lastStep;  // the last step that ran
    };
    const std::vector<Case> cases = {
        {"no content at all", [](Bed&, const Overrides& o) { platform::Resources::SetRoots({o.folder}); },
         "Missing font Study/BayitTitle", "sounds"},
        {"a broken rise note table",
         [](Bed&, const Overrides& o) {
             // A single line, which cannot give the seven stops the message asks for.
             o.Write("Study/RiseNotes.txt", "Cup\tA\tB\tC\tD\tE\tF\t1\n");
             // The override folder comes first and wins for the file it holds; the other roots
             // still supply the rest.
             platform::Resources::SetRoots({o.folder, DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
         },
         "Expected seven stops when rising.", "prayers"},
        {"no rig model", [](Bed& b, const Overrides&) { b.references.model = nullptr; },
         "The scene reference model is not set", "skullcap"},
        {"a rig without its closed eyes",
         [](Bed& b, const Overrides&) { b.scene.DestroyImmediate(b.scene.Find("Neck/ClosedEyes")); },
         "The rig has no \"ClosedEyes\" under \"Neck\"", "skullcap"},
        {"an arm without its forearm",
         [](Bed& b, const Overrides&) { b.scene.DestroyImmediate(b.scene.Find("LeftArm/LeftForearm")); },
         "The rig has no LeftArm with its LeftForearm", "first camera points"},
        {"a cut articulation", [](Bed&, const Overrides& o) { o.Cut("Character/Articulation", 0.5); },
         "Character/Articulation: Unexpected end of data", "portrait"},
        {"no portrait model", [](Bed&, const Overrides& o) { o.Hide("RuzuvodPortrait.glb"); },
         "Missing portrait model RuzuvodPortrait", "nightshirt and bedding"},
        {"no basin", [](Bed& b, const Overrides&) { b.references.basin = nullptr; },
         "The scene reference basin is not set", "hands and garments"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Overrides overrides;
        Bed bed;
        c.inject(bed, overrides);
        bed.references.Give(*bed.player);
        try {
            bed.body->SetActive(true);
            // Not fatal, so the checks below still tell what state the controller was left in.
            ADD_FAILURE() << "creation went through";
        } catch (const std::exception& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        RuzuvodPlayer& p = *bed.player;
        EXPECT_TRUE(p.failed);
        EXPECT_EQ(p.failure, c.message);
        // Fatal, as back() on an empty record is undefined.
        ASSERT_FALSE(p.created.empty());
        EXPECT_STREQ(p.created.back(), c.lastStep);
        EXPECT_FALSE(p.Enabled());

        // Nothing of it runs: the pending command is never taken, the morning stays in bed.
        p.pending = Command::Use;
        // Five frames, about 0.083 s: enough for a running controller to take the command or start
        // an action.
        for (int i = 0; i < 5; ++i) bed.Frame();
        EXPECT_EQ(p.pending, Command::Use);
        EXPECT_EQ(p.stage, Stage::Wake);
        EXPECT_FLOAT_EQ(p.duration, 0);
        // And what the steps before had made is gone.
        EXPECT_EQ(bed.body->GetComponent<RuzuvodAudio>(), nullptr);
        EXPECT_EQ(bed.body->GetComponent<platform::AudioSource>(), nullptr) << "the voice";
        EXPECT_EQ(bed.scene.Find("Bath suite"), nullptr);
        EXPECT_EQ(bed.scene.Find("Faucet stream"), nullptr);
        EXPECT_EQ(p.clocks, nullptr);
        EXPECT_EQ(p.towel, nullptr);
        // The roots are process-wide. After the last case no new Bed sets them again here, and
        // later tests would go on searching the override folder.
        platform::Resources::SetRoots({DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
    }
}

// An optional feature's file missing or broken leaves that feature out with one message naming
// the file, and the game is made.
TEST(Creation, AnOptionalFileMissingOrBrokenLeavesItsFeatureOutWithOneMessage) {
    struct Case {
        const char* what;
        std::function<void(const Overrides&)> inject;
        const char* file;     // the file the one message names
        const char* message;  // what it says
        // Tells from the controller that the feature is gone. The two clearance field cases just
        // return true, so for them the log message is the whole check.
        std::function<bool(RuzuvodPlayer&)> leftOut;
    };
    // Russian must still speak: a broken English pack may not take the other voice with it.
    const auto noEnglishVoice = [](RuzuvodPlayer& p) { return !p.HasVoice(StudyLocale::English) && p.HasVoice(StudyLocale::Russian); };
    const std::vector<Case> cases = {
        {"a Russian voice pack in the English folder",
         [](const Overrides& o) {
             // copy_file does not make the folders it copies into.
             std::filesystem::create_directories(o.folder / "Siddur/Voices/en");
             std::filesystem::copy_file(std::filesystem::path(DEVEZER_GENERATED_DIR) / "Siddur/Voices/ru/Performance",
                                        o.folder / "Siddur/Voices/en/Performance");
             platform::Resources::SetRoots({o.folder, DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
         },
         "Siddur/Voices/en/Performance", "The English study voice is left out. Siddur/Voices/en/Performance: Mismatched voice pack for English",
         noEnglishVoice},
        {"a cut English voice pack", [](const Overrides& o) { o.Cut("Siddur/Voices/en/Performance", 0.5); },
         "Siddur/Voices/en/Performance", "The English study voice is left out. Siddur/Voices/en/Performance: Incomplete voice animation",
         noEnglishVoice},
        {"no word cues", [](const Overrides& o) { o.Hide("Study/WordCues"); }, "Study/WordCues",
         "The study voices are left out: their words are timed by Study/WordCues, which is missing",
         [](RuzuvodPlayer& p) { return !p.HasVoice(StudyLocale::English) && !p.HasVoice(StudyLocale::Russian); }},
        {"a cut commentary", [](const Overrides& o) { o.Cut("Study/Commentary.json", 0.5); }, "Study/Commentary",
         "The commentary is switched off. Study/Commentary: Invalid commentary book: not JSON at byte",
         [](RuzuvodPlayer& p) { return p.commentary.empty(); }},
        {"no Russian links", [](const Overrides& o) { o.Hide("Study/LinksRu.txt"); }, "Study/LinksRu",
         "The Russian notes on sources offer no links: Study/LinksRu is missing",
         [](RuzuvodPlayer& p) { return p.sourceLinksRu.empty() && !p.sourceNotesRu.empty(); }},
        {"no basin clearance field", [](const Overrides& o) { o.Hide("Interiors/BasinWalk"); }, "Interiors/BasinWalk",
         "He carries without keeping clear of the furniture. Missing Interiors/BasinWalk",
         [](RuzuvodPlayer&) { return true; }},
        {"a cut bag clearance field", [](const Overrides& o) { o.Cut("Interiors/BagWalk", 0.5); }, "Interiors/BagWalk",
         "He carries without keeping clear of the furniture. Interiors/BagWalk: Incomplete basin clearance field",
         [](RuzuvodPlayer&) { return true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Overrides overrides;
        {
            Bed bed;
            // Has to follow the Bed, whose constructor sets the roots and would undo the override.
            c.inject(overrides);
            // Emptied just before creation, so only messages from this creation are counted.
            platform::Log::Clear();
            bed.references.Give(*bed.player);
            EXPECT_NO_THROW(bed.body->SetActive(true));
            RuzuvodPlayer& p = *bed.player;
            EXPECT_FALSE(p.failed) << p.failure;
            EXPECT_TRUE(c.leftOut(p));
            int naming = 0;
            for (const platform::LogEntry& e : platform::Log::Entries()) {
                if (e.message.find(c.file) == std::string::npos) continue;
                ++naming;
                // Only the beginning is compared, as a message may go on with details, such as the
                // byte at which the JSON broke off.
                EXPECT_EQ(e.message.substr(0, std::string(c.message).size()), c.message);
            }
            // Zero means the feature vanished silently, two that the same loss was reported twice.
            EXPECT_EQ(naming, 1) << "one message names the file";
        }
        platform::Resources::SetRoots({DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
    }
}

TEST(Teardown, AControllerDestroyedAloneTakesWhatItMadeWithIt) {
    Bed bed;
    // Both counts are taken before Wake. The components already include the sleeping controller,
    // which explains the minus one at the end.
    const int objects = bed.scene.ObjectCount();
    const int components = static_cast<int>(bed.body->Components().size());
    bed.Wake();
    bed.Frame();
    ASSERT_NE(bed.scene.Find("Faucet stream"), nullptr);
    EXPECT_NE(CameraRoom::Current(), nullptr) << "the apartment camera field, read at creation";
    // Only the controller component is destroyed; the player object and its walk stay. The frame
    // after it lets the destruction take effect.
    bed.scene.Destroy(bed.player);
    bed.Frame();
    EXPECT_EQ(CameraRoom::Current(), nullptr);
    EXPECT_EQ(bed.body->GetComponent<RuzuvodAudio>(), nullptr);
    EXPECT_EQ(bed.scene.Find("Bath suite"), nullptr);
    EXPECT_EQ(bed.scene.Find("Faucet stream"), nullptr);
    // The skullcap and the head put on the lying body at creation stay on it, with the bed model.
    EXPECT_NE(bed.scene.Find("Neck/Kippah"), nullptr);
    const platform::SceneObject* portrait = bed.scene.Find("Neck/Portrait");
    ASSERT_NE(portrait, nullptr);
    const int head = static_cast<int>(portrait->GetComponentsInChildren<platform::Transform>(true).size());
    // One object for the skullcap, and for the portrait one per Transform found from it downwards.
    EXPECT_EQ(bed.scene.ObjectCount(), objects + 1 + head);
    EXPECT_EQ(static_cast<int>(bed.body->Components().size()), components - 1) << "only the controller left";
}

}  // namespace
}  // namespace devezer::testing
