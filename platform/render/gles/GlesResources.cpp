// Device copies of meshes, textures, render targets and buffers; framebuffers, copies and
// read-back.
#include <algorithm>
#include <stdexcept>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/render/gles/GlesDevice.h"

namespace platform::gles {

// Keeps the GL copies of engine resources and moves pixels between them. A copy is made the first
// time it is needed, handed to its resource through SetNative, and brought up to date by comparing
// version numbers, so binding an unchanged texture or drawing an unchanged mesh uploads nothing.
// Framebuffers are cached by what is attached to them, and the destructors of textures and targets
// reach the cache through this pointer to drop entries that use their names. Functions that bind a
// framebuffer for their own work finish by binding currentFbo again.
extern Device* running;

// srgb matters for RGBA8 alone and depthBits for Depth alone. Depth sizes other than 16 and 32
// become 24 bits, and a format without a case falls to GlFormat's defaults, plain RGBA8.
GlFormat FormatOf(TextureFormat f, bool srgb, int depthBits) {
    switch (f) {
        case TextureFormat::R8:
            return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
        case TextureFormat::RG8:
            return {GL_RG8, GL_RG, GL_UNSIGNED_BYTE};
        case TextureFormat::RGBA8:
            return {srgb ? GLenum(GL_SRGB8_ALPHA8) : GLenum(GL_RGBA8), GL_RGBA, GL_UNSIGNED_BYTE};
        case TextureFormat::R16F:
            return {GL_R16F, GL_RED, GL_HALF_FLOAT};
        case TextureFormat::RG16F:
            return {GL_RG16F, GL_RG, GL_HALF_FLOAT};
        case TextureFormat::RGBA16F:
            return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
        case TextureFormat::R32F:
            return {GL_R32F, GL_RED, GL_FLOAT};
        case TextureFormat::RG32F:
            return {GL_RG32F, GL_RG, GL_FLOAT};
        case TextureFormat::RGBA32F:
            return {GL_RGBA32F, GL_RGBA, GL_FLOAT};
        case TextureFormat::RG11B10F:
            return {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV};
        case TextureFormat::Depth:
            return {depthBits == 16   ? GLenum(GL_DEPTH_COMPONENT16)
                    : depthBits == 32 ? GLenum(GL_DEPTH_COMPONENT32F)
                                      : GLenum(GL_DEPTH_COMPONENT24),
                    GL_DEPTH_COMPONENT, depthBits == 32 ? GLenum(GL_FLOAT) : GLenum(GL_UNSIGNED_INT)};
    }
    return {};
}

// Names that were never made are 0, which GL ignores.
GlMesh::~GlMesh() {
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(4, vbo);
    glDeleteBuffers(1, &ibo);
}

GlTexture::~GlTexture() {
    // GL may hand a deleted name out again. A cached framebuffer keyed by the old name would then
    // be found for a new texture it has nothing to do with, so the entries go before the name
    // does.
    if (running) running->ForgetFramebuffers(id);
    glDeleteTextures(1, &id);
}

GlRenderTarget::~GlRenderTarget() {
    if (running) {
        running->ForgetFramebuffers(texture);
        running->ForgetFramebuffers(depthBuffer);
        // msaaDepth needs no call of its own: FramebufferFor attaches it together with the
        // msaaColor of the same target, so the same entries are dropped.
        running->ForgetFramebuffers(msaaColor);
    }
    glDeleteTextures(1, &texture);
    GLuint rbs[] = {depthBuffer, msaaColor, msaaDepth};
    glDeleteRenderbuffers(3, rbs);
    GLuint fbos[] = {msaaFbo, resolveFbo};
    glDeleteFramebuffers(2, fbos);
}

GlBuffer::~GlBuffer() { glDeleteBuffers(1, &id); }

// ---- Meshes

namespace {

// These numbers are shared with the shaders' inputs and with the constants the Device constructor
// sets for absent channels. Texture coordinates follow on from 4 and rely on their enumerators
// being consecutive, so the third one is at 6.
GLint Location(VertexAttribute a) {
    switch (a) {
        case VertexAttribute::Position:
            return 0;
        case VertexAttribute::Normal:
            return 1;
        case VertexAttribute::Tangent:
            return 2;
        case VertexAttribute::Color:
            return 3;
        case VertexAttribute::BlendWeight:
        case VertexAttribute::BlendIndices:
            return -1;  // skinning happens before the device
        default:
            return 4 + (static_cast<int>(a) - static_cast<int>(VertexAttribute::TexCoord0));
    }
}

// Normalized integers reach the shader as fractions, the others as whole numbers: a byte of 255 is
// 1.0 as UNorm8 and 255.0 as UInt8.
void AttributeType(VertexAttributeFormat f, GLenum& type, GLboolean& normalized) {
    normalized = GL_FALSE;
    switch (f) {
        case VertexAttributeFormat::Float32:
            type = GL_FLOAT;
            break;
        case VertexAttributeFormat::Float16:
            type = GL_HALF_FLOAT;
            break;
        case VertexAttributeFormat::UNorm8:
            type = GL_UNSIGNED_BYTE, normalized = GL_TRUE;
            break;
        case VertexAttributeFormat::SNorm8:
            type = GL_BYTE, normalized = GL_TRUE;
            break;
        case VertexAttributeFormat::UNorm16:
            type = GL_UNSIGNED_SHORT, normalized = GL_TRUE;
            break;
        case VertexAttributeFormat::SNorm16:
            type = GL_SHORT, normalized = GL_TRUE;
            break;
        case VertexAttributeFormat::UInt8:
            type = GL_UNSIGNED_BYTE;
            break;
        case VertexAttributeFormat::UInt16:
            type = GL_UNSIGNED_SHORT;
            break;
        case VertexAttributeFormat::UInt32:
            type = GL_UNSIGNED_INT;
            break;
    }
}

// Hands bytes to the buffer bound at target. A dynamic mesh's buffer keeps its storage while the
// bytes fit and takes half as much again as they need when they do not, so a mesh rebuilt every
// frame with a changing size (the pour's water) is written into the storage it has instead of
// the driver making new storage at every upload; other buffers hold exactly their bytes.
void Store(GLenum target, const std::vector<std::uint8_t>& bytes, GLenum usage, bool dynamic, std::size_t& room) {
    const std::size_t size = bytes.size();
    // A smaller upload leaves old bytes behind it in the buffer; the draws do not reach them, as
    // their counts come from the mesh.
    if (dynamic && size > 0 && size <= room) {
        glBufferSubData(target, 0, static_cast<GLsizeiptr>(size), bytes.data());
        return;
    }
    // An empty upload also ends here for a dynamic mesh and sets room to 0, so the next one
    // allocates again.
    if (!dynamic || size == 0) {
        glBufferData(target, static_cast<GLsizeiptr>(size), size == 0 ? nullptr : bytes.data(), usage);
        room = size;
        return;
    }
    // Grows from the old room, not from the new size: 1100 bytes into a room of 1000 take 1500,
    // while 4000 bytes take exactly 4000. The first upload, from a room of 0, is an exact fit.
    room = std::max(size, room + room / 2);
    glBufferData(target, static_cast<GLsizeiptr>(room), nullptr, usage);
    glBufferSubData(target, 0, static_cast<GLsizeiptr>(size), bytes.data());
}

}  // namespace

// Returns the mesh's device copy, made or updated as needed. Vertices are sent whole when the
// layout or the vertex count changed, else just the dirty range; indices are sent when their
// version changed. The vertex array stays bound throughout, since it records the attribute
// pointers and the index buffer, and array 0 is bound at the end.
GlMesh* Device::MeshOf(const Mesh& mesh) {
    auto* n = dynamic_cast<GlMesh*>(mesh.Native());
    // A mesh without readable data can only use the copy it has. With none, the result is null, or
    // an exception if the data was discarded and can no longer be uploaded.
    if (!mesh.IsReadable()) {
        if (!n && mesh.IsDiscarded())
            throw std::logic_error("The mesh \"" + mesh.GetName() + "\" was let go without a device copy");
        return n;
    }
    if (!n) {
        auto made = std::make_unique<GlMesh>();
        glGenVertexArrays(1, &made->vao);
        glGenBuffers(4, made->vbo);
        glGenBuffers(1, &made->ibo);
        n = made.get();
        // The mesh owns the copy from here on; n is a borrowed pointer.
        mesh.SetNative(std::move(made));
    }
    const GLenum usage = mesh.IsDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    const int streams = mesh.StreamCount();
    glBindVertexArray(n->vao);
    if (n->layoutVersion != mesh.LayoutVersion() || n->vertexCount != mesh.VertexCount()) {
        // Switches off channels of an earlier layout. One that the new layout lacks then reads the
        // constant set by the Device constructor and not a stale buffer.
        for (GLuint loc = 0; loc < 12; ++loc) glDisableVertexAttribArray(loc);
        for (int s = 0; s < streams && s < 4; ++s) {
            // The encoded bytes go into a member vector, which keeps its capacity from one upload
            // to the next.
            mesh.EncodeStream(s, 0, mesh.VertexCount(), encoded);
            glBindBuffer(GL_ARRAY_BUFFER, n->vbo[s]);
            Store(GL_ARRAY_BUFFER, encoded, usage, mesh.IsDynamic(), n->vboRoom[s]);
        }
        // The running byte offset in each stream, in layout order: a three-float position, a
        // three-float normal and then a colour in stream 0 sit at 0, 12 and 24.
        int offsets[4] = {0, 0, 0, 0};
        for (const auto& d : mesh.VertexLayout()) {
            const GLint loc = Location(d.attribute);
            const int stride = mesh.StreamStride(d.stream);
            if (loc >= 0) {
                GLenum type = GL_FLOAT;
                GLboolean normalized = GL_FALSE;
                AttributeType(d.format, type, normalized);
                glBindBuffer(GL_ARRAY_BUFFER, n->vbo[d.stream]);
                glEnableVertexAttribArray(static_cast<GLuint>(loc));
                glVertexAttribPointer(
                    static_cast<GLuint>(loc), d.dimension, type, normalized, stride,
                    reinterpret_cast<const void*>(static_cast<std::size_t>(offsets[d.stream])));
            }
            // Advanced for skinning channels too. They get no location, but their bytes are still
            // in the stream, and leaving them out would shift what follows.
            offsets[d.stream] += AttributeSize(d.format, d.dimension);
        }
        n->layoutVersion = mesh.LayoutVersion();
        n->vertexCount = mesh.VertexCount();
    } else if (mesh.DirtyCount() > 0) {
        // The buffers already hold vertexCount vertices, so the dirty ones are written in place:
        // first vertex 100 at a stride of 32 starts at byte 3200.
        for (int s = 0; s < streams && s < 4; ++s) {
            mesh.EncodeStream(s, mesh.DirtyFirst(), mesh.DirtyCount(), encoded);
            glBindBuffer(GL_ARRAY_BUFFER, n->vbo[s]);
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(mesh.DirtyFirst()) * mesh.StreamStride(s),
                            static_cast<GLsizeiptr>(encoded.size()), encoded.data());
        }
    }
    const_cast<Mesh&>(mesh).MarkUploaded();
    if (n->indexVersion != mesh.IndexVersion()) {
        // The device draws without a base vertex: it is added to the indices here.
        const auto& raw = mesh.IndexData();
        std::uint32_t highest = 0;
        // Adding the base vertex can push an index beyond 16 bits even in a 16-bit mesh: 40000 on
        // a base of 30000 is 70000. The highest vertex decides the width for the whole buffer. A
        // negative maximum is taken as 0 before it turns unsigned, where it would look huge.
        for (int s = 0; s < mesh.SubMeshCount(); ++s)
            highest = std::max<std::uint32_t>(highest, std::max(0, mesh.MaxVertexOf(s)));
        const bool wide = mesh.GetIndexFormat() == IndexFormat::UInt32 || highest > 65535;
        const std::size_t size = wide ? 4 : 2;
        // The vertex bytes have been handed to GL by now, so the same scratch vector serves for
        // the indices.
        std::vector<std::uint8_t>& bytes = encoded;
        bytes.clear();
        n->subMeshOffsets.clear();
        for (int s = 0; s < mesh.SubMeshCount(); ++s) {
            const auto& d = mesh.GetSubMesh(s);
            // Submeshes are packed one after another in their own order, whatever their
            // indexStart: after 36 indices of 16 bits, the next one starts at byte 72. Draw uses
            // these offsets.
            n->subMeshOffsets.push_back(bytes.size());
            for (int i = 0; i < d.indexCount; ++i) {
                // A negative base works as well, since unsigned addition wraps: 5 with a base of
                // -2 gives 3.
                const std::uint32_t v = raw[d.indexStart + i] + static_cast<std::uint32_t>(d.baseVertex);
                if (wide) {
                    bytes.insert(bytes.end(), reinterpret_cast<const std::uint8_t*>(&v),
                                 reinterpret_cast<const std::uint8_t*>(&v) + 4);
                } else {
                    const auto h = static_cast<std::uint16_t>(v);
                    bytes.insert(bytes.end(), reinterpret_cast<const std::uint8_t*>(&h),
                                 reinterpret_cast<const std::uint8_t*>(&h) + 2);
                }
            }
        }
        // Recorded in the bound vertex array, which is how Draw finds the indices without binding
        // them.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, n->ibo);
        Store(GL_ELEMENT_ARRAY_BUFFER, bytes, usage, mesh.IsDynamic(), n->iboRoom);
        n->indexType = size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        n->indexVersion = mesh.IndexVersion();
    }
    // Without this, the next index buffer bound anywhere would replace the one in this mesh's
    // vertex array.
    glBindVertexArray(0);
    const_cast<Mesh&>(mesh).MarkHeld();
    return n;
}

