/*
 * Keeps enabled cameras in a shared list and converts points between world, viewport (0 to 1
 * across the camera's rectangle) and pixel coordinates. Matrices are worked out on request from
 * the transform and the lens fields, so a changed field shows in the next call. The conversions
 * all rest on PixelRect and ProjectionMatrix, and the screen versions go through the viewport
 * ones. Drawing itself is handed to the pipeline.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Enlisted.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Graphics.h"
#include "platform/render/Pipeline.h"
#include "platform/render/RenderPass.h"
#include "platform/render/RenderTexture.h"

namespace platform {

// Leaves the list here too, so that it holds no destroyed camera even if OnDisable did not run.
Camera::~Camera() { Enlist(this, registered, false); }
void Camera::OnEnable() { Enlist(this, registered, true); }
void Camera::OnDisable() { Enlist(this, registered, false); }
const std::vector<Camera*>& Camera::All() { return Enlisted<Camera>(); }

// The lowest depth wins among enlisted cameras that draw to the screen; on a tie the one listed
// first stays, as the comparison is strict. Null when there is none.
Camera* Camera::Main() {
    Camera* best = nullptr;
    for (Camera* c : Enlisted<Camera>())
        if (!c->TargetTexture() && (!best || c->depth < best->depth)) best = c;
    return best;
}

float Camera::HorizontalToVerticalFieldOfView(float h, float aspect) {
    // The aspect scales the tangent of the half angle, not the angle: 90 degrees across at aspect
    // 2 gives atan(1 / 2) * 2, about 53.1 degrees.
    return 2.0f * std::atan(std::tan(h * Deg2Rad * 0.5f) / aspect) * Rad2Deg;
}

float Camera::VerticalToHorizontalFieldOfView(float v, float aspect) {
    return 2.0f * std::atan(std::tan(v * Deg2Rad * 0.5f) * aspect) * Rad2Deg;
}

float Camera::Aspect() const {
    if (aspect > 0) return aspect;
    const RectInt r = PixelRect();
    // An empty rectangle yields 1, which avoids a division by zero.
    return r.height > 0 ? static_cast<float>(r.width) / static_cast<float>(r.height) : 1.0f;
}

RenderTexture* Camera::TargetTexture() const { return target.Get(); }
void Camera::SetTargetTexture(RenderTexture* texture) { target = texture; }

RectInt Camera::PixelRect() const {
    const RenderTexture* t = target.Get();
    const int w = t ? t->Width() : Graphics::ScreenWidth();
    const int h = t ? t->Height() : Graphics::ScreenHeight();
    const float x0 = Clamp01(rect.x), y0 = Clamp01(rect.y);
    const float x1 = Clamp01(rect.x + rect.width), y1 = Clamp01(rect.y + rect.height);
    // Rounds the edges rather than the size, so that adjoining rectangles neither gap nor overlap:
    // on 101 pixels, halves split at 0.5 become 0 to 51 and 51 to 101.
    const int px = static_cast<int>(std::lround(x0 * w)), py = static_cast<int>(std::lround(y0 * h));
    return {px, py, std::max(0, static_cast<int>(std::lround(x1 * w)) - px),
            std::max(0, static_cast<int>(std::lround(y1 * h)) - py)};
}

Matrix4x4 Camera::CameraToWorldMatrix() const {
    const Transform& t = GetTransform();
    // Unit scale keeps the object's own scale out of the view.
    return Matrix4x4::TRS(t.Position(), t.Rotation(), Vector3::One());
}

Matrix4x4 Camera::WorldToCameraMatrix() const { return CameraToWorldMatrix().Inverse(); }

Matrix4x4 Camera::NonJitteredProjectionMatrix() const {
    if (orthographic) {
        const float a = Aspect();
        // orthoSize is half the height: 5 at aspect 2 spans 20 by 10 units.
        return Matrix4x4::Ortho(-orthoSize * a, orthoSize * a, -orthoSize, orthoSize, nearClip, farClip);
    }
    return Matrix4x4::Perspective(fieldOfView, Aspect(), nearClip, farClip);
}

Matrix4x4 Camera::ProjectionMatrix() const {
    return hasOverride ? projectionOverride : NonJitteredProjectionMatrix();
}

Matrix4x4 Camera::GpuProjectionMatrix(const Matrix4x4& projection, bool) { return projection; }

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Vector3 view = WorldToCameraMatrix().MultiplyPoint3x4(world);
    const Vector4 clip = ProjectionMatrix() * Vector4{view, 1};
    const float w = clip.w != 0 ? clip.w : 1.0f;
    // z is the view-space distance rather than the clip depth, which is the form
    // ViewportToWorldPoint takes back.
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
    const RectInt r = PixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
    const RectInt r = PixelRect();
    return {r.width > 0 ? (s.x - r.x) / r.width : 0.0f, r.height > 0 ? (s.y - r.y) / r.height : 0.0f, s.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
    const Matrix4x4 p = ProjectionMatrix();
    // The depth of the point's view-space distance, then back through the projection.
    const Vector4 atDepth = p * Vector4{0, 0, v.z, 1};
    const float ndcZ = atDepth.w != 0 ? atDepth.z / atDepth.w : atDepth.z;
    // Viewport 0 to 1 becomes -1 to 1 here; the inverse projection leaves a homogeneous point,
    // hence the division by w that follows.
    const Vector4 h = p.Inverse() * Vector4{v.x * 2 - 1, v.y * 2 - 1, ndcZ, 1};
    const Vector3 view = h.w != 0 ? h.XYZ() / h.w : h.XYZ();
    return CameraToWorldMatrix().MultiplyPoint3x4(view);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }

Ray Camera::ViewportPointToRay(Vector2 v) const {
    const Vector3 nearPoint = ViewportToWorldPoint({v.x, v.y, nearClip});
    // Orthographic rays are all parallel; perspective ones fan out from the camera's position,
    // though they too start on the near plane.
    if (orthographic) return Ray(nearPoint, GetTransform().Forward());
    return Ray(nearPoint, nearPoint - GetTransform().Position());
}

Ray Camera::ScreenPointToRay(Vector2 s) const {
    const Vector3 v = ScreenToViewportPoint({s.x, s.y, 0});
    return ViewportPointToRay({v.x, v.y});
}

bool Camera::SupportsAntialiasing(AntialiasingMode mode) {
    return mode == AntialiasingMode::None || mode == AntialiasingMode::FastApproximate;
}

void Camera::Render() { pipeline::RenderCamera(*this); }

void Camera::EnqueuePass(RenderPass* pass) {
    // Null is ignored, while a pass given twice is queued twice.
    if (pass) queued.push_back(pass);
}

void Camera::CloneTo(SceneObject& targetObject, const CloneMap&) const {
    auto* c = targetObject.AddComponent<Camera>();
    c->fieldOfView = fieldOfView;
    c->nearClip = nearClip;
    c->farClip = farClip;
    c->orthographic = orthographic;
    c->orthoSize = orthoSize;
    c->aspect = aspect;
    c->cullingMask = cullingMask;
    c->depth = depth;
    c->clearFlags = clearFlags;
    c->background = background;
    c->allowHDR = allowHDR;
    c->postProcessing = postProcessing;
    c->stopNaN = stopNaN;
    c->requiresDepth = requiresDepth;
    c->requiresColor = requiresColor;
    c->antialiasing = antialiasing;
    c->aaQuality = aaQuality;
    // The clone draws into the same texture as the source, not into a copy.
    c->target = target;
    c->rect = rect;
}

}  // namespace platform
