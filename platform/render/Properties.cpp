#include "platform/render/Properties.h"

#include <algorithm>

#include "platform/render/ComputeBuffer.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

namespace platform {

void PropertySheet::Set(int id, PropertyValue value) {
    ++version;
    auto it = std::lower_bound(entries.begin(), entries.end(), id,
                               [](const auto& e, int key) { return e.first < key; });
    if (it != entries.end() && it->first == id)
        it->second = std::move(value);
    else
        entries.insert(it, {id, std::move(value)});
}

const PropertyValue* PropertySheet::Find(int id) const {
    auto it = std::lower_bound(entries.begin(), entries.end(), id,
                               [](const auto& e, int key) { return e.first < key; });
    return it != entries.end() && it->first == id ? &it->second : nullptr;
}

void PropertySheet::Remove(int id) {
    auto it = std::lower_bound(entries.begin(), entries.end(), id,
                               [](const auto& e, int key) { return e.first < key; });
    if (it != entries.end() && it->first == id) {
        entries.erase(it);
        ++version;
    }
}

void PropertySheet::SetFloat(int id, float v) {
    PropertyValue p;
    p.kind = PropertyKind::Float;
    p.vector.x = v;
    Set(id, std::move(p));
}
void PropertySheet::SetInt(int id, int v) {
    PropertyValue p;
    p.kind = PropertyKind::Int;
    p.integer = v;
    p.vector.x = static_cast<float>(v);
    Set(id, std::move(p));
}
void PropertySheet::SetVector(int id, Vector4 v) {
    PropertyValue p;
    p.kind = PropertyKind::Vector;
    p.vector = v;
    Set(id, std::move(p));
}
void PropertySheet::SetColor(int id, Color c) {
    PropertyValue p;
    p.kind = PropertyKind::Color;
    p.vector = c.ToVector4();
    Set(id, std::move(p));
}
void PropertySheet::SetMatrix(int id, const Matrix4x4& m) {
    PropertyValue p;
    p.kind = PropertyKind::Matrix;
    p.matrix = m;
    Set(id, std::move(p));
}
void PropertySheet::SetTexture(int id, const Texture* t) {
    PropertyValue p;
    p.kind = PropertyKind::Texture;
    p.texture = const_cast<Texture*>(t);
    Set(id, std::move(p));
}
void PropertySheet::SetBuffer(int id, const ComputeBuffer* b) {
    PropertyValue p;
    p.kind = PropertyKind::Buffer;
    p.buffer = const_cast<ComputeBuffer*>(b);
    Set(id, std::move(p));
}
// Arrays rewritten every frame keep their storage: an existing array of the same kind is
// written in place.
template <class T>
void PropertySheet::SetArray(int id, PropertyKind kind, std::vector<T> PropertyValue::*member, std::span<const T> v) {
    auto it = std::lower_bound(entries.begin(), entries.end(), id,
                               [](const auto& e, int key) { return e.first < key; });
    if (it != entries.end() && it->first == id && it->second.kind == kind) {
        ++version;
        (it->second.*member).assign(v.begin(), v.end());
        return;
    }
    PropertyValue p;
    p.kind = kind;
    (p.*member).assign(v.begin(), v.end());
    Set(id, std::move(p));
}
void PropertySheet::SetFloatArray(int id, std::span<const float> v) {
    SetArray(id, PropertyKind::FloatArray, &PropertyValue::floats, v);
}
void PropertySheet::SetVectorArray(int id, std::span<const Vector4> v) {
    SetArray(id, PropertyKind::VectorArray, &PropertyValue::vectors, v);
}
void PropertySheet::SetMatrixArray(int id, std::span<const Matrix4x4> v) {
    SetArray(id, PropertyKind::MatrixArray, &PropertyValue::matrices, v);
}

float PropertySheet::GetFloat(int id, float fallback) const {
    const PropertyValue* p = Find(id);
    if (!p) return fallback;
    if (p->kind == PropertyKind::Int) return static_cast<float>(p->integer);
    return p->vector.x;
}
int PropertySheet::GetInt(int id, int fallback) const {
    const PropertyValue* p = Find(id);
    if (!p) return fallback;
    if (p->kind == PropertyKind::Int) return p->integer;
    return static_cast<int>(p->vector.x);
}
Vector4 PropertySheet::GetVector(int id, Vector4 fallback) const {
    const PropertyValue* p = Find(id);
    return p ? p->vector : fallback;
}
Color PropertySheet::GetColor(int id, Color fallback) const {
    const PropertyValue* p = Find(id);
    return p ? Color::FromVector4(p->vector) : fallback;
}
Matrix4x4 PropertySheet::GetMatrix(int id) const {
    const PropertyValue* p = Find(id);
    return p ? p->matrix : Matrix4x4::Identity();
}
Texture* PropertySheet::GetTexture(int id) const {
    const PropertyValue* p = Find(id);
    return p && p->kind == PropertyKind::Texture ? p->texture.Get() : nullptr;
}

void MaterialPropertyBlock::SetFloat(std::string_view name, float v) {
    sheet.SetFloat(Shader::PropertyToID(name), v);
}
void MaterialPropertyBlock::SetInt(std::string_view name, int v) {
    sheet.SetInt(Shader::PropertyToID(name), v);
}
void MaterialPropertyBlock::SetVector(std::string_view name, Vector4 v) {
    sheet.SetVector(Shader::PropertyToID(name), v);
}
void MaterialPropertyBlock::SetColor(std::string_view name, Color c) {
    sheet.SetColor(Shader::PropertyToID(name), c);
}
void MaterialPropertyBlock::SetMatrix(std::string_view name, const Matrix4x4& m) {
    sheet.SetMatrix(Shader::PropertyToID(name), m);
}
void MaterialPropertyBlock::SetTexture(std::string_view name, const Texture* t) {
    sheet.SetTexture(Shader::PropertyToID(name), t);
}
void MaterialPropertyBlock::SetBuffer(std::string_view name, const ComputeBuffer* b) {
    sheet.SetBuffer(Shader::PropertyToID(name), b);
}
void MaterialPropertyBlock::SetFloatArray(std::string_view name, std::span<const float> v) {
    sheet.SetFloatArray(Shader::PropertyToID(name), v);
}
void MaterialPropertyBlock::SetVectorArray(std::string_view name, std::span<const Vector4> v) {
    sheet.SetVectorArray(Shader::PropertyToID(name), v);
}
void MaterialPropertyBlock::SetMatrixArray(std::string_view name, std::span<const Matrix4x4> v) {
    sheet.SetMatrixArray(Shader::PropertyToID(name), v);
}
float MaterialPropertyBlock::GetFloat(std::string_view name) const {
    return sheet.GetFloat(Shader::PropertyToID(name));
}
int MaterialPropertyBlock::GetInt(std::string_view name) const {
    return sheet.GetInt(Shader::PropertyToID(name));
}
Vector4 MaterialPropertyBlock::GetVector(std::string_view name) const {
    return sheet.GetVector(Shader::PropertyToID(name));
}
Color MaterialPropertyBlock::GetColor(std::string_view name) const {
    return sheet.GetColor(Shader::PropertyToID(name));
}
Matrix4x4 MaterialPropertyBlock::GetMatrix(std::string_view name) const {
    return sheet.GetMatrix(Shader::PropertyToID(name));
}
Texture* MaterialPropertyBlock::GetTexture(std::string_view name) const {
    return sheet.GetTexture(Shader::PropertyToID(name));
}
bool MaterialPropertyBlock::HasProperty(std::string_view name) const {
    return sheet.Has(Shader::PropertyToID(name));
}

}  // namespace platform
