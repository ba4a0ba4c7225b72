#include "clothing/Bedclothes.h"

#include "clothing/SeatPadding.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <string>

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/io/Resources.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

namespace devezer {

using platform::Vector3;
using platform::Vector4;

namespace {

// The bytes of an optional file: the given ones, else the resource; none when it is missing.
std::optional<std::vector<std::uint8_t>> Optional(std::span<const std::uint8_t> given, const char* path) {
    if (!given.empty()) return std::vector<std::uint8_t>(given.begin(), given.end());
    return platform::Resources::LoadBytes(path);
}

// Reads an optional file with read; a broken one is reported once and gives nothing.
template <class Read>
bool ReadOptional(const char* path, const char* feature, Read&& read) {
    try {
        read();
        return true;
    } catch (const std::exception& e) {
        platform::Log::Warning(std::string(path) + ": " + e.what() + " " + feature);
        return false;
    }
}

}  // namespace

// --- The bolster --------------------------------------------------------------------------------

Pillow::Pillow(platform::Scene& scene, std::span<const std::uint8_t> given) {
    platform::SceneObject* bolster = scene.Find("Revu furnishings/OakBolster");
    platform::MeshFilter* f = bolster ? bolster->GetComponent<platform::MeshFilter>() : nullptr;
    if (!f || !f->GetMesh() || !f->GetMesh()->IsReadable()) return;
    const auto bytes = Optional(given, "Interiors/Resting");
    if (!bytes) return;
    if (!ReadOptional("Interiors/Resting", "The bolster keeps its shape.", [&] { field = ReadRestingField(*bytes); }))
        return;

    filter = f;
    original = f->GetMesh();
    cloth = f->GetMesh()->Copy();
    cloth->SetName("Gold bolster");
    cloth->MarkDynamic();
    f->SetMesh(cloth.get());
    motion = ClothHistory::Watch(*bolster, *cloth);
    rest = cloth->Vertices();
    shape.resize(rest.size());
    last = field.frames - 2;
    sideSteps = field.slices - field.frames - 1;
    const platform::Transform& frame = bolster->GetTransform();
    normal = frame.InverseTransformDirection({0, field.ny, field.nz});
    probes.resize(rest.size());
    const float cell = field.cell != 0 ? field.cell : 1;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const Vector3 w = frame.TransformPoint(rest[i]);
        const float u = platform::Clamp((w.x - field.x0) / cell, 0.0f, static_cast<float>(field.width - 1));
        const int iu = std::min(static_cast<int>(u), field.width - 2);
        const float v = platform::Clamp((field.nz * w.y - field.ny * w.z - field.s0) / cell, 0.0f,
                                        static_cast<float>(field.height - 1));
        const int iv = std::min(static_cast<int>(v), field.height - 2);
        probes[i] = {iu + field.width * iv, u - static_cast<float>(iu), v - static_cast<float>(iv),
                     field.ny * w.y + field.nz * w.z};
    }
    Press(0, false, -1);
}

Pillow::~Pillow() {
    if (platform::MeshFilter* f = filter.Get(); f && f->GetMesh() == cloth.get()) f->SetMesh(original.Get());
}

float Pillow::Depth(int i) const {
    if (!cloth || i < 0 || i >= static_cast<int>(rest.size())) return 0;
    return Vector3::Dot(rest[static_cast<std::size_t>(i)] - shape[static_cast<std::size_t>(i)], normal);
}

float Pillow::Deepest() const {
    float d = 0;
    for (int i = 0; i < static_cast<int>(shape.size()); ++i) d = std::max(d, Depth(i));
    return d;
}

