#include "clothing/Laces.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Errors.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/io/Resources.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace devezer {

using platform::Quaternion;
using platform::Vector2;
using platform::Vector3;

namespace {

// A vector normalised, or zero when it is shorter than 1e-5 (a lace end's normal may vanish).
Vector3 Unit(Vector3 v) {
    const float m = v.Magnitude();
    return m > 1e-5f ? v / m : Vector3{};
}

std::vector<std::uint8_t> Required(const char* path) {
    auto bytes = platform::Resources::LoadBytes(path);
    if (!bytes) throw platform::InvalidDataError(std::string(path) + " is missing");
    return std::move(*bytes);
}

}  // namespace

// --- The hand tracks -----------------------------------------------------------------------------

Exchange::Exchange(HandTrack track)
    : first(track.first), last(track.first + track.count - 1), entries(std::move(track.entries)) {}

HandContact Exchange::Draw(float sample, float sign) const {
    const int s = std::min(static_cast<int>(sample), last - 1);
    const std::size_t e = static_cast<std::size_t>(2 * (s - first) + (sign < 1 ? 1 : 0));
    const float f = sample - static_cast<float>(s);
    const HandContact& a = entries[e];
    const HandContact& b = entries[e + 2];
    return {Vector3::LerpUnclamped(a.position, b.position, f),
            Quaternion::SlerpUnclamped(a.rotation, b.rotation, f), a.squeeze + (b.squeeze - a.squeeze) * f};
}

// --- The book ------------------------------------------------------------------------------------

Braiding::Braiding()
    : Braiding(ReadLacingBook(Required("Character/Lacing")), ReadHandTracks(Required("Character/Exchange"))) {
}

Braiding::Braiding(LacingBook book, HandTracks tracks)
    : Knot(std::move(tracks.knot)), Bow(std::move(tracks.bow)) {
    N = book.pointsPerLace;
    Frames = static_cast<int>(book.frames.size());
    Loose = std::move(book.loose);
    Line.reserve(book.frames.size() * 2 * static_cast<std::size_t>(N));
    for (const LacingFrame& f : book.frames) {
        Line.insert(Line.end(), f.points.begin(), f.points.end());
        for (int lace = 0; lace < 2; ++lace) {
            Pad.push_back(f.pad[static_cast<std::size_t>(lace)]);
            Normal.push_back(f.normal[static_cast<std::size_t>(lace)]);
        }
    }
    for (const auto& frame : book.heel) Heel.insert(Heel.end(), frame.begin(), frame.end());
    for (int j = 0; j < Sides; ++j) {
        const float a = 36.0f * static_cast<float>(j) * platform::Deg2Rad;
        Ring[static_cast<std::size_t>(j)] = {std::cos(a), std::sin(a)};
    }
}

// --- The laces of one shoe -------------------------------------------------------------------------

