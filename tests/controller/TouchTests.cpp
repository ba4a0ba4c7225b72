// Touches in the phone layout: the walk pad, the look drag with its object presses, the button
// touch replayed to the interface as a left mouse press, drag and release, two fingers and the
// pinch, fingers that leave the window, and the phone's full view.
#include <stdexcept>
#include <string>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/io/Device.h"
#include "platform/io/PhoneWindow.h"
#include "tests/controller/ControllerHarness.h"
#include "tests/interface/GuiHarness.h"

namespace devezer::testing {
namespace {

using platform::GuiEventType;
using platform::TouchPhase;
using platform::Vector2;

// What the interface saw of one replayed touch.
struct Seen {
    GuiEventType type;
    Vector2 at;     // the event's position, pixels, origin top left
    Vector2 delta;  // pixels, y down
    bool replaying;
};

class TouchPlayer : public RuzuvodPlayer {
public:
    // Watch closely's lesson receives the replayed events (it takes drags and releases).
    void MotionLesson() override {
        const platform::GuiEvent& e = platform::Gui::Current();
        if (e.type != GuiEventType::Repaint)
            seen.push_back({e.type, e.screenPosition, e.delta, touchInProgress});
        if (throwWhilePainting) throw std::runtime_error("a panel failed");
    }
    bool StillTakesPinch() const override { return pinchable; }
    void PinchedStill(Vector2 pan, float zoom, Vector2 pivot, bool moved) override {
        pinches.push_back({pan, zoom, pivot, moved});
    }

    struct Pinch {
        Vector2 pan;
        float zoom;
        Vector2 pivot;
        bool moved;
    };
    std::vector<Seen> seen;
    std::vector<Pinch> pinches;
    bool throwWhilePainting = false, pinchable = false;
};

constexpr int screenW = 960, screenH = 432;  // a phone held sideways

class Touches : public ::testing::Test {
protected:
    static void SetUpTestSuite() { platform::Application::SetPhone(true); }
    static void TearDownTestSuite() { platform::Application::SetPhone(false); }
    void SetUp() override {
        platform::Device::SetScreen(screenW, screenH, 96);
        s = StudyKit::LessonScale();
        height = screenH / s;
        width = screenW / s;
    }
    void TearDown() override {
        platform::Device::SetApiLevel(0);
        platform::PhoneWindow::Use(nullptr);
    }

    // Walking by touch is allowed: up, at the drain point, nothing running.
    void Walking() {
        p.stage = Stage::Drain;
        m.walk->SetEnabled(true);
        m.Place(p.Target().stand);
    }
    // A finger at a point in GUI units from the bottom left.
    void Finger(int id, TouchPhase phase, Vector2 units) { m.input.FeedTouch(id, phase, units * s); }
    // One frame of the engine: the updates, then the repaint that runs the touch pass.
    void Step() {
        m.Frame();
        gui.Repaint([&] { p.OnGui(); });
    }
    Vector2 Pixels(Vector2 units) const { return units * s; }

