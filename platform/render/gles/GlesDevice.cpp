// The OpenGL ES device: capabilities, the screen, targets, state and draws.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/io/Device.h"
#include "platform/render/gles/GlesDevice.h"

namespace platform::gles {

// Opens the GL device and runs a frame on it. The constructor reads the capabilities, sets the
// fixed GL state and makes the default textures and an off-screen colour buffer that stands for
// the screen. In a frame, BeginFrame follows the window's size, SetTarget binds a framebuffer,
// Draw applies program, state and mesh, and Present copies the off-screen buffer to the window.
// currentFbo and scissor mirror what GL has bound, so code that binds something else for a moment
// can put it back. The state cache holds only while GL's masks and tests change through
// ApplyState, or stateKnown is cleared.
Device* running = nullptr;

namespace {

int Int(GLenum name) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

// Disabled has no GL function and would come out as GL_ALWAYS here; ApplyState tests for it first
// and turns the depth test off instead.
GLenum Compare(CompareFunction f) {
    switch (f) {
        case CompareFunction::Never:
            return GL_NEVER;
        case CompareFunction::Less:
            return GL_LESS;
        case CompareFunction::Equal:
            return GL_EQUAL;
        case CompareFunction::LEqual:
            return GL_LEQUAL;
        case CompareFunction::Greater:
            return GL_GREATER;
        case CompareFunction::NotEqual:
            return GL_NOTEQUAL;
        case CompareFunction::GEqual:
            return GL_GEQUAL;
        default:
            return GL_ALWAYS;
    }
}

GLenum Factor(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero:
            return GL_ZERO;
        case BlendFactor::One:
            return GL_ONE;
        case BlendFactor::DstColor:
            return GL_DST_COLOR;
        case BlendFactor::SrcColor:
            return GL_SRC_COLOR;
        case BlendFactor::OneMinusDstColor:
            return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::SrcAlpha:
            return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::DstAlpha:
            return GL_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
        case BlendFactor::SrcAlphaSaturate:
            return GL_SRC_ALPHA_SATURATE;
        case BlendFactor::OneMinusSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
    }
    return GL_ONE;
}

// Triangles and whatever has no case of its own are drawn as GL_TRIANGLES.
GLenum Topology(MeshTopology t) {
    switch (t) {
        case MeshTopology::Lines:
            return GL_LINES;
        case MeshTopology::LineStrip:
            return GL_LINE_STRIP;
        case MeshTopology::Points:
            return GL_POINTS;
        default:
            return GL_TRIANGLES;
    }
}

}  // namespace

// The order matters: the GL queries need a live context, and MakeDefaults uploads tightly packed
// texels, so it comes after the pixel alignment is set.
Device::Device(std::unique_ptr<Context> ctx, int width, int height) : context(std::move(ctx)) {
    running = this;
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    caps.api = GraphicsApi::OpenGLES3;
    caps.deviceName = renderer ? renderer : "OpenGL ES";
    caps.maxTextureSize = Int(GL_MAX_TEXTURE_SIZE);
    caps.max3DTextureSize = Int(GL_MAX_3D_TEXTURE_SIZE);
    caps.maxCubemapSize = Int(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    // A device offering 16 samples is reported as 4, one offering 2 as 2. CreateRenderTexture
    // clamps to this number again.
    caps.maxMsaa = std::min(4, Int(GL_MAX_SAMPLES));
    caps.supportsCompute = epoxy_gl_version() >= 31;
    caps.supports3DTextures = true;
    caps.supportsTextureArrays = true;
    const bool floatBuffers = epoxy_has_gl_extension("GL_EXT_color_buffer_float");
    // Half-float targets need either extension, while full-float ones need
    // GL_EXT_color_buffer_float, so a device may have the first without the second.
    caps.supportsRenderToRGBA16F = floatBuffers || epoxy_has_gl_extension("GL_EXT_color_buffer_half_float");
    caps.supportsRenderToRGBA32F = floatBuffers;
    caps.supportsRenderToRG32F = floatBuffers;
    caps.supportsRenderToRGBA8 = true;
    caps.reversedDepth = false;
    caps.linearColor = true;
    caps.shaderLevel = caps.supportsCompute ? 45 : 35;
    floatLinear = epoxy_has_gl_extension("GL_OES_texture_float_linear");
    anisotropic = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic");
    // Graphics memory: the vendor queries where there are any; a software rasteriser draws in
    // system memory.
    if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
        // The query answers in kB: 8388608 becomes 8192 MB.
        caps.memoryMB = Int(0x9047) / 1024;  // GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX, in kB
    } else if (caps.deviceName.find("llvmpipe") != std::string::npos ||
               caps.deviceName.find("softpipe") != std::string::npos) {
        caps.memoryMB = platform::Device::SystemMemoryMB();
    }
    binsInMemory = caps.deviceName.find("llvmpipe") != std::string::npos ||
                   caps.deviceName.find("softpipe") != std::string::npos;
    // GL takes counter-clockwise triangles as front faces by default. Meshes here wind clockwise,
    // and the culling in ApplyState depends on this setting.
    glFrontFace(GL_CW);
    // Rows are packed without padding. With GL's default alignment of 4, an R8 picture 3 texels
    // wide would be read as 4 bytes a row and come out sheared.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // What a vertex input reads when the mesh has no such channel.
    glVertexAttrib4f(1, 0, 0, -1, 0);
    // These constants belong to the context and not to a vertex array, so setting them once serves
    // each mesh. The numbers match Location() in the resource code: 1 normal, 2 tangent, 3 colour,
    // 4 to 11 texture coordinates.
    glVertexAttrib4f(2, 1, 0, 0, 1);
    glVertexAttrib4f(3, 1, 1, 1, 1);
    for (GLuint i = 4; i < 12; ++i) glVertexAttrib4f(i, 0, 0, 0, 0);
    glGenVertexArrays(1, &emptyVao);
    MakeDefaults();
    MakeScreen(width, height);
}

