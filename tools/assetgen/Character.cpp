// The man asleep in bed: the bed body root and its rig (spine, neck, arms), the torso in its
// nightshirt, the head with open and closed eyes and the skullcap, the pyjama sleeves, the two
// skinned hands with their named blend shapes, the covers under "FootHem" and the legs.
//
// Sections: the hand (a procedural finger skeleton, bent to make every blend shape); the torso
// and the head; the covers; the rig itself.
#include <cmath>
#include <map>

#include "tools/assetgen/Content.h"

namespace assetgen {

using namespace plan;

namespace {

const Matrix4x4 I = Matrix4x4::Identity();

float Smooth(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3 - 2 * x);
}
float Gauss(float d) { return std::exp(-d * d); }

// ---- The hand -----------------------------------------------------------------------------
// In the forearm's space: the wrist joint at z = -0.245, fingers along -z, the back of the
// hand along +y, the index side along sign * x.

constexpr float WristZ = -0.245f;

struct Finger {
    Vector3 base;      // knuckle, forearm space (for sign +1)
    Vector3 direction; // at rest
    float length[3];
    float radius0, radius1;
};

// Index, middle, ring, little, thumb (for the right hand; the left uses x -> -x on positions
// and directions, keeping the same handedness of the frame).
const Finger Fingers[5] = {
    {{0.029f, 0.002f, WristZ - 0.093f}, {0.07f, 0, -1}, {0.040f, 0.024f, 0.019f}, 0.0095f, 0.0074f},
    {{0.008f, 0.003f, WristZ - 0.097f}, {0.0f, 0, -1}, {0.044f, 0.027f, 0.021f}, 0.0100f, 0.0078f},
    {{-0.013f, 0.002f, WristZ - 0.093f}, {-0.06f, 0, -1}, {0.041f, 0.025f, 0.020f}, 0.0093f, 0.0073f},
    {{-0.032f, 0.0f, WristZ - 0.085f}, {-0.14f, 0, -1}, {0.032f, 0.019f, 0.017f}, 0.0082f, 0.0064f},
    {{0.022f, -0.012f, WristZ - 0.026f}, {0.55f, -0.42f, -0.72f}, {0.042f, 0.031f, 0.025f}, 0.0125f, 0.0088f},
};

// A hand pose: per finger the flexion of its three joints (degrees, toward the palm), its
// spread (degrees, away from the middle finger), and the palm's cupping (0..1).
struct HandPose {
    float flex[5][3] = {};
    float spread[5] = {};
    float thumbOppose = 0;  // degrees: the thumb swings across the palm
    float cup = 0;
};

HandPose Curl(float index, float middle, float ring, float little, float thumb) {
    HandPose p;
    const float c[4] = {index, middle, ring, little};
    for (int f = 0; f < 4; ++f) {
        p.flex[f][0] = 82 * c[f];
        p.flex[f][1] = 98 * c[f];
        p.flex[f][2] = 62 * c[f];
    }
    p.flex[4][0] = 18 * thumb;
    p.flex[4][1] = 32 * thumb;
    p.flex[4][2] = 38 * thumb;
    p.thumbOppose = 30 * thumb;
    return p;
}

HandPose Uniform(float c, float thumb) { return Curl(c, c, c, c, thumb); }

struct Chain {
    Vector3 joint[4];   // knuckle, two middle joints, tip
    Quaternion rot[3];  // each segment's turn from rest
    Vector3 dir;        // rest direction
};

Chain Solve(int f, int sign, const HandPose& pose) {
    const Finger& F = Fingers[f];
    const float s = float(sign);
    Chain c;
    c.dir = Vector3{F.direction.x * s, F.direction.y, F.direction.z}.Normalized();
    c.joint[0] = {F.base.x * s, F.base.y, F.base.z};
    // The flexion axis lies across the finger, in the plane of the hand.
    const Vector3 up{0, 1, 0};
    // Turning the direction about cross(direction, up) by a negative angle curls it toward -y.
    const Vector3 axis = Vector3::Cross(c.dir, up).Normalized();
    // Spread turns about the back-of-hand axis, positive away from the middle finger.
    const float away = f == 0 || f == 4 ? s : (f == 1 ? 0.0f : -s);
    Quaternion q = Quaternion::AngleAxis(pose.spread[f] * away, up);
    if (f == 4) q = Quaternion::AngleAxis(-pose.thumbOppose * s, c.dir) * q;
    for (int k = 0; k < 3; ++k) {
        q = q * Quaternion::AngleAxis(-pose.flex[f][k], axis);
        c.rot[k] = q;
        c.joint[k + 1] = c.joint[k] + q * (c.dir * F.length[k]);
    }
    return c;
}

// A point on finger f at arc length `along` (past the last joint it rounds off into the tip),
// at angle phi around it, `lift` off its surface.
Vector3 FingerPoint(const Chain& c, const Finger& F, float along, float phi, float lift) {
    const float total = F.length[0] + F.length[1] + F.length[2];
    int k = 0;
    float t = along;
    while (k < 2 && t > F.length[k]) {
        t -= F.length[k];
        ++k;
    }
    // Near a joint the ring's turn blends between its two segments.
    Quaternion r = c.rot[k];
    const float blend = 0.006f;
    if (k > 0 && t < blend) r = Quaternion::Slerp(c.rot[k - 1], c.rot[k], 0.5f + 0.5f * Smooth(t / blend));
    if (k < 2 && F.length[k] - t < blend) r = Quaternion::Slerp(c.rot[k], c.rot[k + 1], 0.5f - 0.5f * Smooth((F.length[k] - t) / blend));
    const Vector3 centre = c.joint[k] + c.rot[k] * (c.dir * std::min(t, k == 2 ? F.length[2] : t));
    // A man's fingers: a little fuller than the joints' spacing alone would make them.
    float radius = 1.06f * (F.radius0 + (F.radius1 - F.radius0) * std::clamp(along / total, 0.0f, 1.0f));
    Vector3 extra{};
    if (along > total) {
        const float e = std::min((along - total) / radius, 1.0f);
        extra = c.rot[2] * (c.dir * (along - total));
        radius *= std::sqrt(std::max(0.0f, 1 - e * e));
    }
    // The knuckles stand out on the back over each joint, the bones narrow between them, and
    // the pad of the last joint is full on the palm's side.
    const float backSide = std::max(0.0f, std::sin(phi)), palmSide = std::max(0.0f, -std::sin(phi));
    const float joints[3] = {0, F.length[0], F.length[0] + F.length[1]};
    float knuckle = 0, waist = 0;
    for (int j = 0; j < 3; ++j) knuckle += (j == 0 ? 0.14f : 0.1f) * Gauss((along - joints[j]) / 0.0045f);
    for (int j = 0; j < 2; ++j)
        waist += std::max(0.0f, std::sin(Pi * (along - joints[j]) / F.length[j])) * (along > joints[j] && along < joints[j] + F.length[j] ? 1.0f : 0.0f);
    radius *= 1 + knuckle * backSide * backSide - 0.045f * waist + 0.05f * palmSide * Gauss((along - total + 0.008f) / 0.006f);
    const Vector3 across = Vector3::Cross(c.dir, Vector3{0, 1, 0}).Normalized();
    const Vector3 back = Vector3::Cross(across, c.dir).Normalized();
    const Vector3 ring = across * std::cos(phi) * radius + back * std::sin(phi) * radius * 0.86f;
    const Vector3 offset = ring + (ring.SqrMagnitude() > 0 ? ring.Normalized() * lift : back * lift);
    return centre + extra + r * offset;
}

// Which part of the hand each vertex belongs to, so every pose can place it again.
struct Site {
    enum Kind { Fixed, OnFinger, Palm } kind = Fixed;
    int finger = 0;
    float along = 0, phi = 0, lift = 0;
    Vector3 rest{};
};

Vector3 PalmPoint(float u, float v, int sign) {
    // The palm as a rounded slab from the wrist to the knuckles; u around, v from the wrist.
    const float phi = 2 * Pi * u;
    const float z = WristZ + 0.004f - (0.094f) * v;
    const float halfWidth = 0.028f + 0.016f * Smooth(v * 1.6f);
    const float halfThick = 0.0145f - 0.002f * v;
    auto soft = [](float d) { return (d < 0 ? -1.0f : 1.0f) * std::pow(std::fabs(d), 0.6f); };
    const float x = halfWidth * soft(std::sin(phi)) + float(sign) * 0.004f * v;
    float y = halfThick * soft(std::cos(phi)) - 0.001f;
    // The knuckles of the four fingers in a row along the back's far edge, and the tendons running
    // from the wrist to them.
    if (std::cos(phi) > 0) {
        const float back = std::cos(phi);
        float knuckles = 0, tendons = 0;
        for (int f = 0; f < 4; ++f) {
            const float bx = Fingers[f].base.x * float(sign);
            knuckles += Gauss((x - bx) / 0.0062f);
            tendons += Gauss((x - bx * (0.45f + 0.55f * v)) / 0.0022f);
        }
        y += back * (0.0026f * knuckles * Smooth((v - 0.72f) / 0.28f) + 0.0005f * tendons * Smooth(v / 0.3f) * (1 - Smooth((v - 0.75f) / 0.2f)));
    }
    return {x, y, z};
}

Vector3 PoseSite(const Site& site, const HandPose& pose, int sign, const Chain chains[5]) {
    switch (site.kind) {
        case Site::Fixed:
            return site.rest;
        case Site::OnFinger:
            return FingerPoint(chains[site.finger], Fingers[site.finger], site.along, site.phi, site.lift);
        case Site::Palm: {
            Vector3 p = site.rest;
            // Cupping lifts the palm's sides toward the palm side.
            const float across = p.x / 0.045f;
            p.y -= pose.cup * 0.011f * across * across * Smooth((WristZ - p.z) / 0.05f);
            // The knuckle rim follows the nearest finger's first bend a little.
            const float reach = Smooth((WristZ - 0.07f - p.z) / 0.025f);
            if (reach > 0) {
                int nearest = 0;
                float best = 1e9f;
                for (int f = 0; f < 4; ++f) {
                    const float d = std::fabs(Fingers[f].base.x * sign - p.x);
                    if (d < best) best = d, nearest = f;
                }
                const Chain& c = chains[nearest];
                const Vector3 moved = c.joint[0] + Quaternion::Slerp(Quaternion::Identity(), c.rot[0], 0.35f) * (p - c.joint[0]);
                p = p + (moved - p) * reach;
            }
            // The ball of the thumb follows the thumb's root.
            const Vector3 tb{Fingers[4].base.x * sign, Fingers[4].base.y, Fingers[4].base.z};
            const float thenar = Smooth(1 - (p - tb).Magnitude() / 0.03f) * (p.x * sign > 0 ? 1.0f : 0.0f);
            if (thenar > 0) {
                const Vector3 moved = tb + Quaternion::Slerp(Quaternion::Identity(), chains[4].rot[0], 0.5f) * (p - tb);
                p = p + (moved - p) * thenar;
            }
            return p;
        }
    }
    return site.rest;
}

struct HandShape {
    std::string name;
    HandPose pose;
};

std::vector<HandShape> HandShapes() {
    std::vector<HandShape> s;
    auto add = [&](std::string n, HandPose p) { s.push_back({std::move(n), p}); };
    add("Relax", Curl(0.32f, 0.38f, 0.42f, 0.46f, 0.3f));
    add("Grip", Uniform(1.0f, 1.0f));
    for (int i = 0; i < 9; ++i) {
        // Under a bowl: fingers together and flat, the palm cupped; the support pitch runs from
        // -1 (fingers dipping) through 0 to 2 (fingers raised to hold a tilting bowl).
        const float pitch = -1 + 3.0f * i / 8;
        HandPose p = Uniform(0.12f - 0.05f * pitch, 0.15f);
        for (int f = 0; f < 4; ++f) p.flex[f][0] = 12 - 9 * pitch, p.spread[f] = -2;
        p.cup = 0.6f + 0.1f * pitch;
        add("Bowl" + std::to_string(i), p);
    }
    for (int i = 0; i < 11; ++i) {
        // Folding a towel: the hand closes over the cloth and opens again as the fold turns.
        const float k = float(i) / 10;
        const float close = 0.25f + 0.45f * std::sin(Pi * k);
        HandPose p = Curl(close - 0.05f, close, close + 0.03f, close + 0.06f, 0.5f + 0.3f * k);
        p.cup = 0.2f;
        add("Terry" + std::to_string(i), p);
    }
    {
        HandPose p = Uniform(0.3f, 0.25f);
        p.cup = 1.0f;
        for (int f = 0; f < 4; ++f) p.spread[f] = -3;
        add("Gather", p);
    }
    for (int i = 1; i <= 6; ++i) {
        // Wiping along the face: from the cupped scoop to a flat, slightly spread hand.
        const float k = float(i) / 6;
        HandPose p = Uniform(0.3f * (1 - k) + 0.04f, 0.25f * (1 - k));
        p.cup = 1 - k;
        for (int f = 0; f < 4; ++f) p.spread[f] = -3 + 6 * k;
        add("Wipe" + std::to_string(i), p);
    }
    add("Handle", Curl(0.7f, 0.78f, 0.86f, 0.9f, 0.35f));
    {
        HandPose p{};
        p.flex[4][0] = 25, p.flex[4][1] = 45, p.flex[4][2] = 50, p.thumbOppose = 40;
        add("RimPad", p);
    }
    add("Unhook", Curl(0.35f, 0.4f, 0.45f, 0.5f, 0.2f));
    {
        HandPose p = Curl(0.55f, 0.62f, 0.68f, 0.74f, 0.75f);
        p.thumbOppose = 42;
        add("Pinch", p);
    }
    {
        HandPose p{};
        for (int f = 0; f < 4; ++f) p.flex[f][0] = -6, p.spread[f] = -2;
        add("Palms", p);
    }
    add("Leather", Uniform(0.82f, 0.9f));
    add("NearBar", Uniform(0.62f, 0.6f));
    add("Guide", Curl(0.02f, 0.78f, 0.85f, 0.9f, 0.7f));
    {
        HandPose p = Curl(0.62f, 0.7f, 0.76f, 0.8f, 0.85f);
        p.thumbOppose = 48;
        add("Lacing", p);
    }
    {
        HandPose p = Curl(0.58f, 0.5f, 0.55f, 0.6f, 0.8f);
        p.thumbOppose = 45;
        add("Yarn", p);
    }
    {
        HandPose p = Curl(0.45f, 0.42f, 0.5f, 0.55f, 0.55f);
        p.thumbOppose = 34;
        add("LooseYarn", p);
    }
    {
        HandPose p = Curl(0.26f, 0.3f, 0.34f, 0.38f, 0.2f);
        for (int f = 0; f < 4; ++f) p.spread[f] = 3;
        add("Falling", p);
    }
    {
        HandPose p = Uniform(-0.12f, -0.1f);
        for (int f = 0; f < 4; ++f) p.spread[f] = 4;
        add("Recoiling", p);
    }
    return s;
}

}  // namespace

