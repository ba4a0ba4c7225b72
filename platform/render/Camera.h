#pragma once
// A camera: a view of the scene from its object's pose (looking along +z, +y up), rendered every
// frame into the screen or its target texture, in ascending depth order. Screen coordinates are
// pixels with the origin at the bottom left; viewport coordinates run 0..1 over the camera's
// rectangle; z of a projected point is its distance in metres along the camera's forward axis.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/math/Geometry.h"
#include "platform/math/Matrix4x4.h"

namespace platform {

class RenderTexture;
class RenderPass;

enum class CameraClearFlags { SolidColor, Depth, Nothing };
enum class AntialiasingMode { None, FastApproximate, SubpixelMorphological, Temporal };
enum class AntialiasingQuality { Low, Medium, High };

class Camera final : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
    ~Camera() override;

    // Vertical field of view in degrees (perspective).
    float FieldOfView() const { return fieldOfView; }
    void SetFieldOfView(float deg) { fieldOfView = deg; }
    float HorizontalFieldOfView() const { return VerticalToHorizontalFieldOfView(fieldOfView, Aspect()); }
    static float HorizontalToVerticalFieldOfView(float horizontalDeg, float aspect);
    static float VerticalToHorizontalFieldOfView(float verticalDeg, float aspect);
    float NearClipPlane() const { return nearClip; }
    float FarClipPlane() const { return farClip; }
    void SetNearClipPlane(float metres) { nearClip = metres; }
    void SetFarClipPlane(float metres) { farClip = metres; }
    bool Orthographic() const { return orthographic; }
    void SetOrthographic(bool value) { orthographic = value; }
    // Half the view's height in metres (orthographic).
    float OrthographicSize() const { return orthoSize; }
    void SetOrthographicSize(float metres) { orthoSize = metres; }
    // Width over height: the pixel rectangle's unless set.
    float Aspect() const;
    void SetAspect(float value) { aspect = value; }
    void ResetAspect() { aspect = 0; }

    // Layers (0..31) of objects it draws.
    std::uint32_t CullingMask() const { return cullingMask; }
    void SetCullingMask(std::uint32_t mask) { cullingMask = mask; }
    // Render order among cameras (lower first).
    float Depth() const { return depth; }
    void SetDepth(float value) { depth = value; }
    CameraClearFlags ClearFlags() const { return clearFlags; }
    void SetClearFlags(CameraClearFlags flags) { clearFlags = flags; }
    // Given as picked (sRGB-encoded), like every colour.
    Color BackgroundColor() const { return background; }
    void SetBackgroundColor(Color c) { background = c; }
    // Renders in a floating-point colour buffer when the device can.
    bool AllowHDR() const { return allowHDR; }
    void SetAllowHDR(bool value) { allowHDR = value; }
    // Post effects of the global post-processing volume (PostProcess.h).
    bool RenderPostProcessing() const { return postProcessing; }
    void SetRenderPostProcessing(bool value) { postProcessing = value; }
    // Replaces not-a-number pixels by black before post effects.
    bool StopNaN() const { return stopNaN; }
    void SetStopNaN(bool value) { stopNaN = value; }
    // Accepted for compatibility: the depth and colour of a camera are always available to passes.
    bool RequiresDepthTexture() const { return requiresDepth; }
    void SetRequiresDepthTexture(bool value) { requiresDepth = value; }
    bool RequiresColorTexture() const { return requiresColor; }
    void SetRequiresColorTexture(bool value) { requiresColor = value; }

    // Anti-aliasing of the final image. Only None and FastApproximate exist on this renderer;
    // the other kinds are drawn with FastApproximate (see SupportsAntialiasing).
    AntialiasingMode Antialiasing() const { return antialiasing; }
    void SetAntialiasing(AntialiasingMode mode) { antialiasing = mode; }
    AntialiasingQuality GetAntialiasingQuality() const { return aaQuality; }
    void SetAntialiasingQuality(AntialiasingQuality q) { aaQuality = q; }
    static bool SupportsAntialiasing(AntialiasingMode mode);
    // Asks temporal effects to forget their history (none keep one here; kept for callers).
    void ResetHistory() { ++historyResets; }
    int HistoryResets() const { return historyResets; }

    // The texture it renders into, or nullptr for the screen (not owned).
    RenderTexture* TargetTexture() const;
    void SetTargetTexture(RenderTexture* texture);
    // Normalised viewport rectangle on its target (origin bottom left).
    Rect ViewportRect() const { return rect; }
    void SetViewportRect(Rect r) { rect = r; }
    RectInt PixelRect() const;
    int PixelWidth() const { return PixelRect().width; }
    int PixelHeight() const { return PixelRect().height; }

    // World to view: a left-handed view space, +z forward.
    Matrix4x4 WorldToCameraMatrix() const;
    Matrix4x4 CameraToWorldMatrix() const;
    // View to clip (depth -1 at near, +1 at far): the override when set, else from the settings.
    Matrix4x4 ProjectionMatrix() const;
    Matrix4x4 NonJitteredProjectionMatrix() const;
    void SetProjectionMatrix(const Matrix4x4& m) {
        projectionOverride = m;
        hasOverride = true;
    }
    void ResetProjectionMatrix() { hasOverride = false; }
    bool HasProjectionOverride() const { return hasOverride; }
    // The projection as the device wants it for rendering into a texture (the same here).
    static Matrix4x4 GpuProjectionMatrix(const Matrix4x4& projection, bool renderIntoTexture);

    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    Ray ViewportPointToRay(Vector2 viewport) const;
    Ray ScreenPointToRay(Vector2 screen) const;

    // Renders this camera now (enabled or not) into its target, with every pass and callback.
    void Render();
    // Queues a pass for this camera's rendering now in progress: call it from a begin-camera
    // callback (RenderPipeline). The pass must live until the rendering ends.
    void EnqueuePass(RenderPass* pass);
    const std::vector<RenderPass*>& QueuedPasses() const { return queued; }
    void ClearQueuedPasses() { queued.clear(); }

    // The enabled camera of lowest depth that renders to the screen; nullptr when none.
    static Camera* Main();
    // Every enabled camera, in the order they were enabled.
    static const std::vector<Camera*>& All();

    void CloneTo(SceneObject& target, const CloneMap& map) const override;

private:
    float fieldOfView = 60, nearClip = 0.3f, farClip = 1000;
    bool orthographic = false;
    float orthoSize = 5, aspect = 0;
    std::uint32_t cullingMask = 0xffffffffu;
    float depth = 0;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color background{0.19f, 0.3f, 0.47f, 1};
    bool allowHDR = true, postProcessing = false, stopNaN = false, requiresDepth = false,
         requiresColor = false;
    AntialiasingMode antialiasing = AntialiasingMode::None;
    AntialiasingQuality aaQuality = AntialiasingQuality::High;
    int historyResets = 0;
    Handle<RenderTexture> target;
    Rect rect{0, 0, 1, 1};
    Matrix4x4 projectionOverride{};
    bool hasOverride = false;
    std::vector<RenderPass*> queued;
    bool registered = false;
};

}  // namespace platform
