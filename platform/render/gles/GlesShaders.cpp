// Programs: building each stage's source, compiling and linking, reading the uniforms back, and
// setting them from a draw's property chain. Compute dispatch.
#include <algorithm>
#include <cstring>
#include <set>

#include "platform/core/Log.h"
#include "platform/render/BuiltinShaders.h"
#include "platform/render/Shader.h"
#include "platform/render/gles/GlesDevice.h"

namespace platform::gles {

GLuint BufferName(const ComputeBuffer& b);

// A failed build is kept with id 0 and owns nothing in GL, so it is skipped. The GL context must
// still be current when a set goes.
GlProgramSet::~GlProgramSet() {
    for (auto& [key, p] : programs)
        if (p.id) glDeleteProgram(p.id);
}

namespace {

// GLSL ES gives no default precision to floats in a fragment shader, nor to most sampler and image
// types, and a declaration without one does not compile. Integer samplers and samplerCubeShadow
// are not covered by this list.
const char* kPrecisions =
    "precision highp float;\nprecision highp int;\nprecision highp sampler2D;\nprecision highp sampler3D;\n"
    "precision highp samplerCube;\nprecision highp sampler2DArray;\nprecision highp sampler2DShadow;\n"
    "precision highp sampler2DArrayShadow;\nprecision highp image2D;\nprecision highp image3D;\n"
    "precision highp image2DArray;\n";

// Fixed locations let one vertex layout serve every program built with these inputs, instead of
// leaving the numbers to the linker. A pass's own vertex source must not declare these names
// again.
const char* kVertexInputs =
    "layout(location = 0) in vec3 a_Position;\nlayout(location = 1) in vec3 a_Normal;\n"
    "layout(location = 2) in vec4 a_Tangent;\nlayout(location = 3) in vec4 a_Color;\n"
    "layout(location = 4) in vec4 a_Texcoord0;\nlayout(location = 5) in vec4 a_Texcoord1;\n"
    "layout(location = 6) in vec4 a_Texcoord2;\nlayout(location = 7) in vec4 a_Texcoord3;\n"
    "layout(location = 8) in vec4 a_Texcoord4;\nlayout(location = 9) in vec4 a_Texcoord5;\n"
    "layout(location = 10) in vec4 a_Texcoord6;\nlayout(location = 11) in vec4 a_Texcoord7;\n";

// One triangle over the whole target; v_Texcoord runs 0..1 across it, then scale and offset.
const char* kFullscreenVertex =
    "uniform highp vec4 _BlitScaleBias;\nout highp vec2 v_Texcoord;\nvoid main() {\n"
    "    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));\n"
    "    v_Texcoord = p * _BlitScaleBias.xy + _BlitScaleBias.zw;\n"
    "    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);\n}\n";

// Builds the text that goes before a stage's own code. Bit i of variant switches on keywords[i]:
// with keywords A, B and C, variant 5 defines A and C. A 32-bit key has room for 32 keywords at
// most. The defines come before the core source so that it can branch on them too.
std::string Prelude(const std::vector<std::string>& keywords, std::uint32_t variant, const char* stage) {
    // GLSL ES accepts the version directive only at the very start, so nothing may be put before
    // it.
    std::string s = "#version 310 es\n";
    for (std::size_t i = 0; i < keywords.size(); ++i)
        if (variant & (1u << i)) s += "#define " + keywords[i] + " 1\n";
    s += std::string("#define ") + stage + " 1\n";
    s += kPrecisions;
    if (const std::string_view* core = BuiltinSource("Engine/Core.glsl")) s += std::string(*core);
    s += "#line 1\n";
    return s;
}

// Link gives a texture unit to the types listed here and ApplyUniforms binds a texture to them. A
// sampler type that is not listed gets no unit and is passed over when values are set.
bool IsSampler(GLenum t) {
    switch (t) {
        case GL_SAMPLER_2D:
        case GL_SAMPLER_3D:
        case GL_SAMPLER_CUBE:
        case GL_SAMPLER_2D_SHADOW:
        case GL_SAMPLER_2D_ARRAY:
        case GL_SAMPLER_2D_ARRAY_SHADOW:
        case GL_SAMPLER_CUBE_SHADOW:
        case GL_INT_SAMPLER_2D:
        case GL_INT_SAMPLER_3D:
        case GL_INT_SAMPLER_CUBE:
        case GL_INT_SAMPLER_2D_ARRAY:
        case GL_UNSIGNED_INT_SAMPLER_2D:
        case GL_UNSIGNED_INT_SAMPLER_3D:
        case GL_UNSIGNED_INT_SAMPLER_CUBE:
        case GL_UNSIGNED_INT_SAMPLER_2D_ARRAY:
            return true;
        default:
            return false;
    }
}

bool IsImage(GLenum t) {
    switch (t) {
        case GL_IMAGE_2D:
        case GL_IMAGE_3D:
        case GL_IMAGE_CUBE:
        case GL_IMAGE_2D_ARRAY:
        case GL_INT_IMAGE_2D:
        case GL_INT_IMAGE_3D:
        case GL_INT_IMAGE_2D_ARRAY:
        case GL_UNSIGNED_INT_IMAGE_2D:
        case GL_UNSIGNED_INT_IMAGE_3D:
        case GL_UNSIGNED_INT_IMAGE_2D_ARRAY:
            return true;
        default:
            return false;
    }
}

// Gives the format for binding a texture as a shader image. 0 means that it cannot be bound, and
// ApplyUniforms then leaves the image unit alone.
GLenum ImageFormat(TextureFormat f) {
    switch (f) {
        case TextureFormat::RGBA8:
            return GL_RGBA8;
        case TextureFormat::RGBA16F:
            return GL_RGBA16F;
        case TextureFormat::RGBA32F:
            return GL_RGBA32F;
        case TextureFormat::R32F:
            return GL_R32F;
        default:
            return 0;
    }
}

std::set<std::string>& Reported() {
    static std::set<std::string> reported;
    return reported;
}

// Compiles each stage into shaders (which the caller deletes); false with the errors added to
// log when one does not compile.
bool CompileStages(const std::vector<std::pair<GLenum, std::string>>& stages, std::vector<GLuint>& shaders,
                   std::string& log) {
    // A failed stage does not end the loop, so the log gathers the errors of every stage in one
    // go.
    bool ok = true;
    for (const auto& [type, source] : stages) {
        GLuint s = glCreateShader(type);
        const char* text = source.c_str();
        glShaderSource(s, 1, &text, nullptr);
        glCompileShader(s);
        GLint status = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &status);
        if (!status) {
            GLint length = 0;
            glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
            // The reported length counts the terminating null and can be 0 when the driver has
            // nothing to say. At least one byte keeps the string valid, and c_str() below cuts it
            // at the terminator.
            std::string info(static_cast<std::size_t>(std::max(1, length)), '\0');
            glGetShaderInfoLog(s, length, nullptr, info.data());
            log += (type == GL_VERTEX_SHADER     ? "vertex: "
                    : type == GL_FRAGMENT_SHADER ? "fragment: "
                                                 : "compute: ") +
                   std::string(info.c_str());
            ok = false;
        }
        // Added even when it failed, since the caller deletes whatever is in the list.
        shaders.push_back(s);
    }
    return ok;
}

// The set lasts as long as the process, so each name is logged once. The name holds no variant:
// when two variants of one pass fail, only the first one's log appears.
void ReportOnce(const std::string& what, const std::string& log) {
    if (Reported().insert(what).second) Log::Warning(what + " does not compile on this device: " + log);
}

// The stages of a pass's program with these keywords, and whether it draws the full screen.
std::vector<std::pair<GLenum, std::string>> PassStages(const Shader& shader, int pass, std::uint32_t variant,
                                                       bool& fullscreen) {
    const ShaderPass& p = shader.Pass(pass);
    // An empty vertex source is what marks a full-screen pass. ProgramFor keeps the flag with the
    // program.
    fullscreen = p.vertex.empty();
    // Both stages get the same variant, so that outputs and inputs declared under a keyword still
    // match at link time.
    std::string vertex = Prelude(shader.Keywords(), variant, "VERTEX");
    if (fullscreen) {
        // Vertices 0, 1 and 2 give p = (0,0), (2,0) and (0,2), which land at (-1,-1), (3,-1) and
        // (-1,3). That triangle covers the whole target without any vertex buffer. The pass's
        // common text is not added to this stage.
        vertex += kFullscreenVertex;
    } else {
        vertex += kVertexInputs;
        vertex += p.common + p.vertex;
    }
    std::string fragment = Prelude(shader.Keywords(), variant, "FRAGMENT");
    // Matches the output of the built-in vertex stage. A full-screen pass must therefore not
    // declare v_Texcoord itself.
    if (fullscreen) fragment += "in highp vec2 v_Texcoord;\n";
    fragment += p.common + p.fragment;
    return {{GL_VERTEX_SHADER, std::move(vertex)}, {GL_FRAGMENT_SHADER, std::move(fragment)}};
}

std::string PassName(const Shader& shader, int pass) {
    return "Shader " + shader.Path() + " pass \"" + shader.Pass(pass).name + "\"";
}

// Finds the programs kept on a shader, attaching an empty set on first use. The shader owns the
// set from then on, so the plain pointer is taken before the unique_ptr is moved away.
GlProgramSet& ProgramSetOf(const GpuResource& shader) {
    auto* set = dynamic_cast<GlProgramSet*>(shader.Native());
    if (!set) {
        auto made = std::make_unique<GlProgramSet>();
        set = made.get();
        shader.SetNative(std::move(made));
    }
    return *set;
}

}  // namespace