// The pointer is cleared only if it still names this device, so a device made in the meantime
// stays registered.
Device::~Device() {
    Shutdown();
    if (running == this) running = nullptr;
}

// Runs once: the context is dropped last, because the deletes need it, and a later call, such as
// the destructor's after an explicit Shutdown, returns at the first line. Names still 0, like the
// overlay's when no overlay was drawn, are ignored by glDelete.
void Device::Shutdown() {
    if (!context) return;
    for (auto& [key, fbo] : framebuffers) glDeleteFramebuffers(1, &fbo);
    framebuffers.clear();
    for (auto& [key, s] : samplers) glDeleteSamplers(1, &s);
    samplers.clear();
    glDeleteTextures(5, defaults2D);
    GLuint others[] = {defaultCube, default3D, defaultArray, defaultShadow};
    glDeleteTextures(4, others);
    glDeleteVertexArrays(1, &emptyVao);
    glDeleteVertexArrays(1, &overlayVao);
    glDeleteBuffers(1, &overlayVbo);
    glDeleteBuffers(1, &overlayIbo);
    glDeleteFramebuffers(1, &screenFbo);
    glDeleteRenderbuffers(1, &screenColor);
    context.reset();
}

// The default case takes in the 32-bit float formats and RG11B10F, which GL_EXT_color_buffer_float
// makes renderable together.
bool Device::CanRenderTo(TextureFormat f) const {
    switch (f) {
        case TextureFormat::R8:
        case TextureFormat::RG8:
        case TextureFormat::RGBA8:
        case TextureFormat::Depth:
            return true;
        case TextureFormat::R16F:
        case TextureFormat::RG16F:
        case TextureFormat::RGBA16F:
            return caps.supportsRenderToRGBA16F;
        default:
            return caps.supportsRenderToRGBA32F;
    }
}

bool Device::CanRandomWrite(TextureFormat f) const {
    // The image formats every OpenGL ES 3.1 device has.
    return caps.supportsCompute && (f == TextureFormat::RGBA8 || f == TextureFormat::RGBA16F ||
                                    f == TextureFormat::RGBA32F || f == TextureFormat::R32F);
}

