#pragma once
// The pass system. Every camera's rendering runs these stages in order:
//
//   begin-camera callbacks (RenderPipeline::AddBeginCamera) - passes are enqueued here
//   shadows (50)  opaque geometry (250)  skybox (350)  transparent geometry (450)
//   post-processing (550)  final copy to the target (1000)
//   end-camera callbacks
//
// An enqueued pass runs right before the first stage whose event order is at least its own
// (passes of equal order run in the order they were enqueued): a pass at 250 runs before the
// opaques, one at 300 after them, one at 550 before post-processing, one at 1000 or later after
// the final copy. A pass records its work into the RenderGraph it is given; each raster or
// compute pass added there runs at once, in order, before Record returns.
//
// The camera draws into an intermediate colour texture (floating point with HDR) and a depth
// texture at the render-scaled size; passes may read and replace them through FrameData.
// Transient textures made by the graph live until the camera's rendering ends.
//
//   class Tint : public RenderPass {
//       void Record(RenderGraph& graph, FrameData& frame) override {
//           graph.AddRasterPass("Tint", [&](RasterPassBuilder& pass) {
//               pass.SetColorAttachment(frame.ActiveColor());
//               pass.SetRenderFunc([this](CommandBuffer& cmd) { cmd.BlitToCurrent(nullptr, tint); });
//           });
//       }
//   };
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/CommandBuffer.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Shader.h"

namespace platform {

class Camera;
class ComputeBuffer;
class Material;

namespace RenderEvent {
inline constexpr int BeforeRendering = 0, BeforeRenderingShadows = 50, AfterRenderingShadows = 100,
                     BeforeRenderingPrePasses = 150, AfterRenderingPrePasses = 200,
                     BeforeRenderingOpaques = 250, AfterRenderingOpaques = 300, BeforeRenderingSkybox = 350,
                     AfterRenderingSkybox = 400, BeforeRenderingTransparents = 450,
                     AfterRenderingTransparents = 500, BeforeRenderingPostProcessing = 550,
                     AfterRenderingPostProcessing = 600, AfterRendering = 1000;
}

// A texture of the graph: transient, imported or the camera's. Invalid when empty.
struct TextureHandle {
    RenderTexture* texture = nullptr;
    bool IsValid() const { return texture != nullptr; }
    operator RenderTexture*() const { return texture; }
};
struct BufferHandle {
    ComputeBuffer* buffer = nullptr;
    bool IsValid() const { return buffer != nullptr; }
    operator ComputeBuffer*() const { return buffer; }
};
struct RendererListHandle {
    int index = -1;
    bool IsValid() const { return index >= 0; }
};

struct TextureDesc {
    int width = 1, height = 1;
    TextureFormat format = TextureFormat::RGBA8;
    int depthBits = 0;
    int msaaSamples = 1;
    bool sRGB = false;
    bool enableRandomWrite = false;
    bool useMipMap = false;
    FilterMode filter = FilterMode::Bilinear;
    WrapMode wrap = WrapMode::Clamp;
    bool clear = false;  // cleared to clearColor (and depth 1) when made
    Color clearColor = Color::Clear();
    std::string name;
};

namespace QueueRange {
inline constexpr int OpaqueMin = 0, OpaqueMax = 2500, TransparentMin = 2501, TransparentMax = 5000;
}
enum class SortMode { Opaque, Transparent };

// The renderers a list draws: those the camera sees whose material's shader has a pass with
// that LightMode (or name), in the queue range, on the layers and rendering layers given.
struct RendererListDesc {
    std::string passTag;
    int queueMin = QueueRange::OpaqueMin, queueMax = QueueRange::OpaqueMax;
    std::uint32_t layerMask = 0xffffffffu;
    std::uint32_t renderingLayerMask = 0xffffffffu;
    SortMode sort = SortMode::Opaque;
};

// What a pass sees of the camera being rendered.
class FrameData {
public:
    Camera& camera;
    // The camera's colour and depth for the rest of the frame.
    TextureHandle ActiveColor() const { return color; }
    TextureHandle ActiveDepth() const { return depth; }
    void SetActiveColor(TextureHandle texture) {
        if (texture.IsValid()) color = texture;
    }
    // The description of the camera's intermediate target (size after render scale).
    TextureDesc CameraTargetDesc() const;
    // Whether the active colour is the screen itself (never, while the camera's stages run).
    bool IsBackBuffer() const { return backBuffer; }
    // The shadow maps rendered this frame (invalid when none).
    TextureHandle MainLightShadowMap() const { return mainShadow; }
    TextureHandle AdditionalLightsShadowMap() const { return extraShadow; }
    Matrix4x4 View() const { return view; }
    Matrix4x4 Projection() const { return projection; }

