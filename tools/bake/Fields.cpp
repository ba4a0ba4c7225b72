#include "tools/bake/Fields.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <stdexcept>

namespace bake {

namespace {

constexpr float OnFloor = 0.01f;   // a solid whose bottom is this low stands on the floor
constexpr float TallSolid = 2.0f;  // fixed solids at least this tall bound the rooms

bool StandsOnFloor(const Solid& s) { return s.lo.y <= OnFloor && s.hi.y > OnFloor; }

// The pieces of the shell standing on the floor, raised to the ceiling: wall pieces stay as
// they are, and the pieces under a window become its glass.
std::vector<Solid> ClosedShell(const SolidScene& scene) {
    std::vector<Solid> out;
    for (const Solid& s : scene.shell)
        if (StandsOnFloor(s)) {
            Solid glass = s;
            glass.hi.y = std::max(s.hi.y, scene.ceiling);
            out.push_back(glass);
        }
    return out;
}

// Squared Euclidean distance transform along one line (lower envelope of parabolas): f holds 0
// at the sites and infinity elsewhere on input, the squared distance to the nearest site (in
// grid steps) on output.
void Transform1D(std::vector<double>& f, std::vector<double>& d, std::vector<int>& v, std::vector<double>& z) {
    const int n = static_cast<int>(f.size());
    constexpr double Inf = std::numeric_limits<double>::infinity();
    int k = -1;
    for (int q = 0; q < n; ++q) {
        if (f[q] == Inf) continue;
        while (k >= 0) {
            const int p = v[k];
            const double s = ((f[q] + double(q) * q) - (f[p] + double(p) * p)) / (2.0 * q - 2.0 * p);
            if (s <= z[k]) {
                --k;
                continue;
            }
            break;
        }
        ++k;
        v[k] = q;
        z[k] = k == 0 ? -Inf : ((f[q] + double(q) * q) - (f[v[k - 1]] + double(v[k - 1]) * v[k - 1])) /
                                   (2.0 * q - 2.0 * v[k - 1]);
        z[k + 1] = Inf;
    }
    if (k < 0) {
        std::fill(d.begin(), d.end(), Inf);
        return;
    }
    int j = 0;
    for (int q = 0; q < n; ++q) {
        while (z[j + 1] < q) ++j;
        const double dq = q - v[j];
        d[q] = dq * dq + f[v[j]];
    }
}

// Distance in grid steps from every node of a width x height grid to the nearest node where
// `site` is set; infinity when there is none.
std::vector<float> DistanceToSites(const std::vector<std::uint8_t>& site, int width, int height) {
    constexpr double Inf = std::numeric_limits<double>::infinity();
    std::vector<double> g(site.size());
    for (std::size_t i = 0; i < site.size(); ++i) g[i] = site[i] ? 0.0 : Inf;
    const int n = std::max(width, height);
    std::vector<double> f, d;
    std::vector<int> v(n + 1);
    std::vector<double> z(n + 2);
    f.resize(height);
    d.resize(height);
    for (int i = 0; i < width; ++i) {
        for (int j = 0; j < height; ++j) f[j] = g[i + std::size_t(width) * j];
        Transform1D(f, d, v, z);
        for (int j = 0; j < height; ++j) g[i + std::size_t(width) * j] = d[j];
    }
    f.resize(width);
    d.resize(width);
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) f[i] = g[i + std::size_t(width) * j];
        Transform1D(f, d, v, z);
        for (int i = 0; i < width; ++i) g[i + std::size_t(width) * j] = d[i];
    }
    std::vector<float> out(site.size());
    for (std::size_t i = 0; i < g.size(); ++i) out[i] = g[i] == Inf ? std::numeric_limits<float>::infinity()
                                                                   : static_cast<float>(std::sqrt(g[i]));
    return out;
}

struct Rect {
    float x0, z0, x1, z1;
};

// Signed 2-D distance from (x, z) to a rectangle: positive outside, 0 on its edge, negative
// inside (minus the distance to the nearest edge).
float RectDistance(const Rect& r, float x, float z) {
    const float dx = std::max({r.x0 - x, 0.0f, x - r.x1});
    const float dz = std::max({r.z0 - z, 0.0f, z - r.z1});
    if (dx > 0 || dz > 0) return std::sqrt(dx * dx + dz * dz);
    return -std::min({x - r.x0, r.x1 - x, z - r.z0, r.z1 - z});
}

}  // namespace

