#include "platform/render/LineRenderer.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace platform {

LineRenderer::LineRenderer() : strip(std::make_unique<Mesh>("Line strip")) {
    strip->MarkDynamic();
    SetShadowCasting(ShadowCastingMode::Off);
}

LineRenderer::~LineRenderer() = default;

void LineRenderer::SetPosition(int index, Vector3 p) {
    if (index >= 0 && index < PositionCount()) positions[index] = p;
}

Vector3 LineRenderer::WorldPoint(int i) const {
    return worldSpace ? positions[i] : GetTransform().TransformPoint(positions[i]);
}

Bounds LineRenderer::WorldBounds() const {
    if (positions.empty()) return Bounds(GetTransform().Position(), {});
    Bounds b(WorldPoint(0), {});
    for (int i = 1; i < PositionCount(); ++i) b.Encapsulate(WorldPoint(i));
    b.Expand(std::max(startWidth, endWidth));
    return b;
}

const Mesh* LineRenderer::DrawnMesh() const { return PositionCount() >= 2 ? strip.get() : nullptr; }

void LineRenderer::BuildFor(Vector3 viewer) {
    std::vector<Vector3> pts;
    for (int i = 0; i < PositionCount(); ++i) pts.push_back(WorldPoint(i));
    if (loop && pts.size() > 2) pts.push_back(pts.front());
    const int n = static_cast<int>(pts.size());
    if (n < 2) return;
    std::vector<Vector3> p, nrm;
    std::vector<Color> col;
    std::vector<Vector2> uv;
    std::vector<int> tris;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n - 1);
        const Vector3 d = (pts[std::min(i + 1, n - 1)] - pts[std::max(i - 1, 0)]).Normalized();
        const Vector3 f = (pts[i] - viewer).Normalized();
        // Across the line as the viewer sees it; bottom then top for each point.
        Vector3 side = Vector3::Cross(f, d).Normalized();
        if (side.SqrMagnitude() == 0) side = Vector3::Up();
        const float half = LerpUnclamped(startWidth, endWidth, t) * 0.5f;
        p.push_back(pts[i] - side * half);
        p.push_back(pts[i] + side * half);
        nrm.push_back(-f);
        nrm.push_back(-f);
        const Color c = Color::Lerp(startColor, endColor, t);
        col.push_back(c);
        col.push_back(c);
        uv.push_back({t, 0});
        uv.push_back({t, 1});
        if (i + 1 < n)
            for (int k : {0, 1, 2, 1, 3, 2}) tris.push_back(2 * i + k);
    }
    strip->Clear(false);
    strip->SetVertices(p);
    strip->SetNormals(nrm);
    strip->SetColors(col);
    strip->SetUVs(0, uv);
    strip->SetTriangles(tris, 0);
}

void LineRenderer::CloneTo(SceneObject& target, const CloneMap&) const {
    auto* copy = target.AddComponent<LineRenderer>();
    CopySettingsTo(*copy);
    copy->positions = positions;
    copy->worldSpace = worldSpace;
    copy->loop = loop;
    copy->startWidth = startWidth;
    copy->endWidth = endWidth;
    copy->startColor = startColor;
    copy->endColor = endColor;
}

}  // namespace platform