const std::vector<std::string>& HandShapeNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const HandShape& s : HandShapes()) n.push_back(s.name);
        return n;
    }();
    return names;
}

Mesh HandMesh(const std::string& name, int sign) {
    Mesh mesh;
    mesh.name = name;
    std::vector<Site> sites;
    auto vertex = [&](const Site& s, Vector2 uv) {
        mesh.positions.push_back(s.rest);
        mesh.normals.push_back({0, 1, 0});
        mesh.uv[0].push_back({uv.x, uv.y, 0, 0});
        sites.push_back(s);
        return static_cast<std::uint32_t>(mesh.positions.size() - 1);
    };
    auto sub = [&](const std::string& material) -> std::vector<std::uint32_t>& {
        int i = mesh.SubMeshIndex(material);
        if (i < 0) {
            mesh.subMeshes.push_back({material, {}});
            i = static_cast<int>(mesh.subMeshes.size()) - 1;
        }
        return mesh.subMeshes[i].indices;
    };
    auto grid = [&](const std::string& material, int nu, int nv, const std::function<Site(float, float)>& at, bool flip) {
        const auto base = static_cast<std::uint32_t>(mesh.positions.size());
        for (int j = 0; j <= nv; ++j)
            for (int i = 0; i <= nu; ++i) vertex(at(float(i) / nu, float(j) / nv), {float(i) / nu, float(j) / nv});
        auto& ix = sub(material);
        const auto row = static_cast<std::uint32_t>(nu + 1);
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(nv); ++j)
            for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(nu); ++i) {
                const std::uint32_t a = base + j * row + i, b = a + 1, c = a + 1 + row, d = a + row;
                if (flip) ix.insert(ix.end(), {a, d, c, a, c, b});
                else ix.insert(ix.end(), {a, b, c, a, c, d});
            }
    };
    const HandPose rest{};
    Chain restChains[5];
    for (int f = 0; f < 5; ++f) restChains[f] = Solve(f, sign, rest);

    // Skin first, so it is the hand's first material slot.
    sub("Skin");
    // The palm: its back in skin, its inside a warmer tone.
    for (int half = 0; half < 2; ++half)
        grid(half == 0 ? "Skin" : "WarmSkin", 16, 10, [&](float u, float v) {
            Site s;
            s.kind = Site::Palm;
            s.rest = PalmPoint(half == 0 ? -0.25f + 0.5f * u : 0.25f + 0.5f * u, v, sign);
            return s;
        }, false);
    // Fingers and thumb, each rounded into its tip, with the nail on the last joint.
    for (int f = 0; f < 5; ++f) {
        const Finger& F = Fingers[f];
        const float total = F.length[0] + F.length[1] + F.length[2];
        const float start = f == 4 ? -0.006f : -0.008f;
        grid("Skin", 12, 22, [&](float u, float v) {
            Site s;
            s.kind = Site::OnFinger;
            s.finger = f;
            s.along = v < 0.9f ? start + (total - start) * v / 0.9f : total + F.radius1 * (v - 0.9f) / 0.1f;
            s.phi = -2 * Pi * u;
            s.rest = FingerPoint(restChains[f], F, s.along, s.phi, 0);
            return s;
        }, false);
        for (int part = 0; part < 2; ++part)
            grid(part == 0 ? "Nail" : "NailTip", 4, 3, [&](float u, float v) {
                Site s;
                s.kind = Site::OnFinger;
                s.finger = f;
                const float a0 = total - (part == 0 ? 0.013f : 0.003f), a1 = total - (part == 0 ? 0.003f : 0.0005f);
                s.along = a0 + (a1 - a0) * v;
                s.phi = Pi * 0.5f + (u - 0.5f) * 1.7f;
                s.lift = 0.0007f;
                s.rest = FingerPoint(restChains[f], F, s.along, s.phi, s.lift);
                return s;
            }, true);
    }
    // The wrist's skin and, toward the elbow, the pyjama sleeve with its cuff; these stay on
    // the forearm in every pose.
    auto ring = [&](const std::string& material, float z0, float z1, float rx0, float ry0, float rx1, float ry1) {
        grid(material, 20, 4, [&](float u, float v) {
            Site s;
            const float phi = -2 * Pi * u;
            const float z = z0 + (z1 - z0) * v;
            const float rx = rx0 + (rx1 - rx0) * v, ry = ry0 + (ry1 - ry0) * v;
            s.rest = {rx * std::cos(phi), ry * std::sin(phi), z};
            return s;
        }, z1 > z0);
    };
    ring("Skin", -0.198f, WristZ - 0.012f, 0.031f, 0.024f, 0.028f, 0.0145f);
    ring("Twilight", -0.02f, -0.186f, 0.042f, 0.038f, 0.039f, 0.035f);
    ring("BlueVelvet", -0.182f, -0.21f, 0.041f, 0.037f, 0.04f, 0.036f);
    ring("BlueVelvet", -0.21f, -0.2f, 0.04f, 0.036f, 0.032f, 0.025f);

    mesh.uvComponents = {2, 0, 0, 0};
    // Rest normals, then every pose as a blend shape: the skeleton bent and the deltas kept.
    mesh.normals = mesh.ComputeNormals(mesh.positions);
    for (const HandShape& shape : HandShapes()) {
        Chain chains[5];
        for (int f = 0; f < 5; ++f) chains[f] = Solve(f, sign, shape.pose);
        mesh.AddShape(shape.name, [&](std::size_t i, Vector3 restPos) {
            return PoseSite(sites[i], shape.pose, sign, chains) - restPos;
        });
    }
    // One bone, the forearm.
    mesh.joints.assign(mesh.positions.size(), {0, 0, 0, 0});
    mesh.weights.assign(mesh.positions.size(), Vector4{1, 0, 0, 0});
    return mesh;
}

