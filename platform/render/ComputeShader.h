#pragma once
// Compute shaders in our file format ("Interiors/Adapt" finds "Interiors/Adapt.compute"): GLSL
// ES 3.10 compute programs, one per kernel.
//
//   @include Engine/Core        GLSL library, as in shaders
//   @keywords A B               keywords, as in shaders
//   @common                     code shared by every kernel
//   @kernel ReadRoom 8 8 1      a kernel and its thread group size; its code follows
//
// Textures bound to sampler uniforms are read with filtering; textures bound to image uniforms
// (declared "layout(binding = N, rgba32f) uniform highp image2D _Name;") are read and written
// directly and must be render textures made with random write. Buffers are GLSL buffer blocks
// named like their property ("layout(std430, binding = N) buffer _Sum { vec4 values[]; };").
// Parameters are per shader, shared by its kernels; globals are read where not set.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Vector.h"
#include "platform/render/GpuResource.h"
#include "platform/render/Properties.h"

namespace platform {

struct ComputeKernel {
    std::string name;
    int groupX = 1, groupY = 1, groupZ = 1;
    std::string code;  // common code and includes first
    int firstLine = 0;
};

class ComputeShader final : public GpuResource {
public:
    static std::unique_ptr<ComputeShader> Parse(std::string_view text, std::string_view path);
    // Loaded once by resource path; nullptr when missing or broken (a warning is logged once).
    static ComputeShader* Find(std::string_view path);
    static void ClearCache();
    // A private copy (kernels, keywords, parameters) with parameters of its own; it is compiled
    // again on first use.
    std::unique_ptr<ComputeShader> Copy() const;

    const std::string& Path() const { return path; }
    bool HasKernel(std::string_view name) const { return FindKernel(name) >= 0; }
    // The kernel's index, -1 when there is none of that name.
    int FindKernel(std::string_view name) const;
    int KernelCount() const { return static_cast<int>(kernels.size()); }
    const ComputeKernel& Kernel(int index) const { return kernels.at(static_cast<std::size_t>(index)); }
    Vector3Int GetKernelThreadGroupSizes(int kernel) const;
    // Whether every kernel compiles on the running device (false without compute support).
    bool IsSupported() const;

    void SetFloat(std::string_view name, float v) { params.SetFloat(Id(name), v); }
    void SetInt(std::string_view name, int v) { params.SetInt(Id(name), v); }
    void SetVector(std::string_view name, Vector4 v) { params.SetVector(Id(name), v); }
    void SetVectorArray(std::string_view name, std::span<const Vector4> v) {
        params.SetVectorArray(Id(name), v);
    }
    void SetFloats(std::string_view name, std::span<const float> v) { params.SetFloatArray(Id(name), v); }
    void SetMatrix(std::string_view name, const Matrix4x4& m) { params.SetMatrix(Id(name), m); }
    // By property id (Shader::PropertyToID), for values set many times a frame.
    void SetFloat(int id, float v) { params.SetFloat(id, v); }
    void SetVector(int id, Vector4 v) { params.SetVector(id, v); }
    // Kernel-specific bindings are kept per shader too: the kernel index is checked only.
    void SetTexture(int kernel, std::string_view name, const Texture* texture);
    void SetBuffer(int kernel, std::string_view name, const ComputeBuffer* buffer);
    void SetTexture(int kernel, int id, const Texture* texture);
    // Runs the kernel over x * y * z thread groups now. Throws std::out_of_range for a bad kernel.
    void Dispatch(int kernel, int x, int y, int z);

    const PropertySheet& Params() const { return params; }
    void SetParam(int id, PropertyValue value) { params.Set(id, std::move(value)); }
    const std::vector<std::string>& Keywords() const { return keywords; }
    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    const std::vector<std::string>& EnabledKeywords() const { return enabled; }

private:
    friend class ShaderParser;
    ComputeShader() = default;
    static int Id(std::string_view name);
    std::string path;
    std::vector<ComputeKernel> kernels;
    std::vector<std::string> keywords, enabled;
    PropertySheet params;
};

}  // namespace platform
