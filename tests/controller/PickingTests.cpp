// Which objects are usable and bound in which step, the picture levels with the render scale,
// and the towel bag made deformable: the headless morning on the null renderer.
#include <memory>
#include <string>
#include <vector>

#include "controller/Features.h"
#include "clothing/DerbyPair.h"
#include "controller/ObjectGlow.h"
#include "interface/PreferenceKeys.h"
#include "platform/core/Application.h"
#include "platform/io/Device.h"
#include "platform/io/Preferences.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "tests/TempFolder.h"
#include "tests/controller/ControllerHarness.h"

namespace devezer::testing {
namespace {

using platform::SceneObject;
using platform::Vector3;

// --- The interaction code ------------------------------------------------------------------------

TEST(ObjectStop, CodesEachUsableStepAndNothingElse) {
    // A usable step's code is the stage's number times 32, plus the step's count, plus 2. The
    // third pour has stage 4 and count 2, so 4 * 32 + 2 + 2 = 132. Codes of neighbouring stages
    // stay apart while the count is below 30. The bedside look-around has the code 1 to itself,
    // and 0 means that nothing can be used.
    struct Case {
        const char* what;
        Stage stage;
        int count;
        // An empty function leaves the plain step; the others each bring in one condition that
        // must turn the code to 0.
        std::function<void(RuzuvodPlayer&)> set;
        int code;
    } cases[] = {
        {"the bedside look-around, once the bedside study is built", Stage::Wake, 0, {}, Features::BedsideStudy() ? 1 : 0},
        {"waking up", Stage::Wake, 0, [](RuzuvodPlayer& p) { p.duration = 2; }, 0},
        {"the cup on the chair", Stage::BedCup, 0, {}, 3 * 32 + 2},
        {"the third pour", Stage::BedWash, 2, {}, 4 * 32 + 2 + 2},
        {"the last step of the towel", Stage::Dry, 1, {}, 11 * 32 + 1 + 2},
        {"the doorpost case", Stage::Door, 1, {}, 26 * 32 + 1 + 2},
        {"the thanks prayer has nothing to press", Stage::Thanks, 0, {}, 0},
        {"nor has the place to change", Stage::ChoosePlace, 0, {}, 0},
        {"an action runs", Stage::BedCup, 0, [](RuzuvodPlayer& p) { p.duration = 1; }, 0},
        {"the study book is open", Stage::BedCup, 0, [](RuzuvodPlayer& p) { p.journal = true; }, 0},
        {"a fade covers the screen", Stage::Freshen, 0, [](RuzuvodPlayer& p) { p.fade = 0.5f; }, 0},
        {"an action is held", Stage::BedCup, 0, [](RuzuvodPlayer& p) { p.actionHeld = true; }, 0},
        {"away from the washstand", Stage::Freshen, 0, [](RuzuvodPlayer& p) { p.GetTransform().SetPosition({0, 0, 0}); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new morning for each case, so an open book or a fade from one cannot silence the next.
        Morning<> m;
        RuzuvodPlayer& p = *m.player;
        p.stage = c.stage;
        p.count = c.count;
        // Out of bed a step counts only near its station, so he is put there first. In bed there
        // is no station to go to.
        if (!p.InBed()) m.Place(p.Target().stand);
        // After the placing, because the case away from the washstand moves him off again and
        // would otherwise be overruled.
        if (c.set) c.set(p);
        EXPECT_EQ(p.ObjectStop(), c.code);
    }
}

// --- Binding ------------------------------------------------------------------------------------

// A renderer with a small mesh on a new object named name (under parent when given).
platform::MeshRenderer* Piece(platform::Scene& scene, std::vector<std::unique_ptr<platform::Mesh>>& meshes,
                              const char* name, SceneObject* parent = nullptr) {
    SceneObject* o = scene.CreateObject(name, parent ? &parent->GetTransform() : nullptr);
    // The caller's vector owns the mesh, while the filter gets a bare pointer. Because the vector
    // holds unique_ptrs, its growth does not move the meshes already handed out.
    meshes.push_back(platform::Primitives::Box());
    o->AddComponent<platform::MeshFilter>()->SetMesh(meshes.back().get());
    return o->AddComponent<platform::MeshRenderer>();
}

// The marks as (object name, id).
std::vector<std::pair<std::string, int>> Bound(const ActiveObjects& marks) {
    // Turns the marks into plain pairs, so a failed comparison prints names and ids. The order of
    // binding is kept and is part of what the tests compare.
    std::vector<std::pair<std::string, int>> out;
    for (const ActiveObjects::Mark& m : marks.Marked())
        out.emplace_back(m.renderer ? m.renderer->Owner().Name() : "?", m.colour + 1);
    // The stored colour counts from 0 and the id from 1, hence the + 1 above: colour 0 is id 1,
    // and the washstand's colour 4 is shown as 5.
    return out;
}

// Calls BindObjects directly with each stage and count, so neither his place nor the usable code
// matters here. One morning serves all cases, because each gets its own empty set of marks.
TEST(Binding, EachStepBindsItsObjectsWithTheirIds) {
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    std::vector<std::unique_ptr<platform::Mesh>> meshes;
    // Objects found by name alone. "Some chair" is a decoy that belongs in no expected list. The
    // linen stands here throughout but is expected only in the second step of drying.
    for (const char* name : {"Washstand", "BathDoor", "BathDoorRight", "Sliding panel", "SiddurPages", "FrontDoor",
                             "FrontMezuzah", "Linen on the rail", "Some chair"})
        Piece(m.scene, meshes, name);
    // Boxes named like the laced pair's shoes stand in for the generated pair.
    if (DerbyPair* made = p.lacedShoes.Get()) m.scene.DestroyImmediate(&made->Owner());
    SceneObject* shoes = m.scene.CreateObject("Laced shoes");
    Piece(m.scene, meshes, "DerbyLeft", shoes);
    Piece(m.scene, meshes, "DerbyRight", shoes);
    // Hung below the cup object and not on it: the expected list names this child, so binding has
    // to search an object's descendants for renderers.
    Piece(m.scene, meshes, "Cup", m.bedCup);
    Piece(m.scene, meshes, "Sink cup body", m.sinkCup);
    Piece(m.scene, meshes, "Bag body", m.references.bag);
    // A shadow-only renderer is never bound.
    Piece(m.scene, meshes, "Cup shadow", m.bedCup)->SetShadowCasting(platform::ShadowCastingMode::ShadowsOnly);
    // The rigs' hands: a hand renderer under each forearm of the lying body.
    for (const char* side : {"Right", "Left"}) {
        // The paths come out as RightArm/RightForearm and LeftArm/LeftForearm.
        SceneObject* fore = m.scene.Find((std::string(side) + "Arm/" + side + "Forearm").c_str());
        ASSERT_NE(fore, nullptr);
        SceneObject* hand = m.scene.CreateObject((std::string("Hand") + side).c_str(), &fore->GetTransform());
        meshes.push_back(platform::Primitives::Box());
        // A skinned renderer carries its mesh itself, so unlike Piece this needs no MeshFilter.
        hand->AddComponent<platform::SkinnedMeshRenderer>()->SetSharedMesh(meshes.back().get());
    }
    // Both poses are built on the lying body's spine, and only after the hand renderers hang under
    // its forearms. The bedside one also gets the cup and the basin, the washstand one neither.
    p.bedside = std::make_unique<WashingPose>(p.spine.Get(), &m.bedCup->GetTransform(), &m.basin->GetTransform(), nullptr);
    p.washstand = std::make_unique<WashingPose>(p.spine.Get(), nullptr, nullptr, nullptr);

    using List = std::vector<std::pair<std::string, int>>;
    // Equal ids make objects answer as one, different ids tell them apart. The two leaves of the
    // bathroom door share id 1, while the shoes are 1 and 2 so that left and right can be told. In
    // drying both hands share id 1, where in washing they are 1 and 2.
    struct Case {
        Stage stage;
        int count;
        // Compared in order: at the front door the mezuzah with id 2 must be bound before the door
        // with id 1. "Reading desk pages" is not made in this test and comes from the morning
        // itself.
        List bound;
    } cases[] = {
        {Stage::BedCup, 0, {{"Cup", 1}}},
        {Stage::BedWash, 3, {{"HandLeft", 1}, {"HandRight", 2}}},
        {Stage::Freshen, 0, {{"Washstand", 5}}},
        {Stage::Bathroom, 0, {{"BathDoor", 1}, {"BathDoorRight", 1}}},
        {Stage::Refill, 0, {{"Sink cup body", 1}, {"Washstand", 5}}},
        {Stage::Wash, 0, {{"HandLeft", 1}, {"HandRight", 2}}},
        {Stage::Dry, 0, {{"HandLeft", 1}, {"HandRight", 1}}},
        {Stage::Dry, 1, {{"HandLeft", 1}, {"HandRight", 1}, {"Linen on the rail", 1}}},
        {Stage::CheckClothes, 0, {{"Sliding panel", 1}}},
        {Stage::Footwear, 2, {{"DerbyLeft", 1}, {"DerbyRight", 2}}},
        {Stage::Torah, 0, {{"SiddurPages", 1}, {"Reading desk pages", 1}}},
        {Stage::Pack, 0, {{"Bag body", 1}}},
        {Stage::Door, 0, {{"FrontMezuzah", 2}, {"FrontDoor", 1}}},
        {Stage::Reflect, 0, {}},
        {Stage::Ready, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(StageName(c.stage)) + " step " + std::to_string(c.count));
        p.stage = c.stage;
        p.count = c.count;
        // Fresh for each case, so no mark of the step before can be carried into the comparison.
        ShownPick marks(p);
        p.BindObjects(marks);
        EXPECT_EQ(Bound(marks), c.bound);
        // Each box has one submesh, and a mark must report just that number.
        for (const ActiveObjects::Mark& mark : marks.Marked()) EXPECT_EQ(mark.subMeshes, 1);
    }
}

// Drives Begin by hand, in place of a rendered frame, and follows three things: the code the marks
// were bound for, the marks themselves, and whether the pass was queued on the camera.
TEST(Binding, IsRebuiltOnlyWhenTheInteractionCodeChanges) {
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    // Fatal, because the pass is dereferenced below and does not work without its shader.
    ASSERT_TRUE(p.activeObjects && p.activeObjects->Working()) << "the label shader is there";
    std::vector<std::unique_ptr<platform::Mesh>> meshes;
    Piece(m.scene, meshes, "Cup", m.bedCup);
    auto* camera = m.scene.CreateObject("Camera")->AddComponent<platform::Camera>();
    // The pass serves the controller's own view, so this camera counts and the second one made
    // below does not.
    p.view = camera;
    ActiveObjects& pass = *p.activeObjects;

    // In bed the bedside parts are bound only to glow: without the glow nothing is bound, nor
    // anything while the bedside study they open is not built.
    if (Features::BedsideStudy()) {
        // Bound() gives the code the marks were made for, so the glow switched on again brings it
        // from 0 to 1.
        p.objectGlow = false;
        pass.Begin(*camera);
        EXPECT_EQ(pass.Bound(), 0);
        p.objectGlow = true;
        pass.Begin(*camera);
        EXPECT_EQ(pass.Bound(), 1);
        // The list compared next includes parts that this picker supplies.
        ASSERT_NE(p.objectPicker, nullptr) << "made on first use";
        EXPECT_EQ(Bound(pass), (std::vector<std::pair<std::string, int>>{{"Chair Bow back", 1},
                                                                          {"Chair Woven seat cloth", 1},
                                                                          {"Chair Joinery", 1},
                                                                          {"Cup", 3},
                                                                          {"TurnedBed", 4},
                                                                          {"IvorySham", 4},
                                                                          {"OakBolster", 4}}))
            << "the bedside chair, the cup and the bed of the furnishings";
    } else {
        pass.Begin(*camera);
        EXPECT_EQ(pass.Bound(), 0) << "nothing in bed can be picked";
        EXPECT_TRUE(camera->QueuedPasses().empty());
    }

    // The code becomes 3 * 32 + 2 = 98, different from whatever was bound in bed, so the next
    // Begin has to bind anew.
    p.stage = Stage::BedCup;
    // Emptied so that the single pass counted below can only come from this Begin.
    camera->ClearQueuedPasses();
    pass.Begin(*camera);
    EXPECT_EQ(pass.Bound(), p.ObjectStop());
    EXPECT_EQ(Bound(pass), (std::vector<std::pair<std::string, int>>{{"Cup", 1}}));
    EXPECT_EQ(camera->QueuedPasses().size(), 1u) << "queued while something is bound";
    // Another camera neither rebinds nor queues the pass.
    auto* other = m.scene.CreateObject("Other camera")->AddComponent<platform::Camera>();
    // The controller's code is now 99, yet Begin for the other camera must leave the marks at 98.
    p.count = 1;
    pass.Begin(*other);
    EXPECT_EQ(pass.Bound(), 3 * 32 + 2);
    EXPECT_TRUE(other->QueuedPasses().empty());
    // The step's new code binds the same objects again, and a press begun before is refused.
    pass.Begin(*camera);
    // With its own camera the pass catches up to 99. Ready(98) is then false, which is how a press
    // begun in the step before gets turned away.
    EXPECT_EQ(pass.Bound(), 3 * 32 + 3);
    EXPECT_FALSE(pass.Ready(3 * 32 + 2));
    // Nothing is usable while an action runs.
    p.duration = 1;
    // Cleared again, so that an empty queue shows this Begin added nothing. With an action running
    // the code is 0 and the old marks must go too, or they could still be picked.
    camera->ClearQueuedPasses();
    pass.Begin(*camera);
    EXPECT_EQ(pass.Bound(), 0);
    EXPECT_TRUE(pass.Marked().empty());
    EXPECT_TRUE(camera->QueuedPasses().empty());
}

// --- Picture levels ---------------------------------------------------------------------------------

// The controller with its camera drawing into a view of w x h pixels, the pipeline's settings as a
// project might have set them (within what the daylight asks of them, so that they are what the
// levels start from), and the device's graphics as given.
class Pictures : public ::testing::Test {
protected:
    // The order matters: the renderer has to start before its graphics can be read, and the
    // settings are reset before the test's own values go in, so nothing from an earlier test
    // remains among the ones not set here.
    void SetUp() override {
        platform::Graphics::Current();  // the null renderer publishes its graphics when it starts
        caps = platform::Device::Graphics();
        platform::RenderSettings::Reset();
        platform::PipelineSettings& s = platform::RenderSettings::Pipeline();
        // From here on stand the values the levels must start from and give back at the end.
        s.renderScale = 0.9f;
        s.shadowDistance = 12;
        s.shadowCascadeCount = 4;
        s.cascade2Split = 0.3f;
        s.cascade3Split = {0.2f, 0.5f};
        s.additionalLightShadowResolution = 1024;
        s.upscalingFilter = platform::UpscalingFilter::Point;
        // A copy: s refers to the live settings, which the levels go on to change.
        start = s;
        preferences.emplace(folder.Path() / "preferences.json");
        platform::Preferences::Use(&*preferences);
    }
    // The morning goes first, since its end writes the captured settings back into the pipeline.
    // Reset comes last; the other way round those values would leak into the next test.
    void TearDown() override {
        m.reset();
        platform::Preferences::Use(nullptr);
        platform::Device::SetGraphics(caps);
        platform::Application::SetPhone(false);
        platform::RenderSettings::Reset();
    }
    // The phone flag and the graphics are set before the morning is made, because creation already
    // reads them. Tests end the last morning with m.reset() before calling this again: otherwise
    // the new one would be made while the old one still lived and held the settings changed.
    RuzuvodPlayer& Start(bool phone, int w, int h, int memoryMB = 8192, int maxTexture = 16384) {
        platform::Application::SetPhone(phone);
        platform::GraphicsCaps g = caps;
        g.memoryMB = memoryMB;
        g.maxTextureSize = maxTexture;
        platform::Device::SetGraphics(g);
        m = std::make_unique<Morning<>>();
        // Set to null so that View makes a camera in the new scene instead of using a dead
        // pointer.
        camera = nullptr;  // the last morning's went with its scene
        View(w, h);
        return *m->player;
    }
    // Called again on the same morning it keeps the camera and exchanges only the target, which is
    // how the tests resize the view.
    void View(int w, int h) {
        target = std::make_unique<platform::RenderTexture>(w, h, 0);
        if (!camera) camera = m->scene.CreateObject("Camera")->AddComponent<platform::Camera>();
        camera->SetTargetTexture(target.get());
        m->player->view = camera;
    }
    // Read afresh from the live settings at each call.
    static float Scale() { return platform::RenderSettings::Pipeline().renderScale; }

    TempFolder folder{"pictures"};
    std::optional<platform::PreferenceStore> preferences;
    platform::GraphicsCaps caps;
    platform::PipelineSettings start;
    // Held by pointer so a test can end the morning itself and look at the settings it gives back.
    std::unique_ptr<Morning<>> m;
    std::unique_ptr<platform::RenderTexture> target;
    platform::Camera* camera = nullptr;
};

TEST_F(Pictures, EachLevelStartsFromTheSettingsTheGameFound) {
    struct Case {
        bool phone;
        int level;
        // On the phone the expected scale comes from a budget of pixels: sqrt(budget / view).
        // Level 0 has 1,370,000 for 2400 x 1080 = 2,592,000 pixels, which gives about 0.727, or
        // some 1745 x 785 drawn.
        float scale, distance;
        int cascades;
        float split2;
        platform::Vector2 split3;
        int additional;
        platform::UpscalingFilter filter;
    };
    using F = platform::UpscalingFilter;
    // On the desktop a value the level does not set is the project's own: level 1 with three
    // cascades moves only split3, level 2 with two moves only split2. Level 0 keeps nearly
    // everything, but its cascades drop from 4 to 1.
    const Case cases[] = {
        {false, 0, 0.9f, 12, 1, 0.3f, {0.2f, 0.5f}, 1024, F::Point},  // the daylight's one map
        {false, 1, 1, 11.82f, 3, 0.3f, {0.167f, 0.419f}, 1024, F::Point},
        {false, 2, 0.79f, 10.5f, 2, 0.243f, {0.2f, 0.5f}, 2048, F::Automatic},
        {true, 0, std::sqrt(1'370'000.0f / (2400 * 1080)), 10.8f, 2, 0.235f, {0.2f, 0.5f}, 1024, F::Automatic},
        {true, 2, std::sqrt(590'000.0f / (2400 * 1080)), 8.9f, 1, 0.235f, {0.2f, 0.5f}, 1024, F::Automatic},
        {true, 3, std::sqrt(2'300'000.0f / (2400 * 1080)), 10.8f, 2, 0.235f, {0.2f, 0.5f}, 1024, F::Automatic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.phone ? "phone level " : "desktop level ") + std::to_string(c.level));
        RuzuvodPlayer& p = Start(c.phone, 2400, 1080);
        // From another level first: nothing of it may stay.
        p.Picture(c.level == 1 ? 2 : 1, true);
        p.Picture(c.level, true);
        const platform::PipelineSettings& s = platform::RenderSettings::Pipeline();
        EXPECT_EQ(p.picture, c.level);
        EXPECT_NEAR(s.renderScale, c.scale, 1e-3f);
        EXPECT_FLOAT_EQ(s.shadowDistance, c.distance);
        EXPECT_EQ(s.shadowCascadeCount, c.cascades);
        EXPECT_FLOAT_EQ(s.cascade2Split, c.split2);
        EXPECT_EQ(s.cascade3Split, c.split3);
        EXPECT_EQ(s.additionalLightShadowResolution, c.additional);
        EXPECT_EQ(s.upscalingFilter, c.filter);
        // The fallback of -1 is no level, so a choice that was not stored cannot pass for level 0.
        EXPECT_EQ(platform::Preferences::GetInt(prefs::ImageDetail, -1), c.level) << "stored at once";
        // -10 is the value at start, when no notice is shown.
        EXPECT_GT(p.changedPicture, -10) << "the notice shows";
        // Ending the morning is what gives the settings back, so the checks after it read the live
        // pipeline again.
        m.reset();
        EXPECT_EQ(platform::RenderSettings::Pipeline().renderScale, start.renderScale) << "restored at the end";
        EXPECT_EQ(platform::RenderSettings::Pipeline().shadowCascadeCount, start.shadowCascadeCount);
        EXPECT_EQ(platform::RenderSettings::Pipeline().upscalingFilter, start.upscalingFilter);
    }
}

// A project whose settings go past what the daylight allows: the levels are taken from the
// project's own settings (not from the daylight's), each with the daylight's one sun map over at
// most 14 m and a fill atlas of at most 1024 on top, and the end gives the project's back.
TEST_F(Pictures, TheSettingsCapturedAreTheProjectsWithTheDaylightsLimitsOnTop) {
    // Written before Start, because creation captures the project's settings before the daylight
    // puts its limits on them.
    platform::PipelineSettings& s = platform::RenderSettings::Pipeline();
    s.shadowDistance = 30;
    s.shadowCascadeCount = 4;
    s.additionalLightShadowResolution = 4096;
    RuzuvodPlayer& p = Start(false, 1920, 1080);
    EXPECT_FLOAT_EQ(p.pictureBefore.distance, 30) << "captured before the daylight limited it";
    EXPECT_EQ(p.pictureBefore.cascades, 4);
    EXPECT_EQ(p.pictureBefore.additional, 4096);
    // Level 1 first, then 0, so that level 0 has to return to the captured values instead of
    // merely keeping them.
    for (int level : {1, 0}) {
        SCOPED_TRACE("level " + std::to_string(level));
        p.Picture(level, false);
        // Level 0 would take the project's 30 m and is held to 14. Level 1 asks for 11.82 m,
        // already under the limit, and keeps it.
        EXPECT_FLOAT_EQ(s.shadowDistance, level == 0 ? 14 : 11.82f);
        EXPECT_EQ(s.shadowCascadeCount, level == 0 ? 1 : 3);
        EXPECT_EQ(s.additionalLightShadowResolution, 1024);
        EXPECT_LE(s.perObjectLightLimit, 4);
        EXPECT_LE(s.shadowedSpotLightLimit, 1);
    }
    m.reset();
    // s is a reference to the live settings, so it shows what the morning's end wrote back.
    EXPECT_FLOAT_EQ(s.shadowDistance, 30) << "the project's own again";
    EXPECT_EQ(s.shadowCascadeCount, 4);
    EXPECT_EQ(s.additionalLightShadowResolution, 4096);
}

// Each case makes one limit decide. For a phone at level 2 the budget of 590,000 pixels over 5000
// x 3000 would give about 0.198, so the floor of 0.35 takes over.
TEST_F(Pictures, TheRenderScaleKeepsToThePixelBudget) {
    struct Case {
        const char* what;
        bool phone;
        // On the desktop at level 3 the memory chooses the budget. 12000 MB gives 18,600,000
        // pixels, about 1.50 at 3840 x 2160; 3000 MB gives 4,100,000, about 0.70. A memory of 0
        // ends with the same budget as 3000. The texture limit leaves a margin of 8: (2048 - 8) /
        // 1920 = 1.0625.
        int level, w, h, memoryMB, maxTexture;
        // The project's own scale also acts as a lower bound at level 3: 1.8 is kept above the 5/3
        // limit, and 2.5 is cut to 2. The cases with little memory therefore start from 0.5, below
        // the result they look for.
        float startScale, scale;
    } cases[] = {
        {"a phone's large view is never below 0.35", true, 2, 5000, 3000, 8192, 16384, 1, 0.35f},
        {"a small phone view is held to the level's cap", true, 1, 800, 400, 8192, 16384, 1, 0.8f},
        {"8 GB at 1080p: the 5/3 limit", false, 3, 1920, 1080, 8192, 16384, 0.9f, 5.0f / 3},
        {"a larger start scale is kept", false, 3, 1920, 1080, 8192, 16384, 1.8f, 1.8f},
        {"at most 2", false, 3, 640, 360, 12000, 16384, 2.5f, 2},
        {"the largest texture limits it", false, 3, 1920, 1080, 8192, 2048, 0.9f, (2048.0f - 8) / 1920},
        {"12 GB", false, 3, 3840, 2160, 12000, 16384, 1, std::sqrt(18'600'000.0f / (3840 * 2160))},
        {"3 GB", false, 3, 3840, 2160, 3000, 16384, 0.5f, std::sqrt(4'100'000.0f / (3840 * 2160))},
        {"no memory told: taken as 2 GB", false, 3, 3840, 2160, 0, 16384, 0.5f,
         std::sqrt(4'100'000.0f / (3840 * 2160))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to be in place before Start, since creation captures it as the scale to start from
        // and to return to.
        platform::RenderSettings::Pipeline().renderScale = c.startScale;
        RuzuvodPlayer& p = Start(c.phone, c.w, c.h, c.memoryMB, c.maxTexture);
        p.Picture(c.level, false);
        EXPECT_NEAR(Scale(), c.scale, 1e-4f);
        m.reset();
        // The end of the morning gives back the start scale, even one above the limit of 2.
        EXPECT_FLOAT_EQ(Scale(), c.startScale);
    }
}

// The scale follows a new size only after the size has held for a while, so dragging a window's
// edge does not change the render targets on each frame.
TEST_F(Pictures, AResizedViewIsRescaledOnceItHoldsStill) {
    RuzuvodPlayer& p = Start(false, 1920, 1080);
    p.Picture(3, true);
    EXPECT_NEAR(Scale(), 5.0f / 3, 1e-4f);
    View(3840, 2160);
    // The first frame that sees the new size.
    m->Frame(0.1f);
    EXPECT_NEAR(Scale(), 5.0f / 3, 1e-4f) << "still being resized";
    // At most 0.25 s have passed since the resize, still short of 0.29.
    m->Frame(0.15f);
    EXPECT_NEAR(Scale(), 5.0f / 3, 1e-4f);
    // Now at least 0.3 s have passed even when counted from the end of the first frame, so the
    // scale is worked out anew: sqrt(14,400,000 / 8,294,400), about 1.318.
    m->Frame(0.15f);
    EXPECT_NEAR(Scale(), std::sqrt(14'400'000.0f / (3840 * 2160)), 1e-4f) << "held for 0.29 s";
    // A minimised window leaves the scale alone; the levels below ultra keep the start scale.
    camera->SetViewportRect({0, 0, 0, 0});
    // Two frames of half a second, well past the waiting time, so a rescale to the empty view
    // would have happened by now.
    m->Frame(0.5f);
    m->Frame(0.5f);
    EXPECT_NEAR(Scale(), std::sqrt(14'400'000.0f / (3840 * 2160)), 1e-4f);
    p.Picture(0, true);
    // The viewport is opened again before the resize, so that level 0 meets a real change of size
    // and still keeps the project's 0.9.
    camera->SetViewportRect({0, 0, 1, 1});
    View(1920, 1080);
    m->Frame(0.5f);
    EXPECT_FLOAT_EQ(Scale(), start.renderScale);
}

TEST_F(Pictures, TheStoredLevelIsReadClampedAtStart) {
    // Levels run from 0 to 3: a stored 7 is read as 3, -2 as 0, and 2 stays as it is.
    for (auto [stored, level] : {std::pair{7, 3}, {-2, 0}, {2, 2}}) {
        platform::Preferences::SetInt(prefs::ImageDetail, stored);
        RuzuvodPlayer& p = Start(false, 1280, 720);
        EXPECT_EQ(p.picture, level) << stored;
        // Taking over the stored level is no change made by the player, so the notice keeps its
        // start value.
        EXPECT_EQ(p.changedPicture, -10) << "no notice at start";
        m.reset();
    }
    // With the key gone the default decides.
    platform::Preferences::Delete(prefs::ImageDetail);
    EXPECT_EQ(Start(false, 1280, 720).picture, 0) << "a desktop starts cinematic";
}

// --- The towel bag -------------------------------------------------------------------------------------

class Bag : public ::testing::Test {
protected:
    // A mesh renderer on o with a box mesh, shapes blend shapes and the given materials.
    platform::MeshRenderer* Dress(SceneObject& o, int shapes, std::vector<std::string> names) {
        // Kept in the fixture's vector, as the filter gets only a pointer; the tests also compare
        // the controller's mesh with meshes[0].
        meshes.push_back(platform::Primitives::Box());
        platform::Mesh& mesh = *meshes.back();
        // One offset per vertex, the length a blend shape frame needs. Each vertex rises by 0.1 at
        // the full weight of 100.
        std::vector<Vector3> delta(static_cast<std::size_t>(mesh.VertexCount()), Vector3{0, 0.1f, 0});
        for (int i = 0; i < shapes; ++i) mesh.AddBlendShapeFrame("Shape " + std::to_string(i), 100, delta, {}, {});
        o.AddComponent<platform::MeshFilter>()->SetMesh(&mesh);
        auto* r = o.AddComponent<platform::MeshRenderer>();
        std::vector<platform::Material*> list;
        for (const std::string& n : names) {
            // The name is how a test tells later whether a slot still has its own material or was
            // given a new one.
            materials.push_back(platform::Material::Create("Engine/Unlit", n));
            list.push_back(materials.back().get());
        }
        r->SetSharedMaterials(list);
        return r;
    }

    // Declared before p, which is bound to this morning's player when the fixture is made.
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    std::vector<std::unique_ptr<platform::Mesh>> meshes;
    std::vector<std::unique_ptr<platform::Material>> materials;
};

TEST_F(Bag, TheBagAndTheCushionBecomeDeformableChildrenNamedLikeThem) {
    SceneObject& bag = *m.references.bag;
    bag.GetTransform().SetPositionAndRotation({-8.47f, 0.47f, 1.52f}, platform::Quaternion::Euler(0, 30, 0));
    // Three slots: the first two are to be exchanged for woven cloth, while "brass" shows that the
    // third is left alone.
    platform::MeshRenderer* plain = Dress(bag, 1, {"milk", "teal", "brass"});
    SceneObject* cushion = m.scene.CreateObject("Bench cushion");
    platform::MeshRenderer* seat = Dress(*cushion, 2, {"sage"});
    // Called by hand, since the bag and the cushion got their meshes only after the morning was
    // made.
    p.PrepareBag();

    EXPECT_EQ(p.satchelPlace, (Vector3{-8.47f, 0.47f, 1.52f}));
    // A dot product of 1 between unit quaternions means the same rotation.
    EXPECT_NEAR(platform::Quaternion::Dot(p.satchelBasis, platform::Quaternion::Euler(0, 30, 0)), 1, 1e-5f);
    // handles is the bag's new renderer and support the cushion's. Both are dereferenced below, so
    // the test stops here without them.
    ASSERT_TRUE(p.handles);
    ASSERT_TRUE(p.support);
    // The new renderer is found by its path: its name is its parent's.
    EXPECT_EQ(&p.handles->Owner(), m.scene.Find("Bag/Bag"));
    EXPECT_EQ(&p.support->Owner(), m.scene.Find("Bench cushion/Bench cushion"));
    EXPECT_EQ(m.scene.Find("Bench cushion"), cushion) << "a bare name still finds the scene's own object";
    // The old renderers must be off, or the undeformed bag and cushion would be drawn over the
    // deforming ones.
    EXPECT_FALSE(plain->Enabled());
    EXPECT_FALSE(seat->Enabled());
    // The mesh is shared with the old filter and not copied.
    EXPECT_EQ(p.handles->SharedMesh(), meshes[0].get());
    // The rolled towel and its border in woven cloth, the rest as it was.
    ASSERT_TRUE(p.towelWeave && p.towelBand) << "the woven shader is there";
    const std::vector<platform::Material*> worn = p.handles->SharedMaterials();
    // Fatal, as three slots are indexed next.
    ASSERT_EQ(worn.size(), 3u);
    EXPECT_EQ(worn[0], p.towelWeave.get());
    EXPECT_EQ(worn[0]->GetName(), "Rolled towel");
    EXPECT_EQ(worn[1], p.towelBand.get());
    EXPECT_EQ(worn[1]->GetName(), "Towel border");
    EXPECT_EQ(worn[2]->GetName(), "brass");
    // The disabled renderer has to show the same new cloth, so its list is changed along with the
    // other.
    EXPECT_EQ(worn, plain->SharedMaterials());
    EXPECT_EQ(p.handles->GetTransform().LocalPosition(), Vector3{});
    const platform::Bounds own = meshes[0]->GetBounds(), room = p.handles->LocalBounds();
    // The growth of the whole size, 0.024 on each side: space for the handles to move in beyond
    // the mesh at rest.
    EXPECT_NEAR(room.Size().x - own.Size().x, 0.048f, 1e-6f);
    EXPECT_NEAR(room.Size().y - own.Size().y, 0.048f, 1e-6f);
    EXPECT_EQ(p.handles->MotionVectors(), platform::MotionVectorMode::Object);
    // Lying on the cushion: the handles slack, the cushion pressed.
    EXPECT_FLOAT_EQ(p.handles->GetBlendShapeWeight(0), 0);
    EXPECT_FLOAT_EQ(p.support->GetBlendShapeWeight(0), 100);

    // The carry writes the shapes only when the amounts move by 0.00003 or more.
    p.LoadBag(0.5f, 0.25f);
    // The amounts run from 0 to 1 and the weights from 0 to 100, so 0.5 becomes 50 and 0.25
    // becomes 25.
    EXPECT_FLOAT_EQ(p.handles->GetBlendShapeWeight(0), 50);
    EXPECT_FLOAT_EQ(p.support->GetBlendShapeWeight(0), 25);
    // A weight LoadBag would not choose here. If it is still 7 after the next call, nothing was
    // written.
    p.handles->SetBlendShapeWeight(0, 7);
    // Only 0.00002 away from the last amount and so below the threshold.
    p.LoadBag(0.50002f, 0.25f);
    EXPECT_FLOAT_EQ(p.handles->GetBlendShapeWeight(0), 7) << "too small a change";
    p.LoadBag(0.5001f, 0.25f);
    // 0.5001 is far enough from 0.5 to be written, and the 7 gives way to 50.01.
    EXPECT_NEAR(p.handles->GetBlendShapeWeight(0), 50.01f, 1e-3f);
}

// The deforming copy depends on blend shapes and the cushion on being in the scene. Each may be
// absent, and the carry must then still run.
TEST_F(Bag, ARigidBagOrNoCushionLeavesThatPartAlone) {
    platform::MeshRenderer* plain = Dress(*m.references.bag, 0, {"milk"});
    p.PrepareBag();
    EXPECT_FALSE(p.handles) << "no blend shapes: the bag stays rigid";
    // With no copy to take its place, the original has to go on being drawn.
    EXPECT_TRUE(plain->Enabled());
    EXPECT_FALSE(p.support) << "no cushion in the scene";
    p.LoadBag(1, 0);  // nothing to write, nothing to fail
    // A copy would carry its parent's name, and two objects would be found.
    EXPECT_EQ(m.scene.FindAll("Bag").size(), 1u) << "no copy was made";
}

}  // namespace
}  // namespace devezer::testing
