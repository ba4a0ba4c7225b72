// The floor under the feet: the rugs, the door sills and the raised, tiled bathroom floor at a
// table of points, and the height at which a sole outline clears it.
#include <gtest/gtest.h>

#include "character/ApartmentFloor.h"

namespace devezer {
namespace {

using platform::Quaternion;
using platform::Vector3;

TEST(ApartmentFloor, HeightsAtATableOfPoints) {
    struct Case {
        const char* where;
        Vector3 at;
        bool fine;
        float height, within;
        bool rug, tile;
    };
    const Case cases[] = {
        {"bare boards", {0, 0, 3}, true, 0, 0, false, false},
        {"the bedroom rug", {0, 0, 0.75f}, false, 0.0091f, 0.0091f * 0.06f, true, false},
        {"the hall rug", {-4.954f, 0, 1.378f}, false, 0.011f, 0.011f * 0.06f, true, false},
        {"the door mat", {-8.491f, 0, 0.02f}, false, 0.013f, 0.013f * 0.06f, true, false},
        {"the washstand runner", {-5.1f, 0, -0.055f}, false, 0.0082f, 0.0082f * 0.06f, true, false},
        {"beside the runner", {-5.1f, 0, -0.5f}, true, 0, 0, false, false},
        {"the bedroom sill", {-2.49f, 0, 1.0f}, true, 0.01404f, 1e-6f, false, false},
        {"the bathroom sill", {-3.58f, 0, -1.015f}, true, 0.01504f, 1e-6f, false, false},
        {"the raised floor", {-4, 0, -2}, false, 0.01304f, 1e-6f, false, true},
        {"the raised floor, fine", {-4, 0, -2}, true, 0.01304f, 1e-6f, false, true},
        {"a tile crossing", {-4.07f, 0, -2.067f}, true, 0.01704f, 1e-5f, false, true},
        {"a tile crossing, coarse", {-4.07f, 0, -2.067f}, false, 0.01304f, 1e-6f, false, true},
        {"the kitchen", {-7.5f, 0, -2}, true, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_NEAR(ApartmentFloor::Height(c.at, c.fine), c.height, c.within);
        EXPECT_EQ(ApartmentFloor::Textile(c.at), c.rug);
        EXPECT_EQ(ApartmentFloor::Tile(c.at), c.tile);
    }
    // A rug's pile fades out within two centimetres of its wavy edge.
    EXPECT_GT(ApartmentFloor::Weave({-0.0565f + 1.42f, 0, 0.75f}), 0.008f);
    EXPECT_EQ(ApartmentFloor::Weave({-0.0565f + 1.55f, 0, 0.75f}), 0);
}

TEST(ApartmentFloor, ASoleClearsTheFloorUnderIt) {
    // Flat over bare boards: the sock's lowest stations lie 1 mm up, the shoe's 0.28 mm down
    // and its sole 0.13 mm thick.
    float level = 0;
    EXPECT_NEAR(ApartmentFloor::Sole({0, 0.119f, 3}, Quaternion::Identity(), 1, false, level), 0.074f, 1e-6f);
    EXPECT_NEAR(level, 0.074f, 1e-6f);
    EXPECT_NEAR(ApartmentFloor::Sole({0, 0.119f, 3}, Quaternion::Identity(), -1, true), 0.07541f, 1e-6f);
    // On the bedroom rug the foot stands on the pile; on the raised floor on the tiles.
    EXPECT_NEAR(ApartmentFloor::Sole({0, 0.119f, 0.75f}, Quaternion::Identity(), 1, false), 0.074f + 0.0091f,
                0.001f);
    EXPECT_NEAR(ApartmentFloor::Sole({-4.7f, 0.119f, -1.9f}, Quaternion::Identity(), 1, true), 0.07541f + 0.01304f,
                0.0045f);
    // Heel up 20 degrees (about the ball): the ankle must rise by the heel's lift.
    const float raised = ApartmentFloor::Sole({0, 0.119f, 3}, Quaternion::Euler(20, 0, 0), 1, false);
    EXPECT_GT(raised, 0.074f + 0.02f);
    // Straddling the bathroom sill, the sole rests on its top.
    EXPECT_NEAR(ApartmentFloor::Sole({-3.58f, 0.119f, -1.015f}, Quaternion::Identity(), 1, false),
                0.074f + 0.01504f, 0.0002f);
}

TEST(ApartmentFloor, TheNormalLeansAwayFromARise) {
    EXPECT_EQ(ApartmentFloor::Support({0, 0, 3}, {0, 0, 1}), Vector3::Up());
    // Walking toward the bedroom sill from the east, the toes meet it first.
    const Vector3 n = ApartmentFloor::Support({-2.33f, 0, 1.0f}, {-1, 0, 0});
    EXPECT_GT(n.x, 0.02f);
    EXPECT_NEAR(n.Magnitude(), 1, 1e-5f);
}

}  // namespace
}  // namespace devezer
