#pragma once
// The interface between the renderer and a device: what the pipeline asks a backend to do.
// Game code never calls it; tests may, to inspect the null backend. No device types appear here.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/io/Device.h"
#include "platform/io/Png.h"
#include "platform/math/Color.h"
#include "platform/math/Geometry.h"
#include "platform/render/Mesh.h"
#include "platform/render/Overlay.h"
#include "platform/render/Properties.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

namespace platform {

class ComputeBuffer;
class ComputeShader;
class PixelTexture;
class RenderTexture;
class Texture;

// Where draws go: up to four colour textures and a depth texture, or the screen.
struct TargetSet {
    RenderTexture* colors[4] = {};
    int colorCount = 0;
    RenderTexture* depth = nullptr;
    int mip = 0, slice = 0;
    bool screen = true;
};

// One draw, resolved by the pipeline.
struct DrawCall {
    const Mesh* mesh = nullptr;  // nullptr: procedural vertices
    int subMesh = 0;
    MeshTopology topology = MeshTopology::Triangles;  // procedural only
    int vertexCount = 0;                              // procedural only
    int instanceCount = 1;
    const Shader* shader = nullptr;
    int pass = 0;
    std::uint32_t variant = 0;  // keyword bits (Shader::VariantKey)
    ResolvedState state;
    PropertyChain properties;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* Name() const = 0;
    // The frames are paced by the display's vertical sync.
    virtual bool VerticalSync() const { return false; }
    virtual GraphicsCaps Caps() const = 0;
    // Unique per started backend, so device parts of an earlier one are never taken for its own.
    std::uint64_t generation = 0;

    // Whether the device can render into (or, for compute, read and write) textures of a format.
    virtual bool CanRenderTo(TextureFormat format) const { return true; }
    virtual bool CanRandomWrite(TextureFormat format) const { return true; }

    virtual bool Compile(const Shader& shader) = 0;
    virtual bool Compile(const ComputeShader& shader) = 0;

    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    // Starts a frame (the window may have been resized).
    virtual void BeginFrame() {}
    virtual void SetTarget(const TargetSet& target) = 0;
    virtual void SetViewport(RectInt pixels) = 0;
    // Keeps the draws that follow inside a rectangle of the target, in pixels (none: the whole
    // target). Clears and copies are never limited by it; setting a target lifts it.
    virtual void SetScissor(std::optional<RectInt> pixels) = 0;
    // color is linear.
    virtual void Clear(bool color, bool depth, Color value, float depthValue) = 0;
    virtual void Draw(const DrawCall& call) = 0;
    // Names the work that follows (a stage or a pass), for debugging tools and tests.
    virtual void Marker(std::string_view name) {}
    virtual void Dispatch(const ComputeShader& shader, int kernel, int x, int y, int z,
                          const PropertyChain& values) = 0;

    // Makes the device storage of a render texture; false when it cannot.
    virtual bool CreateRenderTexture(RenderTexture& texture) = 0;
    virtual void GenerateMips(RenderTexture& texture) = 0;
    virtual void Copy(const Texture& source, Texture& destination) = 0;
    // Copies a rectangle of one render texture into another of its format, the rectangle's
    // lower left corner landing at (x, y) there.
    virtual void CopyRect(const RenderTexture& source, RectInt from, RenderTexture& destination, int x,
                          int y) = 0;
    // Pixels of a render texture (nullptr: the screen) in format, rows bottom first.
    virtual std::vector<std::uint8_t> ReadPixels(RenderTexture* source, RectInt rect,
                                                 TextureFormat format) = 0;
    // Sends a mesh or texture to the device now.
    virtual void Upload(const Mesh& mesh) = 0;
    virtual void Upload(const PixelTexture& texture) = 0;
    virtual void WriteBuffer(ComputeBuffer& buffer, std::size_t offset,
                             std::span<const std::uint8_t> bytes) = 0;
    virtual std::vector<std::uint8_t> ReadBuffer(const ComputeBuffer& buffer) = 0;

    virtual void DrawOverlay(const OverlayBatch& batch) = 0;
    virtual void Present() = 0;
    // The finished frame, RGBA top row first.
    virtual Image ReadScreen() = 0;
    // Called before the backend is destroyed, after every device part was released.
    virtual void Shutdown() {}
};

}  // namespace platform
