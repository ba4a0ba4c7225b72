#include "washing/PoolMotion.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/io/Device.h"
#include "platform/math/MathUtil.h"
#include "platform/render/CommandBuffer.h"
#include "platform/render/ComputeShader.h"
#include "platform/render/Graphics.h"
#include "platform/render/Properties.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"

namespace devezer {

using platform::Vector3;
using platform::Vector4;

namespace {

// 12 x 12 groups of 8 x 8 threads cover the 96 x 96 cells.
constexpr int groups = 12;

struct Ids {
    int first = platform::Shader::PropertyToID("_First");
    int second = platform::Shader::PropertyToID("_Second");
    int advance = platform::Shader::PropertyToID("_Advance");
    int prior = platform::Shader::PropertyToID("_Prior");
    int next = platform::Shader::PropertyToID("_Next");
    int clear = platform::Shader::PropertyToID("_Clear");
    int grid = platform::Shader::PropertyToID("_WaterGrid");
    int field = platform::Shader::PropertyToID("_HeightField");
};
const Ids& Id() {
    static const Ids ids;
    return ids;
}

// The constants of one vessel.
struct Vessel {
    float strength;  // scales a disturbance's energy
    float radius;    // of a disturbance, metres
    float step;      // sub-step, seconds
    float size;      // the field's side, metres
    float coefficient;  // the squared Courant number of the wave equation
};
constexpr Vessel basinWater{1.0f, 0.0082f, PoolMotion::BasinStep, PoolMotion::BasinField, 0.263f};
constexpr Vessel cupWater{0.69f, 0.0052f, PoolMotion::CupStep, PoolMotion::CupField, 0.239f};

// A disturbance relative to the field's centre: (x, z, strength, radius).
Vector4 Local(Vector4 d, Vector3 centre, const Vessel& v) {
    const float strength = d.z < 0 ? 0 : d.w * v.strength;
    return {d.x - centre.x, d.y - centre.z, strength, v.radius};
}

}  // namespace

PoolMotion::PoolMotion() {
    const auto& caps = platform::Device::Graphics();
    if (!caps.supportsCompute || !platform::Graphics::SupportsRandomWrite(Elevations())) return;
    const platform::ComputeShader* shader = platform::ComputeShader::Find("BasinMotion");
    if (!shader) return;
    const int kernel = shader->FindKernel("Ripple");
    if (kernel < 0) return;
    wave = shader->Copy();
    step = kernel;
}

PoolMotion::~PoolMotion() { Dispose(); }

platform::TextureFormat PoolMotion::Elevations() {
    return platform::Device::Graphics().api == platform::GraphicsApi::OpenGLES3 ? platform::TextureFormat::RGBA16F
                                                                                : platform::TextureFormat::RG32F;
}

std::unique_ptr<platform::RenderTexture> PoolMotion::Allocate() {
    platform::RenderTextureDesc desc;
    desc.width = desc.height = Resolution;
    desc.format = Elevations();
    desc.enableRandomWrite = true;
    auto field = std::make_unique<platform::RenderTexture>(desc);
    field->SetName("Ripples in the washing water");
    field->SetFilterMode(platform::FilterMode::Bilinear);
    field->SetWrapMode(platform::WrapMode::Clamp);
    field->Create();
    return field;
}

void PoolMotion::Prepare() {
    if (!wave || (newer && older)) return;
    // Both fields start at rest: the first sub-step reads one and writes the other. Zeroing
    // them is device work of this frame, like the sub-steps, recorded rather than run in the
    // update that makes a rig (the first dispatch also builds the kernel's program).
    newer = Allocate();
    older = Allocate();
    platform::CommandBuffer& device = platform::Graphics::Deferred();
    for (platform::RenderTexture* field : {newer.get(), older.get()}) {
        device.SetComputeFloatParam(wave.get(), Id().clear, 1);
        device.SetComputeTextureParam(wave.get(), step, Id().prior, field);
        device.SetComputeTextureParam(wave.get(), step, Id().next, field);
        device.DispatchCompute(wave.get(), step, groups, groups, 1);
        device.SetComputeFloatParam(wave.get(), Id().clear, 0);
    }
}

void PoolMotion::Set(platform::MaterialPropertyBlock& block, Vector3 centre, float clock, float radius, Vector4 a,
                     Vector4 b, bool basin, platform::Renderer* shows) {
    if (!wave) return;
    const Ids& id = Id();
    Prepare();
    Steps s;
    s.basin = basin;
    s.radius = radius;
    s.clock = clock;
    float dt = clock - previous;
    if (!ready || dt > LongestGap || !(dt >= -1e-4f)) {
        s.clear = true;
        s.clearPrior = older.get();
        s.clearNext = newer.get();
        oldA = oldB = Vector4{};
        stock = 0;
        ready = true;
        dt = platform::Clamp(clock, 0.0f, 0.06f);
    }

    const Vessel& v = basin ? basinWater : cupWater;
    const Vector4 first = Local(a, centre, v), second = Local(b, centre, v);
    if (oldA.z == 0) oldA = first;
    if (oldB.z == 0) oldB = second;
    if (first.z == 0) oldA.z = 0;
    if (second.z == 0) oldB.z = 0;

    stock += std::max(dt, 0.0f);
    s.stock = stock;
    s.count = static_cast<int>(std::floor(stock / v.step));
    s.fromA = oldA;
    s.toA = first;
    s.fromB = oldB;
    s.toB = second;
    s.prior = newer.get();
    s.next = older.get();
    for (int i = 1; i <= s.count; ++i) {
        stock -= v.step;
        std::swap(older, newer);
    }
    previous = clock;
    oldA = first;
    oldB = second;
    block.SetVector(id.grid, {centre.x, centre.z, 1 / v.size, v.size / Resolution});
    block.SetTexture(id.field, newer.get());

    if (!shows) {
        Record(s);
        return;
    }
    if (shown != shows) shown = shows;
    platform::Graphics::Enlist(*this);
    if (noted == History) {
        oldest = (oldest + 1) % History;
        --noted;
        lost = true;
    }
    notes[static_cast<std::size_t>((oldest + noted) % History)] = s;
    ++noted;
}

// The sub-steps are the device's work of the frame that records them: run before the frame is
// drawn (or read), not in the update that asks for them.
void PoolMotion::Record(const Steps& s) {
    const Ids& id = Id();
    platform::CommandBuffer& device = platform::Graphics::Deferred();
    platform::ComputeShader* shader = wave.get();
    if (s.clear) {
        device.SetComputeFloatParam(shader, id.clear, 1);
        device.SetComputeTextureParam(shader, step, id.prior, s.clearPrior);
        device.SetComputeTextureParam(shader, step, id.next, s.clearNext);
        device.DispatchCompute(shader, step, groups, groups, 1);
        device.SetComputeFloatParam(shader, id.clear, 0);
    }
    const Vessel& v = s.basin ? basinWater : cupWater;
    platform::RenderTexture *prior = s.prior, *next = s.next;
    float stockLeft = s.stock;
    for (int i = 1; i <= s.count; ++i) {
        stockLeft -= v.step;
        const float f = platform::Clamp01(static_cast<float>(i) / s.count);
        device.SetComputeVectorParam(shader, id.first, s.fromA + (s.toA - s.fromA) * f);
        device.SetComputeVectorParam(shader, id.second, s.fromB + (s.toB - s.fromB) * f);
        device.SetComputeVectorParam(shader, id.advance,
                                     {v.size / Resolution, std::min(s.radius, 0.476f * v.size), v.coefficient,
                                      s.clock - stockLeft});
        device.SetComputeTextureParam(shader, step, id.prior, prior);
        device.SetComputeTextureParam(shader, step, id.next, next);
        device.DispatchCompute(shader, step, groups, groups, 1);
        std::swap(prior, next);
    }
}

const platform::Renderer* PoolMotion::Shows() const { return shown.Get(); }

void PoolMotion::BeforeDrawing(bool seen) {
    if (!seen || !wave || noted == 0) return;
    if (lost) {
        // Further back than the notes go: the field starts at rest under the oldest of them.
        Steps rest;
        const Steps& from = notes[static_cast<std::size_t>(oldest)];
        rest.clear = true;
        rest.clearPrior = from.next;
        rest.clearNext = from.prior;
        rest.basin = from.basin;
        Record(rest);
        lost = false;
    }
    for (int i = 0; i < noted; ++i) Record(notes[static_cast<std::size_t>((oldest + i) % History)]);
    oldest = noted = 0;
}

void PoolMotion::Dispose() {
    platform::Graphics::Withdraw(*this);
    oldest = noted = 0;
    lost = false;
    shown = nullptr;
    newer.reset();
    older.reset();
    wave.reset();
}

}  // namespace devezer
