// The still picture on a real frame (the OpenGL ES device): its samples are averaged on the
// device, and the average is the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/io/Device.h"
#include "platform/io/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/gles/GlesBackend.h"
#include "rendering/StudyImage.h"

namespace devezer {
namespace {

TEST(StillPictureFrame, TheSamplesAreAveragedIntoThePicture) {
    platform::Resources::SetRoots({DEVEZER_ASSETS_DIR});
    platform::Graphics::Start(platform::CreateGlesBackend({.window = nullptr, .width = 64, .height = 36}));
    platform::Clock clock;
    platform::Time::Use(&clock);
    {
        platform::Scene scene("Still");
        auto* camera = scene.CreateObject("Main Camera")->AddComponent<platform::Camera>();
        camera->SetClearFlags(platform::CameraClearFlags::SolidColor);
        StudyImage image(*camera);
        if (!platform::Device::Graphics().supportsCompute) GTEST_SKIP() << "no compute shaders on this device";
        ASSERT_EQ(image.Count(), 16);
        // Sixteen samples, half black and half white: their average is half the light, which a
        // picture holds as 188 of 255 (sRGB).
        for (int s = 0; s < image.Count(); ++s) {
            const float v = s % 2 ? 1.0f : 0.0f;
            camera->SetBackgroundColor({v, v, v, 1});
            image.Sample(*camera, nullptr, nullptr);
            EXPECT_EQ(image.Ready(), s == 15);
        }
        ASSERT_TRUE(image.Ready());
        const auto& px = image.Pixels();
        ASSERT_EQ(px.size(), static_cast<std::size_t>(image.Width()) * image.Height() * 4);
        for (std::size_t i : {std::size_t{0}, px.size() / 2 - px.size() / 2 % 4, px.size() - 4}) {
            EXPECT_NEAR(px[i], 188, 2) << i;
            EXPECT_NEAR(px[i + 1], 188, 2) << i;
            EXPECT_EQ(px[i + 3], 255) << i;
        }
        scene.Clear();
    }
    platform::Time::Use(nullptr);
    platform::Graphics::Stop();
}

}  // namespace
}  // namespace devezer