void Pillow::Press(float seated, bool covered, float side) {
    if (!cloth) return;
    float p;
    int B = last;
    if (covered) {
        p = static_cast<float>(last + 1);
    } else {
        p = field.step != 0 ? platform::Clamp(seated / field.step, 0.0f, static_cast<float>(last)) : 0;
        if (!(p > 4)) p = 0;  // up to slice 4 the bolster holds the first
        if (side >= 0 && sideSteps > 0) {
            p = static_cast<float>(last + 2) + platform::Clamp01(side) * static_cast<float>(sideSteps);
            B = last + sideSteps + 1;
        }
    }
    if (std::fabs(p - previous) < 0.001f) return;
    previous = p;
    const int a = std::min(static_cast<int>(p), B);
    const float t = p - static_cast<float>(a);
    const std::size_t slice = static_cast<std::size_t>(field.width) * static_cast<std::size_t>(field.height);
    const std::uint16_t* base = field.levels.data() + slice * static_cast<std::size_t>(a);
    // Blending toward slice a + 1 only when there is one and it counts.
    const std::uint16_t* next = a + 1 < field.slices ? base + slice : base;
    const int W = field.width;
    auto limit = [&](const std::uint16_t* s, const Probe& q) {
        const float l00 = s[q.sample], l10 = s[q.sample + 1], l01 = s[q.sample + W], l11 = s[q.sample + W + 1];
        const float low = l00 + (l10 - l00) * q.u, high = l01 + (l11 - l01) * q.u;
        return field.bias + field.gain * (low + (high - low) * q.v);
    };
    for (std::size_t i = 0; i < probes.size(); ++i) {
        const Probe& q = probes[i];
        const float la = limit(base, q);
        const float lb = t > 0 ? limit(next, q) : la;
        const float b = SoftOnset(q.height - (la + t * (lb - la)), 0.019f);
        shape[i] = rest[i] - normal * b;
    }
    ClothHistory::Shape(motion.Get(), shape);
    cloth->RecalculateNormals();
    cloth->RecalculateBounds();
}

// --- The quilt's offsets ------------------------------------------------------------------------

Duvet::Duvet(std::span<const Vector3> rest, std::span<const std::uint8_t> given) : count(rest.size()) {
    std::optional<std::vector<std::uint8_t>> bytes;
    if (!given.empty()) bytes.emplace(given.begin(), given.end());
    else bytes = platform::Resources::LoadBytes("Interiors/Duvet");
    if (!bytes) throw platform::InvalidDataError("Interiors/Duvet is missing");
    map = ReadQuiltMap(*bytes, rest);
    sideSteps = static_cast<int>(map.frames.size()) - map.last - 2;
}

void Duvet::Fit(std::span<const Vector3> rest, std::span<Vector3> result, float seated, float reach,
                float side) const {
    if (result.size() != rest.size()) return;
    std::copy(rest.begin(), rest.end(), result.begin());
    if (rest.size() != count) return;
    float a;
    int B;
    if (side >= 0 && sideSteps > 0) {
        a = static_cast<float>(map.last + 1) + platform::Clamp01(side) * static_cast<float>(sideSteps);
        B = map.last + sideSteps;
    } else {
        a = reach > 0 ? static_cast<float>(map.sit) + platform::Clamp01(reach) * static_cast<float>(map.last - map.sit)
                      : platform::Clamp01(seated) * static_cast<float>(map.sit);
        B = map.last - 1;
    }
    const int c = std::min(static_cast<int>(a), B);
    const float w1 = map.unit * (a - static_cast<float>(c)), w0 = map.unit - w1;
    const auto& f0 = map.frames[static_cast<std::size_t>(c)];
    const auto& f1 = map.frames[static_cast<std::size_t>(c + 1)];
    for (std::size_t k = 0; k < map.index.size(); ++k) {
        Vector3& p = result[static_cast<std::size_t>(map.index[k])];
        p.y += w0 * f0[k][0] + w1 * f1[k][0];
        p.z += w0 * f0[k][1] + w1 * f1[k][1];
    }
}

// --- The light under the quilt ------------------------------------------------------------------