// ---- Torso and head -------------------------------------------------------------------------

// The torso in its nightshirt, in the spine's frame: z up, -y the chest side, x across.
Mesh TorsoMesh(const std::string& name, const std::string& cloth, const std::string& piping) {
    struct Ring {
        float z, a, b, c;
    };
    static const Ring rings[] = {{0.0f, 0.165f, 0.105f, 0.005f}, {0.1f, 0.15f, 0.1f, 0.0f},   {0.2f, 0.153f, 0.108f, -0.004f},
                                 {0.3f, 0.173f, 0.117f, -0.006f}, {0.4f, 0.186f, 0.108f, 0.0f}, {0.455f, 0.19f, 0.096f, 0.004f},
                                 {0.5f, 0.148f, 0.078f, 0.002f},  {0.53f, 0.092f, 0.064f, -0.008f}, {0.555f, 0.07f, 0.06f, -0.014f}};
    const int n = sizeof rings / sizeof rings[0];
    auto profile = [&](float z) {
        int k = 0;
        while (k < n - 2 && z > rings[k + 1].z) ++k;
        const float t = std::clamp((z - rings[k].z) / (rings[k + 1].z - rings[k].z), 0.0f, 1.0f);
        const float s = Smooth(t);
        return Ring{z, rings[k].a + (rings[k + 1].a - rings[k].a) * s, rings[k].b + (rings[k + 1].b - rings[k].b) * s,
                    rings[k].c + (rings[k + 1].c - rings[k].c) * s};
    };
    MeshBuilder mb(name);
    mb.Material(cloth).UvScale(3);
    mb.Surface(I, 36, 28, [&](float u, float v) {
        const Ring r = profile(0.555f * v);
        const float phi = 2 * Pi * u;
        return Vector3{r.a * std::sin(phi), r.c - r.b * std::cos(phi), r.z};
    });
    mb.Material("Skin");
    // The neck opening, a shallow cap across the collar (the lathe's axis turned up).
    mb.Lathe(AtEuler({0, -0.014f, 0.548f}, {90, 0, 0}), {{0, 0.012f}, {0.06f, 0}}, 24);
    mb.Material(piping);
    std::vector<Vector3> collar;
    for (int i = 0; i <= 32; ++i) {
        const float phi = 2 * Pi * i / 32;
        collar.push_back({0.071f * std::sin(phi), -0.014f - 0.061f * std::cos(phi), 0.553f});
    }
    mb.Tube(I, collar, 0.004f, 8, false);
    std::vector<Vector3> placket;
    for (int i = 0; i <= 10; ++i) {
        const float z = 0.52f - 0.4f * i / 10;
        const Ring r = profile(z);
        placket.push_back({0.004f, r.c - r.b - 0.002f, z});
    }
    mb.Tube(I, placket, 0.0035f, 6);
    return mb.Build();
}

