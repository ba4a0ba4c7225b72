// The choreography in the generated apartment, on the null renderer: the man in bed posed at
// sampled moments with the bed camera on his head, the praying wrists on the real hands, the
// bedding on the real covers, standing up with the camera handed over without a jump, and the
// free hand on the bathroom door's handle as the door slides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "app/Game.h"
#include "character/ArmPose.h"
#include "character/BedroomWalk.h"
#include "character/WalkingAvatar.h"
#include "choreography/Bedding.h"
#include "choreography/Drape.h"
#include "choreography/PrayerWrist.h"
#include "clothing/ClothHistory.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/io/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/SceneLoader.h"
#include "rendering/BathSuite.h"
#include "tools/assetgen/Content.h"
#include "tools/assetgen/Generator.h"
#include "tests/washing/CountAllocations.h"

namespace devezer {
namespace {

using platform::Vector3;

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Every bone and object under t stands at a finite place.
void ExpectFinite(const platform::Transform& t, const std::string& where) {
    const platform::Quaternion q = t.Rotation();
    ASSERT_TRUE(Finite(t.Position()) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
                std::isfinite(q.w))
        << t.Owner().Name() << " " << where;
    for (int i = 0; i < t.ChildCount(); ++i) ExpectFinite(*t.GetChild(i), where);
}

class Apartment : public ::testing::Test {
protected:
    static void SetUpTestSuite() { files = std::make_unique<assetgen::Outputs>(assetgen::GenerateAll()); }
    static void TearDownTestSuite() { files.reset(); }

