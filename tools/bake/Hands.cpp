// The hands' close-up data, from the generator's own hand meshes: the light that reaches between
// the fingers in every pose, and the fine hairs over the backs of the hands.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <thread>

#include "tools/bake/Recipes.h"

namespace bake {

namespace {

constexpr float Pi = 3.14159265f;
constexpr int AtlasWidth = 128;  // texels per atlas row and hand

// The hand in one pose: the basis (pose 0) or a blend shape at full weight.
std::vector<Vector3> Posed(const HandSource& hand, std::size_t pose) {
    std::vector<Vector3> p = hand.positions;
    if (pose > 0) {
        const std::vector<Vector3>& change = hand.shapes[pose - 1].positions;
        for (std::size_t i = 0; i < p.size() && i < change.size(); ++i) p[i] += change[i];
    }
    return p;
}

// Area-weighted vertex normals of a posed hand.
std::vector<Vector3> Normals(const std::vector<Vector3>& p, const std::vector<std::uint32_t>& triangles) {
    std::vector<Vector3> n(p.size());
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const std::uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        const Vector3 face = Vector3::Cross(p[b] - p[a], p[c] - p[a]);
        n[a] += face, n[b] += face, n[c] += face;
    }
    for (Vector3& v : n) v = v.SqrMagnitude() > 1e-20f ? v.Normalized() : Vector3{0, 1, 0};
    return n;
}

// One pose's light: each triangle of the hand is a small disc that shades the vertices in front
// of it by the share of their view it covers (cosine-weighted, so a disc seen edge-on or lying
// low on a vertex's horizon covers little). The near and the far side of a finger both count, so
// the sum runs to about two under a closed hand: half of it is taken off the light.
void LightPose(const HandSource& hand, std::size_t pose, int first, std::uint8_t* rows, int rowsPerPose) {
    const std::vector<Vector3> p = Posed(hand, pose);
    const std::vector<Vector3> n = Normals(p, hand.triangles);
    struct Disc {
        Vector3 centre, normal;
        float area;
    };
    std::vector<Disc> discs;
    discs.reserve(hand.triangles.size() / 3);
    for (std::size_t t = 0; t + 2 < hand.triangles.size(); t += 3) {
        const Vector3 a = p[hand.triangles[t]], b = p[hand.triangles[t + 1]], c = p[hand.triangles[t + 2]];
        const Vector3 cross = Vector3::Cross(b - a, c - a);
        const float twice = cross.Magnitude();
        if (twice < 1e-12f) continue;
        discs.push_back({(a + b + c) / 3.0f, cross / twice, 0.5f * twice});
    }
    // Skin within 3 mm is the vertex's own surface, not a finger in front of it.
    constexpr float own = 0.003f * 0.003f;
    for (std::size_t v = static_cast<std::size_t>(first); v < p.size(); ++v) {
        float covered = 0;
        for (const Disc& d : discs) {
            const Vector3 to = d.centre - p[v];
            const float r2 = to.SqrMagnitude();
            if (r2 < own) continue;
            const float r = std::sqrt(r2);
            const float facing = Vector3::Dot(n[v], to) / r;
            if (facing <= 0) continue;
            const float across = std::min(1.0f, 2 * std::fabs(Vector3::Dot(d.normal, to)) / r);
            covered += d.area * facing * across / (Pi * r2 + d.area);
        }
        const float light = std::clamp(1 - 0.5f * covered, 0.2f, 1.0f);
        const std::size_t j = v - static_cast<std::size_t>(first);
        const std::size_t row = pose * static_cast<std::size_t>(rowsPerPose) + j / AtlasWidth;
        std::uint8_t* texel = rows + (row * AtlasWidth + j % AtlasWidth) * 4;
        const auto value = static_cast<std::uint8_t>(std::lround(light * 255));
        texel[0] = texel[1] = texel[2] = value;
        texel[3] = 255;
    }
}

// A small deterministic generator, so the fibres fall in the same places on every run.
struct Draws {
    std::uint32_t state;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    }
};

}  // namespace

FingerLightBlock BakeFingerLight(const HandSource& hand, const std::string& label) {
    FingerLightBlock block;
    block.label = label;
    block.first = 0;
    block.vertices = static_cast<std::int32_t>(hand.positions.size());
    block.poses.push_back("Basis");
    for (const HandSource::Shape& s : hand.shapes) block.poses.push_back(s.name);
    const int rowsPerPose = (block.vertices - block.first + AtlasWidth - 1) / AtlasWidth;
    const std::size_t poses = block.poses.size();
    block.rows.assign(poses * static_cast<std::size_t>(rowsPerPose) * AtlasWidth * 4, 0);
    // The poses are apart from each other: a few workers share them.
    const unsigned workers = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w)
        pool.emplace_back([&, w] {
            for (std::size_t pose = w; pose < poses; pose += workers)
                LightPose(hand, pose, block.first, block.rows.data(), rowsPerPose);
        });
    for (std::thread& t : pool) t.join();
    return block;
}