    // Set by the pipeline.
    explicit FrameData(Camera& c) : camera(c) {}
    TextureHandle color, depth, mainShadow, extraShadow;
    bool backBuffer = false;
    Matrix4x4 view{}, projection{};
};

enum class Access { Read, Write, ReadWrite };

class RasterPassBuilder {
public:
    void SetColorAttachment(TextureHandle texture, int index = 0, Access access = Access::Write);
    void SetDepthAttachment(TextureHandle texture, Access access = Access::Write);
    // Declares a texture or buffer the pass reads (for clarity; everything is at hand).
    void UseTexture(TextureHandle texture, Access access = Access::Read) {}
    void UseBuffer(BufferHandle buffer, Access access = Access::Read) {}
    void UseRendererList(RendererListHandle list) {}
    void AllowPassCulling(bool allow) {}
    // After the pass runs, the texture becomes a global shader texture of that name.
    void SetGlobalTextureAfterPass(TextureHandle texture, std::string_view name);
    // The pass body; its commands draw into the attachments.
    void SetRenderFunc(std::function<void(CommandBuffer&)> body) { func = std::move(body); }

    // Read by the graph.
    TextureHandle colors[4];
    int colorCount = 0;
    TextureHandle depth;
    std::vector<std::pair<TextureHandle, int>> globalsAfter;
    std::function<void(CommandBuffer&)> func;
};

class ComputePassBuilder {
public:
    void UseTexture(TextureHandle texture, Access access = Access::Read) {}
    void UseBuffer(BufferHandle buffer, Access access = Access::Read) {}
    void AllowPassCulling(bool allow) {}
    void SetRenderFunc(std::function<void(CommandBuffer&)> body) { func = std::move(body); }
    std::function<void(CommandBuffer&)> func;
};

class RenderGraph {
public:
    virtual ~RenderGraph() = default;
    // A transient texture for this camera's rendering.
    virtual TextureHandle CreateTexture(const TextureDesc& desc) = 0;
    virtual TextureHandle ImportTexture(RenderTexture* texture) = 0;
    virtual BufferHandle ImportBuffer(ComputeBuffer* buffer) = 0;
    virtual RendererListHandle CreateRendererList(const RendererListDesc& desc) = 0;
    // Runs setup, then the pass body against the attachments it set.
    virtual void AddRasterPass(std::string_view name,
                               const std::function<void(RasterPassBuilder&)>& setup) = 0;
    virtual void AddComputePass(std::string_view name,
                                const std::function<void(ComputePassBuilder&)>& setup) = 0;
    // A raster pass that copies source into destination through a material's pass.
    void AddBlitPass(std::string_view name, TextureHandle source, TextureHandle destination,
                     const Material* material, int pass);
};

// A pass a game system owns and enqueues on a camera from a begin-camera callback.
class RenderPass {
public:
    virtual ~RenderPass() = default;
    int eventOrder = RenderEvent::BeforeRenderingOpaques;
    // Accepted for clarity: the camera always renders through an intermediate colour texture.
    bool requiresIntermediateTexture = false;
    virtual void Record(RenderGraph& graph, FrameData& frame) = 0;
};

// Callbacks around every camera's rendering (main thread; also for Camera::Render).
class RenderPipeline {
public:
    using CameraCallback = std::function<void(Camera&)>;
    // Returns an id for removal.
    static int AddBeginCamera(CameraCallback callback);
    static int AddEndCamera(CameraCallback callback);
    static void Remove(int id);
    static int CallbackCount();

    // Told the name of each stage of a camera's rendering as it begins ("Shadows", "Opaques",
    // "Depth first", "Transparents", "Post-processing" and each post effect's pass, "Final", the
    // queued passes by their names) and "Camera done" at its end, for measuring where a frame's
    // time goes. An empty function stops it (the default).
    using StageWatch = std::function<void(std::string_view stage)>;
    static void WatchStages(StageWatch watch);
};

}  // namespace platform
