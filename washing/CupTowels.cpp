#include "washing/CupTowels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "washing/CupShape.h"
#include "washing/WashChair.h"

namespace devezer {

using platform::Quaternion;
using platform::Smooth01;
using platform::Vector2;
using platform::Vector3;

namespace {

constexpr Vector3 down{0, -1, 0};
constexpr float clothWidth = 0.071f, clothDrop = 0.045f;  // metres across and down one corner
constexpr float bend = 0.0055f;                           // radius over which a corner bends onto the counter

// The corners' ripples across and along the cloth depend only on the side and the grid point:
// worked out once for every frame's drape. For side index (0 for s = +1, 1 for s = -1), row j and
// column k: the hem's length wave and the sideways ripple.
struct Ripples {
    float hem = 0, sway = 0;
};
const std::array<Ripples, 2 * (CupTowels::Rows + 1) * (CupTowels::Cols + 1)>& RippleTable() {
    static const auto table = [] {
        std::array<Ripples, 2 * (CupTowels::Rows + 1) * (CupTowels::Cols + 1)> t{};
        for (int side = 0; side < 2; ++side) {
            const float s = side == 0 ? 1.0f : -1.0f;
            for (int j = 0; j <= CupTowels::Rows; ++j) {
                const float v = static_cast<float>(j) / CupTowels::Rows;
                for (int k = 0; k <= CupTowels::Cols; ++k) {
                    const float o = static_cast<float>(k) / 8 - 1;
                    Ripples& r = t[static_cast<std::size_t>((side * (CupTowels::Rows + 1) + j) * (CupTowels::Cols + 1) + k)];
                    r.hem = 0.0022f * std::cos(v + 3.08f * o);
                    r.sway = 0.00275f * std::sin(0.73f * v + 9 * o + s) + 0.00084f * std::cos(14 * o - 2 * v);
                }
            }
        }
        return t;
    }();
    return table;
}

// The stripe (sub-mesh) of each quad row: warm cotton, bottle green and wheat toward the free edge.
int StripeOf(int row) {
    switch (row) {
        case 13: case 18: return 2;
        case 15: case 16: case 20: return 1;
        default: return 0;
    }
}


}  // namespace

CupTowels* CupTowels::Place(platform::Transform& parent, std::span<platform::Material* const> paints, Vector3 centre,
                            Quaternion rotation, std::unique_ptr<platform::Mesh> sewn) {
    platform::SceneObject* o = Fold(parent, paints, centre, rotation);
    return o ? Hang(*o, paints, std::move(sewn)) : nullptr;
}

platform::SceneObject* CupTowels::Fold(platform::Transform& parent, std::span<platform::Material* const> paints,
                                       Vector3 centre, Quaternion rotation) {
    if (paints.size() != 8) {
        platform::Log::Warning("The sink cup has " + std::to_string(paints.size()) +
                               " materials where its towel needs 8: it has no towel corners");
        return nullptr;
    }
    platform::SceneObject* o = parent.Owner().GetScene().CreateObject("Folded hand towels");
    o->GetTransform().SetPositionAndRotation(centre, rotation);
    o->GetTransform().SetParent(&parent, true);
    return o;
}

CupTowels* CupTowels::Hang(platform::SceneObject& folded, std::span<platform::Material* const> paints,
                           std::unique_ptr<platform::Mesh> sewn) {
    if (paints.size() != 8) return nullptr;
    auto* towels = folded.AddComponent<CupTowels>();
    towels->Stitch(paints.subspan(5, 3), std::move(sewn));
    return towels;
}

std::unique_ptr<platform::Mesh> CupTowels::Sew() {
    auto cloth = std::make_unique<platform::Mesh>("Hanging corners");
    cloth->MarkDynamic();
    const std::vector<Vector3> points(2 * Faces);
    std::vector<Vector2> first(points.size()), second(points.size());
    std::array<std::vector<int>, 3> stripes;
    for (int h = 0; h < 4; ++h)
        for (int j = 0; j <= Rows; ++j)
            for (int k = 0; k <= Cols; ++k) {
                const int a = h * Patch + j * Width + k, b = a + Faces;
                const float c = k * clothWidth / Cols, d = j * clothDrop / Rows;
                first[a] = first[b] = {c, d};
                second[a] = second[b] = {std::min(c, clothWidth - c) / 0.46f + 0.5f, clothDrop - d};
                if (j == Rows || k == Cols) continue;
                std::vector<int>& s = stripes[StripeOf(j)];
                s.insert(s.end(), {a, a + 1, a + Width, a + 1, a + Width + 1, a + Width});
                s.insert(s.end(), {b, b + Width, b + 1, b + 1, b + Width, b + Width + 1});
            }
    cloth->SetVertices(points);
    cloth->SetUVs(0, first);
    cloth->SetUVs(1, second);
    for (int i = 0; i < 3; ++i) cloth->SetTriangles(stripes[i], i);
    return cloth;
}

void CupTowels::Stitch(std::span<platform::Material* const> paint, std::unique_ptr<platform::Mesh> sewn) {
    if (cloth) return;
    cloth = sewn ? std::move(sewn) : Sew();
    Owner().AddComponent<platform::MeshFilter>()->SetMesh(cloth.get());
    auto* r = Owner().AddComponent<platform::MeshRenderer>();
    r->SetSharedMaterials(paint);
    Drape(0.018f);
}

void CupTowels::Drape(float dt) {
    const Vector3 p = GetTransform().Position();
    if (dt > 0 || !swing.warm) {
        const float h = platform::Clamp(dt, 0.002f, 0.086f);
        const Vector3 v = swing.warm ? (p - swing.centre) / h : Vector3{};
        Vector3 pull = (swing.velocity - v) / h * 0.037f;
        if (pull.SqrMagnitude() > 0.2704f) pull = pull.Normalized() * 0.52f;
        swing.impulse = Vector3::SmoothDamp(swing.impulse, pull, swing.derivative, 0.115f, 18, h);
        swing.centre = p;
        swing.velocity = v;
        swing.warm = true;
    }
    const Vector3 g = (Quaternion::Inverse(GetTransform().Rotation()) * (down + swing.impulse)).Normalized();
    // The corners' height over the counter the sink cup stands on, at least 7 cm.
    const float e = std::max(0.07f, p.y - (WashChair::CleanCup.y - 0.07f));
    const auto& ripples = RippleTable();
    for (int h = 0; h < 4; ++h) {
        const float s = h < 2 ? 1.0f : -1.0f;
        const float w = h % 2 == 0 ? 1.0f : -1.0f;
        const float lift = h % 2 == 0 ? 0.00114f : 0.00264f;
        const Quaternion frame = CupShape::Loop(static_cast<int>(s));
        const Vector3 gf = Quaternion::Inverse(frame) * g;
        const float floor = lift - e;
        for (int j = 0; j <= Rows; ++j) {
            const float v = static_cast<float>(j) / Rows;
            const float s0 = Smooth01(v), s1 = Smooth01(std::min(1.0f, 2 * v));
            const float sway = 0.724f * s1, amplitude = 0.182f + 0.818f * s1, spread = 0.0092f + 0.0212f * s1;
            const float z0 = s * 0.0041f * s0, x0 = 0.0795f + w * (0.0016f + 0.0025f * v);
            const float reach = 0.0405f + 0.0046f * w;
            const Vector3 n = (down + (gf - down) * sway).Normalized();
            const Ripples* row = &ripples[static_cast<std::size_t>(((h < 2 ? 0 : 1) * (Rows + 1) + j) * (Cols + 1))];
            for (int k = 0; k <= Cols; ++k) {
                const float o = static_cast<float>(k) / 8 - 1;
                const float length = v * (reach + s1 * (0.0016f * s * o + row[k].hem));
                const float z = z0 + spread * o;
                float x = s * (x0 + 0.308f * s * z + amplitude * row[k].sway) + length * n.x;
                float y = std::min(length * n.y - 0.0522f, -0.738f * length - 0.0522f);
                // Lying on the counter: over a quarter circle, then flat outwards.
                const float q = floor + bend - y;
                if (q > 0) {
                    const float theta = std::min(q / bend, platform::Pi / 2);
                    y = floor + (1 - std::sin(theta)) * bend;
                    x += s * ((1 - std::cos(theta)) * bend + std::max(0.0f, q - theta * bend));
                }
                x = s * platform::Clamp(s * x, 0.0536f, 0.129f);
                const int a = h * Patch + j * Width + k;
                points[a] = points[a + Faces] = frame * Vector3{x, y, z + length * n.z};
            }
        }
    }
    if (!cloth) return;
    cloth->SetVertices(points);
    cloth->RecalculateBounds();
    cloth->RecalculateNormals();
}

CupTowels::Swing CupTowels::Swap(const Swing& next) {
    const Swing before = swing;
    swing = next;
    return before;
}

void CupTowels::OnDisable() { swing = Swing{}; }

void CupTowels::OnDestroy() {
    if (auto* filter = Owner().GetComponent<platform::MeshFilter>()) filter->SetMesh(nullptr);
    cloth.reset();
}

}  // namespace devezer
