#pragma once
// Shared state of the camera pipeline's source files (Pipeline*.cpp). Not for other code.
#include <memory>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Pipeline.h"
#include "platform/render/RenderPass.h"
#include "platform/render/Renderer.h"

namespace platform::pipeline {

// Property ids of the values the pipeline publishes.
struct Ids {
    int objectToWorld, worldToObject, worldToView, viewToClip, worldToClip, clipToWorld, cameraPosition,
        screenSize, clipPlanes, time;
    int mainTex, mainTexSize, blitScaleBias, blitEncode;
    int mainLightDirection, mainLightColor, mainLightShadowParams, mainLightWorldToShadow,
        mainLightShadowBias, cascadeSplits, mainLightShadowmap, shadowmapTexel;
    int lightCount, shadowedLightCount, lightPosition, lightColor, lightAttenuation, lightSpotDirection;
    int extraShadowMatrices, extraShadowParams, extraShadowmap;
    int objectFlags;
    int ambientSky, ambientEquator, ambientGround;
    int reflectionCube, probePosition, probeBoxMin, probeBoxMax, probeParams;
    int cameraDepth, cameraColor, cameraOpaque;
    int postParams[8];
    int bloomTexture, dofTexture, fxaaLuma;
};
const Ids& Id();

inline constexpr int MaxObjectLights = 8;
inline constexpr int MaxShadowedSpots = 4;

struct LightInfo {
    Light* light = nullptr;
    Vector3 position{}, forward{};
    Color color{};  // linear, times intensity
    float range = 0;
    int shadowSlot = -1;
};

struct ObjectLighting {
    int lights[MaxObjectLights] = {};
    int lightCount = 0;
    bool mainLight = true;
    const ReflectionProbe* probe = nullptr;
};

struct VisibleRenderer {
    Renderer* renderer = nullptr;
    const Mesh* mesh = nullptr;
    Matrix4x4 matrix{};
    Bounds bounds{};
    float distance = 0;  // from the camera, metres
    ObjectLighting lighting;
};

struct CameraFrame {
    Camera* camera = nullptr;
    FrameData* data = nullptr;
    Vector3 position{};
    Matrix4x4 view{}, projection{};
    int width = 1, height = 1;  // the intermediate target, after render scale
    std::vector<VisibleRenderer> visible;
    std::vector<RendererListDesc> lists;
    std::vector<RenderTexture*> transients;
    std::vector<LightInfo> lights;  // additional lights
    int mainLight = -1;             // index into sceneLights, -1 none
    LightInfo main;
    bool hasMain = false;
};

struct PassContext {
    CameraFrame* frame = nullptr;
};

// One draw of the pipeline: a mesh's sub-mesh (or procedural vertices) with a material's pass.
struct DrawInput {
    const Mesh* mesh = nullptr;
    int subMesh = 0;
    MeshTopology topology = MeshTopology::Triangles;
    int vertexCount = 0;
    int instanceCount = 1;
    const Material* material = nullptr;
    const Shader* shader = nullptr;  // when no material (built-in passes)
    int pass = 0;
    Matrix4x4 matrix{};
    const PropertySheet* extra = nullptr;
    const PropertySheet* slot = nullptr;
    const PropertySheet* renderer = nullptr;
    const VisibleRenderer* object = nullptr;
    const CameraFrame* frame = nullptr;
    bool twoSided = false;
    bool shadowCaster = false;  // slope-scaled depth bias against self-shadowing
    bool depthFirst = false;    // the depth of an opaque surface drawn before its colour
};
void Submit(const DrawInput& input);
// Draws one material slot of a visible renderer with the given shader pass.
void SubmitRenderer(const VisibleRenderer& v, const Material* material, int subMesh, int slot, int pass,
                    const CameraFrame& frame);

// Values a camera publishes for its draws.
void SetViewGlobals(const Matrix4x4& view, const Matrix4x4& projection, Vector3 position, int width,
                    int height, float nearClip, float farClip);
// Full-screen copy of source through a shader pass into the current target.
void DrawFullscreen(const Texture* source, const Material* material, const Shader* shader, int pass,
                    Vector4 scaleBias, const PropertySheet* extra = nullptr);
// Draws a renderer list of the frame.
void DrawList(CameraFrame& frame, const RendererListDesc& desc);
// Sets the target to one colour texture (nullptr: screen) and a depth texture.
void SetTarget(RenderTexture* color, RenderTexture* depth, int mip = 0, int slice = 0);
RenderTexture* Transient(CameraFrame& frame, const TextureDesc& desc);
// Gives a transient back before the camera is done with the frame, so a later request of the
// same description reuses it; nothing may read or write it afterwards.
void ReleaseTransient(CameraFrame& frame, RenderTexture* texture);

// The six planes of a view-projection's clip volume, each facing in (n . p + w >= 0 inside).
struct Frustum {
    Vector4 planes[6];
    // False only when the box lies wholly outside one plane.
    bool Intersects(const Bounds& b) const {
        const Vector3 lo = b.Min(), hi = b.Max();
        for (const Vector4& p : planes) {
            const Vector3 corner{p.x >= 0 ? hi.x : lo.x, p.y >= 0 ? hi.y : lo.y, p.z >= 0 ? hi.z : lo.z};
            if (p.x * corner.x + p.y * corner.y + p.z * corner.z + p.w < 0) return false;
        }
        return true;
    }
};

inline Frustum FrustumOf(const Matrix4x4& vp) {
    const Vector4 r0 = vp.GetRow(0), r1 = vp.GetRow(1), r2 = vp.GetRow(2), r3 = vp.GetRow(3);
    return {{r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2}};
}

// Names the stage that begins now to the backend and to the stage watch.
void Mark(std::string_view stage);
// Names a finer part of a stage that begins now to the stage watch alone.
void Note(std::string_view part);
// Whether a stage watch is set.
bool Watching();

// Stages of the camera, in their own files.
void RenderShadows(CameraFrame& frame);
// Runs the post effects on frame.data->color; returns the finished (display-ready) image. Given
// screen (the camera's rectangle of the screen, the frame's size), FXAA, when it is the last
// pass, draws the finished image there itself, encoded as the copy to the screen would, and
// nullptr is returned.
RenderTexture* PostProcess(CameraFrame& frame, RenderTexture* color, RenderTexture* depth,
                           const RectInt* screen = nullptr);
const Shader* BuiltinShader(const char* path);
void InvokeCallbacks(Camera& camera, bool begin);
void ReleaseShadowResources();
std::unique_ptr<RenderGraph> MakeGraph(CameraFrame& frame);

}  // namespace platform::pipeline
