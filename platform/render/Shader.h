#pragma once
// Shaders in our own file format, loaded by resource path ("Interiors/Surface" finds
// "Interiors/Surface.shader"), and the global shader values every draw can read.
//
// The file is GLSL ES 3.10 with directive lines that start with '@':
//
//   @shader Name                    display name (default: the resource path)
//   @queue Geometry                 render queue: Background 1000, Geometry 2000, AlphaTest
//                                   2450, Transparent 3000, Overlay 4000, "Name+N" or a number
//   @property _Name Float 0.5       declared properties with defaults: Float v, Range lo hi v,
//   @property _Tint Color 1 1 1 1   Int v, Vector x y z w, Color r g b a, Matrix,
//   @property _Map Texture2D white  Texture2D | Texture3D | Texture2DArray | Cube with a default
//                                   of white, black, grey, bump or red
//   @keywords _NORMALMAP _WET       keywords: each enabled one becomes "#define NAME 1"
//   @include Engine/Lighting        GLSL library (resource "X.glsl"; built-ins "Engine/...").
//                                   A shader that includes Engine/Lighting also carries the
//                                   keyword _ADDITIONAL_LIGHTS, which the renderer turns on
//                                   for the objects that have lights besides the main one
//   @cull Back | Front | Off        render state, for the whole shader or (after @pass) one pass;
//   @zwrite On | Off                each may name a Float/Int property in brackets instead:
//   @ztest LEqual | Less | ...      "@cull [_Cull]" (0 off, 1 front, 2 back), "@zwrite [_ZWrite]",
//   @blend Off | Src Dst            "@ztest [_ZTest]" and "@blend [_SrcBlend] [_DstBlend]"
//                                   (numbered as CompareFunction and BlendFactor)
//   @colormask RGBA | 0 | RGB ...
//   @offset factor units            polygon offset
//   @common                         GLSL shared by both stages (of all passes, or of this pass)
//   @pass Name                      starts a pass; passes are numbered in file order
//   @tags LightMode=Forward Key=V   pass tags; LightMode decides where the renderer draws it
//   @vertex / @fragment             the stages of the pass. A pass without @vertex gets the
//                                   full-screen stage used by blits, which provides
//                                   "in vec2 v_Texcoord" (see Engine/Core).
//
// Every stage starts with "#version 310 es", the keyword defines, default precisions and the
// built-in values of Engine/Core (matrices, camera, time, the vertex inputs a_Position,
// a_Normal, a_Tangent, a_Color, a_Texcoord0..7). Lines outside a section must be blank or
// "//" comments.
//
// Passes with LightMode "Forward" or without LightMode are drawn by the camera for renderers;
// "ShadowCaster" passes draw shadows (the engine uses its own depth pass when none exists);
// any other LightMode is drawn only by renderer lists that name it.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/GpuResource.h"
#include "platform/render/Properties.h"
#include "platform/render/Texture.h"

namespace platform {

enum class CullMode { Off, Front, Back };
// Depth tests; Disabled always passes. Numbered as a bracketed property reads them (LEqual = 4).
enum class CompareFunction { Disabled, Never, Less, Equal, LEqual, Greater, NotEqual, GEqual, Always };
enum class BlendFactor {
    Zero,
    One,
    DstColor,
    SrcColor,
    OneMinusDstColor,
    SrcAlpha,
    OneMinusSrcColor,
    DstAlpha,
    OneMinusDstAlpha,
    SrcAlphaSaturate,
    OneMinusSrcAlpha
};

namespace RenderQueue {
inline constexpr int Background = 1000, Geometry = 2000, AlphaTest = 2450, GeometryLast = 2500,
                     Transparent = 3000, Overlay = 4000;
}

// A render state value: fixed, or read from a property of the draw (id >= 0).
struct StateValue {
    int fixed = 0;
    int propertyId = -1;
};

struct PassState {
    StateValue cull{static_cast<int>(CullMode::Back)};
    StateValue zwrite{1};
    StateValue ztest{static_cast<int>(CompareFunction::LEqual)};
    bool blend = false;
    StateValue srcBlend{static_cast<int>(BlendFactor::One)};
    StateValue dstBlend{static_cast<int>(BlendFactor::Zero)};
    int colorMask = 15;  // bit 0 red .. bit 3 alpha
    float offsetFactor = 0, offsetUnits = 0;
};

// The state of one draw after its properties are read.
struct ResolvedState {
    CullMode cull = CullMode::Back;
    bool zwrite = true;
    CompareFunction ztest = CompareFunction::LEqual;
    bool blend = false;
    BlendFactor src = BlendFactor::One, dst = BlendFactor::Zero;
    int colorMask = 15;
    float offsetFactor = 0, offsetUnits = 0;
};

struct ShaderPass {
    std::string name;
    std::map<std::string, std::string> tags;
    PassState state;
    std::string common;  // shader and pass common code, includes resolved
    std::string vertex;  // empty: the full-screen stage
    std::string fragment;
    int firstLine = 0;  // for error messages
    // The LightMode tag, or "" when the pass has none.
    const std::string& LightMode() const;
};

enum class ShaderPropertyType { Float, Range, Int, Vector, Color, Matrix, Texture };

struct ShaderProperty {
    std::string name;
    int id = -1;
    ShaderPropertyType type = ShaderPropertyType::Float;
    Vector4 value{};  // default value (Float/Range/Int in x); Range limits in rangeMin/Max
    float rangeMin = 0, rangeMax = 1;
    TextureDimension textureDimension = TextureDimension::Tex2D;
    DefaultTexture defaultTexture = DefaultTexture::White;
};

class Shader final : public GpuResource {
public:
    // Parses shader text; path names includes' origin in messages. Throws FormatError with
    // "Shader <path> line <n>: <reason>".
    static std::unique_ptr<Shader> Parse(std::string_view text, std::string_view path);
    // The shader at a resource path, loaded once and kept until ClearCache. Built-in shaders
    // ("Engine/StandardLit", "Engine/Unlit", ...) come first. nullptr when no such resource
    // exists or it does not parse (a warning is logged once).
    static Shader* Find(std::string_view path);
    // Forgets every cached shader (the renderer does this when it stops).
    static void ClearCache();

