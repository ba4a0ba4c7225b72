#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

using namespace platform;

namespace {

BoxCollider* AddBox(Scene& scene, const std::string& name, Vector3 position, Vector3 size, int layer = 0,
                    bool trigger = false, Quaternion rotation = Quaternion::Identity()) {
    SceneObject* o = scene.CreateObject(name);
    o->SetLayer(layer);
    o->GetTransform().SetPositionAndRotation(position, rotation);
    auto* box = o->AddComponent<BoxCollider>(Vector3::Zero(), size);
    box->SetTrigger(trigger);
    return box;
}

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

std::string NameOf(const RaycastHit& hit) { return hit.collider ? hit.collider->Name() : "(none)"; }

// A small room of boxes shared by the cast tables:
//   Front   2 x 2 x 1 at z 4.5..5.5, layer 0
//   Back    1 x 1 x 1 at z 8.5..9.5, behind Front
//   Veil    a 4 x 4 trigger slab across the way at z = 2
//   Eighth  1 x 1 x 1 at (3, 0, 5) on layer 8
//   Hidden  2 x 2 x 1 at (-3, 0, 5) on the ray-ignoring layer 2
//   Turned  a unit cube at (0, 0, -5) turned 30 degrees about up
//   Sheet   a flat 2 x 2 box (no thickness) at (10, 0, 5)
class CastTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddBox(scene, "Front", {0, 0, 5}, {2, 2, 1});
        AddBox(scene, "Back", {0, 0, 9}, {1, 1, 1});
        AddBox(scene, "Veil", {0, 0, 2}, {4, 4, 0.5f}, 0, true);
        AddBox(scene, "Eighth", {3, 0, 5}, {1, 1, 1}, 8);
        AddBox(scene, "Hidden", {-3, 0, 5}, {2, 2, 1}, Physics::IgnoreRaycastLayer);
        AddBox(scene, "Turned", {0, 0, -5}, {1, 1, 1}, 0, false, Quaternion::Euler(0, 30, 0));
        AddBox(scene, "Sheet", {10, 0, 5}, {2, 2, 0});
    }
    Scene scene;
};

TEST_F(CastTest, RaysReportTheFirstSolidContact) {
    const float inf = Physics::Infinity;
    const Vector3 turnedNormal{0.5f, 0, std::sqrt(3.0f) / 2};
    const float turned = 5 - 0.5f / (std::sqrt(3.0f) / 2);
    constexpr int usual = Physics::DefaultRaycastLayers;
    struct Case {
        const char* what;
        Vector3 origin, direction;
        float maxDistance;
        int mask;
        const char* hits;  // nullptr: no hit
        float distance;
        Vector3 normal;
    };
    // clang-format off
    const Case cases[] = {
        {"through the trigger to the front face", {0, 0, 0}, {0, 0, 1}, inf, usual, "Front", 4.5f, {0, 0, -1}},
        {"direction of any length", {0.5f, 0.5f, 0}, {0, 0, 7}, inf, usual, "Front", 4.5f, {0, 0, -1}},
        {"passes above everything", {0, 3, 0}, {0, 0, 1}, inf, usual, nullptr, 0, {}},
        {"stops short of the face", {0, 0, 0}, {0, 0, 1}, 4.49f, usual, nullptr, 0, {}},
        {"mask without layer 0", {0, 0, 0}, {0, 0, 1}, inf, 1 << 8, nullptr, 0, {}},
        {"mask with layer 8", {3, 0, 0}, {0, 0, 1}, inf, 1 << 8, "Eighth", 4.5f, {0, 0, -1}},
        {"default mask skips layer 2", {-3, 0, 0}, {0, 0, 1}, inf, usual, nullptr, 0, {}},
        {"every layer sees layer 2", {-3, 0, 0}, {0, 0, 1}, inf, ~0, "Hidden", 4.5f, {0, 0, -1}},
        {"turned box face", {0, 0, 0}, {0, 0, -1}, inf, usual, "Turned", turned, turnedNormal},
        {"side face from the right", {5, 0, 5}, {-1, 0, 0}, inf, usual, "Eighth", 1.5f, {1, 0, 0}},
        {"starting inside: the next box", {0, 0, 5}, {0, 0, 1}, inf, usual, "Back", 3.5f, {0, 0, -1}},
        {"starting on the face, moving in", {0, 0, 4.5f}, {0, 0, 1}, inf, usual, "Front", 0, {0, 0, -1}},
        {"flat box from afar", {10, 0, -1000}, {0, 0, 1}, inf, usual, "Sheet", 1005, {0, 0, -1}},
        {"zero direction", {0, 0, 0}, {0, 0, 0}, inf, usual, nullptr, 0, {}},
        {"not a number", {0, NAN, 0}, {0, 0, 1}, inf, usual, nullptr, 0, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        RaycastHit hit;
        const bool got = Physics::Raycast(scene, c.origin, c.direction, hit, c.maxDistance, c.mask);
        ASSERT_EQ(got, c.hits != nullptr) << c.what << ": hit " << NameOf(hit);
        EXPECT_EQ(got, Physics::Raycast(scene, c.origin, c.direction, c.maxDistance, c.mask)) << c.what;
        if (!got) continue;
        EXPECT_EQ(NameOf(hit), c.hits) << c.what;
        EXPECT_NEAR(hit.distance, c.distance, 2e-5f) << c.what;
        ExpectNear(hit.normal, c.normal, 1e-5f, c.what);
        ExpectNear(hit.point, c.origin + c.direction.Normalized() * hit.distance, 2e-5f, c.what);
    }
}

TEST_F(CastTest, LinecastsEndAtTheirEndPoint) {
    RaycastHit hit;
    EXPECT_FALSE(Physics::Linecast(scene, {0, 0, 0}, {0, 0, 4.49f}, hit));
    ASSERT_TRUE(Physics::Linecast(scene, {0, 0, 0}, {0, 0, 4.51f}, hit));
    EXPECT_EQ(NameOf(hit), "Front");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);
    // From inside the front box the line reaches the back box only when long enough.
    EXPECT_FALSE(Physics::Linecast(scene, {0, 0, 5}, {0, 0, 8.4f}));
    EXPECT_TRUE(Physics::Linecast(scene, {0, 0, 5}, {0, 0, 8.6f}));
}

