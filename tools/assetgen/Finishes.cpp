// The room finishes' textures: for each family a colour map (detail around a linear mean of
// about 0.8, which the material's colour tints), a slope map (red and green the height's gradient along u
// and v around 0.5, blue the cavities, 1 open) and a finish map (red the local gloss, green the
// wear), all from one tileable height and tone per family; the woven and printed pictures laid
// into rugs and bindings; the hills outside; the fitted floor's oiled boards and the wear of the
// paths the shoes take. Seeded noise only: the same bytes every run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "platform/io/Png.h"
#include "tools/assetgen/Content.h"
#include "tools/assetgen/Noise.h"
#include "tools/assetgen/Plan.h"

namespace assetgen {

namespace {

using noise::Fbm;
using noise::Hash;
using noise::Noise;
using noise::Rand;
// Distance to the nearest of a tileable grid of jittered points (cells per side), 0..~1.
float Cells(float u, float v, int cells, int seed) {
    const float x = u * cells, y = v * cells;
    const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    float best = 9;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            const int cx = xi + i, cy = yi + j;
            const int wx = ((cx % cells) + cells) % cells, wy = ((cy % cells) + cells) % cells;
            const float px = cx + Rand(wx, wy, seed), py = cy + Rand(wx, wy, seed + 1);
            best = std::min(best, (px - x) * (px - x) + (py - y) * (py - y));
        }
    return std::sqrt(best);
}

constexpr float Tau = 6.2831853f;

struct Tone {
    float r, g, b;
};

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); }

std::vector<std::uint8_t> Encode(int w, int h, const std::function<Tone(int, int)>& pixel) {
    platform::Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Tone c = pixel(x, y);
            std::uint8_t* p = &img.rgba[(std::size_t(y) * w + x) * 4];
            p[0] = Byte(c.r);
            p[1] = Byte(c.g);
            p[2] = Byte(c.b);
            p[3] = 255;
        }
    return platform::EncodePng(img);
}

float ToSrgb(float linear) {
    const float c = std::clamp(linear, 0.0f, 1.0f);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
}

// One finish family: its tone (colour detail) and height over the tile (u, v in 0..1), and its
// gloss and wear.
struct Family {
    const char* name;
    int size;
    std::function<Tone(float, float)> tone;
    std::function<float(float, float)> height;  // 0..1
    float relief;                               // gradient scale
    std::function<Tone(float, float)> finish;   // red gloss, green wear
};

void AddFamily(Outputs& out, const Family& f) {
    const int n = f.size;
    std::vector<float> h(std::size_t(n) * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) h[std::size_t(y) * n + x] = f.height((x + 0.5f) / n, (y + 0.5f) / n);
    auto at = [&](int x, int y) { return h[std::size_t((y + n) % n) * n + std::size_t((x + n) % n)]; };
    const std::string base = std::string("Interiors/") + f.name;
    // The tones are linear factors; the colour map is read as sRGB, so it is written so.
    out[base + "Color.png"] = Encode(n, n, [&](int x, int y) {
        const Tone t = f.tone((x + 0.5f) / n, (y + 0.5f) / n);
        return Tone{ToSrgb(t.r), ToSrgb(t.g), ToSrgb(t.b)};
    });
    out[base + "Slope.png"] = Encode(n, n, [&](int x, int y) {
        const float du = (at(x + 1, y) - at(x - 1, y)) * f.relief, dv = (at(x, y + 1) - at(x, y - 1)) * f.relief;
        const float around = (at(x + 2, y) + at(x - 2, y) + at(x, y + 2) + at(x, y - 2)) * 0.25f;
        const float cavity = std::clamp(1 - (around - at(x, y)) * 6, 0.0f, 1.0f);
        return Tone{0.5f + du, 0.5f + dv, cavity};
    });
    out[base + "Finish.png"] = Encode(n, n, [&](int x, int y) { return f.finish((x + 0.5f) / n, (y + 0.5f) / n); });
}

