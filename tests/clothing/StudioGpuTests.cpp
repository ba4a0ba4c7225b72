// The garment study picture drawn by the OpenGL ES device: the landmark table read back from the
// device against the marker projected here, the picture drawn only when something changed, and
// the seam map traced at the start of a step.
#include <gtest/gtest.h>

#include <cmath>

#include "clothing/Dressing.h"
#include "clothing/GarmentStudio.h"
#include "platform/io/Resources.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture.h"
#include "platform/render/gles/GlesBackend.h"

namespace devezer {
namespace {

using platform::Vector2;
using platform::Vector3;
using platform::Vector4;

class Studio : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Resources::SetRoots({DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
        platform::Graphics::Start(platform::CreateGlesBackend({.window = nullptr, .width = 64, .height = 48}));
    }
    void TearDown() override {
        platform::Graphics::Stop();
        platform::Resources::SetRoots({});
    }
};

// The card position of a model point in the study pose of step i at time t, as the card maps the
// picture: x = b · (view row 0 · (p, 1)), y = centre − b · (view row 1 · p), b = 291.67 / field.
Vector2 OnCard(int i, float t, Vector3 p) {
    const GarmentStudio::Posed posed = GarmentStudio::Pose(i, t, false);
    const float b = GarmentStudio::Clothing.height / posed.field;
    const Vector4 r0 = posed.view.GetRow(0), r1 = posed.view.GetRow(1);
    return {b * (r0.x * p.x + r0.y * p.y + r0.z * p.z + r0.w), -138 + GarmentStudio::Clothing.height / 2 -
                                                                 b * (r1.x * p.x + r1.y * p.y + r1.z * p.z)};
}

TEST_F(Studio, TheLandmarkReadBackFollowsTheMarker) {
    GarmentStudio studio;
    ASSERT_TRUE(studio.Tracks()) << "the device reads float targets, so the table is built";
    // Step 13 at its end: the right sock is on, so its marker sits where the model has it.
    const Vector2 expected = OnCard(13, 1, {0.08f, 0.127f, 0.014f});
    const Vector2 read = studio.Point(13, 1, 1);
    EXPECT_NEAR(read.x, expected.x, 0.05f);
    EXPECT_NEAR(read.y, expected.y, 0.05f);
    // The left sock is still off: its marker lies lower and further out than the model's point.
    const Vector2 off = studio.Point(13, -1, 1), model = OnCard(13, 1, {-0.08f, 0.127f, 0.014f});
    EXPECT_LT(off.x, model.x - 5);
    EXPECT_GT(off.y, model.y + 5);
    // Progress between samples interpolates them; p < 0 means the time of the last picture.
    const Vector2 half = studio.Point(13, 1, 0.5f);
    const Vector2 mid = studio.Point(13, 1, 63.5f / 128);
    const Vector2 low = studio.Point(13, 1, 63.0f / 128), high = studio.Point(13, 1, 64.0f / 128);
    EXPECT_NEAR(mid.x, (low.x + high.x) / 2, 1e-3f);
    EXPECT_NEAR(mid.y, (low.y + high.y) / 2, 1e-3f);
    studio.Render(13, 0.5f, false);
    EXPECT_EQ(studio.Point(13, 1, -1).x, half.x);
    // Every marker of every step lies on the card.
    for (int i = 0; i < Dressing::Count; ++i)
        for (const float p : {0.0f, 0.5f, 1.0f})
            for (const int sign : {-1, 1}) {
                const Vector2 at = studio.Point(i, sign, p);
                EXPECT_LT(std::fabs(at.x), 180) << i;
                EXPECT_LT(std::fabs(at.y), 163) << i;
                // Mirrored: the wearer's right on the picture's right, but for a garment gathered
                // into the right hand.
                if (i != 6 && i != 10) {
                    EXPECT_EQ(at.x > 0, sign > 0) << i;
                }
            }
}

TEST_F(Studio, DrawsOnlyWhenSomethingChangedAndTracesTheSeamsAtTheStart) {
    GarmentStudio studio;
    studio.Render(7, 0, false);
    EXPECT_EQ(studio.Drawn(), 1);
    EXPECT_EQ(studio.MapStep(), -1) << "read back at the next call";
    studio.Render(7, 0, false);
    EXPECT_EQ(studio.Drawn(), 1);
    studio.Highlight = true;
    studio.Render(7, 0, false);
    EXPECT_EQ(studio.Drawn(), 2);
    studio.Render(7, 0, true);
    EXPECT_EQ(studio.Drawn(), 3);
    // The action's progress moves the fold values every frame, but the picture is drawn again
    // only once the sleeve has gone half way in.
    for (int frame = 1; frame <= 90; ++frame) {
        studio.Render(7, frame / 90.0f, true);
        EXPECT_NEAR(studio.Right(), GarmentStudio::Pose(7, frame / 90.0f, true).fold.y, 1e-6f);
    }
    EXPECT_EQ(studio.Drawn(), 4);
    studio.Render(7, 0, false);
    EXPECT_EQ(studio.Drawn(), 5);
    // The seam map, traced with the step's first picture, is read back a frame later.
    EXPECT_EQ(studio.MapStep(), 7);
    // The seam map tells the garment's sides apart under the markers; off the garment, nothing.
    EXPECT_EQ(studio.Under(7, studio.Point(7, 1, 0)), 1);
    EXPECT_EQ(studio.Under(7, studio.Point(7, -1, 0)), -1);
    EXPECT_EQ(studio.Under(7, {-170, -130}), 0);
    EXPECT_EQ(studio.Under(7, {400, 0}), 0);
    // A step whose picture never started at time 0 has no seam map.
    studio.Render(8, 0.4f, false);
    studio.Render(8, 0.4f, false);
    EXPECT_EQ(studio.Under(8, studio.Point(8, 1, 0.4f)), 0);
    EXPECT_EQ(studio.MapStep(), 7);

    // The picture: the garment in the middle, clear at the corners.
    platform::Texture2D read(768, 640, platform::TextureFormat::RGBA8, false, true);
    platform::RenderTexture* before = platform::RenderTexture::Active();
    platform::RenderTexture::SetActive(const_cast<platform::RenderTexture*>(studio.Image()));
    read.ReadPixels({0, 0, 768, 640}, 0, 0);
    platform::RenderTexture::SetActive(before);
    EXPECT_GT(read.GetPixel(384, 380).a, 0.9f) << "the shirt's body";
    EXPECT_EQ(read.GetPixel(4, 4).a, 0) << "a corner";
}

}  // namespace
}  // namespace devezer
