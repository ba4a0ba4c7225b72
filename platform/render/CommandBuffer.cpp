#include "platform/render/CommandBuffer.h"

#include "platform/render/ComputeBuffer.h"
#include "platform/render/ComputeShader.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"

namespace platform {

namespace {
PropertyValue Value(PropertyKind kind) {
    PropertyValue v;
    v.kind = kind;
    return v;
}
Handle<Material> M(const Material* m) { return Handle<Material>(const_cast<Material*>(m)); }
Handle<Texture> T(const Texture* t) { return Handle<Texture>(const_cast<Texture*>(t)); }
}  // namespace

void CommandBuffer::SetRenderTarget(RenderTexture* color, RenderTexture* depth, int mip, int slice) {
    command::SetTarget c;
    c.color = color;
    c.depth = depth;
    c.screen = color == nullptr && depth == nullptr;
    c.mip = mip;
    c.slice = slice;
    commands.emplace_back(std::move(c));
}

void CommandBuffer::ClearRenderTarget(bool clearDepth, bool clearColor, Color color, float depth) {
    commands.emplace_back(command::Clear{clearDepth, clearColor, color, depth});
}

void CommandBuffer::SetViewport(RectInt pixels) { commands.emplace_back(command::Viewport{pixels}); }

void CommandBuffer::SetViewProjectionMatrices(const Matrix4x4& view, const Matrix4x4& projection) {
    commands.emplace_back(command::ViewProjection{view, projection});
}

void CommandBuffer::DrawMesh(const Mesh* mesh, const Matrix4x4& matrix, const Material* material, int subMesh,
                             int pass, const MaterialPropertyBlock* properties) {
    command::DrawMesh c;
    c.mesh = const_cast<Mesh*>(mesh);
    c.matrix = matrix;
    c.material = M(material);
    c.subMesh = subMesh;
    c.pass = pass;
    if (properties) c.properties = properties->Sheet();
    commands.emplace_back(std::move(c));
}

void CommandBuffer::DrawRenderer(const Renderer* renderer, const Material* material, int subMesh, int pass) {
    command::DrawRenderer c;
    c.renderer = const_cast<Renderer*>(renderer);
    c.material = M(material);
    c.subMesh = subMesh;
    c.pass = pass;
    commands.emplace_back(std::move(c));
}

void CommandBuffer::DrawProcedural(const Matrix4x4& matrix, const Material* material, int pass,
                                   MeshTopology topology, int vertexCount, int instanceCount,
                                   const MaterialPropertyBlock* properties) {
    command::DrawProcedural c;
    c.matrix = matrix;
    c.material = M(material);
    c.pass = pass;
    c.topology = topology;
    c.vertexCount = vertexCount;
    c.instanceCount = instanceCount;
    if (properties) c.properties = properties->Sheet();
    commands.emplace_back(std::move(c));
}

void CommandBuffer::DrawRendererList(int list) { commands.emplace_back(command::DrawRendererList{list}); }

void CommandBuffer::Blit(const Texture* source, RenderTexture* destination, const Material* material,
                         int pass) {
    command::Blit c;
    c.source = T(source);
    c.destination = destination;
    c.toCurrent = false;
    c.material = M(material);
    c.pass = pass;
    commands.emplace_back(std::move(c));
}

void CommandBuffer::BlitToCurrent(const Texture* source, const Material* material, int pass, Vector2 scale,
                                  Vector2 offset) {
    command::Blit c;
    c.source = T(source);
    c.toCurrent = true;
    c.material = M(material);
    c.pass = pass;
    c.scaleBias = {scale.x, scale.y, offset.x, offset.y};
    commands.emplace_back(std::move(c));
}

void CommandBuffer::CopyTexture(const Texture* source, Texture* destination) {
    commands.emplace_back(command::Copy{T(source), T(destination)});
}

void CommandBuffer::GenerateMips(RenderTexture* texture) {
    command::Mips c;
    c.texture = texture;
    commands.emplace_back(std::move(c));
}

void CommandBuffer::SetGlobalFloat(std::string_view name, float v) {
    PropertyValue p = Value(PropertyKind::Float);
    p.vector.x = v;
    commands.emplace_back(command::Global{Shader::PropertyToID(name), std::move(p)});
}

void CommandBuffer::SetGlobalVector(std::string_view name, Vector4 v) {
    PropertyValue p = Value(PropertyKind::Vector);
    p.vector = v;
    commands.emplace_back(command::Global{Shader::PropertyToID(name), std::move(p)});
}

void CommandBuffer::SetGlobalMatrix(std::string_view name, const Matrix4x4& m) {
    PropertyValue p = Value(PropertyKind::Matrix);
    p.matrix = m;
    commands.emplace_back(command::Global{Shader::PropertyToID(name), std::move(p)});
}

void CommandBuffer::SetGlobalTexture(std::string_view name, const Texture* t) {
    SetGlobalTexture(Shader::PropertyToID(name), t);
}

void CommandBuffer::SetGlobalTexture(int id, const Texture* t) {
    PropertyValue p = Value(PropertyKind::Texture);
    p.texture = T(t);
    commands.emplace_back(command::Global{id, std::move(p)});
}

void CommandBuffer::SetGlobalBuffer(std::string_view name, const ComputeBuffer* b) {
    PropertyValue p = Value(PropertyKind::Buffer);
    p.buffer = const_cast<ComputeBuffer*>(b);
    commands.emplace_back(command::Global{Shader::PropertyToID(name), std::move(p)});
}

namespace {
command::ComputeParam Param(ComputeShader* s, int id, PropertyValue v) {
    command::ComputeParam c;
    c.shader = s;
    c.id = id;
    c.value = std::move(v);
    return c;
}
command::ComputeParam Param(ComputeShader* s, std::string_view name, PropertyValue v) {
    return Param(s, Shader::PropertyToID(name), std::move(v));
}
}  // namespace

void CommandBuffer::SetComputeFloatParam(ComputeShader* s, int id, float v) {
    PropertyValue p = Value(PropertyKind::Float);
    p.vector.x = v;
    commands.emplace_back(Param(s, id, std::move(p)));
}

void CommandBuffer::SetComputeVectorParam(ComputeShader* s, int id, Vector4 v) {
    PropertyValue p = Value(PropertyKind::Vector);
    p.vector = v;
    commands.emplace_back(Param(s, id, std::move(p)));
}

void CommandBuffer::SetComputeTextureParam(ComputeShader* s, int, int id, const Texture* t) {
    PropertyValue p = Value(PropertyKind::Texture);
    p.texture = T(t);
    commands.emplace_back(Param(s, id, std::move(p)));
}

void CommandBuffer::SetComputeFloatParam(ComputeShader* s, std::string_view name, float v) {
    PropertyValue p = Value(PropertyKind::Float);
    p.vector.x = v;
    commands.emplace_back(Param(s, name, std::move(p)));
}

void CommandBuffer::SetComputeIntParam(ComputeShader* s, std::string_view name, int v) {
    PropertyValue p = Value(PropertyKind::Int);
    p.integer = v;
    p.vector.x = static_cast<float>(v);
    commands.emplace_back(Param(s, name, std::move(p)));
}

void CommandBuffer::SetComputeVectorParam(ComputeShader* s, std::string_view name, Vector4 v) {
    PropertyValue p = Value(PropertyKind::Vector);
    p.vector = v;
    commands.emplace_back(Param(s, name, std::move(p)));
}

void CommandBuffer::SetComputeMatrixParam(ComputeShader* s, std::string_view name, const Matrix4x4& m) {
    PropertyValue p = Value(PropertyKind::Matrix);
    p.matrix = m;
    commands.emplace_back(Param(s, name, std::move(p)));
}

void CommandBuffer::SetComputeTextureParam(ComputeShader* s, int, std::string_view name, const Texture* t) {
    PropertyValue p = Value(PropertyKind::Texture);
    p.texture = T(t);
    commands.emplace_back(Param(s, name, std::move(p)));
}

void CommandBuffer::SetComputeBufferParam(ComputeShader* s, int, std::string_view name,
                                          const ComputeBuffer* b) {
    PropertyValue p = Value(PropertyKind::Buffer);
    p.buffer = const_cast<ComputeBuffer*>(b);
    commands.emplace_back(Param(s, name, std::move(p)));
}

void CommandBuffer::DispatchCompute(ComputeShader* s, int kernel, int x, int y, int z) {
    command::Dispatch c;
    c.shader = s;
    c.kernel = kernel;
    c.x = x;
    c.y = y;
    c.z = z;
    commands.emplace_back(std::move(c));
}

}  // namespace platform
