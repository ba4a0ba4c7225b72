#include "tools/bake/Recipes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>

#include "platform/math/MathUtil.h"

namespace bake {

namespace {

constexpr float Pi = 3.14159265358979f;

float Ease(float a, float b, float t) { return platform::Window(a, b, t); }

}  // namespace

// ---- Armhole rings ----------------------------------------------------------------------------

std::vector<Vector3> ArmholeRing(int sign, int points) {
    // An ellipse on the side of the torso around the arm root at (sign 0.19, 0, 0.46): 0.075 m
    // up and down (armpit to shoulder top) and 0.055 m front to back. A column's direction in the
    // sleeve's cross-section is (sign cos phi, -sign sin phi, 0) with the arm hanging, so its
    // cosine runs from the armpit (inward, down) to the shoulder (outward, up) and its sine to
    // the front (y < 0) on the right arm.
    std::vector<Vector3> ring;
    const float s = static_cast<float>(sign);
    for (int c = 0; c < points; ++c) {
        const float phi = Pi + 2 * Pi * static_cast<float>(c) / static_cast<float>(points);
        ring.push_back({s * 0.175f, -s * 0.055f * std::sin(phi), 0.415f + 0.075f * std::cos(phi)});
    }
    return ring;
}

// ---- Palm hollow ------------------------------------------------------------------------------

float PalmFloorHeight(float along, float across, float base) {
    const float l = (along - 60) / 40, a = (across - 5) / 30;
    return base + std::min(8 * l * l + 8 * a * a, PalmBowlDepth);
}

float PalmSkinHeight(float along, float across, float base) {
    if (std::fabs(across) > 40 || along > 150) return -1;
    return PalmFloorHeight(along, across, base);
}

namespace {

std::int16_t Tenths(float mm) { return static_cast<std::int16_t>(std::lround(mm * 10)); }

// Water held over the floor cells (2 x 2 mm each) at a level, in mm^3.
double HeldVolume(const PalmHollow& h, double level) {
    double v = 0;
    for (std::int16_t f : h.floor) v += std::max(level - f * 0.1, 0.0) * 4.0;
    return v;
}

}  // namespace

float PalmLevelFor(const PalmHollow& h, float cubicMillimetres) {
    double lo = std::numeric_limits<double>::infinity(), hi = 0;
    for (std::int16_t f : h.floor) {
        lo = std::min(lo, f * 0.1);
        hi = std::max(hi, f * 0.1);
    }
    if (cubicMillimetres <= 0) return static_cast<float>(lo);
    hi += cubicMillimetres / (4.0 * h.floor.size()) + 1;  // surely above the level
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (lo + hi);
        (HeldVolume(h, mid) < cubicMillimetres ? lo : hi) = mid;
    }
    return static_cast<float>(0.5 * (lo + hi));
}

PalmHollow BakePalmHollow(float base) {
    PalmHollow h;
    for (int r = 0; r < PalmFloorRows; ++r)
        for (int c = 0; c < PalmFloorColumns; ++c)
            h.floor[r * PalmFloorColumns + c] = Tenths(PalmFloorHeight(6.0f + 2 * r, -28.0f + 2 * c, base));
    for (int l = 0; l < PalmTopRows; ++l)
        for (int a = -46; a <= 48; ++a)
            h.top[(a + 46) + PalmTopColumns * l] = Tenths(PalmSkinHeight(static_cast<float>(l), static_cast<float>(a), base));
    // The levels come from the stored floor, so they agree with what the game reads: entry k
    // holds k/2 mL (k * 500 mm^3).
    for (int k = 0; k < PalmLevels; ++k) h.store[k] = PalmLevelFor(h, 500.0f * static_cast<float>(k));
    return h;
}

// ---- Face cloth, light volumes ----------------------------------------------------------------

namespace {
// The bolster and the head on it.
constexpr float bolsterY = 0.70f, bolsterZ = -1.69f, bolsterRadius = 0.11f;
constexpr float normalY = 0.857f, normalZ = 0.514f;
constexpr float headX = -0.15f;     // the body's centre line across the bed
constexpr float lyingPress = 0.04f;  // how far the lying head reaches into the bolster's give (m)
constexpr float onset = 0.019f;      // the bolster's soft onset: contact begins this far out
constexpr float restingBias = -0.5f, restingGain = 0.0001f;
}  // namespace

