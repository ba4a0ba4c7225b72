#include "platform/render/ComputeShader.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/io/Resources.h"
#include "platform/render/Backend.h"
#include "platform/render/BuiltinShaders.h"
#include "platform/render/Graphics.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderCache.h"

namespace platform {

namespace {
ShaderCache<ComputeShader>& ComputeShaders() {
    static ShaderCache<ComputeShader> cache;
    return cache;
}
}  // namespace

ComputeShader* ComputeShader::Find(std::string_view path) {
    return ComputeShaders().Find(path, ".compute",
                                 [](const std::string& text, std::string_view p) { return Parse(text, p); });
}

void ComputeShader::ClearCache() { ComputeShaders().Clear(); }

std::unique_ptr<ComputeShader> ComputeShader::Copy() const {
    std::unique_ptr<ComputeShader> copy(new ComputeShader());
    copy->SetName(GetName());
    copy->path = path;
    copy->kernels = kernels;
    copy->keywords = keywords;
    copy->enabled = enabled;
    copy->params = params;
    return copy;
}

int ComputeShader::Id(std::string_view name) { return Shader::PropertyToID(name); }

int ComputeShader::FindKernel(std::string_view n) const {
    for (std::size_t i = 0; i < kernels.size(); ++i)
        if (kernels[i].name == n) return static_cast<int>(i);
    return -1;
}

Vector3Int ComputeShader::GetKernelThreadGroupSizes(int kernel) const {
    const ComputeKernel& k = Kernel(kernel);
    return {k.groupX, k.groupY, k.groupZ};
}

bool ComputeShader::IsSupported() const { return Graphics::Current().Compile(*this); }

void ComputeShader::SetTexture(int kernel, std::string_view n, const Texture* texture) {
    Kernel(kernel);
    params.SetTexture(Id(n), texture);
}

void ComputeShader::SetTexture(int kernel, int id, const Texture* texture) {
    Kernel(kernel);
    params.SetTexture(id, texture);
}

void ComputeShader::SetBuffer(int kernel, std::string_view n, const ComputeBuffer* buffer) {
    Kernel(kernel);
    params.SetBuffer(Id(n), buffer);
}

void ComputeShader::Dispatch(int kernel, int x, int y, int z) {
    Kernel(kernel);
    if (x < 1 || y < 1 || z < 1) return;
    PropertyChain chain;
    chain.Push(&params);
    chain.Push(&Shader::Globals());
    Graphics::Current().Dispatch(*this, kernel, x, y, z, chain);
}

void ComputeShader::EnableKeyword(std::string_view k) {
    if (std::find(enabled.begin(), enabled.end(), k) == enabled.end()) enabled.emplace_back(k);
}

void ComputeShader::DisableKeyword(std::string_view k) {
    enabled.erase(std::remove(enabled.begin(), enabled.end(), k), enabled.end());
}

}  // namespace platform
