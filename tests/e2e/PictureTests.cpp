// The picture's own passes in the played morning: what the walls hide from the player camera,
// and the still picture taken with F9 and saved.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "controller/RuzuvodPlayer.h"
#include "platform/render/Camera.h"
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

}  // namespace
}  // namespace devezer::e2e