// Does ahead of time what the first draw would do; the copy is kept by the mesh.
void Device::Upload(const Mesh& mesh) { MeshOf(mesh); }

// ---- Textures

namespace {

GLenum TargetOfDimension(TextureDimension d) {
    switch (d) {
        case TextureDimension::Tex3D:
            return GL_TEXTURE_3D;
        case TextureDimension::Tex2DArray:
            return GL_TEXTURE_2D_ARRAY;
        case TextureDimension::Cube:
            return GL_TEXTURE_CUBE_MAP;
        default:
            return GL_TEXTURE_2D;
    }
}

GLenum Wrap(WrapMode m) {
    switch (m) {
        case WrapMode::Clamp:
            return GL_CLAMP_TO_EDGE;
        case WrapMode::Mirror:
            return GL_MIRRORED_REPEAT;
        default:
            return GL_REPEAT;
    }
}

// Returns the texture's device copy with its pixels current, or null if there is neither a copy
// nor pixels to make one from. Storage is allocated once, with its levels and format fixed; later
// calls replace the texels. The texture is left bound on whichever unit is active, which is why
// BindTexture selects its unit first.
GlTexture* UploadPixels(const PixelTexture& tex) {
    auto* n = dynamic_cast<GlTexture*>(tex.Native());
    if (!n) {
        // A loaded texture that let its pixels go after an earlier device took them reads its file again.
        if (!tex.IsReadable() && !const_cast<PixelTexture&>(tex).RestorePixels()) return nullptr;
        auto made = std::make_unique<GlTexture>();
        made->target = TargetOfDimension(tex.Dimension());
        glGenTextures(1, &made->id);
        glBindTexture(made->target, made->id);
        const GlFormat f = FormatOf(tex.Format(), tex.IsSRGB());
        if (made->target == GL_TEXTURE_3D || made->target == GL_TEXTURE_2D_ARRAY)
            glTexStorage3D(made->target, tex.MipCount(), f.internal, tex.Width(), tex.Height(), tex.Depth());
        else
            glTexStorage2D(made->target, tex.MipCount(), f.internal, tex.Width(), tex.Height());
        n = made.get();
        tex.SetNative(std::move(made));
    }
    // Nothing new to send, or no pixels left in memory to send; the copy stands as it is.
    if (n->uploaded == tex.PixelVersion() || !tex.IsReadable()) return n;
    glBindTexture(n->target, n->id);
    const GlFormat f = FormatOf(tex.Format(), tex.IsSRGB());
    const RectInt rect = tex.DirtyRect();
    // The short way needs an earlier full upload (uploaded is 0 before that), a single level and a
    // plain 2D texture. Anything else goes up whole, since the rectangle says nothing about
    // smaller levels or other slices.
    if (rect.width > 0 && n->uploaded != 0 && tex.MipCount() == 1 && n->target == GL_TEXTURE_2D) {
        // Only the changed rectangle (a glyph added to an atlas).
        glPixelStorei(GL_UNPACK_ROW_LENGTH, tex.Width());
        // The pointer handed over is the start of the whole picture, and these settings find the
        // rectangle in it: at (16, 32) in an atlas 512 wide, reading starts 32 * 512 + 16 = 16400
        // texels in and steps 512 a row.
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, rect.x);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, rect.y);
        glTexSubImage2D(GL_TEXTURE_2D, 0, rect.x, rect.y, rect.width, rect.height, f.format, f.type,
                        tex.PixelData(0, 0).data());
        // Other uploads take their rows as tightly packed, so the settings go back to 0.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    } else {
        // A volume goes up one whole level at a time, so it needs a single pass; for arrays and
        // cubes, s is the layer or the face.
        const int slices = tex.Dimension() == TextureDimension::Tex3D ? 1 : tex.Depth();
        for (int s = 0; s < slices; ++s)
            for (int m = 0; m < tex.MipCount(); ++m) {
                const auto data = tex.PixelData(m, s);
                // The shorter side reaches 1 first and stays there: level 7 of 256 x 64 is 2 x 1,
                // where the shift alone would give a height of 0.
                const int w = std::max(1, tex.Width() >> m), h = std::max(1, tex.Height() >> m);
                switch (n->target) {
                    case GL_TEXTURE_3D:
                        // A volume's depth halves with each level, while an array keeps its layer
                        // count.
                        glTexSubImage3D(GL_TEXTURE_3D, m, 0, 0, 0, w, h, std::max(1, tex.Depth() >> m),
                                        f.format, f.type, data.data());
                        break;
                    case GL_TEXTURE_2D_ARRAY:
                        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, m, 0, 0, s, w, h, 1, f.format, f.type,
                                        data.data());
                        break;
                    case GL_TEXTURE_CUBE_MAP:
                        glTexSubImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + s, m, 0, 0, w, h, f.format, f.type,
                                        data.data());
                        break;
                    default:
                        glTexSubImage2D(GL_TEXTURE_2D, m, 0, 0, w, h, f.format, f.type, data.data());
                        break;
                }
            }
    }
    n->uploaded = tex.PixelVersion();
    const_cast<PixelTexture&>(tex).MarkUploaded();
    return n;
}

}  // namespace

