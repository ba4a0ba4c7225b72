#pragma once
// A line through points, drawn as a strip that faces the camera, with a width and a colour that
// run from the start to the end (vertex colours; texture u runs 0..1 along the line).
#include <memory>
#include <span>
#include <vector>

#include "platform/render/Renderer.h"

namespace platform {

class LineRenderer final : public Renderer {
public:
    LineRenderer();
    ~LineRenderer() override;

    void SetPositions(std::span<const Vector3> points) { positions.assign(points.begin(), points.end()); }
    const std::vector<Vector3>& Positions() const { return positions; }
    int PositionCount() const { return static_cast<int>(positions.size()); }
    void SetPosition(int index, Vector3 p);
    // World-space points, or points in this object's space.
    bool UseWorldSpace() const { return worldSpace; }
    void SetUseWorldSpace(bool value) { worldSpace = value; }
    // Joins the last point to the first.
    bool Loop() const { return loop; }
    void SetLoop(bool value) { loop = value; }
    float StartWidth() const { return startWidth; }
    float EndWidth() const { return endWidth; }
    void SetWidth(float start, float end) {
        startWidth = start;
        endWidth = end;
    }
    Color StartColor() const { return startColor; }
    Color EndColor() const { return endColor; }
    void SetColors(Color start, Color end) {
        startColor = start;
        endColor = end;
    }

    Bounds WorldBounds() const override;
    const Mesh* DrawnMesh() const override;
    Matrix4x4 DrawMatrix() const override { return Matrix4x4::Identity(); }
    // Rebuilds the strip to face a viewer at this world position.
    void BuildFor(Vector3 viewer);
    void PrepareForView(Vector3 viewer) override { BuildFor(viewer); }
    void CloneTo(SceneObject& target, const CloneMap& map) const override;

private:
    Vector3 WorldPoint(int i) const;
    std::vector<Vector3> positions;
    bool worldSpace = true, loop = false;
    float startWidth = 0.1f, endWidth = 0.1f;
    Color startColor = Color::White(), endColor = Color::White();
    std::unique_ptr<Mesh> strip;
};

}  // namespace platform
