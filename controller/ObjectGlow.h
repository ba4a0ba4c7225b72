#pragma once
// Object highlighting and picking.
//
// ActiveObjects is the main camera's picking pass. Before post-processing it draws the usable
// objects of the current step, each with a small id, into an offscreen label buffer ("Visible
// interactions"), finds the objects' own outlines at half resolution (not the edges of what hides
// part of one) and blends a soft brass glow along them over the picture; after the frame it tells which id lies under a screen point by
// reading one pixel of the label buffer back (at most 33 x 33 for the thin fringe corners).
//
// Ids: 1..4 are drawn with "_MarkId" 0.2 x id, the washstand (5) with 0.2 and "_Porcelain" 1, so
// it reads back as 1. Where an object is hidden by something nearer, 0.04 is written first, so the
// outline is not drawn along what hides it. A pixel reads as round(first channel x 5): 0 where
// nothing usable is seen.
//
// BedsidePointer renders the bedside parts (chair 0, basin 1, cup 2, bed 3) on demand into a
// 9 x 9 target around the pointer and tells which part lies under it.
//
// Both are owned by the controller, live on the main thread and release what they made in
// Dispose (also from their destructors).
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Geometry.h"
#include "platform/math/Vector.h"
#include "platform/render/Properties.h"
#include "platform/render/RenderPass.h"

namespace platform {
class Camera;
class Material;
class MeshFilter;
class Renderer;
class RenderTexture;
class SceneObject;
class Texture2D;
}  // namespace platform

namespace devezer {

class RuzuvodPlayer;

class ActiveObjects : public platform::RenderPass {
public:
    static constexpr int Span = 33;      // the largest read window, 2 x 16 + 1 pixels
    static constexpr int Washstand = 5;  // the id the washstand is bound with

    // The pass of owner's camera (its `view`). Without the shader "Study/Available" (missing or
    // unsupported) nothing is made and the pass is never queued: nothing glows, nothing is
    // ready. Otherwise it runs at the start of every camera's rendering (Begin).
    explicit ActiveObjects(RuzuvodPlayer& owner);
    ~ActiveObjects() override;
    ActiveObjects(const ActiveObjects&) = delete;
    ActiveObjects& operator=(const ActiveObjects&) = delete;

    // At the start of a camera's rendering: for the owner's perspective camera, rebinds the
    // objects when the interaction code changed and queues the pass when any are bound.
    void Begin(platform::Camera& camera);
    // The pass body: the labels, then (with the glow preference on) the edges and the glow.
    void Record(platform::RenderGraph& graph, platform::FrameData& frame) override;
    // Adds a full-screen pass `label` that copies source into destination through the
    // material's pass (read-write on the destination from pass 2 on, so the glow blends over it).
    static void Filter(platform::RenderGraph& graph, std::string_view label, platform::TextureHandle source,
                       platform::TextureHandle destination, const platform::Material* material, int pass);

    // Binding, while BindObjects runs: every renderer under root (inactive ones included), one
    // renderer, and the scene's "Washstand" with id 5. Missing objects bind nothing.
    void Tree(platform::SceneObject* root, int id);
    void Surface(platform::Renderer* renderer, int id);
    void Sink();

    // The label buffer holds the objects bound for stop, drawn no more than 2 frames ago.
    virtual bool Ready(int stop) const;
    // The id (1..4, 0 none) under uv, a fraction of the screen with the origin at the bottom
    // left; 0 outside [0, 1). In Fringes a tap within a few pixels of the corner counts. A
    // read-back that fails answers 0 and warns once.
    virtual int Read(platform::Vector2 uv);
    // The buffer is stale until the pass draws again.
    void InvalidateView() { lastFrame = -10; }
    // Stops the pass and releases the buffers and materials. Safe to call more than once.
    void Dispose();

    // What is bound, for the frame and for inspection.
    struct Mark {
        platform::Handle<platform::Renderer> renderer;
        int subMeshes = 0;
        int colour = 0;  // index into the five label materials
    };
    const std::vector<Mark>& Marked() const { return marked; }
    int Bound() const { return bound; }
    // Whether the shader was found and the pass registered.
    bool Working() const { return registration >= 0; }

protected:
    // For test doubles that answer Ready and Read themselves: nothing is made or registered.
    struct Inert {};
    ActiveObjects(RuzuvodPlayer& owner, Inert);
    // Copies a rectangle of the label buffer (the active render target) into the read-back
    // texture's corner; throws when the device cannot read it.
    virtual void Fetch(platform::RectInt source);

private:
    RuzuvodPlayer& player;
    std::unique_ptr<platform::Material> colours[5];
    std::vector<Mark> marked;
    std::unique_ptr<platform::Texture2D> pixel;  // "Selected object", Span x Span
    platform::TextureFormat format = platform::TextureFormat::R8;
    std::unique_ptr<platform::RenderTexture> labels;  // "Visible interactions"
    int bound = 0;
    int lastFrame = -10;
    int registration = -1;  // the begin-camera callback
    bool warned = false;    // a failed read-back has been reported
};

class BedsidePointer {
public:
    // The bedside parts of owner's scene. Without the shader "Study/Bedside" (missing or
    // unsupported), or when the device cannot draw into four-channel 8-bit targets, the picker
    // stays empty and Test answers -1.
    explicit BedsidePointer(RuzuvodPlayer& owner);
    ~BedsidePointer();
    BedsidePointer(const BedsidePointer&) = delete;
    BedsidePointer& operator=(const BedsidePointer&) = delete;

    // Adds every mesh filter under root (inactive children included) with a mesh renderer beside
    // it that does not only cast shadows, except the "Table Rack", as part id.
    void Add(platform::SceneObject* root, int id);
    // Binds every part to targets with id = part id + 1.
    void Mark(ActiveObjects& targets) const;
    // The part (0..3) under point (viewport position 0..1 of camera), -1 for empty space,
    // outside the viewport or an empty picker.
    int Test(const platform::Camera& camera, platform::Vector2 point);
    void Dispose();

    struct Part {
        platform::Handle<platform::MeshFilter> filter;
        platform::Handle<platform::Renderer> renderer;
        int id = 0;
    };
    const std::vector<Part>& Parts() const { return parts; }

private:
    std::vector<Part> parts;
    platform::MaterialPropertyBlock paint;
    std::unique_ptr<platform::Material> ink;
    std::unique_ptr<platform::Texture2D> result;  // "Bedside result", 1 x 1
};

}  // namespace devezer
