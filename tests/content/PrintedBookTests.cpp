// The prayer book on the desk: its printed line table, the book made on the scene's pages or
// not made at all, following the recited word, the page turns and the leaf's shape.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "content/OpenSiddur.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/io/Png.h"
#include "platform/io/Resources.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "tests/TempFolder.h"
#include "tools/bake/Writers.h"

namespace devezer {
namespace {

using platform::Vector2;
using platform::Vector3;
using platform::Vector4;

bake::PrintedLineRecord Line(std::string key, int spread, float side, float v, std::vector<Vector2> words) {
    return {std::move(key), spread, Vector4{v - 0.02f, side, v, v + 0.02f}, std::move(words)};
}

// "sight" in two lines on the right page of spread 0, "glory" on spread 1, "steps" between them.
std::vector<bake::PrintedLineRecord> Lines() {
    return {Line("sight", 0, 1, 0.9f, {{0.9f, 0.95f}, {0.8f, 0.88f}, {0.7f, 0.78f}}),
            Line("steps", 0, 0, 0.5f, {{0.3f, 0.4f}}),
            Line("sight", 0, 0, 0.86f, {{0.4f, 0.45f}, {0.3f, 0.38f}}),
            Line("glory", 1, 1, 0.9f, {{0.6f, 0.7f}})};
}

TEST(PrintedLines, LinesGatherByPassageInFileOrder) {
    const PrintedLines lines = ReadPrintedLines(bake::WritePrintedLines(Lines()));
    ASSERT_EQ(lines.at("sight").size(), 2u);
    EXPECT_EQ(lines.at("sight")[0].words.size(), 3u);
    EXPECT_EQ(lines.at("sight")[1].mark.y, 0);
    EXPECT_EQ(lines.at("glory")[0].spread, 1);
    // Bytes after the last line are ignored.
    auto longer = bake::WritePrintedLines(Lines());
    longer.push_back(7);
    EXPECT_EQ(ReadPrintedLines(longer).size(), 3u);
}

TEST(PrintedLines, BrokenTablesFail) {
    const auto bytes = bake::WritePrintedLines(Lines());
    const auto cut = std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 3);
    EXPECT_THROW(ReadPrintedLines(cut), platform::EndOfDataError);
    // Cut inside its first line: the table is short, not its count wrong.
    const auto head = std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 30);
    try {
        ReadPrintedLines(head);
        ADD_FAILURE();
    } catch (const platform::EndOfDataError& e) {
        EXPECT_STREQ(e.what(), "The table ends before its 4 lines");
    }
    // One line whose key runs past the end.
    std::vector<std::uint8_t> inKey = {1, 0, 0, 0, 100};
    inKey.resize(40, 'a');
    EXPECT_THROW(ReadPrintedLines(inKey), platform::EndOfDataError);
    auto negative = bytes;
    negative[3] = 0x80;  // a negative count
    EXPECT_THROW(ReadPrintedLines(negative), platform::InvalidDataError);
    // A count of words that the bytes left cannot hold fails before anything is made of it.
    std::vector<bake::PrintedLineRecord> one = {Line("sight", 0, 1, 0.9f, {})};
    auto many = bake::WritePrintedLines(one);
    many[many.size() - 1] = 0x7f;
    try {
        ReadPrintedLines(many);
        ADD_FAILURE();
    } catch (const platform::EndOfDataError& e) {
        EXPECT_STREQ(e.what(), "The line sight ends before its 2130706432 words");
    }
}

// The book's resources in a folder of their own beside the game's shaders, and a scene with the
// desk's page mesh.
class Desk : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Resources::SetRoots({DEVEZER_ASSETS_DIR, folder.Path()});
        std::filesystem::create_directories(folder / "Study");
        Write("Study/PrintedLines", bake::WritePrintedLines(Lines()));
        for (int i = 0; i < 3; ++i) {
            platform::Image spread{4, 2,
                                   std::vector<std::uint8_t>(4 * 2 * 4, static_cast<std::uint8_t>(60 * i))};
            Write("Study/Reading" + std::to_string(i) + ".png", platform::EncodePng(spread));
        }
        pages = scene.CreateObject(OpenSiddur::PagesObject);
        pages->AddComponent<platform::MeshRenderer>();
    }
    void TearDown() override { platform::Resources::SetRoots({}); }
    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    testing::TempFolder folder{"desk"};
    platform::Scene scene;
    platform::SceneObject* pages = nullptr;
};

