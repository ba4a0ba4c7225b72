// The still picture: its size, its samples and their average, and saving it.
#include "rendering/StudyImage.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/io/Device.h"
#include "platform/io/Png.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/ComputeBuffer.h"
#include "platform/render/ComputeShader.h"
#include "platform/render/PostProcess.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture.h"

namespace devezer {

namespace {

constexpr const char* stillShader = "Study/Still";
constexpr const char* unableToSave = "Unable to save the still. ";
constexpr const char* galleryUnavailable = "Gallery unavailable. ";

std::filesystem::path& FolderOverride() {
    static std::filesystem::path folder;
    return folder;
}

// "Devezer yyyy-MM-dd HHmmss-fff.png" in local time.
std::string FileName() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    std::snprintf(text, sizeof text, "Devezer %04d-%02d-%02d %02d%02d%02d-%03d.png", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms));
    return text;
}

std::string Reason(int error) { return std::strerror(error); }

// Gives the camera back as it was before a sample, however the sample ends.
struct CameraState {
    platform::Camera& camera;
    platform::PipelineSettings* pipeline;
    platform::DepthOfFieldSettings* lens;
    platform::AntialiasingMode antialiasing;
    float scale;
    platform::RenderTexture* target;
    platform::RenderTexture* active;
    bool lensActive;
    platform::Vector3 position;
    bool moved = false;
    int hook = -1;
    CameraState(platform::Camera& c, platform::PipelineSettings* p, platform::DepthOfFieldSettings* l)
        : camera(c),
          pipeline(p),
          lens(l),
          antialiasing(c.Antialiasing()),
          scale(p ? p->renderScale : 1),
          target(c.TargetTexture()),
          active(platform::RenderTexture::Active()),
          lensActive(l && l->active),
          position(c.GetTransform().Position()) {}
    ~CameraState() {
        if (hook >= 0) platform::RenderPipeline::Remove(hook);
        if (moved) camera.GetTransform().SetPosition(position);
        platform::RenderTexture::SetActive(active);
        camera.SetTargetTexture(target);
        camera.ResetProjectionMatrix();
        if (pipeline) pipeline->renderScale = scale;
        if (lens) lens->active = lensActive;
        camera.SetAntialiasing(antialiasing);
    }
};

}  // namespace

// --- The arithmetic -------------------------------------------------------------------------------

StudyImage::Size StudyImage::Resolution(float aspect, int largestTexture, bool android, int systemMB, int graphicsMB) {
    double budget;
    if (android)
        budget = systemMB < 5700 ? 1044480 : 2073600;
    else
        budget = graphicsMB < 3584 ? 2073600 : graphicsMB < 5120 ? 3686400 : 8294400;
    const double a = std::clamp(static_cast<double>(aspect), 0.125, 8.0);
    const double limit = std::min(static_cast<double>(largestTexture) - 8, 5120.0);
    const double h = std::min({std::sqrt(budget / a), limit, limit / a});
    Size s;
    s.width = std::max(8, 8 * static_cast<int>(std::floor(a * h / 8 + 0.001)));
    s.height = std::max(8, 8 * static_cast<int>(std::floor(h / 8 + 0.001)));
    return s;
}

platform::Vector2 StudyImage::Jitter(int s, int count) {
    int g;
    if (count == 4) {
        constexpr int cells[4] = {1, 7, 8, 14};
        g = cells[std::clamp(s, 0, 3)];
    } else {
        g = (5 * s) % 16;
    }
    const float x = (static_cast<float>(g) + 0.5f) / 16 - 0.5f;
    const float y = (static_cast<float>(4 * (g % 4) + 3 - g / 4) + 0.5f) / 16 - 0.5f;
    return {x, y};
}

float StudyImage::RadicalInverse(int n, int radix) {
    double result = 0, unit = 1.0 / radix;
    for (int k = n; k > 0; k /= radix, unit /= radix) result += (k % radix) * unit;
    return static_cast<float>(result);
}

// --- The samples ----------------------------------------------------------------------------------

StudyImage::StudyImage(platform::Camera& camera) {
    const platform::GraphicsCaps& caps = platform::Device::Graphics();
    const bool android = platform::Device::ApiLevel() > 0;
    const Size size = Resolution(camera.Aspect(), caps.maxTextureSize, android, platform::Device::SystemMemoryMB(),
                                 caps.memoryMB);
    width = size.width;
    height = size.height;
    if (caps.supportsCompute) {
        platform::ComputeShader* shader = platform::ComputeShader::Find(stillShader);
        if (shader && shader->IsSupported() && shader->HasKernel("Expose") && shader->HasKernel("Finish")) {
            expose = shader;
            add = shader->FindKernel("Expose");
            transfer = shader->FindKernel("Finish");
            if (shader->HasKernel("Range")) range = std::make_unique<StudyRange>(width, height, shader);
        }
    }
    count = !expose ? 1 : android ? 4 : 16;
}

