// The still picture's arithmetic, its samples on the null device and its saving.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/io/Png.h"
#include "platform/render/ComputeShader.h"
#include "platform/render/Camera.h"
#include "platform/render/PostProcess.h"
#include "platform/render/RenderSettings.h"
#include "rendering/StudyImage.h"
#include "tests/rendering/RenderingFixture.h"

namespace devezer::testing {
namespace {

TEST(StillPicture, ItsSizeFollowsTheDevicesBudget) {
    struct Case {
        float aspect;
        bool android;
        int systemMB, graphicsMB;
        int width, height;
    } cases[] = {
        {2400.0f / 1080, true, 8192, 0, 2144, 960},  // a phone of 8 GB
        {2400.0f / 1080, true, 4096, 0, 1520, 680},  // of 4 GB
        {16.0f / 9, false, 0, 8192, 3840, 2160},      // a desktop by its graphics memory
        {16.0f / 9, false, 0, 4096, 2560, 1440},
        {16.0f / 9, false, 0, 2048, 1920, 1080},
    };
    for (const Case& c : cases) {
        const StudyImage::Size s = StudyImage::Resolution(c.aspect, 16384, c.android, c.systemMB, c.graphicsMB);
        EXPECT_EQ(s.width, c.width) << c.aspect << " " << c.graphicsMB;
        EXPECT_EQ(s.height, c.height) << c.aspect << " " << c.graphicsMB;
    }
    // Never past the largest texture less 8, nor below 8 a side.
    EXPECT_LE(StudyImage::Resolution(16.0f / 9, 2048, false, 0, 8192).width, 2040);
    EXPECT_GE(StudyImage::Resolution(8, 16, false, 0, 0).height, 8);
}

TEST(StillPicture, TheFourSampleJitterCoversEveryRowAndColumn) {
    const platform::Vector2 cells[4] = {{-0.40625f, -0.03125f}, {-0.03125f, 0.40625f}, {0.03125f, -0.40625f},
                                        {0.40625f, 0.03125f}};
    for (int s = 0; s < 4; ++s) {
        EXPECT_FLOAT_EQ(StudyImage::Jitter(s, 4).x, cells[s].x) << s;
        EXPECT_FLOAT_EQ(StudyImage::Jitter(s, 4).y, cells[s].y) << s;
    }
    // Sixteen samples take every cell of the 4 x 4 grid once.
    std::set<std::pair<float, float>> seen;
    for (int s = 0; s < 16; ++s) seen.insert({StudyImage::Jitter(s, 16).x, StudyImage::Jitter(s, 16).y});
    EXPECT_EQ(seen.size(), 16u);
    EXPECT_FLOAT_EQ(StudyImage::RadicalInverse(1, 2), 0.5f);
    EXPECT_FLOAT_EQ(StudyImage::RadicalInverse(6, 2), 0.375f);
    EXPECT_FLOAT_EQ(StudyImage::RadicalInverse(5, 3), 7.0f / 9);
}

class StillSamples : public RenderingFixture {
protected:
    // The device as a test wants it: with or without compute shaders, little graphics memory.
    void Compute(bool on) {
        platform::GraphicsCaps caps = platform::Device::Graphics();
        caps.supportsCompute = on;
        caps.memoryMB = 0;
        platform::Device::SetGraphics(caps);
    }
    void TearDown() override {
        Compute(true);
        RenderingFixture::TearDown();
    }
};

TEST_F(StillSamples, WithComputeSixteenSamplesDevelopOneAFrame) {
    Compute(true);
    platform::Camera* camera = scene->CreateObject("Main Camera")->AddComponent<platform::Camera>();
    StudyImage image(*camera);
    ASSERT_EQ(image.Count(), 16);  // on a desktop
    for (int s = 1; s <= 16; ++s) {
        image.Sample(*camera, nullptr, nullptr);
        EXPECT_EQ(image.Samples(), s);
        EXPECT_FLOAT_EQ(image.Progress(), s / 16.0f);
        EXPECT_EQ(image.Ready(), s == 16) << s;
    }
    EXPECT_EQ(camera->HistoryResets(), 1) << "the camera's history is reset once the picture is done";
}

TEST_F(StillSamples, WithoutComputeOneRenderMakesThePictureAndTheCameraIsGivenBack) {
    Compute(false);
    platform::Camera* camera = scene->CreateObject("Main Camera")->AddComponent<platform::Camera>();
    camera->SetAntialiasing(platform::AntialiasingMode::FastApproximate);
    platform::PipelineSettings pipeline;
    pipeline.renderScale = 0.79f;
    platform::DepthOfFieldSettings lens;
    StudyImage image(*camera);
    EXPECT_EQ(image.Count(), 1);
    EXPECT_FALSE(image.Ready());
    image.Sample(*camera, &pipeline, &lens);
    EXPECT_TRUE(image.Ready());
    EXPECT_FLOAT_EQ(image.Progress(), 1);
    EXPECT_EQ(image.Pixels().size(), static_cast<std::size_t>(image.Width()) * image.Height() * 4);
    EXPECT_EQ(camera->Antialiasing(), platform::AntialiasingMode::FastApproximate);
    EXPECT_EQ(camera->TargetTexture(), nullptr);
    EXPECT_FALSE(camera->HasProjectionOverride());
    EXPECT_FLOAT_EQ(pipeline.renderScale, 0.79f);
    EXPECT_TRUE(lens.active);
    // A ready picture takes no more samples.
    image.Sample(*camera, &pipeline, &lens);
    EXPECT_EQ(image.Samples(), 1);
}

TEST_F(StillSamples, ARefocusRendersThroughALensAndIsSavedOnItsOwn) {
    Compute(true);
    platform::Camera* camera = scene->CreateObject("Main Camera")->AddComponent<platform::Camera>();
    StudyImage::SetFolder(folder / "pictures");
    StudyImage image(*camera);
    ASSERT_NE(image.Range(), nullptr);
    const platform::Vector3 eye = camera->GetTransform().Position();
    for (int s = 0; s < image.Count(); ++s) image.Sample(*camera, nullptr, nullptr);
    ASSERT_TRUE(image.Ready());
    EXPECT_FALSE(image.CanFocus()) << "the null device measures no map";
    // A measured map of the view: near at the left, far at the right.
    const StudyRange& r = *image.Range();
    std::vector<float> map(static_cast<std::size_t>(r.Width()) * r.Height());
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x) map[std::size_t(y) * r.Width() + x] = 0.5f + 3.0f * x / r.Width();
    image.Range()->Use(map);
    ASSERT_TRUE(image.CanFocus());
    image.Save();
    const std::string plain = image.Saved();
    ASSERT_FALSE(plain.empty());