void Device::MakeDefaults() {
    // White, black, grey, flat normal and red, as 2 x 2 textures of two levels; black cubes and
    // volumes; a shadow map that passes every comparison. White, black and red read the same
    // decoded from sRGB, so they are stored as colour maps are, and all of them are sampled as
    // a loaded picture is (DefaultSampler): a surface without its own map draws with the
    // device state it has with one, and a device that compiles its shading per state compiles
    // it once for both.
    const std::uint8_t colors[5][4] = {
        {255, 255, 255, 255}, {0, 0, 0, 255}, {128, 128, 128, 255}, {128, 128, 255, 255}, {255, 0, 0, 255}};
    glGenTextures(5, defaults2D);
    for (int i = 0; i < 5; ++i) {
        // Grey and the flat normal hold plain numbers, not colours. Decoded from sRGB, 128 would
        // read as about 0.22 instead of 0.50, and the normal would tilt.
        const bool srgb = i != 2 && i != 3;
        glBindTexture(GL_TEXTURE_2D, defaults2D[i]);
        glTexStorage2D(GL_TEXTURE_2D, 2, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, 2, 2);
        std::uint8_t texels[16];
        // Four texels of four bytes each: t % 4 picks the channel, so the colour repeats. The 1 x
        // 1 level below reads just the first four bytes.
        for (int t = 0; t < 16; ++t) texels[t] = colors[i][t % 4];
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        glTexSubImage2D(GL_TEXTURE_2D, 1, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    }
    const std::uint8_t black[4] = {0, 0, 0, 255};
    // The black cube is stored as the game's reflection cubes are (sRGB, a whole chain of
    // levels) and sampled as they are (DefaultCubeSampler): a surface out of every probe's reach
    // draws with the device state it has within one, and a device that compiles its shading per
    // state compiles it once for both.
    glGenTextures(1, &defaultCube);
    glBindTexture(GL_TEXTURE_CUBE_MAP, defaultCube);
    glTexStorage2D(GL_TEXTURE_CUBE_MAP, FullMipCount(DefaultCubeSize, DefaultCubeSize), GL_SRGB8_ALPHA8,
                   DefaultCubeSize, DefaultCubeSize);
    std::vector<std::uint8_t> level(static_cast<std::size_t>(DefaultCubeSize) * DefaultCubeSize * 4, 0);
    // The buffer starts as zeros, so setting each fourth byte gives opaque black.
    for (std::size_t i = 3; i < level.size(); i += 4) level[i] = 255;
    // Sizes run 32, 16, 8, 4, 2, 1, which is six levels. Each is read from the start of the same
    // 4096-byte buffer, which is large enough for the biggest level and has one colour throughout.
    for (int m = 0, size = DefaultCubeSize; size >= 1; ++m, size /= 2)
        for (int f = 0; f < 6; ++f)
            glTexSubImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, m, 0, 0, size, size, GL_RGBA,
                            GL_UNSIGNED_BYTE, level.data());
    glGenTextures(1, &default3D);
    glBindTexture(GL_TEXTURE_3D, default3D);
    glTexStorage3D(GL_TEXTURE_3D, 1, GL_RGBA8, 1, 1, 1);
    glTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, 0, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, black);
    glGenTextures(1, &defaultArray);
    glBindTexture(GL_TEXTURE_2D_ARRAY, defaultArray);
    glTexStorage3D(GL_TEXTURE_2D_ARRAY, 1, GL_RGBA8, 1, 1, 1);
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, 0, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, black);
    glGenTextures(1, &defaultShadow);
    glBindTexture(GL_TEXTURE_2D, defaultShadow);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH_COMPONENT24, 1, 1);
    const GLuint far = 0xffffffffu;
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &far);
}

// Called at start and again when the window changes size. The GL names are made once and kept, and
// only the storage is replaced, so screenFbo stays valid for whoever holds it. A size of 0 becomes
// 1, since an attachment without area would leave the framebuffer incomplete.
void Device::MakeScreen(int width, int height) {
    screenWidth = std::max(1, width);
    screenHeight = std::max(1, height);
    if (!screenFbo) glGenFramebuffers(1, &screenFbo);
    if (!screenColor) glGenRenderbuffers(1, &screenColor);
    glBindRenderbuffer(GL_RENDERBUFFER, screenColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, screenWidth, screenHeight);
    // Colour only: cameras draw into targets of their own and copy the finished image here,
    // and the interface drawn over it tests no depth.
    glBindFramebuffer(GL_FRAMEBUFFER, screenFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, screenColor);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error("The graphics device could not be started: no frame buffer of " +
                                 std::to_string(screenWidth) + " x " + std::to_string(screenHeight));
    currentFbo = screenFbo;
    platform::Device::SetScreen(screenWidth, screenHeight, platform::Device::Dpi());
}

