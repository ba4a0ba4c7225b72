#include "clothing/ShirtMotion.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace devezer {

using platform::Vector3;

float ShirtMotion::Rise(float a, float b, float t) { return platform::Window(a, b, t); }

float ShirtMotion::Round(float t) {
    const float q = 1 - t * t;
    return q > 0 ? q * q : 0.0f;
}

void ShirtMotion::Stand(std::span<Vector3> vertices, std::span<const int> opening) {
    std::vector<char> marked(vertices.size(), 0);
    for (int i : opening)
        if (i >= 0 && static_cast<std::size_t>(i) < vertices.size()) marked[static_cast<std::size_t>(i)] = 1;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        if (marked[i]) continue;
        Vector3& p = vertices[i];
        p.z += (0.0058f - 0.0126f * Rise(0.029f, -0.102f, p.y)) * Rise(0.163f, 0.082f, std::fabs(p.x)) *
               Rise(0.377f, 0.476f, p.z);
    }
}

bool ShirtMotion::Shape(platform::Mesh& mesh) {
    if (!mesh.IsReadable() || mesh.BlendShapeCount() > 0) return false;
    const std::vector<Vector3> rest = mesh.Vertices();
    const std::vector<Vector3> own = mesh.Normals();
    const std::size_t n = rest.size();
    mesh.RecalculateNormals();
    const std::vector<Vector3> flat = mesh.Normals();
    std::vector<Vector3> deltas[4];
    for (auto& d : deltas) d.assign(n, Vector3{});
    for (std::size_t i = 0; i < n; ++i) {
        const float x = rest[i].x, y = rest[i].y, z = rest[i].z;
        const float ax = std::fabs(x), ay = std::fabs(y);
        const float W = Rise(0.475f, 0.362f, z) * Rise(0.051f, 0.173f, z) * Rise(0.139f, 0.076f, ax) * Rise(0.051f, 0.116f, ay);
        if (W <= 0) continue;
        const float E = y >= 0 ? 0.31f : 1.0f;
        const float A1 = Round((z - 0.314f) / 0.173f), A2 = Round((z - 0.201f) / 0.178f);
        deltas[0][i] = Vector3{0.012f * x, y * (0.037f * A1 + 0.023f * A2), 0.0019f * A1} * (W * E);

        const float F = Round((ax - 0.089f) / 0.097f);
        const float G = x >= 0 ? 1.0f : -1.0f;
        const float I = std::max(0.0f, 1 - std::pow((z - 0.371f + 0.368f * (ax - 0.091f)) / 0.017f, 2.0f));
        const float O2 = std::max(0.0f, 1 - std::pow((z - 0.204f + 0.21f * ax) / 0.021f, 2.0f));
        const float w = z - 0.304f - 0.473f * (ax - 0.111f) + 0.008f * std::sin(-21 * x);
        const float J = 0.00386f * Round(w / 0.021f) - 0.00243f * Round((w + 0.019f) / 0.014f);
        const float v = 0.153f * (z - 0.226f) * std::sin(23 * x);
        const float uu = z - (0.705f + 0.12f * G) * ax + 0.009f * std::sin(39 * x + 22 * z);
        const float K = 0.00157f * Round((z - 0.334f - 0.175f * ax) / 0.039f) + 0.00338f * Round((v + uu - 0.247f) / 0.029f) -
                        0.00194f * O2 * O2 * Round((ax - 0.095f) / 0.059f) - 0.00265f * Round((v + uu - 0.267f) / 0.016f);
        const float val = 0.00247f * I * I + J + (y > 0 ? 0.77f * K : K);
        deltas[x > 0 ? 2 : 1][i] = Vector3{0.00321f * G, y >= 0 ? val : -val, 0.0035f} * (W * F);

        if (y < 0) {
            const float Q = z + 0.0037f * std::cos(32 * x) + 0.027f * std::sin(17 * x + 1.87f * z);
            const float X = 0.0043f * Round((z - 0.202f - 0.24f * x) / 0.022f) - 0.0024f * Round((z - 0.218f - 0.197f * x) / 0.013f) +
                            0.0079f * Round((Q - 0.139f) / 0.027f) - 0.003f * Round((Q - 0.163f) / 0.013f);
            deltas[3][i] = {0, X * W, -0.0045f * W * Round((z - 0.184f) / 0.114f)};
        } else {
            deltas[3][i] = Vector3{0, -0.0014f, 0.005f} * (W * A2);
        }
    }
    std::vector<Vector3> moved(n), normalDeltas(n);
    for (int s = 0; s < 4; ++s) {
        for (std::size_t i = 0; i < n; ++i) moved[i] = rest[i] + deltas[s][i];
        mesh.SetVertices(moved);
        mesh.RecalculateNormals();
        const std::vector<Vector3>& bent = mesh.Normals();
        for (std::size_t i = 0; i < n; ++i) normalDeltas[i] = bent[i] - flat[i];
        mesh.AddBlendShapeFrame(Shapes[s], 100, deltas[s], normalDeltas);
    }
    mesh.SetVertices(rest);
    if (own.size() == n) mesh.SetNormals(own);
    else mesh.RecalculateNormals();
    mesh.RecalculateBounds();
    return true;
}