    image.Select({0.5f, 0.5f}, *camera);
    EXPECT_FALSE(image.Developing()) << "focus mode is off";
    image.ToggleFocus();
    image.Select({0.5f, 0.5f}, *camera);
    ASSERT_TRUE(image.Developing());
    EXPECT_FALSE(image.Ready());
    EXPECT_EQ(image.Count(), 128);
    EXPECT_NEAR(image.Distance(), 2.0f, 0.05f);
    EXPECT_TRUE(image.Saved().empty()) << "nothing saved shows while it develops";
    for (int s = 0; s < 128; ++s) {
        image.Sample(*camera, nullptr, nullptr);
        EXPECT_EQ(camera->GetTransform().Position(), eye) << "the eye is given back after each sample";
    }
    ASSERT_TRUE(image.Ready());
    EXPECT_TRUE(image.Focused());
    EXPECT_TRUE(image.Saved().empty()) << "the refocused picture is not saved yet";
    image.Save();
    EXPECT_FALSE(image.Saved().empty());
    EXPECT_NE(image.Saved(), plain);
    // The same distance again moves the point and renders nothing.
    image.Select({0.5f, 0.9f}, *camera);
    EXPECT_FALSE(image.Developing());
    // Leaving focus mode shows the plain picture, saved before.
    image.ToggleFocus();
    EXPECT_EQ(image.Saved(), plain);
    StudyImage::SetFolder({});
}

TEST_F(StillSamples, EverySaveIsANewPictureAndAFolderThatCannotBeWrittenLosesNothing) {
    Compute(false);
    platform::Camera* camera = scene->CreateObject("Main Camera")->AddComponent<platform::Camera>();
    const auto pictures = folder / "data" / "devezer" / "pictures";
    StudyImage::SetFolder(pictures);
    std::set<std::string> names;
    for (int i = 0; i < 2; ++i) {
        StudyImage image(*camera);
        image.Sample(*camera, nullptr, nullptr);
        image.Save();
        ASSERT_FALSE(image.Failed()) << image.Failure();
        EXPECT_TRUE(image.LocalOnly());
        names.insert(image.Saved());
        const auto file = pictures / image.Saved();
        ASSERT_TRUE(std::filesystem::exists(file));
        const auto bytes = platform::Resources::ReadFile(file);
        ASSERT_TRUE(bytes.has_value());
        const platform::Image png = platform::DecodePng(*bytes);
        EXPECT_EQ(png.width, image.Width());
        EXPECT_EQ(png.rgba, image.Pixels());
        // Saved once: a second save writes nothing.
        image.Save();
        usleep(2000);
    }
    EXPECT_EQ(names.size(), 2u);
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(pictures)) files += entry.is_regular_file();
    EXPECT_EQ(files, 2u) << "a temporary file was left behind";

