// The washstand mirror.
//   install    - the glass, its material and the reflection camera
//   visibility - in front, in view, not covered
//   reflection - the size level, the reuse of the last image, the mirrored eye and its frustum
#include "rendering/MirrorFinish.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/math/Matrix4x4.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "rendering/RenderingNames.h"

namespace devezer {

using platform::Vector3;

namespace {

constexpr int rimVertices = 96;
constexpr float rimStepRad = 0.06544985f;  // a full turn over the rim vertices

constexpr float frontMarginM = 0.015f;  // the eye must be this far in front of the glass
constexpr float probeFraction = 0.92f;  // of the radius: the off-centre points tried for cover
constexpr float nearestDepthM = 0.05f;
constexpr float nearBeyondGlassM = 0.003f;  // the reflection's near plane, just past the glass
constexpr float farBeyondGlassM = 39;
constexpr float stillSqrM = 1e-6f;  // the eye has not moved
constexpr int baseSize = 128;       // pixels at level 0
constexpr float level2Pixels = 265, level1Pixels = 135;
constexpr float refreshSmall = 0.067f, refreshLarge = 0.033f;  // s
constexpr float depthBefore = 5;                               // the reflection renders this much earlier

// The six planes of a view-to-clip times world-to-view matrix, normals pointing inward.
void FrustumPlanes(const platform::Matrix4x4& clip, std::array<platform::Plane, 6>& out) {
    const platform::Vector4 w = clip.GetRow(3);
    const platform::Vector4 rows[3] = {clip.GetRow(0), clip.GetRow(1), clip.GetRow(2)};
    for (int i = 0; i < 6; ++i) {
        const platform::Vector4 r = rows[i / 2];
        const platform::Vector4 p = i % 2 == 0
                                        ? platform::Vector4{w.x + r.x, w.y + r.y, w.z + r.z, w.w + r.w}
                                        : platform::Vector4{w.x - r.x, w.y - r.y, w.z - r.z, w.w - r.w};
        const Vector3 n{p.x, p.y, p.z};
        const float length = n.Magnitude();
        out[static_cast<std::size_t>(i)].normal = length > 0 ? n / length : n;
        out[static_cast<std::size_t>(i)].distance = length > 0 ? p.w / length : p.w;
    }
}

}  // namespace

MirrorFinish::MirrorFinish() = default;
MirrorFinish::~MirrorFinish() = default;

platform::Camera* MirrorFinish::Reflection() const { return reflected.Get(); }
platform::MeshRenderer* MirrorFinish::Glass() const { return glass.Get(); }

// ---- Install ---------------------------------------------------------------------------------

std::unique_ptr<platform::Mesh> MirrorFinish::MakeDisc(float r) {
    std::vector<Vector3> positions(rimVertices + 1);
    std::vector<platform::Vector2> uvs(rimVertices + 1);
    positions[0] = {};
    uvs[0] = {0.5f, 0.5f};
    for (int i = 0; i < rimVertices; ++i) {
        const float a = static_cast<float>(i) * rimStepRad, c = std::cos(a), s = std::sin(a);
        positions[static_cast<std::size_t>(i) + 1] = {r * c, r * s, 0};
        uvs[static_cast<std::size_t>(i) + 1] = {0.5f + c * 0.5f, 0.5f + s * 0.5f};
    }
    // Counter-clockwise in x-y, so the front is the +z side.
    std::vector<int> triangles;
    triangles.reserve(rimVertices * 3);
    for (int i = 0; i < rimVertices; ++i)
        triangles.insert(triangles.end(), {0, i + 1, i + 1 < rimVertices ? i + 2 : 1});
    auto mesh = std::make_unique<platform::Mesh>("Round glass");
    mesh->SetVertices(positions);
    mesh->SetUVs(0, uvs);
    mesh->SetTriangles(triangles);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    mesh->UploadMeshData(true);
    return mesh;
}

MirrorFinish* MirrorFinish::Install(platform::Camera* camera) {
    if (!camera || camera->Owner().GetComponent<MirrorFinish>()) return nullptr;
    platform::Shader* shader = platform::Shader::Find(names::glassShader);
    if (!shader || !shader->IsSupported()) return nullptr;
    platform::Scene& scene = camera->GetScene();
    MirrorFinish* self = camera->Owner().AddComponent<MirrorFinish>();
    self->view = camera;
    if (platform::SceneObject* fixtures = scene.Find(names::mirrorFixtures))
        self->frame = fixtures->GetComponent<platform::Collider>();

    self->disc = MakeDisc(Radius);
    self->silver = std::make_unique<platform::Material>(shader, "Silvered glass");
    platform::SceneObject* pane = scene.CreateObject(names::lookingGlass);
    pane->SetLayer(GlassLayer);
    pane->GetTransform().SetPosition(Center);
    pane->AddComponent<platform::MeshFilter>()->SetMesh(self->disc.get());
    auto* r = pane->AddComponent<platform::MeshRenderer>();
    r->SetSharedMaterial(self->silver.get());
    r->SetShadowCasting(platform::ShadowCastingMode::Off);
    r->SetReceiveShadows(false);
    r->SetLightProbeUsage(platform::ProbeUsage::Off);
    r->SetReflectionProbeUsage(platform::ProbeUsage::Off);
    r->SetMotionVectors(platform::MotionVectorMode::ForceNoMotion);
    r->SetEnabled(false);
    self->glass = r;

    // The reflection renders before the player camera, into a texture the glass then shows. It
    // keeps its shadows: the sun's light reaches the rooms through the windows only by way of
    // the shadow maps, and without them the reflected walls would stand in full sun.
    auto* c = scene.CreateObject(names::washstandReflection)->AddComponent<platform::Camera>();
    c->SetEnabled(false);
    c->SetDepth(camera->Depth() - depthBefore);
    c->SetClearFlags(platform::CameraClearFlags::SolidColor);
    c->SetBackgroundColor(camera->BackgroundColor());
    c->SetRenderPostProcessing(false);
    c->SetRequiresDepthTexture(false);
    c->SetRequiresColorTexture(true);
    c->SetAntialiasing(platform::AntialiasingMode::None);
    self->reflected = c;
    return self;
}

// ---- Visibility ------------------------------------------------------------------------------

bool MirrorFinish::Visible(Vector3 eye) const {
    const platform::Camera* camera = view.Get();
    if (!camera || !camera->IsActiveAndEnabled() || eye.z <= Center.z + frontMarginM ||
        (camera->CullingMask() & GlassMask) == 0)
        return false;
    FrustumPlanes(camera->ProjectionMatrix() * camera->WorldToCameraMatrix(), planes);
    for (const platform::Plane& p : planes)
        if (p.GetDistanceToPoint(Center) < -Radius) return false;
    // Covered only when every probe point is: the centre, then across and up the glass.
    const float off = Radius * probeFraction;
    const Vector3 probes[] = {Center, Center + Vector3{off, 0, 0}, Center - Vector3{off, 0, 0},
                              Center + Vector3{0, off, 0}, Center - Vector3{0, off, 0}};
    const platform::Scene& scene = camera->GetScene();
    for (const Vector3& point : probes) {
        platform::RaycastHit hit;
        if (!platform::Physics::Linecast(scene, eye, point, hit)) return true;
        if (frame && hit.collider == frame.Get()) return true;
    }
    return false;
}

// ---- Reflection ------------------------------------------------------------------------------

void MirrorFinish::Hide() {
    if (platform::MeshRenderer* r = glass.Get()) r->SetEnabled(false);
    if (platform::Camera* c = reflected.Get()) c->SetEnabled(false);
}

platform::RenderTexture* MirrorFinish::Target(int sizeLevel) {
    std::unique_ptr<platform::RenderTexture>& slot = levels[static_cast<std::size_t>(sizeLevel)];
    if (slot) return slot.get();
    const int size = baseSize << sizeLevel;
    const bool packed = platform::Graphics::SupportsRenderTextureFormat(platform::TextureFormat::RG11B10F);
    // Colour only: the reflection is drawn with a depth buffer of its own and copied here.
    slot = std::make_unique<platform::RenderTexture>(
        size, size, 0, packed ? platform::TextureFormat::RG11B10F : platform::TextureFormat::RGBA8);
    slot->SetName("Washstand " + std::to_string(size));
    slot->SetWrapMode(platform::WrapMode::Clamp);
    slot->SetFilterMode(platform::FilterMode::Bilinear);
    return slot.get();
}

void MirrorFinish::LateUpdate() {
    platform::Camera* camera = view.Get();
    platform::Camera* mirror = reflected.Get();
    platform::MeshRenderer* pane = glass.Get();
    if (!camera || !mirror || !pane) return;
    const Vector3 eye = camera->GetTransform().Position();
    if (!Visible(eye)) {
        Hide();
        return;
    }

    // The glass's height on screen picks the texture size.
    const float depth = std::max(Vector3::Dot(Center - eye, camera->GetTransform().Forward()), nearestDepthM);
    const float pixels = static_cast<float>(camera->PixelHeight()) * Radius *
                         std::fabs(camera->ProjectionMatrix()(1, 1)) / depth;
    level = pixels > level2Pixels ? 2 : (pixels > level1Pixels ? 1 : 0);
    const float refresh = level == 0 ? refreshSmall : refreshLarge;
    const std::uint32_t mask = (camera->CullingMask() | portraitMask) & ~GlassMask;
    platform::RenderTexture* target = Target(level);

    const float now = platform::Time::UnscaledTime();
    // Asked to draw in a frame that was never shown (no frame has been shown since), the camera
    // holds no image yet: it draws again rather than leave the glass black or stale.
    if (rendered && drawnAt == platform::Graphics::FrameCount()) rendered = false;
    if (level != 2 && rendered && mirror->TargetTexture() == target && mask == lastMask && pane->Enabled() &&
        (eye - previousEye).SqrMagnitude() < stillSqrM && now - lastUpdate < refresh) {
        mirror->SetEnabled(false);
        return;
    }

    previousEye = eye;
    lastUpdate = now;
    lastMask = mask;
    if (mirror->TargetTexture() != target) {
        mirror->SetTargetTexture(target);
        silver->SetTexture(names::reflectionProperty, target);
    }
    // The eye mirrored in the glass's plane, looking out of the glass along +z; the frustum's
    // near rectangle is the glass's square seen from there.
    const float dz = eye.z - Center.z;
    platform::Transform& t = mirror->GetTransform();
    t.SetPositionAndRotation({eye.x, eye.y, Center.z - dz}, platform::Quaternion::Identity());
    mirror->SetCullingMask(mask);
    const float nearZ = dz + nearBeyondGlassM, farZ = dz + farBeyondGlassM, k = nearZ / dz;
    mirror->SetNearClipPlane(nearZ);
    mirror->SetFarClipPlane(farZ);
    mirror->SetProjectionMatrix(platform::Matrix4x4::Frustum(
        k * (Center.x - eye.x - Radius), k * (Center.x - eye.x + Radius), k * (Center.y - eye.y - Radius),
        k * (Center.y - eye.y + Radius), nearZ, farZ));
    pane->SetEnabled(true);
    mirror->SetEnabled(true);
    rendered = true;
    drawnAt = platform::Graphics::FrameCount();
}

void MirrorFinish::OnDisable() { Hide(); }

void MirrorFinish::OnDestroy() {
    platform::Scene& scene = GetScene();
    if (platform::Camera* c = reflected.Get()) {
        c->SetTargetTexture(nullptr);
        scene.Destroy(&c->Owner());
    }
    if (platform::MeshRenderer* r = glass.Get()) scene.Destroy(&r->Owner());
    reflected.Reset();
    glass.Reset();
    for (auto& t : levels)
        if (t) {
            t->Release();
            t.reset();
        }
    silver.reset();
    disc.reset();
}

}  // namespace devezer
