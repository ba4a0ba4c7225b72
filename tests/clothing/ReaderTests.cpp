// The readers of the garment study meshes, the lacing book and the lace hand tracks: good files
// read back, and files that once broke them fail with the file's name before anything large is
// made.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "clothing/GarmentMeshes.h"
#include "clothing/LaceBooks.h"
#include "platform/core/Errors.h"

namespace devezer {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

const fs::path fuzz = fs::path(DEVEZER_SOURCE_DIR) / "tests/fuzz";

TEST(LaceBooks, ReadTheirLayouts) {
    const LacingBook book = ReadLacingBook(Read(fuzz / "seeds/lacing-book/book.bytes"));
    EXPECT_EQ(book.pointsPerLace, 10);
    ASSERT_EQ(book.frames.size(), 2u);
    EXPECT_NEAR(book.loose[3].x, 0.003f, 1e-6f);
    EXPECT_NEAR(book.loose[3].y, 0, 1e-6f) << "stored 0.075 m up";
    EXPECT_NEAR(book.frames[1].normal[0].y, 1, 1e-6f) << "normalised";
    EXPECT_EQ(book.heel.size(), 49u);

    const HandTracks tracks = ReadHandTracks(Read(fuzz / "seeds/hand-tracks/tracks.bytes"));
    EXPECT_EQ(tracks.knot.first, 10);
    EXPECT_EQ(tracks.bow.first, 32);
    ASSERT_EQ(tracks.bow.entries.size(), 4u);
    EXPECT_FLOAT_EQ(tracks.bow.entries[3].squeeze, 0.5f);
}

TEST(ClothingReaders, BrokenFilesFailWithTheirName) {
    struct Case {
        const char* folder;
        const char* name;
        std::function<void(std::span<const std::uint8_t>)> read;
        const char* why;
    };
    const Case cases[] = {
        {"garments", "Study/Garments", [](auto b) { ReadGarmentMeshes(b); }, ""},
        {"lacing-book", "Character/Lacing", [](auto b) { ReadLacingBook(b); }, ""},
        {"hand-tracks", "Character/Exchange", [](auto b) { ReadHandTracks(b); }, ""},
    };
    int files = 0;
    for (const Case& c : cases)
        for (const auto& entry : fs::directory_iterator(fuzz / "reproducers" / c.folder)) {
            SCOPED_TRACE(entry.path().filename().string());
            ++files;
            try {
                c.read(Read(entry.path()));
                ADD_FAILURE() << "read";
            } catch (const platform::InvalidDataError& e) {
                const std::string what = e.what();
                EXPECT_EQ(what.rfind(std::string(c.name) + ": ", 0), 0u) << what;
                EXPECT_NE(what.find(c.why), std::string::npos) << what;
            }
        }
    EXPECT_EQ(files, 7);
}

TEST(ClothingReaders, GarmentFaults) {
    // One garment of three vertices and a triangle, the rest empty.
    auto file = [](std::int32_t vertices, std::int32_t indices, std::uint16_t index, float x) {
        std::vector<std::uint8_t> b = {'W', 'O', 'O', 'L'};
        auto i32 = [&](std::int32_t v) {
            for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k)));
        };
        i32(vertices);
        i32(indices);
        for (int v = 0; v < 3; ++v) {
            std::vector<std::uint8_t> vertex(GarmentVertexBytes, 0);
            std::memcpy(vertex.data(), &x, 4);
            b.insert(b.end(), vertex.begin(), vertex.end());
        }
        for (std::uint16_t i : {std::uint16_t{0}, std::uint16_t{1}, index}) {
            b.push_back(static_cast<std::uint8_t>(i));
            b.push_back(static_cast<std::uint8_t>(i >> 8));
        }
        for (int g = 1; g < GarmentCount; ++g) {
            i32(0);
            i32(0);
        }
        return b;
    };
    EXPECT_EQ(ReadGarmentMeshes(file(3, 3, 2, 0.5f))[0].indices.size(), 3u);
    const std::pair<std::vector<std::uint8_t>, const char*> faults[] = {
        {file(3, 3, 3, 0.5f), "Study/Garments: garment 0 has an index past its vertices"},
        {file(3, 3, 2, std::nanf("")), "Study/Garments: garment 0 has a value that is not a finite number"},
        {file(3, 2, 2, 0.5f), "Study/Garments: garment 0 has an index list that is not whole triangles"},
        {file(-3, 3, 2, 0.5f), "Study/Garments: garment 0 has a negative count"},
        {file(0x7FFFFFFF, 3, 2, 0.5f), "Study/Garments: garment 0 is cut short"},
        {{'W', 'O', 'O', 'X'}, "Missing garment study meshes."},
    };
    for (const auto& [bytes, message] : faults) {
        try {
            ReadGarmentMeshes(bytes);
            ADD_FAILURE() << message;
        } catch (const platform::InvalidDataError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

}  // namespace
}  // namespace devezer