float BolsterHeadHeight(int slice, float x, float s) {
    const float top = normalY * bolsterY + normalZ * bolsterZ + bolsterRadius;  // the bolster's crest
    const float crest = normalZ * bolsterY - normalY * bolsterZ;              // and its cross coordinate
    float press, across = 0, width = 5.5f;
    if (slice < RestingSeated) {
        // Lying until slice 4, then the head lifts off as he sits up.
        press = lyingPress * (1 - platform::Smooth01((static_cast<float>(slice) - 4) / 10));
    } else if (slice == RestingSeated) {
        press = 0.8f * lyingPress;  // under the cover while changing
    } else {
        const float side = static_cast<float>(slice - RestingSeated - 1) / (RestingSide - 1);
        press = lyingPress * (1 + 0.15f * side);
        across = 0.03f * side;
        width = 5.5f + 3 * side;  // the head on its side presses a narrower hollow
    }
    if (press <= 0) return 10;
    const float dx = x - headX - across, ds = s - crest;
    return top + onset - press + width * dx * dx + 6 * ds * ds;
}

RestingField BolsterContact() {
    RestingField f;
    f.frames = RestingSeated + 1;
    f.width = 48;
    f.height = 12;
    f.x0 = -0.52f;
    f.s0 = 1.70f;
    f.cell = 0.02f;
    f.ny = normalY;
    f.nz = normalZ;
    f.step = 1.0f / static_cast<float>(RestingSeated - 1);
    f.bias = restingBias;
    f.gain = restingGain;
    f.slices = f.frames + RestingSide;
    for (int k = 0; k < f.slices; ++k)
        for (int j = 0; j < f.height; ++j)
            for (int i = 0; i < f.width; ++i) {
                const float h = BolsterHeadHeight(k, f.x0 + f.cell * static_cast<float>(i), f.s0 + f.cell * static_cast<float>(j));
                const float level = std::round((h - restingBias) / restingGain);
                f.levels.push_back(static_cast<std::uint16_t>(std::clamp(level, 0.0f, 65535.0f)));
            }
    return f;
}

std::vector<float> FlatFaceCloth() { return std::vector<float>(FaceClothRows * FaceClothColumns, 110.5f); }

LightVolume FlatLightVolume(const LightGrid& grid, Color32 texel) {
    LightVolume v{grid.width, grid.height, grid.depth, grid.corner, grid.cell, {}};
    const std::size_t n = std::size_t(grid.width) * grid.height * grid.depth;
    v.rgba.reserve(n * 4);
    for (std::size_t i = 0; i < n; ++i) v.rgba.insert(v.rgba.end(), {texel.r, texel.g, texel.b, texel.a});
    return v;
}

Color32 FlatLightTexel(const std::string& name) {
    if (name == "Visibility") return {255, 255, 255, 255};
    if (name == "Irradiance") return {150, 140, 130, 255};
    return {128, 128, 128, 255};
}

// ---- Duvet ------------------------------------------------------------------------------------

float HemAllowance(Vector3 p) {
    const float side = p.x >= 0 ? 0.046f : -0.046f;
    return side * Ease(0.561f, 0.63f, std::fabs(p.x)) * (1 - Ease(0.451f, 0.625f, p.z));
}

Vector3 FreeFold(Vector3 p) {
    const float x = p.x, y = p.y, z = p.z;
    const float e = y + 0.031f * std::sin(14 * x) + x * (0.36f - 0.49f * std::sin(6 * y));
    const float wrinkle = 0.009f * std::sin(39 * e) + 0.005f * std::cos(12 * x + 68 * e) +
                          0.003f * std::sin(53 * x - 6 * y) + 0.002f * std::sin(84 * e - 12 * x);
    return {x + HemAllowance(p), y, z + wrinkle * Ease(0.55f, 0.82f, y) * Ease(0.48f, 0.755f, z)};
}

QuiltMap BakeQuiltMap(const std::vector<Vector3>& duvetVertices) {
    QuiltMap m;
    m.vertexCount = static_cast<std::int32_t>(duvetVertices.size());
    m.sit = 1;
    m.last = 2;
    m.unit = 0.0005f;
    for (std::size_t i = 0; i < duvetVertices.size(); ++i) {
        m.index.push_back(static_cast<std::int32_t>(i));
        m.rest.push_back(FreeFold(duvetVertices[i]));
    }
    // Lying, seated and reaching: the cover keeps its fitted shape in all three; the bedding's
    // own pressing, chair push and slide move it.
    m.frames.assign(3, std::vector<std::array<std::int16_t, 2>>(duvetVertices.size(), {0, 0}));
    return m;
}