void ShirtMotion::Bind(platform::Transform& spine) {
    anchor = &spine;
    platform::Transform* l = spine.Find("LeftArm");
    platform::Transform* r = spine.Find("RightArm");
    if (l && r && l->LocalPosition().x > r->LocalPosition().x) std::swap(l, r);
    left = l;
    right = r;
    platform::Transform* night = spine.Find("Nightshirt");
    platform::Transform* day = spine.Find("DayShirt");
    pajamas = night ? night->Owner().GetComponentInChildren<platform::SkinnedMeshRenderer>(true) : nullptr;
    cotton = day ? day->Owner().GetComponentInChildren<platform::SkinnedMeshRenderer>(true) : nullptr;
}

void ShirtMotion::Drape(platform::Transform* spine, float phase, bool speaking, float air, float dt) {
    if (!spine) return;
    const bool fresh = anchor.Get() != spine;
    if (fresh) Bind(*spine);
    platform::SkinnedMeshRenderer* shirt = cotton.Get();
    if (!shirt || !shirt->Owner().ActiveInHierarchy()) shirt = pajamas.Get();
    const platform::Mesh* mesh = shirt ? shirt->SharedMesh() : nullptr;
    if (!mesh || mesh->BlendShapeCount() <= 3) return;
    const float k = fresh ? 1.0f : platform::Clamp01(1 - std::exp(-13 * dt));
    const Vector3 spineUp = spine->Up();
    auto reach = [&](platform::Transform* arm) {
        return arm ? Rise(0.12f, 0.93f, Vector3::Dot(arm->Forward(), spineUp)) : 0.0f;
    };
    reachL += (reach(left.Get()) - reachL) * k;
    reachR += (reach(right.Get()) - reachR) * k;
    const Vector3 hipsUp = spine->Parent() ? spine->Parent()->Up() : Vector3::Up();
    bend += (Rise(-0.137f, -0.82f, Vector3::Dot(hipsUp, spine->Forward())) - bend) * k;
    const float g = 0.5f + 0.5f * std::sin(phase + 0.118f * std::sin(0.44f * phase));
    const float target = speaking ? 0.88f * air + 0.12f * g : g;
    const float kr = fresh ? 1.0f : platform::Clamp01(1 - std::exp(-5.2f * dt));
    ribs += (target - ribs) * kr;
    shirt->SetBlendShapeWeight(0, ribs * 100);
    shirt->SetBlendShapeWeight(1, reachL * 100);
    shirt->SetBlendShapeWeight(2, reachR * 100);
    shirt->SetBlendShapeWeight(3, bend * 100);
}

}  // namespace devezer