TEST_F(Desk, TheBookOpensOnItsFirstSpreadUnmarkedWithTheLeafHidden) {
    const auto book = OpenSiddur::Fit(scene);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->Owner().Name(), "Reading desk pages");
    EXPECT_EQ(book->Spread(), 0);
    EXPECT_FALSE(book->Turning());
    EXPECT_FALSE(book->Leaf()->Enabled());
    platform::Material* flat = book->Flat();
    EXPECT_EQ(pages->GetComponent<platform::Renderer>()->SharedMaterial(0), flat);
    EXPECT_EQ(flat->GetName(), "Printed siddur");
    EXPECT_EQ(flat->GetVector("_Marker"), OpenSiddur::Clear);
    EXPECT_EQ(flat->GetTexture("_Current"), book->SpreadPicture(0));
    EXPECT_EQ(flat->GetTexture("_More"), book->SpreadPicture(0));
    EXPECT_EQ(flat->GetFloat("_Roll"), 0);
    EXPECT_EQ(book->Turn()->GetName(), "Overleaf");
    EXPECT_EQ(book->Turn()->GetFloat("_Sheet"), 1);
}

TEST_F(Desk, WithoutAnyOfItsPartsThereIsNoBookAndNothingIsLeft) {
    struct Case {
        const char* what;
        std::function<void()> remove;
        bool warned;
    };
    const Case cases[] = {
        {"the page mesh's renderer off",
         [&] { pages->GetComponent<platform::Renderer>()->SetEnabled(false); }, false},
        {"a spread missing", [&] { std::filesystem::remove(folder / "Study/Reading2.png"); }, false},
        {"the line table missing", [&] { std::filesystem::remove(folder / "Study/PrintedLines"); }, false},
        {"the line table cut short",
         [&] {
             auto bytes = bake::WritePrintedLines(Lines());
             bytes.resize(bytes.size() - 5);
             Write("Study/PrintedLines", bytes);
         },
         true},
        {"the pages missing", [&] { scene.DestroyImmediate(pages); }, false},
    };
    for (const Case& c : cases) {
        scene.Clear();
        SetUp();
        c.remove();
        const int warnings = platform::Log::Count(platform::LogLevel::Warning);
        EXPECT_FALSE(OpenSiddur::Fit(scene)) << c.what;
        EXPECT_EQ(platform::Log::Count(platform::LogLevel::Warning) - warnings, c.warned ? 1 : 0) << c.what;
        EXPECT_EQ(scene.Find("Reading desk pages"), nullptr) << c.what;
        EXPECT_EQ(scene.Roots().size(), c.what == std::string("the pages missing") ? 0u : 1u) << c.what;
    }
}

TEST_F(Desk, FollowingMarksTheWordOnItsLine) {
    const auto book = OpenSiddur::Fit(scene);
    ASSERT_TRUE(book);
    int side = 0;
    float location = 0, horizontal = 0;
    // Word 3 of "sight" is the first word of its second line, on the left page.
    ASSERT_TRUE(book->Follow("sight", 3, true, side, location, horizontal));
    EXPECT_EQ(side, -1);
    EXPECT_FLOAT_EQ(location, 0.86f);
    EXPECT_FLOAT_EQ(horizontal, 0.425f);
    const Vector4 mark = book->Flat()->GetVector("_Marker");
    EXPECT_FLOAT_EQ(mark.x, 0.86f - 0.02f);
    EXPECT_FLOAT_EQ(mark.y, 0);
    EXPECT_FLOAT_EQ(mark.w, 0.86f + 0.02f);
    EXPECT_EQ(book->Flat()->GetVector("_Word"), (Vector4{0.4f, 0.45f, 0, 0}));
    // Not shown: the line's highlight is cleared, the word and the outputs still set.
    ASSERT_TRUE(book->Follow("sight", 1, false, side, location, horizontal));
    EXPECT_EQ(side, 1);
    EXPECT_EQ(book->Flat()->GetVector("_Marker"), OpenSiddur::Clear);
    EXPECT_EQ(book->Flat()->GetVector("_Word"), (Vector4{0.8f, 0.88f, 0, 0}));

    // What cannot be followed changes nothing and gives the defaults.
    book->Follow("sight", 0, true, side, location, horizontal);
    const Vector4 marked = book->Flat()->GetVector("_Marker");
    for (const auto& [key, word] : std::vector<std::pair<std::string, int>>{
             {"sight", 5}, {"sight", -1}, {"modeh_ani", 0}, {"glory", 0}}) {
        EXPECT_FALSE(book->Follow(key, word, true, side, location, horizontal)) << key << " " << word;
        EXPECT_EQ(side, 1);
        EXPECT_FLOAT_EQ(location, 0.5f);
        EXPECT_FLOAT_EQ(horizontal, 0.5f);
        EXPECT_EQ(book->Flat()->GetVector("_Marker"), marked);
    }
    book->HideMarker();
    EXPECT_EQ(book->Flat()->GetVector("_Marker"), OpenSiddur::Clear);
}

