#include "choreography/Drape.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "clothing/Dressing.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Properties.h"
#include "platform/render/Renderer.h"

namespace devezer {

using platform::Vector3;

namespace {
constexpr int Across = RuzuvodPlayer::Drape::Cols + 1;  // vertices a row
float E(float a, float b, float x) { return RuzuvodPlayer::Ease(a, b, x); }

// The cover's pattern: two narrow bands near its head end and three near its foot.
int BandOf(int row) {
    switch (row) {
        case 3: case 5: case 55: case 58: case 61: return 1;
        case 4: case 6: case 56: case 57: case 59: case 60: return 2;
        default: return 0;
    }
}

// The wave field: how strongly neighbours pull, how strongly the bump's target pulls, damping.
constexpr float tension = 470, pull = 290, damping = 21;
}  // namespace

platform::Material* RuzuvodPlayer::Drape::Pick(std::span<platform::Material* const> materials, int slot) {
    static constexpr const char* names[] = {"sea", "paper", "wave"};
    for (platform::Material* m : materials)
        if (m && m->GetName() == names[slot]) return m;
    if (materials.empty()) return nullptr;
    return materials[static_cast<std::size_t>(slot) % materials.size()];
}

namespace {
// The sheet as it is made, the same every morning: its rest shape, support and pattern, and the
// normals and tangents of that shape.
struct Pattern {
    std::vector<Vector3> rest;
    std::vector<float> support;
    std::vector<platform::Vector2> uv;
    std::array<std::vector<int>, 3> bands;
    std::vector<Vector3> normals;
    std::vector<platform::Vector4> tangents;
    int rows = 0;       // rows of points worked out
    bool done = false;  // the bands, normals and tangents too
};
Pattern& Sheet() {
    static Pattern pattern;
    return pattern;
}
constexpr int rowsACall = 9;  // 71 rows: eight calls, then one for the shading
}  // namespace

bool RuzuvodPlayer::Drape::MakeAhead() {
    Pattern& p = Sheet();
    if (p.done) return true;
    if (p.rows <= Rows) {
        if (p.rows == 0) {
            p.rest.assign(N, Vector3{});
            p.support.assign(N, 0.0f);
            p.uv.assign(N, platform::Vector2{});
        }
        const int last = std::min(Rows, p.rows + rowsACall - 1);
        for (int j = p.rows; j <= last; ++j) MakeRow(j, p.rest, p.support, p.uv);
        p.rows = last + 1;
        return false;
    }
    for (int j = 0; j < Rows; ++j)
        for (int k = 0; k < Cols; ++k) {
            const int i = j * Across + k;
            std::vector<int>& band = p.bands[static_cast<std::size_t>(BandOf(j))];
            band.insert(band.end(), {i, i + Across, i + 1, i + 1, i + Across, i + Across + 1});
        }
    platform::Mesh shape("Bed cover");
    shape.SetVertices(p.rest);
    shape.SetUVs(0, p.uv);
    shape.SetSubMeshCount(3);
    for (int b = 0; b < 3; ++b) shape.SetTriangles(p.bands[static_cast<std::size_t>(b)], b);
    shape.RecalculateNormals();
    shape.RecalculateTangents();
    p.normals = shape.Normals();
    p.tangents = shape.Tangents();
    p.done = true;
    return true;
}

void RuzuvodPlayer::Drape::MakeRow(int j, std::vector<Vector3>& rest, std::vector<float>& support,
                                   std::vector<platform::Vector2>& uv) {
    for (int k = 0; k <= Cols; ++k) {
        const std::size_t i = static_cast<std::size_t>(j * Across + k);
        const float a = static_cast<float>(j) / Rows, c = 2.0f * static_cast<float>(k) / Cols - 1;
        const float ac = std::fabs(c);
        const float g = std::exp(-3.8f * c * c), Ec = E(0.76f, 1, ac);
        const float x = c * (0.802f - 0.098f * Ec);
        const float bump = 34 * (a - 0.06f);
        const float y = 0.092f + 0.014f * std::sin(4 * a + 18 * c) + 0.009f * std::cos(35 * c - 6 * a) +
                        0.003f * std::sin(19 * a + 57 * c) + 0.012f * std::sin(11 * a + 6 * c) +
                        0.028f * std::exp(-bump * bump) + g * (0.228f - 0.109f * E(0.02f, 0.53f, a)) -
                        (0.389f * Ec + 0.104f * E(0.91f, 1, a) +
                         (1 - Ec) * (0.38f * E(0.89f, 1, a) + 0.182f * E(0.27f, 0.67f, ac)));
        const float z = 1.727f * a - 0.522f + 0.19f * g * (1 - E(0, 0.22f, a));
        rest[i] = {x, y, z};
        support[i] = E(0, 0.045f, a) * (1 - Ec) * (1 - E(0.86f, 1, a));
        uv[i] = {0.816f * c + (c >= 0 ? 0.26f : -0.26f) * Ec, 1.74f * a};
    }
}

namespace {
// The sheet's mesh as a Drape makes it from the pattern, in two parts: its points and pattern
// (into a new mesh), then its shading.
void Sew(const Pattern& p, std::unique_ptr<platform::Mesh>& mesh, const std::string& name) {
    if (!mesh) {
        mesh = std::make_unique<platform::Mesh>(name);
        mesh->MarkDynamic();
        mesh->SetVertices(p.rest);
        mesh->SetUVs(0, p.uv);
        mesh->SetSubMeshCount(3);
        for (int b = 0; b < 3; ++b) mesh->SetTriangles(p.bands[static_cast<std::size_t>(b)], b);
        return;
    }
    mesh->SetNormals(p.normals);
    mesh->SetTangents(p.tangents);
    mesh->RecalculateBounds();
}

bool Sewn(const std::unique_ptr<platform::Mesh>& mesh) { return mesh && !mesh->Tangents().empty(); }
}  // namespace

bool RuzuvodPlayer::Drape::SewAhead(std::unique_ptr<platform::Mesh>& sewn, const std::string& name) {
    if (Sewn(sewn)) return true;
    if (!Sheet().done) {
        MakeAhead();
        return false;
    }
    Sew(Sheet(), sewn, name);
    return Sewn(sewn);
}

RuzuvodPlayer::Drape::Drape(platform::Scene& scene, const std::string& name, Vector3 origin,
                            std::span<platform::Material* const> materials, std::unique_ptr<platform::Mesh> sewn)
    : offset(N), speed(N), goal(N) {
    platform::SceneObject* object = scene.CreateObject(name);
    object->GetTransform().SetPosition(origin);
    obj = object;

    // Whatever was not made ahead is made now.
    while (!MakeAhead()) {
    }
    const Pattern& p = Sheet();
    rest = p.rest;
    points = p.rest;
    support = p.support;
    if (Sewn(sewn) && sewn->GetName() == name) {
        mesh = std::move(sewn);
    } else {
        Sew(p, mesh, name);
        Sew(p, mesh, name);
    }

    object->AddComponent<platform::MeshFilter>()->SetMesh(mesh.get());
    auto* renderer = object->AddComponent<platform::MeshRenderer>();
    platform::Material* slots[3] = {Pick(materials, 0), Pick(materials, 1), Pick(materials, 2)};
    if (!materials.empty()) renderer->SetSharedMaterials(slots);
    platform::MaterialPropertyBlock block;
    block.SetFloat("_Check", 1);
    renderer->SetPropertyBlock(block);
    coverMotion = ClothHistory::Watch(*object, *mesh);
}

RuzuvodPlayer::Drape::~Drape() { Dispose(); }

void RuzuvodPlayer::Drape::SetVisible(bool shown) {
    if (platform::SceneObject* o = obj.Get()) o->SetActive(shown);
}

void RuzuvodPlayer::Drape::Simulate(int action, float t, float phase, float dt) {
    // Where the hands raise the sheet.
    float b = std::sin(platform::Pi * t);
    float cx, cz, cx2 = 0, s2 = 0;
    if (action == 6 || action == 10) {
        const float q = E(0.496f, 0.961f, t);
        cx = action == 6 ? 0.213f : 0.157f;
        cx2 = 0.026f + platform::Clamp01(q) * (action == 6 ? -0.27f : -0.217f);
        s2 = 0.096f * b * E(0.391f, 0.648f, t);
        b *= 1 - 0.45f * q;
        cz = action == 6 ? 0.095f * q - 0.167f : 0.279f - 0.165f * q;
    } else {
        const bool upper = action >= 4 && action <= 9;
        const float w = upper ? 0.22f : 0.14f;
        cx = (1 - 0.57f * t) * (Dressing::IsRight(std::clamp(action, 0, Dressing::Count - 1)) ? w : -w);
        cz = upper ? 0.34f * t - 0.25f : 0.86f - 0.48f * b;
    }
    const float P = std::sin(phase);

    remainder = std::min(remainder + dt, MostUnspent);
    // The hands' target is the frame's, the same for each of its solver steps: worked out once.
    if (remainder >= Step)
        for (int i = Across + 1; i < N - Across - 1; ++i) {
            const std::size_t u = static_cast<std::size_t>(i);
            if (support[u] == 0) continue;
            const float x = rest[u].x, z = rest[u].z;
            float target = 0.122f * b * std::exp(-33 * (x - cx) * (x - cx) - 15 * (z - cz) * (z - cz)) +
                           0.009f * P * (1 - E(-0.35f, 0.18f, z));
            if (s2 > 0) {
                const float dz = z - cz + 0.073f;
                target += s2 * std::exp(-42 * (x - cx2) * (x - cx2) - 19 * dz * dz);
            }
            goal[u] = target;
        }
    while (remainder >= Step) {
        remainder -= Step;
        for (int i = Across + 1; i < N - Across - 1; ++i) {
            const std::size_t u = static_cast<std::size_t>(i);
            if (support[u] == 0) continue;
            const float target = goal[u];
            const float laplace = offset[u - 1] + offset[u + 1] + offset[u - Across] + offset[u + Across] - 4 * offset[u];
            speed[u] += (tension * laplace + pull * (target * support[u] - offset[u]) - damping * speed[u]) * Step;
        }
        for (int i = 0; i < N; ++i) offset[static_cast<std::size_t>(i)] += speed[static_cast<std::size_t>(i)] * Step;
    }
    for (std::size_t i = 0; i < points.size(); ++i) points[i].y = rest[i].y + offset[i];
    ClothHistory::Shape(coverMotion.Get(), points);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
}

void RuzuvodPlayer::Drape::Dispose() {
    if (platform::SceneObject* o = obj.Get()) {
        o->SetActive(false);
        o->GetScene().Destroy(o);
    }
    obj.Reset();
    mesh.reset();
}

}  // namespace devezer
