// The planners of a guided walk's sections: the capsule sweep test, the doorway curves with their
// look-ahead pursuit, and the breadth-first grid search.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "character/BedroomWalk.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/Physics.h"

namespace devezer {

using platform::Vector3;

namespace {
// The capsule of the sweep test: a little wider than the walking capsule, clear of the floor.
constexpr float sweepRadius = 0.302f, sweepFoot = 0.35f, sweepHead = 1.43f;

float FlatDistance(Vector3 a, Vector3 b) { return BedroomWalk::Flat(b - a).Magnitude(); }
}  // namespace

bool BedroomWalk::Clear(const platform::Scene& scene, Vector3 a, Vector3 b) {
    const Vector3 d = Flat(b - a);
    if (d.SqrMagnitude() < 0.0001f) return true;
    const float length = d.Magnitude();
    // Sweeps ignore a collider they start inside: the walker who stands in one can walk out of it.
    return !platform::Physics::CapsuleCast(scene, a + Vector3{0, sweepFoot, 0}, a + Vector3{0, sweepHead, 0},
                                           sweepRadius, d / length, length, Mask);
}

// --- Doorway curves --------------------------------------------------------------------------

void BedroomWalk::PassagePath::Cubic(int start, Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
    points[start] = a;
    for (int k = 1; k <= Samples; ++k) {
        const float t = static_cast<float>(k) / Samples, s = 1 - t;
        const int i = start + k;
        points[i] = a * (s * s * s) + b * (3 * t * s * s) + c * (3 * t * t * s) + d * (t * t * t);
        arc[i] = arc[i - 1] + FlatDistance(points[i - 1], points[i]);
    }
}

bool BedroomWalk::PassagePath::Plot(const platform::Scene& scene, Vector3 from, Vector3 to) {
    active = false;
    segment = 0;
    progress = 0;
    arc[0] = 0;
    const bool west = from.x > to.x;
    const Vector3 E = west ? from : to, W = west ? to : from;
    const float y = from.y;
    auto at = [y](float x, float z) { return Vector3{x, y, z}; };

    if (std::fabs(E.x + 3.58f) < 0.134f && std::fabs(E.z + 0.39f) < 0.14f && std::fabs(W.x + 5.1f) < 0.14f &&
        std::fabs(W.z + 0.055f) < 0.144f) {
        // Doorway A, between the WC entrance and the washstand: one cubic, split in halves.
        const Vector3 p0 = from, p3 = to;
        const Vector3 p1 = west ? at(-3.874f, 0.316f) : at(-4.504f, 0.118f);
        const Vector3 p2 = west ? at(-4.819f, 0.329f) : at(-3.724f, 0.294f);
        const Vector3 q0 = (p0 + p1 * 2 + p2) / 4, q1 = (p1 + p2 * 2 + p3) / 4, m = (q0 + q1) / 2;
        Cubic(0, p0, (p0 + p1) / 2, q0, m);
        Cubic(Samples, m, q1, (p2 + p3) / 2, p3);
    } else if (E.x >= -1.904f && E.x <= -0.691f && E.z >= -0.958f && E.z <= 0.655f && W.x >= -5.61f &&
               W.x <= -3.36f && W.z >= -0.453f && W.z <= 0.547f) {
        // Doorway B, the bedroom's door to the hall, passed at D heading along x.
        const Vector3 D = at(-2.49f, 1.036f);
        const float kE = platform::Clamp((E.x + 2.49f) * 0.776f, 0.637f, 0.924f);
        const float kW = platform::Clamp((-2.49f - W.x) * 0.426f, 0.415f, 1.053f);
        const Vector3 cE = at(-1.466f + 0.17f * (E.x - 0.027f + 1.466f), E.z + 0.593f * (1.036f - E.z));
        if (west) {
            Cubic(0, E, cE, D + Vector3{kE, 0, 0}, D);
            Cubic(Samples, D, D - Vector3{kW, 0, 0}, at(W.x + 0.025f * (-2.49f - W.x), W.z + 1.071f * (1.036f - W.z)), W);
        } else {
            Cubic(0, W, at(W.x + 0.391f * (-2.49f - W.x), W.z + 0.743f * (1.036f - W.z)), D - Vector3{kW, 0, 0}, D);
            Cubic(Samples, D, D + Vector3{kE, 0, 0}, cE, E);
        }
    } else {
        return false;
    }
    return Test(scene);
}

bool BedroomWalk::PassagePath::Test(const platform::Scene& scene) {
    const platform::PhysicsBatch still(scene);
    for (int i = 0; i + 1 < Count; ++i)
        if (!Clear(scene, points[i], points[i + 1])) return false;
    active = true;
    return true;
}

Vector3 BedroomWalk::PassagePath::At(float d) const {
    int i = Count - 1;
    for (int k = segment + 1; k < Count - 1; ++k)
        if (arc[k] >= d) {
            i = k;
            break;
        }
    const float span = arc[i] - arc[i - 1];
    const float t = span != 0 ? platform::Clamp01((d - arc[i - 1]) / span) : 0.0f;
    return Vector3::LerpUnclamped(points[i - 1], points[i], t);
}

Vector3 BedroomWalk::PassagePath::Aim(Vector3 current, float speed, Vector3& gaze, float& pace) {
    // Project the walker onto the polyline, never going back.
    for (int i = segment + 1;; ++i) {
        const Vector3 a = Flat(points[i - 1]), ab = Flat(points[i]) - a;
        const float t = Vector3::Dot(Flat(current) - a, ab) / std::max(ab.SqrMagnitude(), 0.000001f);
        progress = std::max(progress, arc[i - 1] + platform::Clamp01(t) * (arc[i] - arc[i - 1]));
        if (i == Count - 1 || t < 1) break;
        segment = i;
    }
    const float ahead = 0.22f + 0.094f * speed;
    const Vector3 aim = Flat(At(progress + ahead) - current), further = Flat(At(progress + ahead + 0.371f) - current);
    // Slower where the curve bends by 23 degrees or more within 0.371 m.
    const float bend = aim.SqrMagnitude() * further.SqrMagnitude() < 1e-15f ? 0.0f : Vector3::Angle(aim, further);
    pace = 1 - 0.309f * platform::Smooth01((bend - 5) / 18);
    gaze = further;
    return aim;
}

// --- The grid search ---------------------------------------------------------------------------

namespace {
// The cells mapped by one search, in a table that keeps its memory between searches: open
// addressing over packed (i, j) keys, each with the cell it was reached from.
class CellMap {
public:
    static constexpr std::uint32_t Capacity = 8192;  // a power of two well above the cells mapped
    static std::uint32_t Key(int i, int j) {
        return (static_cast<std::uint32_t>(i + 32768) << 16) | static_cast<std::uint32_t>(j + 32768);
    }
    void Clear() {
        if (keys.empty()) {
            keys.assign(Capacity, empty);
            from.assign(Capacity, 0);
        } else {
            for (std::uint32_t slot : used) keys[slot] = empty;
        }
        used.clear();
    }
    bool Contains(std::uint32_t key) const { return keys[Find(key)] == key; }
    void Add(std::uint32_t key, std::uint32_t came) {
        const std::uint32_t slot = Find(key);
        keys[slot] = key;
        from[slot] = came;
        used.push_back(slot);
    }
    std::uint32_t CameFrom(std::uint32_t key) const { return from[Find(key)]; }
    std::size_t Size() const { return used.size(); }

private:
    static constexpr std::uint32_t empty = 0xffffffffu;
    std::uint32_t Find(std::uint32_t key) const {
        std::uint32_t slot = (key * 2654435761u) & (Capacity - 1);
        while (keys[slot] != empty && keys[slot] != key) slot = (slot + 1) & (Capacity - 1);
        return slot;
    }
    std::vector<std::uint32_t> keys, from, used;
};
}  // namespace

void BedroomWalk::ApartmentPath::Find(const platform::Scene& scene, Vector3 start, Vector3 end,
                                      std::vector<Vector3>& path) {
    static CellMap map;
    static std::vector<std::uint32_t> queue;
    auto at = [&](std::uint32_t key) {
        const int i = static_cast<int>(key >> 16) - 32768, j = static_cast<int>(key & 0xffff) - 32768;
        return Vector3{start.x + i * Unit, start.y, start.z + j * Unit};
    };
    constexpr int edges[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

    const platform::PhysicsBatch still(scene);  // nothing moves while the grid is searched
    map.Clear();
    queue.clear();
    const std::uint32_t origin = CellMap::Key(0, 0);
    map.Add(origin, origin);
    queue.push_back(origin);
    for (std::size_t next = 0; next < queue.size(); ++next) {
        if (map.Size() >= MaxCells) return;
        const std::uint32_t c = queue[next];
        const Vector3 here = at(c);
        if (Clear(scene, here, end)) {
            const std::size_t first = path.size();
            for (std::uint32_t k = c; k != origin; k = map.CameFrom(k)) path.push_back(at(k));
            std::reverse(path.begin() + static_cast<std::ptrdiff_t>(first), path.end());
            return;
        }
        const int ci = static_cast<int>(c >> 16) - 32768, cj = static_cast<int>(c & 0xffff) - 32768;
        for (const auto& e : edges) {
            const std::uint32_t n = CellMap::Key(ci + e[0], cj + e[1]);
            if (!map.Contains(n) && Clear(scene, here, at(n))) {
                map.Add(n, c);
                queue.push_back(n);
            }
        }
    }
}

}  // namespace devezer
