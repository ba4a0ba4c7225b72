#pragma once
// A material: a shader with property values and keywords. Values not set fall back to the
// global shader values, then to the shader's declared defaults. Renderers refer to materials
// without owning them; whoever creates a material destroys it.
//
//   auto wood = Material::Create("Engine/StandardLit");   // nullptr when the shader is missing
//   wood->SetColor("_BaseColor", Color::FromRgb(0x8a5a33));
//   wood->SetTexture("_BaseMap", oakTexture);
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/render/Properties.h"
#include "platform/render/Shader.h"

namespace platform {

class Material final : public Object {
public:
    // A material on a shader (which must outlive it; cached shaders do until the renderer stops).
    explicit Material(Shader* shader, std::string name = "");
    // A material on the shader at a resource path; nullptr when the shader cannot be found.
    static std::unique_ptr<Material> Create(std::string_view shaderPath, std::string name = "");
    // A copy with the same shader, values, keywords and queue.
    std::unique_ptr<Material> Copy() const;
    ~Material() override;

    const std::string& GetName() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    Shader* GetShader() const { return shader.Get(); }
    // Changes the shader; the values are kept.
    void SetShader(Shader* value) { shader = value; }
    // The queue the material draws in: its own when set (>= 0), else the shader's.
    int RenderQueueValue() const;
    void SetRenderQueue(int queue) { renderQueue = queue; }
    // Copies values and keywords from another material (the shader stays).
    void CopyPropertiesFrom(const Material& other);

    void SetFloat(std::string_view name, float v);
    void SetFloat(int id, float v) { values.SetFloat(id, v); }
    void SetInt(std::string_view name, int v);
    void SetInt(int id, int v) { values.SetInt(id, v); }
    void SetVector(std::string_view name, Vector4 v);
    void SetVector(int id, Vector4 v) { values.SetVector(id, v); }
    void SetColor(std::string_view name, Color c);
    void SetColor(int id, Color c) { values.SetColor(id, c); }
    void SetMatrix(std::string_view name, const Matrix4x4& m);
    void SetMatrix(int id, const Matrix4x4& m) { values.SetMatrix(id, m); }
    void SetTexture(std::string_view name, const Texture* t);
    void SetTexture(int id, const Texture* t) { values.SetTexture(id, t); }
    void SetTextureScale(std::string_view name, Vector2 scale);
    void SetTextureOffset(std::string_view name, Vector2 offset);
    void SetBuffer(std::string_view name, const ComputeBuffer* b);
    void SetFloatArray(std::string_view name, std::span<const float> v);
    void SetVectorArray(std::string_view name, std::span<const Vector4> v);
    void SetVectorArray(int id, std::span<const Vector4> v) { values.SetVectorArray(id, v); }
    void SetMatrixArray(std::string_view name, std::span<const Matrix4x4> v);

    // The material's value, else the shader's default, else zero.
    float GetFloat(std::string_view name) const;
    int GetInt(std::string_view name) const;
    Vector4 GetVector(std::string_view name) const;
    Color GetColor(std::string_view name) const;
    Matrix4x4 GetMatrix(std::string_view name) const;
    Texture* GetTexture(std::string_view name) const;
    Vector2 GetTextureScale(std::string_view name) const;
    Vector2 GetTextureOffset(std::string_view name) const;
    // Whether the shader declares the property or the material has a value for it.
    bool HasProperty(std::string_view name) const;
    bool HasProperty(int id) const;

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    void SetKeyword(std::string_view keyword, bool on) {
        on ? EnableKeyword(keyword) : DisableKeyword(keyword);
    }
    const std::vector<std::string>& EnabledKeywords() const { return keywords; }

    int PassCount() const;
    // The pass of that name, -1 when none (or no shader).
    int FindPass(std::string_view passName) const;

    const PropertySheet& Values() const { return values; }

private:
    Handle<Shader> shader;
    std::string name;
    int renderQueue = -1;
    PropertySheet values;
    std::vector<std::string> keywords;  // sorted
};

}  // namespace platform