// The head, in the neck's frame (z up, -y the face side): skull, face, nose, ears, hair,
// beard and moustache. The eyes are apart (open and shut).
Mesh HeadMesh() {
    MeshBuilder mb("Head");
    mb.Material("Skin");
    mb.Cylinder(AtEuler({0, 0.004f, -0.095f}, {90, 0, 0}), 0.052f, 0.17f, 24, false, false);  // the neck, upright
    mb.Ellipsoid(At({0, -0.004f, 0.125f}, Quaternion::Identity()), {0.073f, 0.093f, 0.104f}, 28, 18);
    mb.Ellipsoid(At({0, -0.05f, 0.068f}), {0.06f, 0.066f, 0.07f}, 24, 14);
    mb.Ellipsoid(AtEuler({0, -0.112f, 0.092f}, {-18, 0, 0}), {0.012f, 0.017f, 0.026f}, 12, 8);
    for (float x : {-0.073f, 0.073f}) mb.Ellipsoid(At({x, 0.004f, 0.108f}), {0.01f, 0.019f, 0.029f}, 12, 8);
    mb.Material("Lips");
    mb.Tube(I, {{-0.019f, -0.108f, 0.052f}, {0, -0.1175f, 0.0505f}, {0.019f, -0.108f, 0.052f}}, 0.0045f, 8);
    // Hair: a cap over the skull, its line low at the back and the temples, higher at the brow.
    mb.Material("Hair");
    mb.Surface(I, 36, 12, [](float u, float v) {
        const float phi = 2 * Pi * u;  // 0 at the face
        const float edge = 1.0f + 0.85f * (1 - std::cos(phi)) * 0.5f + 0.1f * std::sin(phi) * std::sin(phi);
        const float theta = edge * (1 - v);  // from the hairline (v = 0) to the crown
        const Vector3 d{std::sin(theta) * std::sin(phi), -std::sin(theta) * std::cos(phi), std::cos(theta)};
        return Vector3{0.078f * d.x, -0.004f + 0.098f * d.y, 0.125f + 0.108f * d.z};
    });
    // Beard: over the jaw from ear to ear, fullest at the chin, up to just under the lips in
    // front and the sideburns at the sides; a moustache over the lips.
    mb.Material("Beard");
    mb.Surface(I, 30, 12, [](float u, float v) {
        const float phi = (u - 0.5f) * 2 * 1.95f;  // around from the face, radians
        const float reach = 0.36f + 0.3f * std::min(1.0f, std::fabs(phi) / 1.4f);
        const float theta = Pi * reach * v;        // up from the chin
        const Vector3 d{std::sin(theta) * std::sin(phi), -std::sin(theta) * std::cos(phi), -std::cos(theta)};
        const float full = 1.05f + 0.14f * (1 - v) * std::max(0.0f, std::cos(phi));
        return Vector3{0.061f * d.x * full, -0.05f + 0.067f * d.y * full, 0.068f + 0.072f * d.z * full};
    });
    mb.Tube(I, {{-0.027f, -0.104f, 0.06f}, {-0.012f, -0.117f, 0.0625f}, {0, -0.1195f, 0.063f}, {0.012f, -0.117f, 0.0625f},
                {0.027f, -0.104f, 0.06f}},
            0.0048f, 8);
    for (float x : {-1.0f, 1.0f})
        mb.Tube(I, {{x * 0.045f, -0.092f, 0.139f}, {x * 0.03f, -0.1f, 0.142f}, {x * 0.014f, -0.104f, 0.138f}}, 0.0035f, 6);
    return mb.Build();
}

