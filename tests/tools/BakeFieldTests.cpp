// The clearance and camera fields and the other recipes on small hand-computed cases.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "tools/bake/Fields.h"
#include "character/WalkingAvatar.h"
#include "tools/bake/Readback.h"
#include "tools/bake/Recipes.h"

using namespace bake;

namespace {

// One room, x 0..4 and z 0..3 inside 0.2-m walls, ceiling 2.5 m, with a window in the east wall
// (z 1..2, sill 0.9, head 2.0), a pillar, a low table and a sliding leaf.
SolidScene Room() {
    SolidScene s;
    s.ceiling = 2.5f;
    s.inside = {1, 1};
    s.shell = {
        {"West", {-0.2f, 0, -0.2f}, {0, 2.5f, 3.2f}},
        {"South", {0, 0, -0.2f}, {4.2f, 2.5f, 0}},
        {"North", {0, 0, 3}, {4.2f, 2.5f, 3.2f}},
        {"East", {4, 0, 0}, {4.2f, 2.5f, 1}},
        {"East", {4, 0, 2}, {4.2f, 2.5f, 3}},
        {"East sill", {4, 0, 1}, {4.2f, 0.9f, 2}},
        {"East head", {4, 2.0f, 1}, {4.2f, 2.5f, 2}},
        {"Floor", {-0.2f, -0.1f, -0.2f}, {4.2f, 0, 3.2f}},
    };
    s.fixtures = {
        {"Pillar", {1.9f, 0, 1.4f}, {2.1f, 2.5f, 1.6f}},
        {"Table", {3.0f, 0, 0.2f}, {3.5f, 0.7f, 0.8f}},
        {"Leaf", {0.5f, 0, 2.0f}, {0.6f, 2.1f, 3.0f}, true},
    };
    return s;
}

constexpr CarryGrid SmallGrid{-0.5f, -0.5f, 0.1f, 51, 41};

std::int16_t At(const CarryField& f, float x, float z) {
    const int i = static_cast<int>(std::lround((x - f.left) / f.cell));
    const int j = static_cast<int>(std::lround((z - f.bottom) / f.cell));
    return f.free[i + f.width * j];
}

std::uint8_t At(const CameraField& f, Vector3 p) {
    const int i = static_cast<int>(std::lround((p.x - f.corner.x) / f.cell));
    const int j = static_cast<int>(std::lround((p.y - f.corner.y) / f.cell));
    const int k = static_cast<int>(std::lround((p.z - f.corner.z) / f.cell));
    return f.samples[i + f.width * j + f.width * f.height * k];
}

}  // namespace

TEST(BakeFields, ClearanceAtTheCarriedHeight) {
    const SolidScene room = Room();
    const RoomMask rooms(room);
    const CarryField basin = BakeCarryField(room, rooms, SmallGrid, 0.98f, 1.30f);
    const CarryField bag = BakeCarryField(room, rooms, SmallGrid, 0.50f, 0.80f);
    struct Case {
        const char* what;
        float x, z;
        int basinMm, bagMm;  // 1: any negative value
    } cases[] = {
        {"open floor: the pillar's corner is nearest", 1.0f, 1.0f, 985, 985},
        {"before the window: the glass counts", 3.8f, 1.5f, 200, 200},
        {"the low table is below the basin", 3.2f, 0.5f, 500, 1},
        {"the shut leaf stands in both bands", 0.8f, 2.5f, 200, 200},
        {"outside the rooms", -0.5f, 1.0f, 1, 1},
        {"beyond the window", 4.3f, 1.5f, 1, 1},
        {"inside a wall", -0.1f, 1.0f, 1, 1},
    };
    for (const Case& c : cases) {
        for (const auto& [field, expected] : {std::pair{&basin, c.basinMm}, std::pair{&bag, c.bagMm}}) {
            const std::int16_t v = At(*field, c.x, c.z);
            if (expected == 1)
                EXPECT_LT(v, 0) << c.what;
            else
                EXPECT_EQ(v, expected) << c.what;
        }
    }
}

