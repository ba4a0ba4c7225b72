#include <gtest/gtest.h>

#include "platform/input/Input.h"

using namespace platform;

TEST(Keyboard, DownHeldUpAcrossFrames) {
    InputState in;
    in.FeedKey(Key::E, true);
    in.BeginFrame();
    EXPECT_TRUE(in.GetKeyDown(Key::E));
    EXPECT_TRUE(in.GetKey(Key::E));
    in.FeedKey(Key::E, true, true);  // a repeat is not a new press
    in.BeginFrame();
    EXPECT_FALSE(in.GetKeyDown(Key::E));
    EXPECT_TRUE(in.GetKey(Key::E));
    ASSERT_EQ(in.Events().size(), 1u);
    EXPECT_TRUE(in.Events()[0].repeat);
    in.FeedKey(Key::E, false);
    in.BeginFrame();
    EXPECT_TRUE(in.GetKeyUp(Key::E));
    EXPECT_FALSE(in.GetKey(Key::E));
    // Pressed and released between two frames still counts as pressed.
    in.FeedKey(Key::Q, true);
    in.FeedKey(Key::Q, false);
    in.BeginFrame();
    EXPECT_TRUE(in.GetKeyDown(Key::Q));
    EXPECT_TRUE(in.GetKeyUp(Key::Q));
    EXPECT_FALSE(in.GetKey(Key::Q));
}

TEST(Mouse, ButtonsDeltaScrollAndEvents) {
    InputState in;
    in.FeedMouseMove({10, 20});
    in.BeginFrame();
    in.FeedMouseMove({15, 18});
    in.FeedMouseButton(0, true, 2);
    in.FeedScroll({0, 1});
    in.BeginFrame();
    EXPECT_EQ(in.MouseDelta(), (Vector2{5, -2}));
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    EXPECT_EQ(in.ScrollDelta(), (Vector2{0, 1}));
    ASSERT_EQ(in.Events().size(), 3u);
    EXPECT_EQ(in.Events()[1].clickCount, 2);
    EXPECT_EQ(in.Events()[1].position, (Vector2{15, 18}));
}

TEST(Touches, StableIdsAndPhases) {
    InputState in;
    in.FeedTouch(7, TouchPhase::Began, {1, 1});
    in.BeginFrame();
    EXPECT_EQ(in.TouchCount(), 0);  // touch input is off until switched on
    in.SetTouchEnabled(true);
    in.FeedTouch(7, TouchPhase::Began, {1, 1});
    in.FeedTouch(9, TouchPhase::Began, {50, 50});
    in.BeginFrame();
    ASSERT_EQ(in.TouchCount(), 2);
    EXPECT_EQ(in.GetTouch(0).id, 7);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    in.FeedTouch(7, TouchPhase::Moved, {4, 5});
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vector2{3, 4}));
    EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Stationary);
    in.FeedTouch(9, TouchPhase::Ended, {50, 50});
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Ended);
    in.BeginFrame();
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).id, 7);
    // A tap between two frames: Began, then Ended, nothing lost.
    in.FeedTouch(3, TouchPhase::Began, {9, 9});
    in.FeedTouch(3, TouchPhase::Ended, {9, 9});
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Began);
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Ended);
    in.SetTouchEnabled(false);
    EXPECT_EQ(in.TouchCount(), 0);
}
