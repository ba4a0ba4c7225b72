// Every generated texture, drawn from seeded noise so the same bytes come out each time. Grain,
// weave and stone maps are light and nearly neutral: their materials' colours tint them. Rugs,
// printed pages and the painting carry their own colours.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "platform/io/Png.h"
#include "tools/assetgen/Content.h"
#include "tools/assetgen/Noise.h"

namespace assetgen {

namespace {

using noise::Fbm;
using noise::Hash;
using noise::Noise;
using noise::Rand;

struct Rgb {
    float r, g, b;
};
Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb Scale(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }

std::vector<std::uint8_t> Draw(int w, int h, const std::function<Rgb(float, float, int, int)>& pixel) {
    platform::Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = pixel((x + 0.5f) / w, (y + 0.5f) / h, x, y);
            std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255 + 0.5f);
            p[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255 + 0.5f);
            p[2] = static_cast<std::uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255 + 0.5f);
            p[3] = 255;
        }
    return platform::EncodePng(img);
}

Rgb Grey(float v) { return {v, v, v}; }

Rgb Wood(float u, float v, int seed, float figure) {
    // Grain runs along u: long streaks bent by a slow warp, with pores and growth rings.
    const float warp = Fbm(u, v, 2, 3, seed) * 0.8f;
    const float rings = std::sin((v * 22 + warp * 6) * 3.14159f);
    const float streak = Fbm(u * 0.25f, v * 4, 4, 4, seed + 5);
    const float pores = Rand(static_cast<int>(u * 512), static_cast<int>(v * 2048), seed) > 0.985f ? 0.9f : 1.0f;
    const float t = 0.86f + 0.08f * rings * figure + 0.1f * (streak - 0.5f);
    return Scale(Mix({1.0f, 0.96f, 0.9f}, {0.86f, 0.78f, 0.68f}, 1 - t), pores);
}

Rgb Weave(float u, float v, int cells, int seed, bool twill) {
    const float x = u * cells, y = v * cells;
    const int xi = static_cast<int>(x), yi = static_cast<int>(y);
    const bool over = twill ? ((xi + yi) % 4) < 2 : ((xi + yi) % 2) == 0;
    const float fx = x - xi, fy = y - yi;
    const float thread = over ? 0.5f + 0.5f * std::sin(fy * 3.14159f) : 0.5f + 0.5f * std::sin(fx * 3.14159f);
    const float slub = Fbm(u, v, 8, 3, seed);
    return Grey(0.84f + 0.1f * thread + 0.08f * (slub - 0.5f));
}

Rgb RugField(float u, float v, Rgb field, Rgb border, Rgb motif, Rgb accent, int seed, bool medallions) {
    // Concentric borders, then a field with a repeating motif; worn a little by noise.
    const float du = std::min(u, 1 - u), dv = std::min(v, 1 - v);
    const float edge = std::min(du * 2.2f, dv * 1.0f);
    Rgb c = field;
    if (edge < 0.035f) c = border;
    else if (edge < 0.05f) c = accent;
    else if (edge < 0.09f) c = (static_cast<int>((u + v) * 60) % 2) ? border : motif;
    else if (edge < 0.1f) c = accent;
    else {
        const float mu = u * (medallions ? 3 : 6), mv = v * (medallions ? 1.5f : 4);
        const float fu = mu - std::floor(mu) - 0.5f, fv = mv - std::floor(mv) - 0.5f;
        const float diamond = std::fabs(fu) + std::fabs(fv);
        if (diamond < 0.18f) c = accent;
        else if (diamond < 0.3f) c = motif;
        else if (diamond > 0.42f && diamond < 0.46f) c = motif;
    }
    const float wear = 0.9f + 0.18f * Fbm(u, v, 16, 3, seed);
    const float knot = 0.95f + 0.05f * Rand(static_cast<int>(u * 512), static_cast<int>(v * 256), seed);
    return Scale(c, wear * knot);
}

}  // namespace

