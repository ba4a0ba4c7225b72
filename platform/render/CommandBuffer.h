#pragma once
// A list of rendering commands recorded now and executed later in order: at once with
// Graphics::ExecuteCommandBuffer, or as the body of a pass (RenderPass.h). Property blocks and
// values are copied when recorded; meshes, materials and textures are referred to by handle and
// skipped if destroyed before execution.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Geometry.h"
#include "platform/math/Matrix4x4.h"
#include "platform/render/Mesh.h"
#include "platform/render/Properties.h"

namespace platform {

class Material;
class Texture;
class RenderTexture;
class Renderer;
class ComputeShader;
class ComputeBuffer;

namespace command {
struct SetTarget {
    Handle<RenderTexture> color, depth;  // no colour: the screen (or the pass's attachments)
    bool screen = false;
    int mip = 0, slice = 0;
};
struct Clear {
    bool depth = true, color = true;
    Color value{};
    float depthValue = 1;
};
struct Viewport {
    RectInt rect{};
};
struct ViewProjection {
    Matrix4x4 view{}, projection{};
};
struct DrawMesh {
    Handle<Mesh> mesh;
    Matrix4x4 matrix{};
    Handle<Material> material;
    int subMesh = 0, pass = 0;
    PropertySheet properties;
};
struct DrawRenderer {
    Handle<Renderer> renderer;
    Handle<Material> material;
    int subMesh = 0, pass = 0;
};
struct DrawProcedural {
    Matrix4x4 matrix{};
    Handle<Material> material;
    int pass = 0;
    MeshTopology topology = MeshTopology::Triangles;
    int vertexCount = 0, instanceCount = 1;
    PropertySheet properties;
};
struct DrawRendererList {
    int list = -1;
};
struct Blit {
    Handle<Texture> source;
    Handle<RenderTexture> destination;
    bool toCurrent = false;     // into the current target instead of destination
    Handle<Material> material;  // empty: a plain copy
    int pass = 0;
    Vector4 scaleBias{1, 1, 0, 0};
};
struct Copy {
    Handle<Texture> source, destination;
};
struct Mips {
    Handle<RenderTexture> texture;
};
struct Global {
    int id = -1;
    PropertyValue value;
};
struct ComputeParam {
    Handle<ComputeShader> shader;
    int id = -1;
    PropertyValue value;
};
struct Dispatch {
    Handle<ComputeShader> shader;
    int kernel = 0, x = 1, y = 1, z = 1;
};
using Any = std::variant<SetTarget, Clear, Viewport, ViewProjection, DrawMesh, DrawRenderer, DrawProcedural,
                         DrawRendererList, Blit, Copy, Mips, Global, ComputeParam, Dispatch>;
}  // namespace command

class CommandBuffer {
public:
    explicit CommandBuffer(std::string name = "") : name(std::move(name)) {}

    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    // Removes every recorded command.
    void Clear() { commands.clear(); }
    int Count() const { return static_cast<int>(commands.size()); }
    const std::vector<command::Any>& Commands() const { return commands; }

    // Renders into a texture (level and slice), with an optional separate depth texture;
    // nullptr renders into the screen. The viewport becomes the whole target.
    void SetRenderTarget(RenderTexture* color, RenderTexture* depth = nullptr, int mip = 0, int slice = 0);
    void ClearRenderTarget(bool clearDepth, bool clearColor, Color color, float depth = 1);
    void SetViewport(RectInt pixels);
    // The view and projection of the draws that follow (outside a camera: identity until set).
    void SetViewProjectionMatrices(const Matrix4x4& view, const Matrix4x4& projection);

    void DrawMesh(const Mesh* mesh, const Matrix4x4& matrix, const Material* material, int subMesh = 0,
                  int pass = 0, const MaterialPropertyBlock* properties = nullptr);
    // Draws a renderer's mesh (its sub-mesh) with another material, at the renderer's place.
    void DrawRenderer(const Renderer* renderer, const Material* material, int subMesh = 0, int pass = 0);
    // Draws vertexCount vertices without a mesh (the shader builds them from gl_VertexID).
    void DrawProcedural(const Matrix4x4& matrix, const Material* material, int pass, MeshTopology topology,
                        int vertexCount, int instanceCount = 1,
                        const MaterialPropertyBlock* properties = nullptr);
    // Draws a renderer list of the pass being recorded (RenderGraph::CreateRendererList).
    void DrawRendererList(int list);

    // Copies source into destination through a material's pass (nullptr: a plain copy); the
    // source is "_MainTex" and "_BlitScaleBias" = (scale, offset). The target becomes destination.
    void Blit(const Texture* source, RenderTexture* destination, const Material* material = nullptr,
              int pass = 0);
    // The same, into the current target.
    void BlitToCurrent(const Texture* source, const Material* material = nullptr, int pass = 0,
                       Vector2 scale = {1, 1}, Vector2 offset = {0, 0});
    // Copies texels of the same size and format.
    void CopyTexture(const Texture* source, Texture* destination);
    void GenerateMips(RenderTexture* texture);

    void SetGlobalFloat(std::string_view name, float v);
    void SetGlobalVector(std::string_view name, Vector4 v);
    void SetGlobalMatrix(std::string_view name, const Matrix4x4& m);
    void SetGlobalTexture(std::string_view name, const Texture* t);
    void SetGlobalTexture(int id, const Texture* t);
    void SetGlobalBuffer(std::string_view name, const ComputeBuffer* b);

    void SetComputeFloatParam(ComputeShader* shader, std::string_view name, float v);
    void SetComputeIntParam(ComputeShader* shader, std::string_view name, int v);
    void SetComputeVectorParam(ComputeShader* shader, std::string_view name, Vector4 v);
    void SetComputeMatrixParam(ComputeShader* shader, std::string_view name, const Matrix4x4& m);
    void SetComputeTextureParam(ComputeShader* shader, int kernel, std::string_view name, const Texture* t);
    void SetComputeBufferParam(ComputeShader* shader, int kernel, std::string_view name,
                               const ComputeBuffer* b);
    // The same by property id (Shader::PropertyToID).
    void SetComputeFloatParam(ComputeShader* shader, int id, float v);
    void SetComputeVectorParam(ComputeShader* shader, int id, Vector4 v);
    void SetComputeTextureParam(ComputeShader* shader, int kernel, int id, const Texture* t);
    void DispatchCompute(ComputeShader* shader, int kernel, int x, int y, int z);

private:
    std::string name;
    std::vector<command::Any> commands;
};

}  // namespace platform