TEST_F(CastTest, SpheresAndCapsulesStopAtFirstTouch) {
    struct Case {
        const char* what;
        Vector3 p1, p2;
        float radius;
        Vector3 direction;
        const char* hits;
        float distance;
        Vector3 point, normal;
    };
    const float cos30 = std::sqrt(3.0f) / 2;
    // clang-format off
    const Case cases[] = {
        {"sphere on a face", {0, 0, 0}, {0, 0, 0}, 0.5f, {0, 0, 1}, "Front", 4, {0, 0, 4.5f}, {0, 0, -1}},
        // The sphere passes the box's vertical edge at x = 1 with 0.3 to spare sideways: it
        // touches when 0.4 short of the face plane.
        {"sphere on an edge", {1.3f, 0, 0}, {1.3f, 0, 0}, 0.5f, {0, 0, 1}, "Front", 4.1f, {1, 0, 4.5f}, {0.6f, 0, -0.8f}},
        {"sphere grazing past", {1.51f, 0, 0}, {1.51f, 0, 0}, 0.5f, {0, 0, 1}, nullptr, 0, {}, {}},
        {"upright capsule on a face", {0, 0.5f, 0}, {0, 2.5f, 0}, 0.25f, {0, 0, 1}, "Front", 4.25f, {0, 0.5f, 4.5f}, {0, 0, -1}},
        {"capsule passing over the boxes", {0, 1.26f, 0}, {0, 3, 0}, 0.25f, {0, 0, 1}, nullptr, 0, {}, {}},
        {"level capsule onto the top", {-0.5f, 3, 5}, {0.5f, 3, 5}, 0.5f, {0, -1, 0}, "Front", 1.5f, {}, {0, 1, 0}},
        {"across the face: the next box", {0, 0, 4.6f}, {0, 0, 4.6f}, 0.5f, {0, 0, 1}, "Back", 3.4f, {0, 0, 8.5f}, {0, 0, -1}},
        {"touching, moving in", {0, 0, 4}, {0, 0, 4}, 0.5f, {0, 0, 1}, "Front", 0, {0, 0, 4.5f}, {0, 0, -1}},
        {"touching, moving away", {0, 2, 5}, {0, 2, 5}, 1, {0, 1, 0}, nullptr, 0, {}, {}},
        {"turned box", {0, 0, 0}, {0, 0, 0}, 0.25f, {0, 0, -1}, "Turned", 5 - 0.75f / cos30, {}, {0.5f, 0, cos30}},
        {"flat box from afar", {10, 0, -1000}, {10, 0, -1000}, 0.3f, {0, 0, 1}, "Sheet", 1004.7f, {10, 0, 5}, {0, 0, -1}},
        {"negative radius", {0, 0, 0}, {0, 0, 0}, -1, {0, 0, 1}, nullptr, 0, {}, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        RaycastHit hit;
        const bool got = c.p1 == c.p2 ? Physics::SphereCast(scene, c.p1, c.radius, c.direction, hit)
                                      : Physics::CapsuleCast(scene, c.p1, c.p2, c.radius, c.direction, hit);
        ASSERT_EQ(got, c.hits != nullptr) << c.what << ": hit " << NameOf(hit);
        if (!got) continue;
        EXPECT_EQ(NameOf(hit), c.hits) << c.what;
        EXPECT_NEAR(hit.distance, c.distance, c.distance > 100 ? 1e-4f : 2e-5f) << c.what;
        ExpectNear(hit.normal, c.normal, 1e-5f, c.what);
        if (c.point != Vector3::Zero()) ExpectNear(hit.point, c.point, 1e-4f, c.what);
    }
}

TEST(Colliders, FollowTheirTransformAndLeaveWhenGone) {
    Scene scene;
    BoxCollider* box = AddBox(scene, "Leaf", {0, 0, 5}, {1, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(scene, {0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, box);

    // Moved this frame: seen where it is now.
    box->GetTransform().SetPosition({0, 0, 3});
    ASSERT_TRUE(Physics::Raycast(scene, {0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-5f);

    // Carried and scaled by a parent, with its own centre and size.
    SceneObject* rack = scene.CreateObject("Rack");
    rack->GetTransform().SetPosition({0, 0, 10});
    rack->GetTransform().SetLocalScale({1, 1, 4});
    box->GetTransform().SetParent(&rack->GetTransform(), false);
    box->GetTransform().SetLocalPosition(Vector3::Zero());
    box->SetCenter({0, 0, -1});
    box->SetSize({1, 1, 0.5f});
    ASSERT_TRUE(Physics::Raycast(scene, {0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 10 - 4 - 1, 1e-5f);  // centre 10 - 4, half depth 0.25 x 4
    const Bounds bounds = box->WorldBounds();
    EXPECT_NEAR(bounds.Min().z, 5, 1e-5f);
    EXPECT_NEAR(bounds.Max().z, 7, 1e-5f);

    // Disabled, or on an inactive object, it is out of every query; back when enabled.
    box->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast(scene, {0, 0, 0}, {0, 0, 1}));
    box->SetEnabled(true);
    EXPECT_TRUE(Physics::Raycast(scene, {0, 0, 0}, {0, 0, 1}));
    rack->SetActive(false);
    EXPECT_FALSE(Physics::Raycast(scene, {0, 0, 0}, {0, 0, 1}));
    rack->SetActive(true);
    EXPECT_TRUE(Physics::Raycast(scene, {0, 0, 0}, {0, 0, 1}));

    // Destroyed at the end of the frame: gone from the world, its handle empty, and the world
    // itself removed with the scene's last collider.
    Handle<BoxCollider> held(box);
    scene.Destroy(rack);
    scene.EndFrame();
    EXPECT_FALSE(held);
    EXPECT_FALSE(Physics::Raycast(scene, {0, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(PhysicsWorld::Of(scene), nullptr);
}

TEST(Colliders, ABatchHoldsTheirPlacesUntilItEnds) {
    Scene scene;
    BoxCollider* door = AddBox(scene, "Door", {0, 0, 5}, {1, 1, 1});
    RaycastHit hit;
    {
        PhysicsBatch batch(scene);
        door->GetTransform().SetPosition({0, 0, 3});
        ASSERT_TRUE(Physics::Raycast(scene, {0, 0, 0}, {0, 0, 1}, hit));
        EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);  // still where the batch found it
        // Joining and leaving are seen at once.
        BoxCollider* post = AddBox(scene, "Post", {0, 0, 2}, {1, 1, 1});
        ASSERT_TRUE(Physics::Raycast(scene, {0, 0, 0}, {0, 0, 1}, hit));
        EXPECT_EQ(hit.collider, post);
        post->SetEnabled(false);
        ASSERT_TRUE(Physics::Raycast(scene, {0, 0, 0}, {0, 0, 1}, hit));
        EXPECT_EQ(hit.collider, door);
    }
    ASSERT_TRUE(Physics::Raycast(scene, {0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-5f);
}

TEST(Colliders, CopiesOfATemplateCollide) {
    Scene scene;
    SceneObject* model = scene.CreateObject("Model");
    model->SetActive(false);
    model->AddComponent<BoxCollider>(Vector3{0, 0.5f, 0}, Vector3{1, 1, 1})->SetTrigger(false);
    EXPECT_FALSE(Physics::Raycast(scene, {0, 5, 4}, {0, -1, 0}));  // an inactive template takes no part

    SceneObject* copy = scene.Instantiate(*model);
    copy->SetActive(true);
    copy->GetTransform().SetPosition({0, 0, 4});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(scene, {0, 5, 4}, {0, -1, 0}, hit));
    EXPECT_EQ(&hit.collider->Owner(), copy);
    EXPECT_NEAR(hit.point.y, 1, 1e-5f);
}

}  // namespace

// A grid of posts 1.5 m apart over 60 x 60 m (crossing the cells of the broad phase in every
// direction, around the origin), a floor wider than the grid serves, a post that moves and one
// switched off and on: every short and long capsule sweep finds the post it must, at the distance
// it must, and none it must not.
TEST(Colliders, ASweepFindsThePostsOfAWideFieldWhereverItRuns) {
    Scene scene;
    AddBox(scene, "Floor", {0, -0.5f, 0}, {80, 1, 80});
    for (int i = -20; i <= 20; ++i)
        for (int k = -20; k <= 20; ++k)
            AddBox(scene, "Post " + std::to_string(i) + " " + std::to_string(k), {1.5f * i, 1, 1.5f * k}, {0.2f, 2, 0.2f});
    const float radius = 0.3f;
    auto sweep = [&](Vector3 from, Vector3 dir, float distance, RaycastHit& hit) {
        return Physics::CapsuleCast(scene, from + Vector3{0, 0.5f, 0}, from + Vector3{0, 1.5f, 0}, radius, dir, hit,
                                    distance);
    };
    // Between the rows along +x: nothing, however long the sweep.
    for (float z : {0.75f, -8.25f, 26.25f}) {
        RaycastHit hit;
        for (float d : {0.2f, 3.0f, 40.0f}) EXPECT_FALSE(sweep({-25.4f, 0, z}, {1, 0, 0}, d, hit)) << z << " " << d;
    }
    // Along a row: the next post, at its face less the radius, from any start.
    for (float x : {-29.9f, -0.7f, 0.45f, 13.6f, 28.0f}) {
        RaycastHit hit;
        const float next = 1.5f * std::ceil((x + 0.1f + radius) / 1.5f);
        ASSERT_TRUE(sweep({x, 0, 3}, {1, 0, 0}, 2, hit)) << x;
        EXPECT_NEAR(hit.distance, next - 0.1f - radius - x, 1e-4f) << x;
        EXPECT_EQ(NameOf(hit), "Post " + std::to_string(static_cast<int>(std::lround(next / 1.5f))) + " 2");
    }
    // A post moved into the way is met where it now stands; one switched off is not.
    SceneObject* moved = scene.Find("Post 3 0");
    moved->GetTransform().SetPosition({5.25f, 1, 0.75f});
    RaycastHit hit;
    ASSERT_TRUE(sweep({0, 0, 0.75f}, {1, 0, 0}, 10, hit));
    EXPECT_EQ(NameOf(hit), "Post 3 0");
    EXPECT_NEAR(hit.distance, 5.25f - 0.1f - radius, 1e-4f);
    moved->SetActive(false);
    EXPECT_FALSE(sweep({0, 0, 0.75f}, {1, 0, 0}, 10, hit));
    moved->SetActive(true);
    EXPECT_TRUE(sweep({0, 0, 0.75f}, {1, 0, 0}, 10, hit));
    // A whole row moved, more than are kept apart from the grid: met where the row now stands.
    for (int i = -20; i <= 20; ++i)
        scene.Find("Post " + std::to_string(i) + " 10")->GetTransform().SetPosition({1.5f * i, 1, 15.75f});
    ASSERT_TRUE(sweep({0.45f, 0, 15.75f}, {1, 0, 0}, 2, hit));
    EXPECT_EQ(NameOf(hit), "Post 1 10");
    EXPECT_FALSE(sweep({-25.4f, 0, 15}, {1, 0, 0}, 40, hit)) << "nothing left where the row stood";
    // A diagonal sweep across many cells, starting inside one post, meets the next on its line.
    ASSERT_TRUE(sweep({-10.5f, 0, -10.5f}, Vector3{1, 0, 1}.Normalized(), 3, hit));
    EXPECT_EQ(NameOf(hit), "Post -6 -6");
    scene.Clear();
}