namespace {

Mesh EyesMesh(bool open) {
    MeshBuilder mb(open ? "OpenEyes" : "ClosedEyes");
    for (float x : {-0.031f, 0.031f}) {
        const Vector3 c{x, -0.09f, 0.113f};
        if (open) {
            mb.Material("Eye");
            mb.Ellipsoid(At(c), {0.0118f, 0.0118f, 0.0118f}, 16, 10);
            mb.Material("Iris");
            mb.Cylinder(AtEuler(c + Vector3{0, -0.0112f, 0}, {90, 0, 0}), 0.0055f, 0.0012f, 16);
        } else {
            mb.Material("Lid");
            mb.Ellipsoid(At(c + Vector3{0, -0.0015f, 0}), {0.0125f, 0.0118f, 0.0118f}, 16, 10);
            mb.Material("Hair");
            mb.Tube(I, {c + Vector3{-0.011f, -0.0105f, -0.002f}, c + Vector3{0, -0.0128f, -0.0035f}, c + Vector3{0.011f, -0.0105f, -0.002f}},
                    0.0011f, 5);
        }
    }
    return mb.Build();
}

}  // namespace

Mesh KippahMesh() {
    MeshBuilder mb("Kippah");
    mb.Material("Kippah").UvScale(8);
    // A cap of a sphere just over the skull; the profile runs from the rim up to the crown so
    // its faces look outward.
    std::vector<Vector2> cap;
    const float r = 0.1105f;
    for (int i = 10; i >= 0; --i) {
        const float a = 0.72f * i / 10;
        cap.push_back({r * std::sin(a), r * std::cos(a)});
    }
    mb.Lathe(AtEuler({0, 0.022f, 0.128f}, {90 - 14, 0, 0}), cap, 40);
    return mb.Build();
}