float BoxDistance(Vector3 p, Vector3 lo, Vector3 hi) {
    const float dx = std::max({lo.x - p.x, 0.0f, p.x - hi.x});
    const float dy = std::max({lo.y - p.y, 0.0f, p.y - hi.y});
    const float dz = std::max({lo.z - p.z, 0.0f, p.z - hi.z});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

RoomMask::RoomMask(const SolidScene& scene, float cellSize) : cell(cellSize) {
    std::vector<Solid> bounds;
    for (const Solid& s : scene.shell)
        if (StandsOnFloor(s)) bounds.push_back(s);
    for (const Solid& s : scene.fixtures)
        if (!s.movable && s.lo.y <= OnFloor && s.hi.y >= TallSolid) bounds.push_back(s);
    if (bounds.empty()) throw std::invalid_argument("the scene has no walls");
    float x0 = scene.inside.x, x1 = scene.inside.x, z0 = scene.inside.y, z1 = scene.inside.y;
    for (const Solid& s : bounds) {
        x0 = std::min(x0, s.lo.x);
        x1 = std::max(x1, s.hi.x);
        z0 = std::min(z0, s.lo.z);
        z1 = std::max(z1, s.hi.z);
    }
    left = x0 - 2 * cell;
    bottom = z0 - 2 * cell;
    width = static_cast<int>(std::ceil((x1 - x0) / cell)) + 5;
    height = static_cast<int>(std::ceil((z1 - z0) / cell)) + 5;
    std::vector<std::uint8_t> blocked(std::size_t(width) * height, 0);
    for (const Solid& s : bounds) {
        const int i0 = std::max(0, static_cast<int>(std::ceil((s.lo.x - left) / cell - 1e-4f)));
        const int i1 = std::min(width - 1, static_cast<int>(std::floor((s.hi.x - left) / cell + 1e-4f)));
        const int j0 = std::max(0, static_cast<int>(std::ceil((s.lo.z - bottom) / cell - 1e-4f)));
        const int j1 = std::min(height - 1, static_cast<int>(std::floor((s.hi.z - bottom) / cell + 1e-4f)));
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) blocked[i + std::size_t(width) * j] = 1;
    }
    inside.assign(blocked.size(), 0);
    const int si = static_cast<int>(std::lround((scene.inside.x - left) / cell));
    const int sj = static_cast<int>(std::lround((scene.inside.y - bottom) / cell));
    if (blocked[si + std::size_t(width) * sj]) throw std::invalid_argument("the rooms' seed point lies in a wall");
    std::deque<std::pair<int, int>> open{{si, sj}};
    inside[si + std::size_t(width) * sj] = 1;
    while (!open.empty()) {
        const auto [i, j] = open.front();
        open.pop_front();
        const int di[] = {1, -1, 0, 0}, dj[] = {0, 0, 1, -1};
        for (int k = 0; k < 4; ++k) {
            const int a = i + di[k], b = j + dj[k];
            if (a < 0 || b < 0 || a >= width || b >= height) throw std::invalid_argument("the rooms are not closed");
            const std::size_t n = a + std::size_t(width) * b;
            if (blocked[n] || inside[n]) continue;
            inside[n] = 1;
            open.emplace_back(a, b);
        }
    }
    std::vector<std::uint8_t> outside(inside.size());
    for (std::size_t n = 0; n < inside.size(); ++n) outside[n] = !inside[n];
    toOutside = DistanceToSites(outside, width, height);
    for (float& d : toOutside) d *= cell;
}

std::size_t RoomMask::Node(float x, float z) const {
    const long i = std::lround((x - left) / cell);
    const long j = std::lround((z - bottom) / cell);
    if (i < 0 || j < 0 || i >= width || j >= height) return std::string::npos;
    return static_cast<std::size_t>(i) + std::size_t(width) * static_cast<std::size_t>(j);
}

bool RoomMask::Inside(float x, float z) const {
    const std::size_t n = Node(x, z);
    return n != std::string::npos && inside[n] != 0;
}

