// The carry clearance field: its reader's errors on bad and hostile files, sampling at the grid's
// edges, and the limits it puts on a walk and a turn.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "character/CarryRoom.h"
#include "platform/core/Errors.h"
#include "platform/core/Scene.h"
#include "platform/io/BinaryReader.h"
#include "platform/io/Deflate.h"
#include "platform/physics/CharacterController.h"

namespace devezer {
namespace {

using platform::Vector3;

struct Field {
    std::uint32_t magic = platform::FourCC("BAS1");
    std::int32_t width = 0, height = 0;
    float left = 0, bottom = 0, cell = 0.02f;
    std::vector<std::int16_t> mm;
};

std::vector<std::uint8_t> Bytes(const Field& f) {
    platform::BinaryWriter w;
    w.WriteU32(f.magic);
    w.WriteI32(f.width);
    w.WriteI32(f.height);
    w.WriteF32(f.left);
    w.WriteF32(f.bottom);
    w.WriteF32(f.cell);
    platform::BinaryWriter values;
    for (std::int16_t v : f.mm) values.WriteI16(v);
    w.WriteBytes(platform::DeflateRaw(values.Bytes()));
    return w.Take();
}

// A field of w x h nodes from (0, 0), 0.1 m apart, with clearance(i, j) in millimetres.
Field Grid(int w, int h, const std::function<int(int, int)>& clearance) {
    Field f;
    f.width = w;
    f.height = h;
    f.cell = 0.1f;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) f.mm.push_back(static_cast<std::int16_t>(clearance(i, j)));
    return f;
}

std::vector<std::uint8_t> Fixture(const char* name) {
    std::ifstream in(std::filesystem::path(DEVEZER_SOURCE_DIR) / "tests/character/fixtures" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(CarryRoom, BadFilesFailNamingTheFile) {
    Field longer = Grid(3, 3, [](int, int) { return 100; });
    longer.mm.pop_back();  // the values stop one short
    const std::vector<std::uint8_t> whole = Bytes(Grid(2, 2, [](int, int) { return 1; }));
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    auto with = [](auto change) {
        Field f = Grid(2, 2, [](int, int) { return 5; });
        change(f);
        return Bytes(f);
    };
    const Case cases[] = {
        {"wrong magic", with([](Field& f) { f.magic = platform::FourCC("BAS2"); }), "Expected BAS1"},
        {"nothing at all", {}, "Expected BAS1"},
        {"a cut header", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 10),
         "Incomplete basin clearance field"},
        {"negative width", with([](Field& f) { f.width = -2; }), "Invalid basin clearance field size"},
        {"2^31 - 1 squared nodes", Fixture("carry-2pow31-nodes"), "Invalid basin clearance field size"},
        {"4 GiB of nodes and no data", Fixture("carry-46341x46341-nodes"), "Invalid basin clearance field size"},
        {"a cell of 0", with([](Field& f) { f.cell = 0; }), "Invalid basin clearance field cell"},
        {"a cell of NaN", with([](Field& f) { f.cell = NAN; }), "Invalid basin clearance field cell"},
        {"a negative cell", with([](Field& f) { f.cell = -0.1f; }), "Invalid basin clearance field cell"},
        {"a cell too small to invert", with([](Field& f) { f.cell = 1e-45f; }), "Invalid basin clearance field cell"},
        {"a stream one value short", Bytes(longer), "Incomplete basin clearance field"},
        {"more values announced than a stream can hold",
         with([](Field& f) { f.width = 4000, f.height = 4000; }), "Incomplete basin clearance field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            CarryRoom room(c.bytes, false, "Interiors/BasinWalk");
            ADD_FAILURE() << "read";
        } catch (const platform::InvalidDataError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Interiors/BasinWalk: ") + c.message);
        }
    }
    // The reader stops at the values it needs: anything after them is left alone.
    std::vector<std::uint8_t> extra = Bytes(Grid(2, 2, [](int, int) { return 7; }));
    extra.insert(extra.end(), {1, 2, 3});
    EXPECT_EQ(CarryRoom(extra, false).Free(), (std::vector<std::int16_t>{7, 7, 7, 7}));
}

TEST(CarryRoom, SamplesWithinTheGridsInterior) {
    const CarryRoom room(Bytes(Grid(3, 3, [](int i, int j) { return 10 * i + 100 * j; })), false);
    EXPECT_FLOAT_EQ(room.Sample({0, 0, 0}), 0);
    EXPECT_FLOAT_EQ(room.Sample({0.05f, 0, 0.05f}), 0.055f);  // (0 + 10 + 100 + 110) / 4 mm
    EXPECT_FLOAT_EQ(room.Sample({0.19f, 0, 0.1f}), 0.119f);
    // The last row and column belong to no cell; nor do points off the grid or not finite.
    for (Vector3 p : {Vector3{0.2f, 0, 0.05f}, Vector3{0.05f, 0, 0.2f}, Vector3{-0.01f, 0, 0}, Vector3{NAN, 0, 0},
                      Vector3{INFINITY, 0, 0}, Vector3{0, 0, -INFINITY}})
        EXPECT_EQ(room.Sample(p), -0.26f) << p.x << ", " << p.z;
    // An empty grid reads, and every sample is outside.
    const CarryRoom empty(Bytes(Grid(0, 5, [](int, int) { return 0; })), true);
    EXPECT_EQ(empty.Sample({0, 0, 0}), -0.26f);
}

// A field with a wall along x = 1: the clearance is the distance to it, in millimetres.
CarryRoom Walled(bool atSide) {
    return CarryRoom(Bytes(Grid(40, 40, [](int i, int) { return (10 - i) * 100; })), atSide);
}

TEST(CarryRoom, ApproachSlowsTheLoadBeforeAWallAndNeverIntoIt) {
    const CarryRoom basin = Walled(false);
    const Vector3 facing{1, 0, 0};
    // Far from the wall the velocity is left alone.
    EXPECT_EQ(basin.Approach({0.1f, 0, 1}, facing, {1.3f, 0, 0}, 1.0f / 72), (Vector3{1.3f, 0, 0}));
    // Near it the approach slows; walking away is never slowed, even in touch.
    const Vector3 near{1 - 0.379f - 0.05f, 0, 1};
    EXPECT_LT(basin.Approach(near, facing, {1.3f, 0, 0}, 1.0f / 72).x, 1.3f);
    const Vector3 touching{1 - 0.379f, 0, 1};
    EXPECT_EQ(basin.Approach(touching, facing, {-1, 0, 0}, 1.0f / 72), (Vector3{-1, 0, 0}));
    // Walked up to it step by step, the rim stops short of it.
    Vector3 p{0.2f, 0, 1};
    for (int i = 0; i < 72 * 3; ++i) p += basin.Approach(p, facing, {1.3f, 0, 0}, 1.0f / 72) * (1.0f / 72);
    EXPECT_GE(basin.Gap(p, facing), 0.0055f);
    EXPECT_LT(basin.Gap(p, facing), 0.012f);
}

TEST(CarryRoom, PivotKeepsTheBagOffTheWall) {
    const CarryRoom bag = Walled(true);
    platform::Scene scene;
    platform::SceneObject* player = scene.CreateObject("Player");
    auto* body = player->AddComponent<platform::CharacterController>();
    // Facing -z the bag hangs toward +x, 0.431 m to his left. Turning from there swings its
    // front end toward the wall at x = 1: with room to spare the turn is allowed in full.
    player->GetTransform().SetPosition({0.3f, 0, 2});
    EXPECT_EQ(bag.Pivot(*body, 180, -30, 1.0f / 60), -30);
    // 5 mm from the wall the same turn is cut to a share, in 1/512 steps, that keeps the room;
    // he may first be moved aside, away from the wall.
    player->GetTransform().SetPosition({1 - 0.431f - 0.077f - 0.005f, 0, 2});
    const float limit = bag.Gap(player->GetTransform().Position(), CarryRoom::Axis(180));
    ASSERT_LT(limit, 0.009f);
    const float turn = bag.Pivot(*body, 180, -30, 1.0f / 60);
    EXPECT_GT(turn, -30);
    EXPECT_LE(turn, 0);
    EXPECT_NEAR(turn * 512 / 30, std::round(turn * 512 / 30), 1e-3f);
    const Vector3 p = player->GetTransform().Position();
    EXPECT_LE(p.x, 1 - 0.431f - 0.077f - 0.005f + 1e-5f) << "moved aside, not toward the wall";
    EXPECT_GE(bag.Gap(p, CarryRoom::Axis(180 + turn)), limit - 0.0002f);
    scene.Clear();
}

}  // namespace
}  // namespace devezer