// Compiles and links the stages, then reads back what ApplyUniforms needs to set values without
// asking GL again. On failure the result has id 0 and empty lists, and the log is reported. On
// success the new program is left current, so callers must select their own program before they
// draw or dispatch.
Program Device::Link(const std::vector<std::pair<GLenum, std::string>>& stages, const std::string& what) {
    Program p;
    std::vector<GLuint> shaders;
    std::string log;
    const bool ok = CompileStages(stages, shaders, log);
    if (ok) {
        p.id = glCreateProgram();
        for (GLuint s : shaders) glAttachShader(p.id, s);
        glLinkProgram(p.id);
        GLint status = 0;
        glGetProgramiv(p.id, GL_LINK_STATUS, &status);
        if (!status) {
            GLint length = 0;
            glGetProgramiv(p.id, GL_INFO_LOG_LENGTH, &length);
            std::string info(static_cast<std::size_t>(std::max(1, length)), '\0');
            glGetProgramInfoLog(p.id, length, nullptr, info.data());
            log += "link: " + std::string(info.c_str());
        }
        // Detached before a failed program goes: detaching from program 0 would leave an error
        // behind for the next call that checks for one.
        for (GLuint s : shaders) glDetachShader(p.id, s);
        if (!status) {
            glDeleteProgram(p.id);
            p.id = 0;
        }
    }
    // Reached whether or not the stages compiled. A linked program keeps its own code and no
    // longer needs the shader objects.
    for (GLuint s : shaders) glDeleteShader(s);
    if (!p.id) {
        ReportOnce(what, log);
        return p;
    }
    // The uniforms and buffer blocks it reads, and fixed texture units for its samplers.
    glUseProgram(p.id);
    GLint count = 0;
    glGetProgramiv(p.id, GL_ACTIVE_UNIFORMS, &count);
    // Units are counted per program in the order GL lists the uniforms, and only samplers use them
    // up: a sampler, a float and a sampler give units 0 and 1.
    GLint unit = 0;
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(p.id, static_cast<GLuint>(i), sizeof name, &length, &size, &type, name);
        const GLuint index = static_cast<GLuint>(i);
        GLint block = -1;
        glGetActiveUniformsiv(p.id, 1, &index, GL_UNIFORM_BLOCK_INDEX, &block);
        // Members of a uniform block have no location of their own and cannot be set with
        // glUniform calls, so only those outside any block (index -1) are kept.
        if (block != -1) continue;
        std::string n(name, static_cast<std::size_t>(length));
        // GL lists an array under its first element, so "_Weights[0]" becomes "_Weights", the name
        // under which its property is set. The element count is in size.
        if (n.size() > 3 && n.compare(n.size() - 3, 3, "[0]") == 0) n.resize(n.size() - 3);
        // Struct members and elements of nested arrays, such as "light.color", have no single
        // property name to match, so they are left out.
        if (n.find('.') != std::string::npos || n.find('[') != std::string::npos) continue;
        Uniform u;
        u.id = Shader::PropertyToID(n);
        u.location = glGetUniformLocation(p.id, n.c_str());
        u.type = type;
        u.size = size;
        if (IsSampler(type)) {
            u.unit = unit++;
            // glUniform1i acts on the current program, which is why the program is selected before
            // this loop. The unit never changes afterwards, so draws only bind textures to it.
            glUniform1i(u.location, u.unit);
        } else if (IsImage(type)) {
            // OpenGL ES does not let an image's unit be set from outside, so the one given by the
            // shader's binding layout is read back instead.
            glGetUniformiv(p.id, u.location, &u.unit);
        }
        p.uniforms.push_back(u);
    }
    GLint blocks = 0;
    glGetProgramInterfaceiv(p.id, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &blocks);
    for (GLint i = 0; i < blocks; ++i) {
        char name[256];
        GLsizei length = 0;
        glGetProgramResourceName(p.id, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i), sizeof name, &length,
                                 name);
        const GLenum prop = GL_BUFFER_BINDING;
        GLint binding = 0;
        glGetProgramResourceiv(p.id, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i), 1, &prop, 1, nullptr,
                               &binding);
        // The property is matched by the name of the block, not by that of an instance declared
        // after it. The binding point is the one the shader gave.
        p.blocks.push_back(
            {Shader::PropertyToID(std::string(name, static_cast<std::size_t>(length))), binding});
    }
    return p;
}

