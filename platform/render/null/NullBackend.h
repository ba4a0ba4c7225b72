#pragma once
// The CPU-only backend for unit tests: it keeps render-texture pixels and buffer contents in
// system memory, clears and copies them, and records every draw and dispatch so tests can tell
// what was drawn, with which pass and in which order. It rasterises nothing.
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Backend.h"
#include "platform/render/Properties.h"

namespace platform {

struct NullEvent {
    std::string kind;    // "marker", "clear", "draw", "dispatch", "target", "overlay", "present"
    std::string what;    // mesh, shader or texture name
    std::string pass;    // shader pass name (draws) or kernel (dispatches)
    std::string target;  // the target texture's name, "screen" for the screen
    PropertySheet params;  // dispatches: the compute shader's own values at that moment
    std::uint32_t variant = 0;  // draws: the shader's keyword bits (Shader::VariantKey)
};

class NullBackend final : public Backend {
public:
    explicit NullBackend(int width = 64, int height = 64);
    ~NullBackend() override;

    const char* Name() const override { return "null"; }
    GraphicsCaps Caps() const override;
    bool Compile(const Shader& shader) override { return true; }
    bool Compile(const ComputeShader& shader) override { return true; }
    int ScreenWidth() const override { return width; }
    int ScreenHeight() const override { return height; }
    void SetTarget(const TargetSet& target) override;
    void SetViewport(RectInt pixels) override {}
    void SetScissor(std::optional<RectInt> pixels) override {}
    void Clear(bool color, bool depth, Color value, float depthValue) override;
    void Draw(const DrawCall& call) override;
    void Marker(std::string_view name) override;
    void Dispatch(const ComputeShader& shader, int kernel, int x, int y, int z,
                  const PropertyChain& values) override;
    bool CreateRenderTexture(RenderTexture& texture) override;
    void GenerateMips(RenderTexture& texture) override {}
    void Copy(const Texture& source, Texture& destination) override;
    void CopyRect(const RenderTexture& source, RectInt from, RenderTexture& destination, int x, int y) override;
    std::vector<std::uint8_t> ReadPixels(RenderTexture* source, RectInt rect, TextureFormat format) override;
    void Upload(const Mesh& mesh) override {}
    void Upload(const PixelTexture& texture) override {}
    void WriteBuffer(ComputeBuffer& buffer, std::size_t offset, std::span<const std::uint8_t> bytes) override;
    std::vector<std::uint8_t> ReadBuffer(const ComputeBuffer& buffer) override;
    void DrawOverlay(const OverlayBatch& batch) override;
    void Present() override;
    Image ReadScreen() override;

    const std::vector<NullEvent>& Events() const { return events; }
    void ClearEvents() { events.clear(); }
    // The running backend when it is a null one, else nullptr.
    static NullBackend* Running();

private:
    std::vector<std::uint8_t>* PixelsOf(RenderTexture* texture);
    std::string TargetName() const;
    int width, height;
    std::vector<std::uint8_t> screen;  // RGBA8, bottom row first
    Image lastFrame;
    TargetSet target;
    std::vector<NullEvent> events;
};

}  // namespace platform
