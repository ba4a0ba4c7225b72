// The closed-form pieces of the bedding, the bed cover and the passage on their own: the hem,
// the chair push, the leg capsules and the slide's hold, the cover's solver, its materials, and
// the doors' and the walk's ramps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "choreography/Bedding.h"
#include "choreography/Drape.h"
#include "platform/core/Scene.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace devezer {
namespace {

using platform::Vector3;

TEST(Bedding, TheHemWidensOnlyTheLowEdgesOutward) {
    struct Case {
        Vector3 p;
        float hem;
    };
    const Case cases[] = {
        {{0.0f, 0.5f, 0.3f}, 0},            // the middle of the bed
        {{0.7f, 0.5f, 0.3f}, 0.046f},       // past the edge, low: fully out
        {{-0.7f, 0.5f, 0.3f}, -0.046f},     // the other side, outward too
        {{0.7f, 0.5f, 0.7f}, 0},            // high on the bed: none
        {{0.5955f, 0.5f, 0.3f}, 0.023f},    // half way into the edge
    };
    for (const Case& c : cases) EXPECT_NEAR(RuzuvodPlayer::HemAllowance(c.p), c.hem, 1e-5f) << c.p.x << " " << c.p.z;
}

TEST(Bedding, TheChairPushMovesOnlyWhatLiesOnTheBedWhileLeaning) {
    std::vector<Vector3> duvet = {{0.1f, 0.6f, 0.8f}, {0.3f, 1.0f, 0.5f}, {-0.2f, 1.2f, 0.78f}};
    std::vector<Vector3> wool = {{0.2f, 0.3f, 0.76f}, {0.65f, 0.3f, 0.5f}};
    const std::vector<Vector3> duvetBefore = duvet, woolBefore = wool;

    Approach still{0, {}, duvet, wool};
    still.Execute();
    EXPECT_EQ(duvet, duvetBefore) << "no lean, no push";
    EXPECT_EQ(wool, woolBefore);

    Approach lean{0.8f, {0.357f, -0.003f, 0.014f}, duvet, wool};
    lean.Execute();
    EXPECT_EQ(duvet[1], duvetBefore[1]) << "a vertex below 0.54 m stays";
    EXPECT_EQ(wool[1], woolBefore[1]);
    EXPECT_NE(duvet[0], duvetBefore[0]);
    EXPECT_NE(wool[0], woolBefore[0]);
    for (const Vector3& v : duvet) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));

    Approach broken{0.8f, {NAN, 0, 0}, duvet, wool};
    EXPECT_THROW(broken.Execute(), std::runtime_error);
}

TEST(Bedding, ALegCapsuleSeenFromAboveAndTheSlidesHold) {
    // A pill standing upright has no extent seen from above: it is a point with a floor on its
    // squared length, so no division blows up.
    const PulledQuilt::Pill upright({0.2f, 0.5f, -0.3f}, {0.2f, 0.9f, -0.3f}, 0.1f);
    EXPECT_FLOAT_EQ(upright.inv, 1e4f);
    EXPECT_FLOAT_EQ(upright.Height(0.2f, -0.3f), 0.1f + 0.5f);
    EXPECT_FLOAT_EQ(upright.Height(0.3f, -0.3f), 0.6f - 3.98f * 0.01f);
    const PulledQuilt::Pill thigh({0, 0.6f, 0}, {0, 0.6f, 0.4f}, 0.125f);
    EXPECT_FLOAT_EQ(thigh.Height(0, 0.2f), 0.725f);
    EXPECT_FLOAT_EQ(thigh.Height(0, 0.6f), 0.725f - 3.98f * 0.04f) << "beyond its end, from the end";

    // The fold is a pure function of s; run twice it gives the same shape.
    const PulledQuilt::Pill limb[6] = {thigh, thigh, thigh, thigh, thigh, thigh};
    std::vector<Vector3> a = {{0.1f, 0.4f, 0.78f}, {-0.4f, 1.1f, 0.7f}}, b = a;
    PulledQuilt::SlideFold{{-0.05f, 0, 0.4f}, false, 0.5f, limb, a}.Execute();
    PulledQuilt::SlideFold{{-0.05f, 0, 0.4f}, false, 0.5f, limb, b}.Execute();
    EXPECT_EQ(a, b);
}

// The slide asks a capsule for its height only inside its box: outside it, the top must lie
// below the floor the cover rides at anyway, wherever the bone points.
TEST(Bedding, ALegCapsuleNeverRisesAboveTheFloorOutsideItsBox) {
    const PulledQuilt::Pill pills[] = {
        {{-0.6f, 0.55f, 0.1f}, {-0.2f, 0.6f, 0.3f}, 0.125f},  // a thigh along the bed
        {{-0.2f, 0.6f, 0.3f}, {-0.25f, 0.15f, 0.35f}, 0.094f},  // a shin down to the floor
        {{0.3f, 0.5f, -0.3f}, {0.3f, 0.9f, -0.3f}, 0.1f},       // upright: a point seen from above
        {{0.1f, 0.3f, 0.1f}, {0.2f, 0.32f, 0.1f}, 0.079f},     // below the floor everywhere
    };
    int outside = 0;
    for (const PulledQuilt::Pill& pill : pills)
        for (float x = -1.5f; x <= 1.5f; x += 0.01f)
            for (float z = -1.2f; z <= 1.2f; z += 0.01f) {
                if (pill.Reaches(x, z)) continue;
                ++outside;
                ASSERT_LT(pill.Height(x, z), PulledQuilt::Pill::Floor) << x << ", " << z;
            }
    EXPECT_GT(outside, 0);
    EXPECT_TRUE(pills[0].Reaches(-0.4f, 0.2f)) << "over the bone itself";
}

