// The garment study picture: its pose, its drawing, the seam map and the landmark table.
//
// Sections: the study pose; making and disposing; rendering; the seam map; the landmark table.
#include "clothing/GarmentStudio.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "clothing/Dressing.h"
#include "clothing/GarmentMeshes.h"
#include "platform/io/Device.h"
#include "platform/io/Resources.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Quaternion.h"
#include "platform/render/Camera.h"
#include "platform/render/CommandBuffer.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Properties.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

namespace devezer {

using platform::Color;
using platform::Matrix4x4;
using platform::Vector2;
using platform::Vector3;
using platform::Vector4;
using G = Dressing::Garment;

namespace {

constexpr const char* shaderName = "Study/GarmentStudio";
constexpr int pictureW = 768, pictureH = 640;
constexpr float nearPlane = 0.22f, farPlane = 4.6f, distance = 2.4f;
constexpr float cardCentreY = -138 + 291.66666f / 2;  // the picture's vertical centre on the card

float W(float a, float b, float u) { return platform::Smooth01((u - a) / b); }
bool Socks(G g) { return g == G::NightSocks || g == G::Socks; }
bool Top(G g) { return g == G::Top || g == G::Shirt; }
bool Passes(int i) { return i == 6 || i == 10; }

// The colour of each garment, display values: sleep socks, pajama bottoms and shirt in a soft
// blue-grey, the white day shirt, the dark trousers, the black clean socks.
constexpr Color tints[6] = {{0.55f, 0.62f, 0.72f, 1}, {0.46f, 0.56f, 0.70f, 1}, {0.52f, 0.61f, 0.74f, 1},
                            {0.95f, 0.95f, 0.93f, 1}, {0.23f, 0.24f, 0.27f, 1}, {0.17f, 0.17f, 0.19f, 1}};
// The kind of a garment for the shader: 1 a top, 2 legs, 3 socks.
float Kind(G g) { return Top(g) ? 1.0f : Socks(g) ? 3.0f : 2.0f; }

// The projection of the study camera: orthographic, the view looking along its −z.
Matrix4x4 Projection(float field) {
    return platform::Camera::GpuProjectionMatrix(
        Matrix4x4::Ortho(-0.6f * field, 0.6f * field, -0.5f * field, 0.5f * field, -nearPlane, -farPlane), true);
}

// Makes a render texture active for a read and restores the one before, however it ends.
class Keep {
public:
    Keep() : previous(platform::RenderTexture::Active()) {}
    ~Keep() { platform::RenderTexture::SetActive(previous); }
    Keep(const Keep&) = delete;
    Keep& operator=(const Keep&) = delete;

private:
    platform::RenderTexture* previous;
};

// A temporary render texture given back however the scope ends.
class Borrowed {
public:
    explicit Borrowed(const platform::RenderTextureDesc& d) : texture(platform::RenderTexture::GetTemporary(d)) {}
    ~Borrowed() {
        if (texture) platform::RenderTexture::ReleaseTemporary(texture);
    }
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;
    platform::RenderTexture* texture;
};

int FoldId() {
    static const int id = platform::Shader::PropertyToID("_Fold");
    return id;
}
int GuideId() {
    static const int id = platform::Shader::PropertyToID("_Guide");
    return id;
}
int Silhouette() {
    static const int id = platform::Shader::PropertyToID("_ClothCutout");
    return id;
}

}  // namespace

// --- The study pose -------------------------------------------------------------------------------

GarmentStudio::Posed GarmentStudio::Pose(int i, float t, bool quiz) {
    const G garment = static_cast<G>(Dressing::Piece(i));  // checks the index
    const float sigma = Dressing::IsRight(i) ? 1.0f : -1.0f;
    const float s = W(0.085f, 0.812f, t);
    // 1 = that side of the body is in the garment.
    static constexpr int leftKind[15] = {1, 0, 1, 0, 1, 0, 0, 0, 2, 3, 0, 0, 2, 0, 2};
    static constexpr int rightKind[15] = {3, 1, 3, 1, 3, 1, 0, 2, 3, 3, 0, 2, 3, 2, 3};
    auto value = [s](int kind) { return kind == 0 ? 0.0f : kind == 1 ? 1 - s : kind == 2 ? s : 1.0f; };
    const float left = value(leftKind[i]), right = value(rightKind[i]);
    const float gather = Passes(i) ? W(0.014f, 0.357f, t) * (1 - W(0.496f, 0.465f, t)) : 0.0f;
    const float closure = i == 9 ? W(0.035f, 0.871f, t) : i <= 5 ? 1.0f : 0.0f;
    const float w = Passes(i) && t > 0.495f ? std::sin(platform::Pi * W(0.492f, 0.496f, t)) : 0.0f;
    float marker = sigma;
    if (quiz)
        marker = 0;
    else if (i == 9)
        marker = 2;
    else if (Passes(i) && t > 0.495f)
        marker = -1;

    const bool socks = Socks(garment);
    const float base = socks ? 2.25f : 4.0f;
    const float yaw = Passes(i) ? base - 21 * w : base + sigma * (socks ? 4.25f : 6.7f) * std::sin(platform::Pi * s);
    const float pitch = socks ? 13.0f : 8.5f;
    const float roll = Passes(i) ? -6.4f * gather : 0.0f;

    Posed p;
    p.view = Matrix4x4::Translate({0, 0, -distance}) * Matrix4x4::Rotate(platform::Quaternion::Euler(pitch, yaw, roll));
    p.field = socks ? 0.447f : Top(garment) ? 0.892f : 1.103f;
    p.fold = {left, right, gather, closure};
    p.guide = {marker, i >= 6 ? 1.0f : 0.0f, w, 0};
    return p;
}

Vector4 GarmentStudio::Mark(int i, int sign, float close) {
    const G garment = static_cast<G>(Dressing::Piece(i));
    const float sg = sign < 0 ? -1.0f : 1.0f;
    Vector4 m;
    if (i == 6)
        m = {0.155f, 0.201f, 0.097f, 0};
    else if (i == 9)
        m = {0.031f, close < 0 ? 0.243f : 0.243f - 0.51f * platform::Clamp01(close), 0.113f, 0};
    else if (i == 10)
        m = {0.15f, 0.403f, 0.088f, 2};
    else if (Socks(garment))
        m = {0.08f, 0.127f, 0.014f, 3};
    else if (Top(garment))
        m = {0.329f, -0.292f, 0.134f, 1};
    else
        m = {0.147f, -0.455f, 0.073f, 2};
    m.x *= sg;
    return m;
}

// --- Making and disposing -------------------------------------------------------------------------

GarmentStudio::GarmentStudio() {
    const auto bytes = platform::Resources::LoadBytes("Study/Garments");
    if (!bytes) throw platform::InvalidDataError("Study/Garments: the garment study meshes are missing");
    const auto meshes = ReadGarmentMeshes(*bytes);
    platform::Shader* shader = platform::Shader::Find(shaderName);
    if (!shader || !shader->IsSupported())
        throw std::runtime_error(std::string(shaderName) + ": the study shader is missing or unsupported");

    for (int g = 0; g < GarmentCount; ++g) {
        const GarmentMesh& source = meshes[static_cast<std::size_t>(g)];
        auto mesh = std::make_unique<platform::Mesh>("Clothes only " + std::to_string(g));
        const std::size_t n = source.vertices.size();
        std::vector<Vector3> positions(n), normals(n);
        std::vector<platform::Color32> colours(n);
        std::vector<Vector2> uv0(n);
        std::vector<Vector4> uv1(n);
        for (std::size_t k = 0; k < n; ++k) {
            const GarmentVertex& v = source.vertices[k];
            positions[k] = v.position;
            normals[k] = v.normal;
            colours[k] = v.color;
            uv0[k] = v.uv0;
            uv1[k] = v.uv1;
        }
        mesh->SetVertices(positions);
        mesh->SetNormals(normals);
        mesh->SetColors32(colours);
        mesh->SetUVs(0, uv0);
        mesh->SetUVs(1, uv1);
        const std::vector<int> indices(source.indices.begin(), source.indices.end());
        mesh->SetTriangles(indices, 0, false);
        mesh->SetBounds(platform::Bounds({0, 0, 0}, {2, 2, 2}));
        mesh->UploadMeshData(true);
        garments[static_cast<std::size_t>(g)] = std::move(mesh);
    }

    swatch = std::make_unique<platform::Material>(shader, "Seams");
    fabric = platform::Texture2D::Shared("Interiors/LinenColor");
    thread = platform::Texture2D::Shared("Interiors/LinenSlope", true);
    if (fabric) swatch->SetTexture("_Fabric", fabric.get());
    if (thread) swatch->SetTexture("_Thread", thread.get());
    seams = std::make_unique<platform::MaterialPropertyBlock>();

    platform::RenderTextureDesc d;
    d.width = pictureW;
    d.height = pictureH;
    d.format = platform::TextureFormat::RGBA8;
    d.depthBits = 24;
    d.sRGB = true;
    d.useMipMap = true;
    d.autoGenerateMips = false;
    d.msaaSamples = std::clamp(platform::Device::Graphics().maxMsaa >= 4 ? 4 : platform::Device::Graphics().maxMsaa >= 2 ? 2 : 1, 1, 4);
    target = std::make_unique<platform::RenderTexture>(d);
    target->SetName("Dressing study");
    target->SetFilterMode(platform::FilterMode::Trilinear);
    target->SetWrapMode(platform::WrapMode::Clamp);
    queue = std::make_unique<platform::CommandBuffer>("Mirrored clothing demonstration");
    BuildLandmarks();
}

GarmentStudio::~GarmentStudio() { Dispose(); }

void GarmentStudio::Dispose() {
    Release();
    map.reset();
    if (queue) queue->Clear();
    queue.reset();
    if (target) target->Release();
    target.reset();
    swatch.reset();
    fabric.reset();
    thread.reset();
    for (auto& mesh : garments) mesh.reset();
    seams.reset();
    landmarks.clear();
}

// --- Rendering ------------------------------------------------------------------------------------

void GarmentStudio::SetPose(const Posed& p, int i) {
    swatch->SetMatrix("_View", p.view);
    swatch->SetMatrix("_Clip", Projection(p.field) * p.view);
    swatch->SetVector(FoldId(), p.fold);
    swatch->SetVector(GuideId(), p.guide);
    const G garment = static_cast<G>(Dressing::Piece(i));
    swatch->SetColor("_Tint", tints[static_cast<int>(garment)]);
    swatch->SetFloat("_Kind", Kind(garment));
}

void GarmentStudio::Render(int i, float time, bool quiz) {
    if (!target || !swatch) return;
    Collect();
    // The fold values follow the action every frame; they cost nothing to work out.
    const Posed p = Pose(i, time, quiz);
    left = p.fold.x;
    right = p.fold.y;
    gather = p.fold.z;
    closure = p.fold.w;
    passing = Passes(i) && time > 0.495f;
    // The picture is drawn once per step and again only when what it marks changes (the quiz,
    // the outline, the side marked), when a fold value or the sway has moved by half its range
    // since the last picture (two or three pictures over an action, not one every frame), or
    // when the device lost it.
    const auto moved = [](float a, float b) { return std::fabs(a - b) >= 0.5f; };
    const bool still = !moved(p.fold.x, drawnFold.x) && !moved(p.fold.y, drawnFold.y) &&
                       !moved(p.fold.z, drawnFold.z) && !moved(p.fold.w, drawnFold.w) && !moved(p.guide.z, drawnSway);
    if (i == lastStep && quiz == concealed && Highlight == lit && p.guide.x == lastMarker && still &&
        target->IsCreated())
        return;
    drawnFold = p.fold;
    drawnSway = p.guide.z;
    const Keep keep;
    lastTime = time;
    lastStep = i;
    concealed = quiz;
    lit = Highlight;
    lastMarker = p.guide.x;
    if (!target->IsCreated()) target->Create();

    SetPose(p, i);
    const platform::Mesh* mesh = garments[static_cast<std::size_t>(Dressing::Piece(i))].get();
    queue->Clear();
    queue->SetRenderTarget(target.get());
    queue->ClearRenderTarget(true, true, Color{0, 0, 0, 0});
    queue->DrawMesh(mesh, Matrix4x4::Identity(), swatch.get(), 0, 0);
    std::unique_ptr<Borrowed> cutout;
    if (lit) {
        platform::RenderTextureDesc d = target->Desc();
        d.depthBits = 0;
        d.useMipMap = false;
        d.msaaSamples = 1;
        cutout = std::make_unique<Borrowed>(d);
        cutout->texture->SetFilterMode(platform::FilterMode::Bilinear);
        queue->Blit(target.get(), cutout->texture);
        queue->SetGlobalTexture(Silhouette(), cutout->texture);
        queue->SetRenderTarget(target.get());
        queue->DrawProcedural(Matrix4x4::Identity(), swatch.get(), 2, platform::MeshTopology::Triangles, 3);
    }
    queue->GenerateMips(target.get());
    platform::Graphics::ExecuteCommandBuffer(*queue);
    queue->Clear();
    ++drawn;
    if (time == 0 && i != mapStep && i != tracingStep) Trace(i, p.guide);
}

// --- The seam map ---------------------------------------------------------------------------------

void GarmentStudio::Trace(int i, Vector4 guide) {
    Collect();
    platform::RenderTextureDesc d;
    d.width = MapW;
    d.height = MapH;
    d.depthBits = 24;
    d.format = platform::TextureFormat::RGBA8;
    tracing = platform::RenderTexture::GetTemporary(d);
    tracingStep = i;
    seams->SetVector(GuideId(), {guide.x, guide.y, guide.z, 1});
    queue->Clear();
    queue->SetRenderTarget(tracing);
    queue->ClearRenderTarget(true, true, Color{0, 0, 0, 0});
    queue->DrawMesh(garments[static_cast<std::size_t>(Dressing::Piece(i))].get(), Matrix4x4::Identity(), swatch.get(), 0,
                    0, seams.get());
    try {
        platform::Graphics::ExecuteCommandBuffer(*queue);
    } catch (...) {
        queue->Clear();
        Release();
        throw;
    }
    queue->Clear();
}

// The seam map traced in an earlier frame, read back now that the device has had a frame to draw
// it, so that the read does not wait for the picture just drawn.
void GarmentStudio::Collect() {
    if (!tracing) return;
    const Keep keep;
    struct Given {
        GarmentStudio& studio;
        ~Given() { studio.Release(); }
    } given{*this};
    if (!map) {
        map = std::make_unique<platform::Texture2D>(MapW, MapH, platform::TextureFormat::RGBA8, false, true);
        map->SetName("Sleeves and seams");
    }
    platform::RenderTexture::SetActive(tracing);
    map->ReadPixels({0, 0, MapW, MapH}, 0, 0);
    mapStep = tracingStep;
}

void GarmentStudio::Release() {
    if (tracing) platform::RenderTexture::ReleaseTemporary(tracing);
    tracing = nullptr;
    tracingStep = -1;
}

int GarmentStudio::Under(int i, Vector2 local) const {
    if (!map || i != mapStep) return 0;
    if (!(local.x >= -175 && local.x < 175 && local.y >= -138 && local.y < -138 + Clothing.height)) return 0;
    const float px = (local.x + 175) * MapW / 350, py = (local.y + 138) * MapH / Clothing.height;
    const int column = std::min(static_cast<int>(std::floor(px)), MapW - 1);
    const int row = MapH - 1 - std::min(static_cast<int>(std::floor(py)), MapH - 1);
    const Color c = map->GetPixel(column, row);
    return c.r > 0.5f ? 1 : c.g > 0.5f ? -1 : 0;
}

// --- The landmark table ---------------------------------------------------------------------------

void GarmentStudio::BuildLandmarks() {
    const int n = Dressing::Count * Samples;
    const auto& caps = platform::Device::Graphics();
    if (!caps.supportsRenderToRGBA32F || !platform::Graphics::SupportsRenderTextureFormat(platform::TextureFormat::RGBA32F) ||
        swatch->GetShader()->PassCount() < 2 || n > caps.maxTextureSize)
        return;

    std::vector<Vector3> positions;
    std::vector<Vector4> uv[5];
    std::vector<int> indices;
    positions.reserve(4 * static_cast<std::size_t>(n));
    for (auto& set : uv) set.reserve(4 * static_cast<std::size_t>(n));
    indices.reserve(6 * static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const int i = k / Samples;
        const float progress = static_cast<float>(k % Samples) / Steps;
        const Posed p = Pose(i, progress, false);
        const float b = Clothing.height / p.field;
        const Vector4 row0 = p.view.GetRow(0), row1 = p.view.GetRow(1);
        for (int j = 0; j < 4; ++j) {
            positions.push_back({2.0f * static_cast<float>(k + (j & 1)) / static_cast<float>(n) - 1, j < 2 ? -1.0f : 1.0f,
                                 p.guide.z});
            uv[0].push_back(Mark(i, -1, p.fold.w));
            uv[1].push_back(Mark(i, 1, p.fold.w));
            uv[2].push_back(p.fold);
            uv[3].push_back(row0 * b);
            uv[4].push_back({-b * row1.x, -b * row1.y, -b * row1.z, cardCentreY});
        }
        for (const int v : {4 * k, 4 * k + 1, 4 * k + 2, 4 * k + 2, 4 * k + 1, 4 * k + 3}) indices.push_back(v);
    }
    platform::Mesh sewn("Sewn landmarks");
    sewn.SetVertices(positions);
    for (int set = 0; set < 5; ++set) sewn.SetUVs(set, uv[set]);
    sewn.SetTriangles(indices, 0, false);
    sewn.SetBounds(platform::Bounds({0, 0, 0}, {4, 4, 4}));

    const Keep keep;
    platform::RenderTextureDesc d;
    d.width = n;
    d.height = 1;
    d.format = platform::TextureFormat::RGBA32F;
    const Borrowed temporary(d);
    struct Cleared {
        platform::CommandBuffer& queue;
        ~Cleared() { queue.Clear(); }
    } cleared{*queue};
    temporary.texture->SetFilterMode(platform::FilterMode::Point);
    queue->Clear();
    queue->SetRenderTarget(temporary.texture);
    queue->ClearRenderTarget(false, true, Color{0, 0, 0, 0});
    queue->DrawMesh(&sewn, Matrix4x4::Identity(), swatch.get(), 0, 1);
    platform::Graphics::ExecuteCommandBuffer(*queue);
    platform::Texture2D read(n, 1, platform::TextureFormat::RGBA32F, false, true);
    platform::RenderTexture::SetActive(temporary.texture);
    read.ReadPixels({0, 0, n, 1}, 0, 0);
    std::vector<Color> table = read.GetPixels();
    for (const Color& c : table) {
        const bool inside = std::fabs(c.r) < 180 && std::fabs(c.g) < 163 && std::fabs(c.b) < 180 && std::fabs(c.a) < 163;
        if (!inside || std::fabs(c.r - c.b) + std::fabs(c.g - c.a) <= 1) return;
    }
    landmarks = std::move(table);
}

Vector2 GarmentStudio::Point(int i, int sign, float progress) const {
    if (landmarks.empty()) throw std::logic_error("GarmentStudio::Point needs the landmark table");
    Dressing::Piece(i);  // checks the index
    const float p = progress < 0 ? lastTime : progress;
    const float a = platform::Clamp01(p) * Steps;
    const int j = std::min(static_cast<int>(std::floor(a)), Steps - 1);
    const float f = a - static_cast<float>(j);
    const Color& c0 = landmarks[static_cast<std::size_t>(Samples * i + j)];
    const Color& c1 = landmarks[static_cast<std::size_t>(Samples * i + j + 1)];
    if (sign < 0) return {c0.r + (c1.r - c0.r) * f, c0.g + (c1.g - c0.g) * f};
    return {c0.b + (c1.b - c0.b) * f, c0.a + (c1.a - c0.a) * f};
}

}  // namespace devezer
