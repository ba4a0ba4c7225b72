#pragma once
// The OpenGL ES backend's internals, shared by its source files (Gles*.cpp). Only these files
// see GL types.
#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/render/Backend.h"
#include "platform/render/ComputeBuffer.h"
#include "platform/render/ComputeShader.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture.h"
#include "platform/render/gles/GlesBackend.h"

namespace platform::gles {

// The window's or the headless context.
class Context {
public:
    virtual ~Context() = default;
    virtual void MakeCurrent() = 0;
    virtual void Swap() = 0;
    // The drawable size in pixels.
    virtual void DrawableSize(int& width, int& height) = 0;
    virtual bool Headless() const = 0;
    // The swap waits for the display's refresh.
    virtual bool Synced() const { return false; }
};
std::unique_ptr<Context> MakeHeadlessContext();
std::unique_ptr<Context> MakeWindowContext(void* sdlWindow, bool vsync);

struct GlFormat {
    GLenum internal = GL_RGBA8, format = GL_RGBA, type = GL_UNSIGNED_BYTE;
};
GlFormat FormatOf(TextureFormat f, bool srgb, int depthBits = 24);

struct GlMesh final : NativeResource {
    GLuint vao = 0, vbo[4] = {}, ibo = 0;
    std::size_t vboRoom[4] = {}, iboRoom = 0;  // bytes of storage the buffers hold
    std::uint64_t layoutVersion = 0, indexVersion = 0, dataVersion = 0;
    int vertexCount = 0;
    GLenum indexType = GL_UNSIGNED_SHORT;
    std::vector<std::size_t> subMeshOffsets;  // bytes into the index buffer
    ~GlMesh() override;
};

struct GlTexture final : NativeResource {
    GLuint id = 0;
    GLenum target = GL_TEXTURE_2D;
    std::uint64_t uploaded = 0;
    ~GlTexture() override;
};

struct GlRenderTarget final : NativeResource {
    GLuint texture = 0;  // the colour (resolve) texture, or the depth texture
    GLenum target = GL_TEXTURE_2D;
    GLuint depthBuffer = 0;  // a colour target's own depth renderbuffer
    GLuint msaaColor = 0, msaaDepth = 0, msaaFbo = 0, resolveFbo = 0;
    bool resolvePending = false;  // drawn into since the last resolve
    bool mipsPending = false;     // drawn into since the last mip rebuild
    ~GlRenderTarget() override;
};

struct GlBuffer final : NativeResource {
    GLuint id = 0;
    ~GlBuffer() override;
};

struct Uniform {
    int id = -1;
    GLint location = -1;
    GLenum type = 0;
    GLint size = 1;
    GLint unit = -1;  // texture unit of a sampler, image unit of an image
};
struct BufferBlock {
    int id = -1;
    GLint binding = 0;
};

struct Program {
    GLuint id = 0;
    std::vector<Uniform> uniforms;
    std::vector<BufferBlock> blocks;
    bool fullscreen = false;  // the pass has the generated full-screen vertex stage
};

struct GlProgramSet final : NativeResource {
    // (pass or kernel, keyword bits) -> program; a failed compile keeps an id of 0.
    std::map<std::pair<int, std::uint32_t>, Program> programs;
    int supported = -1;
    ~GlProgramSet() override;
};

class Device final : public Backend {
public:
    Device(std::unique_ptr<Context> context, int width, int height);
    ~Device() override;

    const char* Name() const override { return "gles"; }
    bool VerticalSync() const override { return context->Synced(); }
    GraphicsCaps Caps() const override { return caps; }
    bool CanRenderTo(TextureFormat format) const override;
    bool CanRandomWrite(TextureFormat format) const override;
    bool Compile(const Shader& shader) override;
    bool Compile(const ComputeShader& shader) override;
    int ScreenWidth() const override { return screenWidth; }
    int ScreenHeight() const override { return screenHeight; }
    void BeginFrame() override;
    void SetTarget(const TargetSet& target) override;
    void SetViewport(RectInt pixels) override;
    void SetScissor(std::optional<RectInt> pixels) override;
    void Clear(bool color, bool depth, Color value, float depthValue) override;
    void Draw(const DrawCall& call) override;
    void Marker(std::string_view name) override;
    void Dispatch(const ComputeShader& shader, int kernel, int x, int y, int z,
                  const PropertyChain& values) override;
    bool CreateRenderTexture(RenderTexture& texture) override;
    void GenerateMips(RenderTexture& texture) override;
    void Copy(const Texture& source, Texture& destination) override;
    void CopyRect(const RenderTexture& source, RectInt from, RenderTexture& destination, int x, int y) override;
    std::vector<std::uint8_t> ReadPixels(RenderTexture* source, RectInt rect, TextureFormat format) override;
    void Upload(const Mesh& mesh) override;
    void Upload(const PixelTexture& texture) override;
    void WriteBuffer(ComputeBuffer& buffer, std::size_t offset, std::span<const std::uint8_t> bytes) override;
    std::vector<std::uint8_t> ReadBuffer(const ComputeBuffer& buffer) override;
    void DrawOverlay(const OverlayBatch& batch) override;
    void Present() override;
    Image ReadScreen() override;
    void Shutdown() override;

