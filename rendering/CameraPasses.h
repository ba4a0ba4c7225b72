#pragma once
// The player camera's own image treatment: the choice of anti-aliasing and the upkeep of the
// temporal history (RuzuvodLens), the exposure that adapts to the apartment's brightness
// (RuzuvodIris), the lit skin rendered into a texture for its diffusion under the surface
// (SkinLight), and the far side of the tap's jet while it runs (WaterExit). Each pass hooks the
// start of every camera's rendering, enqueues itself only for the camera it serves and publishes
// the global shader values the apartment's shaders read; a pass whose device capability or
// resource is missing stays off without a word.
#include <functional>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"
#include "platform/render/RenderPass.h"

namespace platform {
class Camera;
class ComputeBuffer;
class ComputeShader;
class Material;
}  // namespace platform

namespace devezer {

// The exposure: the camera's colour metered into a one-element history on the device, which
// moves toward the metered level over the frame's step (or jumps to it on a cut), and the image
// scaled by it before post-processing.
class RuzuvodIris final : public platform::RenderPass {
public:
    explicit RuzuvodIris(platform::Camera& camera);
    ~RuzuvodIris() override;
    void Record(platform::RenderGraph& graph, platform::FrameData& frame) override;
    void Dispose();
    // Whether the device and the resources allow the pass (it is hooked).
    bool Hooked() const { return hook >= 0; }
    bool Enabled = true;

    // The cut test: whether a camera pose is a jump from the one recorded last, given the last
    // field of view (0: no frame recorded yet).
    static bool Cut(platform::Vector3 eye, platform::Quaternion facing, float field, platform::Vector3 position,
                    platform::Quaternion rotation, float fieldOfView);

private:
    platform::Handle<platform::Camera> view;
    platform::ComputeShader* sensor = nullptr;
    int kernel = -1;
    std::unique_ptr<platform::Material> glass;
    std::unique_ptr<platform::ComputeBuffer> light;
    platform::Vector3 eye{};
    platform::Quaternion facing{};
    float field = 0;
    int last = -2;
    int hook = -1;
};

class RuzuvodLens final : public platform::Component {
public:
    static constexpr int Rank = 980;

    // Adds the lens to the camera's object, decides whether temporal anti-aliasing is available,
    // chooses the anti-aliasing and makes the exposure pass.
    static RuzuvodLens* Fit(platform::Camera& camera);

    // Chooses the anti-aliasing: temporal where it is available and enabled, else the fast filter
    // (subpixel morphological filtering, like the temporal one, needs what this renderer has not
    // got and is reported unavailable).
    void SetTemporal(bool enabled, bool ultra, bool cinematic);
    bool Temporal() const;
    bool InMotion = false;
    bool Available = false;
    // The history blend of the last step, and the settings of the temporal filter.
    float Blend() const { return blend; }

    // One after-update step of the temporal history: the pose of the frame before (fov 0: none)
    // and this frame's, whether the history is to be forgotten, and the blend.
    struct Pose {
        platform::Vector3 position{};
        platform::Quaternion rotation{};
        float fieldOfView = 0;
        int width = 0, height = 0;
    };
    struct Step {
        bool reset = false;
        float blend = 0.861f;
    };
    static Step History(const Pose& previous, const Pose& now, bool inMotion);
    // The turn between two rotations, degrees.
    static float Turn(platform::Quaternion a, platform::Quaternion b);

    RuzuvodIris* Iris() const { return iris.get(); }

    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    platform::Handle<platform::Camera> view;
    std::unique_ptr<RuzuvodIris> iris;
    Pose previous;
    float blend = 0.861f;
    int hook = -1;
};

// A pass of the player camera drawing the renderers of one shader pass tag into a target of its
// own, published as a global texture, with its strength published while it is enqueued.
class TaggedPass : public platform::RenderPass {
public:
    ~TaggedPass() override;
    // Stops the pass: its strength back to 0 and both hooks removed.
    void Dispose();
    float Amount = 1;
    bool Supported() const { return supported; }

protected:
    TaggedPass(platform::Camera& camera, int event, const char* strength);
    void BeginCamera(platform::Camera& camera);
    void EndCamera(platform::Camera& camera);
    virtual bool Wanted() const { return true; }

    platform::Handle<platform::Camera> view;
    bool supported = false;
    const char* strength;
    int begin = -1, end = -1;
};

// The lit skin: every renderer with a "DermalLight" pass, drawn into "Surface irradiance and
// distance" before the opaques, published as "_SkinLight"; "_SkinDiffusion" = Amount.
class SkinLight final : public TaggedPass {
public:
    explicit SkinLight(platform::Camera& camera);
    void Record(platform::RenderGraph& graph, platform::FrameData& frame) override;
};

// The jet's far surface: every renderer with a "JetExit" pass, drawn into "Jet exit normals and
// distance" before the transparents while the tap's jet runs, published as "_JetExit";
// "_WaterExitStrength" = Amount.
class WaterExit final : public TaggedPass {
public:
    explicit WaterExit(platform::Camera& camera);
    void Record(platform::RenderGraph& graph, platform::FrameData& frame) override;
    // The jet target's size for a camera target of w x h: at most about 2.1 million pixels.
    static platform::Vector2Int Size(int w, int h);
    // Whether the tap's jet runs now (the washing water's answer).
    std::function<bool()> Jet;

protected:
    bool Wanted() const override;
};

}  // namespace devezer
