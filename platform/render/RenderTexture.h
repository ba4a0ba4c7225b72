#pragma once
// Textures the device renders into: a colour buffer with an optional depth buffer, multisampling
// (resolved when sampled or read), sRGB encoding, mip maps made automatically or on request, and
// random write for compute shaders. A RenderTexture with format Depth is a depth-only target
// whose depth can be sampled. Settings may change only while the texture is not created.
#include <memory>
#include <string>

#include "platform/render/Texture.h"

namespace platform {

struct RenderTextureDesc {
    int width = 1, height = 1;
    TextureFormat format = TextureFormat::RGBA8;
    int depthBits = 0;    // 0, 16, 24 or 32: a depth buffer beside the colour (ignored for Depth)
    int msaaSamples = 1;  // 1, 2 or 4
    bool sRGB = false;    // RGBA8 only: writes encode linear to sRGB, reads decode
    bool useMipMap = false;
    bool autoGenerateMips = true;  // with useMipMap: rebuilt after every render into it
    bool enableRandomWrite = false;
    TextureDimension dimension = TextureDimension::Tex2D;  // Tex2D or Tex2DArray
    int volumeDepth = 1;                                   // slices of a Tex2DArray
    bool operator==(const RenderTextureDesc&) const = default;
};

class RenderTexture final : public Texture {
public:
    RenderTexture(int width, int height, int depthBits, TextureFormat format = TextureFormat::RGBA8,
                  bool sRGB = false);
    explicit RenderTexture(const RenderTextureDesc& desc);
    ~RenderTexture() override;

    const RenderTextureDesc& Desc() const { return desc; }
    // Changes the description; throws std::logic_error while created.
    void SetDesc(const RenderTextureDesc& desc);
    int MsaaSamples() const { return desc.msaaSamples; }
    int DepthBits() const { return desc.depthBits; }
    bool RandomWrite() const { return desc.enableRandomWrite; }

    // Makes the device storage now (it is also made on first use). False when the device
    // cannot make it (unsupported format or size); the texture then stays not created.
    bool Create();
    // Frees the device storage; the texture can be created again.
    void Release();
    bool IsCreated() const { return created; }
    // Rebuilds the mip chain from level 0 (manual mips: useMipMap with autoGenerateMips off).
    void GenerateMips();

    // A pooled texture of that description, made or reused; give it back with ReleaseTemporary.
    // Given-back textures unused for two drawn frames are freed (frames not shown leave them
    // be); held ones live until the renderer stops.
    static RenderTexture* GetTemporary(const RenderTextureDesc& desc);
    static RenderTexture* GetTemporary(int width, int height, int depthBits = 0,
                                       TextureFormat format = TextureFormat::RGBA8, bool sRGB = false);
    static void ReleaseTemporary(RenderTexture* texture);
    // Frees temporaries unused for two drawn frames (called once per drawn frame by the
    // renderer) or all.
    static void CollectTemporaries(bool all = false);

    // The render texture that read-backs (Texture2D::ReadPixels) read; nullptr means the screen.
    static RenderTexture* Active();
    static void SetActive(RenderTexture* texture);

    // For backends.
    void MarkCreated(bool value) { created = value; }

private:
    RenderTextureDesc desc;
    bool created = false;
};

}  // namespace platform
