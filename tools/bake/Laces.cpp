// The lacing book and the lace hand tracks of the laced shoes, made for the model "Derby": the
// two free ends of the laces come out of its top eyelets and run, frame by frame, from lying
// untied beside the shoe, lifted in the fingers, crossed and pulled into a half knot, to the two
// loops and the finished bow. Each frame is laid out in shoe millimetres (DerbyLast.h) as
// polylines through a few key points, resampled at the lace's 1.75 mm segments, blended between
// the key shapes and kept outside the upper and above the floor.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "tools/assetgen/DerbyLast.h"
#include "tools/bake/Recipes.h"

namespace bake {

namespace {

using platform::Quaternion;
using platform::Vector3;

constexpr int LaceFrames = 61, LacePoints = 160;
constexpr int KnotFirst = 10, KnotCount = 21, BowFirst = 32, BowCount = 29;
constexpr float Segment = 1.75f;  // mm
constexpr float Radius = 1.4f;    // the lace's half thickness and a little room (mm)

float Smooth(float x) { return derby::Smooth(x); }

// A key shape: both laces as polylines from their eyelet, and where along each the fingers hold it.
struct Key {
    int frame;
    std::array<std::vector<Vector3>, 2> path;
    std::array<int, 2> hold{};  // the polyline vertex the fingers pinch
};

Vector3 Eyelet(float sx) {
    const derby::Point e = derby::Eyelet(0, sx, 1);
    return {e.x, e.y, e.z};
}

// The points at 1.75 mm along a polyline; past its end the lace goes on along the last segment.
std::vector<Vector3> Resample(const std::vector<Vector3>& path, int hold, int& holdIndex) {
    std::vector<Vector3> out;
    out.reserve(LacePoints);
    out.push_back(path.front());
    float holdAt = 0;
    std::size_t i = 0;
    Vector3 at = path.front();
    for (std::size_t k = 1; k <= static_cast<std::size_t>(hold) && k < path.size(); ++k)
        holdAt += (path[k] - path[k - 1]).Magnitude();
    while (static_cast<int>(out.size()) < LacePoints) {
        float left = Segment;
        while (left > 0) {
            if (i + 1 >= path.size()) {
                const Vector3 d = (path.back() - path[path.size() - 2]).Normalized();
                at = at + d * left;
                left = 0;
                break;
            }
            const float d = (path[i + 1] - at).Magnitude();
            if (d >= left) {
                at = at + (path[i + 1] - at) * (left / d);
                left = 0;
            } else {
                left -= d;
                at = path[++i];
            }
        }
        out.push_back(at);
    }
    holdIndex = std::clamp(static_cast<int>(std::lround(holdAt / Segment)), 0, LacePoints - 1);
    return out;
}

// Outside the upper and above the floor, every segment 1.75 mm, the eyelet end fixed.
void Relax(std::vector<Vector3>& lace) {
    for (int pass = 0; pass < 8; ++pass) {
        for (Vector3& p : lace) {
            p.y = std::max(p.y, Radius);
            const float top = derby::Surface(p.x, p.z, 1);
            if (top > 0 && p.y < top + Radius) p.y = top + Radius;
        }
        for (std::size_t j = 1; j < lace.size(); ++j) {
            const Vector3 d = lace[j] - lace[j - 1];
            const float m = d.Magnitude();
            lace[j] = lace[j - 1] + (m > 1e-6f ? d / m : Vector3{0, -1, 0}) * Segment;
        }
    }
}

// A small turn of lace round the knot at c.
void Wrap(std::vector<Vector3>& path, Vector3 c, float sx) {
    for (int k = 0; k <= 6; ++k) {
        const float a = 2 * 3.1415927f * static_cast<float>(k) / 6;
        path.push_back(c + Vector3{3.2f * sx * std::cos(a), 3.2f * std::sin(a), 2.2f * std::sin(a)});
    }
}

std::vector<Key> Keys() {
    std::vector<Key> keys;
    auto make = [&](int frame, auto&& shape) {
        Key key{frame, {}, {}};
        for (int lace = 0; lace < 2; ++lace) {
            const float sx = lace == 0 ? 1.0f : -1.0f;
            key.path[lace].push_back(Eyelet(sx));
            key.hold[lace] = shape(key.path[lace], sx, Eyelet(sx));
        }
        keys.push_back(std::move(key));
    };
    // Untied, the ends down the sides of the shoe and along the floor beside it.
    auto untied = [](std::vector<Vector3>& p, float sx, Vector3 e) {
        p.insert(p.end(), {{sx * 28, e.y + 3, e.z + 2},
                           {sx * 47, 96, e.z - 1},
                           {sx * 56, 55, e.z - 4},
                           {sx * 60, 12, e.z - 8},
                           {sx * 66, 1.6f, e.z - 22},
                           {sx * 80, 1.6f, e.z - 44},
                           {sx * 78, 1.6f, e.z - 72},
                           {sx * 88, 1.6f, e.z - 98},
                           {sx * 104, 1.6f, e.z - 110},
                           {sx * 118, 1.6f, e.z - 104}});
        return 2;
    };
    make(0, untied);
    make(7, untied);
    // Lifted in the fingers beside the instep.
    make(12, [](std::vector<Vector3>& p, float sx, Vector3 e) {
        p.insert(p.end(), {{sx * 28, e.y + 26, e.z + 8},
                           {sx * 52, 160, 46},
                           {sx * 58, 120, 50},
                           {sx * 62, 60, 48},
                           {sx * 66, 2, 42},
                           {sx * 72, 1.6f, -20}});
        return 2;
    });
    // Crossed over the instep, lace 0 over lace 1.
    make(21, [](std::vector<Vector3>& p, float sx, Vector3 e) {
        const float over = sx > 0 ? 6.0f : 0.0f;
        p.insert(p.end(), {{sx * 8, e.y + 16 + over, e.z + 6},
                           {-sx * 24, 140 + over, 44},
                           {-sx * 34, 110, 52},
                           {-sx * 50, 60, 50},
                           {-sx * 60, 2, 46},
                           {-sx * 70, 1.6f, -20}});
        return 2;
    });
    // The half knot pulled, the ends drawn out to the sides.
    auto knot = [](float spread) {
        return [spread](std::vector<Vector3>& p, float sx, Vector3 e) {
            const Vector3 c{0, e.y + 4, e.z + 1};
            p.push_back(c);
            Wrap(p, c, sx);
            p.insert(p.end(), {{sx * spread, 124, 36},
                               {sx * (spread + 6), 90, 40},
                               {sx * (spread + 10), 40, 42},
                               {sx * (spread + 12), 2, 40},
                               {sx * (spread + 16), 1.6f, -30}});
            return 8;
        };
    };
    make(30, knot(72));
    make(34, knot(40));
    // The loops, raised in the fingers.
    make(46, [](std::vector<Vector3>& p, float sx, Vector3 e) {
        const Vector3 c{0, e.y + 4, e.z + 1};
        p.push_back(c);
        Wrap(p, c, sx);
        p.insert(p.end(), {{sx * 20, e.y + 22, e.z + 6},
                           {sx * 46, e.y + 40, e.z + 4},
                           {sx * 30, e.y + 14, e.z - 4},
                           c,
                           {sx * 22, e.y + 2, e.z + 16},
                           {sx * 38, e.y - 10, e.z + 26},
                           {sx * 52, 80, e.z + 30},
                           {sx * 56, 40, e.z + 32},
                           {sx * 58, 4, e.z + 34}});
        return 9;
    });
    // The bow, its loops lying out to the sides and the ends hanging.
    auto bow = [](std::vector<Vector3>& p, float sx, Vector3 e) {
        const Vector3 c{0, e.y + 4, e.z + 1};
        p.push_back(c);
        Wrap(p, c, sx);
        p.insert(p.end(), {{sx * 22, e.y + 9, e.z - 3},
                           {sx * 50, e.y + 6, e.z - 8},
                           {sx * 28, e.y + 3, e.z + 6},
                           c,
                           {sx * 20, e.y + 1, e.z + 16},
                           {sx * 36, e.y - 9, e.z + 26},
                           {sx * 50, 80, e.z + 30},
                           {sx * 55, 40, e.z + 32},
                           {sx * 58, 4, e.z + 34}});
        return 10;
    };
    make(58, bow);
    make(60, bow);
    return keys;
}

// Shoe millimetres into the last's frame (metres).
Vector3 Last(Vector3 p) { return {p.x / 1000, (p.y - 75) / 1000, p.z / 1000}; }

}  // namespace

LacingRecipe Lacing() {
    const std::vector<Key> keys = Keys();
    struct Shape {
        std::array<std::vector<Vector3>, 2> lace;
        std::array<int, 2> hold{};
    };
    std::vector<Shape> shapes;
    for (const Key& k : keys) {
        Shape s;
        for (int lace = 0; lace < 2; ++lace)
            s.lace[lace] = Resample(k.path[lace], k.hold[lace], s.hold[lace]);
        shapes.push_back(std::move(s));
    }
    LacingRecipe r;
    devezer::LacingBook& b = r.book;
    b.pointsPerLace = LacePoints;
    std::vector<std::array<std::vector<Vector3>, 2>> frames(LaceFrames);
    b.frames.resize(LaceFrames);
    for (int f = 0; f < LaceFrames; ++f) {
        std::size_t a = 0;
        while (a + 2 < keys.size() && keys[a + 1].frame <= f) ++a;
        const float w = Smooth(static_cast<float>(f - keys[a].frame) /
                               static_cast<float>(keys[a + 1].frame - keys[a].frame));
        devezer::LacingFrame& frame = b.frames[static_cast<std::size_t>(f)];
        for (int lace = 0; lace < 2; ++lace) {
            std::vector<Vector3> points(LacePoints);
            for (int j = 0; j < LacePoints; ++j)
                points[j] = Vector3::LerpUnclamped(shapes[a].lace[lace][j], shapes[a + 1].lace[lace][j], w);
            Relax(points);
            const float hold = static_cast<float>(shapes[a].hold[lace]) +
                               (static_cast<float>(shapes[a + 1].hold[lace] - shapes[a].hold[lace])) * w;
            const Vector3 pad = points[static_cast<std::size_t>(std::lround(hold))];
            const float sx = lace == 0 ? 1.0f : -1.0f;
            frame.pad[lace] = Last(pad);
            frame.normal[lace] = Vector3{0.18f * sx, 1, 0.1f}.Normalized();
            frames[f][lace] = points;
            for (const Vector3& p : points) frame.points.push_back(Last(p));
        }
    }
    // Loose: spread wide to the sides, out of the foot's way.
    for (int lace = 0; lace < 2; ++lace) {
        const float sx = lace == 0 ? 1.0f : -1.0f;
        const Vector3 e = Eyelet(sx);
        int hold = 0;
        // The untied shape opened out: the same fall to the floor and curl along it, wider, so
        // that a blend of the two stays near the lace's length.
        std::vector<Vector3> p = Resample({e,
                                           {sx * 36, e.y + 8, e.z + 3},
                                           {sx * 66, 96, e.z},
                                           {sx * 82, 52, e.z - 4},
                                           {sx * 88, 12, e.z - 8},
                                           {sx * 96, 1.6f, e.z - 22},
                                           {sx * 114, 1.6f, e.z - 44},
                                           {sx * 116, 1.6f, e.z - 72},
                                           {sx * 128, 1.6f, e.z - 96},
                                           {sx * 146, 1.6f, e.z - 104}},
                                          0, hold);
        Relax(p);
        for (const Vector3& q : p) b.loose.push_back(Last(q));
    }
    // Heel frames: the untied laces stir as the heel goes in, and settle on lacing frame 0.
    b.heel.resize(devezer::LacingHeelFrames);
    for (int h = 0; h < devezer::LacingHeelFrames; ++h) {
        const float stir =
            0.35f * std::sin(3.1415927f * static_cast<float>(h) / (devezer::LacingHeelFrames - 1));
        for (int lace = 0; lace < 2; ++lace) {
            std::vector<Vector3> p = frames[0][lace];
            const float sx = lace == 0 ? 1.0f : -1.0f;
            for (std::size_t j = 1; j < p.size(); ++j)
                p[j] = p[j] + Vector3{sx * 14, 12, 6} * (stir * Smooth(static_cast<float>(j) / 60));
            if (h > 0 && h < devezer::LacingHeelFrames - 1)
                Relax(p);
            else
                p = frames[0][lace];
            for (const Vector3& q : p) b.heel[static_cast<std::size_t>(h)].push_back(Last(q));
        }
    }
    // The hands' tracks hold each lace where its pinch is, fingers closed.
    auto track = [&](int first, int count) {
        devezer::HandTrack t;
        t.first = first;
        t.count = count;
        for (int m = 0; m < count; ++m)
            for (int lace = 0; lace < 2; ++lace) {
                const devezer::LacingFrame& f = b.frames[static_cast<std::size_t>(first + m)];
                const float sx = lace == 0 ? 1.0f : -1.0f;
                const Quaternion q = Quaternion::FromToRotation({-0.065f * sx, 1, 0.1014f}, f.normal[lace]);
                t.entries.push_back({f.pad[lace], q, 1});
            }
        return t;
    };
    r.knot = track(KnotFirst, KnotCount);
    r.bow = track(BowFirst, BowCount);
    return r;
}

}  // namespace bake