void AddTextures(Outputs& out) {
    AddFinishTextures(out);
    AddHills(out);
    AddOiledOak(out);
    auto add = [&](const std::string& path, std::vector<std::uint8_t> png) { out[path + ".png"] = std::move(png); };
    add("Interiors/TileColor", Draw(256, 256, [](float u, float v, int, int) {
        const float fu = u * 2 - std::floor(u * 2), fv = v * 2 - std::floor(v * 2);
        const bool grout = fu < 0.025f || fu > 0.975f || fv < 0.025f || fv > 0.975f;
        const int tile = static_cast<int>(u * 2) + 2 * static_cast<int>(v * 2);
        return grout ? Grey(0.72f) : Grey(0.95f + 0.03f * Rand(tile, 0, 3) + 0.02f * Fbm(u, v, 8, 3, 4));
    }));
    add("Interiors/FloorBoards", Draw(512, 512, [](float u, float v, int, int) {
        // Eight boards across, each broken into lengths with staggered joints.
        const int board = static_cast<int>(v * 8);
        const float shift = Rand(board, 1, 21);
        const float along = u + shift;
        const float len = 0.5f + 0.5f * Rand(board, 2, 22);
        const int piece = static_cast<int>(std::floor(along / len));
        const float inPiece = along / len - piece;
        const float fv = v * 8 - board;
        const bool seam = fv < 0.02f || fv > 0.98f || inPiece < 0.004f;
        Rgb c = Wood(along * 0.5f, (v + Rand(board, piece, 23)) * 0.5f, 31 + board * 7 + piece, 0.7f);
        c = Scale(c, 0.92f + 0.12f * Rand(board, piece, 24));
        return seam ? Scale(c, 0.55f) : c;
    }));
    add("RevuWalnut", Draw(256, 512, [](float u, float v, int, int) {
        Rgb c = Wood(v, u, 51, 1.0f);
        return Scale(c, 0.95f + 0.05f * std::sin(v * 40 + Fbm(u, v, 3, 3, 52) * 8));
    }));
    add("RevuTwill", Draw(256, 256, [](float u, float v, int, int) { return Weave(u, v, 64, 62, true); }));
    add("CottonFiber", Draw(256, 256, [](float u, float v, int, int) { return Weave(u, v, 128, 63, false); }));
    add("Interiors/Soumak", Draw(512, 288, [](float u, float v, int, int) {
        return RugField(u, v, {0.55f, 0.14f, 0.12f}, {0.12f, 0.16f, 0.32f}, {0.86f, 0.74f, 0.52f}, {0.2f, 0.42f, 0.46f}, 111, true);
    }));
    add("Interiors/Kilim", Draw(512, 288, [](float u, float v, int, int) {
        return RugField(u, v, {0.84f, 0.72f, 0.54f}, {0.48f, 0.2f, 0.14f}, {0.2f, 0.26f, 0.4f}, {0.62f, 0.36f, 0.18f}, 121, false);
    }));
    add("Interiors/Coir", Draw(256, 384, [](float u, float v, int x, int y) {
        const float fibre = Rand(x, y / 3, 131);
        const float du = std::min(u, 1 - u), dv = std::min(v, 1 - v);
        const bool border = std::min(du, dv * 1.5f) < 0.06f;
        const Rgb base = border ? Rgb{0.3f, 0.22f, 0.16f} : Rgb{0.62f, 0.47f, 0.3f};
        return Scale(base, 0.82f + 0.3f * fibre);
    }));
    add("Interiors/Runner", Draw(512, 256, [](float u, float v, int, int) {
        return RugField(u, v, {0.2f, 0.3f, 0.46f}, {0.86f, 0.8f, 0.68f}, {0.7f, 0.52f, 0.3f}, {0.86f, 0.8f, 0.68f}, 141, false);
    }));
    auto pages = [](float u, float v, int, int) {
        // Two pages side by side (the spine at u = 0.5), each with a column of printed lines and
        // a heading; the paper a little shaded toward the spine.
        const float side = u < 0.5f ? u * 2 : (u - 0.5f) * 2;
        const float page = u < 0.5f ? 0 : 1;
        const float spine = std::min(std::fabs(u - 0.5f) * 12, 1.0f);
        Rgb paper = Scale({0.97f, 0.94f, 0.86f}, 0.88f + 0.12f * spine);
        const float x = page == 0 ? 1 - side : side;  // from the spine outward
        const bool inColumn = x > 0.12f && x < 0.9f && v > 0.1f && v < 0.9f;
        if (inColumn) {
            const float line = (v - 0.1f) * 26;
            const int row = static_cast<int>(line);
            const float f = line - row;
            const bool heading = row == 0;
            const float end = heading ? 0.6f : (row % 7 == 6 ? 0.5f : 0.88f);
            if (f > 0.3f && f < 0.72f && x < end && (heading || Rand(static_cast<int>(x * 60), row + int(page) * 40, 151) > 0.12f))
                paper = Scale(heading ? Rgb{0.45f, 0.12f, 0.1f} : Rgb{0.18f, 0.16f, 0.14f}, 1.0f);
        }
        return paper;
    };
    add("Interiors/PrintedPages", Draw(512, 256, pages));
    add("RevuPages", Draw(512, 256, pages));
    add("Sunrise", Draw(512, 288, [](float u, float v, int, int) {
        // An oil sketch of the hills at sunrise: warm sky over layered ridges, the sun low.
        const float y = 1 - v;  // up
        Rgb sky = Mix({0.98f, 0.72f, 0.42f}, {0.42f, 0.56f, 0.74f}, std::clamp((y - 0.3f) / 0.7f, 0.0f, 1.0f));
        const float sun = std::exp(-(((u - 0.68f) * (u - 0.68f)) * 60 + ((y - 0.42f) * (y - 0.42f)) * 110));
        sky = Mix(sky, {1.0f, 0.92f, 0.7f}, std::min(1.0f, sun * 1.4f));
        Rgb c = sky;
        const Rgb ridges[3] = {{0.62f, 0.5f, 0.52f}, {0.42f, 0.38f, 0.34f}, {0.3f, 0.33f, 0.22f}};
        for (int k = 0; k < 3; ++k) {
            const float h = 0.42f - 0.11f * k + 0.06f * std::sin(u * (4 + k * 3) + k) + 0.05f * (Fbm(u, 0.3f * k, 3, 3, 161 + k) - 0.5f);
            if (y < h) c = Mix(ridges[k], sky, 0.25f * (2 - k) * std::clamp((h - y) * 2, 0.0f, 1.0f) * 0.2f);
        }
        const float stroke = 0.94f + 0.1f * Fbm(u * 3, v, 16, 3, 171);
        return Scale(c, stroke);
    }));
    // The hands' skin carries its tone (the portrait's hand material is near white); the face's
    // complexion is a light grain, its tones in the face's own colours.
    add("Character/HandSkin", Draw(128, 128, [](float u, float v, int, int) {
        // The face's tone (its vertex colours) over the game's near-white hand tint, so that the
        // back of the hand is the face's skin and the palm (its own warmer, fixed tone) a little
        // lighter in the light, not another colour.
        return Scale(Rgb{0.929f, 0.63f, 0.495f}, 0.95f + 0.05f * Fbm(u, v, 8, 4, 181));
    }));
    add("Character/Complexion", Draw(128, 128, [](float u, float v, int, int) {
        return Scale(Rgb{1.0f, 0.985f, 0.97f}, 0.95f + 0.05f * Fbm(u, v, 16, 4, 191));
    }));
}

}  // namespace assetgen
