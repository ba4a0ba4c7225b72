// The still picture's arithmetic: zoom and pan inside the picture, the frame-rate limit that lets
// the screen rest, and the anti-aliasing given back as the picture level has it.
#include "interface/StudyPause.h"
#include "platform/core/Application.h"
#include "platform/io/Device.h"
#include "platform/render/Camera.h"
#include "rendering/CameraPasses.h"
#include "tests/interface/InterfaceHarness.h"

namespace devezer::testing {
namespace {

using platform::Vector2;

TEST(StillPicture, ZoomAndPanStayInsideThePicture) {
    StudyPause s;
    EXPECT_EQ(s.zoom, 1);
    EXPECT_EQ(s.subject, -1);
    // At the whole picture the centre is pinned.
    s.Pan(0.3f, -0.2f);
    EXPECT_EQ(s.centre.x, 0.5f);
    EXPECT_EQ(s.centre.y, 0.5f);
    // One zoom in is the square root of two: the label reads 141 %.
    s.Zoom(std::sqrt(2.0f), {});
    EXPECT_EQ(static_cast<int>(std::nearbyint(s.zoom * 100)), 141);
    s.Zoom(0, {});
    EXPECT_EQ(s.zoom, 1);
    EXPECT_EQ(s.centre.x, 0.5f);
    // The scroll zoom keeps the point under the pointer where it was (a quarter right of the
    // middle: texture x 0.75 before and after).
    s.Zoom(2, {0.25f, 0});
    EXPECT_FLOAT_EQ(s.centre.x + 0.25f / s.zoom, 0.75f);
    EXPECT_FLOAT_EQ(s.centre.x, 0.625f);
    // ... until a clamp moves it: the view's edge never leaves the picture.
    s.Pan(1, 0);
    EXPECT_FLOAT_EQ(s.centre.x, 0.75f);
    s.Zoom(100, {});
    EXPECT_EQ(s.zoom, 8);
    s.Pan(-10, 10);
    EXPECT_FLOAT_EQ(s.centre.x, 0.5f / 8);
    EXPECT_FLOAT_EQ(s.centre.y, 1 - 0.5f / 8);
    s.Zoom(0.001f, {});
    EXPECT_EQ(s.zoom, 1);
    EXPECT_EQ(s.centre.y, 0.5f);
}

TEST(StillPicture, TheFrameRateRestsAtThirtyOnlyWhileNobodyElseSetsIt) {
    // Managed only without vertical sync and with the rate unset or above 60.
    struct Case {
        bool sync;
        int rate;
        bool managed;
    } cases[] = {{false, -1, true}, {false, 0, true}, {false, 144, true}, {false, 60, false},
                 {false, 1, false}, {false, 30, false}, {true, -1, false}};
    for (const Case& c : cases) {
        StudyPause s;
        s.BeginLimit(c.sync, c.rate, 10);
        EXPECT_EQ(s.limiting, c.managed) << c.sync << " " << c.rate;
        if (!c.managed) {
            EXPECT_EQ(s.Limit(c.rate, 20), c.rate) << "the rate is never changed";
        }
    }
    StudyPause s;
    s.BeginLimit(false, -1, 10);
    int rate = s.Limit(-1, 10.5);
    EXPECT_EQ(rate, 60) << "while the player acts";
    rate = s.Limit(rate, 11.9);
    EXPECT_EQ(rate, 60);
    rate = s.Limit(rate, 12.1);
    EXPECT_EQ(rate, 30) << "after 2 s without input";
    s.touched = 12.5;
    rate = s.Limit(rate, 12.6);
    EXPECT_EQ(rate, 60) << "input wakes it";
    EXPECT_EQ(s.RateAfter(rate), -1) << "leaving gives the rate before back";
    // Someone else sets 45: the limit steps aside and leaves it.
    EXPECT_EQ(s.Limit(45, 20), 45);
    EXPECT_FALSE(s.limiting);
    EXPECT_EQ(s.Limit(45, 30), 45);
    EXPECT_EQ(s.RateAfter(45), 45);
}

TEST(StillPicture, LeavingItGivesTheAntiAliasingOfThePictureLevelBack) {
    // A phone's cinematic level keeps the temporal filter; the still used to leave it on the
    // fast one.
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    platform::Camera* camera = m.scene.CreateObject("Main Camera")->AddComponent<platform::Camera>();
    RuzuvodLens* lens = RuzuvodLens::Fit(*camera);
    lens->Available = true;
    p.film = lens;
    platform::Application::SetPhone(true);
    platform::Device::SetApiLevel(30);
    p.picture = 0;
    p.ApplyTemporal();
    ASSERT_TRUE(lens->Temporal());
    p.still = std::make_unique<StudyPause>();
    p.ReleaseStill();
    EXPECT_TRUE(lens->Temporal()) << "the cinematic level's filter";
    EXPECT_EQ(p.leftStill, platform::Time::FrameCount());
    platform::Device::SetApiLevel(0);
    platform::Application::SetPhone(false);
}

}  // namespace
}  // namespace devezer::testing
