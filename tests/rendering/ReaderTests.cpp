// The readers of the room light's baked files and of the outdoor terraces: each refuses bad
// sizes, indices and values with its message before allocating, and reads good files whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/io/BinaryReader.h"
#include "platform/io/Deflate.h"
#include "rendering/Hillside.h"
#include "rendering/RoomData.h"
#include "tests/PeakMemory.h"
#include "tests/Reproducer.h"
#include "tests/rendering/RenderingFixture.h"
#include "tools/bake/Writers.h"

namespace devezer::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string Failure(const std::function<void()>& read) {
    try {
        read();
    } catch (const platform::InvalidDataError& e) {
        return e.what();
    }
    return "";
}

// A volume header with these sizes, corner and cell, then the deflated texels given.
Bytes Header(std::int32_t w, std::int32_t h, std::int32_t d, float corner, float cell, const Bytes& texels = {}) {
    platform::BinaryWriter out;
    for (std::int32_t n : {w, h, d}) out.WriteI32(n);
    for (int i = 0; i < 3; ++i) out.WriteF32(corner);
    out.WriteF32(cell);
    out.WriteBytes(platform::DeflateRaw(texels));
    return out.Take();
}

TEST(RoomVolumeReader, RefusesBadSizesAndGridsAndShortStreams) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Bytes eight(8 * 4, 7);
    std::ifstream hostile(std::string(DEVEZER_SOURCE_DIR) + "/tests/rendering/fixtures/min-light-product-overflow",
                          std::ios::binary);
    const Bytes overflow((std::istreambuf_iterator<char>(hostile)), std::istreambuf_iterator<char>());
    ASSERT_EQ(overflow.size(), 28u);
    struct Case {
        const char* what;
        Bytes file;
        std::string message;
    } cases[] = {
        {"a cut header", Bytes(20, 0), "Incomplete room bake Spread"},
        {"a negative size", Header(-1, 2, 2, 0, 0.25f), "Invalid room bake size Spread"},
        {"a size past the limit", Header(1025, 1, 1, 0, 0.25f), "Invalid room bake size Spread"},
        {"a product past the limit", overflow, "Invalid room bake size Spread"},
        {"a corner not a number", Header(2, 2, 2, nan, 0.25f, eight), "Invalid room bake grid Spread"},
        {"a zero cell", Header(2, 2, 2, 0, 0, eight), "Invalid room bake grid Spread"},
        {"a stream a byte short", Header(2, 2, 2, 0, 0.25f, Bytes(31, 7)), "Incomplete room bake Spread"},
    };
    for (const Case& c : cases) EXPECT_EQ(Failure([&] { ReadRoomVolume(c.file, "Spread"); }), c.message) << c.what;
    // A longer stream is read up to the grid; an empty grid reads nothing.
    Bytes longer(40, 7);
    EXPECT_EQ(ReadRoomVolume(Header(2, 2, 2, 0, 0.25f, longer), "Spread").rgba, eight);
    EXPECT_TRUE(ReadRoomVolume(Header(0, 5, 5, 0, 0.25f), "Spread").rgba.empty());
}

bake::BoardMeshData Board(int vertices, std::vector<std::uint16_t> indices) {
    bake::BoardMeshData m;
    for (int i = 0; i < vertices; ++i) m.vertices.push_back({{float(i), 0, 0}, {0, 1, 0}, {}, {}, {}, {}});
    m.indices = std::move(indices);
    return m;
}

