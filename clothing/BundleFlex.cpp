#include "clothing/BundleFlex.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace devezer {

using platform::Vector3;

BundleFlex* BundleFlex::Fit(platform::SceneObject& fold, bool top) {
    platform::MeshFilter* f = fold.GetComponent<platform::MeshFilter>();
    if (!f || !f->GetMesh() || !f->GetMesh()->IsReadable()) return nullptr;
    BundleFlex* flex = fold.AddComponent<BundleFlex>();
    flex->shirt = top;
    flex->filter = f;
    flex->original = f->GetMesh();
    flex->fabric = f->GetMesh()->Copy();
    flex->fabric->MarkDynamic();
    platform::Bounds b = flex->fabric->GetBounds();
    b.Expand(0.039f);
    flex->fabric->SetBounds(b);
    f->SetMesh(flex->fabric.get());
    flex->history = ClothHistory::Watch(fold, *flex->fabric);
    flex->points = flex->fabric->Vertices();
    std::vector<Vector3> n = flex->fabric->Normals();
    n.resize(flex->points.size(), Vector3::Up());
    flex->source.resize(flex->points.size());
    for (std::size_t i = 0; i < flex->points.size(); ++i) flex->source[i] = {flex->points[i], n[i]};
    flex->normals.resize(flex->points.size());
    flex->bend.source = flex->source;
    flex->bend.position = flex->points;
    flex->bend.normal = flex->normals;
    return flex;
}

void BundleFlex::Shape(float load, float edge, float press, float stroke) {
    if (!fabric) return;
    if (!shirt) press = 0;
    const float change = std::fabs(load - bend.load) + std::fabs(edge - bend.edge) + std::fabs(press - bend.dimple);
    if (change < 1.2e-5f && (press == 0 || std::fabs(stroke - bend.stroke) < 0.0005f)) return;
    bend.load = load;
    bend.edge = edge;
    bend.dimple = press;
    bend.stroke = stroke;
    bend.Execute();
    ++bends;
    ClothHistory::Shape(history.Get(), points);
    fabric->SetNormals(normals);  // the bounds widened at Fit hold every bend
}

void BundleFlex::Bend::Vertex(const Rest& rest, Vector3& point, Vector3& turned) const {
    const float x = rest.point.x, y = rest.point.y, z = rest.point.z;
    const Vector3 n = rest.normal;
    // The sag across the fold and the droop of the two ends.
    const float c = x / 0.079f, W = std::max(0.0f, 1 - c * c);
    const float d = std::max(0.0f, (std::fabs(y) - 0.074f) / 0.066f);
    float dz = -load * W * W - edge * d * d;
    float fx = 4 * load * W * c / 0.079f, fy = -2 * edge * d * platform::Sign(y) / 0.066f;
    float H = 1;
    // A finger's press on the top of the shirt.
    if (dimple > 0 && z > 0.075f) {
        const float cx = -0.097f + 0.011f * stroke, cy = -0.087f + 0.059f * stroke;
        const float lx = (x - cx) / 0.057f, ly = (y - cy) / 0.06f;
        const float M = platform::Clamp01((1 - (lx * lx + ly * ly)) / 0.733f);
        const float o = std::min(1.0f, (z - 0.075f) / 0.075f), ts = platform::Smooth01(o);
        const float D = dimple * platform::Smooth01(M);
        const float g = (1 - M) * M * dimple * ts * 12 / 0.733f;
        fx += lx * g / 0.057f;
        fy += ly * g / 0.06f;
        // The normal's height is divided by H, which a press deeper than about 12 mm takes
        // through zero: held off it.
        H = 1 - 6 * D * (1 - o) * o / 0.075f;
        if (std::fabs(H) < 1e-4f) H = H < 0 ? -1e-4f : 1e-4f;
        dz -= ts * D;
    }
    point = {x, y, z + dz};
    const Vector3 m{n.x - fx * n.z / H, n.y - fy * n.z / H, n.z / H};
    const float length = m.Magnitude();
    turned = length < 1e-5f ? Vector3{} : m / length;
}

void BundleFlex::Bend::Execute() const {
    const std::size_t n = std::min({source.size(), position.size(), normal.size()});
    for (std::size_t i = 0; i < n; ++i) Vertex(source[i], position[i], normal[i]);
}

void BundleFlex::OnDestroy() {
    if (platform::MeshFilter* f = filter.Get(); f && f->GetMesh() == fabric.get()) f->SetMesh(original.Get());
    fabric.reset();
}

}  // namespace devezer