void Device::Upload(const PixelTexture& texture) { UploadPixels(texture); }

// Filtering and wrapping live in sampler objects and not in the textures, so one depth texture can
// be compared by one shader and read as plain numbers by another.
GLuint Device::SamplerFor(const Texture& t, bool compare) {
    const bool mips = t.MipCount() > 1;
    int filter = static_cast<int>(t.GetFilterMode());
    // Depth is filtered only when compared; 32-bit floats only where the device allows it.
    if ((t.Format() == TextureFormat::Depth && !compare) ||
        (!floatLinear && (t.Format() == TextureFormat::R32F || t.Format() == TextureFormat::RG32F ||
                          t.Format() == TextureFormat::RGBA32F)))
        filter = static_cast<int>(FilterMode::Point);
    // Without the extension the level is held at 1, so Sampler never sets a parameter the device
    // does not know.
    return Sampler(static_cast<FilterMode>(filter), mips, t.WrapU(), t.WrapV(), t.WrapW(), t.MipMapBias(),
                   anisotropic ? t.AnisoLevel() : 1, compare);
}

// Finds or makes the sampler object for a combination of settings. Textures with equal settings
// share one, and the objects live until Shutdown.
GLuint Device::Sampler(FilterMode mode, bool mips, WrapMode u, WrapMode v, WrapMode w, float bias, int aniso,
                       bool compare) {
    // The filter mode and the mip flag share one number: mode m gives 2m without mips and 2m + 1
    // with them.
    const auto key = std::make_tuple(static_cast<int>(mode) * 2 + (mips ? 1 : 0), static_cast<int>(u),
                                     static_cast<int>(v), static_cast<int>(w), bias, aniso, compare);
    if (auto it = samplers.find(key); it != samplers.end()) return it->second;
    GLuint s = 0;
    glGenSamplers(1, &s);
    GLenum minFilter = mode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    // Bilinear takes the nearest level and filters inside it; the remaining mode also blends
    // between two levels.
    if (mips)
        minFilter = mode == FilterMode::Point      ? GL_NEAREST_MIPMAP_NEAREST
                    : mode == FilterMode::Bilinear ? GL_LINEAR_MIPMAP_NEAREST
                                                   : GL_LINEAR_MIPMAP_LINEAR;
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, mode == FilterMode::Point ? GL_NEAREST : GL_LINEAR);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, static_cast<GLint>(Wrap(u)));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, static_cast<GLint>(Wrap(v)));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_R, static_cast<GLint>(Wrap(w)));
    if (aniso > 1) glSamplerParameterf(s, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<float>(aniso));
    if (compare) {
        glSamplerParameteri(s, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        // A lookup passes when the reference depth is at or nearer than the stored one.
        glSamplerParameteri(s, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    samplers[key] = s;
    return s;
}

// Works out from the sampler type which dimension the shader expects, gets the texture ready, and
// binds it with a sampler object. A texture that is null, of another dimension, not depth where a
// comparison is wanted, or impossible to create is replaced by a default, so the unit does not
// keep what the last draw bound.
void Device::BindTexture(GLint unit, const Texture* texture, GLenum samplerType, int fallback) {
    // Selected before anything else: resolving and uploading below bind textures too, and this way
    // they disturb just the unit that is about to be set.
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    TextureDimension want = TextureDimension::Tex2D;
    bool compare = false;
    switch (samplerType) {
        case GL_SAMPLER_3D:
            want = TextureDimension::Tex3D;
            break;
        case GL_SAMPLER_CUBE:
            want = TextureDimension::Cube;
            break;
        case GL_SAMPLER_2D_ARRAY:
            want = TextureDimension::Tex2DArray;
            break;
        case GL_SAMPLER_2D_ARRAY_SHADOW:
            want = TextureDimension::Tex2DArray, compare = true;
            break;
        case GL_SAMPLER_2D_SHADOW:
            compare = true;
            break;
        default:
            break;
    }
    GLuint name = 0;
    if (texture && texture->Dimension() == want && (!compare || texture->Format() == TextureFormat::Depth)) {
        if (auto* rt = dynamic_cast<const RenderTexture*>(texture)) {
            auto& target = const_cast<RenderTexture&>(*rt);
            if (target.Create()) {
                // Multisampled drawing reaches the texture only through a resolve, and automatic
                // mips are rebuilt here as well, so this must come before the texture is sampled.
                Resolve(target);
                if (GlRenderTarget* n = TargetOf(target)) name = n->texture;
            }
        } else if (auto* pt = dynamic_cast<const PixelTexture*>(texture)) {
            if (GlTexture* n = UploadPixels(*pt)) name = n->id;
        }
    }
    const GLenum target = TargetOfDimension(want);
    if (name) {
        // Bound again even if the steps above bound it, since they do so only when they had work
        // to do.
        glBindTexture(target, name);
        glBindSampler(static_cast<GLuint>(unit), SamplerFor(*texture, compare));
        return;
    }
    glBindSampler(static_cast<GLuint>(unit), want == TextureDimension::Cube ? DefaultCubeSampler()
                                             : want == TextureDimension::Tex2D && !compare ? DefaultSampler()
                                                                                           : 0);
    switch (want) {
        case TextureDimension::Tex3D:
            glBindTexture(target, default3D);
            break;
        case TextureDimension::Cube:
            glBindTexture(target, defaultCube);
            break;
        case TextureDimension::Tex2DArray:
            glBindTexture(target, defaultArray);
            break;
        default:
            // The fallback indexes white, black, grey, flat normal and red in the order
            // MakeDefaults filled them; a number out of range is clamped, so 7 gives red.
            glBindTexture(target, compare ? defaultShadow : defaults2D[std::clamp(fallback, 0, 4)]);
            break;
    }
}

// ---- Render targets

GlRenderTarget* Device::TargetOf(RenderTexture& t) { return dynamic_cast<GlRenderTarget*>(t.Native()); }

// Makes the GL objects for a render texture, hands them over and then tries them in a framebuffer.
// Returns true at once if they exist, and false with a warning if the format, the allocation or
// the trial fails. Until the hand-over, the unique_ptr deletes what was made on an early return.
bool Device::CreateRenderTexture(RenderTexture& t) {
    if (TargetOf(t)) return true;
    const RenderTextureDesc& d = t.Desc();
    // Shader image writes have no sRGB formats, so random write rules sRGB out in addition to the
    // format check.
    if ((d.enableRandomWrite && (!CanRandomWrite(d.format) || d.sRGB)) || !CanRenderTo(d.format)) {
        Log::Warning("The render texture \"" + t.GetName() + "\" has a format this device cannot draw into");
        return false;
    }
    auto n = std::make_unique<GlRenderTarget>();
    const bool depthOnly = d.format == TextureFormat::Depth;
    const GlFormat f = FormatOf(d.format, d.sRGB, depthOnly ? d.depthBits : 24);
    const bool isArray = d.dimension == TextureDimension::Tex2DArray;
    n->target = isArray ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
    // Level storage is fixed here, so a texture made without useMipMap cannot get mips later;
    // Resolve and GenerateMips check the same flag.
    const int levels = d.useMipMap ? FullMipCount(d.width, d.height) : 1;
    glGenTextures(1, &n->texture);
    glBindTexture(n->target, n->texture);
    if (isArray)
        glTexStorage3D(n->target, levels, f.internal, d.width, d.height, d.volumeDepth);
    else
        glTexStorage2D(n->target, levels, f.internal, d.width, d.height);
    GLenum error = glGetError();
    // The target's own depth buffer, for when it is drawn into without a separate depth texture. A
    // multisampled target gets one with matching samples further down instead, because the
    // attachments of a framebuffer must agree in sample count.
    if (!depthOnly && d.depthBits > 0 && d.msaaSamples <= 1) {
        glGenRenderbuffers(1, &n->depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, n->depthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, d.depthBits == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH24_STENCIL8,
                              d.width, d.height);
    }
    // Multisampled colour lives in a renderbuffer that the draws go into. The texture holds the
    // resolved image, and the two framebuffers made here are the ends of the blit in Resolve.
    if (!depthOnly && d.msaaSamples > 1) {
        // A request for 8 samples on a device allowing 4 gets 4.
        const GLsizei samples = std::min(d.msaaSamples, std::max(1, caps.maxMsaa));
        glGenRenderbuffers(1, &n->msaaColor);
        glBindRenderbuffer(GL_RENDERBUFFER, n->msaaColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, f.internal, d.width, d.height);
        glGenFramebuffers(1, &n->msaaFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, n->msaaFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, n->msaaColor);
        if (d.depthBits > 0) {
            glGenRenderbuffers(1, &n->msaaDepth);
            glBindRenderbuffer(GL_RENDERBUFFER, n->msaaDepth);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, d.width,
                                             d.height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      n->msaaDepth);
        }
        // The check looks at whatever is bound, so it runs before resolveFbo takes the binding.
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glGenFramebuffers(1, &n->resolveFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, n->resolveFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, n->texture, 0);
        // An incomplete framebuffer raises no GL error by itself; setting one sends it down the
        // same failure path as a failed allocation.
        if (!complete) error = GL_INVALID_OPERATION;
        glBindFramebuffer(GL_FRAMEBUFFER, currentFbo);
    }
    if (error == GL_NO_ERROR) error = glGetError();
    if (error != GL_NO_ERROR) {
        Log::Warning("The render texture \"" + t.GetName() + "\" could not be made on this device");
        return false;
    }
    // Handed over before the trial, because FramebufferFor finds the attachments through the
    // texture's native copy.
    t.SetNative(std::move(n));
    // Check that the device can draw into it at all.
    TargetSet probe;
    if (depthOnly)
        probe.depth = &t;
    else
        probe.colors[0] = &t, probe.colorCount = 1;
    probe.screen = false;
    // The framebuffer made for the trial stays in the cache, so a later SetTarget with the same
    // colour or depth texture alone finds it ready.
    const GLuint fbo = FramebufferFor(probe);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, currentFbo);
    if (!ok) {
        // When the target is destroyed, its destructor also drops the trial framebuffer from the
        // cache.
        t.ReleaseNative();
        Log::Warning("The device cannot render into \"" + t.GetName() + "\"");
        return false;
    }
    return true;
}