StudyImage::~StudyImage() { Dispose(); }

float StudyImage::Progress() const {
    return std::clamp(static_cast<float>(sample) / static_cast<float>(std::max(count, 1)), 0.0f, 1.0f);
}

const platform::Texture* StudyImage::Image() const {
    if (Focused()) return portrait.get();
    if (picture) return picture.get();
    return shutter.get();
}

const std::string& StudyImage::Saved() const {
    static const std::string none;
    if (developing) return none;
    return Focused() ? savedPortrait : savedPlain;
}

void StudyImage::Sample(platform::Camera& camera, platform::PipelineSettings* pipeline,
                        platform::DepthOfFieldSettings* lens) {
    if (Ready()) return;
    if (!shutter) {
        platform::RenderTextureDesc d;
        d.width = width;
        d.height = height;
        d.format = platform::TextureFormat::RGBA8;
        d.sRGB = true;
        d.depthBits = 24;
        shutter = std::make_unique<platform::RenderTexture>(d);
        shutter->SetName("Image for study");
        shutter->SetWrapMode(platform::WrapMode::Clamp);
        if (!shutter->Create()) {
            shutter.reset();
            throw std::runtime_error("Could not create Image for study");
        }
        if (expose) sheets = std::make_unique<platform::ComputeBuffer>(width * height, 16);
    }
    {
        CameraState before(camera, pipeline, lens);
        const platform::Matrix4x4 m = camera.ProjectionMatrix();
        const bool arm = sample == 0 && !developing && range;
        camera.SetAntialiasing(platform::AntialiasingMode::None);
        if (lens) lens->active = false;
        if (pipeline) pipeline->renderScale = 1;
        camera.SetTargetTexture(shutter.get());
        platform::Matrix4x4 p = m;
        if (developing) {
            // Through a lens of the radius chosen: the eye moves about its place on a spiral of
            // the disc while the frustum shifts back by as much at the focus distance, so the
            // plane at that distance stays where it was and nearer and farther things blur.
            const int i = (15 * sample + 40) % count;
            const float angle = 2.3999631f * static_cast<float>(i);
            const float r = radius * std::sqrt((static_cast<float>(i) + 0.5f) / static_cast<float>(count));
            const float cx = r * std::cos(angle), cy = r * std::sin(angle);
            platform::Transform& t = camera.GetTransform();
            t.SetPosition(before.position + t.Rotation() * platform::Vector3{cx, cy, 0});
            before.moved = true;
            const float h2 = RadicalInverse(i + 1, 2), h3 = RadicalInverse(i + 1, 3);
            p(0, 2) += m(0, 0) * cx / distance - 2 * (h2 - 0.5f) / static_cast<float>(width);
            p(1, 2) += m(1, 1) * cy / distance - 2 * (h3 - 0.5f) / static_cast<float>(height);
        } else if (expose) {
            const platform::Vector2 j = Jitter(sample, count);
            p(0, 2) -= 2 * j.x / static_cast<float>(width);
            p(1, 2) -= 2 * j.y / static_cast<float>(height);
        }
        camera.SetProjectionMatrix(p);
        if (arm) {
            StudyRange* measure = range.get();
            platform::Camera* self = &camera;
            before.hook = platform::RenderPipeline::AddBeginCamera([measure, self](platform::Camera& c) {
                if (&c == self) measure->Capture(c);
            });
        }
        camera.Render();
        ++sample;
        if (expose) {
            expose->SetFloat("_SampleCount", static_cast<float>(sample));
            expose->SetInt("_PixelWidth", width);
            expose->SetTexture(add, "_Image", shutter.get());
            expose->SetBuffer(add, "_Sum", sheets.get());
            expose->Dispatch(add, width / 8, height / 8, 1);
        }
        if (sample >= count) Finish();
    }
    if (sample == count) {
        camera.ResetHistory();
        ReleaseBuffers();
    }
}

