// The water running off the hands: the film over the palm, the two falling streams and the
// train of drops from its sides, and where they land: in the bedside basin (a sheet sliding down
// the glaze, splash crowns, spray and the pool's landings) or on the sink china (a sheet sliding
// to the drain, throwing small drops). Also how much of the pour the basin has collected.
//
// Clocks: t is the hand time (seconds since water first reached the hand), running how long
// water keeps arriving; for one side e is the time water takes over the hand to its edge, the
// edge time g = t - e, and a parcel that left the edge at g' has fallen u = g - g'.
#include <cmath>

#include "platform/core/Transform.h"
#include "platform/math/MathUtil.h"
#include "washing/CupFlight.h"
#include "washing/WashingWater.h"
#include "washing/WaterSection.h"

namespace devezer {

using platform::Clamp01;
using platform::Pi;
using platform::Vector3;

namespace {

// Each side's share of the water: the right (positive) side takes a little less.
constexpr float RightShare = 0.467f, LeftShare = 0.533f;
constexpr float Share(int side) { return side >= 0 ? RightShare : LeftShare; }
// The tap's flow, π JetRadius² JetSpeed, m³/s, ramped over its first and last 0.047 s.
constexpr float tapFlow = 0.00031784707f;
// The speed water leaves a hand's edge downward, m/s.
constexpr float edgeSpeed = 0.462f;
// After the water has stopped arriving, the run-off ends this much later.
constexpr float runoffTail = 0.471f;


}  // namespace

float WashingWater::Flux(int side, float w, float running) const {
    if (source) {
        float flow = 0;
        source->Received(w, flow);
        return Share(side) * WaterSection::Portion * flow;
    }
    return Share(side) * tapFlow * Clamp01(std::min(w, running - w) / 0.047f);
}

void WashingWater::Scatter(float t, float running, float floor, bool basin) {
    if (t <= running || count == 0) Record(t);
    if (t > running + runoffTail) {
        leftWave = rightWave = Landing{};
        collected = 1;
        return;
    }
    const int start = Count();
    Runoff(+1, t, running, floor, basin);
    Runoff(-1, t, running, floor, basin);
    if (basin) {
        MeetGlaze(start, floor);
        auto fraction = [&](float x) {
            float flow = 0;
            return source ? source->Received(x, flow) : platform::Smooth01(x / running);
        };
        // Collection only grows within a pour.
        collected = std::max(collected, LeftShare * fraction(leftWave.age) + RightShare * fraction(rightWave.age));
    } else {
        MeetChina(start);
    }
    Spray(t, running, impact, false);
}

void WashingWater::Record(float t) {
    bool advance = true;
    if (count > 0) {
        const float last = trail[head].time;
        if (t < last || last < t - 0.18f)
            count = 0;
        else if (last >= t - 0.003f)
            advance = false;  // the newest sample is under 3 ms old: overwrite it
    }
    if (advance) {
        count = std::min(count + 1, Samples);
        head = (head + 1) % Samples;
    }
    trail[head] = {t, contact.left, contact.right, contact.centre};
}

Vector3 WashingWater::Release(float when, int side, Vector3& outward) const {
    auto pointOf = [side](const Edge& e) { return side < 0 ? e.a : e.b; };
    Vector3 point = contact.centre, centre = contact.centre;
    if (count == 0) {
        if (source) return source->Side(when, side, outward);
        point = side < 0 ? contact.left : contact.right;
    } else if (when >= trail[head].time) {
        point = pointOf(trail[head]);
        centre = trail[head].centre;
    } else if (count < 2) {
        if (source) return source->Side(when, side, outward);
        point = pointOf(trail[head]);
        centre = trail[head].centre;
    } else {
        bool found = false;
        for (int k = 1; k < count; ++k) {
            const Edge& older = trail[(head - k + Samples) % Samples];
            if (older.time > when) continue;
            const Edge& newer = trail[(head - k + 1 + Samples) % Samples];
            const float f = platform::InverseLerp(older.time, newer.time, when);
            point = Vector3::LerpUnclamped(pointOf(older), pointOf(newer), f);
            centre = Vector3::LerpUnclamped(older.centre, newer.centre, f);
            found = true;
            break;
        }
        if (!found) {
            if (source) return source->Side(when, side, outward);
            const Edge& oldest = trail[(head - count + 1 + Samples) % Samples];
            point = pointOf(oldest);
            centre = oldest.centre;
        }
    }
    outward = Vector3::ProjectOnPlane(point - centre, up).Normalized();
    return point;
}

Vector3 WashingWater::Drop(float seconds, float age, float u, int side, Vector3 outwards, float speed,
                           Vector3& velocity) const {
    Vector3 o;
    const Vector3 q = Release(seconds - u, side, o);
    const float ph = age - u;  // the edge time at which this water left
    const float k = 0.17f + 0.019f * std::cos(66 * ph);
    const Vector3 dir = o.SqrMagnitude() > 0.5f ? o : outwards;
    velocity = {0.021f * std::sin(61 * ph) + k * dir.x, k * dir.y - speed, 0.027f * std::cos(52 * ph) + k * dir.z};
    return q + velocity * u + down * (0.5f * Gravity * u * u);
}

float WashingWater::TimeToBasin(int side, Vector3 radial, float now, float age, float speed, float level,
                                Vector3& arrival) const {
    float lo = 0, hi = 0.324f;
    Vector3 v;
    for (int i = 0; i < 13; ++i) {
        const float mid = (lo + hi) / 2;
        const Vector3 p = Drop(now, age, mid, side, radial, speed, v);
        if (p.y > SurfaceY(p, level))
            lo = mid;
        else
            hi = mid;
    }
    arrival = Drop(now, age, hi, side, radial, speed, v);
    arrival.y = SurfaceY(arrival, level) + 0.00059f;
    return hi;
}

float WashingWater::TimeToChina(int side, Vector3 outwards, float t, float age, float speed, Vector3& point) const {
    const platform::Matrix4x4& toWorld = GetTransform().LocalToWorldMatrix();
    float lo = 0, hi = 0.33f;
    Vector3 v;
    for (int i = 0; i < 12; ++i) {
        const float mid = (lo + hi) / 2;
        const Vector3 p = toWorld.MultiplyPoint3x4(Drop(t, age, mid, side, outwards, speed, v));
        if (p.y > Height(Radius(p)))
            lo = mid;
        else
            hi = mid;
    }
    point = toWorld.MultiplyPoint3x4(Drop(t, age, hi, side, outwards, speed, v));
    point.y = Height(Radius(point));
    return hi;
}

void WashingWater::Runoff(int side, float t, float running, float floor, bool basin) {
    const PalmContact::Profile* bar = side >= 0 ? contact.far : contact.near;
    Vector3 outward;
    const Vector3 rel = Release(t, side, outward);
    const Vector3 d = rel - impact;
    const float e = platform::Clamp(1.45f * d.Magnitude(), 0.021f, 0.074f);
    const float g = t - e;

    // The film over the hand, narrowing and thickening toward the edge where it gathers into
    // the falling stream.
    if (d.SqrMagnitude() > 0.000005f && t < running + e) {
        const Vector3 crest = impact + up * 0.0021f;
        const Vector3 mid{rel.x, crest.y + 0.0026f, rel.z};
        auto at = [&](float q) {
            q = Clamp01(q);
            if (bar) {
                const int n = static_cast<int>(bar->size());
                const float x = q * (n - 1);
                const int s = std::min(static_cast<int>(x), n - 2);
                return Vector3::LerpUnclamped((*bar)[s], (*bar)[s + 1], Clamp01(x - s));
            }
            return Vector3::LerpUnclamped(Vector3::LerpUnclamped(crest, mid, q), Vector3::LerpUnclamped(mid, rel, q), q);
        };
        const float a0 = Clamp01((t - running) / e), a1 = Clamp01(t / e);
        const Vector3 across = Vector3::Cross(d, up).Normalized();
        if (a0 < a1)
            for (int i = 0; i <= 14; ++i) {
                const float r = a0 + (a1 - a0) * i / 14;
                const Vector3 axis = (at(r + 0.036f) - at(r - 0.036f)).Normalized();
                const float w = std::sqrt(Flux(side, t - e * r, running) / 2.5666811f);
                const float c = std::min(0.027f, (1.79f + 0.364f * std::sin(79 * t + 5 * r)) * w);
                const float a = platform::Smooth01((r - 0.58f) / 0.42f);
                Film(at(r), axis, across, c + a * (0.86f * w - c), 0.233f * w + a * (0.623f - 0.233f) * w, r, t, i > 0);
            }
    }
    if (g <= 0) return;  // no water has come to the edge yet

    const Vector3 radial = Vector3::ProjectOnPlane(d, up).Normalized();
    Vector3 arrival;
    float a = 0;
    if (basin) {
        a = TimeToBasin(side, radial, t, g, edgeSpeed, floor, arrival);
        IntoBasin(side, t, g - a, Flux(side, g - a, running), arrival, floor);
    } else {
        a = TimeToChina(side, radial, t, g, edgeSpeed, arrival);
        SheetOnChina(side, t, g - a, running, arrival, Flux(side, g - a, running));
    }

    // The falling stream, from the youngest water in the air to the oldest.
    const float u0 = std::max(g - running, 0.0f), u1 = std::min(a, g);
    if (u0 < u1) {
        Vector3 previous;
        float previousRadius = 0;
        for (int ring = 0; ring < 48; ++ring) {
            const float u = u0 + (u1 - u0) * ring / 47;
            Vector3 velocity;
            Vector3 pos = Drop(t, g, u, side, radial, edgeSpeed, velocity);
            if (ring == 47 && a <= g && basin) pos = arrival;
            Vector3 axis = ring == 0 ? (velocity - up * (Gravity * u)).Normalized() : (pos - previous).Normalized();
            if (axis.SqrMagnitude() < 0.001f) axis = down;
            const float left = g - u;  // when this water left the edge
            const float j = platform::Smooth01((u - 0.042f) / 0.124f);
            const float wobble = std::sin(0.34f * side + 143 * left + 0.5f * std::sin(52 * left)) +
                                 0.367f * std::sin(0.75f * side + 194 * left);
            const float k = std::max(1 + j * (0.493f * wobble - 0.144f), 0.053f);
            const float radius = k * 0.81f * (1 + 0.11f * wobble) *
                                 std::sqrt(Flux(side, left, running) / (Pi * (edgeSpeed + Gravity * u)));
            Ring(pos, axis, radius, ring > 0 && (previousRadius > 0.00008f || radius > 0.00008f), false,
                 0.15f * j * std::cos(143 * left), 1, 0.37f * side + 118 * left, 0.68f);
            previous = pos;
            previousRadius = radius;
        }
    }

    // Drops from the edge, on their own rhythm.
    const platform::Matrix4x4& toWorld = GetTransform().LocalToWorldMatrix();
    const float c0 = side >= 0 ? 0.038f : 0.013f;
    for (int i = 0; i < 9; ++i) {
        const float c = c0 + 0.059f * i;
        const float f = g - c;
        if (!(f > 0.013f && f < a && c < running)) continue;
        Vector3 o;
        const Vector3 q = Release(t - f, side, o);
        const float s = 0.249f + 0.051f * std::sin(4.17f * i);
        const Vector3 v = o * s + Vector3{0.095f * std::cos(side + 8.0f * i), -0.438f, 0.077f * std::cos(3.4f * i)};
        const Vector3 pos = q + v * f - up * (0.5f * Gravity * f * f);
        if (basin) {
            if (pos.y < SurfaceY(pos, floor) + 0.00093f) continue;
        } else {
            const Vector3 w = toWorld.MultiplyPoint3x4(pos);
            if (w.y < Height(Radius(w))) continue;
        }
        Bead(pos, v - up * (Gravity * f), 0.00149f + 0.00054f * std::sin(5.3f * i + side), f);
    }

    // Where the stream meets the pool: its landing, spray and crown.
    if (!basin) return;
    const float g2 = g - a;
    if (g2 <= 0) return;
    const float energy = platform::Smooth01(g2 / 0.039f) * (1 - platform::Smooth01(platform::InverseLerp(running, running + 0.247f, g2)));
    (side < 0 ? leftWave : rightWave) = Landing{arrival, g2, energy};
    Spray(g2, running, arrival, false);
    if (g2 < running + 0.14f) Crown(arrival, g2, running, side);
}

void WashingWater::IntoBasin(int side, float now, float time, float flow, Vector3 arrival, float pool) {
    if (time < 0) return;
    FilmHistory& history = History(side);
    history.Mark(now, arrival, arrival.y > pool + 0.00097f ? flow : 0);
    bool joined = false;
    for (int i = 0; i < 30; ++i) {
        const float b = 0.0089f * i;
        FilmPoint sample;
        if (!history.Trace(now - b, sample)) return;
        const float s = sample.strength;
        const Vector3 o{sample.origin.x - receiver.x, 0, sample.origin.z - receiver.z};
        const float rho = o.Magnitude();
        // The sheet slides inward at 0.302 m/s, accelerating.
        const float slid = rho - b * (0.423f * b + 0.302f);
        const bool exists = s >= 0.000001f && rho >= 0.001f && slid >= 0.001f &&
                            receiver.y + WaterSection::BowlHeight(slid) >= pool - 0.00037f;
        if (!exists) {
            joined = false;
            continue;
        }
        const Vector3 n = o / rho;
        const Vector3 c{receiver.x + n.x * slid, 0, receiver.z + n.z * slid};
        const float d = Clamp01(b / 0.21f);
        const float m = std::min(2381 * s, 1.0f);
        const float half = (1 - 0.218f * std::sin(36 * now + 7 * d)) * (0.024f * d + 0.013f * m + 0.0071f);
        const float v = std::min(0.0037f, 0.239f * s / ((0.846f * b + 0.302f) * half) + 0.00039f);
        // Thinner where the sheet meets the pool.
        const float wet = Clamp01((receiver.y + WaterSection::BowlHeight(slid) + 0.00037f - pool) * 361);
        const Vector3 side3{n.z, 0, -n.x};
        const int start = Count();
        for (int j = 0; j < Sides; ++j) {
            const float mm = 2.0f * j / 13 - 1;
            const float nn = std::sin(61 * now + 18 * mm - 117 * b) + 0.52f * std::sin(174 * b + 7 * mm - 89 * now);
            const float r = half * mm + 0.00096f * m * nn;
            const float across = half * mm;
            const Vector3 p{c.x + n.z * r,
                            receiver.y + WaterSection::BowlHeight(std::sqrt(slid * slid + across * across)) + 0.00031f +
                                wet * v * (0.82f + 0.109f * nn - 0.623f * mm * mm),
                            c.z - n.x * r};
            Append(p, (up - n * 0.087f + side3 * (0.187f * mm + 0.071f * nn)).Normalized(),
                   {4.07f + 0.914f * mm * mm + 0.767f * (1 - wet), v});
            if (joined && j < Sides - 1) Bridge(start, j);
        }
        joined = true;
    }
}

void WashingWater::SheetOnChina(int side, float time, float since, float running, Vector3 arrival, float flow) {
    if (since < 0) return;
    FilmHistory& history = History(side);
    history.Mark(time, arrival, flow);
    const platform::Matrix4x4 toLocal = GetTransform().WorldToLocalMatrix();
    if (since < running + 0.068f && Radius(arrival) > 0.025f) Deflect(history, time, since, side, toLocal);
    bool joined = false;
    for (int i = 0; i < 25; ++i) {
        const float h = 0.0092f * i;
        FilmPoint sample;
        if (!history.Trace(time - h, sample)) return;
        const float s = sample.strength;
        if (s <= 0.000002f) {
            joined = false;
            continue;
        }
        const Vector3 o{sample.origin.x - waste.x, 0, sample.origin.z - waste.z};
        // A landing at the drain's centre has no direction: its radius is floored.
        const float b = std::max(o.Magnitude(), 1e-4f);
        const float toDrain = std::max(b - 0.0168f, 0.0001f);
        // 0.854 m is the china's height at the drain.
        const float vEnd = std::sqrt(std::max(14.6169f * (sample.origin.y - 0.854f) + 0.267f, 0.0f));
        const float done = h * (vEnd + 0.791f) / (2 * toDrain);
        if (done > 1) {  // that water has drained
            joined = false;
            continue;
        }
        const float v = 0.791f + (vEnd - 0.791f) * std::max(done, 0.0f);
        const float dist = std::min(toDrain, h * (v + 0.791f) / 2);
        const Vector3 radial = o / b;
        const Vector3 across{o.z / b, 0, -o.x / b};
        const float f = std::sin(39 * time + 4 * done + side);
        const float l = std::min(3020 * s, 1.0f);
        const float half = (1 - 0.567f * done) * (1 + 0.11f * f) * (0.0109f * l + 0.0081f);
        const Vector3 centre = sample.origin - radial * dist + across * (0.0034f * f * done);
        const float k = std::min(0.412f * s / (v * half) + 0.00039f, 0.0042f);
        const int start = Count();
        for (int j = 0; j < Sides; ++j) {
            const float x = 2.0f * j / 13 - 1;
            const float y = std::sin(112 * h + 13 * x - 46 * time) + 0.5f * std::sin(73 * time + 26 * x - 75 * h);
            Vector3 p = centre + across * (half * x + 0.00051f * y);
            const float r = Radius(p);
            float slope = 0;
            p.y = Height(r, slope) + 0.00046f + k * (0.76f + 0.106f * y - 0.638f * x * x);
            const Vector3 n = (ChinaGradient(p, r, slope) + across * (0.177f * x + 0.095f * y)).Normalized();
            Append(toLocal.MultiplyPoint3x4(p), toLocal.MultiplyVector(n).Normalized(),
                   {4.12f + 0.86f * x * x + 0.134f * done, k});
            if (joined && j < Sides - 1) Bridge(start, j);
        }
        joined = true;
    }
}

void WashingWater::Deflect(const FilmHistory& history, float time, float since, int side,
                           const platform::Matrix4x4& local) {
    for (int i = 0; i < 9; ++i) {
        const float a = platform::Clamp(std::fmod(time - 0.013777778f * i, 0.124f), 0.0f, 0.124f);
        if (since < a) continue;
        FilmPoint sample;
        if (!history.Trace(time - a, sample) || sample.strength < 0.000005f) continue;
        const Vector3 o = sample.origin;
        float slope = 0;
        const float r = Radius(o);
        const float h = Height(r, slope);
        const Vector3 n = ChinaGradient(o, r, slope).Normalized();
        const Vector3 t1 = Vector3::Cross(forward, n).Normalized();
        const Vector3 t2 = Vector3::Cross(n, t1);
        const float turn = 2.39996f * side * i + time - a;
        const float sn = std::sin(turn), cs = std::cos(turn);
        const float k = Clamp01(3910 * sample.strength);
        const float m = 0.384f + 0.051f * (i % 4);
        const Vector3 v = (n * m + (t1 * cs + t2 * sn) * 0.266f) * (0.74f + 0.26f * k);
        const Vector3 p = Vector3{o.x, h, o.z} + v * a - up * (0.5f * Gravity * a * a);
        const float above = p.y - Height(Radius(p));
        if (above < 0.00025f) continue;
        // The drop grows to full size within 1.56 mm of rising.
        Bead(local.MultiplyPoint3x4(p), local.MultiplyVector(v - up * (Gravity * a)),
             (0.00102f + 0.00061f * k) * Clamp01(641 * above), a);
    }
}

}  // namespace devezer