namespace {

Mesh SleeveMesh(const std::string& name) {
    MeshBuilder mb(name);
    mb.Material("Twilight").UvScale(3);
    // From a rounded shoulder cap down to the elbow.
    mb.Lathe(AtEuler({0, 0, 0.04f}, {-90, 0, 0}),
             {{0.0f, -0.036f}, {0.026f, -0.03f}, {0.039f, -0.014f}, {0.046f, 0.008f}, {0.05f, 0.06f}, {0.047f, 0.2f},
              {0.043f, 0.3f}, {0.041f, 0.34f}},
             24);
    // The elbow, round where the forearm's sleeve meets it.
    mb.Ellipsoid(At({0, 0, -0.29f}), {0.042f, 0.042f, 0.045f}, 16, 10);
    return mb.Build();
}

// ---- The covers ----------------------------------------------------------------------------
// In the frame of "FootHem": x across the bed, y along it toward the head, z the height above
// the floor. The frame's y is scaled by 0.871 while he lies, so a mesh length of 1.56 covers
// 1.36 m of the bed.

constexpr float CoverHalfWidth = 0.63f;
constexpr float CoverLength = 1.56f;
constexpr float BodyX = BedModel.x - FootHem.x;  // the body's centre line, across the bed

float BodyTop(float y) {
    // Height of the lying body under the covers along the bed: feet, shins, knees, hips, chest.
    static const float ys[] = {0.0f, 0.17f, 0.35f, 0.8f, 1.2f, 1.45f, 1.56f};
    static const float hs[] = {0.64f, 0.765f, 0.725f, 0.745f, 0.785f, 0.86f, 0.9f};
    int k = 0;
    while (k < 5 && y > ys[k + 1]) ++k;
    const float t = Smooth((y - ys[k]) / (ys[k + 1] - ys[k]));
    return hs[k] + (hs[k + 1] - hs[k]) * t;
}

float CoverHeight(float x, float y) {
    const float mattress = MattressTop + 0.03f;
    const float body = BodyTop(y);
    const float dx = std::fabs(x - BodyX);
    const float bump = Smooth((0.34f - dx) / 0.22f);
    float z = mattress + (body - mattress) * bump;
    // Over the mattress's edges the cover falls away; at the foot it drops over the end.
    const float side = Smooth((std::fabs(x) - 0.47f) / 0.16f);
    z += (0.45f - z) * side;
    const float foot = Smooth((0.07f - y) / 0.07f);
    z += (0.45f - z) * foot * 0.9f;
    // Soft folds where the cover lies on the mattress.
    z += 0.004f * std::sin(9 * x + 3 * y) * (1 - bump) * (1 - side);
    return z;
}

}  // namespace