// Brings the texture up to date with what was drawn: multisampled colour is blitted into it, then
// automatic mips are built from it, in that order because the mips derive from level 0. Cheap when
// nothing is pending. Depth samples are not resolved.
void Device::Resolve(RenderTexture& t) {
    GlRenderTarget* n = TargetOf(t);
    if (!n) return;
    if (n->msaaFbo && n->resolvePending) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, n->msaaFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, n->resolveFbo);
        // A blit is clipped by the scissor, which would leave the rest of the texture with its old
        // image.
        if (scissor) glDisable(GL_SCISSOR_TEST);
        // A multisample resolve needs equal rectangles on both sides, so it cannot scale.
        glBlitFramebuffer(0, 0, t.Width(), t.Height(), 0, 0, t.Width(), t.Height(), GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        if (scissor) glEnable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, currentFbo);
    }
    n->resolvePending = false;
    // Without autoGenerateMips the flag is simply cleared, and rebuilding the levels is left to
    // GenerateMips.
    if (n->mipsPending && t.Desc().useMipMap && t.Desc().autoGenerateMips) {
        glBindTexture(n->target, n->texture);
        glGenerateMipmap(n->target);
    }
    n->mipsPending = false;
}

void Device::GenerateMips(RenderTexture& t) {
    GlRenderTarget* n = TargetOf(t);
    if (!n || !t.Desc().useMipMap) return;
    // Level 0 must hold the latest drawing before the smaller levels are made from it.
    Resolve(t);
    glBindTexture(n->target, n->texture);
    glGenerateMipmap(n->target);
}