    // ---- Shared by the backend's files
    GlMesh* MeshOf(const Mesh& mesh);
    // Binds a texture for sampling (uploading, resolving or rebuilding mips first); returns
    // its GL name and target, or the default of that sampler type when the texture is unfit.
    void BindTexture(GLint unit, const Texture* texture, GLenum samplerType, int fallback);
    GlRenderTarget* TargetOf(RenderTexture& texture);
    void Resolve(RenderTexture& texture);
    const Program* ProgramFor(const Shader& shader, int pass, std::uint32_t variant);
    const Program* ProgramFor(const ComputeShader& shader, int kernel, std::uint32_t variant);
    void ApplyUniforms(const Program& program, const PropertyChain& values);
    void ApplyState(const ResolvedState& state, bool fullscreen);
    GLuint FramebufferFor(const TargetSet& target);
    void ForgetFramebuffers(GLuint texture);

private:
    void MakeScreen(int width, int height);
    void MakeDefaults();
    // Counts a draw (its vertices in threes) towards the batch the device holds.
    void Binned(long primitives);
    GLuint SamplerFor(const Texture& texture, bool compare);
    GLuint Sampler(FilterMode filter, bool mips, WrapMode u, WrapMode v, WrapMode w, float bias, int aniso,
                   bool compare);
    // How the black default cube is sampled: as a cubemap the game makes (bilinear, clamped).
    GLuint DefaultCubeSampler() {
        return Sampler(FilterMode::Bilinear, true, WrapMode::Clamp, WrapMode::Clamp, WrapMode::Clamp, 0, 1,
                       false);
    }
    // How the default 2D textures are sampled: as a picture loaded from a file (bilinear, a chain
    // of levels, repeated).
    GLuint DefaultSampler() {
        return Sampler(FilterMode::Bilinear, true, WrapMode::Repeat, WrapMode::Repeat, WrapMode::Repeat, 0, 1,
                       false);
    }
    static constexpr int DefaultCubeSize = 32;  // the size of the reflection cubes the game bakes
    Program Link(const std::vector<std::pair<GLenum, std::string>>& stages, const std::string& what);

    std::unique_ptr<Context> context;
    GraphicsCaps caps;
    bool floatLinear = false, anisotropic = false;
    // A software rasteriser bins every triangle of a batch, with its interpolants, in system
    // memory until the batch is drawn: its draws are handed over in batches of a bounded size.
    bool binsInMemory = false;
    long binned = 0;  // primitives drawn since the device last took the batch
    // A mesh's vertex streams and indices as the device takes them, kept for the next upload.
    std::vector<std::uint8_t> encoded;
    int screenWidth, screenHeight;
    GLuint screenFbo = 0, screenColor = 0;
    GLuint emptyVao = 0;
    GLuint overlayVao = 0, overlayVbo = 0, overlayIbo = 0;
    GLuint defaults2D[5] = {}, defaultCube = 0, default3D = 0, defaultArray = 0, defaultShadow = 0;
    std::map<std::tuple<int, int, int, int, float, int, bool>, GLuint> samplers;
    // Framebuffers by their attachments (colour names and levels, depth name).
    std::map<std::vector<GLuint>, GLuint> framebuffers;
    TargetSet current;
    GLuint currentFbo = 0;
    std::optional<RectInt> scissor;  // the draws' rectangle, when they have one
    std::vector<RenderTexture*> drawnTargets;  // marked pending after draws
    // The state last applied, to skip repeated calls.
    ResolvedState state;
    bool stateKnown = false;
};

}  // namespace platform::gles