// Builds a program on first use and returns the kept one afterwards. A failed build is kept as
// well, so it is not tried again on every draw. The result is not null in that case, so callers
// have to check the id.
const Program* Device::ProgramFor(const Shader& shader, int pass, std::uint32_t variant) {
    GlProgramSet& set = ProgramSetOf(shader);
    const auto key = std::make_pair(pass, variant);
    if (auto it = set.programs.find(key); it != set.programs.end()) return &it->second;
    bool fullscreen = false;
    auto stages = PassStages(shader, pass, variant, fullscreen);
    Program program = Link(stages, PassName(shader, pass));
    program.fullscreen = fullscreen;
    // A pass without keywords that compiles but does not link makes the shader unsupported, as
    // one that does not compile does.
    if (!program.id && variant == 0) set.supported = 0;
    return &(set.programs[key] = std::move(program));
}

const Program* Device::ProgramFor(const ComputeShader& shader, int kernel, std::uint32_t variant) {
    GlProgramSet* set = &ProgramSetOf(shader);
    const auto key = std::make_pair(kernel, variant);
    if (auto it = set->programs.find(key); it != set->programs.end()) return &it->second;
    const ComputeKernel& k = shader.Kernel(kernel);
    std::string source = Prelude(shader.Keywords(), variant, "COMPUTE");
    // The group size must be a constant in the source, so it is written in from the kernel: sizes
    // 8, 8 and 1 give local_size_x = 8, local_size_y = 8, local_size_z = 1.
    source += "layout(local_size_x = " + std::to_string(k.groupX) +
              ", local_size_y = " + std::to_string(k.groupY) +
              ", local_size_z = " + std::to_string(k.groupZ) + ") in;\n";
    source += k.code;
    Program program =
        Link({{GL_COMPUTE_SHADER, source}}, "Compute shader " + shader.Path() + " kernel " + k.name);
    return &(set->programs[key] = std::move(program));
}

