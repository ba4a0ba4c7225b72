// The standing choreography's own pieces: the page turn's key sampling, the carried bag's swing,
// the head hidden from the camera in the first-person washing view, the wash take's snapshot and
// the washing perspectives switched in every washing stage.
#include <gtest/gtest.h>

#include <cmath>

#include "choreography/BagSwing.h"
#include "choreography/OutfitShelf.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "tests/controller/ControllerHarness.h"
#include "washing/WashingWater.h"

namespace devezer::testing {
namespace {

using platform::Quaternion;
using platform::Vector3;

TEST(PaperKey, SamplesItsKeysAndHoldsTheLastBeyondTheTable) {
    const auto& keys = RuzuvodPlayer::PaperContact;
    struct Case {
        float angle;
        Vector3 expected;
    } cases[] = {{-1, keys[0]}, {0, keys[0]}, {0.05f, keys[1]}, {0.35f, keys[7]}, {0.4f, keys[8]}, {0.9f, keys[8]}};
    for (const Case& c : cases) {
        const Vector3 v = RuzuvodPlayer::PaperKey(keys, c.angle);
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f) << c.angle;
        EXPECT_NEAR(v.y, c.expected.y, 1e-5f) << c.angle;
        EXPECT_NEAR(v.z, c.expected.z, 1e-5f) << c.angle;
    }
    // Between two keys the curve passes between them.
    const Vector3 mid = RuzuvodPlayer::PaperKey(keys, 0.025f);
    EXPECT_LT(mid.x, keys[0].x);
    EXPECT_GT(mid.x, keys[1].x);
}

TEST(BagSwing, StartsAtRestRestartsAfterAJumpAndSwingsBackFromAPull) {
    BagSwing swing;
    const Quaternion facing = Quaternion::Euler(0, 30, 0);
    EXPECT_EQ(swing.Follow({1, 1, 1}, facing, 0), Quaternion::Identity()) << "a fresh swing";
    EXPECT_TRUE(swing.ready);
    // At rest it stays at rest.
    for (int i = 0; i < 10; ++i) swing.Follow({1, 1, 1}, facing, 1.0f / 60);
    EXPECT_EQ(swing.pitch, 0);
    EXPECT_EQ(swing.sway, 0);
    EXPECT_EQ(swing.twist, 0);
    // A pull forward swings it, within its limits, and a long step is taken in 1/120 s parts.
    Vector3 grip{1, 1, 1};
    for (int i = 0; i < 20; ++i) {
        grip += facing * Vector3{0, 0, 0.02f * static_cast<float>(i) / 20};
        swing.Follow(grip, facing, 1.0f / 60);
    }
    EXPECT_NE(swing.pitch, 0);
    EXPECT_LE(std::fabs(swing.pitch), 0.225f);
    swing.Follow(grip, Quaternion::Euler(0, 34, 0), 0.5f);
    EXPECT_LE(std::fabs(swing.twist), 9.1f);
    EXPECT_GE(swing.sway, -0.132f);
    EXPECT_LE(swing.sway, 0.048f);
    // A jump of the grip over 0.4 m starts over.
    EXPECT_EQ(swing.Follow(grip + Vector3{0.5f, 0, 0}, facing, 1.0f / 60), Quaternion::Identity());
    EXPECT_EQ(swing.pitch, 0);
    EXPECT_EQ(swing.twistSpeed, 0);
}

TEST(BagSwing, ReleasedAsideItFallsBackAsAPendulumOf31Centimetres) {
    // Held still, released at 0.1 rad forward: in the first 1/120 s the pitch speed gains
    // -(g sin 0.1 / 0.31 + 14 * 0.1) / 120 (the 0.31 m pendulum under g = 9.81, with the spring
    // of 14 and the damping of 6.74 acting on a swing that does not move yet); the sway likewise
    // with its spring of 24.
    struct Case {
        bool pitch;
        float spring, gain;
    } cases[] = {{true, 14, -(9.81f * std::sin(0.1f) / 0.31f + 14 * 0.1f) / 120},
                 {false, 24, -(9.81f * std::sin(0.04f) / 0.31f + 24 * 0.04f) / 120}};
    for (const Case& c : cases) {
        BagSwing swing;
        const Quaternion facing = Quaternion::Euler(0, 30, 0);
        swing.Follow({1, 1, 1}, facing, 0);
        (c.pitch ? swing.pitch : swing.sway) = c.pitch ? 0.1f : 0.04f;
        swing.Follow({1, 1, 1}, facing, 1.0f / 120);
        EXPECT_NEAR(c.pitch ? swing.pitchSpeed : swing.swaySpeed, c.gain, 1e-5f) << (c.pitch ? "pitch" : "sway");
    }
}

TEST(OutfitShelf, ThePanelOpens467AndTheShelfSlidesOut435Millimetres) {
    platform::Scene scene;
    platform::Transform& rack = scene.CreateObject("Rack")->GetTransform();
    rack.SetPosition({-1.6f, 0.9f, -1.2f});
    platform::Transform& panel = scene.CreateObject("Sliding panel", &rack)->GetTransform();
    platform::Transform& shelf = scene.CreateObject("Gliding shelf", &rack)->GetTransform();
    panel.SetPosition({-1.62f, 1.2f, -1.0f});
    shelf.SetPosition({-1.6f, 0.85f, -1.1f});
    const platform::Transform& body = scene.CreateObject("Body")->GetTransform();
    OutfitShelf wardrobe(rack);
    const Vector3 closed = panel.Position(), stowed = shelf.Position();
    struct Case {
        float t, opened, out;  // the sequence's progress, the panel's travel left and the shelf's ahead, m
    } cases[] = {{0, 0, 0}, {0.6f, 0.467f, 0.435f}, {0.8f, 0.467f, 0.435f}, {1, 0.467f, 0}};
    for (const Case& c : cases) {
        wardrobe.Present(body, c.t, 0, 0, 0);
        EXPECT_NEAR((closed - panel.Position()).x, c.opened, 1e-4f) << c.t;
        EXPECT_NEAR((shelf.Position() - stowed).z, c.out, 1e-4f) << c.t;
    }
}

class Standing : public ::testing::Test {
protected:
    Standing() {
        if (!p.view) {
            platform::SceneObject* eye = m.scene.CreateObject("Eye");
            p.view = eye->AddComponent<platform::Camera>();
        }
    }
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
};

TEST_F(Standing, TheHiddenHeadComesBackWithTheCameraMaskBitForBit) {
    platform::Scene& scene = m.scene;
    platform::SceneObject* neck = scene.CreateObject("Neck");
    platform::SceneObject* face = scene.CreateObject("Face", &neck->GetTransform());
    face->AddComponent<platform::MeshRenderer>();
    face->SetLayer(3);
    platform::SceneObject* shade = scene.CreateObject("Shade", &neck->GetTransform());
    shade->AddComponent<platform::MeshRenderer>()->SetShadowCasting(platform::ShadowCastingMode::ShadowsOnly);
    platform::SceneObject* cap = scene.CreateObject("Cap", &face->GetTransform());
    cap->AddComponent<platform::MeshRenderer>();
    cap->SetActive(false);
    platform::SceneObject* gone = scene.CreateObject("Gone", &neck->GetTransform());
    gone->AddComponent<platform::MeshRenderer>();

    for (const std::uint32_t before : {0xA5A5A5A5u, 0xA5A5A5A5u | RuzuvodPlayer::PortraitBit}) {
        SCOPED_TRACE(before);
        p.view->SetCullingMask(before);
        p.HideWashPortrait(neck->GetTransform());
        EXPECT_EQ(p.view->CullingMask() & RuzuvodPlayer::PortraitBit, 0u) << "the camera stops drawing the head";
        EXPECT_EQ(face->Layer(), RuzuvodPlayer::PortraitLayer);
        EXPECT_EQ(cap->Layer(), RuzuvodPlayer::PortraitLayer) << "inactive ones too";
        EXPECT_EQ(shade->Layer(), 0) << "a shadow-only renderer stays";
        const std::size_t recorded = p.portraitLayers.size();
        p.HideWashPortrait(neck->GetTransform());
        EXPECT_EQ(p.portraitLayers.size(), recorded) << "hiding the same head again changes nothing";
        if (before & RuzuvodPlayer::PortraitBit) scene.Destroy(gone);
        p.ShowWashPortrait();
        EXPECT_EQ(p.view->CullingMask(), before);
        EXPECT_EQ(face->Layer(), 3);
        EXPECT_EQ(cap->Layer(), 0);
        EXPECT_TRUE(p.portraitLayers.empty());
        EXPECT_FALSE(p.hiddenPortrait);
    }
    // Showing with nothing hidden leaves the mask alone.
    p.view->SetCullingMask(0x12345678u | RuzuvodPlayer::PortraitBit);
    p.ShowWashPortrait();
    EXPECT_EQ(p.view->CullingMask(), 0x12345678u | RuzuvodPlayer::PortraitBit);
}

int PlaybackTaps(const platform::Scene& scene) {
    int n = 0;
    for (WashingWater* w : scene.FindComponents<WashingWater>(true))
        if (w->Owner().Name() == "Wash playback faucet") ++n;
    return n;
}

TEST_F(Standing, AWashTakeStartedTwiceKeepsItsOriginAndLeavesNothingBehind) {
    platform::SceneObject* faucet = m.scene.CreateObject("Faucet stream");
    p.tap = faucet->AddComponent<WashingWater>();
    const platform::Handle<WashingWater> real = p.tap;
    p.stage = Stage::Refill;
    p.timeHere = 1.5f;
    p.BeginWashTake();
    const platform::Handle<WashingWater> playback = p.tap;
    EXPECT_FALSE(playback == real.Get());
    p.stage = Stage::Wash;
    p.BeginWashTake();
    EXPECT_EQ(PlaybackTaps(m.scene), 1) << "no second playback tap";
    ASSERT_TRUE(p.washOrigin);
    EXPECT_EQ(p.washOrigin->task, Stage::Refill);
    EXPECT_TRUE(p.washOrigin->tap == real.Get()) << "the real tap is kept";
    EXPECT_EQ(m.washstand->playbacks, 1);

    p.washComplete = true;
    p.ResolveWash(Command::WashTry);
    m.scene.EndFrame();
    EXPECT_FALSE(p.washOrigin);
    EXPECT_TRUE(p.tap == real.Get());
    EXPECT_EQ(PlaybackTaps(m.scene), 0);
    EXPECT_EQ(p.stage, Stage::Refill);
    EXPECT_FLOAT_EQ(p.timeHere, 1.5f);
    EXPECT_EQ(m.washstand->resumes, 1);
    // Resolving again finds no take and changes nothing.
    p.ResolveWash(Command::WashTry);
    EXPECT_EQ(m.washstand->resumes, 1);
}

TEST_F(Standing, EachWashingStageTakesEachPerspective) {
    struct Case {
        Stage stage;
        float elapsed, duration;
    } cases[] = {{Stage::BedCup, 1, RuzuvodPlayer::CupSeconds},
                 {Stage::BedWash, 0.5f, RuzuvodPlayer::PourSeconds},
                 {Stage::Rise, 1, RuzuvodPlayer::StandSeconds},
                 {Stage::Wash, 0.5f, RuzuvodPlayer::PourSeconds}};
    const std::pair<Command, WashView> views[] = {{Command::WashThird, WashView::ThirdPerson},
                                                  {Command::WashCinema, WashView::Cinematic},
                                                  {Command::WashFirst, WashView::FirstPerson}};
    for (const Case& c : cases) {
        SCOPED_TRACE(StageName(c.stage));
        p.stage = c.stage;
        if (!p.InBed()) m.Place(p.Target().stand);
        for (const auto& [command, view] : views) {
            Command cmd = command;
            p.elapsed = c.elapsed;
            p.duration = c.duration;
            p.WashCommand(cmd);
            EXPECT_EQ(cmd, Command::None) << "the choice is taken";
            EXPECT_EQ(p.washView, view);
            p.view->GetTransform().SetPosition({100, 100, 100});
            p.ApplyWashCamera();
            EXPECT_EQ(p.lastWashView, view);
            if (view != WashView::FirstPerson) {
                EXPECT_LT(p.view->GetTransform().Position().y, 50) << "the perspective placed the camera";
            }
        }
        p.ClearWashCamera();
    }
    // Past the first 2.835 s of rising the perspectives are no longer offered.
    p.stage = Stage::Rise;
    p.elapsed = RuzuvodPlayer::WashReleased + 0.1f;
    EXPECT_FALSE(p.WashViewActive());
}

}  // namespace
}  // namespace devezer::testing