TEST_F(Desk, ATurnShowsTheNextSpreadOnceSettled) {
    const auto book = OpenSiddur::Fit(scene);
    ASSERT_TRUE(book);
    EXPECT_FALSE(book->Prepare(0));  // the shown spread
    EXPECT_FALSE(book->Prepare(3));
    EXPECT_FALSE(book->Prepare(-1));
    ASSERT_TRUE(book->Prepare(1));
    EXPECT_TRUE(book->Turning());
    EXPECT_TRUE(book->Leaf()->Enabled());
    EXPECT_EQ(book->Flat()->GetTexture("_More"), book->SpreadPicture(1));
    EXPECT_EQ(book->Flat()->GetFloat("_Roll"), 1);
    EXPECT_EQ(book->Turn()->GetTexture("_Current"), book->SpreadPicture(0));
    EXPECT_EQ(book->Turn()->GetTexture("_More"), book->SpreadPicture(1));
    // During the turn the shown spread is still refused, another one taken.
    EXPECT_FALSE(book->Prepare(0));
    int side = 0;
    float location = 0, horizontal = 0;
    EXPECT_FALSE(book->Follow("glory", 0, true, side, location, horizontal));  // not shown yet
    book->Settle();
    EXPECT_EQ(book->Spread(), 1);
    EXPECT_FALSE(book->Turning());
    EXPECT_FALSE(book->Leaf()->Enabled());
    EXPECT_EQ(book->Flat()->GetTexture("_Current"), book->SpreadPicture(1));
    EXPECT_EQ(book->Flat()->GetFloat("_Roll"), 0);
    EXPECT_TRUE(book->Follow("glory", 0, true, side, location, horizontal));
    EXPECT_FALSE(book->Follow("sight", 0, true, side, location, horizontal));
}

TEST_F(Desk, TheLeafLiesOnTheLeftPageAtTheStartAndOnTheRightAtTheEnd) {
    const auto book = OpenSiddur::Fit(scene);
    ASSERT_TRUE(book);
    for (const float amount : {0.0f, 1.0f}) {
        book->Bend(amount);
        const float side = amount == 0 ? -1 : 1;
        for (int r = 0; r < OpenSiddur::Rows; r += 4)
            for (int k = 0; k < OpenSiddur::Cols; k += 6) {
                const float v = static_cast<float>(r) / (OpenSiddur::Rows - 1);
                const Vector3 at = book->Curl()[static_cast<std::size_t>(r * OpenSiddur::Cols + k)];
                const Vector3 paper = OpenSiddur::OnPaper(side * static_cast<float>(k) / 36, v);
                EXPECT_NEAR(at.x, paper.x, 2e-4f) << amount << " " << r << " " << k;
                EXPECT_NEAR(at.y, paper.y + 0.00074f, 2e-4f) << amount << " " << r << " " << k;
                EXPECT_NEAR(at.z, paper.z, 1e-5f);
            }
    }
    // Half way the leaf stands up from the spine.
    book->Bend(0.5f);
    EXPECT_GT(book->PageCorner().y, 1.0f);
    EXPECT_NEAR(book->PageInward.Magnitude(), 1, 1e-5f);
    EXPECT_NEAR(book->PageNormal.Magnitude(), 1, 1e-5f);
}

}  // namespace
}  // namespace devezer
