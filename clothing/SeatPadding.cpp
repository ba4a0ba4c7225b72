#include "clothing/SeatPadding.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace devezer {

using platform::Vector3;

namespace {

constexpr int cells = SeatPadding::Width * SeatPadding::Rows;

}  // namespace

SeatPadding::Leg::Leg(Vector3 hip, Vector3 toKnee)
    : start(hip), axis(toKnee), scale(1 / std::max(0.0001f, toKnee.x * toKnee.x + toKnee.z * toKnee.z)) {}

float SeatPadding::Leg::Clearance(Vector3 p) const {
    const float a = std::min(axis.y + 0.038f, 0.0f);
    const float t = platform::Clamp01(scale * ((p.x - start.x) * axis.x + (p.z - start.z) * axis.z - 0.133f * a));
    const float dx = p.x - start.x - axis.x * t, dz = p.z - start.z - axis.z * t;
    const float r = 0.124f - 0.033f * platform::Smooth01((t - 0.21f) / 0.52f);
    return 2.79f * (dx * dx + dz * dz) + start.y + axis.y * t - r;
}

SeatPadding::SeatPadding(platform::Scene& scene, Vector3 origin) {
    platform::SceneObject* bed = scene.Find("Revu furnishings/TurnedBed");
    platform::MeshFilter* f = bed ? bed->GetComponent<platform::MeshFilter>() : nullptr;
    const platform::MeshRenderer* renderer = bed ? bed->GetComponent<platform::MeshRenderer>() : nullptr;
    if (f && f->GetMesh() && f->GetMesh()->IsReadable()) {
        filter = f;
        original = f->GetMesh();
        mesh = f->GetMesh()->Copy();
        mesh->MarkDynamic();
        f->SetMesh(mesh.get());
        motion = ClothHistory::Watch(*bed, *mesh);
        rest = mesh->Vertices();
        current = rest;
        // The top: the vertices of the sub-meshes in the mattress's cloth.
        std::set<int> candidates;
        for (int s = 0; renderer && s < mesh->SubMeshCount() && s < renderer->MaterialCount(); ++s) {
            const platform::Material* m = renderer->SharedMaterial(s);
            if (!m || (m->GetName() != "linen" && m->GetName() != "milk" && m->GetName() != "dune")) continue;
            for (int i : mesh->GetIndices(s)) candidates.insert(i);
        }
        const platform::Transform& frame = bed->GetTransform();
        for (int id : candidates) {
            if (id < 0 || id >= static_cast<int>(rest.size())) continue;
            const Vector3 w = frame.TransformPoint(rest[static_cast<std::size_t>(id)]);
            if (w.z > -1.246f && w.z < 0.161f && w.x < 0.66f && w.y > 0.432f)
                points.push_back({w, id, platform::Clamp01((w.y - 0.371f) / 0.221f)});
        }
        pressure.assign(cells, 0);
        scratch.assign(cells, 0);
        crossing.assign(Rows + 1, 0);
        lines.assign(Rows, 0);
        lift = frame.InverseTransformDirection(Vector3::Up());
    }
    Rest(origin, 0);
}

SeatPadding::~SeatPadding() {
    if (platform::MeshFilter* f = filter.Get(); f && f->GetMesh() == mesh.get()) f->SetMesh(original.Get());
}

float SeatPadding::Depth(int id) const {
    if (!mesh || id < 0 || id >= static_cast<int>(rest.size())) return 0;
    const Vector3 d = rest[static_cast<std::size_t>(id)] - current[static_cast<std::size_t>(id)];
    return lift.SqrMagnitude() > 0 ? Vector3::Dot(d, lift) / lift.SqrMagnitude() : 0;
}

float SeatPadding::Deepest() const {
    float d = 0;
    for (const Point& p : points) d = std::max(d, Depth(p.id));
    return d;
}

void SeatPadding::Rest(Vector3 origin, float amount) {
    tilt = amount;
    settled = false;
    const Vector3 thigh{0, 0.043f, 0.417f};
    Press(origin, {0, 0, 1}, Leg(origin + Vector3{0.095f, 0, 0}, thigh), Leg(origin + Vector3{-0.095f, 0, 0}, thigh));
}

void SeatPadding::Roll(Vector3 origin, float amount) {
    if (std::fabs(amount - tilt) < 0.065f && (amount == tilt || (amount > 0 && amount < 1))) return;
    Rest(origin, amount);
}

void SeatPadding::Press(Vector3 at, Vector3 facing, const Leg& r, const Leg& l) {
    if (!mesh) return;
    // The same seated press again would give the same shape: it is kept.
    if (pressed && !standing && at == seat && facing == forward && r.start == right.start && r.axis == right.axis &&
        l.start == left.start && l.axis == left.axis && tilt == pressedTilt)
        return;
    pressed = true;
    pressedTilt = tilt;
    standing = false;
    seat = at;
    forward = facing;
    right = r;
    left = l;
    Commit();
}

bool SeatPadding::BeginContact(float s) {
    pressed = false;
    if (!mesh || settled) return false;
    if (s >= 0.878f) {
        Release();
        return false;
    }
    std::fill(pressure.begin(), pressure.end(), -0.033f);
    return true;
}