// Finds or makes the framebuffer for a set of targets. It first lists the attachments, then builds
// the key from that list, and touches GL only when the key is new. Callers get a name and not a
// binding: on a miss, currentFbo is bound again before returning.
GLuint Device::FramebufferFor(const TargetSet& target) {
    std::vector<GLuint> key;
    struct Attachment {
        GLenum point;
        bool renderbuffer;
        GLuint name;
        GLenum texTarget;
        int layer;
    };
    std::vector<Attachment> list;
    bool msaa = false;
    for (int i = 0; i < target.colorCount; ++i) {
        RenderTexture* t = target.colors[i];
        // A missing colour leaves no gap: of A, null and B, B becomes attachment 1, so the shader
        // outputs count the targets that are there.
        if (!t || !t->Create()) continue;
        GlRenderTarget* n = TargetOf(*t);
        if (!n) continue;
        if (n->msaaColor) {
            msaa = true;
            list.push_back(
                {GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(list.size()), true, n->msaaColor, 0, 0});
        } else {
            list.push_back({GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(list.size()), false, n->texture,
                            n->target, target.slice});
        }
    }
    const int colors = static_cast<int>(list.size());
    // A separate depth texture has one sample and cannot go with multisampled colour; such a
    // target uses its own depth below. Own depth is used with a single colour only, so several
    // colours without a depth texture are drawn without depth.
    if (target.depth && target.depth->Create() && !msaa) {
        if (GlRenderTarget* n = TargetOf(*target.depth))
            list.push_back({GL_DEPTH_ATTACHMENT, false, n->texture, n->target, 0});
    } else if (colors == 1 && target.colors[0]) {
        GlRenderTarget* n = TargetOf(*target.colors[0]);
        if (n && n->msaaDepth)
            list.push_back({GL_DEPTH_STENCIL_ATTACHMENT, true, n->msaaDepth, 0, 0});
        else if (n && n->depthBuffer)
            list.push_back({GL_DEPTH_STENCIL_ATTACHMENT, true, n->depthBuffer, 0, 0});
    }
    for (const Attachment& a : list) {
        // Five numbers for each attachment: point, kind, name, level and layer. A colour texture
        // named 12 at level 0 gives {GL_COLOR_ATTACHMENT0, 0, 12, 0, 0}. ForgetFramebuffers relies
        // on this layout and must change with it. The kind is part of it because textures and
        // renderbuffers are numbered separately.
        key.push_back(a.point);
        key.push_back(a.renderbuffer ? 1u : 0u);
        key.push_back(a.name);
        key.push_back(static_cast<GLuint>(target.mip));
        key.push_back(static_cast<GLuint>(a.layer));
    }
    if (auto it = framebuffers.find(key); it != framebuffers.end()) return it->second;
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    std::vector<GLenum> draws;
    for (const Attachment& a : list) {
        if (a.renderbuffer)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, a.point, GL_RENDERBUFFER, a.name);
        else if (a.texTarget == GL_TEXTURE_2D_ARRAY)
            glFramebufferTextureLayer(GL_FRAMEBUFFER, a.point, a.name,
                                      a.point == GL_DEPTH_ATTACHMENT ? 0 : target.mip, a.layer);
        else
            glFramebufferTexture2D(GL_FRAMEBUFFER, a.point, GL_TEXTURE_2D, a.name,
                                   a.point == GL_DEPTH_ATTACHMENT ? 0 : target.mip);
        if (a.point != GL_DEPTH_ATTACHMENT && a.point != GL_DEPTH_STENCIL_ATTACHMENT)
            draws.push_back(a.point);
    }
    // With depth alone there is no colour buffer to draw to or read from, so both are set to none.
    if (draws.empty()) {
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
    } else {
        // Shader output i goes to the i-th entry; without this call GL would write just the first
        // colour.
        glDrawBuffers(static_cast<GLsizei>(draws.size()), draws.data());
        glReadBuffer(draws[0]);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, currentFbo);
    framebuffers[key] = fbo;
    return fbo;
}

