#include "platform/physics/Shapes.h"

#include <algorithm>
#include <limits>

// Sections: bounds; closest points (segment-box, segment-segment); casts (Newton, slabs);
// penetration.

namespace platform::shapes {

namespace {
constexpr double Clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
constexpr double ClampTo(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

Vec Normalised(Vec v) {
    const double length = v.Length();
    return length > 0 ? v * (1 / length) : Vec{};
}

// Any unit vector perpendicular to v (v non-zero), preferring a horizontal one.
Vec Perpendicular(Vec v) {
    Vec p = Cross(v, Vec{0, 1, 0});
    if (p.LengthSquared() < 1e-12 * v.LengthSquared()) p = Cross(v, Vec{1, 0, 0});
    return Normalised(p);
}
}  // namespace

Aabb BoundsOf(const Shape& shape) {
    if (shape.isBox) {
        const Box& b = shape.box;
        Vec extent;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) extent[j] += b.half[i] * std::fabs(b.axis[i][j]);
        return {b.center - extent, b.center + extent};
    }
    const Vec r{shape.radius, shape.radius, shape.radius};
    const Vec lo{std::min(shape.core.a.x, shape.core.b.x), std::min(shape.core.a.y, shape.core.b.y),
                 std::min(shape.core.a.z, shape.core.b.z)};
    const Vec hi{std::max(shape.core.a.x, shape.core.b.x), std::max(shape.core.a.y, shape.core.b.y),
                 std::max(shape.core.a.z, shape.core.b.z)};
    return {lo - r, hi + r};
}

// The squared distance from a point of the segment to the box is, along the segment, a sum of
// per-axis terms (max(|x| - h, 0))^2: convex and quadratic between the parameters where the
// segment crosses a face plane. So the minimum is found exactly by minimising one quadratic per
// piece between those crossings.
Closest SegmentBox(const Segment& s, const Box& box) {
    Vec p0, d;
    const Vec ra = s.a - box.center, rb = s.b - box.center;
    for (int i = 0; i < 3; ++i) {
        p0[i] = Dot(ra, box.axis[i]);
        d[i] = Dot(rb, box.axis[i]) - p0[i];
    }
    const Vec& h = box.half;
    auto excess = [&](double t) {
        double sum = 0;
        for (int i = 0; i < 3; ++i) {
            const double e = std::fabs(p0[i] + d[i] * t) - h[i];
            if (e > 0) sum += e * e;
        }
        return sum;
    };

    double breaks[8];
    int count = 0;
    breaks[count++] = 0;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) continue;
        for (double side : {-1.0, 1.0}) {
            const double t = (side * h[i] - p0[i]) / d[i];
            if (t > 0 && t < 1) breaks[count++] = t;
        }
    }
    breaks[count++] = 1;
    for (int i = 1; i < count; ++i)  // at most eight values
        for (int j = i; j > 0 && breaks[j] < breaks[j - 1]; --j) std::swap(breaks[j], breaks[j - 1]);

    double bestT = 0, best = excess(0);
    for (int k = 0; k + 1 < count; ++k) {
        const double lo = breaks[k], hi = breaks[k + 1];
        if (!(hi > lo)) continue;
        const double mid = 0.5 * (lo + hi);
        double a = 0, b = 0;
        for (int i = 0; i < 3; ++i) {
            const double x = p0[i] + d[i] * mid;
            double offset;
            if (x > h[i])
                offset = p0[i] - h[i];
            else if (x < -h[i])
                offset = p0[i] + h[i];
            else
                continue;
            a += d[i] * d[i];
            b += offset * d[i];
        }
        const double t = a > 0 ? ClampTo(-b / a, lo, hi) : lo;
        const double value = excess(t);
        if (value < best) {
            best = value;
            bestT = t;
        }
    }
    if (const double end = excess(1); end < best) {
        best = end;
        bestT = 1;
    }

    Vec local = p0 + d * bestT;
    Vec onBox = box.center;
    for (int i = 0; i < 3; ++i) onBox += box.axis[i] * ClampTo(local[i], -h[i], h[i]);
    return {std::sqrt(best), s.a + (s.b - s.a) * bestT, onBox};
}

Closest SegmentSegment(const Segment& s1, const Segment& s2) {
    const Vec d1 = s1.b - s1.a, d2 = s2.b - s2.a, r = s1.a - s2.a;
    const double a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r);
    double s = 0, t = 0;
    if (a <= 0 && e <= 0) {
        // two points
    } else if (a <= 0) {
        t = Clamp01(f / e);
    } else {
        const double c = Dot(d1, r);
        if (e <= 0) {
            s = Clamp01(-c / a);
        } else {
            const double b = Dot(d1, d2);
            const double denom = a * e - b * b;
            // Parallel segments have a whole range of closest pairs; any one serves.
            s = denom > 1e-12 * a * e ? Clamp01((b * f - c * e) / denom) : 0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = Clamp01(-c / a);
            } else if (t > 1) {
                t = 1;
                s = Clamp01((b - c) / a);
            }
        }
    }
    const Vec p = s1.a + d1 * s, q = s2.a + d2 * t;
    return {(p - q).Length(), p, q};
}