// A negative supported means not checked yet, 0 means no and 1 means yes. Only variant 0 is tried
// here. If ProgramFor later fails to link that variant, it sets 0 and further calls return false.
bool Device::Compile(const Shader& shader) {
    GlProgramSet& set = ProgramSetOf(shader);
    if (set.supported < 0) {
        // Each pass is compiled to see that the device takes it, and linked only when first
        // drawn: a linked program holds the driver's compiled code, and passes the morning never
        // draws (effects switched off, other routes' surfaces) would hold theirs all along.
        bool ok = true;
        for (int p = 0; p < shader.PassCount() && ok; ++p) {
            bool fullscreen = false;
            std::vector<GLuint> shaders;
            std::string log;
            ok = CompileStages(PassStages(shader, p, 0, fullscreen), shaders, log);
            // Nothing compiled here is kept. ProgramFor compiles the pass again from source when
            // it is first needed.
            for (GLuint s : shaders) glDeleteShader(s);
            if (!ok) ReportOnce(PassName(shader, p), log);
        }
        set.supported = ok ? 1 : 0;
    }
    return set.supported == 1;
}

bool Device::Compile(const ComputeShader& shader) {
    if (!caps.supportsCompute) return false;
    // Makes sure the program set is attached before it is fetched below. The program itself is
    // kept, so the loop gets kernel 0 without a second build.
    ProgramFor(shader, 0, 0);
    auto* set = dynamic_cast<GlProgramSet*>(shader.Native());
    if (set->supported < 0) {
        bool ok = true;
        // Kernels are linked here, not just compiled as passes are, and the programs stay ready
        // for Dispatch. The first failure ends the loop.
        for (int k = 0; k < shader.KernelCount() && ok; ++k) ok = ProgramFor(shader, k, 0)->id != 0;
        set->supported = ok ? 1 : 0;
    }
    return set->supported == 1;
}