void StudyImage::Finish() {
    std::vector<platform::Color32> colours(static_cast<std::size_t>(width) * height);
    if (expose) {
        platform::ComputeBuffer result(width * height, 4);
        result.SetName("Finished still in sRGB");
        expose->SetInt("_PixelWidth", width);
        expose->SetBuffer(transfer, "_Sum", sheets.get());
        expose->SetBuffer(transfer, "_Result", &result);
        expose->Dispatch(transfer, width / 8, height / 8, 1);
        const std::vector<std::uint32_t> words = result.GetData<std::uint32_t>();
        for (std::size_t i = 0; i < colours.size() && i < words.size(); ++i) {
            const std::uint32_t w = words[i];
            colours[i] = {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8),
                          static_cast<std::uint8_t>(w >> 16), static_cast<std::uint8_t>(w >> 24)};
        }
    } else {
        platform::Texture2D copy(width, height, platform::TextureFormat::RGBA8, false, false);
        platform::RenderTexture::SetActive(shutter.get());
        copy.ReadPixels({0, 0, width, height}, 0, 0);
        colours = copy.GetPixels32();
        colours.resize(static_cast<std::size_t>(width) * height);
    }
    auto texture = std::make_unique<platform::Texture2D>(width, height, platform::TextureFormat::RGBA8, false, false);
    texture->SetName("Study close-up");
    texture->SetWrapMode(platform::WrapMode::Clamp);
    texture->SetPixels32(colours);
    texture->Apply(false, false);
    // The rows of the device come bottom first; a picture file holds them top first.
    std::vector<std::uint8_t> flipped(colours.size() * 4);
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(&flipped[static_cast<std::size_t>(height - 1 - y) * row],
                    &colours[static_cast<std::size_t>(y) * width], row);
    if (developing) {
        portrait = std::move(texture);
        portraitPixels = std::move(flipped);
        savedPortrait.clear();
        developing = false;
    } else {
        picture = std::move(texture);
        pixels = std::move(flipped);
        if (range) range->Read();
    }
}

void StudyImage::ReleaseBuffers() {
    sheets.reset();
    shutter.reset();
}

void StudyImage::Dispose() {
    ReleaseBuffers();
    if (range) range->Dispose();
    picture.reset();
    portrait.reset();
}

// --- Refocusing -----------------------------------------------------------------------------------

void StudyImage::Abandon() {
    ReleaseBuffers();
    developing = false;
    distance = previousDistance;
    point = previousPoint;
}

void StudyImage::ToggleFocus() {
    if (!CanFocus()) return;
    if (developing) Abandon();
    failed = false;
    focusing = !focusing;
}

void StudyImage::Select(platform::Vector2 uv, const platform::Camera& camera) {
    if (!focusing || !CanFocus()) return;
    const float d = range->At(uv);
    if (!(d > 0) || !std::isfinite(d)) return;
    if (!developing) {
        previousDistance = distance;
        previousPoint = point;
    }
    point = uv;
    if (portrait || developing) {
        if (std::fabs(distance - d) < 0.0003f) return;
        if (developing && portrait && std::fabs(previousDistance - d) < 0.0003f) {
            ReleaseBuffers();
            developing = false;
            distance = previousDistance;
            return;
        }
    }
    distance = d;
    sample = 0;
    radius = std::min(0.008f, d * 0.017f / camera.ProjectionMatrix()(1, 1));
    failed = false;
    developing = true;
    count = platform::Device::ApiLevel() > 0 ? 32 : 128;
}

// --- The distance map -----------------------------------------------------------------------------

StudyRange::StudyRange(int w, int h, platform::ComputeShader* shader)
    : width(w / 2), height(h / 2), expose(shader), kernel(shader->FindKernel("Range")) {
    eventOrder = platform::RenderEvent::BeforeRenderingPostProcessing;
}

StudyRange::~StudyRange() { Dispose(); }

void StudyRange::Capture(platform::Camera& camera) {
    depths = std::make_unique<platform::ComputeBuffer>(width * height, 4);
    depths->SetName("Distances in study view");
    camera.EnqueuePass(this);
}

void StudyRange::Record(platform::RenderGraph& graph, platform::FrameData& frame) {
    const platform::TextureHandle depth = frame.ActiveDepth();
    if (!depth.IsValid() || frame.camera.Orthographic() || !depths) return;
    platform::TextureDesc water;
    water.width = width;
    water.height = height;
    water.format = platform::TextureFormat::Depth;
    water.depthBits = 24;
    water.filter = platform::FilterMode::Point;
    water.clear = true;
    water.name = "Distance to water";
    const platform::TextureHandle surface = graph.CreateTexture(water);
    platform::RendererListDesc wet;
    wet.passTag = "StudySurface";
    wet.queueMin = platform::QueueRange::TransparentMin;
    wet.queueMax = platform::QueueRange::TransparentMax;
    const platform::RendererListHandle list = graph.CreateRendererList(wet);
    graph.AddRasterPass("Measure water at the surface", [&](platform::RasterPassBuilder& pass) {
        pass.UseRendererList(list);
        pass.SetDepthAttachment(surface);
        pass.SetRenderFunc([index = list.index](platform::CommandBuffer& cmd) { cmd.DrawRendererList(index); });
    });
    const platform::Camera& camera = frame.camera;
    const platform::Vector4 scale{static_cast<float>(width), static_cast<float>(height),
                                  1 / camera.NearClipPlane(), 1 / camera.FarClipPlane()};
    graph.AddComputePass("Measure the study view", [&](platform::ComputePassBuilder& pass) {
        pass.AllowPassCulling(false);
        pass.SetRenderFunc([shader = expose, k = kernel, scene = depth.texture, wetDepth = surface.texture,
                            buffer = depths.get(), scale, w = width, h = height](platform::CommandBuffer& cmd) {
            cmd.SetComputeTextureParam(shader, k, "_StudyDepth", scene);
            cmd.SetComputeTextureParam(shader, k, "_StudyWater", wetDepth);
            cmd.SetComputeBufferParam(shader, k, "_Distances", buffer);
            cmd.SetComputeVectorParam(shader, "_DistanceScale", scale);
            cmd.DispatchCompute(shader, k, (w + 7) / 8, (h + 7) / 8, 1);
        });
    });
    measured = true;
}