// A headless context keeps the size it was made with. A window reporting 0 x 0 is passed over, so
// the last screen size stays until there is something to draw on again.
void Device::BeginFrame() {
    if (context->Headless()) return;
    int w = 0, h = 0;
    context->DrawableSize(w, h);
    if (w > 0 && h > 0 && (w != screenWidth || h != screenHeight)) MakeScreen(w, h);
}

void Device::Marker(std::string_view) {}

// Changing target drops the scissor, so a rectangle set for one target does not clip the next;
// callers set it again after this call. FramebufferFor may make render textures and framebuffers
// on the way, and leaves the old framebuffer bound when it does.
void Device::SetTarget(const TargetSet& target) {
    current = target;
    if (scissor) SetScissor(std::nullopt);
    const GLuint fbo = target.screen ? screenFbo : FramebufferFor(target);
    // The rasteriser starts a batch of its own for another framebuffer.
    if (fbo != currentFbo) binned = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    currentFbo = fbo;
    if (target.screen) return;
    // Remember what the draws change, so it is resolved and its mips rebuilt before use.
    for (int i = 0; i < target.colorCount; ++i)
        if (RenderTexture* t = target.colors[i])
            if (GlRenderTarget* n = TargetOf(*t)) n->resolvePending = n->mipsPending = true;
    if (target.depth)
        if (GlRenderTarget* n = TargetOf(*target.depth)) n->resolvePending = true;
}

// GL refuses a negative size and would keep the old viewport, so it is cut to zero.
void Device::SetViewport(RectInt r) { glViewport(r.x, r.y, std::max(0, r.width), std::max(0, r.height)); }

// The rectangle is remembered as well as applied, so Clear, Resolve and the copies can switch the
// test off and know whether to switch it on again.
void Device::SetScissor(std::optional<RectInt> pixels) {
    scissor = pixels;
    if (!scissor) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(scissor->x, scissor->y, std::max(0, scissor->width), std::max(0, scissor->height));
}

// glClear obeys the colour mask, the depth mask and the scissor. The masks are opened and the
// scissor is switched off first, so the whole target is cleared whatever the last draw left
// behind. Clearing depth clears stencil with it.
void Device::Clear(bool color, bool depth, Color value, float depthValue) {
    GLbitfield bits = 0;
    if (color) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(value.r, value.g, value.b, value.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        glDepthMask(GL_TRUE);
        glClearDepthf(depthValue);
        bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    glDisable(GL_SCISSOR_TEST);
    if (bits) glClear(bits);
    // GL keeps the rectangle while the test is off, so enabling it is enough.
    if (scissor) glEnable(GL_SCISSOR_TEST);
    // The masks were changed behind the cache's back. Without this, a following draw with zwrite
    // off could match the cached state and go on writing depth.
    stateKnown = false;
}

// Compares the wanted state with the one last applied and makes GL calls just for the groups that
// differ, or for the whole of it when the cache is not to be relied on. Full-screen passes are
// never culled, whatever their state asks for.
void Device::ApplyState(const ResolvedState& s, bool fullscreen) {
    ResolvedState want = s;
    if (fullscreen) want.cull = CullMode::Off;
    const bool all = !stateKnown;
    if (all || want.cull != state.cull) {
        if (want.cull == CullMode::Off) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(want.cull == CullMode::Front ? GL_FRONT : GL_BACK);
        }
    }
    if (all || want.ztest != state.ztest) {
        if (want.ztest == CompareFunction::Disabled) {
            glDisable(GL_DEPTH_TEST);
        } else {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(Compare(want.ztest));
        }
    }
    if (all || want.zwrite != state.zwrite) glDepthMask(want.zwrite ? GL_TRUE : GL_FALSE);
    // The factors are compared along with the switch: a change made while blending is off is
    // recorded in the cache, and turning blending on later differs in want.blend, so the factors
    // are sent then.
    if (all || want.blend != state.blend || want.src != state.src || want.dst != state.dst) {
        if (want.blend) {
            glEnable(GL_BLEND);
            glBlendFunc(Factor(want.src), Factor(want.dst));
        } else {
            glDisable(GL_BLEND);
        }
    }
    // Bits 0 to 3 are red, green, blue and alpha: a mask of 7 writes the colour and leaves alpha
    // as it was.
    if (all || want.colorMask != state.colorMask)
        glColorMask(want.colorMask & 1, (want.colorMask >> 1) & 1, (want.colorMask >> 2) & 1,
                    (want.colorMask >> 3) & 1);
    if (all || want.offsetFactor != state.offsetFactor || want.offsetUnits != state.offsetUnits) {
        if (want.offsetFactor != 0 || want.offsetUnits != 0) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(want.offsetFactor, want.offsetUnits);
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
    }
    state = want;
    stateKnown = true;
}