// The program must be current, since glUniform calls act on the current one. GL keeps uniform
// values with the program between draws, so a default is written where the chain has no value;
// otherwise an earlier draw's value would show through.
void Device::ApplyUniforms(const Program& program, const PropertyChain& values) {
    static std::vector<float> zeros;
    for (const Uniform& u : program.uniforms) {
        const PropertyValue* v = values.Find(u.id);
        const GLsizei n = u.size;
        // Sixteen floats per element is enough for even a mat4, so an array of 8 asks for 128. The
        // buffer only grows and is shared by all calls, which saves an allocation per draw.
        if (zeros.size() < static_cast<std::size_t>(n) * 16)
            zeros.assign(static_cast<std::size_t>(n) * 16, 0.0f);
        if (IsSampler(u.type)) {
            const Texture* t = v && v->kind == PropertyKind::Texture ? v->texture.Get() : nullptr;
            // Called with null when the property is missing or is not a texture, so the unit is
            // still dealt with for this draw.
            BindTexture(u.unit, t, u.type, v ? v->integer : 0);
            continue;
        }
        if (IsImage(u.type)) {
            auto* rt = v && v->kind == PropertyKind::Texture ? dynamic_cast<RenderTexture*>(v->texture.Get())
                                                             : nullptr;
            const GLenum format = rt ? ImageFormat(rt->Format()) : 0;
            // GL has no sRGB image formats, and only textures made for random writes qualify.
            // Create comes last so that nothing is allocated for a texture that another test rules
            // out.
            if (rt && rt->RandomWrite() && format && !rt->IsSRGB() && rt->Create()) {
                GlRenderTarget* target = TargetOf(*rt);
                glBindImageTexture(static_cast<GLuint>(u.unit), target->texture, 0,
                                   rt->Dimension() == TextureDimension::Tex2DArray ? GL_TRUE : GL_FALSE, 0,
                                   GL_READ_WRITE, format);
                // The shader can write level 0 only, so the smaller levels no longer match it.
                target->mipsPending = true;
            }
            continue;
        }
        switch (u.type) {
            case GL_FLOAT:
                if (v && v->kind == PropertyKind::FloatArray && !v->floats.empty()) {
                    // The smaller count keeps GL from reading past the stored values. With 5
                    // floats for an array of 8, elements 5 to 7 keep what they had.
                    glUniform1fv(u.location, std::min<GLsizei>(n, static_cast<GLsizei>(v->floats.size())),
                                 v->floats.data());
                } else if (v && n == 1) {
                    glUniform1f(u.location,
                                v->kind == PropertyKind::Int ? static_cast<float>(v->integer) : v->vector.x);
                } else {
                    glUniform1fv(u.location, n, zeros.data());
                }
                break;
            case GL_FLOAT_VEC2:
            case GL_FLOAT_VEC3:
            case GL_FLOAT_VEC4: {
                const int comps = u.type == GL_FLOAT_VEC2 ? 2 : (u.type == GL_FLOAT_VEC3 ? 3 : 4);
                if (v && v->kind == PropertyKind::VectorArray && !v->vectors.empty()) {
                    const GLsizei count = std::min<GLsizei>(n, static_cast<GLsizei>(v->vectors.size()));
                    std::vector<float> packed;
                    // GL reads the components without gaps, while each stored vector has four. Two
                    // vectors for a vec3 array are packed into 6 floats, not 8.
                    for (GLsizei i = 0; i < count; ++i)
                        for (int c = 0; c < comps; ++c) packed.push_back(v->vectors[i][c]);
                    if (comps == 2) glUniform2fv(u.location, count, packed.data());
                    if (comps == 3) glUniform3fv(u.location, count, packed.data());
                    if (comps == 4) glUniform4fv(u.location, count, packed.data());
                    break;
                }
                Vector4 x = v ? v->vector : Vector4{};
                // Only values stored as colours are converted; plain vectors pass unchanged. Alpha
                // is not a colour intensity, so it is taken from the original value.
                if (v && v->kind == PropertyKind::Color && caps.linearColor) {
                    const Color lin = Color::FromVector4(x).Linear();
                    x = {lin.r, lin.g, lin.b, x.w};
                }
                if (comps == 2) glUniform2f(u.location, x.x, x.y);
                if (comps == 3) glUniform3f(u.location, x.x, x.y, x.z);
                if (comps == 4) glUniform4f(u.location, x.x, x.y, x.z, x.w);
                break;
            }
            case GL_INT:
            case GL_BOOL:
                // A value that is not an integer is cut towards zero, so 2.7 becomes 2. A missing
                // one gives 0, which is false for a bool.
                glUniform1i(
                    u.location,
                    v ? (v->kind == PropertyKind::Int ? v->integer : static_cast<int>(v->vector.x)) : 0);
                break;
            case GL_FLOAT_MAT4:
                if (v && v->kind == PropertyKind::MatrixArray && !v->matrices.empty()) {
                    glUniformMatrix4fv(u.location,
                                       std::min<GLsizei>(n, static_cast<GLsizei>(v->matrices.size())),
                                       GL_FALSE, v->matrices[0].m);
                } else if (v && v->kind == PropertyKind::Matrix) {
                    glUniformMatrix4fv(u.location, 1, GL_FALSE, v->matrix.m);
                } else {
                    static const Matrix4x4 identity;
                    // A missing matrix does not become zeros, which would collapse every position
                    // to one point. The loop relies on array elements having consecutive
                    // locations.
                    for (GLsizei i = 0; i < n; ++i)
                        glUniformMatrix4fv(u.location + i, 1, GL_FALSE, identity.m);
                }
                break;
            case GL_FLOAT_MAT3: {
                const Matrix4x4 m = v && v->kind == PropertyKind::Matrix ? v->matrix : Matrix4x4{};
                // Takes the upper-left 3x3 part, column by column, leaving out entries 3, 7 and 11
                // and the whole last column, which holds the translation.
                const float m3[9] = {m.m[0], m.m[1], m.m[2], m.m[4], m.m[5], m.m[6], m.m[8], m.m[9], m.m[10]};
                glUniformMatrix3fv(u.location, 1, GL_FALSE, m3);
                break;
            }
            default:
                break;
        }
    }
    // A block without a buffer in the chain leaves its binding point as it was.
    for (const BufferBlock& b : program.blocks) {
        const PropertyValue* v = values.Find(b.id);
        const ComputeBuffer* buffer = v && v->kind == PropertyKind::Buffer ? v->buffer.Get() : nullptr;
        if (buffer)
            glBindBufferBase(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(b.binding), BufferName(*buffer));
    }
}

