#include "platform/render/Graphics.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/render/Backend.h"
#include "platform/render/Camera.h"
#include "platform/render/CommandBuffer.h"
#include "platform/render/ComputeShader.h"
#include "platform/render/Pipeline.h"
#include "platform/render/PipelineInternal.h"
#include "platform/render/Renderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/null/NullBackend.h"

namespace platform {

namespace {
struct State {
    std::unique_ptr<Backend> backend;
    bool explicitStart = false;
    std::uint64_t generation = 0;
    // The overlays of this frame: the first overlayCount batches; their storage is kept from one
    // frame to the next, so submitting the interface asks the heap for nothing once it has grown.
    std::vector<OverlayBatch> overlays;
    std::size_t overlayCount = 0;
    int frames = 0;
    // The frame's cameras in drawing order, copied from the list that rendering may change; the
    // storage is kept from one frame to the next.
    std::vector<Camera*> cameras;
    CommandBuffer deferred{"Deferred device work"};
    bool running = false;  // the deferred commands are being run
    double deferredSeconds = 0;  // thread processor time spent running them
    std::vector<std::unique_ptr<NativeResource>> retired;  // released at the frame's end
    std::vector<ViewWork*> viewWork;  // told of every frame before it is drawn or dropped
};
State& S() {
    static State s;
    return s;
}
void Install(std::unique_ptr<Backend> backend, bool explicitStart) {
    State& s = S();
    backend->generation = ++s.generation;
    s.backend = std::move(backend);
    s.explicitStart = explicitStart;
    s.frames = 0;
    Device::SetGraphics(s.backend->Caps());
}
}  // namespace

void Graphics::Start(std::unique_ptr<Backend> backend) {
    if (S().backend) Stop();
    Install(std::move(backend), true);
}

void Graphics::Stop() {
    State& s = S();
    if (!s.backend) return;
    s.deferred.Clear();  // what it refers to goes with the device
    s.retired.clear();
    pipeline::Shutdown();
    RenderTexture::CollectTemporaries(true);
    RenderTexture::SetActive(nullptr);
    Shader::ClearCache();
    ComputeShader::ClearCache();
    Shader::ClearGlobals();
    GpuResource::ReleaseAllNatives();
    s.backend->Shutdown();
    s.backend.reset();
    s.overlays.clear();
    s.overlayCount = 0;
    s.explicitStart = false;
    Device::SetGraphics(GraphicsCaps{});
}

bool Graphics::IsStarted() { return S().backend && S().explicitStart; }

Backend& Graphics::Current() {
    if (!S().backend) Install(std::make_unique<NullBackend>(), false);
    return *S().backend;
}

const char* Graphics::BackendName() { return Current().Name(); }
bool Graphics::VerticalSync() { return IsStarted() && Current().VerticalSync(); }

bool Graphics::SupportsRenderTextureFormat(TextureFormat format) { return Current().CanRenderTo(format); }
bool Graphics::SupportsRandomWrite(TextureFormat format) { return Current().CanRandomWrite(format); }

int Graphics::ScreenWidth() { return Current().ScreenWidth(); }
int Graphics::ScreenHeight() { return Current().ScreenHeight(); }

ViewWork::~ViewWork() { Graphics::Withdraw(*this); }

void Graphics::Enlist(ViewWork& work) {
    std::vector<ViewWork*>& list = S().viewWork;
    if (std::find(list.begin(), list.end(), &work) == list.end()) list.push_back(&work);
}

void Graphics::Withdraw(ViewWork& work) { std::erase(S().viewWork, &work); }

namespace {
// Whether an active camera of the frame (cameras, in drawing order) has the renderer in view.
bool Seen(const Renderer* r, const std::vector<Camera*>& cameras) {
    if (!r || !r->IsVisibleCandidate() || r->ForceRenderingOff()) return false;
    const Bounds box = r->WorldBounds();
    for (const Camera* c : cameras) {
        if (!c->IsActiveAndEnabled() || !(c->CullingMask() & (1u << r->Owner().Layer()))) continue;
        if (pipeline::FrustumOf(c->ProjectionMatrix() * c->WorldToCameraMatrix()).Intersects(box)) return true;
    }
    return false;
}

// Tells every enlisted work of the frame; a work may withdraw itself or others while told.
void TellViewWork(const std::vector<Camera*>* cameras) {
    std::vector<ViewWork*>& list = S().viewWork;
    for (std::size_t i = 0; i < list.size(); ++i) {
        ViewWork* w = list[i];
        w->BeforeDrawing(cameras && Seen(w->Shows(), *cameras));
    }
}
}  // namespace

void Graphics::RenderCameras() {
    std::vector<Camera*>& cameras = S().cameras;
    cameras.assign(Camera::All().begin(), Camera::All().end());
    // By depth, cameras of equal depth in the order they were enabled: an insertion sort, which
    // asks the heap for nothing (a frame has a few cameras).
    for (std::size_t i = 1; i < cameras.size(); ++i) {
        Camera* c = cameras[i];
        std::size_t j = i;
        for (; j > 0 && c->Depth() < cameras[j - 1]->Depth(); --j) cameras[j] = cameras[j - 1];
        cameras[j] = c;
    }
    TellViewWork(&cameras);
    RunDeferred();
    Backend& be = Current();
    be.BeginFrame();
    // The screen starts black, so a frame without a screen camera is still defined.
    TargetSet screen;
    be.SetTarget(screen);
    be.SetViewport({0, 0, be.ScreenWidth(), be.ScreenHeight()});
    be.Clear(true, true, Color::Black(), 1);
    for (std::size_t i = 0; i < cameras.size(); ++i)
        if (cameras[i]->IsActiveAndEnabled()) pipeline::RenderCamera(*cameras[i]);
}

void Graphics::SubmitOverlay(const OverlayBatch& batch) {
    if (batch.commands.empty()) return;
    State& s = S();
    if (s.overlayCount == s.overlays.size()) s.overlays.emplace_back();
    s.overlays[s.overlayCount++] = batch;  // copied into the storage the batch there already holds
}

void Graphics::EndFrame() {
    RunDeferred();
    Backend& be = Current();
    for (std::size_t i = 0; i < S().overlayCount; ++i) be.DrawOverlay(S().overlays[i]);
    S().overlayCount = 0;
    be.Present();
    ++S().frames;
    RenderTexture::CollectTemporaries(false);
    S().retired.clear();
}

void Graphics::ReleaseAfterFrame(std::unique_ptr<NativeResource> part) {
    if (!part) return;
    if (S().backend) S().retired.push_back(std::move(part));
}

void Graphics::DiscardOverlays() {
    TellViewWork(nullptr);
    RunDeferred();
    S().overlayCount = 0;
    S().retired.clear();
    // Temporaries age with the frames drawn: a frame not shown leaves the pool as the last drawn
    // one left it, so the next drawn frame finds its targets instead of making them all again.
}

Image Graphics::ReadScreen() {
    RunDeferred();
    return Current().ReadScreen();
}

void Graphics::ExecuteCommandBuffer(const CommandBuffer& commands) {
    RunDeferred();
    pipeline::Execute(commands, nullptr);
}

CommandBuffer& Graphics::Deferred() { return S().deferred; }

void Graphics::RunDeferred() {
    State& s = S();
    if (s.running || s.deferred.Count() == 0) return;
    s.running = true;
    const double began = Time::ThreadSeconds();
    pipeline::Execute(s.deferred, nullptr);
    s.deferred.Clear();
    s.deferredSeconds += Time::ThreadSeconds() - began;
    s.running = false;
}

double Graphics::DeferredSeconds() { return S().deferredSeconds; }

void Graphics::Blit(const Texture* source, RenderTexture* destination, const Material* material, int pass) {
    CommandBuffer cmd;
    cmd.Blit(source, destination, material, pass);
    ExecuteCommandBuffer(cmd);
}

void Graphics::CopyTexture(const Texture* source, Texture* destination) {
    RunDeferred();
    if (source && destination) Current().Copy(*source, *destination);
}

int Graphics::FrameCount() { return S().frames; }

}  // namespace platform
