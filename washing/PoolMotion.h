#pragma once
// A ripple height field on the graphics device over the water of the basin or a cup. The compute
// shader "BasinMotion" (kernel "Ripple") steps the field in fixed sub-steps, driven by up to two
// disturbances where falling water lands; the field and its placement reach the water material
// through a property block.
//
// The field is 96 x 96 cells in two render textures that the sub-steps write in turn, heights in
// millimetres in the red channel and the previous step's in green. Without compute shaders or
// random writes to the field's format, or without the shader or its kernel, the instance stays
// inert. Main thread only; dispatches run in call order. The sub-steps of Set are recorded into
// the frame's deferred device work (Graphics::Deferred), which runs before anything is drawn
// or read back.
//
// Given the water's renderer, Set only notes each frame's sub-steps, and they are recorded for
// the device when a drawn frame has that water in a camera's view: a field nobody sees costs
// nothing. The steps noted since the field was last seen are then run in order, as they would
// have run frame by frame, so a field seen again shows what it would have; after a longer
// absence than the notes hold (History frames), the field starts at rest and runs the last
// History frames' steps, of which the waves further back would keep a few per cent.
#include <array>
#include <memory>

#include "platform/core/Object.h"
#include "platform/math/Vector.h"
#include "platform/render/Graphics.h"

namespace platform {
class ComputeShader;
class MaterialPropertyBlock;
class Renderer;
class RenderTexture;
enum class TextureFormat;
}  // namespace platform

namespace devezer {

class PoolMotion final : public platform::ViewWork {
public:
    static constexpr int Resolution = 96;
    // The frames of sub-steps kept for a field not seen (3 s at 60 frames a second).
    static constexpr int History = 180;
    // Per vessel: sub-step in seconds and the field's side in metres.
    static constexpr float BasinStep = 0.0048f, CupStep = 0.00286f;
    static constexpr float BasinField = 0.39f, CupField = 0.178f;
    // A pause longer than this (seconds) starts the field again.
    static constexpr float LongestGap = 0.183f;

    PoolMotion();
    ~PoolMotion() override;
    PoolMotion(const PoolMotion&) = delete;
    PoolMotion& operator=(const PoolMotion&) = delete;

    // The field's format: four half floats on OpenGL ES 3 devices, two 32-bit floats elsewhere.
    static platform::TextureFormat Elevations();
    // A new height-field render texture "Ripples in the washing water" (bilinear, clamped,
    // random write), made on the device at once.
    static std::unique_ptr<platform::RenderTexture> Allocate();

    // Advances the field to clock (seconds) and writes "_WaterGrid" and "_HeightField" into
    // block. centre: the world position of the water's renderer; radius: the section's wet
    // radius; a and b: disturbances (world x, world z, age s (negative: no water lands),
    // energy 0..1); basin: the basin's constants, else the cup's; shows: the water's renderer,
    // whose being seen runs the steps (nullptr: they run with the frame's device work, seen or
    // not). Does nothing while inert.
    void Set(platform::MaterialPropertyBlock& block, platform::Vector3 centre, float clock, float radius,
             platform::Vector4 a, platform::Vector4 b, bool basin, platform::Renderer* shows = nullptr);
    // Makes both fields and records their clearing with the frame's device work, so that the
    // first Set does not make them: the first dispatch builds the kernel's program, which may
    // take a long frame, and that belongs to the device work where the rig is made, not to a
    // pour. Does nothing while inert or once the fields are made.
    void Prepare();
    // Destroys the field and the shader copy.
    void Dispose();

    bool Inert() const { return !wave; }
    // The field written last (nullptr before the first Set or Prepare).
    platform::RenderTexture* Latest() const { return newer.get(); }
    // Time received but not yet stepped, seconds.
    float Stock() const { return stock; }
    // Frames of steps noted and not yet run (a field not seen).
    int Unseen() const { return noted; }

    const platform::Renderer* Shows() const override;
    void BeforeDrawing(bool seen) override;

private:
    // One Set's device work: an optional start at rest, then its sub-steps.
    struct Steps {
        bool clear = false;
        platform::RenderTexture *clearPrior = nullptr, *clearNext = nullptr;  // of the start at rest
        platform::RenderTexture *prior = nullptr, *next = nullptr;            // of the first sub-step
        int count = 0;
        platform::Vector4 fromA{}, toA{}, fromB{}, toB{};
        float clock = 0, stock = 0, radius = 0;  // stock: before the first sub-step
        bool basin = true;
    };
    void Record(const Steps& s);

    std::unique_ptr<platform::ComputeShader> wave;
    platform::Handle<platform::Renderer> shown;
    std::array<Steps, History> notes;  // a ring: noted frames from oldest on
    int oldest = 0, noted = 0;
    bool lost = false;  // notes were dropped since the field was last seen
    int step = -1;
    std::unique_ptr<platform::RenderTexture> older, newer;
    float previous = 0;
    float stock = 0;
    bool ready = false;
    platform::Vector4 oldA{}, oldB{};
};

}  // namespace devezer
