#include <gtest/gtest.h>

#include "platform/core/Time.h"

using namespace platform;

TEST(Clock, ScaledUnscaledAndCaptureStep) {
    Clock c;
    c.timeScale = 0.5f;
    c.Advance(0.02);
    EXPECT_FLOAT_EQ(c.unscaledDelta, 0.02f);
    EXPECT_FLOAT_EQ(c.delta, 0.01f);
    c.captureDelta = 1.0f / 30;
    c.Advance(5.0);  // a long stall: the capture step still rules
    EXPECT_FLOAT_EQ(c.unscaledDelta, 1.0f / 30);
    EXPECT_FLOAT_EQ(c.delta, 0.5f / 30);
    EXPECT_NEAR(c.realtime, 5.02, 1e-9);
    c.captureDelta = 0;
    c.timeScale = 0;
    c.Advance(2.0);  // a stall without a capture step is capped
    EXPECT_FLOAT_EQ(c.unscaledDelta, c.maximumDelta);
    EXPECT_FLOAT_EQ(c.delta, 0);
    EXPECT_EQ(c.frameCount, 3);
}
