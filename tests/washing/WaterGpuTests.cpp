// The washing water on the OpenGL ES device (Mesa's software rasteriser on CI): the ripple
// kernel stepping a real field.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/io/Resources.h"
#include "platform/render/ComputeShader.h"
#include "platform/render/Graphics.h"
#include "platform/render/Properties.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"
#include "platform/render/gles/GlesBackend.h"
#include "washing/PoolMotion.h"

namespace devezer {
namespace {

using platform::Vector3;
using platform::Vector4;

class WaterGpu : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Graphics::Start(platform::CreateGlesBackend({.window = nullptr, .width = 64, .height = 48}));
        platform::Resources::SetRoots({DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
        platform::ComputeShader::ClearCache();
        platform::Shader::ClearCache();
    }
    void TearDown() override {
        platform::ComputeShader::ClearCache();
        platform::Graphics::Stop();
    }
};

// Heights in millimetres of a field, row by row.
std::vector<float> Heights(platform::RenderTexture& field) {
    platform::Texture2D cpu(field.Width(), field.Height(), platform::TextureFormat::RGBA32F);
    platform::RenderTexture::SetActive(&field);
    cpu.ReadPixels({0, 0, field.Width(), field.Height()}, 0, 0);
    platform::RenderTexture::SetActive(nullptr);
    std::vector<float> out;
    for (int y = 0; y < field.Height(); ++y)
        for (int x = 0; x < field.Width(); ++x) out.push_back(cpu.GetPixel(x, y).r);
    return out;
}

// A stream landing beside the basin's centre rings the water there; the rings stay inside the
// wet radius and die down; a long pause starts the field again from rest.
TEST_F(WaterGpu, TheRippleKernelRingsTheWaterWhereAStreamLands) {
    PoolMotion pool;
    ASSERT_FALSE(pool.Inert());
    platform::MaterialPropertyBlock block;
    const Vector3 centre{0.4f, 0.55f, -0.3f};
    const float wet = 0.12f;
    float clock = 1;
    for (int f = 0; f < 24; ++f, clock += 1.0f / 60)
        pool.Set(block, centre, clock, wet, {centre.x + 0.05f, centre.z, 0.1f, 1}, {0, 0, -1, 0}, true);
    std::vector<float> h = Heights(*pool.Latest());
    const float cell = PoolMotion::BasinField / 96;
    float nearLanding = 0, outside = 0, inside = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            const float px = (x + 0.5f - 48) * cell, pz = (y + 0.5f - 48) * cell;
            const float v = std::fabs(h[y * 96 + x]);
            ASSERT_TRUE(std::isfinite(v));
            const float fromLanding = std::hypot(px - 0.05f, pz), fromCentre = std::hypot(px, pz);
            if (fromLanding < 0.02f) nearLanding = std::max(nearLanding, v);
            if (fromCentre > wet + cell) outside = std::max(outside, v);
            if (fromCentre < wet) inside = std::max(inside, v);
        }
    EXPECT_GT(nearLanding, 0.02f);  // millimetres
    EXPECT_LT(inside, 5.0f);
    EXPECT_EQ(outside, 0);
    // The stream stops: the rings fade.
    for (int f = 0; f < 90; ++f, clock += 1.0f / 60)
        pool.Set(block, centre, clock, wet, {0, 0, -1, 0}, {0, 0, -1, 0}, true);
    float later = 0;
    for (float v : Heights(*pool.Latest())) later = std::max(later, std::fabs(v));
    EXPECT_LT(later, nearLanding * 0.5f);
    pool.Set(block, centre, clock + 1, wet, {0, 0, -1, 0}, {0, 0, -1, 0}, true);
    for (float v : Heights(*pool.Latest())) ASSERT_EQ(v, 0);
    EXPECT_EQ(block.GetTexture("_HeightField"), pool.Latest());
}

}  // namespace
}  // namespace devezer