// Drops each cached framebuffer that uses this name, before the name is deleted. 0 means the
// object was never made.
void Device::ForgetFramebuffers(GLuint name) {
    if (!name) return;
    for (auto it = framebuffers.begin(); it != framebuffers.end();) {
        bool uses = false;
        // The name is the third of each five numbers in the key. The kind is not looked at, so a
        // renderbuffer with the same number as a texture matches too, which costs no more than
        // making that framebuffer again.
        for (std::size_t i = 2; i < it->first.size(); i += 5)
            if (it->first[i] == name) uses = true;
        if (uses) {
            // Deleting the bound framebuffer would make GL fall back to 0, the window's own, while
            // currentFbo still held the dead name.
            if (currentFbo == it->second) {
                glBindFramebuffer(GL_FRAMEBUFFER, screenFbo);
                currentFbo = screenFbo;
            }
            glDeleteFramebuffers(1, &it->second);
            // erase gives the next entry, so the iterator moves on in the other branch only.
            it = framebuffers.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- Copies and read-back

namespace {
// A framebuffer to read one texture through (made and dropped per use).
struct ReadFrom {
    GLuint fbo = 0;
    // Attaches level 0 and, for an array, layer 0, and leaves the framebuffer bound for reading.
    // The draw binding is not touched.
    ReadFrom(GLuint texture, GLenum target, bool depth) {
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        if (target == GL_TEXTURE_2D_ARRAY)
            glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, depth ? GL_DEPTH_ATTACHMENT : GL_COLOR_ATTACHMENT0,
                                      texture, 0, 0);
        else
            glFramebufferTexture2D(GL_READ_FRAMEBUFFER, depth ? GL_DEPTH_ATTACHMENT : GL_COLOR_ATTACHMENT0,
                                   GL_TEXTURE_2D, texture, 0);
        glReadBuffer(depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
    }
    // Deleting it while bound resets the read binding to 0, so ReadPixels lets it go before
    // binding currentFbo again.
    ~ReadFrom() { glDeleteFramebuffers(1, &fbo); }
};
}  // namespace

// Copies level 0 between textures of equal size. The source is read through a temporary
// framebuffer; a render texture receives it by a blit, a 2D pixel texture by a copy from the read
// framebuffer. Volumes and cubes as sources, and depth into a pixel texture, are passed over
// without a warning.
void Device::Copy(const Texture& source, Texture& destination) {
    if (source.Width() != destination.Width() || source.Height() != destination.Height()) {
        Log::Warning("CopyTexture needs textures of one size: \"" + source.GetName() + "\" and \"" +
                     destination.GetName() + "\"");
        return;
    }
    GLuint name = 0;
    GLenum target = GL_TEXTURE_2D;
    if (auto* rt = dynamic_cast<const RenderTexture*>(&source)) {
        auto& r = const_cast<RenderTexture&>(*rt);
        if (!r.Create()) return;
        // The texture attached for reading holds the multisampled drawing only after this.
        Resolve(r);
        name = TargetOf(r)->texture;
        target = TargetOf(r)->target;
    } else if (auto* pt = dynamic_cast<const PixelTexture*>(&source)) {
        if (GlTexture* n = UploadPixels(*pt)) name = n->id, target = n->target;
    }
    if (!name || (target != GL_TEXTURE_2D && target != GL_TEXTURE_2D_ARRAY)) return;
    const bool depth = source.Format() == TextureFormat::Depth;
    ReadFrom read(name, target, depth);
    if (auto* dst = dynamic_cast<RenderTexture*>(&destination)) {
        if (!dst->Create()) return;
        TargetSet t;
        if (dst->Format() == TextureFormat::Depth)
            t.depth = dst;
        else
            t.colors[0] = dst, t.colorCount = 1;
        t.screen = false;
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, FramebufferFor(t));
        // Bound again because FramebufferFor, when it makes a framebuffer, binds currentFbo for
        // reading as well as drawing.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, read.fbo);
        if (scissor) glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(0, 0, source.Width(), source.Height(), 0, 0, source.Width(), source.Height(),
                          depth ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT, GL_NEAREST);
        if (scissor) glEnable(GL_SCISSOR_TEST);
        // The blit counts as drawing: mips of the destination are out of date until the next
        // Resolve.
        if (GlRenderTarget* n = TargetOf(*dst)) n->resolvePending = n->mipsPending = true;
    } else if (auto* pt = dynamic_cast<PixelTexture*>(&destination); pt && !depth) {
        // Makes the storage and sends waiting pixels first; sent later, they would overwrite the
        // copy. The result exists on the device alone, and the pixels in memory stay as they were.
        // No framebuffer is bound on the way, so the read binding still stands.
        GlTexture* n = UploadPixels(*pt);
        if (n && n->target == GL_TEXTURE_2D) {
            glBindTexture(GL_TEXTURE_2D, n->id);
            glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, source.Width(), source.Height());
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, currentFbo);
}

// Copies a rectangle without scaling or conversion, which is why both formats must agree. An empty
// rectangle or a texture that cannot be created ends the call quietly.
void Device::CopyRect(const RenderTexture& source, RectInt from, RenderTexture& destination, int x, int y) {
    if (source.Format() != destination.Format()) {
        Log::Warning("A rectangle is copied between textures of one format only: \"" + source.GetName() +
                     "\" and \"" + destination.GetName() + "\"");
        return;
    }
    auto& src = const_cast<RenderTexture&>(source);
    if (from.width <= 0 || from.height <= 0 || !src.Create() || !destination.Create()) return;
    Resolve(src);
    const bool depth = source.Format() == TextureFormat::Depth;
    TargetSet read, draw;
    read.screen = draw.screen = false;
    if (depth) {
        read.depth = &src;
        draw.depth = &destination;
    } else {
        read.colors[0] = &src;
        draw.colors[0] = &destination;
        read.colorCount = draw.colorCount = 1;
    }
    // Both named first: making a framebuffer binds it for a moment.
    const GLuint readFbo = FramebufferFor(read), drawFbo = FramebufferFor(draw);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo);
    if (scissor) glDisable(GL_SCISSOR_TEST);
    // GL takes corners and not sizes: 64 x 32 from (10, 20) to (0, 0) goes from (10, 20)-(74, 52)
    // to (0, 0)-(64, 32).
    glBlitFramebuffer(from.x, from.y, from.x + from.width, from.y + from.height, x, y, x + from.width,
                      y + from.height, depth ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    if (GlRenderTarget* n = TargetOf(destination)) n->resolvePending = n->mipsPending = true;
    glBindFramebuffer(GL_FRAMEBUFFER, currentFbo);
}

// Reads a rectangle of a render texture, or of the screen when source is null, and encodes it in
// the format asked for. The result has the size of the rectangle as given; the parts outside the
// source stay zero, and so does the whole of it for a depth texture or one that cannot be created.
// Rows come bottom first, as GL has them.
std::vector<std::uint8_t> Device::ReadPixels(RenderTexture* source, RectInt rect, TextureFormat format) {
    const int bpp = BytesPerPixel(format);
    std::vector<std::uint8_t> out(
        static_cast<std::size_t>(std::max(0, rect.width)) * std::max(0, rect.height) * bpp, 0);
    if (rect.width <= 0 || rect.height <= 0) return out;
    const int w = source ? source->Width() : screenWidth, h = source ? source->Height() : screenHeight;
    // The part that overlaps the source. A rectangle at x -2 with width 4 reads columns 0 and 1.
    const int x0 = std::max(0, rect.x), y0 = std::max(0, rect.y);
    const int x1 = std::min(w, rect.x + rect.width), y1 = std::min(h, rect.y + rect.height);
    if (x1 <= x0 || y1 <= y0) return out;
    bool floats = false;
    std::unique_ptr<ReadFrom> read;
    if (source) {
        if (!source->Create() || source->Format() == TextureFormat::Depth) return out;
        Resolve(*source);
        // Held by pointer because the screen needs none, and it must outlive the read further
        // down.
        read = std::make_unique<ReadFrom>(TargetOf(*source)->texture, TargetOf(*source)->target, false);
        floats = IsFloatFormat(source->Format());
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, screenFbo);
    }
    const int cw = x1 - x0, ch = y1 - y0;
    std::vector<Color> colors(static_cast<std::size_t>(cw) * ch);
    // OpenGL ES reads float targets back as GL_FLOAT and normalized ones as GL_UNSIGNED_BYTE; both
    // end up as Color, so one encoder serves for any output format.
    if (floats) {
        std::vector<float> px(colors.size() * 4);
        glReadPixels(x0, y0, cw, ch, GL_RGBA, GL_FLOAT, px.data());
        for (std::size_t i = 0; i < colors.size(); ++i)
            colors[i] = {px[i * 4], px[i * 4 + 1], px[i * 4 + 2], px[i * 4 + 3]};
    } else {
        std::vector<std::uint8_t> px(colors.size() * 4);
        glReadPixels(x0, y0, cw, ch, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        for (std::size_t i = 0; i < colors.size(); ++i)
            colors[i] = Color32(px[i * 4], px[i * 4 + 1], px[i * 4 + 2], px[i * 4 + 3]).ToColor();
    }
    read.reset();
    glBindFramebuffer(GL_FRAMEBUFFER, currentFbo);
    // Puts each pixel at its place in the full rectangle: with x -2 as above, source column 0
    // lands in column 2 of the output.
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x)
            EncodePixel(
                out.data() +
                    (static_cast<std::size_t>(y + y0 - rect.y) * rect.width + (x + x0 - rect.x)) * bpp,
                format, colors[static_cast<std::size_t>(y) * cw + x]);
    return out;
}

// ---- Buffers

namespace {
// Makes the GL buffer on first use, filled with zeros, since glBufferData without data would leave
// its contents undefined. Its size is fixed at that moment.
GlBuffer* BufferOf(const ComputeBuffer& b) {
    auto* n = dynamic_cast<GlBuffer*>(b.Native());
    if (!n) {
        auto made = std::make_unique<GlBuffer>();
        glGenBuffers(1, &made->id);
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, made->id);
        std::vector<std::uint8_t> zeros(b.SizeBytes(), 0);
        glBufferData(GL_SHADER_STORAGE_BUFFER, static_cast<GLsizeiptr>(zeros.size()), zeros.data(),
                     GL_DYNAMIC_COPY);
        n = made.get();
        b.SetNative(std::move(made));
    }
    return n;
}
}  // namespace