class Cover : public ::testing::Test {
protected:
    platform::Scene scene;
};

TEST_F(Cover, TheEdgesNeverMoveAndTheSolverCatchesUpAtMostATenthOfASecond) {
    RuzuvodPlayer::Drape sheet(scene, "Bed cover", {}, {});
    using D = RuzuvodPlayer::Drape;
    EXPECT_EQ(D::N, 3763);
    sheet.Simulate(4, 0.5f, 0.3f, 0.5f);  // half a second at once: nine steps, the rest dropped
    EXPECT_NEAR(sheet.Remainder(), 0.1f - 9 * D::Step, 1e-6f);
    float moved = 0;
    for (int i = 0; i < D::N; ++i) {
        const int row = i / (D::Cols + 1), col = i % (D::Cols + 1);
        if (row == 0 || row == D::Rows || col == 0 || col == D::Cols) {
            EXPECT_EQ(sheet.Offset(i), 0) << "edge vertex " << i;
            EXPECT_EQ(sheet.Points()[static_cast<std::size_t>(i)], sheet.Rest()[static_cast<std::size_t>(i)]);
        }
        moved = std::max(moved, std::fabs(sheet.Offset(i)));
    }
    EXPECT_GT(moved, 0.001f) << "the hands raise the sheet";

    // Held: the sheet keeps its shape.
    const std::vector<Vector3> before = sheet.Points();
    sheet.Simulate(4, 0.7f, 0.9f, 0);
    EXPECT_EQ(sheet.Points(), before);
}

TEST_F(Cover, TheBandsTakeTheirMaterialsByNameElseByIndexAndNoneWithoutAny) {
    platform::Material sea(nullptr, "sea"), wave(nullptr, "wave"), other(nullptr, "navy");
    platform::Material* named[] = {&other, &wave, &sea};
    EXPECT_EQ(RuzuvodPlayer::Drape::Pick(named, 0), &sea);
    EXPECT_EQ(RuzuvodPlayer::Drape::Pick(named, 2), &wave);
    EXPECT_EQ(RuzuvodPlayer::Drape::Pick(named, 1), &wave) << "no paper: index 1 of three";
    platform::Material* one[] = {&other};
    EXPECT_EQ(RuzuvodPlayer::Drape::Pick(one, 2), &other) << "index 2 modulo one";
    EXPECT_EQ(RuzuvodPlayer::Drape::Pick({}, 1), nullptr);
    RuzuvodPlayer::Drape bare(scene, "Bed cover", {}, {});  // no materials at all: made, drawn plain
    EXPECT_NE(bare.Object(), nullptr);
    EXPECT_EQ(bare.GetMesh()->SubMeshCount(), 3);
}

TEST(Passage, TheDoorsAndTheWalkRampAsTheirTimelineSays) {
    EXPECT_FLOAT_EQ(RuzuvodPlayer::DoorSlide(2.0f, 0.91f, 3.752f), 1);
    EXPECT_NEAR(RuzuvodPlayer::DoorSlide(3.752f + 0.3635f, 0.91f, 3.752f), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(RuzuvodPlayer::DoorSlide(5, 0.91f, 3.752f), 0);
    EXPECT_FLOAT_EQ(RuzuvodPlayer::DoorSlide(0.5f, 0.91f, 3.752f), 0);
    EXPECT_NEAR(RuzuvodPlayer::PlaneSlide(1.2735f, 0.91f), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(RuzuvodPlayer::Pace(1.0f, 1.418f, 2.691f), 0);
    EXPECT_NEAR(RuzuvodPlayer::Pace(2.0545f, 1.418f, 2.691f), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(RuzuvodPlayer::Pace(2.691f, 1.418f, 2.691f), 1);
    EXPECT_FLOAT_EQ(RuzuvodPlayer::Pace(3.0f, 1.418f, 2.691f), 1);
    // The pace speeds up evenly for its first 0.252 s: over a walk of L = 1.273 s it has come
    // c^2 / (0.504 (L - 0.252)) of the way c seconds in, while c <= 0.252.
    for (const float c : {0.1f, 0.2f, 0.252f})
        EXPECT_NEAR(RuzuvodPlayer::Pace(1.418f + c, 1.418f, 2.691f), c * c / (0.504f * (1.273f - 0.252f)), 1e-5f) << c;
    // Continuous in value across the ends of the acceleration.
    const float a = 1.418f + 0.252f;
    EXPECT_NEAR(RuzuvodPlayer::Pace(a - 1e-4f, 1.418f, 2.691f), RuzuvodPlayer::Pace(a + 1e-4f, 1.418f, 2.691f), 3e-4f);
}

}  // namespace
}  // namespace devezer