Mesh FittedDuvetMesh() {
    MeshBuilder mb("FittedDuvet");
    const float fold = 1.42f;
    auto top = [](float x, float y) { return Vector3{x, y, CoverHeight(x, y)}; };
    // The cover, the turned-down band at its top edge, and its lining underneath.
    mb.Material("sea").UvScale(1);
    mb.Surface(I, 42, 56, [&](float u, float v) { return top(-CoverHalfWidth + 2 * CoverHalfWidth * u, fold * v); });
    mb.Material("wave#duvet");
    mb.Surface(I, 42, 6, [&](float u, float v) {
        const Vector3 p = top(-CoverHalfWidth + 2 * CoverHalfWidth * u, fold + (CoverLength - fold) * v);
        return p + Vector3{0, 0, 0.006f * std::sin(Pi * v)};
    });
    mb.Material("paper#duvet");
    mb.Surface(I, 21, 28, [&](float u, float v) {
        const Vector3 p = top(CoverHalfWidth - 2 * CoverHalfWidth * u, CoverLength * v);
        return p - Vector3{0, 0, 0.022f};
    });
    return mb.Build();
}

namespace {

Mesh FittedThrowMesh() {
    MeshBuilder mb("FittedThrow");
    const float half = 0.671f, y0 = 0.05f, y1 = 0.55f;
    // Bands across the bed: the pot-coloured field with saffron stripes near its ends.
    const float bands[] = {y0, 0.09f, 0.11f, 0.49f, 0.51f, y1};
    for (int i = 0; i < 5; ++i) {
        mb.Material(i % 2 == 1 ? "saffron" : "pot").UvScale(1);
        const float a = bands[i], bb = bands[i + 1];
        mb.Surface(I, 44, i == 2 ? 12 : 2, [&](float u, float v) {
            const float x = -half + 2 * half * u;
            const float y = a + (bb - a) * v;
            const float xc = std::clamp(x, -CoverHalfWidth, CoverHalfWidth);
            float z = CoverHeight(xc, y) + 0.012f;
            if (std::fabs(x) > CoverHalfWidth) z -= (std::fabs(x) - CoverHalfWidth) * 0.8f;
            return Vector3{x, y, z};
        });
    }
    return mb.Build();
}

Mesh LowerBodyMesh() {
    // In the rig's frame (z up, y toward the head): the legs lying along the bed, heels down.
    MeshBuilder mb("LowerBody");
    mb.Material("Twilight").UvScale(3);
    for (float x : {-0.095f, 0.095f}) {
        const float out = x > 0 ? 1.0f : -1.0f;
        mb.Tube(I, {{x, 0.02f, -0.02f}, {x + out * 0.01f, -0.22f, -0.025f}, {x + out * 0.012f, -0.46f, -0.03f},
                    {x + out * 0.014f, -0.7f, -0.04f}, {x + out * 0.016f, -0.86f, -0.045f}},
                0.068f, 18);
        mb.Material("Skin");
        mb.Ellipsoid(At({x + out * 0.02f, -0.93f, 0.0f}), {0.045f, 0.05f, 0.09f}, 14, 10);
        mb.Material("Twilight");
    }
    mb.Ellipsoid(At({0, 0.03f, -0.005f}), {0.175f, 0.11f, 0.09f}, 20, 12);
    return mb.Build();
}

// The parts of the covers that hang over the bed's sides and foot (the scene's "Duvet" and
// "Throw"), given in the world from the fitted pieces' edges.
Vector3 FootHemToWorld(Vector3 p) { return {FootHem.x + p.x, p.z, FootHem.z - 0.871f * p.y}; }

Mesh HangingDuvetMesh() {
    MeshBuilder mb("Duvet");
    mb.Material("sea").UvScale(1);
    for (float side : {-1.0f, 1.0f})
        mb.Surface(I, 30, 4, [side](float u, float v) {
            const float y = 0.03f + (CoverLength - 0.05f) * (side > 0 ? u : 1 - u);
            const float x = side * (CoverHalfWidth + 0.02f * v);
            const float z = 0.455f - 0.19f * v;
            return FootHemToWorld({x, y, z});
        }, true);
    mb.Surface(I, 30, 4, [](float u, float v) {
        const float x = -CoverHalfWidth + 2 * CoverHalfWidth * u;
        return FootHemToWorld({x, -0.02f * v, 0.455f - 0.19f * v});
    }, true);
    return mb.Build();
}

Mesh HangingThrowMesh() {
    MeshBuilder mb("Throw");
    mb.Material("pot").UvScale(1);
    for (float side : {-1.0f, 1.0f})
        mb.Surface(I, 10, 4, [side](float u, float v) {
            const float y = 0.05f + 0.5f * u;
            const float x = side * (0.671f + 0.012f * v);
            return FootHemToWorld({x, y, 0.445f - 0.14f * v});
        }, true);
    return mb.Build();
}

}  // namespace