    Apartment() {
        platform::Time::Use(&clock);
        platform::Input::Use(&input);
        platform::Resources::SetRoots({DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
        RegisterSceneComponents();
        platform::Log::Clear();
        platform::SceneLoader::LoadBytes(scene, files->at(assetgen::SceneFile), "Apartment");
        p = scene.Find("Player")->GetComponent<RuzuvodPlayer>();
        camera = p->view.Get();
        camera->SetAspect(16.0f / 9.0f);
    }
    ~Apartment() override {
        scene.Clear();
        platform::Time::Use(nullptr);
        platform::Input::Use(nullptr);
    }
    // Poses the morning at stage, elapsed of duration seconds.
    void PoseAt(Stage stage, float elapsed, float duration) {
        p->stage = stage;
        p->elapsed = elapsed;
        p->duration = duration;
        p->PoseRuzuvod();
    }
    bool InFrame(Vector3 world) const {
        const Vector3 v = camera->WorldToViewportPoint(world);
        return v.z > 0 && v.x > 0.02f && v.x < 0.98f && v.y > 0.02f && v.y < 0.98f;
    }

    static inline std::unique_ptr<assetgen::Outputs> files;
    platform::Clock clock;
    platform::InputState input;
    platform::Scene scene;
    RuzuvodPlayer* p = nullptr;
    platform::Camera* camera = nullptr;
};

TEST_F(Apartment, InBedEveryMomentIsFiniteAndTheBedCameraKeepsTheHeadInFrame) {
    struct Case {
        const char* what;
        Stage stage;
        float duration;
        bool onSide, sittingAfter, headInFrame;
    };
    const Case cases[] = {
        {"waking", Stage::Wake, 0.74f, false, false, true},
        {"reflecting, sitting up", Stage::Reflect, 1.825f, false, false, true},
        {"the thanks, sitting", Stage::Thanks, 2.25f, false, false, true},
        {"reflecting on the side", Stage::Reflect, 1.825f, true, false, true},
        {"the thanks on the side", Stage::Thanks, 2.25f, true, false, true},
        {"sitting up after the side", Stage::Thanks, 1.829f, true, true, true},
        {"taking the cup", Stage::BedCup, 5.27f, false, false, false},
        {"a pour", Stage::BedWash, 1.47f, false, false, false},
        {"setting the cup down", Stage::Rise, 5.66f, false, false, false},
    };
    for (const Case& c : cases)
        for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
            const std::string where = std::string(c.what) + " at " + std::to_string(t);
            SCOPED_TRACE(where);
            p->onSide = c.onSide;
            p->sittingAfter = c.sittingAfter;
            // In Rise the set-down alone: its first 5.66 s of 10.64.
            const float duration = c.stage == Stage::Rise ? RuzuvodPlayer::StandSeconds : c.duration;
            PoseAt(c.stage, t * c.duration, duration);
            ExpectFinite(*p->model, where);
            ExpectFinite(camera->GetTransform(), where);
            ASSERT_TRUE(std::isfinite(camera->FieldOfView()));
            if (c.headInFrame) {
                EXPECT_TRUE(InFrame(p->head->Position())) << "the head";
            }
            EXPECT_TRUE(p->focus.on && p->focus.end > p->focus.start);
        }
    EXPECT_EQ(platform::Log::Count(platform::LogLevel::Error), 0);
}

TEST_F(Apartment, InBedHeBlinksOnceEverySixAndAHalfUnitsOfBreath) {
    // Awake in bed and not watched closely, the eyes are open while the breath modulo 6.5 is at
    // most 6.29, and shut for the rest of each 6.5.
    ASSERT_TRUE(p->awakeEyes && p->sleepingEyes);
    struct Case {
        float breath;
        bool open;
    } cases[] = {{1, true}, {6.28f, true}, {6.31f, false}, {6.49f, false}, {6.51f, true}, {12.7f, true}, {12.85f, false}};
    for (const Case& c : cases) {
        p->breath = c.breath;
        PoseAt(Stage::BedWash, 0.5f, 1.47f);
        EXPECT_EQ(p->awakeEyes->ActiveSelf(), c.open) << c.breath;
        EXPECT_EQ(p->sleepingEyes->ActiveSelf(), !c.open) << c.breath;
    }
}

TEST_F(Apartment, ThePrayingWristsGiveTheHandsAJointAcrossTheCrease) {
    for (const auto* wrist : {p->nearWrist.get(), p->farWrist.get()}) {
        ASSERT_NE(wrist, nullptr);
        const ArmPose& arm = wrist->Arm();
        ASSERT_NE(wrist->Joint(), nullptr);
        EXPECT_EQ(wrist->Joint()->Parent(), arm.fore);
        EXPECT_EQ(wrist->Joint()->LocalPosition(), (Vector3{0, 0, -0.245f}));
        ASSERT_NE(arm.hand, nullptr);
        EXPECT_EQ(arm.hand->Bones(), (std::vector<platform::Transform*>{arm.fore, wrist->Joint()}));
        const platform::Mesh& mesh = *wrist->GetMesh();
        // The hand draws the wrist's mesh, or the finger light's copy of it, weighted the same.
        const platform::Mesh* drawn = arm.hand->SharedMesh();
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->BoneWeights(), mesh.BoneWeights());
        EXPECT_EQ(drawn->Bindposes().size(), 2u);
        EXPECT_GE(wrist->Palms(), 0);
        // The fingertips follow the joint wholly; the sleeve above the crease stays on the forearm.
        int tips = 0, sleeve = 0;
        for (std::size_t i = 0; i < mesh.Vertices().size(); ++i) {
            const float z = mesh.Vertices()[i].z;
            const platform::BoneWeight& w = mesh.BoneWeights()[i];
            if (z < -0.4f) {
                EXPECT_EQ(w.boneIndex[1], 1);
                EXPECT_FLOAT_EQ(w.weight[1], 1);
                ++tips;
            } else if (z > -0.15f) {
                EXPECT_FLOAT_EQ(w.weight[0], 1);
                ++sleeve;
            }
        }
        EXPECT_GT(tips, 0);
        EXPECT_GT(sleeve, 0);

        // Weight 0: the wrist only settles and the palms' shape is cleared; the arm is left.
        arm.hand->SetBlendShapeWeight(wrist->Palms(), 70);
        const platform::Quaternion fore = arm.fore->Rotation();
        wrist->Meet(p->rig->Position(), Vector3::Up(), 0, 0, platform::Quaternion::Identity(), 0.5f, 0.3f);
        EXPECT_EQ(arm.hand->GetBlendShapeWeight(wrist->Palms()), 0);
        EXPECT_EQ(arm.fore->Rotation(), fore);
        const bool right = arm.sign > 0;
        const platform::Quaternion settled =
            platform::Quaternion::Euler(right ? -4.75f + 1.6881f : -3.6f + 0.69f, right ? -0.7356f : 0.291f, 0);
        EXPECT_LT(platform::Quaternion::Angle(wrist->Joint()->LocalRotation(), settled), 0.01f);
    }
}

TEST_F(Apartment, TheCoversAreFittedAndAFailedPushLeavesThemAsTheyWere) {
    ASSERT_NE(p->paddedCover, nullptr);
    ASSERT_EQ(static_cast<int>(p->freeFold.size()), p->paddedCover->VertexCount());
    EXPECT_EQ(p->pressedFold, p->freeFold) << "lying, the duvet is its fitted rest shape";
    ASSERT_TRUE(p->quiltMotion);
    // The recorder takes the shape written in the frame after the frame's updates.
    scene.RunPhase(platform::Phase::Update);
    scene.RunPhase(platform::Phase::LateUpdate);
    EXPECT_GT(p->quiltMotion->Revision(), 0) << "written through its recorder";
    // The hidden lining: its sub-mesh has no triangles left.
    bool lining = false;
    const auto* renderer = p->fabric->Owner().GetComponent<platform::MeshRenderer>();
    for (int slot = 0; slot < renderer->MaterialCount(); ++slot)
        if (renderer->SharedMaterial(slot)->GetName() == "paper") {
            EXPECT_TRUE(p->paddedCover->GetIndices(slot).empty());
            lining = true;
        }
    EXPECT_TRUE(lining);

    // Leaning toward the chair with a shift that is not a number: the job fails, nothing of it is
    // copied back, the bedding says so once and stays as it was.
    const std::vector<Vector3> throwBefore = p->knittedThrow->Vertices();
    p->byChair = 0.5f;
    p->chairOffset = {NAN, 0, 0};
    p->RestOnQuilt(1, -1);
    EXPECT_EQ(p->knittedThrow->Vertices(), throwBefore);
    for (const Vector3& v : p->pressedFold) ASSERT_TRUE(Finite(v));
    EXPECT_TRUE(p->beddingOff);
    p->RestOnQuilt(0.5f, -1);
    EXPECT_EQ(platform::Log::Count(platform::LogLevel::Error), 1);
}

TEST_F(Apartment, StandingUpTheCameraMovesWithoutAJumpAndEndsWhereWalkingTakesOver) {
    const float dt = 1.0f / 60;
    Vector3 lastEye{};
    float lastField = 0, worstMove = 0, worstField = 0;
    bool first = true;
    for (float e = RuzuvodPlayer::SetDownSeconds - 0.5f; e <= RuzuvodPlayer::StandSeconds; e += dt) {
        PoseAt(Stage::Rise, e, RuzuvodPlayer::StandSeconds);
        const Vector3 eye = camera->GetTransform().Position();
        if (!first) {
            worstMove = std::max(worstMove, Vector3::Distance(eye, lastEye));
            worstField = std::max(worstField, std::fabs(camera->FieldOfView() - lastField));
        }
        first = false;
        lastEye = eye;
        lastField = camera->FieldOfView();
    }
    ASSERT_TRUE(p->standingSpine) << "the walking body stood up";
    // The stand-up shot and the walking camera's start lie on either side of him: the swing round
    // him runs up to about 4 m/s at its fastest, and a cut would move the camera a metre or more.
    EXPECT_LT(worstMove, 0.1f) << "metres in one frame";
    EXPECT_LT(worstField, 0.6f) << "degrees in one frame";
    PoseAt(Stage::Rise, RuzuvodPlayer::StandSeconds, RuzuvodPlayer::StandSeconds);
    EXPECT_LT(Vector3::Distance(camera->GetTransform().Position(), p->trailingEye), 1e-4f);
    // Never narrower than the shot's 63 degrees across.
    EXPECT_NEAR(camera->FieldOfView(),
                std::max(p->trailingField, platform::Camera::HorizontalToVerticalFieldOfView(63, 16.0f / 9.0f)), 1e-3f);
    EXPECT_FALSE(p->model->Owner().ActiveSelf()) << "the lying body is put away";
    EXPECT_EQ(platform::Log::Count(platform::LogLevel::Error), 0);
}

TEST_F(Apartment, AViewFullyInLeavesTheOrbitOnItsHeading) {
    // Up and walking, without a guided walk: once the washstand, shoe or desk view is fully in,
    // the orbit's heading becomes the view's, 240, 232 (286 for the shoes' close detail) and -38
    // degrees, so that the orbit resumes from there.
    PoseAt(Stage::Rise, RuzuvodPlayer::StandSeconds, RuzuvodPlayer::StandSeconds);
    p->EndStanding();
    BedroomWalk& walk = *p->walk;
    ASSERT_FALSE(walk.Guiding());
    struct Case {
        const char* view;
        bool sink, shoes, detail, desk;
        float heading;
    } cases[] = {{"washstand", true, false, false, false, 240},
                 {"shoes", false, true, false, false, 232},
                 {"shoe detail", false, true, true, false, 286},
                 {"desk", false, false, false, true, -38}};
    for (const Case& c : cases) {
        walk.SetInspectSink(c.sink);
        walk.SetInspectShoes(c.shoes);
        walk.SetShoeDetail(c.detail);
        walk.SetReading(c.desk);
        for (int i = 0; i < 90; ++i) walk.Frame(1.0f / 60);
        EXPECT_NEAR(walk.Yaw(), c.heading, 1e-3f) << c.view;
        walk.SetInspectSink(false);
        walk.SetInspectShoes(false);
        walk.SetShoeDetail(false);
        walk.SetReading(false);
        for (int i = 0; i < 90; ++i) walk.Frame(1.0f / 60);
    }
}

TEST_F(Apartment, ThePullingHandHoldsTheHandleAsTheDoorSlides) {
    // Up and walking, at the passage's start in front of the bathroom doors.
    PoseAt(Stage::Rise, RuzuvodPlayer::StandSeconds, RuzuvodPlayer::StandSeconds);
    p->EndStanding();
    ASSERT_TRUE(p->walk->Avatar() && p->freeArm.upper);
    const BathSuite& suite = *p->suite;
    p->stage = Stage::Bathroom;
    p->duration = RuzuvodPlayer::PassageDuration;
    p->elapsed = 0;
    p->GetTransform().SetPosition({RuzuvodPlayer::PassageAxis, 0.02f, -0.481f});
    p->EnterPassage();
    float worst = 0;
    int held = 0;
    for (float e = 0.6f; e < 2.0f; e += 1.0f / 60) {
        p->elapsed = e;
        p->PassDoors(1.0f / 60);
        p->PoseRuzuvod();
        // The handle travels with the leaf: the pulled point follows the door's own handle.
        const Vector3 handle = suite.Bath().HandlePoint(false, 1);
        EXPECT_NEAR(p->pullAnchor.x, handle.x, 0.001f) << "at " << e;
        const float s = e - RuzuvodPlayer::OuterOpen;
        if (s < -0.15f || s > 0.45f) continue;  // the hand on the handle, from arrival to letting go
        worst = std::max(worst, Vector3::Distance(p->freeArm.IndexPad(), handle));
        ++held;
    }
    EXPECT_GT(held, 30);
    // The pull point lies 0.132 m off the leaf's middle, the handle on the leaf's face: the
    // fingers close round the handle a few centimetres in front of that face point.
    EXPECT_LT(worst, 0.13f) << "metres from the index finger to the handle";
}

TEST_F(Apartment, TheBeddingAndTheCoverAllocateNothingFrameByFrame) {
    // Leaning toward the chair: the duvet pressed and pushed every frame.
    auto lean = [&](float b) {
        p->byChair = b;
        p->chairOffset = {0.446f * b, 0, 0.018f * b};
        p->RestOnQuilt(1, -1);
    };
    lean(0.1f);
    long before = counting::allocations.load();
    for (int i = 2; i < 30; ++i) lean(0.033f * static_cast<float>(i));
    EXPECT_EQ(counting::allocations.load() - before, 0) << "pressing the bedding";

    // Standing up: the quilt pulled off the legs every frame.
    PoseAt(Stage::Rise, RuzuvodPlayer::SetDownSeconds, RuzuvodPlayer::StandSeconds);
    ASSERT_NE(p->folded, nullptr);
    WalkingAvatar& man = *p->walk->Avatar();
    p->folded->Slide(man, 0.01f);
    before = counting::allocations.load();
    for (int i = 2; i < 60; ++i) p->folded->Slide(man, 0.013f * static_cast<float>(i));
    EXPECT_EQ(counting::allocations.load() - before, 0) << "the quilt's slide";

    // Changing under the cover: the sheet stepped every frame.
    RuzuvodPlayer::Drape sheet(scene, "Bed cover", {}, {});
    sheet.Simulate(3, 0.1f, 0, 1.0f / 60);
    before = counting::allocations.load();
    for (int i = 0; i < 60; ++i) sheet.Simulate(3, 0.2f + 0.01f * static_cast<float>(i), 0.1f, 1.0f / 60);
    EXPECT_EQ(counting::allocations.load() - before, 0) << "the bed cover";
}

}  // namespace
}  // namespace devezer
