#pragma once
// Shader property values: the sheet that materials, property blocks and the global shader values
// share, and the property block a renderer (or one of its material slots) carries.
//
// Names are interned once (Shader::PropertyToID); every setter has a name and an id form.
// Colours are given as picked (sRGB-encoded); the renderer turns them to linear for shaders.
// Vectors, floats and matrices reach the shaders as given. A texture property "_Name" also
// has the scale and offset vector "_Name_ST" (x, y scale; z, w offset).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector.h"

namespace platform {

class Texture;
class ComputeBuffer;

enum class PropertyKind {
    Float,
    Int,
    Vector,
    Color,
    Matrix,
    Texture,
    FloatArray,
    VectorArray,
    MatrixArray,
    Buffer
};

// The built-in textures a texture property may default to.
enum class DefaultTexture { White, Black, Grey, Bump, Red };

struct PropertyValue {
    PropertyKind kind = PropertyKind::Float;
    Vector4 vector{};  // Float (x), Vector, Color (r, g, b, a as x, y, z, w)
    int integer = 0;   // Int; for Texture: the DefaultTexture used when the handle is empty
    Matrix4x4 matrix{};
    Handle<Texture> texture;
    Handle<ComputeBuffer> buffer;
    std::vector<float> floats;
    std::vector<Vector4> vectors;
    std::vector<Matrix4x4> matrices;
};

// Property values by id, kept sorted. Copyable.
class PropertySheet {
public:
    void Set(int id, PropertyValue value);
    const PropertyValue* Find(int id) const;
    bool Has(int id) const { return Find(id) != nullptr; }
    void Remove(int id);
    void Clear() { entries.clear(); }
    bool Empty() const { return entries.empty(); }
    const std::vector<std::pair<int, PropertyValue>>& Entries() const { return entries; }
    // Bumped by every change, so that users can tell the values moved.
    std::uint64_t Version() const { return version; }

    void SetFloat(int id, float v);
    void SetInt(int id, int v);
    void SetVector(int id, Vector4 v);
    void SetColor(int id, Color c);
    void SetMatrix(int id, const Matrix4x4& m);
    void SetTexture(int id, const Texture* t);
    void SetBuffer(int id, const ComputeBuffer* b);
    void SetFloatArray(int id, std::span<const float> v);
    void SetVectorArray(int id, std::span<const Vector4> v);
    void SetMatrixArray(int id, std::span<const Matrix4x4> v);

    // Values read back as stored; an Int reads as a float and a Float as an int (truncated).
    float GetFloat(int id, float fallback = 0) const;
    int GetInt(int id, int fallback = 0) const;
    Vector4 GetVector(int id, Vector4 fallback = {}) const;
    Color GetColor(int id, Color fallback = Color::Black()) const;
    Matrix4x4 GetMatrix(int id) const;
    Texture* GetTexture(int id) const;

private:
    template <class T>
    void SetArray(int id, PropertyKind kind, std::vector<T> PropertyValue::*member, std::span<const T> v);

    std::vector<std::pair<int, PropertyValue>> entries;
    std::uint64_t version = 1;
};

// The ordered sheets a draw reads its values from: the first sheet that has a property wins.
struct PropertyChain {
    static constexpr int Max = 8;
    const PropertySheet* sheets[Max] = {};
    int count = 0;
    void Push(const PropertySheet* sheet) {
        if (sheet && count < Max) sheets[count++] = sheet;
    }
    const PropertyValue* Find(int id) const {
        for (int i = 0; i < count; ++i)
            if (const PropertyValue* v = sheets[i]->Find(id)) return v;
        return nullptr;
    }
};

// Values that override a renderer's materials for one renderer (or one material slot of it)
// without copying the materials. Copyable; set on a renderer with SetPropertyBlock.
class MaterialPropertyBlock {
public:
    void SetFloat(std::string_view name, float v);
    void SetFloat(int id, float v) { sheet.SetFloat(id, v); }
    void SetInt(std::string_view name, int v);
    void SetInt(int id, int v) { sheet.SetInt(id, v); }
    void SetVector(std::string_view name, Vector4 v);
    void SetVector(int id, Vector4 v) { sheet.SetVector(id, v); }
    void SetColor(std::string_view name, Color c);
    void SetColor(int id, Color c) { sheet.SetColor(id, c); }
    void SetMatrix(std::string_view name, const Matrix4x4& m);
    void SetMatrix(int id, const Matrix4x4& m) { sheet.SetMatrix(id, m); }
    void SetTexture(std::string_view name, const Texture* t);
    void SetTexture(int id, const Texture* t) { sheet.SetTexture(id, t); }
    void SetBuffer(std::string_view name, const ComputeBuffer* b);
    void SetFloatArray(std::string_view name, std::span<const float> v);
    void SetVectorArray(std::string_view name, std::span<const Vector4> v);
    void SetVectorArray(int id, std::span<const Vector4> v) { sheet.SetVectorArray(id, v); }
    void SetMatrixArray(std::string_view name, std::span<const Matrix4x4> v);

    float GetFloat(std::string_view name) const;
    int GetInt(std::string_view name) const;
    Vector4 GetVector(std::string_view name) const;
    Color GetColor(std::string_view name) const;
    Matrix4x4 GetMatrix(std::string_view name) const;
    Texture* GetTexture(std::string_view name) const;
    bool HasProperty(std::string_view name) const;

    void Clear() { sheet.Clear(); }
    bool IsEmpty() const { return sheet.Empty(); }
    const PropertySheet& Sheet() const { return sheet; }
    PropertySheet& Sheet() { return sheet; }

private:
    PropertySheet sheet;
};

}  // namespace platform