TEST(BakeFields, CameraDistanceToSurfaces) {
    const SolidScene room = Room();
    const CameraField f = BakeCameraField(room, RoomMask(room), {{-0.5f, -0.1f, -0.5f}, 0.1f, 51, 28, 41, 0.01f});
    struct Case {
        const char* what;
        Vector3 p;
        int steps;
    } cases[] = {
        {"mid-room: the pillar's edge", {1.0f, 1.2f, 1.0f}, 98},
        {"near the floor", {1.0f, 0.3f, 1.0f}, 30},
        {"near the ceiling", {1.0f, 2.4f, 1.0f}, 10},
        {"before the window", {3.8f, 1.5f, 1.5f}, 20},
        {"the leaf is left to the sphere casts", {0.8f, 1.5f, 2.5f}, 50},
        {"inside the wall", {-0.1f, 1.0f, 1.0f}, 0},
        {"outside", {4.4f, 1.0f, 1.5f}, 0},
        {"below the floor", {1.0f, -0.1f, 1.0f}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(At(f, c.p), c.steps) << c.what;
    // Far from everything the distance saturates at 255 steps.
    const CameraField coarse = BakeCameraField(room, RoomMask(room), {{-0.5f, -0.1f, -0.5f}, 0.1f, 51, 28, 41, 0.001f});
    EXPECT_EQ(At(coarse, {1.0f, 1.2f, 1.0f}), 255);
}

TEST(BakeFields, RoomsMustBeClosed) {
    SolidScene open = Room();
    open.shell.erase(open.shell.begin() + 5);  // no sill: the window reaches the floor
    EXPECT_THROW(RoomMask{open}, std::invalid_argument);
    SolidScene buried = Room();
    buried.inside = {2.0f, 1.5f};  // inside the pillar
    EXPECT_THROW(RoomMask{buried}, std::invalid_argument);
}

TEST(BakeRecipes, ArmholeRingsRunFromArmpitToShoulder) {
    for (int sign : {1, -1}) {
        const std::vector<Vector3> ring = ArmholeRing(sign);
        ASSERT_EQ(ring.size(), 48u);
        EXPECT_FLOAT_EQ(ring[0].x, 0.175f * sign);
        EXPECT_NEAR(ring[0].z, 0.34f, 1e-6f);   // column 0: the armpit
        EXPECT_NEAR(ring[24].z, 0.49f, 1e-6f);  // column N/2: the top of the shoulder
        EXPECT_NEAR(ring[12].y, 0.055f * sign, 1e-6f);  // sin(3 pi / 2) = -1: the back on the right arm
        EXPECT_NEAR(ring[36].y, -0.055f * sign, 1e-6f);
    }
}

TEST(BakeRecipes, PalmHollowLevelsRiseAndStayInTheHollow) {
    const PalmHollow h = BakePalmHollow(2);
    // The floor's lowest cell is at along 60, across 4 or 6: 2 + 8 (1/30)^2 mm.
    EXPECT_EQ(h.floor[27 * 34 + 16], 20);
    EXPECT_EQ(h.floor[0], 200);  // the corner cell is capped at the rim, 20 mm
    EXPECT_NEAR(h.store[0], 2.0f, 1e-4f);
    for (int k = 1; k < PalmLevels; ++k) EXPECT_GT(h.store[k], h.store[k - 1]) << k;
    EXPECT_LT(h.store[32], 20.0f);  // 16 mL stays below the rim
    // Each level holds its volume over the stored floor.
    for (int k : {1, 10, 32}) {
        double v = 0;
        for (std::int16_t f : h.floor) v += std::max(h.store[k] - f * 0.1, 0.0) * 4;
        EXPECT_NEAR(v, 500.0 * k, 0.5) << k;
    }
    // Skin where the hand is; none past the fingers or beside the palm.
    EXPECT_EQ(h.top[(0 + 46) + 95 * 60], 22);  // 2 + 8 (5/30)^2 mm
    EXPECT_EQ(h.top[(45 + 46) + 95 * 60], -10);
    EXPECT_EQ(h.top[(0 + 46) + 95 * 155], -10);
}

TEST(BakeRecipes, DuvetRestShapeIsTheFittedFold) {
    struct Case {
        Vector3 p, expected;
    } cases[] = {
        {{0.2f, 0.3f, 0.6f}, {0.2f, 0.3f, 0.6f}},       // below the wrinkled band: unchanged
        {{0.7f, 0.2f, 0.3f}, {0.746f, 0.2f, 0.3f}},     // the hem allowance at the side
        {{-0.7f, 0.2f, 0.3f}, {-0.746f, 0.2f, 0.3f}},
        {{0.7f, 0.2f, 0.7f}, {0.7f, 0.2f, 0.7f}},       // high on the bed: no allowance
    };
    for (const Case& c : cases) {
        const Vector3 f = FreeFold(c.p);
        EXPECT_NEAR(f.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(f.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(f.z, c.expected.z, 1e-6f);
    }
    // On the upper cover the wrinkles move z only.
    const Vector3 p{0.1f, 1.0f, 0.8f};
    const float x = p.x, y = p.y;
    const float e = y + 0.031f * std::sin(14 * x) + x * (0.36f - 0.49f * std::sin(6 * y));
    const float dz = 0.009f * std::sin(39 * e) + 0.005f * std::cos(12 * x + 68 * e) + 0.003f * std::sin(53 * x - 6 * y) +
                     0.002f * std::sin(84 * e - 12 * x);
    EXPECT_NEAR(FreeFold(p).z, 0.8f + dz, 1e-6f);

    const QuiltMap m = BakeQuiltMap({{0.7f, 0.2f, 0.3f}, p});
    EXPECT_EQ(m.vertexCount, 2);
    EXPECT_EQ(m.index, (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(m.rest[0], FreeFold({0.7f, 0.2f, 0.3f}));
    EXPECT_EQ(m.frames.size(), 3u);
    EXPECT_EQ(ReadQuiltMap(WriteQuiltMap(m), std::vector<Vector3>{FreeFold({0.7f, 0.2f, 0.3f}), FreeFold(p)}).frames.size(), 3u);
}

TEST(BakeRecipes, BeadsSpreadOverTheSkinInWristSpace) {
    // A 20 x 20 sheet of skin vertices at z -0.30 .. -0.11 in forearm space, and a cuff vertex.
    HandSource hand;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            hand.positions.push_back({0.005f * i - 0.05f, -0.02f, -0.30f + 0.01f * j});
            hand.normals.push_back({0, -1, 0});
            hand.skinVertices.push_back(static_cast<std::uint32_t>(hand.positions.size() - 1));
        }
    hand.positions.push_back({0, 0, -0.1f});  // not skin
    hand.normals.push_back({0, 1, 0});
    hand.skinVertices.push_back(0);  // repeated indices count once
    HandSource::Shape lift{"Grip", std::vector<Vector3>(hand.positions.size(), {0, 0.01f, 0}), {}};
    hand.shapes = {lift};
    const BeadHand beads = SampleBeads(hand);
    ASSERT_EQ(beads.centres.size(), 228u);
    std::set<std::tuple<float, float, float>> distinct;
    for (const Vector4& c : beads.centres) {
        distinct.insert({c.x, c.y, c.z});
        EXPECT_GE(c.z, -0.30f + 0.245f - 1e-6f);  // moved by the wrist's 0.245 m
        EXPECT_LE(c.z, -0.11f + 0.245f + 1e-6f);
        EXPECT_FLOAT_EQ(c.w, 0.0016f);
    }
    EXPECT_EQ(distinct.size(), 228u);
    EXPECT_EQ(beads.normals[0].y, -1.0f);
    ASSERT_EQ(beads.poses.size(), 1u);
    EXPECT_EQ(beads.poses[0].motion[5].y, 0.01f);
    EXPECT_EQ(beads.poses[0].angle[5], Vector3{});  // the shape has no normal changes

    hand.skinVertices.resize(100);
    EXPECT_THROW(SampleBeads(hand), std::invalid_argument);  // too few skin vertices
}

TEST(BakeRecipes, GarmentMeshesFitTheStudyPicture) {
    const auto garments = BuildGarments();
    // Half the picture height each garment kind is shown at: socks, legs, tops.
    const float field[GarmentCount] = {0.447f, 1.103f, 0.892f, 0.892f, 1.103f, 0.447f};
    for (int g = 0; g < GarmentCount; ++g) {
        const GarmentMesh& m = garments[g];
        ASSERT_FALSE(m.indices.empty());
        EXPECT_EQ(m.indices.size() % 3, 0u);
        bool right = false, left = false;
        for (const GarmentVertex& v : m.vertices) {
            EXPECT_LE(std::fabs(v.position.y), field[g] / 2) << g;
            EXPECT_LE(std::fabs(v.position.x), 0.6f * field[g]) << g;
            EXPECT_NEAR(v.normal.Magnitude(), 1.0f, 1e-4f);
            right |= v.color.r == 255;
            left |= v.color.r == 0;
        }
        EXPECT_TRUE(right && left) << g;
        // Front faces: cross(b - a, c - a) along the vertices' normals.
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            const GarmentVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                                &c = m.vertices[m.indices[i + 2]];
            const Vector3 face = Vector3::Cross(b.position - a.position, c.position - a.position);
            if (face.SqrMagnitude() > 1e-14f) {
                EXPECT_GE(Vector3::Dot(face, a.normal + b.normal + c.normal), 0);
            }
        }
    }
}

TEST(BakeRecipes, StrideRhythmSwingsTheArmsInOppositePhase) {
    const StrideTable t = StrideRhythm();
    ASSERT_TRUE(devezer::WalkingAvatar::ReadRhythm(WriteStride(t)).has_value());
    for (int i = 0; i < StrideRows; ++i) {
        EXPECT_NEAR(t[i * 8 + 4], -t[i * 8 + 5], 1e-5f);
        EXPECT_NEAR(t[i * 8 + 6], -t[i * 8 + 7], 1e-5f);
    }
    EXPECT_NEAR(t[4], 3.5f, 1e-5f);            // the right arm leads at the cycle's start
    EXPECT_NEAR(t[48 * 8 + 2], t[2], 1e-5f);   // the pitch repeats each step
}