Tone Grey(float v) { return {v, v, v}; }
Tone Mix(Tone a, Tone b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Wood along u: long streaks of the figure, fine lines of the growth rings across them, bent a
// little by a slow warp, and open pores; 0..1.
float Grain(float u, float v, int seed, float rings) {
    const float warp = Fbm(u * 0.5f, v, 2, 3, seed) * 0.35f;
    const float streaks = Fbm(u * 0.125f, v * 2, 2, 5, seed + 1);
    const float lines = 0.5f + 0.5f * std::sin((v * rings + warp * 3) * Tau);
    const float pores = Rand(int(u * 512), int(v * 1024), seed + 2) > 0.97f ? 1.0f : 0.0f;
    return std::clamp(0.6f * streaks + 0.25f * lines * lines * lines + 0.15f * pores, 0.0f, 1.0f);
}

Tone Plain(float v) { return Grey(v); }

// A plain or twill weave of threads per tile, with slubs.
float Weave(float u, float v, int threads, int seed, bool twill) {
    const float x = u * threads, y = v * threads;
    const int xi = static_cast<int>(x), yi = static_cast<int>(y);
    const bool over = twill ? ((xi + yi) % 4) < 2 : ((xi + yi) % 2) == 0;
    const float fx = x - xi, fy = y - yi;
    const float thread = over ? std::sin(fy * 3.14159f) : std::sin(fx * 3.14159f);
    return 0.55f * thread + 0.45f * Fbm(u, v, 8, 3, seed);
}

}  // namespace

