// The water standing in a vessel. Sections:
//   cones and crest   - the inner profile's volume below a tilted plane, the lip crest
//   construction      - grids, index buffer, mesh
//   solving           - the plane height for a volume
//   the surface       - Form and the volume correction (Balance)
//   placing           - Fill, Upright, the lining axis and the glaze
#include "washing/WaterSection.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/SceneObject.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

namespace devezer {

using platform::Clamp;
using platform::Clamp01;
using platform::Pi;
using platform::Quaternion;
using platform::Vector3;
using platform::Vector4;

namespace {

// The squared rim radii of the two vessels.
constexpr float cupRim2 = 0.0030279898f;
constexpr float basinRim2 = 0.0441f;
// Slices of the partial discs of a tilted cone (midpoint rule).
constexpr int slices = 36;
// Halvings of the height solve.
constexpr int halvings = 15;
// The smallest volumes shown: a last film in the basin while water still comes, else 0.4 mL.
constexpr float filmVolume = 1e-9f;
constexpr float leastVolume = 4e-7f;


// The fixed bounds of a surface mesh: half extents (0.252, 0.039, 0.283) about its origin.
platform::Bounds SurfaceBounds() { return platform::Bounds({0, 0, 0}, {0.504f, 0.078f, 0.566f}); }

Vector3 Unit(Vector3 v) {
    const float m = v.Magnitude();
    return m > 0 ? v / m : Vector3{0, 1, 0};
}

// The glaze texture and the seat's reflections, loaded once for every water material.
struct GlazeMaps {
    std::shared_ptr<platform::Texture2D> glaze;
    std::unique_ptr<platform::Cubemap> seat;
    bool loaded = false;
};
GlazeMaps& Maps() {
    static GlazeMaps maps;
    return maps;
}

}  // namespace

int WaterSection::Glaze() {
    static const int id = platform::Shader::PropertyToID("_WaterGlaze");
    return id;
}

// ---- Cones and crest ---------------------------------------------------------------------------

WaterSection::Cone::Cone(float low_, float baseRadius, float high_, float rim)
    : low(low_), high(high_), radius(rim), slope((rim - baseRadius) / (high_ - low_)) {
    radiusAtZero = rim - slope * high_;
}

float WaterSection::Cone::Solid(float height) const {
    const float a = At(height), b = At(low);
    return Pi / 3 * (height - low) * (a * a + b * b + a * b);
}

float WaterSection::Cone::Volume(float h, float c, float s) const {
    if (s < 1e-5f) return Solid(Clamp(h, low, high));
    // Whole discs lie under the plane up to height a.
    const float a = (h - radiusAtZero * s) / (slope * s + c);
    float b = Clamp(a, low, high);
    const float full = Solid(b);
    if (b == high) return full;
    const float f = c - slope * s;
    const float g = (h + radiusAtZero * s) / f;
    float top = high;
    if (f > 1e-6f) top = std::min(high, g);
    if (f < -1e-6f) b = std::max(b, g);
    if (b >= top) return full;
    const float l = (top - b) / slices;
    float sum = 0;
    for (int k = 0; k < slices; ++k) {
        const float y = b + l * (k + 0.5f);
        const float m = At(y);
        const float q = Clamp((y * c - h) / (m * s), -1.0f, 1.0f);
        sum += m * m * (std::acos(q) - q * std::sqrt(1 - q * q));
    }
    return full + l * sum;
}

void WaterSection::Cone::Clip(float h, float c, float s, float& lo, float& hi) const {
    const float b = radiusAtZero + slope * h * c;
    lo = std::max(lo, (h * s - b) / (slope * s + c));  // the far wall
    const float d = c - slope * s;
    const float g = (h * s + b) / d;
    if (d > 1e-6f) hi = std::min(hi, g);  // the wall on the lip side
    if (d < -1e-6f) lo = std::max(lo, g);
}

WaterSection::Crest::Crest(float sine, float discharge, bool basin) {
    const float q = std::sqrt(Clamp01(discharge));
    width = (basin ? 0.0456f : 0.0215f) * std::sqrt(q);
    height = (basin ? 0.0178f : 0.0115f) * q;
    const float rim2 = basin ? basinRim2 : cupRim2;
    const float rim = basin ? BasinRadius : Radius;
    curve = rim - std::sqrt(std::max(rim2 - width * width, 0.0f));
    edge = curve * sine;
}

float WaterSection::Crest::Gradient(float scale) const {
    return 2 * scale * (height - edge) / std::max(width, 1e-4f);
}

float WaterSection::Arc(float x) { return Radius - std::sqrt(std::max(cupRim2 - x * x, 0.0f)); }
float WaterSection::BasinArc(float x) { return BasinRadius - std::sqrt(std::max(basinRim2 - x * x, 0.0f)); }

float WaterSection::BowlHeight(float radius) {
    return std::max(SeatLevel + std::max(radius - SeatRadius, 0.0f) * 0.014996f / 0.172f,
                    -0.031464f + (radius - 0.173f) * 0.095f / 0.037f);
}

// ---- Construction ------------------------------------------------------------------------------

WaterSection::WaterSection(bool basin) : bowl(basin) {
    for (int j = 0; j < Across; ++j) grid[j] = -std::cos(j * Pi / (Across - 1));
    for (int i = 0; i < Rows; ++i) curve[i] = 0.5f - 0.5f * std::cos(i * Pi / (Rows - 1));
    wall = basin ? BasinWall() : CupWall();
    foot = BasinFoot();
    bottom = basin ? foot.low : wall.low;
    up.fill({0, 1, 0});

    std::vector<int> triangles;
    triangles.reserve(static_cast<std::size_t>((Rows - 1) * (Across - 1) * 6));
    for (int k = Across; k < Vertices; ++k) {
        if (k % Across == 0) continue;
        triangles.insert(triangles.end(), {k - Across - 1, k - 1, k, k, k - Across, k - Across - 1});
    }
    mesh = std::make_unique<platform::Mesh>(basin ? "Basin water" : "Cup water");
    mesh->SetVertices(vertices);
    mesh->SetNormals(up);
    mesh->SetUVs(3, std::span<const Vector4>(marks));
    if (!basin) mesh->SetUVs(2, std::span<const Vector3>(liningAxes));
    mesh->SetTriangles(triangles, 0, false);
    mesh->MarkDynamic();
    mesh->SetBounds(SurfaceBounds());
}

WaterSection::~WaterSection() = default;

// ---- Solving -----------------------------------------------------------------------------------

float WaterSection::VesselRadius(float y) const {
    return bowl ? std::min(wall.At(y), foot.At(y)) : wall.At(y);
}

float WaterSection::Volume(float h, float c, float s) const {
    return bowl ? wall.Volume(h, c, s) + foot.Volume(h, c, s) : wall.Volume(h, c, s);
}

float WaterSection::Height(float amount, float c, float s) const {
    const float lip = wall.high * c - wall.radius * s;
    if (Volume(lip, c, s) <= amount) return lip;  // the surplus spills
    float lo = bottom * c - wall.radius * s, hi = lip;
    for (int i = 0; i < halvings; ++i) {
        const float mid = (lo + hi) / 2;
        if (Volume(mid, c, s) < amount)
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) / 2;
}

float WaterSection::WetRadius() const {
    if (filled < 0) return 0;
    return VesselRadius(level);
}

void WaterSection::Edge(int column, Vector3& point, Vector3& normal) const {
    const int k = (Rows - 1) * Across + std::clamp(column, 0, Across - 1);
    point = vertices[k];
    normal = up[k];
}

// ---- The surface -------------------------------------------------------------------------------

bool WaterSection::Form(float h, float c, float s, float discharge) {
    float lo = -0.3f, hi = 0.3f;
    if (s > 1e-4f) {
        lo = (bottom - h * c) / s;
        hi = (wall.high - h * c) / s;
    }
    wall.Clip(h, c, s, lo, hi);
    if (bowl) foot.Clip(h, c, s, lo, hi);
    if (hi - lo < 3.8e-4f) return false;

    const bool pouring = discharge > 0 && s > 0.001f;
    const Crest crest = pouring ? Crest(s, discharge, bowl) : Crest();
    const float contact = bowl ? BasinContact : Contact;
    const float rim = bowl ? BasinRadius : Radius;
    if (pouring) hi = rim * c + contact * s - crest.curve * c;  // the lip point, pulled back to the chord
    const float span = hi - lo;
    // The chord ends' height over the plane (negative while pouring).
    const float drop = contact * c - rim * s - h + crest.edge;
    // How close to the lip the surface starts to fall, and how far from a wall it stops reading wet.
    const float k = bowl ? 16.4f : 18.547201f;
    const float wallReach = bowl ? 0.17f : 0.05163043f;
    // Each column's gap between the lip chord and the rim circle.
    std::array<float, Across> inside{};
    if (pouring)
        for (int j = 0; j < Across; ++j) {
            const float x = grid[j] * crest.width;
            inside[j] = crest.curve - (bowl ? BasinArc(x) : Arc(x));
        }

    for (int i = 0; i < Rows; ++i) {
        const float u = lo + span * curve[i];
        const float toLip = hi - u;
        const float d = Clamp(1 - k * toLip, 0.0f, 1.0f);
        const float e = d * d * (3 - 2 * d);
        const float w = pouring ? e : 0;
        const float f = drop * w;
        const float vessel = VesselRadius(u * s + (h + f) * c);
        const float fadeLow = Clamp((u - lo) * 49, 0.0f, 1.0f);
        const float nearLip = platform::Smooth01(Clamp(1 - toLip / 0.016f, 0.0f, 1.0f));
        const float nearest = std::min(toLip, u - lo);
        const float xc = u * c - (h + f) * s;
        const float n = pouring && rim < vessel ? rim : vessel;
        const float half = pouring && i == Rows - 1 ? crest.width : std::sqrt(std::max(n * n - xc * xc, 0.0f));
        for (int j = 0; j < Across; ++j) {
            const float g = grid[j];
            const float p = half * g;
            const float dWall = std::min(n - std::sqrt(xc * xc + p * p), nearest);
            float q = 0, r = 0, sway = 0;
            const int at = i * Across + j;
            if (pouring) {
                const float across = 1 - g * g;
                returnWeight[at] = (1 - w) * across * fadeLow;
                r = f + e * across * (crest.height - crest.edge);
                sway = w * c * inside[j];
                q = nearLip;
            }
            vertices[at] = {p, r, u + sway};
            const float reach = dWall / wallReach;
            marks[at] = {0.45f * q - 1, reach < 0 ? 1 : 1 - std::min(reach, 1.0f),
                         std::max(h * c + (u + sway) * s - bottom, 0.0f), bowl ? 1 : -s};
        }
    }

    const bool hadCrest = head > 0;
    if (pouring)
        Balance(crest, c);
    else if (hadCrest)
        up.fill({0, 1, 0});

    mesh->SetVertices(vertices);
    if (pouring || hadCrest) mesh->SetNormals(up);
    head = pouring ? discharge : 0;
    mesh->SetUVs(3, std::span<const Vector4>(marks));
    mesh->SetBounds(SurfaceBounds());
    return true;
}

namespace {

// One triangle of the grid: its heights' sum times twice its plan area onto surplus, and twice
// its plan area times its vertices' return weights onto area.
[[gnu::always_inline]] inline void AddTriangle(const Vector3* vertices, const float* weight, int ia, int ib, int ic,
                                               float& surplus, float& area) {
    const Vector3 a = vertices[ia], b = vertices[ib], c = vertices[ic];
    const float a2 = (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
    surplus += (a.y + b.y + c.y) * a2;
    area += a2 * (weight[ia] + weight[ib] + weight[ic]);
}

}  // namespace

void WaterSection::Add(int ia, int ib, int ic, float& surplus, float& area) const {
    AddTriangle(vertices.data(), returnWeight.data(), ia, ib, ic, surplus, area);
}

// The lip drop and the crest neither add nor remove water: the interior of the pool rises or
// sinks by the shown surplus over the weighted area. Then the normals: the crest row follows its
// parabola, every other vertex the grid's central differences.
void WaterSection::Balance(const Crest& crest, float c) {
    float surplus = 0, area = 0;
    for (int row = 0; row < Rows - 1; ++row)
        for (int col = 0; col < Across - 1; ++col) {
            const int a = row * Across + col;
            AddTriangle(vertices.data(), returnWeight.data(), a, a + Across, a + Across + 1, surplus, area);
            AddTriangle(vertices.data(), returnWeight.data(), a + Across + 1, a + 1, a, surplus, area);
        }
    const float delta = surplus / std::max(area, 1e-8f);
    for (int k = 0; k < Vertices; ++k) {
        vertices[k].y -= delta * returnWeight[k];
        marks[k].z += vertices[k].y * c;
    }
    for (int j = 0; j < Across; ++j)
        up[(Rows - 1) * Across + j] = Unit({crest.Gradient(grid[j]), 1, 0});
    for (int i = 0; i < Rows - 1; ++i)
        for (int j = 0; j < Across; ++j) {
            const Vector3 along = vertices[std::min(i + 1, Rows - 1) * Across + j] - vertices[std::max(i - 1, 0) * Across + j];
            const Vector3 side = vertices[i * Across + std::min(j + 1, Across - 1)] - vertices[i * Across + std::max(j - 1, 0)];
            const Vector3 n = Vector3::Cross(along, side);
            const float m2 = n.SqrMagnitude();
            up[i * Across + j] = m2 < 1e-20f ? Vector3{0, 1, 0} : n / std::sqrt(m2);
        }
}

// ---- Placing -----------------------------------------------------------------------------------

void WaterSection::Hide(platform::Transform& surface) {
    filled = -1;
    surface.Owner().SetActive(false);
}

float WaterSection::Fill(platform::Transform& surface, const platform::Transform& vessel, float amount, Quaternion slope,
                         float discharge) {
    const Vector3 a = Quaternion::Inverse(slope) * (vessel.LocalRotation() * Vector3{0, 1, 0});
    float s = std::sqrt(a.x * a.x + a.z * a.z), c = 1;
    Vector3 direction{0, 0, 1};
    if (s < 1e-4f) {
        s = 0;
    } else {
        c = Clamp01(a.y);
        direction = {a.x, 0, a.z};
    }
    const float least = bowl && discharge > 0 ? filmVolume : leastVolume;
    const float floorHeight = vessel.LocalPosition().y + bottom;
    if (c < 0.001f || amount <= least) {
        Hide(surface);
        return floorHeight;
    }
    if (!platform::Approximately(amount, filled) || !platform::Approximately(s, incline) ||
        !platform::Approximately(discharge, head)) {
        level = Height(amount, c, s);
        if (!Form(level, c, s, discharge)) {
            Hide(surface);
            return floorHeight;
        }
        filled = amount;
        incline = s;
    }
    surface.Owner().SetActive(true);
    surface.SetLocalPositionAndRotation(vessel.LocalPosition() + slope * Vector3{0, level, 0},
                                        slope * Quaternion::LookRotation(direction, Vector3::Up()));
    if (!bowl) FollowPaint(surface.Rotation());
    return surface.LocalPosition().y;
}

float WaterSection::Upright(float amount) {
    const float h = Height(amount, 1, 0);
    Form(h, 1, 0, 0);
    return h;
}

void WaterSection::BindLining(platform::Transform* turnedBody) { lining = turnedBody; }

void WaterSection::FollowPaint(Quaternion rotation) {
    const platform::Transform* body = lining.Get();
    if (!body) return;
    const Vector3 axis = Quaternion::Inverse(rotation) * body->Right();
    if ((axis - priorAxis).SqrMagnitude() < 1e-10f) return;
    priorAxis = axis;
    liningAxes.fill(axis);
    mesh->SetUVs(2, std::span<const Vector3>(liningAxes));
}

void WaterSection::BindGlaze(platform::Material* water) {
    if (!water || !water->HasProperty(Glaze())) return;
    GlazeMaps& maps = Maps();
    if (!maps.loaded) {
        maps.loaded = true;
        // Both are optional: a missing or unreadable one leaves its slot empty.
        try {
            maps.glaze = platform::Texture2D::Shared("Interiors/GlazeColor");
            maps.seat = platform::Cubemap::Load("Interiors/Reflections/Natlah");
        } catch (const std::exception& e) {
            platform::Log::Warning(std::string("The water's glaze maps: ") + e.what());
        }
    }
    water->SetTexture(Glaze(), maps.glaze.get());
    water->SetTexture("_RuzuvodSeat", maps.seat.get());
}

}  // namespace devezer
