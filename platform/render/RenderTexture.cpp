#include "platform/render/RenderTexture.h"

#include <algorithm>
#include <stdexcept>

#include "platform/render/Backend.h"
#include "platform/render/Graphics.h"

namespace platform {

namespace {
RenderTextureDesc Sanitised(RenderTextureDesc d) {
    d.width = std::max(1, d.width);
    d.height = std::max(1, d.height);
    d.msaaSamples = d.msaaSamples >= 4 ? 4 : (d.msaaSamples >= 2 ? 2 : 1);
    if (d.depthBits != 0 && d.depthBits != 16 && d.depthBits != 24 && d.depthBits != 32) d.depthBits = 24;
    if (d.format != TextureFormat::RGBA8) d.sRGB = false;
    if (d.dimension != TextureDimension::Tex2DArray) d.volumeDepth = 1;
    d.volumeDepth = std::max(1, d.volumeDepth);
    return d;
}

struct Temporary {
    std::unique_ptr<RenderTexture> texture;
    bool inUse = false;
    int idleFrames = 0;
};
std::vector<Temporary>& Pool() {
    static std::vector<Temporary> pool;
    return pool;
}
Handle<RenderTexture>& ActiveTarget() {
    static Handle<RenderTexture> active;
    return active;
}
}  // namespace

RenderTexture::RenderTexture(int w, int h, int depthBits, TextureFormat f, bool sRGB)
    : RenderTexture(
          RenderTextureDesc{.width = w, .height = h, .format = f, .depthBits = depthBits, .sRGB = sRGB}) {}

RenderTexture::RenderTexture(const RenderTextureDesc& d)
    : Texture(d.dimension == TextureDimension::Tex2DArray ? TextureDimension::Tex2DArray
                                                          : TextureDimension::Tex2D,
              std::max(1, d.width), std::max(1, d.height), 1, d.format, 1, false),
      desc(Sanitised(d)) {
    depth = desc.volumeDepth;
    srgb = desc.sRGB;
    mipCount = desc.useMipMap ? FullMipCount(desc.width, desc.height) : 1;
    SetWrapMode(WrapMode::Clamp);
}

RenderTexture::~RenderTexture() {
    if (ActiveTarget().Get() == this) ActiveTarget().Reset();
}

void RenderTexture::SetDesc(const RenderTextureDesc& d) {
    if (created)
        throw std::logic_error("The render texture \"" + GetName() + "\" cannot change while created");
    desc = Sanitised(d);
    width = desc.width;
    height = desc.height;
    depth = desc.volumeDepth;
    format = desc.format;
    srgb = desc.sRGB;
    dimension = desc.dimension == TextureDimension::Tex2DArray ? TextureDimension::Tex2DArray
                                                               : TextureDimension::Tex2D;
    mipCount = desc.useMipMap ? FullMipCount(desc.width, desc.height) : 1;
}

bool RenderTexture::Create() {
    if (created && Native()) return true;
    created = Graphics::Current().CreateRenderTexture(*this);
    return created;
}

void RenderTexture::Release() {
    ReleaseNative();
    created = false;
}

void RenderTexture::GenerateMips() {
    if (desc.useMipMap && Create()) Graphics::Current().GenerateMips(*this);
}

RenderTexture* RenderTexture::GetTemporary(const RenderTextureDesc& d) {
    const RenderTextureDesc want = Sanitised(d);
    for (Temporary& t : Pool())
        if (!t.inUse && t.texture->Desc() == want) {
            t.inUse = true;
            t.idleFrames = 0;
            return t.texture.get();
        }
    Temporary t;
    t.texture = std::make_unique<RenderTexture>(want);
    t.texture->SetName("Temporary");
    t.inUse = true;
    RenderTexture* raw = t.texture.get();
    Pool().push_back(std::move(t));
    return raw;
}

RenderTexture* RenderTexture::GetTemporary(int w, int h, int depthBits, TextureFormat f, bool sRGB) {
    return GetTemporary(
        RenderTextureDesc{.width = w, .height = h, .format = f, .depthBits = depthBits, .sRGB = sRGB});
}

void RenderTexture::ReleaseTemporary(RenderTexture* texture) {
    for (Temporary& t : Pool())
        if (t.texture.get() == texture) {
            t.inUse = false;
            t.idleFrames = 0;
            return;
        }
}

void RenderTexture::CollectTemporaries(bool all) {
    auto& pool = Pool();
    if (all) {
        pool.clear();
        return;
    }
    for (Temporary& t : pool)
        if (!t.inUse) ++t.idleFrames;
    // Ones still held are never freed here: their holder may still use them.
    std::erase_if(pool, [](const Temporary& t) { return !t.inUse && t.idleFrames > 2; });
}

RenderTexture* RenderTexture::Active() { return ActiveTarget().Get(); }
void RenderTexture::SetActive(RenderTexture* texture) { ActiveTarget() = texture; }

}  // namespace platform