void AddFinishTextures(Outputs& out) {
    const Family families[] = {
        {"Oak", 256,
         [](float u, float v) {
             const float g = Grain(u, v, 301, 40);
             const float fleck = Rand(int(u * 64), int(v * 256), 303) > 0.992f ? 0.06f : 0;
             return Mix({0.92f, 0.88f, 0.84f}, {0.66f, 0.58f, 0.50f}, 0.8f * g - fleck);
         },
         [](float u, float v) { return 0.7f * Grain(u, v, 301, 40) + 0.3f * Fbm(u, v, 16, 2, 304); }, 0.35f,
         [](float u, float v) { return Tone{0.85f + 0.15f * Fbm(u, v, 4, 3, 305), 0.2f * Fbm(u, v, 2, 3, 306), 0}; }},
        {"Walnut", 256,
         [](float u, float v) {
             const float g = Grain(u, v, 311, 28);
             return Mix({0.90f, 0.86f, 0.83f}, {0.68f, 0.62f, 0.58f}, 0.85f * g);
         },
         [](float u, float v) { return 0.5f * Grain(u, v, 311, 28) + 0.5f * Fbm(u, v, 32, 2, 313); }, 0.15f,
         [](float u, float v) { return Tone{0.9f + 0.1f * Fbm(u, v, 4, 3, 314), 0.15f * Fbm(u, v, 2, 3, 315), 0}; }},
        {"Plaster", 128,
         [](float u, float v) { return Plain(0.88f + 0.1f * Fbm(u, v, 4, 5, 321)); },
         [](float u, float v) { return 0.7f * Fbm(u, v, 3, 4, 322) + 0.3f * Fbm(u, v, 24, 2, 323); }, 0.7f,
         [](float u, float v) { return Tone{0.7f + 0.3f * Fbm(u, v, 6, 3, 324), 0.3f, 0}; }},
        {"Marble", 256,
         [](float u, float v) {
             const float vein = std::fabs(std::sin((u * 2 + v * 3 + Fbm(u, v, 3, 5, 331) * 2.6f) * 3.14159f));
             const float fine = std::fabs(std::sin((u * 5 - v * 4 + Fbm(u, v, 5, 4, 332) * 3) * 3.14159f));
             return Mix(Grey(0.97f), {0.72f, 0.73f, 0.76f},
                        0.75f * std::pow(1 - vein, 12.0f) + 0.3f * std::pow(1 - fine, 20.0f));
         },
         [](float u, float v) { return 0.2f * Fbm(u, v, 8, 2, 333); }, 0.2f,
         [](float u, float v) { return Tone{0.9f + 0.1f * Fbm(u, v, 4, 2, 334), 0.1f, 0}; }},
        {"Leather", 128,
         [](float u, float v) { return Plain(0.82f + 0.14f * Fbm(u, v, 4, 4, 341) - 0.06f * (1 - Cells(u, v, 24, 342))); },
         [](float u, float v) { return std::min(1.0f, Cells(u, v, 24, 342) * 1.4f) * 0.8f + 0.2f * Fbm(u, v, 8, 2, 343); }, 0.6f,
         [](float u, float v) { return Tone{0.75f + 0.25f * Fbm(u, v, 4, 3, 344), 0.4f * Fbm(u, v, 2, 2, 345), 0}; }},
        {"Linen", 128,
         [](float u, float v) { return Plain(0.82f + 0.16f * Weave(u, v, 48, 351, false)); },
         [](float u, float v) { return Weave(u, v, 48, 351, false); }, 1.2f,
         [](float, float) { return Tone{0.6f, 0.0f, 0}; }},
        {"Velvet", 128,
         [](float u, float v) { return Plain(0.80f + 0.18f * Fbm(u, v * 0.5f, 8, 4, 361)); },
         [](float u, float v) { return Fbm(u, v, 32, 2, 362); }, 0.5f,
         [](float, float) { return Tone{0.5f, 0.0f, 0}; }},
        {"Jacquard", 256,
         [](float u, float v) {
             // A woven figure: lozenges of the pattern yarn on a ground of fine twill.
             const float fu = std::fabs(std::fmod(u * 4, 1.0f) - 0.5f), fv = std::fabs(std::fmod(v * 4, 1.0f) - 0.5f);
             const float figure = (fu + fv) < 0.32f ? 1.0f : 0.0f;
             return Plain(0.78f + 0.1f * Weave(u, v, 96, 371, true) + 0.12f * figure);
         },
         [](float u, float v) { return Weave(u, v, 96, 371, true); }, 1.0f,
         [](float, float) { return Tone{0.65f, 0.0f, 0}; }},
        {"Terry", 128,
         [](float u, float v) { return Plain(0.80f + 0.16f * Rand(int(u * 64), int(v * 64), 381)); },
         [](float u, float v) { return 1 - std::min(1.0f, Cells(u, v, 32, 382) * 1.6f); }, 1.0f,
         [](float, float) { return Tone{0.4f, 0.0f, 0}; }},
        {"Glaze", 128,
         [](float u, float v) { return Plain(0.92f + 0.06f * Fbm(u, v, 3, 4, 391)); },
         [](float u, float v) {
             // The faint crazing of a fired glaze.
             const float c = Cells(u, v, 10, 392);
             return 0.85f + 0.1f * Fbm(u, v, 4, 2, 393) - (c < 0.05f ? 0.3f : 0.0f);
         },
         0.25f,
         [](float u, float v) { return Tone{0.95f + 0.05f * Fbm(u, v, 4, 2, 394), 0.05f, 0}; }},
        {"Steel", 128,
         [](float u, float v) { return Plain(0.86f + 0.1f * Fbm(u * 0.05f, v * 8, 1, 4, 401)); },
         [](float u, float v) { return Fbm(u * 0.05f, v * 8, 1, 4, 401); }, 0.3f,
         [](float u, float v) { return Tone{0.85f + 0.15f * Fbm(u, v, 4, 2, 402), 0.15f, 0}; }},
        {"Copper", 128,
         [](float u, float v) { return Plain(0.84f + 0.12f * Fbm(u, v, 4, 4, 411)); },
         [](float u, float v) { return std::min(1.0f, Cells(u, v, 8, 412) * 1.3f); }, 0.5f,
         [](float u, float v) { return Tone{0.8f + 0.2f * Fbm(u, v, 4, 2, 413), 0.35f * Fbm(u, v, 2, 2, 414), 0}; }},
        {"Citrus", 128,
         [](float u, float v) { return Plain(0.84f + 0.12f * Fbm(u, v, 8, 3, 421)); },
         [](float u, float v) { return std::min(1.0f, Cells(u, v, 40, 422) * 1.5f); }, 0.5f,
         [](float, float) { return Tone{0.9f, 0.1f, 0}; }},
    };
    for (const Family& f : families) AddFamily(out, f);

    // Gilt tooling on book spines and covers: a border and bands, bright where it is pressed in.
    out["Interiors/Tooling.png"] = Encode(128, 256, [](int x, int y) {
        const float u = (x + 0.5f) / 128, v = (y + 0.5f) / 256;
        const float edge = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
        const bool border = edge > 0.05f && edge < 0.075f;
        const float band = std::fabs(std::fmod(v * 5, 1.0f) - 0.5f);
        const bool bands = (v > 0.12f && v < 0.88f) && band > 0.46f;
        return Grey(border || bands ? 1.0f : 0.0f);
    });
}

