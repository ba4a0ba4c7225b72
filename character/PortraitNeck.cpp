#include "character/PortraitNeck.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "platform/core/Errors.h"
#include "platform/core/Transform.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace devezer {

using platform::Vector2;
using platform::Vector3;

namespace {
float S(float x) { return platform::Smooth01(x); }

// (x, y) normalised; zero when its length is at most 1e-5.
Vector2 Unit(float x, float y) {
    const float l = std::sqrt(x * x + y * y);
    return l > 1e-5f ? Vector2{x / l, y / l} : Vector2{};
}
}  // namespace

float PortraitNeck::Blend(float low, float high, float value) {
    if (low == high || value <= low) return 0;
    return S((value - low) / (high - low));
}

std::unique_ptr<platform::Mesh> PortraitNeck::Bind(platform::SkinnedMeshRenderer& head, platform::Transform& spine) {
    platform::Transform* neck = spine.Find("Neck");
    if (!neck) throw platform::InvalidDataError("The spine has no Neck for the portrait");
    const platform::Mesh* source = head.SharedMesh();
    if (!source || !source->IsReadable())
        throw platform::InvalidDataError("The portrait's face mesh is missing or not readable");
    std::unique_ptr<platform::Mesh> mesh = source->Copy();
    mesh->SetName("Portrait from collar to crown");
    std::vector<Vector3> vertices = mesh->Vertices();
    std::vector<Vector3> normals = mesh->Normals();
    std::vector<platform::Color32> colors = mesh->Colors32();
    const std::vector<platform::Vector4>& second = mesh->UVs(1);
    const std::size_t n = vertices.size();
    normals.resize(n, Vector3{0, 0, -1});
    colors.resize(n, platform::Color32{255, 255, 255, 255});

    // The mesh in the spine's frame with the neck at rest (the head upright on the spine).
    const platform::Matrix4x4 w = platform::Matrix4x4::Translate(neck->LocalPosition()) *
                                  neck->WorldToLocalMatrix() * head.GetTransform().LocalToWorldMatrix();
    const platform::Matrix4x4 wi = w.Inverse();
    std::vector<platform::BoneWeight> weights(n);
    for (std::size_t i = 0; i < n; ++i) {
        Vector3 q = w.MultiplyPoint3x4(vertices[i]);
        // The head's own vertices: high up, and high along the second texture coordinates.
        const float mark = i < second.size() ? S((q.z - 0.525f) / 0.048f) * S((second[i].x - 0.13f) / 0.63f) : 0.0f;
        const float front = S((-0.068f - q.y) / 0.035f);             // the chin and throat
        const float side = S((std::fabs(q.x) - 0.065f) / 0.016f);    // beyond the neck's sides
        const float up = S((q.z - 0.527f) / 0.083f);                 // above the collar
        const float k = (1 - 0.93f * mark) * (1 - front) * (1 - side);
        const float chest = (1 - up) * k;
        weights[i].boneIndex = {0, 1, 0, 0};
        weights[i].weight = {1 - chest, chest, 0, 0};
        const float covered = 1 - (1 - front) * (1 - S((q.z - 0.55f) / 0.053f)) * (1 - mark);
        colors[i].a = static_cast<std::uint8_t>(platform::RoundHalfEven(255.0 * covered));
        if (q.z <= 0.578f && k > 0) {
            // The neck base drawn onto the collar's ellipse, its normals turned outward with it.
            const Vector2 r = Unit(q.x, q.y + 0.016f);
            const float p = q.z - 0.058f * (1 - S((q.z - 0.522f) / 0.04f));
            const float q0 = S((q.z - 0.542f) / 0.036f);
            const float q1 = S((p - 0.472f) / 0.09f);
            const float pull = (1 - q0) * k;
            const float s = std::clamp(pull, 0.0f, 1.0f);
            const Vector3 target{(0.071f - 0.006f * q1) * r.x, (0.062f - 0.004f * q1) * r.y - 0.011f, p};
            q = q + (target - q) * s;
            vertices[i] = wi.MultiplyPoint3x4(q);
            const Vector3 outward = wi.MultiplyVector(Vector3{r.x, r.y, 0.154f}).Normalized();
            normals[i] = Vector3::Slerp(normals[i], outward, std::clamp(pull, 0.0f, 1.0f)).Normalized();
        }
    }
    mesh->SetVertices(vertices);
    mesh->SetNormals(normals);
    mesh->SetColors32(colors);
    const platform::Matrix4x4 poses[] = {platform::Matrix4x4::Identity(), w};
    mesh->SetBindposes(poses);
    mesh->SetBoneWeights(weights);
    platform::Transform* bones[] = {&head.GetTransform(), &spine};
    head.SetBones(bones);
    head.SetRootBone(&head.GetTransform());
    head.SetSharedMesh(mesh.get());
    return mesh;
}

void PortraitNeck::Collar(platform::Mesh& mesh, int material) {
    if (material < 0 || material >= mesh.SubMeshCount() || !mesh.IsReadable()) return;
    std::vector<Vector3> vertices = mesh.Vertices();
    const std::vector<int> indices = mesh.GetIndices(material);
    const std::set<int> used(indices.begin(), indices.end());
    for (int i : used) {
        Vector3& v = vertices[static_cast<std::size_t>(i)];
        if (v.z < 0.492f) continue;
        const Vector2 d = Unit(v.x, v.y + 0.002f);
        const float t = S((v.z - 0.501f) / 0.048f);
        v = {(0.0705f - 0.025f * t) * d.x, (0.062f - 0.02f * t) * d.y - 0.0105f - 0.008f * t, 0.5035f + 0.034f * t};
    }
    mesh.SetVertices(vertices);
    mesh.RecalculateNormals();
    // The ring's top faces out from an ellipse around the neck rather than along the faces.
    std::vector<Vector3> normals = mesh.Normals();
    for (int i : used) {
        const Vector3& v = vertices[static_cast<std::size_t>(i)];
        if (v.z < 0.499f) continue;
        const Vector2 b{v.x / 0.071f, (v.y + 0.011f) / 0.062f};
        const float c = std::sqrt(b.x * b.x + b.y * b.y + 0.021025f);
        normals[static_cast<std::size_t>(i)] = c > 1e-5f ? Vector3{b.x / c, b.y / c, 0.145f / c} : Vector3{};
    }
    mesh.SetNormals(normals);
    mesh.RecalculateTangents();
    mesh.RecalculateBounds();
}

}  // namespace devezer