TEST(BoardMeshReader, ChecksItsCountsLengthIndicesAndPositions) {
    bake::BoardMeshData nan = Board(3, {0, 1, 2});
    nan.vertices[1].position.y = std::numeric_limits<float>::infinity();
    Bytes cut = bake::WriteBoardMesh(Board(3, {0, 1, 2}));
    cut.pop_back();
    const std::pair<const char*, Bytes> broken[] = {
        {"negative vertices", bake::WriteBoardMesh(Board(3, {0, 1, 2}), -3)},
        {"too many vertices", bake::WriteBoardMesh(Board(3, {0, 1, 2}), 65537)},
        {"indices not in threes", bake::WriteBoardMesh(Board(3, {0, 1}))},
        {"a file shorter than its counts", cut},
        {"an index past the vertices", bake::WriteBoardMesh(Board(3, {0, 1, 3}))},
        {"a position not finite", bake::WriteBoardMesh(nan)},
        {"no header", Bytes(5, 0)},
    };
    for (const auto& [what, file] : broken)
        EXPECT_EQ(Failure([&bytes = file] { ReadBoardMesh(bytes, "OakFloor"); }), "Invalid board mesh OakFloor") << what;
    const Bytes good = bake::WriteBoardMesh(Board(4, {0, 1, 2, 2, 1, 3}));
    const BoardMesh m = ReadBoardMesh(good, "OakFloor");
    EXPECT_EQ(m.vertexCount, 4);
    EXPECT_EQ(m.indices, (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(m.vertices.size(), 4 * BoardVertexBytes);
}

bake::HillsideSection Section(const std::string& name, int vertices, std::vector<std::int32_t> indices) {
    bake::HillsideSection s;
    s.name = name;
    for (int i = 0; i < vertices; ++i) s.vertices.push_back({{float(i), 0, float(i % 2)}, {0, 127, 0, 0}, {}, {}, {}});
    s.indices = std::move(indices);
    return s;
}

class HillsideTest : public RenderingFixture {
protected:
    std::string Read(const Bytes& pack) {
        platform::SceneObject* o = scene->CreateObject("Stone terraces");
        Hillside* h = o->AddComponent<Hillside>();
        return Failure([&] { h->Read(pack, platform::Shader::Find("Interiors/Terrace")); });
    }
};

TEST_F(HillsideTest, PackErrorsNameTheirSection) {
    const bake::HillsideSection good = Section("Ridge", 3, {0, 1, 2});
    bake::HillsideSection hundred = Section("Ridge", 3, std::vector<std::int32_t>(100, 0));
    bake::HillsideSection tooMany = good;
    tooMany.indexCount = 900003;
    bake::HillsideSection shortVertices = good;
    shortVertices.vertexCount = 4;  // announces a vertex more than it holds
    const std::pair<Bytes, std::string> cases[] = {
        {bake::WriteHillside({good}, 2), "Unknown street format."},
        {bake::WriteHillside({good}, 1, 0), "Invalid street count."},
        {bake::WriteHillside({good}, 1, 49), "Invalid street count."},
        {bake::WriteHillside({hundred}), "Invalid geometry in Ridge"},
        {bake::WriteHillside({tooMany}), "Invalid geometry in Ridge"},
        {bake::WriteHillside({Section("Ridge", 3, {0, 1, 3})}), "Invalid geometry in Ridge"},
        {bake::WriteHillside({shortVertices}), "Unexpected end of data"},
    };
    for (const auto& [pack, message] : cases) EXPECT_EQ(Read(pack), message);
    EXPECT_EQ(Read(bake::WriteHillside({good, Section("Terrace wall", 4, {0, 1, 2, 2, 1, 3})})), "");
}

// 489 KB of deflated zeros after a header of one section: refused by that section's counts from
// the first bytes inflated, instead of after all 480 MB of them were.
TEST_F(HillsideTest, APackIsInflatedOnlyAsFarAsItsCountsAllow) {
    const Bytes zeros = Reproducer("hillside/zeros-inflating-to-480MB");
    ASSERT_FALSE(zeros.empty());
    const long before = PeakKilobytes();
    EXPECT_EQ(Read(zeros), "Invalid geometry in ");
    EXPECT_LT(PeakKilobytes() - before, 32 * 1024) << "the process's peak grew by more than 32 MiB";
}

TEST_F(HillsideTest, ABrokenPackLeavesNoTerracesAndIsWarnedAbout) {
    Put("Interiors/Hillside", bake::WriteHillside({Section("Ridge", 3, {0, 1, 5})}));
    platform::SceneObject* root = scene->CreateObject("Devezer interiors");
    EXPECT_FALSE(Hillside::Create(root->GetTransform()));
    scene->EndFrame();
    EXPECT_EQ(scene->Find("Stone terraces"), nullptr);
    const auto entries = platform::Log::Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().message, "Outdoor detail could not be loaded. Interiors/Hillside: Invalid geometry in Ridge");

    Put("Interiors/Hillside", bake::WriteHillside({Section("Ridge", 3, {0, 1, 2})}));
    EXPECT_TRUE(Hillside::Create(root->GetTransform()));
    EXPECT_NE(scene->Find("Stone terraces/Ridge"), nullptr);
}

}  // namespace
}  // namespace devezer::testing