Ties::Ties(platform::Transform& parent, const Braiding& book, platform::Material* thread,
           platform::Material* tips)
    : source(book), N(book.N) {
    const std::size_t n = static_cast<std::size_t>(N);
    line.assign(2 * n, Vector3{});
    vertices.assign(20 * n, Vector3{});
    normals.assign(20 * n, Vector3{});
    direction.assign(n, Vector3{});
    compliance.assign(n, 0);
    link.assign(n, 0);
    tension.assign(n, 0);

    mesh = std::make_unique<platform::Mesh>("Braided cotton");
    mesh->MarkDynamic();
    std::vector<Vector3> uv(20 * n);
    std::vector<int> body, tip;
    body.reserve(static_cast<std::size_t>(120 * (N - 9)));
    tip.reserve(1008);
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < N; ++j)
            for (int k = 0; k < Sides; ++k)
                uv[static_cast<std::size_t>((i * N + j) * Sides + k)] = {
                    book.Ring[static_cast<std::size_t>(k)].x, book.Ring[static_cast<std::size_t>(k)].y,
                    1.75f * static_cast<float>(j)};
        for (int j = 0; j < N - 1; ++j)
            for (int k = 0; k < Sides; ++k) {
                const int a = (i * N + j) * Sides + k, b = (i * N + j) * Sides + (k + 1) % Sides;
                std::vector<int>& part = j < N - 9 ? body : tip;
                part.insert(part.end(), {a, b, b + Sides, a, b + Sides, a + Sides});
            }
        const int c = ((i + 1) * N - 1) * Sides;
        for (int m = 0; m < 8; ++m) tip.insert(tip.end(), {c, c + 1 + m, c + 2 + m});
    }

    platform::SceneObject* object = parent.Owner().GetScene().CreateObject("Waxed laces", &parent);
    host = object;
    object->GetTransform().SetLocalPositionAndRotation({}, Quaternion::Identity());
    Pose(0, 0, 0, Lying, 0);
    mesh->SetVertices(vertices);
    mesh->SetNormals(normals);
    mesh->SetUVs(0, uv);
    mesh->SetSubMeshCount(2);
    mesh->SetTriangles(body, 0, false);
    mesh->SetTriangles(tip, 1, false);
    mesh->SetBounds(platform::Bounds({0, 0.024f, 0.13f}, {0.44f, 0.33f, 0.44f}));
    object->AddComponent<platform::MeshFilter>()->SetMesh(mesh.get());
    auto* renderer = object->AddComponent<platform::MeshRenderer>();
    platform::Material* list[2] = {thread, tips};
    renderer->SetSharedMaterials(list);
    history = ClothHistory::Watch(*object, *mesh);
}

platform::SceneObject* Ties::Host() const { return host.Get(); }

Ties::~Ties() { Dispose(); }

void Ties::Dispose() {
    if (platform::SceneObject* o = host.Get()) {
        if (auto* filter = o->GetComponent<platform::MeshFilter>()) filter->SetMesh(nullptr);
        o->GetScene().Destroy(o);
    }
    host.Reset();
    history.Reset();
    mesh.reset();
}

void Ties::Pose(float t, float gait, float cycle, float loosen, float back) {
    if (t == prior && loosen == spread && back == step && (t == 0 || (gait < 0.001f && moving < 0.001f)))
        return;
    moving = gait;
    step = back;
    prior = t;
    spread = loosen;
    const int F = source.Frames;
    const float e = platform::Clamp01(t) * static_cast<float>(F - 1);
    const int f = std::min(static_cast<int>(e), F - 2);
    const float fraction = e - static_cast<float>(f);
    const float h = back * Braiding::DrawBack;
    const int c = std::clamp(static_cast<int>(h), 0, 47);
    const float heelFraction = h - static_cast<float>(c);
    const float l = platform::Clamp01((loosen - Lying) / (1 - Lying));
    const bool heel = t == 0 && back < 1;
    const std::size_t two = 2 * static_cast<std::size_t>(N);
    const Vector3* from = heel ? &source.Heel[static_cast<std::size_t>(c) * two]
                               : &source.Line[static_cast<std::size_t>(f) * two];
    const Vector3* to = from + two;
    const float w = heel ? heelFraction : fraction;
    const bool swing = t == 1 && gait > 0.001f;
    for (int i = 0; i < 2; ++i) {
        const std::size_t p0 = static_cast<std::size_t>(2 * f + i), p1 = p0 + 2;
        pad[static_cast<std::size_t>(i)] = Vector3::LerpUnclamped(source.Pad[p0], source.Pad[p1], fraction);
        axis[static_cast<std::size_t>(i)] =
            Unit(Vector3::LerpUnclamped(source.Normal[p0], source.Normal[p1], fraction));
        const float s = 0.083f * gait * std::sin(2 * platform::Pi * cycle + (i == 0 ? 1.0f : -1.0f));
        const int start = i * N;
        for (int j = 0; j < N; ++j) {
            const std::size_t k = static_cast<std::size_t>(start + j);
            Vector3 p = Vector3::LerpUnclamped(from[k], to[k], w);
            if (l > 0) p = p + (source.Loose[k] - p) * l;
            if (swing) {
                const float sw = platform::Smooth01((std::fabs(p.x) - 0.012f) / 0.027f) * s;
                const float x = p.x;
                p.x = x - (p.y - 0.056f) * sw;
                p.y = p.y + x * sw;
            }
            line[k] = p;
        }
        for (int pass = 0; pass < 5 && Tighten(start); ++pass) {
        }
        Sweep(start);
    }
    ++revisions;
    if (!mesh) return;
    if (ClothHistory* recorder = history.Get())
        ClothHistory::Shape(recorder, vertices);
    else
        mesh->SetVertices(vertices);
    mesh->SetNormals(normals);
}

