// The follow camera in the generated apartment, with its baked camera field. The boom: at the
// stations and in the passages, on every orbit heading, it ends in open space with the man in
// sight and in frame; it turns no faster than it may, shortens before walls it is walked toward,
// climbs no faster than 3.75 m/s, never narrows below 64 degrees across, and swings the long way
// only when the short way is cramped. The carry shot: its framing at the start, the middle and
// the end of the carry, and its hand-over to the boom.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "character/CameraRoom.h"
#include "character/CarryCamera.h"
#include "character/FollowBoom.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/io/Resources.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneLoader.h"

namespace devezer {
namespace {

using platform::Vector3;

constexpr float frame = 1.0f / 60;

// The apartment's scene with its colliders, the camera field installed, and a camera.
class Apartment : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        platform::Resources::SetRoots({DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
        scene = new platform::Scene;
        platform::SceneLoader::Load(*scene, "Apartment");
        CameraRoom::SetCurrent(CameraRoom::Load("Interiors/Lens"));
    }
    static void TearDownTestSuite() {
        CameraRoom::SetCurrent(nullptr);
        delete scene;
        scene = nullptr;
    }
    void SetUp() override {
        platform::SceneObject* o = scene->CreateObject("Boom camera");
        lens = o->AddComponent<platform::Camera>();
        lens->SetAspect(16.0f / 9);
        lens->SetNearClipPlane(0.035f);
    }
    void TearDown() override { scene->DestroyImmediate(&lens->Owner()); }

    // Frames of an orbit around a man standing at root.
    void Hold(Vector3 root, float bearing, int frames, Vector3 pace = {}, float tilt = 15) {
        for (int i = 0; i < frames; ++i)
            boom.Drive(*lens, root, pace, bearing, tilt, false, frame, 0, 2.226f, 1.002f, 55, false);
    }
    Vector3 Eye() const { return lens->GetTransform().Position(); }

    static platform::Scene* scene;
    platform::Camera* lens = nullptr;
    FollowBoom boom;
};
platform::Scene* Apartment::scene = nullptr;

struct Place {
    const char* name;
    float x, z;
};
constexpr Place places[] = {
    {"bedside", -0.96f, -0.47f},      {"washstand", -5.1f, -0.055f}, {"WC entrance", -3.58f, -0.39f},
    {"wardrobe", -1.66f, -0.336f},    {"reading table", -7.2f, 2.259f}, {"entry bench", -8.05f, 1.654f},
    {"front door", -8.32f, -0.26f},   {"shower room", -4.78f, -1.58f}, {"bedroom doorway", -2.49f, 1.05f},
    {"hall by the bathroom", -3.58f, 0.5f}, {"bedroom corner", 1.4f, -1.5f},
};

TEST_F(Apartment, TheCameraEndsInOpenSpaceWithTheManInSightAndInFrame) {
    const CameraRoom& field = *CameraRoom::Current();
    for (const Place& p : places)
        for (float yaw = -180; yaw < 180; yaw += 30) {
            SCOPED_TRACE(std::string(p.name) + " at heading " + std::to_string(static_cast<int>(yaw)));
            const Vector3 root{p.x, 0, p.z};
            boom = FollowBoom();
            Hold(root, yaw, 90);
            const Vector3 eye = Eye();
            EXPECT_GT(field.Distance(eye), 0.06f) << "the camera is in a wall or the furniture";
            // Nothing between the camera and his head or chest.
            for (float height : {1.62f, 1.15f}) {
                platform::RaycastHit hit;
                if (platform::Physics::Linecast(*scene, eye, root + Vector3{0, height, 0}, hit, FollowBoom::Mask))
                    ADD_FAILURE() << "the sight line to " << height << " m passes " << hit.collider->Owner().Name();
            }
            // His head and his chest are in the picture.
            for (float height : {1.7f, 1.1f}) {
                const Vector3 v = lens->WorldToViewportPoint(root + Vector3{0, height, 0});
                EXPECT_GT(v.z, 0.1f);
                EXPECT_GT(v.x, 0.02f);
                EXPECT_LT(v.x, 0.98f);
                EXPECT_GT(v.y, 0.02f) << height;
                EXPECT_LT(v.y, 0.98f) << height;
            }
        }
}

TEST_F(Apartment, TheHeadingFollowsNoFasterThanItMay) {
    const Vector3 root{-0.6f, 0, 0.9f};  // open floor at the foot of the bed
    for (bool guiding : {false, true}) {
        boom = FollowBoom();
        boom.Reset(0, 1.002f, 2.226f);
        float last = 0;
        for (int i = 0; i < 30; ++i) {
            boom.Drive(*lens, root, {}, 120, 15, guiding, frame, 0, 2.226f, 1.002f, 55, false);
            EXPECT_LE(boom.Heading() - last, (guiding ? 134.0f : 349.0f) * frame + 1e-3f);
            last = boom.Heading();
        }
        if (guiding) {
            EXPECT_LT(boom.Heading(), 70) << "guided, it is still on its way";
        } else {
            EXPECT_NEAR(boom.Heading(), 120, 0.5f) << "free, it has caught up in half a second";
        }
    }
}

TEST_F(Apartment, WalkingTowardAWallShortensTheBoomBeforeItIsReached) {
    // He stands 2.4 m west of the bedroom's east wall (x 2.6) facing west, the camera behind him
    // toward the wall: walking backward toward it, the look-ahead pulls the boom in at once.
    const Vector3 root{0.9f, 0, 1.2f};
    FollowBoom still, walking;
    still.Reset(-90, 1.002f, 1.2f);
    walking.Reset(-90, 1.002f, 1.2f);
    still.Drive(*lens, root, {}, -90, 15, false, frame, 0, 2.226f, 1.002f, 55, false);
    walking.Drive(*lens, root, {1.3f, 0, 0}, -90, 15, false, frame, 0, 2.226f, 1.002f, 55, false);
    EXPECT_LT(walking.Distance(), still.Distance());
}

TEST_F(Apartment, ACrampedBoomClimbsNoFasterThan375MetresASecond) {
    // Facing out of the bedroom's north-east corner the boom is short and the camera perches;
    // coming there at once from the open floor, it climbs as fast as it may.
    Hold({-0.6f, 0, 0.9f}, 30, 30);
    float last = Eye().y, fastest = 0;
    for (int i = 0; i < 60; ++i) {
        Hold({1.4f, 0, -1.5f}, 30, 1);
        const float y = Eye().y;
        if (last >= 0) fastest = std::max(fastest, y - last);
        last = y;
    }
    EXPECT_LE(fastest, 3.75f * frame + 1e-4f);
    EXPECT_GT(fastest, 3.7f * frame) << "the climb is held to its limit";
    EXPECT_GT(boom.Perch(), 0.1f) << "the boom perches where it is short";
}

TEST_F(Apartment, TheViewIsNeverNarrowerThan64DegreesAcross) {
    for (float aspect : {16.0f / 9, 1.0f, 0.6f}) {
        lens->SetAspect(aspect);
        boom = FollowBoom();
        Hold({-0.6f, 0, 0.9f}, 0, 20);
        EXPECT_GE(lens->HorizontalFieldOfView(), 64 - 0.01f) << aspect;
    }
}

TEST_F(Apartment, ASharpTurnSwingsTheLongWayOnlyWhenTheShortWayIsCramped) {
    // Turns of less than 112 degrees always go the short way; in the open the long way is never
    // cheaper.
    const Vector3 open{-0.6f, 0, 0.9f};
    EXPECT_EQ(FollowBoom::Route(*scene, open, 0, 111), 0);
    EXPECT_EQ(FollowBoom::Route(*scene, open, 0, 170), 0);
    EXPECT_EQ(FollowBoom::Route(*scene, open, 0, -170), 0);
    // In the bedroom's north-east corner the headings around 0 put the camera against the walls:
    // a half turn from -90 to 90 goes round by 180 (the turning sense -1), one from 90 to -60
    // the other way round (+1); from 150 to 270 the short way is the open one.
    const Vector3 corner{1.4f, 0, -1.5f};
    EXPECT_EQ(FollowBoom::Route(*scene, corner, -90, 90), -1);
    EXPECT_EQ(FollowBoom::Route(*scene, corner, 90, -60), 1);
    EXPECT_EQ(FollowBoom::Route(*scene, corner, 150, 270), 0);
}

// Where the man is after walking t metres of the carry: from his stand after rising toward the
// bedroom's doorway.
Vector3 Carried(float t) {
    const Vector3 start{-0.87f, 0, -0.54f}, door{-2.49f, 0, 1.05f};
    return start + (door - start).Normalized() * t;
}

TEST_F(Apartment, TheCarryShotStartsWhereTheCameraWasAndFramesHimAlongTheTrack) {
    const Vector3 forward = (Carried(1) - Carried(0)).Normalized();
    // The camera where the boom left it at the stand, a little narrower than 64 degrees across.
    lens->GetTransform().SetPositionAndRotation({0.3f, 1.55f, -1.5f}, platform::Quaternion::Euler(15, -43, 0));
    lens->SetFieldOfView(30);
    const Vector3 startPosition = lens->GetTransform().Position();
    const platform::Quaternion startRotation = lens->GetTransform().Rotation();
    CarryCamera shot;
    shot.Start(*lens, false);
    shot.Pose(*lens, Carried(0), forward, false, frame);
    EXPECT_LT((lens->GetTransform().Position() - startPosition).Magnitude(), 1e-5f) << "at the start it stays put";
    EXPECT_GT(std::fabs(platform::Quaternion::Dot(lens->GetTransform().Rotation(), startRotation)), 0.99999f);
    EXPECT_NEAR(lens->HorizontalFieldOfView(), 64, 0.01f) << "raised to 64 degrees across";

    // Along the track, in the middle of the carry and before the hand-over, the camera is on its
    // key (clear of the walls) with the key's field of view, and he is in the picture.
    for (const auto& [travel, key] : {std::pair{0.5f, 2}, std::pair{1.15f, 5}, std::pair{1.82f, 7}}) {
        SCOPED_TRACE(travel);
        shot.Advance(travel - shot.Travel());
        shot.Pose(*lens, Carried(travel), forward, false, frame);
        EXPECT_LT((lens->GetTransform().Position() - CarryCamera::Track[key].eye).Magnitude(), 1e-4f);
        EXPECT_NEAR(lens->FieldOfView(), CarryCamera::Track[key].framing.x, 1e-3f);
        for (float height : {1.65f, 1.0f}) {
            const Vector3 v = lens->WorldToViewportPoint(Carried(travel) + Vector3{0, height, 0});
            EXPECT_GT(v.z, 0.3f);
            EXPECT_GT(v.x, 0.15f);
            EXPECT_LT(v.x, 0.85f);
            EXPECT_GT(v.y, 0.1f);
            EXPECT_LT(v.y, 0.9f);
        }
        EXPECT_GT(CameraRoom::Current()->Distance(lens->GetTransform().Position()), 0.1f);
    }
}

TEST_F(Apartment, TheCarryShotHandsTheCameraToTheBoomAtItsEnd) {
    CarryCamera shot;
    shot.Start(*lens, false);
    const Vector3 root = Carried(2.2f);
    const Vector3 boomAt{-3.1f, 1.5f, 2.4f};
    const platform::Quaternion boomTurn = platform::Quaternion::Euler(14, -100, 0);
    for (float travel : {2.2f, 2.78f, 3.2f}) {
        shot.Advance(travel - shot.Travel());
        lens->GetTransform().SetPositionAndRotation(boomAt, boomTurn);
        lens->SetFieldOfView(70);
        shot.Pose(*lens, root, {-1, 0, 0}, false, frame);
        const float apart = (lens->GetTransform().Position() - boomAt).Magnitude();
        if (travel < 2.78f) {
            EXPECT_GT(apart, 0.05f) << "still on its way at " << travel;
            EXPECT_TRUE(shot.Tracking());
        } else {
            EXPECT_LT(apart, 1e-4f) << "the boom's pose at " << travel;
            EXPECT_GT(std::fabs(platform::Quaternion::Dot(lens->GetTransform().Rotation(), boomTurn)), 0.99999f);
            EXPECT_NEAR(lens->FieldOfView(), 70, 1e-4f);
            EXPECT_FALSE(shot.Tracking());
        }
    }
}

TEST(CarryCamera, TheTrackPassesItsKeysAndHoldsTheLast) {
    CarryCamera shot;
    Vector3 eye;
    platform::Vector2 framing;
    for (const CarryCamera::Point& key : CarryCamera::Track) {
        shot.Advance(key.travel - shot.Travel());
        shot.Read(eye, framing);
        EXPECT_LT((eye - key.eye).Magnitude(), 1e-4f) << key.travel;
        EXPECT_NEAR(framing.x, key.framing.x, 1e-3f);
        EXPECT_NEAR(framing.y, key.framing.y, 1e-5f);
    }
    shot.Advance(5);
    shot.Read(eye, framing);
    EXPECT_LT((eye - CarryCamera::Track[9].eye).Magnitude(), 1e-5f);
    EXPECT_FLOAT_EQ(CarryCamera::Ease(1, 1, 3), 0);
}

TEST(CarryCamera, TheNotesMarginMovesAt51ASecond) {
    platform::Scene scene;
    platform::Camera* lens = scene.CreateObject("Camera")->AddComponent<platform::Camera>();
    CarryCamera shot;
    shot.Start(*lens, false);
    shot.Advance(1);
    for (int i = 1; i <= 6; ++i) {
        shot.Pose(*lens, {-1.5f, 0, 0}, {-1, 0, 0}, true, 0.02f);
        EXPECT_NEAR(shot.Margin(), std::min(1.0f, 0.102f * static_cast<float>(i)), 1e-5f);
    }
}

TEST(FollowBoom, AdoptTakesOverTheCameraWhereItIs) {
    platform::Scene scene;
    platform::Camera* lens = scene.CreateObject("Camera")->AddComponent<platform::Camera>();
    const Vector3 root{1, 0, 2};
    // A camera 2 m back along heading 30 and tilt 20, 1.1 m above him, 0.1 m to the right.
    const Vector3 anchor = root + Vector3{0, 1.1f, 0} + FollowBoom::Right(30) * 0.1f;
    lens->GetTransform().SetPosition(anchor + FollowBoom::Back(30, 20) * 2);
    lens->SetFieldOfView(61);
    FollowBoom boom;
    boom.Adopt(*lens, root, 30, 20);
    EXPECT_NEAR(boom.Heading(), 30, 1e-4f);
    EXPECT_NEAR(boom.Distance(), 2, 1e-4f);
    EXPECT_NEAR(boom.Lift(), 1.1f, 1e-4f);
    EXPECT_NEAR(boom.Offset(), 0.1f, 1e-4f);
    EXPECT_FLOAT_EQ(boom.Size(), 61);
    EXPECT_FLOAT_EQ(boom.GazePitch(), 20);
    EXPECT_NEAR(boom.LastHigh(), lens->GetTransform().Position().y, 1e-5f);
    // Straight above him the boom has no horizontal length to divide by: it stays finite.
    lens->GetTransform().SetPosition(root + Vector3{0, 3, 0});
    boom.Adopt(*lens, root, 30, 90);
    EXPECT_TRUE(std::isfinite(boom.Distance()) && std::isfinite(boom.Lift()));
    EXPECT_GE(boom.Distance(), 0.01f);
}

TEST(FollowBoom, BackRightAndFade) {
    const Vector3 b = FollowBoom::Back(90, 0), r = FollowBoom::Right(90);
    EXPECT_NEAR(b.x, -1, 1e-6f);
    EXPECT_NEAR(r.z, -1, 1e-6f);
    EXPECT_NEAR(FollowBoom::Back(0, 30).y, 0.5f, 1e-6f);
    EXPECT_EQ(FollowBoom::Fade(1, 1, 5), 0);
    EXPECT_FLOAT_EQ(FollowBoom::Fade(0, 2, 1), 0.5f);
}

}  // namespace
}  // namespace devezer
