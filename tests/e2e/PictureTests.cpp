// The picture's own passes in the played morning: what the walls hide from the player camera,
// and the still picture taken with F9 and saved.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "controller/RuzuvodPlayer.h"
#include "interface/StudyPause.h"
#include "platform/core/Time.h"
#include "platform/io/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "rendering/ApartmentShadows.h"
#include "tests/e2e/PlayedMorning.h"

namespace devezer::e2e {
namespace {

using platform::Vector3;

constexpr int width = 960, height = 540;

std::filesystem::path StillsFolder(const char* route) { return std::filesystem::path(DEVEZER_E2E_STILLS) / route; }

Shot Vantage(Vector3 eye, Vector3 aim, float fieldOfView) {
    return [=](RuzuvodPlayer&, platform::Camera& camera) {
        camera.GetTransform().SetPosition(eye);
        camera.GetTransform().LookAt(aim);
        camera.SetFieldOfView(fieldOfView);
    };
}

// The mean difference of two pictures of one size, per channel, 0..255.
double MeanDifference(const platform::Image& a, const platform::Image& b) {
    if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 255;
    double sum = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    return sum / static_cast<double>(a.rgba.size());
}

// From the bedroom through its west wall into the hall, and from the hall through the bathroom's
// wall: the pieces wholly behind a wall are not drawn for the player camera, and the picture is
// the one drawn with every piece.
TEST(PlayedMorning, TheWallsHideWhatLiesBehindThemUnseen) {
    PlayedMorning m(width, height, StillsFolder("walls"), {});
    ApartmentShadows* shadows = ApartmentShadows::Current();
    ASSERT_NE(shadows, nullptr) << "no shadow silhouettes installed";
    Sightlines* walls = shadows->Visibility();
    ASSERT_NE(walls, nullptr);
    EXPECT_GT(shadows->Pairs().size(), 60u) << "few silhouettes matched the apartment";
    // The vessels and the washing rig's copies of them throw their shadows through silhouettes.
    int vessels = 0, copies = 0;
    for (const ApartmentShadows::Pair& pair : shadows->Pairs()) {
        const platform::Renderer* r = pair.scene.Get();
        if (!r || !pair.silhouette.Get()) continue;
        const std::string& name = r->Owner().Name();
        vessels += name == "WashBasin" || name == "NetilahCup" || name == "WashingCup";
        copies += name == "Ceramic";
        if (name == "Ceramic") {
            EXPECT_EQ(r->ShadowCasting(), platform::ShadowCastingMode::Off);
        }
    }
    EXPECT_EQ(vessels, 3) << "the scene's basin and cups";
    EXPECT_GE(copies, 2) << "the bedside rig's cup and basin";

    struct Place {
        const char* name;
        Vector3 eye, aim;
    } places[] = {
        {"bedroom", {1.9f, 1.62f, -1.3f}, {-4, 1.2f, -0.4f}},
        {"hall", {-4.4f, 1.62f, 2.2f}, {-4.4f, 1.1f, -3}},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        m.Snap(std::string("wall-fade-") + p.name, Vantage(p.eye, p.aim, 50));
        const std::size_t hiddenThen = walls->LastHidden();
        walls->SetEnabled(false);
        m.Snap(std::string("wall-fade-") + p.name + "-all-drawn", Vantage(p.eye, p.aim, 50));
        walls->SetEnabled(true);
        EXPECT_GT(hiddenThen, 0u) << "nothing hidden behind the wall";
        const auto& stills = m.Stills();
        ASSERT_GE(stills.size(), 2u);
        EXPECT_LT(MeanDifference(stills[stills.size() - 2].image, stills.back().image), 0.5)
            << "a hidden piece showed in the picture";
    }
    // Nothing stays hidden for the other cameras, or once the player camera is done.
    EXPECT_EQ(walls->HiddenCount(), 0u);
    EXPECT_TRUE(m.Logged(platform::LogLevel::Error).empty());
}

// The mean colour of a box of pixels about a point, 0..1 a channel.
platform::Vector3 MeanAt(const platform::Image& image, platform::Vector2 centre, int half) {
    platform::Vector3 sum{};
    int n = 0;
    for (int y = int(centre.y) - half; y <= int(centre.y) + half; ++y)
        for (int x = int(centre.x) - half; x <= int(centre.x) + half; ++x) {
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
            const std::uint8_t* px = &image.rgba[(std::size_t(y) * image.width + x) * 4];
            sum = sum + platform::Vector3{px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f};
            ++n;
        }
    return n ? sum * (1.0f / n) : sum;
}

// F9 at the bedside: the morning stands still while the picture develops, one sample a frame;
// the save button writes it as a PNG into the game's pictures folder, which shows the frame it
// was taken from; F9 goes back to the morning, and the next still is a new file.
TEST(PlayedMorning, AStillTakenWithF9IsSavedAsANewPicture) {
    const std::filesystem::path data = StillsFolder("still") / "data";
    std::filesystem::remove_all(data);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    const std::filesystem::path pictures = data / "devezer" / "pictures";
    PlayedMorning m(width, height, StillsFolder("still"), {});
    RuzuvodPlayer& p = m.Player();
    for (int i = 0; i < 3; ++i) m.Frame();
    m.Snap("still-saved-bedside-frame");
    const Still frame = m.Stills().back();
    const Stage stage = p.stage;

    m.Send(Command::Still);
    ASSERT_NE(p.still, nullptr) << "F9 opened no still";
    StudyImage& image = *p.still->image;
    EXPECT_EQ(platform::Time::TimeScale(), 0.0f) << "the morning goes on under the still";
    int frames = 1;
    while (!image.Ready() && frames < 40) {
        const int before = image.Samples();
        m.Frame();
        ++frames;
        EXPECT_EQ(image.Samples(), before + 1) << "one sample a frame";
    }
    ASSERT_TRUE(image.Ready());
    EXPECT_EQ(frames, image.Count());
    m.Snap("still-saved-bedside-developed");
    m.Send(Command::SaveStill);
    ASSERT_FALSE(image.Failed()) << image.Failure();
    ASSERT_FALSE(image.Saved().empty());
    m.Snap("still-saved-bedside-card");
    const std::filesystem::path file = pictures / image.Saved();
    ASSERT_TRUE(std::filesystem::exists(file));
    const auto bytes = platform::Resources::ReadFile(file);
    ASSERT_TRUE(bytes.has_value());
    const platform::Image saved = platform::DecodePng(*bytes);
    std::filesystem::copy_file(file, StillsFolder("still") / "still-saved-bedside.png",
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(saved.width, image.Width());
    ASSERT_EQ(saved.height, image.Height());
    // The picture is the frame it came from: the same colours where the world shows clear of
    // the cards and of the objects' glow (the wall, the chair's back, the pillow, the floor).
    const float k = static_cast<float>(saved.width) / static_cast<float>(frame.image.width);
    for (const platform::Vector2 there : {platform::Vector2{600, 150}, platform::Vector2{340, 190},
                                          platform::Vector2{900, 380}, platform::Vector2{120, 330}}) {
        SCOPED_TRACE(::testing::Message() << there.x << ", " << there.y);
        const Vector3 live = MeanAt(frame.image, there, 4), still = MeanAt(saved, there * k, int(4 * k));
        EXPECT_LT((live - still).Magnitude(), 0.08f);
    }
    EXPECT_EQ(p.stage, stage);

    // Back to the morning as it stood.
    m.Send(Command::Still);
    EXPECT_EQ(p.still, nullptr);
    EXPECT_EQ(platform::Time::TimeScale(), 1.0f);
    m.Frame();
    // The next still is a picture of its own.
    m.Send(Command::Still);
    ASSERT_NE(p.still, nullptr);
    ASSERT_TRUE(m.RunWhile([&] { return !p.still->image->Ready(); }, 40));
    m.Send(Command::SaveStill);
    EXPECT_FALSE(p.still->image->Failed());
    std::size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(pictures)) files += e.path().extension() == ".png";
    EXPECT_EQ(files, 2u);
    m.Send(Command::Still);
    unsetenv("XDG_DATA_HOME");
    EXPECT_TRUE(m.Logged(platform::LogLevel::Error).empty());
}

}  // namespace
}  // namespace devezer::e2e
