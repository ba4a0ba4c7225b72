#include "choreography/Bedding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "character/WalkingAvatar.h"
#include "clothing/Tailoring.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/core/Transform.h"
#include "platform/io/Jobs.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Mesh.h"

namespace devezer {

using platform::Vector3;

namespace {
float E(float a, float b, float x) { return RuzuvodPlayer::Ease(a, b, x); }

// A soft clamp at zero: nothing below -w, a parabola up to w, the value itself above.
float SoftFloor(float h, float w) {
    if (h <= -w) return 0;
    if (h < w) return (h + w) * (h + w) / (4 * w);
    return h;
}

constexpr float freeFrom = 0.806f;  // the slide's progress from which the covers stay put
// The leg capsules: thigh, shin and foot radii, metres.
constexpr float thighRadius = 0.125f, shinRadius = 0.094f, footRadius = 0.079f;
}  // namespace

// --- The chair push --------------------------------------------------------------------------------

Vector3 Approach::OverLegs(Vector3 p, bool wool) const {
    const float b = byChair;
    if (p.z < 0.54f || b <= 0) return p;
    const float ox = chairOffset.x, oy = chairOffset.y;
    const float L = 1.19f - 0.761f * p.y;
    const float ax = ox - 0.182f * L * b;
    const float x = p.x + 0.479f * ax * E(0.535f, 0.698f, p.z) * E(-0.6f, -0.19f, p.x) * (1 - E(0.225f, 0.71f, p.x));
    const float gap = std::fabs(x - ax);
    const float k = 0.073f * b * E(0.133f, 0.31f, ax - x) * (1 - E(0.195f, 0.493f, std::fabs(x)));
    const float g = E(0.175f, 0.296f, gap);
    float h = k - p.z + 0.797f + 0.071f * (1 - E(0.14f, 0.435f, std::fabs(L - 0.925f))) + oy + (wool ? 0.033f : 0.0f) -
              2.96f * Square(std::max(gap - 0.165f, 0.0f));
    h = SoftFloor(h, 0.031f);
    const float z =
        p.z + E(0, 0.373f, b) * E(0.538f, 0.643f, p.z) * ((1 - g) * h - k + 0.0059f * (1 - g) * b * std::sin(6 * L + 47 * x));
    return {x, p.y, z};
}

void Approach::Execute() {
    auto finite = [](Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    for (Vector3& p : throwShape) {
        p = OverLegs(p, true);
        if (!finite(p)) throw std::runtime_error("The chair push moved the throw to a point that is not finite");
    }
    if (byChair <= 0) return;
    const float b = byChair, ox = chairOffset.x, oy = chairOffset.y;
    for (Vector3& p : pressedFold) {
        if (p.z < 0.54f) continue;
        const Vector3 v = OverLegs(p, false);
        const float w = E(0.79f, 1.208f, p.y);
        if (w <= 0) {
            p = v;
        } else {
            const float x1 =
                p.x + 0.127f * b * E(0.47f, 1.37f, p.y) * E(-0.54f, -0.24f, p.x) * (1 - E(0.441f, 0.675f, p.x));
            const float dd = x1 - ox;
            const float k4 = 1 - E(0.171f, 0.317f, std::fabs(dd));
            const float L = 1.19f - 0.761f * p.y;
            const float y2 = p.y - k4 * E(0.117f, 0.562f, b) * E(0.896f, 1.51f, p.y) *
                                       std::max(0.224f + 0.021f * dd - 0.523f * dd * dd, 0.0f) / 0.761f;
            const float x2 = v.x + w * (x1 - v.x);
            const float A = E(0.15f, 0.249f, std::fabs(x2 - ox + 0.031f * b));
            const float e = b * E(0.777f, 1.461f, p.y) *
                            (0.031f * k4 - 0.036f * (1 - E(0.157f, 0.276f, std::fabs(x1))) +
                             0.015f * (1 - E(0.525f, 0.668f, std::fabs(x1))) *
                                 std::sin(0.878f * std::sin(24 * L) + 4 * L + 17 * x1));
            const float r = 0.012f * std::sin(6 * L + 3 * dd) + 0.803f + oy - (p.z + e);
            const float z2 = v.z + w * (p.z + E(0.57f, 0.708f, p.z) * (e + E(0.363f, 0.711f, y2) * b * k4 * std::max(r, 0.0f)) - v.z);
            p = {x2, v.y + w * (y2 - v.y),
                 z2 + E(0.052f, 0.228f, b) * (1 - E(0.903f, 1, b)) * E(0.551f, 0.673f, z2) * std::max(0.99f - A, 0.0f) *
                          std::max(oy + 0.811f - z2, 0.0f)};
        }
        if (!finite(p)) throw std::runtime_error("The chair push moved the duvet to a point that is not finite");
    }
}

// --- The quilt pulled off the legs --------------------------------------------------------------------

PulledQuilt::Pill::Pill(Vector3 start, Vector3 end, float r)
    : a(start), d(end - start), radius(r), inv(1 / std::max(d.x * d.x + d.z * d.z, 1e-4f)) {
    // The top falls by 3.98 per square metre from the bone, from at most its highest end: past
    // reach from the segment (with room for rounding) it stays under Floor.
    const float top = radius + std::max(a.y, a.y + d.y) + 1e-3f;
    const float reach = std::sqrt(std::max(top - Floor, 0.0f) / 3.98f) + 1e-3f;
    x0 = std::min(a.x, a.x + d.x) - reach;
    x1 = std::max(a.x, a.x + d.x) + reach;
    z0 = std::min(a.z, a.z + d.z) - reach;
    z1 = std::max(a.z, a.z + d.z) + reach;
}

float PulledQuilt::Pill::Height(float x, float z) const {
    const float u = platform::Clamp01(inv * ((x - a.x) * d.x + (z - a.z) * d.z));
    const float ex = x - a.x - d.x * u, ez = z - a.z - d.z * u;
    return radius + a.y + d.y * u - 3.98f * (ex * ex + ez * ez);
}

PulledQuilt::Still PulledQuilt::Still::Of(Vector3 p) {
    const float x = p.x, y = p.y, z = p.z;
    Still c;
    c.d = std::fabs(x);
    c.f = 0.761f * y;
    const float d = c.d, f = c.f;
    c.k = 1 - E(0.437f, 0.692f, d);
    c.e0 = 0.073f * E(-0.224f, 0.255f, x);
    c.e1 = 0.014f * std::sin(5 * f);
    c.v = E(-0.108f, 0.49f, x);
    c.wx = 1 - E(-0.5f, -0.255f, x);
    c.Ef = E(0.022f, 0.197f, f);
    c.F = E(0.04f, 0.18f, f);
    c.oneM = 1 - E(0.269f, 0.488f, d);
    c.oneN = 1 - E(0.036f, 0.248f, f);
    c.wave = 0.49f * std::cos(5 * f - 8 * x) + 0.47f * std::sin(9 * x + 5 * f);
    c.wave0 = 0.79f * std::sin(5.5f * x + 3 * f);
    c.wave1 = 2.47f * x;
    c.cv = 1 - 0.21f * c.v;
    c.c10 = 0.012f * std::cos(10 * x + 2.2f * f);
    c.rim = 0.105f * (1 - E(0.136f, 0.393f, d)) + 0.012f;
    c.lift = std::max(f - 0.042f, 0.0f) - 0.019f * c.F;
    c.g1 = 0.012f * std::sin(9 * x) + 0.57f - 0.271f * c.v;
    c.g2 = 0.011f * std::cos(14 * x) + 0.135f - 0.057f * c.v;
    c.g3 = 0.103f - 0.03f * c.v;
    c.g4 = 0.0053f * c.Ef * c.k;
    c.rest = E(0.012f, 0.095f, f);
    c.g5 = 0.0096f * c.k * x * 4;
    c.g6 = 0.878f * (1 - E(0.584f, 0.647f, d));
    c.Ef2 = E(0.046f, 0.175f, f);
    c.Ez = E(0.502f, 0.619f, z);
    c.sin49 = std::sin(4.9f * x);
    c.cos49 = std::cos(4.9f * x);
    return c;
}

void PulledQuilt::SlideFold::Execute() const {
    constexpr float TwoPi = 2 * platform::Pi;
    for (std::size_t i = 0; i < result.size(); ++i) {
        Vector3& vertex = result[i];
        const float x = vertex.x, z = vertex.z;
        const Still c = still.empty() ? Still::Of(vertex) : still[i];
        const float d = c.d, f = c.f, k = c.k, Ef = c.Ef;
        const float e = s - c.e0 - c.e1;
        const float h = E(0.259f, 0.448f, e), l = E(0.039f, 0.228f, e), m = E(0.039f, 0.252f, e);
        const float o = E(0.154f, 0.475f, e), r = E(0.317f, 0.705f, e);
        // A sine whose factor is zero adds a zero, which leaves a sum that is not zero itself
        // as it is: such sines are not worked out (r is 0 for the first 40 % of the slide, m for
        // its first few frames, k * Ef at the quilt's sides and foot).
        const bool turning = r > 0 && r < 1;
        const float t = turning ? E(0.245f, 0.651f, e) + 0.049f * (1 - r) * std::sin(TwoPi * r) : E(0.245f, 0.651f, e);
        const float A = E(0.098f, 0.232f, e), B = E(0.283f, 0.513f, e);
        const float w = c.wx * A * (1 - B);
        const float phi = t * c.wave + c.wave0 + c.wave1 + (1.5f * t + 16.97f) * f - 0.2f;
        const float O = l - 0.38f * t;
        const float kEf = k * Ef;
        // The sines of phi, 2 phi and 4.9 x + 2 phi, from one sine and cosine of phi (and those of
        // 4.9 x among the fixed terms), worked out once either use needs them.
        float sinPhi = 0, sin2 = 0, cos2 = 1;
        bool phased = false;
        const auto phase = [&] {
            if (phased) return;
            phased = true;
            sinPhi = std::sin(phi);
            const float cosPhi = std::cos(phi);
            sin2 = 2 * sinPhi * cosPhi;
            cos2 = 1 - 2 * sinPhi * sinPhi;
        };
        float P = z;
        if (kEf != 0 || z == 0) {
            float ripple = 0;
            if (m != 0 || z == 0) {
                phase();
                ripple = 0.061f * sinPhi + 0.006f * (c.sin49 * cos2 + c.cos49 * sin2) + c.c10 + 0.019f;
            }
            P += kEf * ((1 - 0.042f * o) * m * c.cv * ripple - c.rim * o);
        }
        P = P - 0.045f * t * Ef * c.oneM - 0.086f * O * c.oneN;
        float Q = f - c.lift * (l * c.g1 + 0.181f * w - t * c.g2) - c.g3 * O;
        if (const float g = c.g4 * l * (1 - 0.62f * w); g != 0 || Q == 0) {
            phase();
            Q = Q - g * sin2;
        }
        const float q = 1 - h;
        if (k > 0 && q > 0) {
            float R = Pill::Floor;
            const float px = x + origin.x, pz = origin.z - Q;
            for (const Pill& pill : limb)
                if (pill.Reaches(px, pz)) R = std::max(R, pill.Height(px, pz));
            const float S = SoftFloor(R + (trim ? 0.067f : 0.024f) - P, 0.028f);
            P += 0.914f * S * k * q * c.rest;
        }
        float Z = P;
        if (const float g = c.g5 * r * (1 - r); g != 0 || Z == 0) Z = Z + g * std::sin(3 * x + 12.9f * r - 8.6f * f);
        Z = Z + (trim ? 0.0065f * k * t : 0.0f);
        if (Z < 0.63f && d < 0.649f) {
            const float Y = 0.615f - Z;
            Z += c.g6 * (Y > 0.015f ? Y : (Y + 0.015f) * (Y + 0.015f) / 0.06f) * E(0.004f, 0.144f, e) * c.Ef2 * c.Ez;
        }
        vertex = {x, Q / 0.761f, Z};
    }
}

namespace {
// Fixed terms worked out ahead for the points they were worked out for.
struct StudiedCover {
    std::vector<Vector3> at;
    std::vector<PulledQuilt::Still> terms;
    std::size_t next = 0;  // where the next call goes on
};
StudiedCover& Studied(bool trim) {
    static StudiedCover duvet, wool;
    return trim ? wool : duvet;
}
constexpr std::size_t studiedACall = 1000;  // points worked out at most per call and cover

bool Study(StudiedCover& c, std::span<const Vector3> points) {
    if (c.at.size() != points.size()) {
        c.at.assign(points.size(), Vector3{std::nanf(""), 0, 0});  // matches no point
        c.terms.resize(points.size());
        c.next = 0;
    }
    std::size_t worked = 0;
    for (std::size_t n = 0; n < points.size() && worked < studiedACall; ++n, c.next = (c.next + 1) % points.size()) {
        const std::size_t i = c.next;
        if (std::memcmp(&c.at[i], &points[i], sizeof(Vector3)) == 0) continue;
        c.at[i] = points[i];
        c.terms[i] = PulledQuilt::Still::Of(points[i]);
        ++worked;
    }
    return worked > 0;
}
}  // namespace

bool PulledQuilt::StudyAhead(std::span<const Vector3> duvet, std::span<const Vector3> throwPoints) {
    const bool quilt = Study(Studied(false), duvet);
    return Study(Studied(true), throwPoints) || quilt;
}

PulledQuilt::PulledQuilt(RuzuvodPlayer& morning)
    : loft(morning.pressedFold),
      results(morning.pressedFold),
      cover(morning.paddedCover.get()),
      throwMesh(morning.knittedThrow.get()),
      quiltMotion(morning.quiltMotion),
      woolMotion(morning.woolMotion),
      frame(morning.covers),
      pad(morning.mattress.get()) {
    if (throwMesh) wool = throwMesh->Vertices();
    second.resize(wool.size());
    scratch.reserve(std::max(loft.size(), wool.size()));
}

void PulledQuilt::Slide(WalkingAvatar& man, float s) {
    man.Knees(joints);
    // The trouser legs leave their imprint on the mattress until he is off it.
    if (!cloth) cloth = man.Owner().GetComponentInChildren<Tailoring>(true);
    if (cloth && pad) cloth->Sit(*pad, s);
    if (free) return;
    for (int leg = 0; leg < 2; ++leg) {
        const std::size_t j = static_cast<std::size_t>(leg * 4), p = static_cast<std::size_t>(leg * 3);
        limb[p] = Pill(joints[j], joints[j + 1], thighRadius);
        limb[p + 1] = Pill(joints[j + 1], joints[j + 2], shinRadius);
        limb[p + 2] = Pill(joints[j + 2], joints[j + 3], footRadius);
    }
    if (cover) DrapeOver(*cover, loft, results, false, s, loftStill);
    if (throwMesh) DrapeOver(*throwMesh, wool, second, true, s, woolStill);
    free = s >= freeFrom;
}

void PulledQuilt::DrapeOver(platform::Mesh& mesh, std::span<const Vector3> source, std::vector<Vector3>& result,
                            bool trim, float s, std::vector<Still>& still) {
    if (!frame || result.size() != source.size()) return;
    if (still.size() != source.size()) {
        StudiedCover& ahead = Studied(trim);
        if (ahead.at.size() == source.size()) {
            // The terms worked out ahead are taken whole (their memory is already in use, so this
            // frame touches no new pages), and those of points that moved since are worked out.
            still.swap(ahead.terms);
            for (std::size_t i = 0; i < source.size(); ++i)
                if (std::memcmp(&ahead.at[i], &source[i], sizeof(Vector3)) != 0) still[i] = Still::Of(source[i]);
            ahead.at.clear();
            ahead.terms.clear();
            ahead.next = 0;
        } else {
            still.resize(source.size());
            for (std::size_t i = 0; i < source.size(); ++i) still[i] = Still::Of(source[i]);
        }
    }
    scratch.assign(source.begin(), source.end());
    const SlideFold fold{frame->Position(), trim, s, limb, scratch, still};
    platform::JobSystem::Run([&fold] { fold.Execute(); });
    std::copy(scratch.begin(), scratch.end(), result.begin());
    ClothHistory::Shape((trim ? woolMotion : quiltMotion).Get(), result);
    mesh.RecalculateNormals();
    mesh.RecalculateBounds();
}

}  // namespace devezer