void StudyRange::Read() {
    if (measured && depths) {
        std::vector<float> map = depths->GetData<float>();
        Use(std::move(map));
    }
    depths.reset();
}

void StudyRange::Use(std::vector<float> map) {
    distances.clear();
    float lo = 1e30f, hi = -1e30f;
    for (std::size_t i = 0; i < map.size(); i += 23)
        if (map[i] > 0.01f && map[i] < 200) {
            lo = std::min(lo, map[i]);
            hi = std::max(hi, map[i]);
        }
    if (map.empty() || !(hi - lo >= 0.002f)) return;
    distances = std::move(map);
}

void StudyRange::Dispose() { depths.reset(); }

float StudyRange::At(platform::Vector2 uv) const {
    if (distances.empty() || static_cast<std::size_t>(width) * height != distances.size()) return 0;
    const int cx = std::clamp(static_cast<int>(uv.x * static_cast<float>(width)), 0, width - 1);
    const int cy = std::clamp(static_cast<int>(uv.y * static_cast<float>(height)), 0, height - 1);
    float block[9];
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int x = std::clamp(cx + dx, 0, width - 1), y = std::clamp(cy + dy, 0, height - 1);
            block[n++] = distances[static_cast<std::size_t>(y) * width + x];
        }
    std::sort(block, block + 9);
    return std::clamp(block[4], 0.065f, 40.0f);
}

// --- Saving ---------------------------------------------------------------------------------------

bool StudyImage::SaveInGallery(std::string_view, std::span<const std::uint8_t>) { return false; }

void StudyImage::SetFolder(std::filesystem::path folder) { FolderOverride() = std::move(folder); }

std::filesystem::path StudyImage::PicturesFolder() {
    if (!FolderOverride().empty()) return FolderOverride();
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "devezer" / "pictures";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "devezer" / "pictures";
    throw std::runtime_error("There is no folder for the game's data (neither XDG_DATA_HOME nor HOME is set)");
}

void StudyImage::WriteNew(const std::filesystem::path& folder, const std::string& name,
                          std::span<const std::uint8_t> bytes) {
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) throw std::runtime_error("Cannot make the folder " + folder.string() + ": " + made.message());
    const std::filesystem::path file = folder / name;
    const std::filesystem::path temporary = folder / ("." + name + "." + std::to_string(::getpid()) + ".part");
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("Cannot write in " + folder.string() + ": " + Reason(errno));
    std::size_t written = 0;
    int error = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    if (!error && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::link(temporary.c_str(), file.c_str()) != 0) error = errno;
    ::unlink(temporary.c_str());
    if (error == EEXIST) throw std::runtime_error(file.string() + " exists already");
    if (error) throw std::runtime_error("Cannot write " + file.string() + ": " + Reason(error));
}

void StudyImage::Save() {
    if (!Ready() || !Saved().empty()) return;
    try {
        const std::string name = FileName();
        platform::Image image;
        image.width = width;
        image.height = height;
        image.rgba = Pixels();
        const std::vector<std::uint8_t> png = platform::EncodePng(image);
        bool published = false;
        try {
            published = SaveInGallery(name, png);
        } catch (const std::exception& e) {
            platform::Log::Warning(std::string(galleryUnavailable) + e.what());
        }
        localOnly = !published;
        std::filesystem::path folder;
        if (!published) {
            folder = PicturesFolder();
            WriteNew(folder, name, png);
        }
        (Focused() ? savedPortrait : savedPlain) = name;
        savedFolder = folder;
        failed = false;
        failure.clear();
    } catch (const std::exception& e) {
        failed = true;
        failure = e.what();
        platform::Log::Warning(std::string(unableToSave) + e.what());
    }
}

}  // namespace devezer
