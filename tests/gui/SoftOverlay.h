#pragma once
// A CPU stand-in for the renderer's overlay pass, for tests: alpha textures kept as bytes, and
// a rasteriser that fills an overlay batch's triangles (pixel centres, scissor, bilinear
// texels, straight-alpha blending) into an RGBA image.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/gui/GlyphAtlas.h"
#include "platform/io/Png.h"
#include "platform/render/Overlay.h"

namespace devezer_test {

struct SoftTexture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> alpha;  // row 0 at v = 0
};

class SoftTextureHost final : public platform::GuiTextureHost {
public:
    const platform::Texture* CreateAlphaTexture(int width, int height) override {
        auto t = std::make_unique<SoftTexture>();
        t->width = width, t->height = height;
        t->alpha.assign(static_cast<std::size_t>(width * height), 0);
        const auto* key = reinterpret_cast<const platform::Texture*>(t.get());
        textures[key] = std::move(t);
        ++created;
        return key;
    }
    void UpdateAlphaTexture(const platform::Texture* texture, platform::RectInt rect, const std::uint8_t* pixels,
                            int stride) override {
        SoftTexture& t = *textures.at(texture);
        for (int row = 0; row < rect.height; ++row)
            std::copy(pixels + row * stride, pixels + row * stride + rect.width,
                      t.alpha.begin() + (rect.y + row) * t.width + rect.x);
        ++updates;
    }
    void DestroyTexture(const platform::Texture* texture) override { textures.erase(texture); }

    const SoftTexture* Find(const platform::Texture* t) const {
        auto it = textures.find(t);
        return it == textures.end() ? nullptr : it->second.get();
    }
    std::map<const platform::Texture*, std::unique_ptr<SoftTexture>> textures;
    int created = 0, updates = 0;
};

inline float SampleAlpha(const SoftTexture& t, float u, float v) {
    const float x = u * t.width - 0.5f, y = v * t.height - 0.5f;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    auto at = [&](int xi, int yi) {
        xi = std::clamp(xi, 0, t.width - 1), yi = std::clamp(yi, 0, t.height - 1);
        return t.alpha[static_cast<std::size_t>(yi * t.width + xi)] / 255.0f;
    };
    return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
           (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
}

// Draws the batch over image (RGBA8, top row first). Textures unknown to the host draw as
// plain colour, as the renderer draws a null texture.
inline void Rasterise(const platform::OverlayBatch& batch, const SoftTextureHost& host, platform::Image& image) {
    using platform::Vector2;
    for (const platform::OverlayCommand& cmd : batch.commands) {
        int cx0 = 0, cy0 = 0, cx1 = image.width, cy1 = image.height;
        if (cmd.clip.width > 0) {
            cx0 = std::max(cx0, cmd.clip.x), cy0 = std::max(cy0, cmd.clip.y);
            cx1 = std::min(cx1, cmd.clip.x + cmd.clip.width), cy1 = std::min(cy1, cmd.clip.y + cmd.clip.height);
        }
        const SoftTexture* tex = host.Find(cmd.texture);
        for (std::uint32_t i = cmd.firstIndex; i + 2 < cmd.firstIndex + cmd.indexCount; i += 3) {
            const platform::OverlayVertex& a = batch.vertices[batch.indices[i]];
            const platform::OverlayVertex& b = batch.vertices[batch.indices[i + 1]];
            const platform::OverlayVertex& c = batch.vertices[batch.indices[i + 2]];
            const float area = (b.position.x - a.position.x) * (c.position.y - a.position.y) -
                               (c.position.x - a.position.x) * (b.position.y - a.position.y);
            if (std::fabs(area) < 1e-9f) continue;
            const int x0 = std::max(cx0, static_cast<int>(std::floor(std::min({a.position.x, b.position.x, c.position.x}))));
            const int x1 = std::min(cx1, static_cast<int>(std::ceil(std::max({a.position.x, b.position.x, c.position.x}))));
            const int y0 = std::max(cy0, static_cast<int>(std::floor(std::min({a.position.y, b.position.y, c.position.y}))));
            const int y1 = std::min(cy1, static_cast<int>(std::ceil(std::max({a.position.y, b.position.y, c.position.y}))));
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const Vector2 p{x + 0.5f, y + 0.5f};
                    const float w0 = ((b.position.x - p.x) * (c.position.y - p.y) - (c.position.x - p.x) * (b.position.y - p.y)) / area;
                    const float w1 = ((c.position.x - p.x) * (a.position.y - p.y) - (a.position.x - p.x) * (c.position.y - p.y)) / area;
                    const float w2 = 1 - w0 - w1;
                    if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                    auto mix = [&](float va, float vb, float vc) { return va * w0 + vb * w1 + vc * w2; };
                    float r = mix(a.color.r, b.color.r, c.color.r) / 255.0f;
                    float g = mix(a.color.g, b.color.g, c.color.g) / 255.0f;
                    float bl = mix(a.color.b, b.color.b, c.color.b) / 255.0f;
                    float al = mix(a.color.a, b.color.a, c.color.a) / 255.0f;
                    if (tex) al *= SampleAlpha(*tex, mix(a.uv.x, b.uv.x, c.uv.x), mix(a.uv.y, b.uv.y, c.uv.y));
                    std::uint8_t* px = &image.rgba[static_cast<std::size_t>((y * image.width + x) * 4)];
                    const float src[3] = {r, g, bl};
                    for (int k = 0; k < 3; ++k)
                        px[k] = static_cast<std::uint8_t>(std::lround(px[k] * (1 - al) + src[k] * 255.0f * al));
                    px[3] = static_cast<std::uint8_t>(std::lround(std::min(255.0f, px[3] * (1 - al) + 255.0f * al)));
                }
        }
    }
}

inline platform::Image Blank(int width, int height, platform::Color32 fill) {
    platform::Image image;
    image.width = width, image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width * height * 4));
    for (int i = 0; i < width * height; ++i) {
        image.rgba[i * 4] = fill.r, image.rgba[i * 4 + 1] = fill.g, image.rgba[i * 4 + 2] = fill.b,
        image.rgba[i * 4 + 3] = fill.a;
    }
    return image;
}

}  // namespace devezer_test