// A draw that lacks a shader, a linked program, a mesh copy or the submesh asked for is dropped
// without a word. Without a mesh, the vertices come from the shader alone, over an empty vertex
// array.
void Device::Draw(const DrawCall& call) {
    if (!call.shader) return;
    const Program* program = ProgramFor(*call.shader, call.pass, call.variant);
    if (!program || !program->id) return;
    glUseProgram(program->id);
    ApplyState(call.state, program->fullscreen);
    ApplyUniforms(*program, call.properties);
    if (!call.mesh) {
        glBindVertexArray(emptyVao);
        glDrawArraysInstanced(Topology(call.topology), 0, call.vertexCount, call.instanceCount);
        // Counts vertices in threes whatever the topology: 36 vertices in 10 instances add 120.
        Binned(static_cast<long>(call.vertexCount / 3) * std::max(1, call.instanceCount));
        return;
    }
    GlMesh* m = MeshOf(*call.mesh);
    // MeshOf gives null for a mesh whose pixels of data are neither readable nor on the device
    // yet.
    if (!m || call.subMesh >= static_cast<int>(m->subMeshOffsets.size())) return;
    const SubMeshDescriptor& sub = call.mesh->GetSubMesh(call.subMesh);
    // Bound after MeshOf, which leaves vertex array 0 bound.
    glBindVertexArray(m->vao);
    // With an index buffer bound, GL takes this pointer as a byte offset into it. The base vertex
    // is already added to the stored indices.
    const void* offset = reinterpret_cast<const void*>(m->subMeshOffsets[call.subMesh]);
    // Counts of 0 and 1 both take the plain call below and draw the mesh once.
    if (call.instanceCount > 1)
        glDrawElementsInstanced(Topology(sub.topology), sub.indexCount, m->indexType, offset,
                                call.instanceCount);
    else
        glDrawElements(Topology(sub.topology), sub.indexCount, m->indexType, offset);
    Binned(static_cast<long>(sub.indexCount / 3) * std::max(1, call.instanceCount));
}

void Device::Binned(long primitives) {
    // About fifty thousand triangles a batch: a frame's opaque pass holds some tens of MiB of
    // them otherwise. The image is the same; the rasteriser draws a batch while the next is
    // binned.
    constexpr long batch = 50'000;
    if (!binsInMemory) return;
    binned += primitives;
    // Three draws of 20,000 bring the count to 60,000: the third flushes, and counting starts
    // again from 0, not from the 10,000 over.
    if (binned < batch) return;
    glFlush();
    binned = 0;
}

void Device::Present() {
    glBindVertexArray(0);
    if (!context->Headless()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, screenFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        int w = screenWidth, h = screenHeight;
        // The window may have changed size since BeginFrame. A 1280 x 720 image is then stretched
        // over a 1600 x 900 window for this frame, and the next BeginFrame makes the screen anew.
        context->DrawableSize(w, h);
        glBlitFramebuffer(0, 0, screenWidth, screenHeight, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        context->Swap();
    } else {
        glFlush();
    }
    // The swap or the flush has handed over the batch, so the count starts again.
    binned = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, screenFbo);
    currentFbo = screenFbo;
    current = TargetSet{};
}

// Reads the off-screen buffer, so it works headless and does not depend on what the window shows
// after a swap.
Image Device::ReadScreen() {
    Image image;
    image.width = screenWidth;
    image.height = screenHeight;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(screenWidth) * screenHeight * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, screenFbo);
    glReadPixels(0, 0, screenWidth, screenHeight, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // Puts both the read and the draw binding back to the target in use.
    glBindFramebuffer(GL_FRAMEBUFFER, currentFbo);
    image.rgba.resize(rows.size());
    const std::size_t row = static_cast<std::size_t>(screenWidth) * 4;
    // GL returns the bottom row first and the image wants the top row first: with a height of 720,
    // row 0 goes to row 719.
    for (int y = 0; y < screenHeight; ++y)
        std::memcpy(image.rgba.data() + row * (screenHeight - 1 - y), rows.data() + row * y, row);
    return image;
}

}  // namespace platform::gles
