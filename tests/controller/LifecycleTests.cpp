// Creation in its fixed order, a creation that fails at one step, and teardown.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "character/CameraRoom.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Errors.h"
#include "platform/io/Preferences.h"
#include "platform/render/Camera.h"
#include "tests/controller/ControllerHarness.h"
#include "washing/WashingWater.h"

namespace devezer::testing {
namespace {

// The order of creation, step by step, and whether the step's part of the game is built.
struct Step {
    const char* name;
    bool built;
};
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
    {"finishes", true},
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
    {"hands and garments", true},
    {"bedside rig", true},
    {"room light and fabric shadows", true},
    {"shelf panel", true},
    {"towel bag", true},
    {"shoes", false},
    {"tap", true},
    {"first pose", true},
    {"object picking", true},
};

// A bed scene with the player object, whose controller wakes when Wake is called.
class Bed {
public:
    Bed() {
        platform::Time::Use(&clock);
        platform::Input::Use(&input);
        platform::Resources::SetRoots({DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
        references.Build(scene, {-0.5f, 0.4f, -1});
        references.neck->GetTransform().SetLocalPosition({0, 0.3f, 0.05f});
        body = scene.CreateObject("Player");
        walk = body->AddComponent<BedroomWalk>();
        camera = scene.CreateObject("Main Camera", &body->GetTransform());
        walk->view = &camera->GetTransform();
        body->SetActive(false);
        player = body->AddComponent<RuzuvodPlayer>();
    }
    ~Bed() {
        scene.Clear();
        platform::Time::Use(nullptr);
        platform::Input::Use(nullptr);
    }
    void Wake() {
        references.Give(*player);
        body->SetActive(true);
    }
    void Frame() {
        clock.Advance(1.0f / 60);
        input.BeginFrame();
        scene.RunPhase(platform::Phase::Update);
        scene.RunPhase(platform::Phase::LateUpdate);
        scene.EndFrame();
    }

    platform::Clock clock;
    platform::InputState input;
    platform::Scene scene;
    BedReferences references;
    platform::SceneObject* body = nullptr;
    platform::SceneObject* camera = nullptr;
    BedroomWalk* walk = nullptr;
    RuzuvodPlayer* player = nullptr;
};

TEST(Creation, RunsItsStepsInTheirOrder) {
    const auto steps = RuzuvodPlayer::CreationSteps();
    ASSERT_EQ(steps.size(), std::size(creationOrder));
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(creationOrder[i].name);
        EXPECT_STREQ(steps[i].name, creationOrder[i].name) << "step " << i + 1 << " is out of its place";
        EXPECT_EQ(steps[i].run != nullptr, creationOrder[i].built);
        if (creationOrder[i].built) expected.emplace_back(creationOrder[i].name);
    }

    Bed bed;
    bed.Wake();
    const std::vector<std::string> ran(bed.player->created.begin(), bed.player->created.end());
    EXPECT_EQ(ran, expected);
    EXPECT_FALSE(bed.player->failed);
}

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
    EXPECT_EQ(p->neckRest, (platform::Vector3{0, 0.3f, 0.05f}));
    EXPECT_TRUE(p->awakeEyes && p->sleepingEyes && p->covers && p->right && p->left);
    EXPECT_EQ(p->nearArm.upper, p->right.Get());
    EXPECT_EQ(p->nearArm.sign, 1);
    EXPECT_EQ(p->farArm.upper, p->left.Get());
    EXPECT_EQ(p->farArm.sign, -1);
    EXPECT_EQ(p->initialPosition, (platform::Vector3{-0.5f - 1.159f, 0.4f + 0.98f, -1 + 0.74f}));
    EXPECT_EQ(p->initialTarget, (platform::Vector3{-0.5f + 0.133f, 0.4f + 0.218f, -1 - 0.209f}));
    EXPECT_EQ(p->washView, WashView::Cinematic);
    EXPECT_EQ(p->tap->Owner().Name(), "Faucet stream");
    EXPECT_NE(p->tap->Water(), nullptr);
    EXPECT_FALSE(p->tap->Flowing());
    EXPECT_EQ(p->garmentSteps.Count(), 15);
}

TEST(Creation, TheWashingViewFollowsTheStoredCloseViews) {
    const auto file =
        std::filesystem::temp_directory_path() / ("devezer-views-" + std::to_string(::getpid()) + ".json");
    for (const bool close : {true, false}) {
        SCOPED_TRACE(close ? "close views on" : "close views off");
        std::filesystem::remove(file);
        platform::PreferenceStore store(file);
        platform::Preferences::Use(&store);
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

// A folder of resources that hides or replaces some of the game's own; removed when done.
class Overrides {
public:
    Overrides()
        : folder(std::filesystem::temp_directory_path() /
                 ("devezer-lifecycle-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(folder / "Study");
    }
    ~Overrides() { std::filesystem::remove_all(folder); }
    void Write(const std::string& path, const std::string& text) const {
        std::ofstream(folder / path) << text;
    }

    std::filesystem::path folder;
};

TEST(Creation, AFailureAtAnyStepLeavesAFailedControllerThatNeverRuns) {
    struct Case {
        const char* what;
        std::function<void(Bed&, const Overrides&)> inject;
        std::string message;
        const char* lastStep;  // the last step that ran
    };
    const std::vector<Case> cases = {
        {"no content at all", [](Bed&, const Overrides& o) { platform::Resources::SetRoots({o.folder}); },
         "Missing font Study/BayitTitle", "sounds"},
        {"a broken rise note table",
         [](Bed&, const Overrides& o) {
             o.Write("Study/RiseNotes.txt", "Cup\tA\tB\tC\tD\tE\tF\t1\n");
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
        {"a Russian voice pack in the English folder",
         [](Bed&, const Overrides& o) {
             std::filesystem::create_directories(o.folder / "Siddur/Voices/en");
             std::filesystem::copy_file(
                 std::filesystem::path(DEVEZER_GENERATED_DIR) / "Siddur/Voices/ru/Performance",
                 o.folder / "Siddur/Voices/en/Performance");
             platform::Resources::SetRoots({o.folder, DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
         },
         "Mismatched voice pack for English", "portrait"},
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
            ADD_FAILURE() << "creation went through";
        } catch (const std::exception& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        RuzuvodPlayer& p = *bed.player;
        EXPECT_TRUE(p.failed);
        EXPECT_EQ(p.failure, c.message);
        ASSERT_FALSE(p.created.empty());
        EXPECT_STREQ(p.created.back(), c.lastStep);
        EXPECT_FALSE(p.Enabled());

        // Nothing of it runs: the pending command is never taken, the morning stays in bed.
        p.pending = Command::Use;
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
        platform::Resources::SetRoots({DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
    }
}

TEST(Teardown, AControllerDestroyedAloneTakesWhatItMadeWithIt) {
    Bed bed;
    const int objects = bed.scene.ObjectCount();
    const int components = static_cast<int>(bed.body->Components().size());
    bed.Wake();
    bed.Frame();
    ASSERT_NE(bed.scene.Find("Faucet stream"), nullptr);
    EXPECT_NE(CameraRoom::Current(), nullptr) << "the apartment camera field, read at creation";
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
    EXPECT_EQ(bed.scene.ObjectCount(), objects + 1 + head);
    EXPECT_EQ(static_cast<int>(bed.body->Components().size()), components - 1) << "only the controller left";
}

}  // namespace
}  // namespace devezer::testing
