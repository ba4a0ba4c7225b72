// The apartment camera field: its reader's errors on bad and hostile files, distances at the
// grid's edges, and sphere tracing through free space and out of the grid.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "character/CameraRoom.h"
#include "platform/core/Errors.h"
#include "platform/io/BinaryReader.h"
#include "platform/io/Deflate.h"

namespace devezer {
namespace {

using platform::Vector3;

struct Field {
    std::int32_t width = 0, height = 0, depth = 0;
    Vector3 corner{};
    float cell = 1, unit = 0.01f;
    std::vector<std::uint8_t> steps;
};

std::vector<std::uint8_t> Bytes(const Field& f) {
    platform::BinaryWriter w;
    w.WriteI32(f.width);
    w.WriteI32(f.height);
    w.WriteI32(f.depth);
    for (float v : {f.corner.x, f.corner.y, f.corner.z, f.cell, f.unit}) w.WriteF32(v);
    w.WriteBytes(platform::DeflateRaw(f.steps));
    return w.Take();
}

// A field of n x n x n nodes from the origin, 0.1 m apart, whose distance at node (i, j, k) is
// distance(i, j, k) steps of 0.01 m.
Field Cube(int n, const std::function<int(int, int, int)>& distance) {
    Field f{n, n, n, {}, 0.1f, 0.01f, {}};
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) f.steps.push_back(static_cast<std::uint8_t>(distance(i, j, k)));
    return f;
}

std::vector<std::uint8_t> Fixture(const char* name) {
    std::ifstream in(std::filesystem::path(DEVEZER_SOURCE_DIR) / "tests/character/fixtures" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string Failure(const std::vector<std::uint8_t>& bytes) {
    try {
        CameraRoom room(bytes, "Interiors/Lens");
    } catch (const platform::InvalidDataError& e) {
        return e.what();
    }
    return "";
}

TEST(CameraRoom, RefusesBadAndHostileFilesNamingThem) {
    const Field good = Cube(3, [](int, int, int) { return 10; });
    auto with = [&](const std::function<void(Field&)>& change) {
        Field f = good;
        change(f);
        return Bytes(f);
    };
    std::vector<std::uint8_t> cut = Bytes(good), header = Bytes(good);
    cut.resize(cut.size() - 3);
    header.resize(31);
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"a header cut short", header, "Incomplete apartment camera field"},
        {"a stream cut short", cut, "Incomplete apartment camera field"},
        {"one node more than the stream holds", with([](Field& f) { f.depth = 4; }), "Incomplete apartment camera field"},
        {"a negative width", with([](Field& f) { f.width = -1; }), "Invalid apartment camera field size"},
        {"sizes whose product passes 2^64", Fixture("camera-product-overflow"), "Invalid apartment camera field size"},
        {"1024 nodes each way before any data", Fixture("camera-1024-cube"), "Invalid apartment camera field size"},
        {"a zero cell", with([](Field& f) { f.cell = 0; }), "Invalid apartment camera field scale"},
        {"a cell so small its reciprocal is infinite", with([](Field& f) { f.cell = 1e-39f; }),
         "Invalid apartment camera field scale"},
        {"an infinite unit", with([](Field& f) { f.unit = inf; }), "Invalid apartment camera field scale"},
        {"a negative unit", with([](Field& f) { f.unit = -0.01f; }), "Invalid apartment camera field scale"},
        {"a corner that is not a number", with([nan](Field& f) { f.corner.y = nan; }), "Invalid apartment camera field scale"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Failure(c.bytes), std::string("Interiors/Lens: ") + c.message) << c.what;
    EXPECT_EQ(Failure(Bytes(good)), "");
    // Bytes after the distances are ignored, and an empty grid reads (everything is outside).
    std::vector<std::uint8_t> longer = Bytes(good);
    longer.insert(longer.end(), {1, 2, 3});
    EXPECT_EQ(Failure(longer), "");
    EXPECT_EQ(CameraRoom(Bytes({0, 5, 5, {}, 1, 0.01f, {}})).Distance({0, 0, 0}), 0);
    EXPECT_EQ(Failure({}), "Interiors/Lens: Incomplete apartment camera field");
}

TEST(CameraRoom, DistanceIsTrilinearAndZeroOnTheLastPlanes) {
    // Distances grow along x by 10 steps a node and along z by 1.
    const CameraRoom room(Bytes(Cube(3, [](int i, int, int k) { return 10 * i + k; })));
    EXPECT_FLOAT_EQ(room.Distance({0.05f, 0.05f, 0.05f}), 0.01f * (5 + 0.5f));
    EXPECT_FLOAT_EQ(room.Distance({0.15f, 0.1f, 0.1f}), 0.01f * (15 + 1));
    for (const Vector3& outside : {Vector3{0.2f, 0.05f, 0.05f}, Vector3{0.05f, 0.2f, 0.05f}, Vector3{0.05f, 0.05f, 0.2f},
                                   Vector3{-0.001f, 0.05f, 0.05f},
                                   Vector3{std::numeric_limits<float>::infinity(), 0.05f, 0.05f},
                                   Vector3{std::nanf(""), 0.05f, 0.05f}})
        EXPECT_EQ(room.Distance(outside), 0) << outside.x << " " << outside.y << " " << outside.z;
}

TEST(CameraRoom, TracesStopAtSurfacesTheGridsEdgeAndAfter48Steps) {
    // Open space everywhere but a wall at x = 1 m (nodes 0..20, 0.1 m apart): the distance falls
    // linearly toward it.
    const Field f = [] {
        Field g{21, 5, 5, {0, -0.2f, -0.2f}, 0.1f, 0.01f, {}};
        for (int k = 0; k < 5; ++k)
            for (int j = 0; j < 5; ++j)
                for (int i = 0; i < 21; ++i) g.steps.push_back(static_cast<std::uint8_t>(std::max(0, 10 * (10 - i))));
        return g;
    }();
    const CameraRoom room(Bytes(f));
    // Toward the wall a sphere of 0.1 m stops a little short of 0.9 m; every step takes 91% of
    // the room left, so it comes within 2 mm of the sphere touching.
    const float toWall = room.Trace({0, 0, 0}, {1, 0, 0}, 5, 0.1f);
    EXPECT_GT(toWall, 0.89f);
    EXPECT_LE(toWall, 0.9f);
    EXPECT_FLOAT_EQ(room.Trace({0, 0, 0}, {1, 0, 0}, 0.3f, 0.1f), 0.3f) << "the length, when free";
    // Inside the wall, or from outside the grid, the trace does not move.
    EXPECT_FLOAT_EQ(room.Trace({1.5f, 0, 0}, {-1, 0, 0}, 1, 0.05f), 0.01f);
    EXPECT_FLOAT_EQ(room.Trace({-3, 0, 0}, {1, 0, 0}, 5, 0.05f), 0.01f);
    // Across the grid along z (0.4 m to its edge, 0.7 m from the wall) the first step lands
    // outside, where the distance is 0: the trace ends there.
    EXPECT_NEAR(room.Trace({0.3f, 0, -0.2f}, {0, 0, 1}, 5, 0), 0.91f * 0.7f, 1e-4f);

    // With keep just below the free distance every step is tiny: 48 of them end the trace short
    // of its length, at the distance covered.
    const CameraRoom open(Bytes(Cube(5, [](int, int, int) { return 200; })));
    const float s = open.Trace({0.1f, 0.1f, 0.1f}, {1, 0, 0}, 0.2f, 1.997f);
    EXPECT_GT(s, 0.01f);
    EXPECT_LT(s, 0.2f);
    float walked = 0;
    for (int i = 0; i < 48; ++i) walked += 0.91f * (open.Distance({0.1f + walked, 0.1f, 0.1f}) - 1.997f);
    EXPECT_NEAR(s, walked, 1e-5f);
}

TEST(CameraRoom, LoadNamesAMissingResource) {
    try {
        CameraRoom::Load("Interiors/NoSuchLens");
        ADD_FAILURE() << "read a missing field";
    } catch (const platform::InvalidDataError& e) {
        EXPECT_STREQ(e.what(), "Missing Interiors/NoSuchLens");
    }
}

}  // namespace
}  // namespace devezer