void SeatPadding::Trace(const platform::Matrix4x4& frame, std::span<const Vector3> cloth, int count) {
    if (!mesh) return;
    const std::size_t n = std::min(cloth.size(), static_cast<std::size_t>(std::max(count, 0)));
    for (std::size_t v = 0; v < n; ++v) {
        const Vector3 w = frame.MultiplyPoint3x4(cloth[v]);
        if (w.y > 0.631f || w.x < -0.535f) continue;
        const int ix = static_cast<int>((w.x + 0.54f) / Dx + 0.5f), iz = static_cast<int>((w.z + 1.32f) / Dx + 0.5f);
        if (ix < 0 || ix >= Width || iz < 0 || iz >= Rows) continue;
        const float edge = std::max(0.0f, -0.461f - w.x);
        const float h = 0.5956f - w.y - 51 * edge * edge;
        float& cell = pressure[static_cast<std::size_t>(ix + Width * iz)];
        cell = std::max(cell, h);
    }
}

void SeatPadding::EndContact() {
    if (!mesh) return;
    standing = true;
    Commit();
}

void SeatPadding::Release() {
    settled = true;
    pressed = false;
    if (!mesh) return;
    current = rest;
    ClothHistory::Shape(motion.Get(), current);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
}

void SeatPadding::Commit() {
    if (standing) Standing();
    else Seated();
    ClothHistory::Shape(motion.Get(), current);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
}

void SeatPadding::Seated() {
    for (const Point& p : points) {
        const Vector3 P = p.position;
        const float f = (P.z - seat.z) * forward.z + (P.x - seat.x) * forward.x;
        const float q = (P.x - seat.x) * forward.z - (P.z - seat.z) * forward.x;
        float body = seat.y - 0.131f + 1.045f * f * f + 0.33f * q * q;
        if (tilt > 0) {
            // The weight rolls onto a hip 82 mm to the side.
            const float k = 1 - 29 * (q - 0.082f) * (q - 0.082f) - 25 * (f + 0.015f) * (f + 0.015f);
            if (k > 0) body -= 0.016f * tilt * k * k;
        }
        const float clearance = std::min(right.Clearance(P), left.Clearance(P));
        const float depth = p.give * std::min(SoftOnset(0.5994f - std::min(body, clearance), 0.018f), 0.13f);
        current[static_cast<std::size_t>(p.id)] = rest[static_cast<std::size_t>(p.id)] - lift * depth;
    }
}

void SeatPadding::Envelope(std::span<const float> input, std::span<float> output, int offset, int stride, int size) {
    auto f = [&](int i) { return input[static_cast<std::size_t>(offset + stride * i)]; };
    lines[0] = 0;
    crossing[0] = -std::numeric_limits<float>::infinity();
    crossing[1] = std::numeric_limits<float>::infinity();
    int j = 0;
    for (int i = 1; i < size; ++i) {
        float s = 0;
        for (;;) {
            const int c = lines[static_cast<std::size_t>(j)];
            s = 0.5f * static_cast<float>(i + c) + (f(c) - f(i)) / (2 * Rate * static_cast<float>(i - c));
            if (j == 0 || s > crossing[static_cast<std::size_t>(j)]) break;
            --j;
        }
        lines[static_cast<std::size_t>(j + 1)] = i;
        crossing[static_cast<std::size_t>(j + 1)] = s;
        crossing[static_cast<std::size_t>(j + 2)] = std::numeric_limits<float>::infinity();
        ++j;
    }
    int k = 0;
    for (int l = 0; l < size; ++l) {
        while (crossing[static_cast<std::size_t>(k + 1)] < static_cast<float>(l)) ++k;
        const int c = lines[static_cast<std::size_t>(k)];
        const float d = static_cast<float>(c - l);
        output[static_cast<std::size_t>(offset + stride * l)] = f(c) - Rate * d * d;
    }
}

void SeatPadding::Standing() {
    for (int z = 0; z < Rows; ++z) Envelope(pressure, scratch, Width * z, 1, Width);
    for (int x = 0; x < Width; ++x) Envelope(scratch, pressure, x, Width, Rows);
    auto G = [&](int ix, int iz) { return pressure[static_cast<std::size_t>(ix + Width * iz)]; };
    for (const Point& p : points) {
        const Vector3 P = p.position;
        const float o = (P.x + 0.54f) / Dx, m = (P.z + 1.32f) / Dx;
        // Rounded down: a vertex left of the grid's first column (x -0.548, a cell out, included)
        // keeps its last shape instead of reading the grid from outside it.
        const int ix = static_cast<int>(std::floor(o)), iz = static_cast<int>(std::floor(m));
        if (ix < 0 || ix > Width - 2 || iz < 0 || iz > Rows - 2) continue;
        const float u = o - static_cast<float>(ix), w = m - static_cast<float>(iz);
        const float low = G(ix, iz) + (G(ix + 1, iz) - G(ix, iz)) * u;
        const float high = G(ix, iz + 1) + (G(ix + 1, iz + 1) - G(ix, iz + 1)) * u;
        const float h = low + (high - low) * w;
        const float fall = platform::Clamp01((P.y - 0.551f) / 0.038f);
        const float d = h + 0.92f * fall * (P.y - 0.594f);
        const float depth = p.give * std::min(SoftOnset(d, 0.009f), 0.132f);
        current[static_cast<std::size_t>(p.id)] = rest[static_cast<std::size_t>(p.id)] - lift * depth;
    }
}

}  // namespace devezer
