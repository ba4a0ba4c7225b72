#include "platform/render/Material.h"

#include <algorithm>

#include "platform/render/Texture.h"

namespace platform {

namespace {
int Id(std::string_view n) { return Shader::PropertyToID(n); }
int StId(std::string_view n) { return Shader::PropertyToID(std::string(n) + "_ST"); }
}  // namespace

Material::Material(Shader* s, std::string n) : shader(s), name(std::move(n)) {}
Material::~Material() = default;

std::unique_ptr<Material> Material::Create(std::string_view shaderPath, std::string n) {
    Shader* s = Shader::Find(shaderPath);
    if (!s) return nullptr;
    return std::make_unique<Material>(s, std::move(n));
}

std::unique_ptr<Material> Material::Copy() const {
    auto m = std::make_unique<Material>(shader.Get(), name);
    m->renderQueue = renderQueue;
    m->values = values;
    m->keywords = keywords;
    return m;
}

int Material::RenderQueueValue() const {
    if (renderQueue >= 0) return renderQueue;
    return shader ? shader->RenderQueueValue() : RenderQueue::Geometry;
}

void Material::CopyPropertiesFrom(const Material& other) {
    values = other.values;
    keywords = other.keywords;
}

void Material::SetFloat(std::string_view n, float v) { values.SetFloat(Id(n), v); }
void Material::SetInt(std::string_view n, int v) { values.SetInt(Id(n), v); }
void Material::SetVector(std::string_view n, Vector4 v) { values.SetVector(Id(n), v); }
void Material::SetColor(std::string_view n, Color c) { values.SetColor(Id(n), c); }
void Material::SetMatrix(std::string_view n, const Matrix4x4& m) { values.SetMatrix(Id(n), m); }
void Material::SetTexture(std::string_view n, const Texture* t) { values.SetTexture(Id(n), t); }
void Material::SetBuffer(std::string_view n, const ComputeBuffer* b) { values.SetBuffer(Id(n), b); }
void Material::SetFloatArray(std::string_view n, std::span<const float> v) { values.SetFloatArray(Id(n), v); }
void Material::SetVectorArray(std::string_view n, std::span<const Vector4> v) {
    values.SetVectorArray(Id(n), v);
}
void Material::SetMatrixArray(std::string_view n, std::span<const Matrix4x4> v) {
    values.SetMatrixArray(Id(n), v);
}

void Material::SetTextureScale(std::string_view n, Vector2 scale) {
    Vector4 st = GetVector(std::string(n) + "_ST");
    if (!values.Has(StId(n)) && !(shader && shader->Defaults().Has(StId(n)))) st = {1, 1, 0, 0};
    values.SetVector(StId(n), {scale.x, scale.y, st.z, st.w});
}

void Material::SetTextureOffset(std::string_view n, Vector2 offset) {
    Vector4 st = GetVector(std::string(n) + "_ST");
    if (!values.Has(StId(n)) && !(shader && shader->Defaults().Has(StId(n)))) st = {1, 1, 0, 0};
    values.SetVector(StId(n), {st.x, st.y, offset.x, offset.y});
}

float Material::GetFloat(std::string_view n) const {
    const int id = Id(n);
    if (values.Has(id)) return values.GetFloat(id);
    return shader ? shader->Defaults().GetFloat(id) : 0.0f;
}
int Material::GetInt(std::string_view n) const {
    const int id = Id(n);
    if (values.Has(id)) return values.GetInt(id);
    return shader ? shader->Defaults().GetInt(id) : 0;
}
Vector4 Material::GetVector(std::string_view n) const {
    const int id = Id(n);
    if (values.Has(id)) return values.GetVector(id);
    return shader ? shader->Defaults().GetVector(id) : Vector4{};
}
Color Material::GetColor(std::string_view n) const { return Color::FromVector4(GetVector(n)); }
Matrix4x4 Material::GetMatrix(std::string_view n) const {
    const int id = Id(n);
    if (values.Has(id)) return values.GetMatrix(id);
    return shader ? shader->Defaults().GetMatrix(id) : Matrix4x4::Identity();
}
Texture* Material::GetTexture(std::string_view n) const { return values.GetTexture(Id(n)); }
Vector2 Material::GetTextureScale(std::string_view n) const {
    const int id = StId(n);
    if (!values.Has(id) && !(shader && shader->Defaults().Has(id))) return {1, 1};
    const Vector4 st = GetVector(std::string(n) + "_ST");
    return {st.x, st.y};
}
Vector2 Material::GetTextureOffset(std::string_view n) const {
    const Vector4 st = GetVector(std::string(n) + "_ST");
    return {st.z, st.w};
}

bool Material::HasProperty(std::string_view n) const { return HasProperty(Id(n)); }
bool Material::HasProperty(int id) const {
    return values.Has(id) || (shader && (shader->FindProperty(id) || shader->Defaults().Has(id)));
}

void Material::EnableKeyword(std::string_view k) {
    auto it = std::lower_bound(keywords.begin(), keywords.end(), k);
    if (it == keywords.end() || *it != k) keywords.insert(it, std::string(k));
}

void Material::DisableKeyword(std::string_view k) {
    auto it = std::lower_bound(keywords.begin(), keywords.end(), k);
    if (it != keywords.end() && *it == k) keywords.erase(it);
}

bool Material::IsKeywordEnabled(std::string_view k) const {
    return std::binary_search(keywords.begin(), keywords.end(), k);
}

int Material::PassCount() const { return shader ? shader->PassCount() : 0; }
int Material::FindPass(std::string_view n) const { return shader ? shader->FindPass(n) : -1; }

}  // namespace platform