Closest Distance(const Segment& s, const Shape& shape) {
    return shape.isBox ? SegmentBox(s, shape.box) : SegmentSegment(s, shape.core);
}

Sweep Cast(const Segment& s, double radius, Vec dir, double maxDistance, const Shape& shape, Contact& out) {
    // Separation f(t) = distance(cores at travel t) - radii. It is convex in t, and its slope is
    // -dir.n with n the unit vector between the closest points, so a Newton step from the left
    // never passes the first root.
    constexpr double touching = 1e-7;  // metres: close enough to call it contact
    const double radii = radius + shape.radius;
    double t = 0;
    Vec lastNormal = -dir;
    for (int step = 0; step < 64; ++step) {
        const Closest c = Distance(s.Moved(dir * t), shape);
        const double f = c.distance - radii;
        if (step == 0 && f < 0) return Sweep::StartOverlap;
        const Vec n = c.distance > 1e-12 ? (c.onFirst - c.onSecond) * (1 / c.distance) : lastNormal;
        const double closing = -Dot(dir, n);
        if (f <= touching) {
            if (step == 0 && closing <= 0) return Sweep::Miss;  // touching, moving along or away
            out.distance = t;
            out.normal = n;
            out.point = c.onSecond + n * shape.radius;
            out.onFace = false;
            if (shape.isBox)
                for (const Vec& axis : shape.box.axis)
                    if (std::fabs(Dot(n, axis)) > 1 - 1e-9) out.onFace = true;
            return Sweep::Hit;
        }
        if (closing <= 1e-12) return Sweep::Miss;  // the separation only grows from here
        lastNormal = n;
        t += f / closing;
        if (!(t <= maxDistance)) return Sweep::Miss;
    }
    return Sweep::Miss;
}

Sweep RayBox(Vec origin, Vec dir, double maxDistance, const Box& box, Contact& out) {
    const Vec r = origin - box.center;
    double enter = -std::numeric_limits<double>::infinity();
    double exit = std::numeric_limits<double>::infinity();
    int enterAxis = -1;
    double enterSign = 0;
    for (int i = 0; i < 3; ++i) {
        const double o = Dot(r, box.axis[i]), v = Dot(dir, box.axis[i]), h = box.half[i];
        if (std::fabs(v) < 1e-15) {
            if (std::fabs(o) > h) return Sweep::Miss;
            continue;
        }
        double t1 = (-h - o) / v, t2 = (h - o) / v;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > enter) {
            enter = t1;
            enterAxis = i;
            enterSign = v > 0 ? -1 : 1;
        }
        exit = std::min(exit, t2);
    }
    if (enter > exit || exit < 0) return Sweep::Miss;
    if (enter < 0) return Sweep::StartOverlap;
    if (enter > maxDistance) return Sweep::Miss;
    out.distance = enter;
    out.point = origin + dir * enter;
    out.normal = box.axis[enterAxis] * enterSign;
    out.onFace = true;
    return Sweep::Hit;
}

bool Penetration(const Segment& s, double radius, const Shape& shape, Vec& normal, double& depth) {
    const double radii = radius + shape.radius;
    const Closest c = Distance(s, shape);
    if (c.distance > 1e-9) {
        depth = radii - c.distance;
        normal = (c.onFirst - c.onSecond) * (1 / c.distance);
        return depth > 0;
    }
    const Vec d = s.b - s.a;
    if (!shape.isBox) {
        // Crossing cores: leave sideways to both.
        Vec n = Cross(d, shape.core.b - shape.core.a);
        if (n.LengthSquared() < 1e-18) {
            const Vec along = d.LengthSquared() > 0 ? d : shape.core.b - shape.core.a;
            n = along.LengthSquared() > 0 ? Perpendicular(along) : Vec{0, 1, 0};
        }
        normal = Normalised(n);
        depth = radii;
        return true;
    }
    // The core runs through the box: the shortest way out along the separating axes of a
    // segment and a box (the box's axes and the segment crossed with each).
    const Box& box = shape.box;
    Vec axes[6];
    int count = 0;
    for (const Vec& a : box.axis) axes[count++] = a;
    if (d.LengthSquared() > 0)
        for (const Vec& a : box.axis) {
            const Vec c2 = Cross(Normalised(d), a);
            if (c2.LengthSquared() > 1e-12) axes[count++] = Normalised(c2);
        }
    depth = std::numeric_limits<double>::infinity();
    for (int k = 0; k < count; ++k) {
        const Vec& l = axes[k];
        const double centre = Dot(l, box.center);
        double reach = 0;
        for (int i = 0; i < 3; ++i) reach += box.half[i] * std::fabs(Dot(l, box.axis[i]));
        const double sa = Dot(l, s.a), sb = Dot(l, s.b);
        const double low = std::min(sa, sb) - radii, high = std::max(sa, sb) + radii;
        const double up = centre + reach - low, down = high - (centre - reach);
        if (up < depth) {
            depth = up;
            normal = l;
        }
        if (down < depth) {
            depth = down;
            normal = -l;
        }
    }
    return depth > 0;
}

}  // namespace platform::shapes