    Morning<TouchPlayer> m;
    TouchPlayer& p = *m.player;
    ShownPick& pick = ShowPick(p);  // object 1 everywhere
    GuiRun gui;
    float s = 1, width = 0, height = 0;
};

TEST_F(Touches, TouchInputIsOnWithThePhoneAndOffAfterIt) {
    EXPECT_TRUE(p.touchEnabled);
    EXPECT_TRUE(m.input.TouchEnabled());
    EXPECT_EQ(platform::Time::TargetFrameRate(), 30);
    EXPECT_EQ(platform::Device::SleepTimeout(), -1) << "the screen never sleeps";
    p.SetTouch(false);
    EXPECT_FALSE(m.input.TouchEnabled());
    EXPECT_EQ(platform::Device::SleepTimeout(), -2) << "the system's screen sleep";
}

TEST_F(Touches, ThePadSteersByItsDeflection) {
    Walking();
    const Vector2 pad = RuzuvodPlayer::PadPosition();
    struct Case {
        const char* what;
        Vector2 at;  // from the pad's centre, GUI units
        Vector2 thumb;
    } cases[] = {
        {"half way to the right", {26.5f, 0}, {0.5f, 0}},
        {"beyond the rim, full speed", {0, 80}, {0, 1}},
        {"in the dead zone", {5, 7}, {0, 0}},
        {"back and to the left", {-30, -40}, {-30 / 53.0f, -40 / 53.0f}},
    };
    Finger(1, TouchPhase::Began, pad + cases[0].at);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Finger(1, TouchPhase::Moved, pad + c.at);
        Step();
        EXPECT_EQ(p.padId, 1);
        EXPECT_NEAR(p.thumb.x, c.thumb.x, 1e-4f);
        EXPECT_NEAR(p.thumb.y, c.thumb.y, 1e-4f);
        EXPECT_NEAR(m.walk->WindowMove().x, c.thumb.x, 1e-4f);
        EXPECT_NEAR(m.walk->WindowMove().z, c.thumb.y, 1e-4f);
    }
    // A long press keeps walking; lifting the finger stops at once.
    Finger(1, TouchPhase::Moved, pad + Vector2{0, 53});
    for (int i = 0; i < 30; ++i) Step();
    EXPECT_FLOAT_EQ(m.walk->WindowMove().z, 1);
    Finger(1, TouchPhase::Ended, pad + Vector2{0, 53});
    Step();
    Step();
    EXPECT_EQ(p.padId, -1);
    EXPECT_EQ(m.walk->WindowMove(), (platform::Vector3{}));
    EXPECT_EQ(p.thumb, (Vector2{}));
}

TEST_F(Touches, ADragOnTheRightLooksAroundAndATapUsesTheGlowingObject) {
    Walking();
    ASSERT_GE(p.ObjectStop(), 2);
    const Vector2 at{0.7f * width, height / 2};
    Finger(4, TouchPhase::Began, at);
    Step();
    EXPECT_EQ(p.lookId, 4);
    EXPECT_NE(p.pressStop, 0) << "the press on the object is tracked";
    Finger(4, TouchPhase::Moved, at + Vector2{8, 0});
    Step();
    EXPECT_EQ(m.walk->looked, (Vector2{8, 0}));
    Finger(4, TouchPhase::Ended, at + Vector2{10, 0});
    Step();
    Step();
    EXPECT_EQ(p.lookId, -1);
    EXPECT_EQ(p.pending, Command::None) << "taken by the frame after the release";
    EXPECT_GT(p.duration, 0) << "the tap used the object";
}

TEST_F(Touches, ALongerDragOnlyLooksAround) {
    Walking();
    const Vector2 at{0.7f * width, height / 2};
    Finger(5, TouchPhase::Began, at);
    Step();
    ASSERT_NE(p.pressStop, 0);
    Finger(5, TouchPhase::Moved, at + Vector2{14, 0});
    Step();
    EXPECT_EQ(p.pressStop, 0) << "beyond 13 units the press is given up";
    Finger(5, TouchPhase::Ended, at + Vector2{14, 0});
    Step();
    Step();
    EXPECT_FLOAT_EQ(p.duration, 0) << "nothing was used";
    EXPECT_EQ(m.walk->looked, (Vector2{14, 0}));
}

TEST_F(Touches, AButtonTouchIsReplayedAsALeftPressDragAndRelease) {
    p.watching = true;  // the lesson takes drags and releases, and nobody walks
    Finger(7, TouchPhase::Began, {300, 300});
    Step();
    ASSERT_EQ(p.seen.size(), 1u);
    EXPECT_EQ(p.seen[0].type, GuiEventType::MouseDown);
    EXPECT_EQ(p.seen[0].at, (Vector2{300 * s, screenH - 300 * s}));
    EXPECT_TRUE(p.seen[0].replaying);
    EXPECT_FALSE(p.touchInProgress);

    // A long press sends nothing more while the finger rests.
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_EQ(p.seen.size(), 1u);

    Finger(7, TouchPhase::Moved, {320, 290});
    Step();
    ASSERT_EQ(p.seen.size(), 2u);
    EXPECT_EQ(p.seen[1].type, GuiEventType::MouseDrag);
    EXPECT_NEAR(p.seen[1].delta.x, 20 * s, 1e-3f);
    EXPECT_NEAR(p.seen[1].delta.y, 10 * s, 1e-3f) << "y turned downward";

    // Lifted after moving again: the last drag first, then the release.
    Finger(7, TouchPhase::Ended, {330, 290});
    Step();
    Step();
    ASSERT_EQ(p.seen.size(), 4u);
    EXPECT_EQ(p.seen[2].type, GuiEventType::MouseDrag);
    EXPECT_EQ(p.seen[3].type, GuiEventType::MouseUp);
    EXPECT_EQ(p.buttonId, -1);
}

TEST_F(Touches, APaintingThatThrowsStillRestoresTheRealEvent) {
    p.watching = true;
    p.throwWhilePainting = true;
    gui.Repaint([&] {
        platform::GuiEvent& real = platform::Gui::Current();
        EXPECT_THROW(p.DispatchTouch(GuiEventType::MouseDown, {10, 10}, {}), std::runtime_error);
        EXPECT_EQ(&platform::Gui::Current(), &real);
        EXPECT_EQ(platform::Gui::Current().type, GuiEventType::Repaint);
    });
    EXPECT_FALSE(p.touchInProgress);
}

TEST_F(Touches, TwoFingersWalkAndLookAtOnce) {
    Walking();
    const Vector2 pad = RuzuvodPlayer::PadPosition();
    Finger(1, TouchPhase::Began, pad + Vector2{0, 40});
    Finger(2, TouchPhase::Began, {0.75f * width, height / 2});
    Step();
    EXPECT_EQ(p.padId, 1);
    EXPECT_EQ(p.lookId, 2);
    EXPECT_EQ(p.pressStop, 0) << "no object press while the pad is held";
    Finger(2, TouchPhase::Moved, {0.75f * width + 12, height / 2 + 3});
    Step();
    EXPECT_EQ(m.walk->looked, (Vector2{12, 3}));
    EXPECT_GT(m.walk->WindowMove().z, 0.7f);

    // A third finger on the left, outside the pad, is the interface's.
    p.seen.clear();
    Finger(3, TouchPhase::Began, {500, 300});
    Step();
    EXPECT_EQ(p.buttonId, 3);

    // Once walking stops being allowed, pad and look are let go.
    p.journal = true;
    Step();
    EXPECT_EQ(p.padId, -1);
    EXPECT_EQ(p.lookId, -1);
    EXPECT_EQ(m.walk->WindowMove(), (platform::Vector3{}));
}

TEST_F(Touches, WhereAFingerLandsDecidesItsRole) {
    Walking();
    struct Case {
        const char* what;
        Vector2 at;  // GUI units from the bottom left
        int pad, look, button;
    };
    const Vector2 pad = RuzuvodPlayer::PadPosition();
    const std::vector<Case> all = {
        {"on the pad", pad + Vector2{60, 0}, 1, -1, -1},
        {"just outside it", pad + Vector2{87, 0}, -1, -1, 1},
        {"on the right, mid-height", {0.6f * width, height / 2}, -1, 1, -1},
        {"left of the look band", {0.4f * width, height / 2}, -1, -1, 1},
        {"in the bottom band on the right", {0.8f * width, 100}, -1, -1, 1},
        {"in the header band on the right", {0.8f * width, height - 90}, -1, -1, 1},
    };
    for (const Case& c : all) {
        SCOPED_TRACE(c.what);
        Finger(1, TouchPhase::Began, c.at);
        Step();
        EXPECT_EQ(p.padId, c.pad);
        EXPECT_EQ(p.lookId, c.look);
        EXPECT_EQ(p.buttonId, c.button);
        Finger(1, TouchPhase::Ended, c.at);
        Step();
        Step();
        p.pending = Command::None;
        p.duration = 0;
    }
}

TEST_F(Touches, TheWashingViewRowIsNeverALookDrag) {
    p.stage = Stage::Refill;
    m.walk->SetEnabled(true);
    m.Place(p.Target().stand);
    ASSERT_TRUE(p.WashViewActive());
    ASSERT_TRUE(p.WalkByTouch());
    const platform::Rect row = RuzuvodPlayer::WashViewRow(width);
    const Vector2 centre{row.x + row.width / 2, height - (row.y + row.height / 2)};
    ASSERT_GT(centre.x, 0.43f * width);
    Finger(1, TouchPhase::Began, centre);
    Step();
    EXPECT_EQ(p.lookId, -1);
    EXPECT_EQ(p.buttonId, 1);
}

TEST_F(Touches, WithTheCleanViewATapBringsTheInterfaceBack) {
    p.cleanView = true;
    Finger(1, TouchPhase::Began, {300, 300});
    Step();
    EXPECT_EQ(p.pending, Command::Photo);
    EXPECT_EQ(p.buttonId, -1) << "the tap does nothing else";
    Step();
    EXPECT_FALSE(p.cleanView);
}

TEST_F(Touches, AFingerLiftedOutsideTheWindowLetsGo) {
    Walking();
    const Vector2 pad = RuzuvodPlayer::PadPosition();
    Finger(1, TouchPhase::Began, pad);
    Step();
    Finger(1, TouchPhase::Moved, pad + Vector2{-100, 40});
    Step();
    EXPECT_GT(m.walk->WindowMove().Magnitude(), 0.99f);
    Finger(1, TouchPhase::Ended, {-150, -20});
    Step();
    Step();
    EXPECT_EQ(p.padId, -1);
    EXPECT_EQ(m.walk->WindowMove(), (platform::Vector3{}));

    p.watching = true;
    Finger(2, TouchPhase::Began, {300, 300});
    Step();
    Finger(2, TouchPhase::Ended, {width + 50, height + 30});
    Step();
    Step();
    ASSERT_FALSE(p.seen.empty());
    EXPECT_EQ(p.seen.back().type, GuiEventType::MouseUp);
    EXPECT_LT(p.seen.back().at.y, 0) << "released above the window";
    EXPECT_EQ(p.buttonId, -1);
}

TEST_F(Touches, ACancelledButtonTouchReleasesEveryRole) {
    Walking();
    Finger(1, TouchPhase::Began, RuzuvodPlayer::PadPosition() + Vector2{0, 30});
    Finger(2, TouchPhase::Began, {500, 300});
    Step();
    ASSERT_EQ(p.buttonId, 2);
    ASSERT_EQ(p.padId, 1);
    Finger(2, TouchPhase::Canceled, {500, 300});
    Step();
    EXPECT_EQ(p.buttonId, -1);
    EXPECT_EQ(p.padId, -1);
    EXPECT_EQ(m.walk->WindowMove(), (platform::Vector3{}));
}

TEST_F(Touches, TwoFingersPinchTheStill) {
    p.pinchable = true;
    Finger(1, TouchPhase::Began, {400, 300});
    Finger(2, TouchPhase::Began, {600, 300});
    Step();
    ASSERT_EQ(p.pinches.size(), 1u);
    EXPECT_FALSE(p.pinches[0].moved) << "a new pair only records its span";
    Finger(1, TouchPhase::Moved, {350, 310});
    Finger(2, TouchPhase::Moved, {650, 310});
    Step();
    ASSERT_EQ(p.pinches.size(), 2u);
    EXPECT_TRUE(p.pinches[1].moved);
    EXPECT_NEAR(p.pinches[1].zoom, 300.0f / 200.0f, 1e-4f);
    EXPECT_NEAR(p.pinches[1].pan.y, -10 * s / screenH, 1e-5f) << "the view follows the midpoint";
    EXPECT_NEAR(p.pinches[1].pivot.x, 500 * s / screenW - 0.5f, 1e-5f);
    EXPECT_TRUE(p.seen.empty()) << "a pinch is not a press";

    // Fingers closer than 5 pixels make no zoom.
    Finger(1, TouchPhase::Moved, {500, 310});
    Finger(2, TouchPhase::Moved, {500 + 4 / s, 310});
    Step();
    Finger(2, TouchPhase::Moved, {500 + 4.5f / s, 310});
    Step();
    EXPECT_FALSE(p.pinches.back().moved);

    // One finger lifted: the other does nothing until it is lifted too.
    Finger(2, TouchPhase::Ended, {500, 310});
    Step();
    Step();
    Finger(1, TouchPhase::Moved, {450, 200});
    Step();
    EXPECT_EQ(p.buttonId, -1);
    EXPECT_EQ(p.pinchB, 2);
    Finger(1, TouchPhase::Ended, {450, 200});
    Step();
    Step();
    EXPECT_EQ(p.pinchA, -1);
    EXPECT_EQ(p.pinchB, -1);
}

class RecordingInsets : public platform::InsetsController {
public:
    void SetSystemBarsBehavior(int b) override {
        if (fail) throw std::runtime_error("no window");
        behavior = b;
    }
    void HideSystemBars() override { ++hidden; }
    int behavior = 0, hidden = 0;
    bool fail = false;
};

TEST_F(Touches, TheFullViewHidesTheBarsFromApiLevel30AndAgainLater) {
    RecordingInsets insets;
    platform::PhoneWindow::Use(&insets);
    platform::Device::SetApiLevel(29);
    RuzuvodPlayer::FullPhoneView();
    EXPECT_EQ(insets.hidden, 0) << "older phones keep their bars";

    platform::Device::SetApiLevel(30);
    RuzuvodPlayer::FullPhoneView();
    EXPECT_EQ(insets.behavior, 2);
    EXPECT_EQ(insets.hidden, 1);

    // Touch input started again: once at once, once 1.7 s later.
    p.SetTouch(false);
    p.SetTouch(true);
    EXPECT_EQ(insets.hidden, 2);
    for (int i = 0; i < 100; ++i) m.Frame();  // 1.67 s
    EXPECT_EQ(insets.hidden, 2);
    for (int i = 0; i < 5; ++i) m.Frame();
    EXPECT_EQ(insets.hidden, 3);

    // Back in focus: at once.
    platform::Application::SetFocus(false);
    m.Frame();
    platform::Application::SetFocus(true);
    m.Frame();
    EXPECT_EQ(insets.hidden, 4);

    const std::size_t logged = platform::Log::Entries().size();
    insets.fail = true;
    RuzuvodPlayer::FullPhoneView();
    const auto entries = platform::Log::Entries();
    ASSERT_EQ(entries.size(), logged + 1);
    EXPECT_EQ(entries.back().message, "Using the available display area. no window");
}

}  // namespace
}  // namespace devezer::testing