// Asking for the name makes the buffer if there is none yet.
GLuint BufferName(const ComputeBuffer& b) { return BufferOf(b)->id; }

// The range must lie inside the buffer, or GL refuses the write and changes nothing. Bytes not yet
// written read as zero.
void Device::WriteBuffer(ComputeBuffer& buffer, std::size_t offset, std::span<const std::uint8_t> bytes) {
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, BufferOf(buffer)->id);
    glBufferSubData(GL_SHADER_STORAGE_BUFFER, static_cast<GLintptr>(offset),
                    static_cast<GLsizeiptr>(bytes.size()), bytes.data());
}

// Returns a copy of the whole buffer. If it cannot be mapped, the result keeps its size and holds
// zeros.
std::vector<std::uint8_t> Device::ReadBuffer(const ComputeBuffer& buffer) {
    std::vector<std::uint8_t> out(buffer.SizeBytes());
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, BufferOf(buffer)->id);
    // Shader writes to storage buffers are not ordered with later reads by themselves; without the
    // barrier the map could show contents from before a dispatch.
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    if (const void* p = glMapBufferRange(GL_SHADER_STORAGE_BUFFER, 0, static_cast<GLsizeiptr>(out.size()),
                                         GL_MAP_READ_BIT)) {
        std::memcpy(out.data(), p, out.size());
        glUnmapBuffer(GL_SHADER_STORAGE_BUFFER);
    }
    return out;
}

}  // namespace platform::gles