FibreBlock PlantFibres(const HandSource& hand, const std::string& label, int sign) {
    // Where hairs grow: the back of the hand and of the fingers' first joints past the wrist's
    // crease (the fibres follow the wrist), facing up off the back.
    const std::vector<Vector3>& rest = hand.positions;
    std::vector<std::size_t> grow;
    std::vector<float> reach;  // the running area, to draw triangles by their size
    float total = 0;
    for (std::size_t t = 0; t + 2 < hand.backTriangles.size(); t += 3) {
        const Vector3 a = rest[hand.backTriangles[t]], b = rest[hand.backTriangles[t + 1]], c = rest[hand.backTriangles[t + 2]];
        const Vector3 centre = (a + b + c) / 3.0f;
        const Vector3 cross = Vector3::Cross(b - a, c - a);
        const float twice = cross.Magnitude();
        if (twice < 1e-12f || centre.z > -0.262f || centre.z < -0.372f) continue;
        const Vector3 normal = cross / twice;
        if (normal.y < 0.45f) continue;
        // Thinning toward the knuckles and over the fingers.
        const float density = centre.z > -0.335f ? 1.0f : 0.45f;
        total += 0.5f * twice * density;
        grow.push_back(t);
        reach.push_back(total);
    }
    if (grow.empty()) throw std::invalid_argument("the hand has no back to grow fine hair on");

    struct Root {
        std::size_t triangle;
        float u, v;
        Vector3 flowLocal, acrossLocal;  // the flow and the way across it in the triangle's edge frame at rest
    };
    Draws draw{static_cast<std::uint32_t>(sign > 0 ? 0x9E3779B9u : 0x7F4A7C15u)};
    FibreBlock block;
    block.label = label;
    block.vertices = static_cast<std::int32_t>(rest.size());
    std::vector<Root> roots;
    for (int f = 0; f < HandFibres; ++f) {
        const float pick = draw.Next() * total;
        const std::size_t k = static_cast<std::size_t>(std::lower_bound(reach.begin(), reach.end(), pick) - reach.begin());
        float u = draw.Next(), v = draw.Next();
        if (u + v > 1) u = 1 - u, v = 1 - v;
        roots.push_back({grow[std::min(k, grow.size() - 1)], u, v, {}, {}});
        // Fine and short: 2.5 to 4.5 mm long, rising 0.6 to 1.3 mm off the skin, a little
        // sideways and bent; about 70 microns wide at the root.
        const float a = 0.0025f + 0.002f * draw.Next();
        const float b = (draw.Next() - 0.5f) * 0.0008f;
        const float c = 0.0006f + 0.0007f * draw.Next();
        const float d = (draw.Next() - 0.5f) * 0.6f;
        const float width = 0.000035f + 0.00002f * draw.Next();
        const float red = draw.Next(), root = draw.Next(), green = draw.Next();
        block.fibres.push_back({a, b, c, d, width, red, root, green});
    }

    // The posed columns of every fibre: the root and the normal where its triangle now lies, the
    // flow carried in the triangle's own frame, and how far the skin under it has stretched along
    // and across the flow.
    auto columns = [&](const std::vector<Vector3>& p, std::vector<Root>& at, bool setFlow) {
        std::vector<Vector3> out(static_cast<std::size_t>(4 * HandFibres));
        for (int f = 0; f < HandFibres; ++f) {
            Root& r = at[static_cast<std::size_t>(f)];
            const Vector3 a = p[hand.backTriangles[r.triangle]], b = p[hand.backTriangles[r.triangle + 1]],
                          c = p[hand.backTriangles[r.triangle + 2]];
            const Vector3 e1 = b - a, e2 = c - a;
            const Vector3 normal = Vector3::Cross(e1, e2).Normalized();
            const Vector3 root = a + e1 * r.u + e2 * r.v;
            if (setFlow) {
                // Toward the fingers and the little finger's side, in the plane of the skin;
                // both it and the way across it written in the edge frame (e1, e2), so that they
                // turn and stretch with the skin.
                Vector3 toward{-0.35f * static_cast<float>(sign), 0, -1};
                toward = (toward - normal * Vector3::Dot(toward, normal)).Normalized();
                const Vector3 side = Vector3::Cross(normal, toward);
                const float g11 = Vector3::Dot(e1, e1), g12 = Vector3::Dot(e1, e2), g22 = Vector3::Dot(e2, e2);
                const float det = g11 * g22 - g12 * g12;
                auto local = [&](Vector3 w) {
                    const float t1 = Vector3::Dot(w, e1), t2 = Vector3::Dot(w, e2);
                    return Vector3{(t1 * g22 - t2 * g12) / det, (t2 * g11 - t1 * g12) / det, 0};
                };
                r.flowLocal = local(toward);
                r.acrossLocal = local(side);
            }
            const Vector3 flowRaw = e1 * r.flowLocal.x + e2 * r.flowLocal.y;
            const Vector3 acrossRaw = e1 * r.acrossLocal.x + e2 * r.acrossLocal.y;
            const Vector3 flow = flowRaw.Normalized();
            const std::size_t fi = static_cast<std::size_t>(f);
            out[fi] = root;
            out[HandFibres + fi] = normal;
            out[2 * HandFibres + fi] = flow;
            // The skin's stretch under the root: the squared lengths of the carried flow and of
            // the way across it, and their product (1, 1, 0 at rest).
            out[3 * HandFibres + fi] = {Vector3::Dot(flowRaw, flowRaw), Vector3::Dot(acrossRaw, acrossRaw),
                                        Vector3::Dot(flowRaw, acrossRaw)};
        }
        return out;
    };
    std::vector<Root> restRoots = roots;
    const std::vector<Vector3> basis = columns(rest, restRoots, true);
    block.poses.emplace_back("Basis", basis);
    for (std::size_t s = 0; s < hand.shapes.size(); ++s) {
        std::vector<Root> posedRoots = restRoots;
        std::vector<Vector3> change = columns(Posed(hand, s + 1), posedRoots, false);
        for (std::size_t e = 0; e < change.size(); ++e) change[e] -= basis[e];
        block.poses.emplace_back(hand.shapes[s].name, std::move(change));
    }
    return block;
}

}  // namespace bake
