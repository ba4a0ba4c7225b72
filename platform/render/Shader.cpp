#include "platform/render/Shader.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/io/Resources.h"
#include "platform/render/Backend.h"
#include "platform/render/BuiltinShaders.h"
#include "platform/render/ComputeBuffer.h"
#include "platform/render/Graphics.h"
#include "platform/render/ShaderCache.h"

namespace platform {

namespace {

struct Names {
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names;
};
Names& NameTable() {
    static Names table;
    return table;
}

ShaderCache<Shader>& Shaders() {
    static ShaderCache<Shader> cache;
    return cache;
}

PropertySheet& GlobalSheet() {
    static PropertySheet sheet;
    return sheet;
}
std::set<std::string, std::less<>>& GlobalKeywords() {
    static std::set<std::string, std::less<>> keywords;
    return keywords;
}

const std::string emptyString;

}  // namespace

const std::string& ShaderPass::LightMode() const {
    auto it = tags.find("LightMode");
    return it != tags.end() ? it->second : emptyString;
}

Shader* Shader::Find(std::string_view path) {
    return Shaders().Find(path, ".shader", [](const std::string& text, std::string_view p) { return Parse(text, p); });
}

void Shader::ClearCache() { Shaders().Clear(); }

bool Shader::IsSupported() const { return Graphics::Current().Compile(*this); }

int Shader::FindPass(std::string_view n) const {
    for (std::size_t i = 0; i < passes.size(); ++i)
        if (passes[i].name == n) return static_cast<int>(i);
    return -1;
}

int Shader::FindPassByLightMode(std::string_view tag) const {
    for (std::size_t i = 0; i < passes.size(); ++i) {
        const std::string& mode = passes[i].LightMode();
        if (mode.empty() ? passes[i].name == tag : mode == tag) return static_cast<int>(i);
    }
    return -1;
}

int Shader::ForwardPass() const {
    for (std::size_t i = 0; i < passes.size(); ++i) {
        const std::string& mode = passes[i].LightMode();
        if (mode.empty() || mode == "Forward") return static_cast<int>(i);
    }
    return -1;
}

const ShaderProperty* Shader::FindProperty(int id) const {
    for (const auto& p : properties)
        if (p.id == id) return &p;
    return nullptr;
}

const ShaderProperty* Shader::FindProperty(std::string_view n) const {
    for (const auto& p : properties)
        if (p.name == n) return &p;
    return nullptr;
}

std::uint32_t Shader::VariantKey(std::span<const std::string> enabled) const {
    std::uint32_t key = 0;
    const auto& global = GlobalKeywords();
    for (std::size_t i = 0; i < keywords.size(); ++i)
        if (std::find(enabled.begin(), enabled.end(), keywords[i]) != enabled.end() ||
            global.count(keywords[i]))
            key |= 1u << i;
    return key;
}

ResolvedState Shader::Resolve(const PassState& s, const PropertyChain& values) const {
    auto read = [&](const StateValue& v) {
        if (v.propertyId < 0) return v.fixed;
        if (const PropertyValue* p = values.Find(v.propertyId))
            return p->kind == PropertyKind::Int ? p->integer : static_cast<int>(p->vector.x);
        return static_cast<int>(defaults.GetFloat(v.propertyId, static_cast<float>(v.fixed)));
    };
    ResolvedState r;
    r.cull = static_cast<CullMode>(std::clamp(read(s.cull), 0, 2));
    r.zwrite = read(s.zwrite) != 0;
    r.ztest = static_cast<CompareFunction>(std::clamp(read(s.ztest), 0, 8));
    r.blend = s.blend;
    r.src = static_cast<BlendFactor>(std::clamp(read(s.srcBlend), 0, 10));
    r.dst = static_cast<BlendFactor>(std::clamp(read(s.dstBlend), 0, 10));
    // A bracketed blend of One, Zero is the same as no blending.
    if (r.blend && r.src == BlendFactor::One && r.dst == BlendFactor::Zero) r.blend = false;
    r.colorMask = s.colorMask;
    r.offsetFactor = s.offsetFactor;
    r.offsetUnits = s.offsetUnits;
    return r;
}

// ---- Names and globals

int Shader::PropertyToID(std::string_view name) {
    Names& t = NameTable();
    if (auto it = t.ids.find(std::string(name)); it != t.ids.end()) return it->second;
    const int id = static_cast<int>(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(std::string(name), id);
    return id;
}

const std::string& Shader::IDToName(int id) {
    const Names& t = NameTable();
    return id >= 0 && id < static_cast<int>(t.names.size()) ? t.names[id] : emptyString;
}

PropertySheet& Shader::Globals() { return GlobalSheet(); }

void Shader::SetGlobalFloat(std::string_view n, float v) { GlobalSheet().SetFloat(PropertyToID(n), v); }
void Shader::SetGlobalFloat(int id, float v) { GlobalSheet().SetFloat(id, v); }
void Shader::SetGlobalInt(std::string_view n, int v) { GlobalSheet().SetInt(PropertyToID(n), v); }
void Shader::SetGlobalVector(std::string_view n, Vector4 v) { GlobalSheet().SetVector(PropertyToID(n), v); }
void Shader::SetGlobalVector(int id, Vector4 v) { GlobalSheet().SetVector(id, v); }
void Shader::SetGlobalColor(std::string_view n, Color c) { GlobalSheet().SetColor(PropertyToID(n), c); }
void Shader::SetGlobalMatrix(std::string_view n, const Matrix4x4& m) {
    GlobalSheet().SetMatrix(PropertyToID(n), m);
}
void Shader::SetGlobalMatrix(int id, const Matrix4x4& m) { GlobalSheet().SetMatrix(id, m); }
void Shader::SetGlobalTexture(std::string_view n, const Texture* t) {
    GlobalSheet().SetTexture(PropertyToID(n), t);
}
void Shader::SetGlobalTexture(int id, const Texture* t) { GlobalSheet().SetTexture(id, t); }
void Shader::SetGlobalBuffer(std::string_view n, const ComputeBuffer* b) {
    GlobalSheet().SetBuffer(PropertyToID(n), b);
}
void Shader::SetGlobalFloatArray(std::string_view n, std::span<const float> v) {
    GlobalSheet().SetFloatArray(PropertyToID(n), v);
}
void Shader::SetGlobalVectorArray(std::string_view n, std::span<const Vector4> v) {
    GlobalSheet().SetVectorArray(PropertyToID(n), v);
}
void Shader::SetGlobalMatrixArray(std::string_view n, std::span<const Matrix4x4> v) {
    GlobalSheet().SetMatrixArray(PropertyToID(n), v);
}
float Shader::GetGlobalFloat(std::string_view n) { return GlobalSheet().GetFloat(PropertyToID(n)); }
Vector4 Shader::GetGlobalVector(std::string_view n) { return GlobalSheet().GetVector(PropertyToID(n)); }
Matrix4x4 Shader::GetGlobalMatrix(std::string_view n) { return GlobalSheet().GetMatrix(PropertyToID(n)); }
Texture* Shader::GetGlobalTexture(std::string_view n) { return GlobalSheet().GetTexture(PropertyToID(n)); }

void Shader::EnableKeyword(std::string_view k) { GlobalKeywords().insert(std::string(k)); }
void Shader::DisableKeyword(std::string_view k) {
    if (auto it = GlobalKeywords().find(k); it != GlobalKeywords().end()) GlobalKeywords().erase(it);
}
bool Shader::IsKeywordEnabled(std::string_view k) { return GlobalKeywords().count(k) > 0; }

void Shader::ClearGlobals() {
    GlobalSheet().Clear();
    GlobalKeywords().clear();
}

}  // namespace platform
