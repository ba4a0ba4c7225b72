#pragma once
// The narrow phase of the physics layer: exact closest points between a segment and a box or
// another segment, the first contact of a translating rounded segment, and the way out of an
// overlap. Spheres and capsules are segments with a radius (a sphere's segment has both ends at
// its centre). Everything is in double precision so that contact distances stay exact to well
// under a micrometre anywhere in a house-sized world; the engine's float values convert at the
// boundary. Internal to platform/physics.
#include <cmath>

#include "platform/math/Vector.h"

namespace platform::shapes {

struct Vec {
    double x = 0, y = 0, z = 0;

    constexpr Vec() = default;
    constexpr Vec(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    explicit constexpr Vec(Vector3 v) : x(v.x), y(v.y), z(v.z) {}

    constexpr Vec operator+(Vec o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec operator-(Vec o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec operator-() const { return {-x, -y, -z}; }
    constexpr Vec operator*(double s) const { return {x * s, y * s, z * s}; }
    constexpr Vec& operator+=(Vec o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    Vector3 ToVector3() const {
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    }

    double Length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr double LengthSquared() const { return x * x + y * y + z * z; }
    bool Finite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};
constexpr double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec Cross(Vec a, Vec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// An oriented box: centre, three orthonormal axes and the half size along each.
struct Box {
    Vec center;
    Vec axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec half;
};

// The core of a sphere or capsule: the segment from a to b.
struct Segment {
    Vec a, b;
    Segment Moved(Vec by) const { return {a + by, b + by}; }
};

// What a query can hit: a box, or a capsule (segment plus radius).
struct Shape {
    bool isBox = true;
    Box box;
    Segment core;
    double radius = 0;
};

// An axis-aligned box in world space.
struct Aabb {
    Vec lo, hi;
};
Aabb BoundsOf(const Shape& shape);

// Closest points between two cores: `onFirst` on the segment, `onSecond` on the box (its
// surface or inside) or on the other segment.
struct Closest {
    double distance = 0;
    Vec onFirst, onSecond;
};
Closest SegmentBox(const Segment& s, const Box& box);
Closest SegmentSegment(const Segment& s, const Segment& t);
// Between a segment and a shape's core (a box, or a capsule's segment without its radius).
Closest Distance(const Segment& s, const Shape& shape);

// A contact of a cast: travel distance, point on the shape's surface, and the surface normal
// there (unit, pointing out of the shape toward the cast). `onFace` tells a contact on a box's
// flat face from one on its edges or corners (or on a capsule).
struct Contact {
    double distance = 0;
    Vec point, normal;
    bool onFace = false;
};

enum class Sweep { Miss, Hit, StartOverlap };

// Translates the rounded segment (core `s`, radius `radius`) along the unit direction `dir`
// for at most `maxDistance` and finds its first contact with `shape`. StartOverlap when the two
// already overlap at the start; a start in exact touch counts as a hit at 0 when moving into
// the shape and as no hit otherwise. The distance is found by Newton steps on the separation,
// which is a convex function of the travel, so every step lands at or before the contact:
// the reported distance never lies past it, and a thin box cannot be stepped over.
Sweep Cast(const Segment& s, double radius, Vec dir, double maxDistance, const Shape& shape, Contact& out);

// A ray (unit `dir`) against a box by its slabs. StartOverlap when the origin is inside.
Sweep RayBox(Vec origin, Vec dir, double maxDistance, const Box& box, Contact& out);

// How to leave an overlap: the unit normal to move the rounded segment along (away from the
// shape) and the depth to move, both for the surfaces with their radii. False when the two are
// apart (depth 0 or less).
bool Penetration(const Segment& s, double radius, const Shape& shape, Vec& normal, double& depth);

}  // namespace platform::shapes