// Runs a kernel with x, y and z work groups, not single invocations: 16 groups of local size 8
// make 128 invocations along that axis. Nothing happens when the shader is unsupported or its
// variant did not build.
void Device::Dispatch(const ComputeShader& shader, int kernel, int x, int y, int z,
                      const PropertyChain& values) {
    if (!Compile(shader)) return;
    std::uint32_t variant = 0;
    for (std::size_t i = 0; i < shader.Keywords().size(); ++i) {
        const auto& k = shader.Keywords()[i];
        const auto& on = shader.EnabledKeywords();
        // A keyword counts when it is on for this shader or globally. Bits follow the order of
        // Keywords(), as Prelude expects: the first and third of three give 1 + 4 = 5.
        if (std::find(on.begin(), on.end(), k) != on.end() || Shader::IsKeywordEnabled(k)) variant |= 1u << i;
    }
    const Program* p = ProgramFor(shader, kernel, variant);
    // Compile has only vouched for variant 0, so a variant with keywords can still have failed.
    if (!p || !p->id) return;
    glUseProgram(p->id);
    ApplyUniforms(*p, values);
    glDispatchCompute(static_cast<GLuint>(x), static_cast<GLuint>(y), static_cast<GLuint>(z));
    // GL does not order a shader's image and buffer writes before later reads by itself. The full
    // barrier covers whatever use comes next.
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
}

}  // namespace platform::gles