QuiltLight::QuiltLight(platform::MeshRenderer* quilt, std::span<const std::uint8_t> givenLight,
                       std::span<const std::uint8_t> givenShade)
    : cover(quilt) {
    platform::Shader::SetGlobalVector("_RestContact", {});
    const auto bytes = Optional(givenLight, "Interiors/QuiltLight");
    if (!bytes) return;
    QuiltLightField field;
    if (!ReadOptional("Interiors/QuiltLight", "The quilt is lit without it.", [&] { field = ReadQuiltLight(*bytes); }))
        return;
    seated = field.seated;
    side = field.side;
    const int slices = static_cast<int>(seated.size() + side.size());
    light = std::make_unique<platform::Texture2DArray>(QuiltLightWidth, QuiltLightHeight, slices,
                                                       platform::TextureFormat::R8, true, true);
    light->SetName("Daylight under the hands");
    light->SetWrapMode(platform::WrapMode::Clamp);
    light->SetFilterMode(platform::FilterMode::Trilinear);
    light->SetAnisoLevel(2);
    const std::size_t sliceBytes = static_cast<std::size_t>(QuiltLightWidth) * QuiltLightHeight;
    for (int s = 0; s < slices; ++s)
        light->SetPixelData(std::span(field.texels).subspan(sliceBytes * static_cast<std::size_t>(s), sliceBytes), 0, s);
    light->Apply(true, true);

    if (const auto shadeBytes = Optional(givenShade, "Interiors/QuiltShade")) {
        std::vector<std::uint8_t> texels;
        if (ReadOptional("Interiors/QuiltShade", "The palms are lit without the quilt's shade.",
                         [&] { texels = ReadQuiltShade(*shadeBytes, field); })) {
            skin = std::make_unique<platform::Texture2DArray>(QuiltShadeWidth, QuiltShadeHeight, slices,
                                                              platform::TextureFormat::RG8, false, true);
            skin->SetName("Quilt shadows on the palms");
            skin->SetWrapMode(platform::WrapMode::Clamp);
            skin->SetFilterMode(platform::FilterMode::Point);
            const std::size_t shadeSlice = static_cast<std::size_t>(QuiltShadeWidth) * QuiltShadeHeight * 2;
            for (int s = 0; s < slices; ++s)
                skin->SetPixelData(std::span(texels).subspan(shadeSlice * static_cast<std::size_t>(s), shadeSlice), 0, s);
            skin->Apply(false, true);
            platform::Shader::SetGlobalTexture("_QuiltShade", skin.get());
        }
    }
    const Vector4 bounds{field.bounds.x, field.bounds.y, field.bounds.z != 0 ? 1 / field.bounds.z : 0,
                         field.bounds.w != 0 ? 1 / field.bounds.w : 0};
    if (platform::MeshRenderer* r = cover.Get())
        for (int slot = 0; slot < r->MaterialCount(); ++slot) {
            const platform::Material* m = r->SharedMaterial(slot);
            if (!m || !m->HasProperty("_CoverField")) continue;
            platform::MaterialPropertyBlock block;
            r->GetPropertyBlock(block, slot);
            block.SetTexture("_CoverField", light.get());
            block.SetVector("_CoverBounds", bounds);
            sections.emplace_back(slot, std::move(block));
        }
    Show(0, -1);
}

QuiltLight::~QuiltLight() {
    if (skin) {
        platform::Shader::SetGlobalVector("_RestContact", {});
        platform::Shader::SetGlobalTexture("_QuiltShade", nullptr);
    }
    if (platform::MeshRenderer* r = cover.Get())
        for (auto& [slot, block] : sections) {
            block.SetTexture("_CoverField", nullptr);
            r->SetPropertyBlock(block, slot);
        }
}

Vector4 QuiltLight::KeyOf(std::span<const float> seatedKeys, std::span<const float> sideKeys, float seat, float roll) {
    const bool lying = roll >= 0;
    const std::span<const float> track = lying ? sideKeys : seatedKeys;
    const float value = platform::Clamp01(lying ? roll : seat);
    const int n = static_cast<int>(track.size());
    if (n < 2) return {0, 0, 0, 1};
    int k = n - 1;
    for (int i = 1; i <= n - 2; ++i)
        if (!(track[static_cast<std::size_t>(i)] < value)) {
            k = i;
            break;
        }
    const float k0 = track[static_cast<std::size_t>(k - 1)], k1 = track[static_cast<std::size_t>(k)];
    const float fraction = k1 != k0 ? platform::Clamp01((value - k0) / (k1 - k0)) : 0;
    const float s0 = lying ? 0.807f : 0.774f;
    const float fade = 1 - platform::Smooth01((value - s0) / (1 - s0));
    const float base = lying ? static_cast<float>(seatedKeys.size()) : 0;
    return {base + static_cast<float>(k - 1), base + static_cast<float>(k), fraction, fade};
}

void QuiltLight::Show(float seat, float roll) {
    if (!light) return;
    const Vector4 key = KeyOf(seated, side, seat, roll);
    const Vector4 d = key - last;
    if (d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w < 1e-10f) return;
    last = key;
    if (skin) platform::Shader::SetGlobalVector("_RestContact", key);
    platform::MeshRenderer* r = cover.Get();
    if (!r) return;
    for (auto& [slot, block] : sections) {
        block.SetVector("_CoverKey", key);
        r->SetPropertyBlock(block, slot);
    }
}

}  // namespace devezer
