// The two clocks: the hands' angles at a table of times, the sense each clock turns in, the
// second hand's tick, and hands the scene lacks.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "rendering/Timepieces.h"

namespace devezer {
namespace {

using platform::Quaternion;
using platform::Vector3;

constexpr double startOfDay = 86400 - Timepieces::StartSeconds;  // elapsed seconds at midnight

class Clocks : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* clock : {"Bedside", "Study"})
            for (const char* hand : {"Hour", "Minute", "Second"})
                scene.CreateObject(std::string(clock) + hand);
    }
    // Where a hand points: its rest direction is twelve (+y).
    Vector3 Pointing(const char* name) const {
        return scene.Find(name)->GetTransform().Rotation() * Vector3::Up();
    }
    platform::Scene scene;
};

// Unit vector of a clock angle on a face looking along +z (facing +1) or -z (facing -1), as the
// hand should point: clockwise to someone looking at the face.
Vector3 Dial(float deg, float facing) {
    const float r = deg * 3.14159265f / 180;
    return {-facing * std::sin(r), std::cos(r), 0};
}

TEST_F(Clocks, HandsShowTheTimeOfDayClockwiseOnBothFaces) {
    struct Case {
        double elapsed;
        float hour, minute, second;
    };
    const Case cases[] = {
        {0, 192.45f, 149.4f, 324},                        // 06:24:54 at the start
        {306, 195, 180, 0},                               // 06:30:00
        {startOfDay, 0, 0, 0},                            // midnight: all at twelve
        {startOfDay + 3 * 3600 + 15 * 60, 97.5f, 90, 0},  // 03:15:00
    };
    for (const Case& c : cases) {
        for (const auto& root : scene.Roots())
            root->GetTransform().SetRotation(Quaternion::Identity());  // at rest
        Timepieces clocks(scene);
        clocks.Advance(static_cast<float>(c.elapsed));
        const Timepieces::Angles a = Timepieces::HandAngles(clocks.TimeOfDay());
        EXPECT_NEAR(a.hour, c.hour, 0.01f) << c.elapsed;
        EXPECT_NEAR(a.minute, c.minute, 0.05f) << c.elapsed;
        EXPECT_NEAR(std::fmod(a.second, 360.0f), c.second, 0.05f) << c.elapsed;
        const float expected[3] = {c.hour, c.minute, c.second};
        const char* hands[3] = {"Hour", "Minute", "Second"};
        for (int h = 0; h < 3; ++h) {
            EXPECT_NEAR(
                (Pointing((std::string("Bedside") + hands[h]).c_str()) - Dial(expected[h], 1)).Magnitude(), 0,
                2e-3f)
                << "bedside " << hands[h] << " at " << c.elapsed;
            EXPECT_NEAR(
                (Pointing((std::string("Study") + hands[h]).c_str()) - Dial(expected[h], -1)).Magnitude(), 0,
                2e-3f)
                << "study " << hands[h] << " at " << c.elapsed;
        }
    }
}

TEST(Timepieces, TheSecondHandTicksWithinATwelfthAndSettles) {
    struct Case {
        double t;
        float second;
    };
    const double s = Timepieces::StartSeconds;  // 54 s past the minute
    const Case cases[] = {
        {s, 54 * 6},
        {s + 1.0 / 24, 6 * (54 + 0.25f * 0.05f + 1)},  // half way through the tick, already past 55
        {s + 1.0 / 12, 55 * 6},
        {s + 0.5, 55 * 6},
        {s + 1.0, 55 * 6},
        {s + 1.0 + 1.0 / 12, 56 * 6},
    };
    for (const Case& c : cases) EXPECT_NEAR(Timepieces::HandAngles(c.t).second, c.second, 0.01f) << c.t - s;
    // It swings past the next second by about 4.5 % before it settles.
    float furthest = 0;
    for (int i = 0; i <= 100; ++i)
        furthest = std::max(furthest, Timepieces::HandAngles(s + i / 1200.0).second);
    EXPECT_NEAR(furthest, 55 * 6 + 6 * 0.0447f, 0.01f);
}

TEST_F(Clocks, TurnsFromEachHandsRestAndSkipsMissingHands) {
    scene.Destroy(scene.Find("StudyMinute"));
    scene.EndFrame();
    // A hand authored tilted keeps its tilt and turns about world z after it.
    const Quaternion tilt = Quaternion::Euler(0, 10, 0);
    scene.Find("BedsideHour")->GetTransform().SetRotation(tilt);
    Timepieces clocks(scene);
    clocks.Advance(306);  // 06:30:00, the hour hand at 195 degrees
    const Quaternion expected = Quaternion::AngleAxis(195, Vector3::Forward()) * tilt;
    EXPECT_NEAR(Quaternion::Angle(scene.Find("BedsideHour")->GetTransform().Rotation(), expected), 0, 0.05f);
    EXPECT_NEAR((Pointing("StudyHour") - Dial(195, -1)).Magnitude(), 0, 2e-3f);
    // The game clock only goes forward.
    clocks.Advance(-50);
    EXPECT_DOUBLE_EQ(clocks.Elapsed(), 306);
}

}  // namespace
}  // namespace devezer
