#include "clothing/Linen.h"

#include <algorithm>
#include <cmath>

#include "clothing/BeddingFiles.h"
#include "platform/core/Errors.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/io/Resources.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "rendering/LightAndCloth.h"

namespace devezer {

using platform::Quaternion;
using platform::Vector2;
using platform::Vector3;
using platform::Vector4;
using platform::Smooth01;

namespace {

constexpr int hemStart = 2 * Linen::Count;  // 14706
constexpr float backFace = 0.0013f;         // the back face behind the front (m)

// The band of the woven pattern a row of quads belongs to, and the selvedges.
int Submesh(int j, int k) {
    if (k == 0 || k == Linen::Across - 1) return 2;
    static constexpr int bands[9] = {1, 2, 2, 1, 0, 2, 0, 1, 1};
    const int s = static_cast<int>(std::floor(0.702f * static_cast<float>(std::min(j, 127 - j)))) - 3;
    return s >= 0 && s <= 8 ? bands[s] : 0;
}

}  // namespace

// --- Contact -----------------------------------------------------------------------------------

float Linen::Contact::RadiusAt(float key) {
    const float k = platform::Clamp(key - 1, 0.0f, 8.0f);
    const int i = std::min(static_cast<int>(std::floor(k)), 7);
    const float g0 = std::min(1.0f, 0.3125f * static_cast<float>(i));
    const float g1 = std::min(1.0f, 0.3125f * static_cast<float>(i + 1));
    const float g = g0 + (g1 - g0) * (k - static_cast<float>(i));
    return 0.0195f - 0.012f * g;
}

Linen::Contact::Contact(Vector3 centre, Quaternion orientation, float key, float bend, float shear)
    : top(centre), turn(orientation), angle(bend), curve(bend > 0 ? Span / bend : 0), separation(shear),
      radius(RadiusAt(key)) {}

Vector3 Linen::Contact::Bend(float x, float y, float z, float softness) const {
    if (angle <= 0) return {x, y, z};
    const float s = 1 - 0.183f * softness;
    const float b = std::min(1.0f, std::fabs(x) / Span);
    const float phi = s * b * angle;
    const float sigma = platform::Sign(x);
    const float e = std::max(0.0f, std::fabs(x) - Span);
    const float c = std::cos(phi), sn = std::sin(phi);
    const float arc = curve / s;
    return {sigma * (e * c + sn * (arc - z)), y + Smooth01(b) * sigma * separation, z * c + e * sn + (1 - c) * arc};
}

void Linen::Contact::Corner(float side, Vector3& position, Quaternion& rotation) const {
    if (angle <= 0) {
        position = top;
        rotation = turn;
        return;
    }
    const Quaternion q = Quaternion::AngleAxis(-angle * side * platform::Rad2Deg, Vector3::Up());
    const Vector3 c = q * Vector3{Span * side, 0, 0};
    position = top + turn * Vector3{std::sin(angle) * curve * side - c.x, separation * side - c.y,
                                    (1 - std::cos(angle)) * curve - c.z};
    rotation = turn * q;
}

// --- The towel ----------------------------------------------------------------------------------

Linen::Linen(platform::Scene& scene) {
    const auto relief = platform::Resources::LoadBytes("Character/FaceCloth");
    if (!relief) throw platform::InvalidDataError("Character/FaceCloth is missing");
    skin = ReadFaceCloth(*relief);

    mesh = std::make_unique<platform::Mesh>("Hand towel with woven selvedges");
    mesh->MarkDynamic();
    vertices.assign(Total, Vector3{});
    normals.assign(Total, Vector3{});
    crease.resize(Count);
    border.resize(Perimeter);
    std::vector<Vector2> uv0(Total), uv1(Total);
    for (int j = 0; j <= Rows; ++j)
        for (int k = 0; k <= Across; ++k) {
            const int i = j * Pitch + k;
            const float v = static_cast<float>(j - Half) / Half, u = static_cast<float>(k) / 28 - 1;
            uv0[i] = uv0[i + Count] = {Width * u, Length * v};
            uv1[i] = uv1[i + Count] = {Width * (1 - std::fabs(u)) / 0.46f + 0.5f, Length * (1 - std::fabs(v))};
            crease[i] = 0.0081f * std::sin(1.7f * v + 13.3f * u) + 0.0036f * std::cos(4 * v + 28 * u) +
                        0.0011f * std::sin(52 * u - 6.2f * v);
        }
    std::array<std::vector<int>, 3> parts;
    for (int j = 0; j < Rows; ++j)
        for (int k = 0; k < Across; ++k) {
            const int i = j * Pitch + k;
            std::vector<int>& s = parts[static_cast<std::size_t>(Submesh(j, k))];
            s.insert(s.end(), {i, i + 57, i + 1, i + 1, i + 57, i + 58});
            s.insert(s.end(), {i + Count, i + Count + 1, i + Count + 57, i + Count + 1, i + Count + 58, i + Count + 57});
        }
    // The hems: four runs round the rim (first grid index, count, step, shift of channel 0).
    struct Run {
        int first, count, step;
        Vector2 shift;
    };
    static constexpr Run runs[4] = {{0, 56, 1, {0, -0.0013f}},
                                    {7352, 56, -1, {0, 0.0013f}},
                                    {7296, 128, -57, {-0.0013f, 0}},
                                    {56, 128, 57, {0.0013f, 0}}};
    int n = 0;
    for (const Run& run : runs)
        for (int m = 0; m <= run.count; ++m, ++n) {
            const int g = run.first + m * run.step;
            border[static_cast<std::size_t>(n)] = g;
            const int a = hemStart + 2 * n;
            uv0[a] = uv0[g];
            uv1[a] = uv1[a + 1] = uv1[g];
            uv0[a + 1] = uv0[g] + run.shift;
            if (m < run.count) parts[2].insert(parts[2].end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
        }
    mesh->SetVertices(vertices);
    mesh->SetUVs(0, uv0);
    mesh->SetUVs(1, uv1);
    mesh->SetSubMeshCount(3);
    for (int s = 0; s < 3; ++s) mesh->SetTriangles(parts[static_cast<std::size_t>(s)], s);

    platform::SceneObject* object = scene.CreateObject("Linen on the rail");
    drape = object;
    object->GetTransform().SetPositionAndRotation(Rail, Facing());
    object->AddComponent<platform::MeshFilter>()->SetMesh(mesh.get());
    auto* renderer = object->AddComponent<platform::MeshRenderer>();
    fibres[0] = LightAndCloth::Fabric("Warm cotton", 0xF4EBD9, 0.65f, 0.13f, 0);
    fibres[1] = LightAndCloth::Fabric("Bottle green", 0x205355, 0.49f, 0.115f, 0);
    fibres[2] = LightAndCloth::Fabric("Wheat", 0xC19B5E, 0.57f, 0.103f, 0);
    if (fibres[0] && fibres[1] && fibres[2]) {
        platform::Material* list[3] = {fibres[0].get(), fibres[1].get(), fibres[2].get()};
        renderer->SetSharedMaterials(list);
    }
    SendDabs();
    motion = ClothHistory::Watch(*object, *mesh);
    Hang(true);
}

Linen::Linen() = default;

Linen::~Linen() {
    if (platform::SceneObject* o = drape.Get()) {
        if (auto* filter = o->GetComponent<platform::MeshFilter>()) filter->SetMesh(nullptr);
        if (auto* renderer = o->GetComponent<platform::MeshRenderer>()) renderer->SetSharedMaterials({});
        o->GetScene().Destroy(o);
    }
    drape.Reset();
}

void Linen::SendDabs() {
    for (auto& m : fibres)
        if (m) m->SetVector("_Dabs", impressions);
}

void Linen::Hang(bool force) {
    if (!moving && !force) return;
    moving = false;
    if (platform::SceneObject* o = drape.Get()) o->GetTransform().SetPositionAndRotation(Rail, Facing());
    lastPlace = Rail;
    lastVelocity = lag = velocity = Vector3{};
    Contact rest;
    rest.top = Rail;
    rest.turn = Facing();
    Shape(rest, 0, 0, 0.15f);
}

void Linen::Move(const Contact& pose, float inAir, float squeeze, bool face, float height, float dt) {
    moving = true;
    if (platform::SceneObject* o = drape.Get()) o->GetTransform().SetPositionAndRotation(pose.top, pose.turn);
    if (dt > 0.0001f) {
        const float h = platform::Clamp(dt, 0.002f, 0.075f);
        const Vector3 v = (pose.top - lastPlace) / h;
        Vector3 a = Quaternion::Inverse(pose.turn) * ((v - lastVelocity) / h);
        if (a.SqrMagnitude() > 7.4f * 7.4f) a = a.Normalized() * 7.4f;
        lastVelocity = v;
        lastPlace = pose.top;
        // The hanging ends swing on a damped spring driven by the sideways acceleration.
        const Vector3 drive{-a.x, 0, -a.z};
        for (float left = h; left > 0;) {
            const float s = std::min(left, 1.0f / 150);
            velocity += s * (drive - 87 * lag - 11.6f * velocity);
            lag += s * velocity;
            left -= s;
        }
        if (lag.SqrMagnitude() > 0.065f * 0.065f) lag = lag.Normalized() * 0.065f;
        lag *= inAir;
    }
    Shape(pose, inAir, face ? squeeze : 0, height);
}

float Linen::Relief(float x, float y) const {
    if (skin.size() != static_cast<std::size_t>(FaceClothRows * FaceClothColumns)) return -0.1105f;
    const float fr = platform::Clamp(500 * (y + 0.048f), 0.0f, 119.0f);
    const float fc = platform::Clamp(500 * std::fabs(x), 0.0f, 31.0f);
    const int r = std::min(static_cast<int>(fr), 118), c = std::min(static_cast<int>(fc), 30);
    const std::size_t i = static_cast<std::size_t>(r * 32 + c);
    const float tc = platform::Clamp01(fc - static_cast<float>(c)), tr = platform::Clamp01(fr - static_cast<float>(r));
    const float lower = skin[i] + (skin[i + 1] - skin[i]) * tc;
    const float upper = skin[i + 32] + (skin[i + 33] - skin[i + 32]) * tc;
    return (lower + (upper - lower) * tr) * 0.001f - 0.1105f;
}

void Linen::Shape(const Contact& pose, float floating, float face, float height) {
    if (vertices.size() != static_cast<std::size_t>(Total)) return;
    const float r = std::max(pose.radius, 1e-4f);
    const float lag2 = lag.SqrMagnitude();
    // What the roll onto the fold takes of each column's place across the width (Contact::Bend).
    const bool rolled = pose.angle > 0;
    for (int k = 0; rolled && k <= Across; ++k) {
        const float x = (static_cast<float>(k) / 28 - 1) * Width, b = std::min(1.0f, std::fabs(x) / Contact::Span);
        roll[static_cast<std::size_t>(k)] = {b, Smooth01(b), platform::Sign(x), std::max(0.0f, std::fabs(x) - Contact::Span)};
    }
    for (int j = 0; j <= Rows; ++j) {
        const float v = static_cast<float>(j - Half) / Half;
        const float sigma = v >= 0 ? 1.0f : -1.0f;
        const float a = Length * std::fabs(v);
        // A quarter turn round the hold, then straight down.
        const float theta = std::min(a / r, platform::Pi / 2);
        const float ct = std::cos(theta), st = std::sin(theta);
        const float y0 = r * (ct - 1) - std::max(0.0f, a - r * platform::Pi / 2);
        const float z0 = sigma * r * st;
        // The hinge below the hold.
        const float l = std::max(0.0f, a - height + 0.019f);
        const float hinge = l < 0.042f ? l * l / 0.084f : l - 0.021f;
        const float G = Smooth01((a - 0.102f) / 0.201f);
        const float yS = 0.197f * face * hinge + G * lag2 / 0.463f;
        const float w = (1 + 0.08f * sigma) * (1 - 0.801f * face) * G;
        const Vector3 shift{w * lag.x, w * lag.y, w * lag.z + 0.594f * face * hinge};
        const float B = std::min(0.867f, (1 + 0.21f * floating) * G);
        const float N0 = 0.278f + 0.722f * platform::Clamp01(floating);
        const float soft = 1 - 0.183f * G;
        for (int k = 0; k <= Across; ++k) {
            const int i = j * Pitch + k;
            const float x = (static_cast<float>(k) / 28 - 1) * Width;
            const float R = face != 0 ? Relief(x, y0 + height) : 0;
            const float F = Smooth01((std::fabs(x) - 0.009f) / 0.023f);
            const float K = B + (1 - B) * (0.49f - 0.48f * face) * (1 - F);
            const float N = N0 * (0.007f + 0.763f * platform::Clamp01(K)) * crease[static_cast<std::size_t>(i)];
            const float y = yS + y0 + 0.385f * N, z = face * R + z0 + N;
            const float yb = y - backFace * ct, zb = z - backFace * sigma * st;
            if (!rolled) {
                vertices[static_cast<std::size_t>(i)] = shift + Vector3{x, y, z};
                vertices[static_cast<std::size_t>(i + Count)] = shift + Vector3{x, yb, zb};
                continue;
            }
            // Both faces roll by the same angle at this point of the width: worked out once.
            const Roll& c = roll[static_cast<std::size_t>(k)];
            const float phi = soft * c.b * pose.angle, cp = std::cos(phi), sp = std::sin(phi);
            const float arc = pose.curve / soft, spread = c.smooth * c.sigma * pose.separation;
            auto bend = [&](float yy, float zz) {
                return Vector3{c.sigma * (c.e * cp + sp * (arc - zz)), yy + spread, zz * cp + c.e * sp + (1 - cp) * arc};
            };
            vertices[static_cast<std::size_t>(i)] = shift + bend(y, z);
            vertices[static_cast<std::size_t>(i + Count)] = shift + bend(yb, zb);
        }
    }
    // A soft stop at the front of the washstand below the counter while the towel swings free.
    if (floating > 0.001f && floating < 0.98f) {
        const Quaternion back = Quaternion::Inverse(pose.turn);
        for (int j = 0; j <= Rows; ++j) {
            if (std::abs(j - Half) <= 28) continue;
            for (int k = 0; k <= Across; ++k) {
                const std::size_t i = static_cast<std::size_t>(j * Pitch + k);
                const Vector3 world = pose.top + pose.turn * vertices[i];
                const float gap = -0.372f - world.z;
                if (gap < 0 || world.y > 0.869f) continue;
                const float p = gap * gap * Smooth01((0.869f - world.y) / 0.027f) / (gap + 0.008f);
                const Vector3 push = back * Vector3{0, 0, p};
                vertices[i] += push;
                vertices[i + Count] += push;
            }
        }
    }
    for (int n = 0; n < Perimeter; ++n) {
        const std::size_t g = static_cast<std::size_t>(border[static_cast<std::size_t>(n)]);
        vertices[static_cast<std::size_t>(hemStart + 2 * n)] = vertices[g];
        vertices[static_cast<std::size_t>(hemStart + 2 * n + 1)] = vertices[g + Count];
    }
    if (!mesh) return;
    if (ClothHistory* m = motion.Get()) ClothHistory::Shape(m, vertices);
    else mesh->SetVertices(vertices);
    Normals();
}

void Linen::Normals() {
    // The grid's normals from its neighbours along and across the cloth (one-sided at the rim):
    // the front face's (j + 1) x (k + 1) sense, as its triangles are wound, the back face's the
    // other way; each hem vertex takes its face's. The bounds come out of the same pass.
    Vector3 low = vertices[0], high = vertices[0];
    for (int face = 0; face < 2; ++face) {
        const Vector3* at = vertices.data() + face * Count;
        Vector3* out = normals.data() + face * Count;
        const float sense = face == 0 ? 1.0f : -1.0f;
        for (int j = 0; j <= Rows; ++j) {
            const int j0 = std::max(j - 1, 0), j1 = std::min(j + 1, Rows);
            for (int k = 0; k <= Across; ++k) {
                const int k0 = std::max(k - 1, 0), k1 = std::min(k + 1, Across);
                const Vector3 along = at[j1 * Pitch + k] - at[j0 * Pitch + k];
                const Vector3 across = at[j * Pitch + k1] - at[j * Pitch + k0];
                const Vector3 n = Vector3::Cross(along, across) * sense;
                const float length = n.Magnitude();
                out[j * Pitch + k] = length > 1e-12f ? n / length : Vector3{0, 0, sense};
                const Vector3 p = at[j * Pitch + k];
                low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
                high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
            }
        }
    }
    for (int n = 0; n < Perimeter; ++n) {
        const std::size_t g = static_cast<std::size_t>(border[static_cast<std::size_t>(n)]);
        normals[static_cast<std::size_t>(hemStart + 2 * n)] = normals[g];
        normals[static_cast<std::size_t>(hemStart + 2 * n + 1)] = normals[g + Count];
    }
    mesh->SetNormals(normals);
    mesh->SetBounds(platform::Bounds((low + high) * 0.5f, high - low));
}

void Linen::Absorb(bool face, float start, float span) {
    const Vector4 next{face ? start + 0.422f * span : impressions.x, start + 0.145f * span, start + 0.39f * span,
                       impressions.w};
    const Vector4 d = next - impressions;
    if (d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w < 1e-5f) return;
    impressions = next;
    SendDabs();
}

void Linen::Study(bool begin) {
    if (begin) {
        live = {lastPlace, lastVelocity, lag, velocity, impressions};
        Hang(true);
        return;
    }
    lastPlace = live.lastPlace;
    lastVelocity = live.lastVelocity;
    lag = live.lag;
    velocity = live.velocity;
    impressions = live.impressions;
    SendDabs();
    moving = true;
}

}  // namespace devezer