float RoomMask::DistanceOutside(float x, float z) const {
    const std::size_t n = Node(x, z);
    return n == std::string::npos ? 0.0f : toOutside[n];
}

CarryField BakeCarryField(const SolidScene& scene, const RoomMask& rooms, const CarryGrid& grid, float low,
                          float high) {
    std::vector<Rect> rects;
    auto add = [&](const Solid& s) { rects.push_back({s.lo.x, s.lo.z, s.hi.x, s.hi.z}); };
    for (const Solid& s : ClosedShell(scene)) add(s);
    for (const auto* list : {&scene.shell, &scene.fixtures})
        for (const Solid& s : *list)
            if (s.lo.y < high && s.hi.y > low) add(s);

    const int w = grid.width, h = grid.height;
    const std::size_t n = std::size_t(w) * h;
    std::vector<float> distance(n);
    std::vector<std::uint8_t> free(n);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const float x = grid.left + i * grid.cell, z = grid.bottom + j * grid.cell;
            const std::size_t k = i + std::size_t(w) * j;
            if (!rooms.Inside(x, z)) continue;
            // Through any gap the boxes leave, the space outside the rooms is still an obstacle.
            float d = rooms.DistanceOutside(x, z);
            for (const Rect& r : rects) d = std::min(d, RectDistance(r, x, z));
            distance[k] = d;
            free[k] = d > 0;
        }
    // Inside obstacles: minus the distance to the nearest free node, less half a node.
    const std::vector<float> toFree = DistanceToSites(free, w, h);
    CarryField f{w, h, grid.left, grid.bottom, grid.cell, std::vector<std::int16_t>(n)};
    for (std::size_t k = 0; k < n; ++k) {
        float d;
        if (free[k])
            d = distance[k];
        else
            d = -std::max((toFree[k] - 0.5f) * grid.cell, 0.001f);
        const float mm = std::round(std::clamp(d * 1000.0f, -32767.0f, 32767.0f));
        f.free[k] = static_cast<std::int16_t>(mm);
    }
    return f;
}

std::vector<Solid> CameraSolids(const SolidScene& scene) {
    std::vector<Solid> solids = ClosedShell(scene);
    for (const auto* list : {&scene.shell, &scene.fixtures})
        for (const Solid& s : *list)
            if (!s.movable) solids.push_back(s);
    return solids;
}

CameraField BakeCameraField(const SolidScene& scene, const RoomMask& rooms, const CameraGrid& grid) {
    const std::vector<Solid> solids = CameraSolids(scene);

    const int w = grid.width, h = grid.height, d = grid.depth;
    const std::size_t layer = std::size_t(w) * h;
    CameraField f{w, h, d, grid.corner, grid.cell, grid.unit, std::vector<std::uint8_t>(layer * d)};
    std::vector<const Solid*> near;
    for (int k = 0; k < d; ++k)
        for (int i = 0; i < w; ++i) {
            const float x = grid.corner.x + i * grid.cell, z = grid.corner.z + k * grid.cell;
            if (!rooms.Inside(x, z)) continue;  // 0: solid
            // Across the floor plan to the space outside the rooms (through any gap the boxes
            // leave), then to the floor, the ceiling and each solid.
            const float column = rooms.DistanceOutside(x, z);
            // Only solids that can come nearer than the field saturates matter to this column.
            const float reach = 255.5f * grid.unit;
            near.clear();
            for (const Solid& s : solids)
                if (BoxDistance({x, s.lo.y, z}, {s.lo.x, s.lo.y, s.lo.z}, {s.hi.x, s.lo.y, s.hi.z}) < reach)
                    near.push_back(&s);
            for (int j = 0; j < h; ++j) {
                const float y = grid.corner.y + j * grid.cell;
                float dist = std::min({column, y, scene.ceiling - y});
                for (const Solid* s : near) {
                    if (dist <= 0) break;
                    dist = std::min(dist, BoxDistance({x, y, z}, s->lo, s->hi));
                }
                const float steps = std::round(std::max(dist, 0.0f) / grid.unit);
                f.samples[i + std::size_t(w) * j + layer * k] = static_cast<std::uint8_t>(std::min(steps, 255.0f));
            }
        }
    return f;
}

}  // namespace bake
