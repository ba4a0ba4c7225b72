// The water standing in the cup and the basin: the height solved for a volume at a tilt, the
// surface as a level pool or a pour with its crest and volume correction, and Fill's placing,
// hiding and skipping of unchanged rebuilds.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Scene.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Mesh.h"
#include "washing/WaterSection.h"

namespace devezer {
namespace {

using platform::Quaternion;
using platform::Vector3;

// The volume under a surface mesh's vertices over its flat projection, relative to its own plane
// (y = 0): the sum the volume correction drives to zero.
float ShownSurplus(const WaterSection& w, float& area) {
    float surplus = 0;
    area = 0;
    const auto& v = w.Points();
    for (int row = 0; row + 1 < WaterSection::Rows; ++row)
        for (int col = 0; col + 1 < WaterSection::Across; ++col) {
            const int a = row * WaterSection::Across + col;
            for (const std::array<int, 3> t : {std::array<int, 3>{a, a + 45, a + 46}, std::array<int, 3>{a + 46, a + 1, a}}) {
                const Vector3 p = v[t[0]], q = v[t[1]], r = v[t[2]];
                const float a2 = (q.z - p.z) * (r.x - p.x) - (q.x - p.x) * (r.z - p.z);
                surplus += (p.y + q.y + r.y) / 3 * a2 / 2;
                area += a2 / 2;
            }
        }
    return surplus;
}

TEST(WaterSection, TheStoredProfilesAreTheConesTheirEndsMake) {
    struct Case {
        WaterSection::Cone stored;
        float baseRadius;
    };
    for (const Case c : {Case{WaterSection::CupWall(), 0.042119f}, Case{WaterSection::BasinWall(), 0.173f},
                         Case{WaterSection::BasinFoot(), 0.141f}}) {
        const WaterSection::Cone made(c.stored.low, c.baseRadius, c.stored.high, c.stored.radius);
        EXPECT_NEAR(made.slope, c.stored.slope, 2e-3f * std::fabs(c.stored.slope));
        EXPECT_NEAR(made.radiusAtZero, c.stored.radiusAtZero, 1e-4f);
        EXPECT_FLOAT_EQ(made.At(made.high), c.stored.radius);
    }
}

// Solving the plane for a volume and measuring the volume under it agree, upright and tilted, in
// both vessels; more than the vessel holds at a tilt stands at the lowest rim point.
TEST(WaterSection, TheHeightSolvedForAVolumeHoldsThatVolume) {
    struct Case {
        bool basin;
        float amount, degrees;
    };
    const Case cases[] = {{false, 0.00076f, 0}, {false, 0.00022f, 0},  {false, 0.0005f, 25},
                          {false, 0.0003f, 48}, {true, 0.00009f, 0},   {true, 0.00054f, 0},
                          {true, 0.00054f, 12}, {true, 0.0000004f, 0}, {true, 0.0002f, 30}};
    for (const Case& c : cases) {
        WaterSection w(c.basin);
        const float s = std::sin(c.degrees * platform::Deg2Rad), co = std::cos(c.degrees * platform::Deg2Rad);
        const float h = w.Height(c.amount, co, s);
        EXPECT_NEAR(w.Volume(h, co, s), c.amount, 0.004f * c.amount + 2e-7f) << c.basin << " " << c.amount << " " << c.degrees;
    }
    WaterSection cup(false);
    const float s = std::sin(60 * platform::Deg2Rad), co = std::cos(60 * platform::Deg2Rad);
    const WaterSection::Cone wall = WaterSection::CupWall();
    EXPECT_FLOAT_EQ(cup.Height(WaterSection::Full, co, s), wall.high * co - wall.radius * s);
}

TEST(WaterSection, AnUprightVesselShowsALevelDiscAcrossItsWidth) {
    platform::Scene scene;
    platform::Transform& vessel = scene.CreateObject("Cup")->GetTransform();
    platform::Transform& surface = scene.CreateObject("Water level")->GetTransform();
    vessel.SetLocalPosition({0.2f, 0.5f, 0.1f});
    WaterSection cup(false);
    const float y = cup.Fill(surface, vessel, 0.0005f, Quaternion::Identity(), 0);
    EXPECT_FLOAT_EQ(y, 0.5f + cup.Level());
    EXPECT_TRUE(surface.Owner().ActiveSelf());
    float widest = 0;
    for (int k = 0; k < WaterSection::Vertices; ++k) {
        EXPECT_EQ(cup.Points()[k].y, 0);
        EXPECT_EQ(cup.Marks()[k].x, -1);
        EXPECT_EQ(cup.Marks()[k].w, 0);
        widest = std::max(widest, std::fabs(cup.Points()[k].x));
    }
    EXPECT_NEAR(widest, WaterSection::CupWall().At(cup.Level()), 1e-5f);
    EXPECT_NEAR(cup.WetRadius(), widest, 1e-5f);
    EXPECT_FALSE(cup.Overflow());
}

TEST(WaterSection, TooLittleWaterOrAVesselOnItsSideHidesTheSurface) {
    platform::Scene scene;
    platform::Transform& vessel = scene.CreateObject("Basin")->GetTransform();
    platform::Transform& surface = scene.CreateObject("Water level")->GetTransform();
    vessel.SetLocalPosition({0, 0.4f, 0});
    struct Case {
        bool basin;
        float amount, discharge, tilt;
        bool shown;
    };
    const Case cases[] = {
        {false, 0.0000004f, 0, 0, false},  // 0.4 mL
        {false, 0.0000005f, 0, 0, true},
        {true, 0.0000004f, 0, 0, false},
        {true, 0.00000001f, 0.3f, 0, true},  // the last film while water still comes
        {true, 0.000000001f, 0.3f, 0, false},
        {false, 0.0005f, 0, 90, false},  // on its side
    };
    for (const Case& c : cases) {
        WaterSection w(c.basin);
        vessel.SetLocalRotation(Quaternion::Euler(0, 0, c.tilt));
        const float y = w.Fill(surface, vessel, c.amount, Quaternion::Identity(), c.discharge);
        EXPECT_EQ(surface.Owner().ActiveSelf(), c.shown) << c.basin << " " << c.amount;
        if (!c.shown) {
            EXPECT_FLOAT_EQ(y, 0.4f + (c.basin ? WaterSection::SeatLevel : WaterSection::CupWall().low));
            EXPECT_EQ(w.Filled(), -1);
            EXPECT_EQ(w.WetRadius(), 0);
        }
    }
}

TEST(WaterSection, TheCrestNeedsAPourAndGrowsWithItsStrength) {
    const WaterSection::Crest cup(0.5f, 1, false), basin(0.5f, 1, true), none(0.5f, 0, false);
    EXPECT_FLOAT_EQ(cup.width, 0.0215f);
    EXPECT_FLOAT_EQ(cup.height, 0.0115f);
    EXPECT_FLOAT_EQ(basin.width, 0.0456f);
    EXPECT_FLOAT_EQ(basin.height, 0.0178f);
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
    EXPECT_FLOAT_EQ(cup.Top(0), cup.height);
    EXPECT_FLOAT_EQ(cup.Top(1), cup.edge);
    EXPECT_FLOAT_EQ(cup.edge, cup.curve * 0.5f);
    // A nearly upright cup does not pour over its lip: a level pool without a crest.
    WaterSection w(false);
    const float h = w.Height(0.0005f, 1, 0.0008f);
    ASSERT_TRUE(w.Form(h, 1, 0.0008f, 0.7f));
    EXPECT_EQ(w.Head(), 0);
    for (int k = 0; k < WaterSection::Vertices; ++k) ASSERT_EQ(w.Points()[k].y, 0);
}

// While pouring the surface falls to the lip and rises over it as a crest, yet shows the volume
// of the level pool: only weighted vertices move, and the lip row, side columns and far row do
// not. Once the pour stops the normals are straight up again.
TEST(WaterSection, APourKeepsTheShownVolumeOfTheLevelPool) {
    for (const bool basin : {false, true}) {
        WaterSection w(basin);
        const float degrees = basin ? 35.0f : 52.0f;
        const float s = std::sin(degrees * platform::Deg2Rad), c = std::cos(degrees * platform::Deg2Rad);
        const float h = w.Height(basin ? 0.0003f : 0.0006f, c, s);
        ASSERT_TRUE(w.Form(h, c, s, 0.8f)) << basin;
        EXPECT_GT(w.Head(), 0);
        float area = 0;
        const float surplus = ShownSurplus(w, area);
        EXPECT_LT(std::fabs(surplus) / area, 2e-6f) << basin;  // metres of mean height
        float lowest = 0, highest = -1;
        for (int k = 0; k < WaterSection::Vertices; ++k) {
            const int row = k / WaterSection::Across, col = k % WaterSection::Across;
            if (row == 0 || row == WaterSection::Rows - 1 || col == 0 || col == WaterSection::Across - 1) {
                EXPECT_EQ(w.ReturnWeights()[k], 0) << row << " " << col;
            }
            lowest = std::min(lowest, w.Points()[k].y);
            if (row == WaterSection::Rows - 1) highest = std::max(highest, w.Points()[k].y);
        }
        EXPECT_LT(lowest, -0.001f);  // the fall toward the lip
        Vector3 point, normal;
        w.Edge(WaterSection::Across / 2, point, normal);
        EXPECT_NEAR(normal.x, 0, 1e-6f);  // the crest parabola's top
        w.Edge(0, point, normal);
        EXPECT_GT(std::fabs(normal.x), 0.01f);
        ASSERT_TRUE(w.Form(w.Height(0.0003f, 1, 0), 1, 0, 0));
        EXPECT_EQ(w.Head(), 0);
        for (const Vector3& n : w.GetMesh().Normals()) ASSERT_EQ(n, (Vector3{0, 1, 0}));
    }
}

TEST(WaterSection, FillRebuildsOnlyWhatChangedButAlwaysPlaces) {
    platform::Scene scene;
    platform::Transform& vessel = scene.CreateObject("Cup")->GetTransform();
    platform::Transform& surface = scene.CreateObject("Water level")->GetTransform();
    vessel.SetLocalRotation(Quaternion::Euler(0, 30, 20));
    WaterSection cup(false);
    const float first = cup.Fill(surface, vessel, 0.0006f, Quaternion::Identity(), 0);
    const auto version = cup.GetMesh().Version();
    vessel.SetLocalPosition({0, 0.25f, 0});
    const float again = cup.Fill(surface, vessel, 0.0006f, Quaternion::Identity(), 0);
    EXPECT_EQ(cup.GetMesh().Version(), version);
    EXPECT_FLOAT_EQ(again, first + 0.25f);
    // The surface's z runs along the tilt toward the lip, level in the water's frame.
    const Vector3 along = surface.LocalRotation() * Vector3::Forward();
    EXPECT_NEAR(along.y, 0, 1e-6f);
    const Vector3 axis = vessel.LocalRotation() * Vector3::Up();
    EXPECT_GT(Vector3::Dot(along, axis), 0.1f);
    cup.Fill(surface, vessel, 0.0005f, Quaternion::Identity(), 0);
    EXPECT_NE(cup.GetMesh().Version(), version);
}

TEST(WaterSection, TheBasinsWetRadiusComesFromItsFootBelowTheWall) {
    platform::Scene scene;
    platform::Transform& vessel = scene.CreateObject("Basin")->GetTransform();
    platform::Transform& surface = scene.CreateObject("Water level")->GetTransform();
    WaterSection basin(true);
    basin.Fill(surface, vessel, 0.0000008f, Quaternion::Identity(), 0);
    ASSERT_LT(basin.Level(), -0.031464f);
    EXPECT_FLOAT_EQ(basin.WetRadius(), WaterSection::BasinFoot().At(basin.Level()));
    basin.Fill(surface, vessel, WaterSection::Used, Quaternion::Identity(), 0);
    EXPECT_FLOAT_EQ(basin.WetRadius(), WaterSection::BasinWall().At(basin.Level()));
    // The bowl's inner surface: its flat floor, the foot's rise, the wall.
    EXPECT_FLOAT_EQ(WaterSection::BowlHeight(0.05f), WaterSection::SeatLevel);
    EXPECT_NEAR(WaterSection::BowlHeight(0.173f), -0.031464f, 1e-5f);
    EXPECT_NEAR(WaterSection::BowlHeight(0.21f), WaterSection::BasinContact, 1e-5f);
}

}  // namespace
}  // namespace devezer