// The hills outside the windows at sunrise, painted as a panorama: a pale sky warming toward
// the sun, ridges stepping down in blue haze, terraced slopes and stone walls in the nearest.
void AddHills(Outputs& out) {
    out["Hills.png"] = Encode(1024, 256, [](int x, int y) {
        const float u = (x + 0.5f) / 1024, up = 1 - (y + 0.5f) / 256;
        Tone sky = Mix({0.98f, 0.86f, 0.68f}, {0.56f, 0.72f, 0.88f}, std::clamp((up - 0.35f) / 0.6f, 0.0f, 1.0f));
        const float sun = std::exp(-((u - 0.25f) * (u - 0.25f) * 90 + (up - 0.42f) * (up - 0.42f) * 60));
        sky = Mix(sky, {1.0f, 0.95f, 0.82f}, std::min(1.0f, sun * 1.2f));
        Tone c = sky;
        const Tone ridges[4] = {{0.66f, 0.68f, 0.74f}, {0.55f, 0.56f, 0.58f}, {0.56f, 0.52f, 0.42f}, {0.48f, 0.45f, 0.32f}};
        for (int k = 0; k < 4; ++k) {
            const float line = 0.44f - 0.09f * k + 0.05f * std::sin(u * Tau * (1 + k) + k * 1.3f) +
                               0.04f * (Fbm(u, 0.2f * k, 6, 3, 431 + k) - 0.5f);
            if (up < line) {
                c = ridges[k];
                // The nearer slopes are terraced: a stone wall every few metres of the hill.
                if (k >= 2) {
                    const float step = std::fmod((line - up) * (24 + 8 * k) + Fbm(u, 0, 12, 2, 441) * 2, 1.0f);
                    if (step < 0.12f) c = Mix(c, {0.78f, 0.72f, 0.6f}, 0.7f);
                    if (Rand(int(u * 400), int(up * 200), 451) > 0.93f) c = Mix(c, {0.30f, 0.36f, 0.22f}, 0.8f);
                }
                // Haze over the farther ridges.
                c = Mix(c, sky, 0.35f * (3 - k) / 3.0f);
            }
        }
        return c;
    });
}

// The fitted floor's oak: boards along u, toned by their own vertex colours.
void AddOiledOak(Outputs& out) {
    // The boards' colour is in this map (the fitted floor's material has no colour of its own):
    // oiled oak, warm and a little golden.
    Family oiled{"Oiled", 256,
                 [](float u, float v) {
                     const float g = Grain(u, v, 461, 36);
                     return Mix({0.50f, 0.31f, 0.17f}, {0.33f, 0.19f, 0.09f}, 0.8f * g);
                 },
                 [](float u, float v) { return 0.7f * Grain(u, v, 461, 36) + 0.3f * Fbm(u, v, 16, 2, 463); }, 0.35f,
                 [](float u, float v) { return Tone{0.8f + 0.2f * Fbm(u, v, 4, 3, 464), 0, 0}; }};
    AddFamily(out, oiled);
    // The wear of the floor over the whole flat (x -9.1 .. 2.7, z -3.6 .. 3.95, one pixel per
    // 2.3 cm): the paths between the places of the morning, dulled and paler.
    const auto& stations = plan::Stations;
    out["Interiors/ShoeMarks.png"] = Encode(512, 336, [&](int x, int y) {
        const float wx = -9.1f + (x + 0.5f) / 512 * 11.8f, wz = -3.6f + (1 - (y + 0.5f) / 336) * 7.55f;
        float wear = 0;
        for (const plan::Station& s : stations) {
            const float d2 = (wx - s.stand.x) * (wx - s.stand.x) + (wz - s.stand.y) * (wz - s.stand.y);
            wear = std::max(wear, std::exp(-d2 / 0.18f));
        }
        // The hall's run from the bedroom door to the entry.
        if (wz > 0.2f && wz < 1.6f && wx < -2.4f) wear = std::max(wear, 0.45f * std::exp(-(wz - 0.9f) * (wz - 0.9f) / 0.2f));
        wear *= 0.7f + 0.3f * Fbm(wx * 0.3f, wz * 0.3f, 8, 3, 471);
        return Grey(wear);
    });
}

}  // namespace assetgen