BedRig BuildBedRig(SceneBuilder& b, int bedroom) {
    BedRig r;
    // The bed body root stands at the seat of the hips, world-aligned.
    r.model = b.Group("Bed body", -1, BedModel);
    r.rig = b.Group("RuzuvodRig", r.model, {}, Quaternion::Euler(-90, 0, 0));
    // Asleep: the trunk lies back against the pillows, rolled a little onto its side, the head
    // turned on the pillow. (The game poses all of this from its own rest frames at start.)
    const Quaternion lying = Quaternion::AngleAxis(-66.65f, {1, 0, 0}) * Quaternion::AngleAxis(6.0f, {0, 0, 1});
    r.spine = b.Group("Spine", r.rig, {}, lying);
    const int neck = b.Group("Neck", r.spine, {0, -0.016f, 0.60f},
                             Quaternion::AngleAxis(-32.5f, {0, 0, 1}) * Quaternion::AngleAxis(10.86f, {1, 0, 0}));
    b.Renderer("Head", neck, HeadMesh());
    const int open = b.Renderer("OpenEyes", neck, EyesMesh(true));
    b.Inactive(open);
    b.Renderer("ClosedEyes", neck, EyesMesh(false));
    b.Renderer("Kippah", neck, KippahMesh());
    for (int sign : {1, -1}) {
        const std::string side = sign > 0 ? "Right" : "Left";
        // Arms lie along the body, the hands resting on the thighs under the covers.
        const int arm = b.Group(side + "Arm", r.spine, {0.19f * sign, 0, 0.46f},
                                Quaternion::AngleAxis(-14.0f * sign, {0, 1, 0}) * Quaternion::AngleAxis(-10, {1, 0, 0}));
        const int fore = b.Group(side + "Forearm", arm, {0, 0, -0.29f},
                                 Quaternion::AngleAxis(-24, {1, 0, 0}) * Quaternion::AngleAxis(46.0f * sign, {0, 1, 0}));
        const int hand = b.Renderer("Hand" + side, fore, HandMesh("Hand" + side, sign));
        b.doc.Node(hand).skin = b.doc.AddSkin({{fore}, {Matrix4x4::Identity()}, fore});
        b.doc.Extras(hand)["readable"] = true;
        // Asleep the hands lie relaxed.
        b.doc.Node(hand).weights.assign(HandShapeNames().size(), 0.0f);
        b.doc.Node(hand).weights[0] = 100;
        b.Renderer("Sleeve" + side, arm, SleeveMesh("Sleeve" + side));
    }
    const int shirt = b.Renderer("Nightshirt", r.spine, TorsoMesh("Nightshirt", "Twilight", "Lapis"));
    b.doc.Extras(shirt)["readable"] = true;

    // The covers, at the foot of the bed: the rig's frame, with the bed's length scaled while he
    // lies.
    const Vector3 hemLocal = Quaternion::Inverse(Quaternion::Euler(-90, 0, 0)) * (FootHem - BedModel);
    const int hem = b.Group("FootHem", r.rig, hemLocal);
    b.doc.Node(hem).scale = {1, 0.871f, 1};
    const int duvet = b.Renderer("FittedDuvet", hem, FittedDuvetMesh());
    b.doc.Extras(duvet)["readable"] = true;
    const int thr = b.Renderer("FittedThrow", hem, FittedThrowMesh());
    b.doc.Extras(thr)["readable"] = true;
    b.Renderer("LowerBody", r.rig, LowerBodyMesh());

    r.duvet = b.Renderer("Duvet", bedroom, HangingDuvetMesh());
    r.topThrow = b.Renderer("Throw", bedroom, HangingThrowMesh());
    return r;
}

}  // namespace assetgen
