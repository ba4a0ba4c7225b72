#pragma once
// The running renderer: which backend draws (the OpenGL ES device or the CPU-only null one),
// the frame's 2D overlay, immediate commands and frame read-back. Main thread only.
//
// Objects (meshes, textures, materials...) can be made before the renderer starts and may
// outlive it: their device copies are made on first use and released when it stops.
#include <memory>
#include <string>

#include "platform/io/Png.h"
#include "platform/math/Geometry.h"
#include "platform/render/Overlay.h"
#include "platform/render/Texture.h"

namespace platform {

class NativeResource;

class Backend;
class CommandBuffer;
class RenderTexture;
class Scene;
class Texture;
class Material;
class Mesh;
class Renderer;

// Device work that only a drawn frame needs, and only when a camera of it sees the renderer the
// work feeds (a simulation whose result only that renderer shows): while enlisted, it is told
// once per frame, before the first camera of a drawn frame renders, whether some active camera
// whose culling mask takes the renderer's layer has it in its view, and told a frame not drawn
// is dropped. It records its device work into Graphics::Deferred when seen.
class ViewWork {
public:
    virtual ~ViewWork();
    // The renderer the work feeds (nullptr: never seen).
    virtual const Renderer* Shows() const = 0;
    // seen: this frame is drawn and a camera sees the renderer; false for every other frame.
    virtual void BeforeDrawing(bool seen) = 0;
};

class Graphics {
public:
    // Makes backend the running one (the previous one, if any, is stopped first) and publishes
    // its capabilities through Device::SetGraphics.
    static void Start(std::unique_ptr<Backend> backend);
    // Stops the running backend: every device copy is released, temporaries and caches freed.
    static void Stop();
    static bool IsStarted();
    // The running backend; the null backend is started on demand when none runs.
    static Backend& Current();
    // "null" or "gles".
    static const char* BackendName();
    // The frames wait for the display's vertical sync (false headless or without a device).
    static bool VerticalSync();

    // Whether render textures of a format can be drawn into, or written by compute shaders.
    static bool SupportsRenderTextureFormat(TextureFormat format);
    static bool SupportsRandomWrite(TextureFormat format);
    // Per-object motion vectors for temporal effects: not drawn by this renderer.
    static bool SupportsMotionVectors() { return false; }

    // The size of the screen (the window's drawable or the headless frame) in pixels.
    static int ScreenWidth();
    static int ScreenHeight();

    // Renders every enabled camera of the running scene in depth order.
    static void RenderCameras();
    // Queues the 2D overlay of this frame, drawn over the 3D image with alpha blending after
    // every camera, in submission order. The batch is copied.
    static void SubmitOverlay(const OverlayBatch& batch);
    // Draws the queued overlays and shows the frame (the window swaps; headless keeps it).
    static void EndFrame();
    // Drops the overlays submitted this frame without drawing them (a frame that is not shown).
    static void DiscardOverlays();
    // Releases a device part once the frame has been shown (or dropped), outside the game's own
    // work of the frame: giving back a large texture can take the device a millisecond. At once
    // when no device runs.
    static void ReleaseAfterFrame(std::unique_ptr<NativeResource> part);
    // The last finished frame (after EndFrame) as RGBA, top row first.
    static Image ReadScreen();

    // Runs commands now, after the deferred ones.
    static void ExecuteCommandBuffer(const CommandBuffer& commands);
    // Device work recorded while the frame is updated (the simulation's compute steps, whose
    // results only drawing reads): run in order before the next camera renders, before pixels
    // are read back or copied, before commands executed now, and at the end of every frame,
    // drawn or not. So the updates only record it, as they would submit it to a device that
    // runs it on its own. The list keeps its room between frames. Main thread only.
    static CommandBuffer& Deferred();
    // Runs the deferred commands now and empties the list.
    static void RunDeferred();
    // Enlists work told of every frame (see ViewWork) until withdrawn; main thread only. The list
    // keeps its room, so enlisting the same few again asks the heap for nothing.
    static void Enlist(ViewWork& work);
    static void Withdraw(ViewWork& work);
    // The processor seconds of the calling thread spent running deferred device work since the
    // device started (for the benchmarks: on a software device the compute steps run there).
    static double DeferredSeconds();
    // Copies source into destination (nullptr: the screen) through a material's pass.
    static void Blit(const Texture* source, RenderTexture* destination, const Material* material = nullptr,
                     int pass = 0);
    static void CopyTexture(const Texture* source, Texture* destination);

    // Frames ended since start.
    static int FrameCount();
};

}  // namespace platform