// ---- Stride rhythm ----------------------------------------------------------------------------

StrideTable StrideRhythm() {
    // Row i is the cycle position c = i / 96. The right side's step phase is c, the left's
    // c + 1/2; the body's own terms swing the spine's twist as -sin, its roll as -cos, the arms
    // as cos of their side's phase and nod the head at twice the cycle.
    struct Wave {
        float amplitude, cycles, phase;
    };
    constexpr Wave waves[StrideComponents] = {
        {0.9f, 1, Pi},          // spine twist, with the body's -1.75 sin
        {1.9f, 1, -Pi / 2},     // spine roll, with the body's -4.9 cos
        {0.8f, 2, Pi / 2},      // spine pitch: forward as the hips dip at each footfall
        {0.9f, 2, -0.8f},       // head nod, with the body's sin(2 phi - 0.8)
        {3.5f, 1, Pi / 2},      // right upper arm: cos of the right phase
        {3.5f, 1, -Pi / 2},     // left upper arm: cos of the left phase (opposite)
        {3.0f, 1, Pi / 2 - 0.52f},   // right forearm, lagging its arm
        {3.0f, 1, -Pi / 2 - 0.52f},  // left forearm
    };
    StrideTable t;
    for (int i = 0; i < StrideRows; ++i)
        for (int j = 0; j < StrideComponents; ++j) {
            const Wave& w = waves[j];
            t[i * StrideComponents + j] =
                w.amplitude * std::sin(2 * Pi * w.cycles * static_cast<float>(i) / StrideRows + w.phase);
        }
    return t;
}

// ---- Skin beads -------------------------------------------------------------------------------

BeadHand SampleBeads(const HandSource& hand) {
    // The wrist joint sits at forearm-local (0, 0, -0.245) with no turn of its own.
    const Vector3 toWrist{0, 0, 0.245f};
    const std::set<std::uint32_t> unique(hand.skinVertices.begin(), hand.skinVertices.end());
    const std::vector<std::uint32_t> skin(unique.begin(), unique.end());
    for (std::uint32_t v : skin)
        if (v >= hand.positions.size() || v >= hand.normals.size())
            throw std::invalid_argument("a skin vertex lies beyond the hand mesh");
    // Farthest-point sampling, started from the skin vertex farthest from the skin's centre.
    Vector3 centre;
    for (std::uint32_t v : skin) centre += hand.positions[v];
    if (!skin.empty()) centre /= static_cast<float>(skin.size());
    std::vector<float> nearest(skin.size(), std::numeric_limits<float>::infinity());
    std::vector<std::uint32_t> picked;
    std::size_t next = 0;
    float far = -1;
    for (std::size_t i = 0; i < skin.size(); ++i) {
        const float d = (hand.positions[skin[i]] - centre).SqrMagnitude();
        if (d > far) far = d, next = i;
    }
    while (picked.size() < BeadSamples) {
        if (skin.empty() || nearest[next] == 0) throw std::invalid_argument("the hand has too few distinct skin vertices");
        picked.push_back(skin[next]);
        const Vector3 p = hand.positions[skin[next]];
        std::size_t best = 0;
        float bestDistance = -1;
        for (std::size_t i = 0; i < skin.size(); ++i) {
            nearest[i] = std::min(nearest[i], (hand.positions[skin[i]] - p).SqrMagnitude());
            if (nearest[i] > bestDistance) bestDistance = nearest[i], best = i;
        }
        next = best;
    }
    BeadHand out;
    for (std::uint32_t v : picked) {
        out.centres.emplace_back(hand.positions[v] + toWrist, 0.0016f);  // w: the bead radius
        out.normals.emplace_back(hand.normals[v], 0.0f);
    }
    for (const HandSource::Shape& shape : hand.shapes) {
        BeadPose pose{shape.name, {}, {}};
        for (std::uint32_t v : picked) {
            pose.motion.push_back(v < shape.positions.size() ? shape.positions[v] : Vector3{});
            pose.angle.push_back(v < shape.normals.size() ? shape.normals[v] : Vector3{});
        }
        out.poses.push_back(std::move(pose));
    }
    return out;
}

}  // namespace bake
