// The bathroom set on a small apartment: what it builds from the scene, its doors stopping and
// passing the walking capsule, the doors' motion, and its fixed shots.
#include <gtest/gtest.h>

#include <cmath>

#include "character/BedroomWalk.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "tests/rendering/SuiteFixture.h"

namespace devezer::testing {
namespace {

using Suite = SuiteFixture;

// The leaves' easing of a door's slide.
float Eased(float s) { return 3 * s * s - 2 * s * s * s; }

TEST_F(Suite, ReplacesThePrivateBathroomWithItsOwnSet) {
    EXPECT_EQ(platform::Log::Count(platform::LogLevel::Warning), 0);
    EXPECT_FALSE(Find("Private bathroom")->ActiveSelf());
    EXPECT_EQ(suite->Owner().Parent(), Find("Walls and furniture"));
    for (const char* name : {"Bath wall", "Shower return", "Glazed shower", "Basin", "Mirror", "Lavatory",
                             "Linen shelf", "BathDoor west", "BathDoor east", "BathDoor lintel",
                             "WCDoor west", "WCDoor east", "WCDoor lintel"}) {
        platform::SceneObject* o = Find(name);
        ASSERT_TRUE(o) << name;
        EXPECT_TRUE(o->GetComponent<platform::BoxCollider>()) << name;
        EXPECT_EQ(o->Parent(), &suite->Owner()) << name;
    }
    // A fitting's box spans its ranges exactly.
    const platform::Bounds lavatory = Find("Lavatory")->GetComponent<platform::BoxCollider>()->WorldBounds();
    EXPECT_NEAR(lavatory.Min().x, -3.26f, 1e-5f);
    EXPECT_NEAR(lavatory.Max().z, -2.49f, 1e-5f);
    EXPECT_NEAR(lavatory.Max().y, 0.91f, 1e-5f);
    // Each leaf carries its collider.
    EXPECT_EQ(Find("BathDoor L")->Parent(), Find("BathDoor"));
    EXPECT_EQ(Find("WCDoor R")->Parent(), Find("WCDoorRight"));
    // The screen waits, raised, until it is needed; the tap line is off until the tap runs.
    platform::SceneObject* screen = Find("BathScreen");
    EXPECT_FALSE(screen->ActiveSelf());
    EXPECT_NEAR(screen->GetTransform().Position().y, 0.024f, 1e-6f);
    suite->Privacy(true);
    EXPECT_TRUE(screen->ActiveSelf());
    auto* tap = Find("Bath faucet")->GetComponent<platform::LineRenderer>();
    EXPECT_FALSE(tap->Enabled());
    suite->SetTap(true);
    EXPECT_TRUE(tap->Enabled());
    EXPECT_EQ(tap->SharedMaterial(), pane.get()) << "the panes' material until the water's is given";
    EXPECT_EQ(static_cast<int>(suite->Owner().GetComponentsInChildren<platform::Light>().size()), 3);
    // The glass shader exists here: the panes and the vanity glass take it.
    auto* panes = Find("ShowerGlass")->GetComponent<platform::MeshRenderer>();
    EXPECT_EQ(panes->SharedMaterial()->GetName(), "Eight-millimetre glass");
    EXPECT_EQ(panes->ShadowCasting(), platform::ShadowCastingMode::Off);
    ASSERT_TRUE(Find("Vanity glass"));
    EXPECT_EQ(
        Find("Vanity glass")->GetComponent<platform::MeshRenderer>()->SharedMaterial()->GetFloat("_Silver"),
        1);
}

// Shut, the leaves stop the capsule at the bath door; open, it walks through both doors into
// the WC; a door only partly open still stops it. The walk's own route sweep agrees.
TEST_F(Suite, ShutDoorsStopTheWalkAndOpenOnesLetItPass) {
    const float doorFace = -1.015f + 0.036f;
    Vector3 at = WalkIn(2.4f);
    EXPECT_GT(at.z - 0.29f, doorFace - 0.03f) << "stopped at the shut bath door";
    EXPECT_FALSE(BedroomWalk::Clear(scene, {-3.58f, 0, -0.39f}, {-3.58f, 0, -2.65f}));

    suite->Sample(0.3f, 1);
    at = WalkIn(2.4f);
    EXPECT_GT(at.z - 0.29f, doorFace - 0.03f) << "a door a third open is still too narrow";

    suite->Sample(1, 1);
    at = WalkIn(2.4f);
    EXPECT_LT(at.z, -2.6f) << "through both doors into the WC";
    EXPECT_TRUE(BedroomWalk::Clear(scene, {-3.58f, 0, -0.39f}, {-3.58f, 0, -2.65f}));

    // Shutting the WC door in front of him stops the way back into the WC.
    body->GetTransform().SetPosition({-3.58f, 0.02f, -1.55f});
    suite->Sample(1, 0);
    at = WalkIn(1.2f);
    EXPECT_GT(at.z - 0.29f, -2.09f + 0.036f - 0.03f) << "stopped at the shut WC door";
}

// The passage samples the doors on its timeline; the leaves stand where the slide puts them,
// eased, and the handles travel with their leaves.
TEST_F(Suite, LeavesFollowThePassageTimeline) {
    for (float s : {0.0f, 1.2f, 2.0f, 3.5f, 4.2f, 6.0f, 8.0f, 11.4f, 13.742f}) {
        const float outer = RuzuvodPlayer::DoorSlide(s, RuzuvodPlayer::OuterOpen, RuzuvodPlayer::OuterClose) +
                            RuzuvodPlayer::DoorSlide(s, RuzuvodPlayer::ExitOpen, RuzuvodPlayer::ExitClose);
        const float inner =
            RuzuvodPlayer::DoorSlide(s, RuzuvodPlayer::InnerOpen, RuzuvodPlayer::InnerClose) +
            RuzuvodPlayer::DoorSlide(s, RuzuvodPlayer::InsideOpen, RuzuvodPlayer::InsideClose);
        suite->Sample(outer, inner);
        const float bathOffset = BathSuite::Travel * Eased(outer),
                    wcOffset = BathSuite::Travel * Eased(inner);
        EXPECT_NEAR(Find("BathDoor")->GetTransform().Position().x, -3.815f - bathOffset, 1e-5f) << s;
        EXPECT_NEAR(Find("BathDoorRight")->GetTransform().Position().x, -3.345f + bathOffset, 1e-5f) << s;
        EXPECT_NEAR(Find("WCDoor")->GetTransform().Position().x, -3.815f - wcOffset, 1e-5f) << s;
        EXPECT_NEAR(Find("WCDoorRight")->GetTransform().Position().x, -3.345f + wcOffset, 1e-5f) << s;
        // The right leaf's handle, pulled from the vestibule on the way out, 0.051 m off its edge.
        const Vector3 handle = suite->Bath().HandlePoint(true, -1);
        EXPECT_NEAR(handle.x, -3.58f + bathOffset + 0.051f, 1e-5f) << s;
        EXPECT_NEAR(handle.y, 1.125f, 1e-6f);
        EXPECT_NEAR(handle.z, -1.015f - 0.036f, 1e-6f);
        // Its collider moved with it.
        const platform::Bounds box = Find("BathDoor R")->GetComponent<platform::BoxCollider>()->WorldBounds();
        EXPECT_NEAR(box.Min().x, -3.58f + bathOffset, 1e-4f) << s;
    }
    // At 3.5 s the bath door is fully open and the WC door half way (0.513 of its slide).
    suite->Sample(1, RuzuvodPlayer::DoorSlide(3.5f, RuzuvodPlayer::InnerOpen, RuzuvodPlayer::InnerClose));
    EXPECT_NEAR(suite->Wc().Slide(), 0.513f, 0.001f);
}

TEST_F(Suite, SampledDoorsHoldUntilTheyAreSetFree) {
    suite->Sample(0.5f, 0.49f);
    EXPECT_TRUE(suite->Bath().Open());
    EXPECT_FALSE(suite->Wc().Open());
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(suite->Bath().Slide(), 0.5f);
    EXPECT_EQ(suite->Wc().Slide(), 0.49f);
    EXPECT_FALSE(suite->Ready());

    // Set free, each slides on to its target, a full slide in 0.53 s.
    suite->SetDoors(true, false);
    Frame(0.265f);
    EXPECT_NEAR(suite->Bath().Slide(), 1.0f, 1e-6f);
    EXPECT_NEAR(suite->Wc().Slide(), 0.0f, 1e-6f);
    EXPECT_TRUE(suite->Ready());
}

// A door halfway that is sent back slides back from where it stands at the same speed; a
// paused walk holds both doors; without a walk nothing holds them.
TEST_F(Suite, FreeDoorsTurnBackMidwayAndWaitForAPausedWalk) {
    suite->SetDoors(true, false);
    Frame(0.265f);
    EXPECT_NEAR(suite->Bath().Slide(), 0.5f, 1e-5f);
    suite->SetDoors(false, false);
    Frame(0.1325f);
    EXPECT_NEAR(suite->Bath().Slide(), 0.25f, 1e-5f);
    Frame(0.2f);
    EXPECT_EQ(suite->Bath().Slide(), 0.0f) << "lands exactly on the target";

    auto* walk = Find("Player")->AddComponent<BedroomWalk>();
    walk->SetEnabled(false);
    suite->Awake();  // finds the walk, as at start
    walk->SetPaused(true);
    suite->SetDoors(true, true);
    Frame(0.2f);
    EXPECT_EQ(suite->Bath().Slide(), 0.0f) << "paused";
    walk->SetPaused(false);
    Frame(0.2f);
    EXPECT_GT(suite->Wc().Slide(), 0.3f);
}

// The fixed shots, by priority: the screen, the vanity basin, the open bath door; elsewhere
// the camera is left where it was.
TEST_F(Suite, FramesTheShotOfWhereThePlayerStands) {
    platform::SceneObject* o = scene.CreateObject("Camera");
    auto* camera = o->AddComponent<platform::Camera>();
    camera->SetAspect(16.0f / 9);
    struct Case {
        Vector3 player;
        bool screen, bathOpen;
        Vector3 eye;
    };
    const Vector3 stay{9, 9, 9};
    const Case cases[] = {
        {{-4.99f, 0, -1.58f}, true, false, {-3.98f, 1.647f, -1.532f}},
        {{-4.99f, 0, -1.58f}, false, false, {-3.07f - 0.72f * 0.99999f, 2.21f, -1.28f}},
        {{-4.61f, 0, -1.6f}, false, true, {-3.07f - 0.72f * 0.5f, 2.21f, -1.28f}},
        {{-3.58f, 0, -1.0f}, false, true, {-3.02f, 2.29f, -1.855f}},
        {{-3.58f, 0, -1.0f}, false, false, stay},
        {{-3.58f, 0, -0.3f}, false, true, stay},
    };
    for (const Case& c : cases) {
        o->GetTransform().SetPosition(stay);
        suite->Privacy(c.screen);
        suite->SetDoors(c.bathOpen, false);
        Frame(1);
        suite->Frame(*camera, c.player);
        const Vector3 eye = o->GetTransform().Position();
        EXPECT_NEAR((eye - c.eye).Magnitude(), 0, 1e-3f) << c.player.x << ", " << c.player.z;
        if (c.eye == stay) continue;
        // At least 57 degrees upright, else as wide as the shot's horizontal angle asks.
        EXPECT_GE(camera->FieldOfView(), 57 - 1e-3f);
        EXPECT_GE(camera->HorizontalFieldOfView(), 81 - 1e-2f);
    }
    // The door shot looks at a point that follows him, but not past the vestibule's middle.
    suite->Privacy(false);
    suite->Frame(*camera, {-3.58f, 0, -1.0f});
    const Vector3 look = o->GetTransform().Forward();
    const Vector3 toTarget = (Vector3{-3.93f, 1.17f, -0.9f} - Vector3{-3.02f, 2.29f, -1.855f}).Normalized();
    EXPECT_NEAR(Vector3::Dot(look, toTarget), 1, 1e-4f);
}

// What the scene lacks is left out, with one warning that names it; the rest still works.
class Missing : public SuiteFixture, public ::testing::WithParamInterface<const char*> {
    std::vector<std::string> Leave() const override { return {GetParam()}; }
};

TEST_P(Missing, IsLeftOutWithOneWarning) {
    ASSERT_TRUE(suite);
    ASSERT_EQ(platform::Log::Count(platform::LogLevel::Warning), 1);
    const std::string message = platform::Log::Entries().back().message;
    EXPECT_NE(message.find(std::string(GetParam()) + "\""), std::string::npos) << message;
    // The doors still answer and the set's own walls stand.
    suite->Sample(1, 1);
    EXPECT_TRUE(suite->Ready());
    suite->Privacy(true);
    suite->SetTap(true);
    EXPECT_TRUE(Find("Bath wall"));
    const std::string gone = GetParam();
    if (gone == "WCDoorRight") {
        EXPECT_FALSE(Find("WCDoor R")) << "no collider for a leaf that is not there";
        EXPECT_TRUE(Find("WCDoor L"));
    }
    if (gone == "PrivateBath") {
        EXPECT_FALSE(Find("BathDoor L"));
    }
    if (gone == "Walls and furniture") {
        EXPECT_EQ(suite->Owner().Parent(), nullptr);
    }
    if (gone == "ShowerGlass") {
        EXPECT_FALSE(Find("Vanity glass"));
    }
}

INSTANTIATE_TEST_SUITE_P(Suite, Missing,
                         ::testing::Values("PrivateBath", "Walls and furniture", "BathScreen", "ShowerGlass",
                                           "WCDoorRight"));

}  // namespace
}  // namespace devezer::testing