    // A file of that name is never replaced.
    const std::vector<std::uint8_t> bytes{1, 2, 3};
    EXPECT_THROW(StudyImage::WriteNew(pictures, *names.begin(), bytes), std::runtime_error);
    EXPECT_GT(std::filesystem::file_size(pictures / *names.begin()), 3u);

    // A folder that cannot be made: the save fails, says why, and can be tried again.
    std::ofstream(folder / "blocked") << "a file where the folder should be";
    StudyImage::SetFolder(folder / "blocked" / "pictures");
    StudyImage image(*camera);
    image.Sample(*camera, nullptr, nullptr);
    platform::Log::Clear();
    image.Save();
    EXPECT_TRUE(image.Failed());
    EXPECT_TRUE(image.Saved().empty());
    ASSERT_FALSE(platform::Log::Entries().empty());
    EXPECT_EQ(platform::Log::Entries().back().message.rfind("Unable to save the still. ", 0), 0u);
    EXPECT_FALSE(image.Pixels().empty()) << "the picture was lost";
    StudyImage::SetFolder(pictures);
    image.Save();
    EXPECT_FALSE(image.Failed());
    EXPECT_FALSE(image.Saved().empty());
    StudyImage::SetFolder({});
}

TEST(StillPicture, TheDistanceMapReadsTheMiddleOfNineAndAFlatViewHasNone) {
    // A 24 x 12 map (of a 48 x 24 still): 1 + the column in metres, the last column 100 m.
    auto shader = platform::ComputeShader::Parse("@kernel Range 8 8 1\nvoid main() {}\n", "Range");
    StudyRange range(48, 24, shader.get());
    std::vector<float> map(24 * 12);
    for (std::size_t i = 0; i < map.size(); ++i) map[i] = i % 24 == 23 ? 100.0f : 1.0f + float(i % 24);
    range.Use(map);
    ASSERT_TRUE(range.Available());
    EXPECT_FLOAT_EQ(range.At({0, 0}), 1);            // the corner's block, clamped: columns 0, 0, 1
    EXPECT_FLOAT_EQ(range.At({0.5f, 0.5f}), 13);     // columns 11, 12, 13
    EXPECT_FLOAT_EQ(range.At({0.99f, 0.99f}), 40);   // 100 m is held to 40
    range.Use(std::vector<float>(map.size(), 0.5f));
    EXPECT_FALSE(range.Available()) << "a flat view";
    std::vector<float> far(map.size(), 300.0f);
    range.Use(far);
    EXPECT_FALSE(range.Available()) << "nothing between 0.01 and 200 m";
    EXPECT_FLOAT_EQ(range.At({0.5f, 0.5f}), 0);
}

TEST(StillPicture, ThePicturesGoIntoTheGamesDataFolder) {
    const char* before = std::getenv("XDG_DATA_HOME");
    const std::string kept = before ? before : "";
    setenv("XDG_DATA_HOME", "/var/data", 1);
    EXPECT_EQ(StudyImage::PicturesFolder(), std::filesystem::path("/var/data/devezer/pictures"));
    setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored
    const char* home = std::getenv("HOME");
    if (home && *home) {
        EXPECT_EQ(StudyImage::PicturesFolder(), std::filesystem::path(home) / ".local/share/devezer/pictures");
    }
    if (before)
        setenv("XDG_DATA_HOME", kept.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    EXPECT_FALSE(StudyImage::SaveInGallery("Devezer.png", {}));
}

}  // namespace
}  // namespace devezer::testing
