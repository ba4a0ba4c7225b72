// The portrait on a rig's spine with the generated model: its face channels written as blend
// shape weights (100 x value) for a table of speech and expression inputs; the lids opening,
// shutting and blinking with the eyes' object; the saccades and an attended point; the materials
// made once per name, layer, colour and shader; the wet face written once when it dries. The
// neck's re-skinning, which leaves the collar ring in place when the head turns, and the hair's
// sway springs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "character/FibreMotion.h"
#include "character/FollowBoom.h"
#include "character/Portrait.h"
#include "character/PortraitNeck.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/io/Resources.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "tests/washing/CountAllocations.h"

namespace devezer {
namespace {

using platform::Vector3;
using platform::Vector4;

constexpr float frame = 1.0f / 60;

// A rig's spine, upright, with its neck and eyes, a hand and a torso with skin.
class Head : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Resources::SetRoots({DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
        spine = &scene.CreateObject("Spine")->GetTransform();
        spine->SetPositionAndRotation({0, 0.95f, 0}, platform::Quaternion::Euler(-90, 0, 0));
        neck = &scene.CreateObject("Neck", spine)->GetTransform();
        neck->SetLocalPosition({0, -0.016f, 0.6f});
        eyes = scene.CreateObject("OpenEyes", neck);
        skin = platform::Material::Create("Engine/StandardLit", "Skin");
        warm = platform::Material::Create("Engine/StandardLit", "WarmSkin");
        for (const char* name : {"HandRight", "Torso", "Collar"}) {
            auto* r = scene.CreateObject(name, spine)->AddComponent<platform::MeshRenderer>();
            platform::Material* slots[] = {skin.get(), warm.get()};
            r->SetSharedMaterials(slots);
        }
        portrait = std::make_unique<Portrait>(*spine);
        face = scene.Find("Neck/Portrait/Skin")->GetComponent<platform::SkinnedMeshRenderer>();
    }
    void TearDown() override {
        portrait.reset();
        scene.Clear();
    }
    // Frames of the face with these inputs.
    void Drive(float seconds, Vector3 speech = {}, Vector3 consonants = {}, float gratitude = 0, float downward = 0,
               float brow = 0, bool shut = false) {
        for (float t = 0; t < seconds; t += frame) {
            clock += frame;
            portrait->Drive(*spine, speech, clock, 0.4f, downward, brow, frame, shut, consonants, gratitude, 0);
        }
    }
    float Weight(const char* channel) const {
        return face->GetBlendShapeWeight(face->SharedMesh()->GetBlendShapeIndex(channel));
    }
    const platform::Material* SlotOf(const char* renderer, int slot) const {
        return scene.Find(renderer)->GetComponent<platform::Renderer>()->SharedMaterial(slot);
    }

    platform::Scene scene;
    platform::Transform* spine = nullptr;
    platform::Transform* neck = nullptr;
    platform::SceneObject* eyes = nullptr;
    std::unique_ptr<platform::Material> skin, warm;
    std::unique_ptr<Portrait> portrait;
    platform::SkinnedMeshRenderer* face = nullptr;
    float clock = 0;
};

TEST_F(Head, TheChannelsAreWrittenAsBlendShapeWeights) {
    // Built once with the eyes shut: the face starts with closed eyes.
    EXPECT_FLOAT_EQ(portrait->Closure(), 1);
    EXPECT_FLOAT_EQ(Weight("Close"), 100);
    EXPECT_GT(portrait->DriverCount(), 11u) << "the face's eleven channels and the parts that move with it";

    struct Case {
        const char* what;
        Vector3 speech, consonants;
        float gratitude, downward;
        std::vector<std::pair<const char*, float>> weights;
    } cases[] = {
        {"at rest", {}, {}, 0, 0, {{"Open", 0}, {"Close", 4.1f}, {"Smile", 0}, {"LookDown", 0}, {"Labial", 0}}},
        {"speaking", {0.6f, 0.2f, 0.3f}, {0.5f, 0.4f, 0.3f}, 0, 0,
         {{"Open", 60}, {"Rounded", 20}, {"Wide", 30}, {"Labial", 50}, {"Lift", 40}, {"Fricative", 30}}},
        {"smiling", {}, {}, 1, 0, {{"Smile", 100}, {"Open", 0}}},
        // Speech holds the smile back: 1 - 0.437 x (rounding + width + 0.4 opening).
        {"smiling while he speaks", {1, 0, 0}, {}, 1, 0, {{"Smile", 100 * (1 - 0.437f * 0.4f)}, {"Open", 100}}},
        // A gaze dropped by 0.2 lowers the lids with it: Close 0.041 + 0.557 and LookDown in full.
        {"looking down", {}, {}, 0, 0.2f, {{"Close", 59.8f}, {"LookDown", 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drive(3, c.speech, c.consonants, c.gratitude, c.downward);
        for (const auto& [channel, weight] : c.weights) EXPECT_NEAR(Weight(channel), weight, 0.6f) << channel;
        EXPECT_FLOAT_EQ(portrait->Value(Portrait::Open) * 100, Weight("Open"));
    }
    // The brow rises with its input, less so with the lids shut.
    Drive(3, {}, {}, 0, 0, 0.5f);
    const float raised = Weight("Brow");
    EXPECT_NEAR(raised, 100 * std::clamp(portrait->Eyebrow(), 0.0f, 1.0f), 1e-3f);
    EXPECT_GT(raised, 50);
    Drive(2, {}, {}, 0, 0, 0.5f, true);
    EXPECT_NEAR(Weight("Brow") / 100, std::clamp(portrait->Eyebrow(), 0.0f, 1.0f) * (1 - 0.507f), 1e-3f);
}

TEST_F(Head, TheLidsOpenSlowlyShutQuicklyAndFollowTheEyesObject) {
    const float dt = 0.05f;
    portrait->Drive(*spine, {}, 0, 0.4f, 0, 0, dt, false, {}, 0, 0);
    EXPECT_NEAR(portrait->Closure(), 1 - 7.86f * dt, 1e-5f) << "opening at 7.86 a second";
    Drive(1);
    EXPECT_FLOAT_EQ(portrait->Closure(), 0);
    portrait->Drive(*spine, {}, clock, 0.4f, 0, 0, dt, true, {}, 0, 0);
    EXPECT_NEAR(portrait->Closure(), 12.7f * dt, 1e-5f) << "shutting at 12.7 a second";
    Drive(1);
    eyes->SetActive(false);
    portrait->Drive(*spine, {}, clock, 0.4f, 0, 0, dt, false, {}, 0, 0);
    EXPECT_NEAR(portrait->Closure(), 12.7f * dt, 1e-5f) << "a blink while the open eyes' object is off";
}

TEST_F(Head, SaccadesComeOnTheirClockAndAPointInFrontDrawsTheGaze) {
    EXPECT_EQ(portrait->GlanceIndex(), 0);
    // A clock that jumps far ahead causes one saccade; the next follows on its own interval.
    portrait->Drive(*spine, {}, 100, 0.4f, 0, 0, frame, false, {}, 0, 0);
    EXPECT_EQ(portrait->GlanceIndex(), 1);
    EXPECT_NEAR(portrait->GlanceTime(), 100 + 1.55f + 0.66f * std::sin(1.97f), 1e-3f);
    portrait->Drive(*spine, {}, 101, 0.4f, 0, 0, frame, false, {}, 0, 0);
    EXPECT_EQ(portrait->GlanceIndex(), 1);

    // A point 0.6 m ahead and to his right: the eyes turn toward it (gaze x negative) and
    // converge.
    const Vector3 eye = neck->TransformPoint({0, -0.104f, 0.113f});
    const Vector3 ahead = neck->TransformPoint({0.2f, -0.7f, 0.113f});
    for (int i = 0; i < 60; ++i) {
        portrait->Attend(*neck, ahead);
        portrait->Drive(*spine, {}, 101 + i * frame, 0.4f, 0, 0, frame, false, {}, 0, 0);
    }
    EXPECT_LT(portrait->Glance().x, -0.1f);
    EXPECT_NEAR(portrait->Convergence(), std::min(0.0132f / (ahead - eye).Magnitude(), 0.041f), 1e-5f);
    // A point behind him leaves the gaze on its saccades and lets the convergence relax.
    for (int i = 0; i < 60; ++i) {
        portrait->Attend(*neck, neck->TransformPoint({0, 0.5f, 0.1f}));
        portrait->Drive(*spine, {}, 102 + i * frame, 0.4f, 0, 0, frame, false, {}, 0, 0);
    }
    EXPECT_GT(portrait->Glance().x, -0.03f);
    EXPECT_LT(portrait->Convergence(), 0.02f);
}

TEST_F(Head, MaterialsAreMadeOncePerNameLayerColourAndShader) {
    // The body's skin: the hands on the hand layer, the rest on the body layer, each shared.
    const platform::Material* hand = SlotOf("HandRight", 0);
    const platform::Material* body = SlotOf("Torso", 0);
    EXPECT_NE(hand, skin.get());
    EXPECT_NE(hand, body) << "another layer and colour is another material";
    EXPECT_EQ(body, SlotOf("Collar", 0)) << "asked for again, the same material";
    EXPECT_FLOAT_EQ(hand->GetFloat("_Finish"), 3);
    EXPECT_FLOAT_EQ(body->GetFloat("_Finish"), 4);
    EXPECT_EQ(SlotOf("Torso", 1)->GetName(), "WarmSkin");
    EXPECT_FLOAT_EQ(SlotOf("Torso", 1)->GetFloat("_Smoothness"), 0.28f);
    EXPECT_EQ(SlotOf("Torso", 1), SlotOf("HandRight", 1));
    // The face's skin and the portrait's named parts.
    EXPECT_EQ(SlotOf("Neck/Portrait/Skin", 0), portrait->Complexion());
    EXPECT_EQ(SlotOf("Neck/Portrait/Skin", 1)->GetName(), "Oral cavity");
    EXPECT_EQ(SlotOf("Neck/Portrait/EyeL", 0), SlotOf("Neck/Portrait/EyeR", 0));
    EXPECT_EQ(SlotOf("Neck/Portrait/Curls", 0), portrait->Hair().Beard.Get());
    EXPECT_EQ(SlotOf("Neck/Portrait/Flyaways", 0), portrait->Hair().Forelock.Get());
    EXPECT_EQ(SlotOf("Neck/Portrait/Waves", 0)->GetName(), "Hair");
    // The rig's own head parts give way to the portrait.
    EXPECT_EQ(scene.Find("Neck/Portrait")->GetTransform().Parent(), neck);
    const int made = portrait->PaintCount();
    portrait->Drive(*spine, {}, 1, 0.4f, 0, 0, frame, false, {}, 0, 0);
    EXPECT_EQ(portrait->PaintCount(), made) << "driving makes nothing";
}

TEST_F(Head, TheWetFaceIsWrittenUntilItIsDry) {
    platform::Material& complexion = *portrait->Complexion();
    portrait->Freshen(0, 0, 0, 0);
    EXPECT_FALSE(complexion.Values().Has(platform::Shader::PropertyToID("_Water"))) << "dry, nothing written";
    portrait->Freshen(0.8f, 0.3f, 2, 0.1f);
    EXPECT_EQ(complexion.GetVector("_Water"), (Vector4{0.8f, 0.3f, 2, 0.1f}));
    portrait->Freshen(0, 0, 0, 0);
    EXPECT_EQ(complexion.GetVector("_Water"), Vector4{}) << "the first dry call after wetness";
    complexion.SetVector("_Water", {9, 9, 9, 9});
    portrait->Freshen(0, 0, 0, 0);
    EXPECT_EQ(complexion.GetVector("_Water"), (Vector4{9, 9, 9, 9})) << "later dry calls do nothing";
}

TEST_F(Head, AFrameOfTheHeadAndTheFollowCameraAllocatesNothing) {
    // A wall behind him for the boom to meet.
    platform::SceneObject* wall = scene.CreateObject("Wall");
    wall->GetTransform().SetPosition({0, 1.4f, 1.2f});
    wall->AddComponent<platform::BoxCollider>(Vector3{}, Vector3{4, 2.8f, 0.1f});
    platform::Camera* lens = scene.CreateObject("Camera")->AddComponent<platform::Camera>();
    FollowBoom boom;
    auto frameOf = [&](int i) {
        clock += frame;
        const Vector3 root{0.01f * static_cast<float>(i), 0, 0};
        spine->SetPosition(root + Vector3{0, 0.95f, 0});
        portrait->Attend(*neck, neck->TransformPoint({0.1f, -0.6f, 0.1f}));
        portrait->Freshen(0.3f, 0.2f, clock, 0);
        portrait->Drive(*spine, {0.4f, 0.1f, 0.2f}, clock, 0.4f, 0.02f, 0, frame, false, {0.1f, 0, 0}, 0.3f, 0);
        portrait->Settle(frame, lens, 2);
        boom.Drive(*lens, root, {0.6f, 0, 0}, 180, 15, i % 2 == 0, frame, 0, 2.226f, 1.002f, 55, false);
    };
    for (int i = 0; i < 30; ++i) frameOf(i);
    const long before = counting::allocations.load();
    for (int i = 30; i < 90; ++i) frameOf(i);
    EXPECT_EQ(counting::allocations.load() - before, 0);
}

// A neck of rings from below the collar up into the head, in the spine's frame: rings of
// radius 0.05 about (0, -0.016) at spine heights 0.47..0.7; the second texture coordinates mark
// the head's rings.
class Neck : public ::testing::Test {
protected:
    void SetUp() override {
        spine = &scene.CreateObject("Spine")->GetTransform();
        neck = &scene.CreateObject("Neck", spine)->GetTransform();
        neck->SetLocalPosition({0, -0.016f, 0.6f});
        platform::SceneObject* o = scene.CreateObject("Skin", neck);
        head = o->AddComponent<platform::SkinnedMeshRenderer>();
        source = std::make_unique<platform::Mesh>("Neck");
        std::vector<Vector3> points, normals;
        std::vector<platform::Vector2> marks;
        for (float z : heights)
            for (int k = 0; k < around; ++k) {
                const float a = 2 * platform::Pi * static_cast<float>(k) / around;
                const Vector3 n{std::sin(a), -std::cos(a), 0};
                points.push_back(Vector3{0, 0, z - 0.6f} + n * 0.05f);  // in the neck's frame
                normals.push_back(n);
                marks.push_back({z > 0.6f ? 1.0f : 0.0f, 0});
            }
        std::vector<int> triangles;
        for (int j = 0; j + 1 < static_cast<int>(std::size(heights)); ++j)
            for (int k = 0; k < around; ++k) {
                const int a = j * around + k, b = j * around + (k + 1) % around;
                triangles.insert(triangles.end(), {a, b, b + around, a, b + around, a + around});
            }
        source->SetVertices(points);
        source->SetNormals(normals);
        source->SetUVs(1, marks);
        source->SetTriangles(triangles);
        head->SetSharedMesh(source.get());
        original = points;
    }
    void TearDown() override { scene.Clear(); }
    // Vertex k of ring j.
    static int At(int j, int k) { return j * around + k; }
    Vector3 InSpine(Vector3 inMesh) const { return spine->InverseTransformPoint(head->GetTransform().TransformPoint(inMesh)); }

    static constexpr float heights[] = {0.47f, 0.5f, 0.55f, 0.6f, 0.65f, 0.7f};
    static constexpr int around = 16;
    platform::Scene scene;
    platform::Transform* spine = nullptr;
    platform::Transform* neck = nullptr;
    platform::SkinnedMeshRenderer* head = nullptr;
    std::unique_ptr<platform::Mesh> source;
    std::vector<Vector3> original;
};

TEST_F(Neck, TheBindLeavesTheCollarRingInPlaceWhenTheHeadTurns) {
    const std::unique_ptr<platform::Mesh> bound = PortraitNeck::Bind(*head, *spine);
    ASSERT_EQ(head->SharedMesh(), bound.get());
    EXPECT_EQ(bound->GetName(), "Portrait from collar to crown");
    ASSERT_EQ(head->Bones().size(), 2u);
    const std::vector<Vector3>& v = bound->Vertices();
    const std::vector<platform::Color32> alpha = bound->Colors32();
    const int back = around / 2;  // k 0 faces the front (-y), k 8 the back
    // Above the collar the head keeps its vertices: only weights and the mark change.
    for (int k = 0; k < around; ++k) EXPECT_LT((v[At(5, k)] - original[At(5, k)]).Magnitude(), 1e-6f);
    EXPECT_EQ(alpha[At(5, back)].a, 255) << "the head";
    // The lowest ring at the back is drawn onto the collar's ellipse (0.071 across, 0.062 deep
    // about y -0.011) and weighted to the chest, its alpha 0.
    const Vector3 low = InSpine(v[At(0, back)]);
    EXPECT_NEAR(low.y, 0.062f - 0.011f, 0.004f);
    EXPECT_EQ(alpha[At(0, back)].a, 0);
    EXPECT_GT(bound->BoneWeights()[At(0, back)].weight[1], 0.95f);
    EXPECT_LT(bound->BoneWeights()[At(5, back)].weight[1], 0.05f);

    // The head turns 40 degrees on the neck: the collar ring stays where it was, the head moves.
    platform::Mesh rest, turned;
    head->BakeMesh(rest);
    std::vector<Vector3> before, after;
    for (const Vector3& p : rest.Vertices()) before.push_back(InSpine(p));
    neck->SetLocalRotation(platform::Quaternion::Euler(0, 0, 40));
    head->BakeMesh(turned);
    for (const Vector3& p : turned.Vertices()) after.push_back(InSpine(p));
    for (int k = 0; k < around; ++k)
        EXPECT_LT((after[At(0, k)] - before[At(0, k)]).Magnitude(), 0.002f) << "collar vertex " << k;
    EXPECT_GT((after[At(5, 4)] - before[At(5, 4)]).Magnitude(), 0.02f) << "the head turned";
}

}  // namespace
}  // namespace devezer