    const std::string& Name() const { return displayName; }
    const std::string& Path() const { return path; }
    // Whether every pass compiles on the running device (compiled on first ask).
    bool IsSupported() const;
    int RenderQueueValue() const { return queue; }
    // A key that orders shaders the same way in every run: the opaque surfaces of one shader are
    // drawn together, in this order.
    std::uint64_t DrawOrder() const { return drawOrder; }

    int PassCount() const { return static_cast<int>(passes.size()); }
    const ShaderPass& Pass(int index) const { return passes.at(static_cast<std::size_t>(index)); }
    const std::vector<ShaderPass>& Passes() const { return passes; }
    // The pass of that name (case sensitive), -1 when none.
    int FindPass(std::string_view name) const;
    // The first pass whose LightMode tag (or, without one, name) equals tag; -1 when none.
    int FindPassByLightMode(std::string_view tag) const;
    // The pass the camera draws for renderers: the first Forward or untagged one, -1 if none.
    int ForwardPass() const;

    const std::vector<ShaderProperty>& Properties() const { return properties; }
    const ShaderProperty* FindProperty(int id) const;
    const ShaderProperty* FindProperty(std::string_view name) const;
    // Defaults of every declared property (and "_Name_ST" for textures).
    const PropertySheet& Defaults() const { return defaults; }
    const std::vector<std::string>& Keywords() const { return keywords; }
    // The bit set of declared keywords that are on among these (and the global ones).
    std::uint32_t VariantKey(std::span<const std::string> enabled) const;
    // The variant bit of _ADDITIONAL_LIGHTS, 0 when the shader does not carry it.
    std::uint32_t AdditionalLightsBit() const { return additionalLightsBit; }
    ResolvedState Resolve(const PassState& state, const PropertyChain& values) const;

    // ---- Names and global values
    static int PropertyToID(std::string_view name);
    static const std::string& IDToName(int id);

    static void SetGlobalFloat(std::string_view name, float v);
    static void SetGlobalFloat(int id, float v);
    static void SetGlobalInt(std::string_view name, int v);
    static void SetGlobalVector(std::string_view name, Vector4 v);
    static void SetGlobalVector(int id, Vector4 v);
    static void SetGlobalColor(std::string_view name, Color c);
    static void SetGlobalMatrix(std::string_view name, const Matrix4x4& m);
    static void SetGlobalMatrix(int id, const Matrix4x4& m);
    static void SetGlobalTexture(std::string_view name, const Texture* t);
    static void SetGlobalTexture(int id, const Texture* t);
    static void SetGlobalBuffer(std::string_view name, const ComputeBuffer* b);
    static void SetGlobalFloatArray(std::string_view name, std::span<const float> v);
    static void SetGlobalVectorArray(std::string_view name, std::span<const Vector4> v);
    static void SetGlobalMatrixArray(std::string_view name, std::span<const Matrix4x4> v);
    static float GetGlobalFloat(std::string_view name);
    static Vector4 GetGlobalVector(std::string_view name);
    static Matrix4x4 GetGlobalMatrix(std::string_view name);
    static Texture* GetGlobalTexture(std::string_view name);
    static void EnableKeyword(std::string_view keyword);
    static void DisableKeyword(std::string_view keyword);
    static bool IsKeywordEnabled(std::string_view keyword);
    // The sheet of global values (for the renderer).
    static PropertySheet& Globals();
    // Forgets every global value and keyword.
    static void ClearGlobals();

private:
    friend class ShaderParser;
    Shader() = default;
    std::string path, displayName;
    int queue = RenderQueue::Geometry;
    std::vector<ShaderProperty> properties;
    std::vector<std::string> keywords;
    std::uint32_t additionalLightsBit = 0;
    std::uint64_t drawOrder = 0;
    std::vector<ShaderPass> passes;
    PropertySheet defaults;
};

}  // namespace platform
