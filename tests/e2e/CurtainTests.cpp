// The hall bay's curtains in the played morning: the rail in the window's place, the voiles over
// the glass and the cotton drapes tied back at the sides, swaying in the breeze while the
// morning runs, and nothing of them through the bay's walls.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "clothing/Curtains.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "tests/e2e/PlayedMorning.h"

namespace devezer::e2e {
namespace {

using platform::Vector2;
using platform::Vector3;

constexpr int width = 960, height = 540;

std::filesystem::path StillsFolder() { return std::filesystem::path(DEVEZER_E2E_STILLS) / "curtains"; }

Shot Vantage(Vector3 eye, Vector3 aim, float fieldOfView) {
    return [=](RuzuvodPlayer&, platform::Camera& camera) {
        camera.GetTransform().SetPosition(eye);
        camera.GetTransform().LookAt(aim);
        camera.SetFieldOfView(fieldOfView);
    };
}

// The mean colour (0..1 a channel) of a box of pixels about a world point.
Vector3 Seen(const Still& s, Vector3 at, int half = 4) {
    const Vector2 c = s.toPixel(at);
    Vector3 sum{};
    int n = 0;
    for (int y = int(c.y) - half; y <= int(c.y) + half; ++y)
        for (int x = int(c.x) - half; x <= int(c.x) + half; ++x) {
            if (x < 0 || y < 0 || x >= s.image.width || y >= s.image.height) continue;
            const std::uint8_t* px = &s.image.rgba[(std::size_t(y) * s.image.width + x) * 4];
            sum = sum + Vector3{px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f};
            ++n;
        }
    return n ? sum * (1.0f / n) : sum;
}

// The mean difference (0..255) of two stills within a box of half-size half about a world point.
double Moved(const Still& a, const Still& b, Vector3 at, int half) {
    const Vector2 c = a.toPixel(at);
    double sum = 0;
    int n = 0;
    for (int y = int(c.y) - half; y <= int(c.y) + half; ++y)
        for (int x = int(c.x) - half; x <= int(c.x) + half; ++x) {
            if (x < 0 || y < 0 || x >= a.image.width || y >= a.image.height) continue;
            const std::size_t i = (std::size_t(y) * a.image.width + x) * 4;
            for (int k = 0; k < 3; ++k) sum += std::abs(int(a.image.rgba[i + k]) - int(b.image.rgba[i + k]));
            n += 3;
        }
    return n ? sum / n : 0;
}

TEST(PlayedMorning, TheBayCurtainsHangInTheWindowAndSwayWhileTheMorningRuns) {
    PlayedMorning m(width, height, StillsFolder(), {});
    platform::Scene& scene = m.Player().GetScene();
    platform::SceneObject* rail = scene.Find("CurtainRail");
    ASSERT_NE(rail, nullptr) << "no curtain rail on the bay window";
    Curtains* curtains = rail->GetComponent<Curtains>();
    ASSERT_NE(curtains, nullptr);
    EXPECT_FALSE(scene.Find("Voile")->GetComponent<platform::Renderer>()->Enabled()) << "the plain voile still drawn";

    const Shot front = Vantage({-4.7f, 1.35f, 0.9f}, {-4.7f, 1.3f, 3.6f}, 62);
    const Shot side = Vantage({-4.9f, 1.45f, 2.75f}, {-5.42f, 0.85f, 3.5f}, 45);
    m.Snap("hall-bay-curtains-1", front);
    const float phase = curtains->Phase();
    for (int i = 0; i < 78; ++i) m.Frame();  // 1.3 s of the morning
    m.Snap("hall-bay-curtains-2", front);
    m.Snap("hall-bay-holdback", side);
    EXPECT_GT(curtains->Phase(), phase + 1.0f) << "the breeze stood still while the morning ran";

    const Still& first = m.Stills()[0];
    const Still& second = m.Stills()[1];
    // The cotton drapes, saffron, at both sides of the window, above their holdbacks.
    for (const float x : {-5.40f, -4.00f}) {
        const Vector3 c = Seen(first, {x, 1.7f, 3.48f});
        EXPECT_GT(c.x, c.z + 0.08f) << "no saffron drape at x " << x;
    }
    // The voiles over the glass, bright with the morning behind them; the sway shows between the
    // two stills on the cloth, while the hall's wall beside the bay stays as it was.
    const Vector3 voile = Seen(first, {-4.7f, 1.4f, 3.6f});
    EXPECT_GT(voile.x + voile.y + voile.z, 1.8f) << "the voile is not lit through";
    EXPECT_GT(Moved(first, second, {-4.7f, 1.2f, 3.6f}, 60), 0.4) << "the voile did not sway";
    EXPECT_LT(Moved(first, second, {-6.2f, 1.4f, 3.2f}, 12), 0.4) << "the wall beside the bay changed";
    EXPECT_TRUE(m.Logged(platform::LogLevel::Error).empty());
    EXPECT_TRUE(m.Logged(platform::LogLevel::Warning).empty());
}

}  // namespace
}  // namespace devezer::e2e