bool Ties::Tighten(int start) {
    Vector3* p = &line[static_cast<std::size_t>(start)];
    float largest = 0;
    for (int s = 0; s < N - 1; ++s) {
        const Vector3 d = p[s + 1] - p[s];
        const float L = d.Magnitude();
        direction[static_cast<std::size_t>(s)] = d / std::max(L, 1e-8f);
        tension[static_cast<std::size_t>(s)] = L - Rest;  // the error, replaced by λ' below
        largest = std::max(largest, std::fabs(L - Rest));
    }
    if (largest < 2e-7f) return false;
    float q = 1;
    compliance[0] = 1;
    for (int s = 1; s < N - 1; ++s) {
        const std::size_t i = static_cast<std::size_t>(s);
        const float g = Vector3::Dot(direction[i], direction[i - 1]);
        link[i - 1] = g / q;
        q = 2 - g * link[i - 1];
        compliance[i] = 1 / q;
        tension[i] = (tension[i] + g * tension[i - 1]) / q;
    }
    for (int s = N - 3; s >= 0; --s) {
        const std::size_t i = static_cast<std::size_t>(s);
        tension[i] += link[i] * tension[i + 1];
    }
    for (int k = N - 1; k >= 1; --k) {
        const std::size_t i = static_cast<std::size_t>(k);
        const Vector3 after = k < N - 1 ? direction[i] * tension[i] : Vector3{};
        p[k] = p[k] + after - direction[i - 1] * tension[i - 1];
    }
    return true;
}

void Ties::Sweep(int start) {
    Vector3 reference{0, 0, 1};
    const Vector3* p = &line[static_cast<std::size_t>(start)];
    for (int i = 0; i < N; ++i) {
        const Vector3 T = Unit(p[std::min(i + 1, N - 1)] - p[std::max(i - 1, 0)]);
        Vector3 U = Vector3::Cross(T, reference);
        if (U.SqrMagnitude() < 0.001f)
            U = std::fabs(T.y) < 0.86f ? Vector3::Cross(T, {0, 1, 0}) : Vector3::Cross(T, {1, 0, 0});
        U = Unit(U);
        const Vector3 W = Vector3::Cross(U, T);
        reference = W;
        float r, tilt = 0;
        const bool tipPart = i >= N - 9;
        if (!tipPart)
            r = 0.001309f;
        else if (i == N - 9 || i == N - 7)
            r = 0.00156f;
        else if (i == N - 1)
            r = 0.00135f;
        else
            r = 0.00146f;
        if (i == N - 9)
            tilt = -0.35f;
        else if (i == N - 1)
            tilt = 0.44f;
        for (int k = 0; k < Sides; ++k) {
            const Vector2 ring = source.Ring[static_cast<std::size_t>(k)];
            const Vector3 out = W * ring.x + U * ring.y;
            const float braid = tipPart ? tilt : ((i + k) % 2 == 0 ? 0.134f : -0.134f);
            const std::size_t v = static_cast<std::size_t>((start + i) * Sides + k);
            vertices[v] = p[i] + out * r;
            normals[v] = Unit(out + T * braid);
        }
    }
}

bool Ties::Passing(float sign, HandContact& contact, float& grip) const {
    const float sample = prior * static_cast<float>(source.Frames - 1);
    const Exchange& track = source.Knot.During(sample) ? source.Knot : source.Bow;
    if (track.During(sample)) {
        contact = track.Draw(sample, sign);
        grip = contact.squeeze;
        return true;
    }
    contact = {Vector3{}, Quaternion{0, 0, 0, 0}, 0};
    grip = 1;
    return false;
}

}  // namespace devezer
