#pragma once
// The round washstand mirror. A component on the player camera's object: after every frame's
// updates it asks whether the player camera sees the glass and, when it does, renders the room
// from the eye mirrored in the glass's plane through an off-axis frustum that exactly frames
// the glass, into a square texture of 128, 256 or 512 pixels chosen by the glass's size on
// screen. The glass ("Washstand looking glass", on its own layer) shows that texture in its own
// coordinates, so the room and the man appear the right way round.
//
// The reflection is skipped while the eye holds still, below the largest size, until the
// refresh interval has passed.
#include <array>
#include <cstdint>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/math/Geometry.h"
#include "platform/math/Vector.h"

namespace platform {
class Camera;
class Collider;
class Material;
class Mesh;
class MeshRenderer;
class RenderTexture;
}  // namespace platform

namespace devezer {

class MirrorFinish : public platform::Component {
public:
    // After the lens (980): the camera is where this frame's shot put it.
    static constexpr int Rank = 31000;
    // The glass's centre in world space; the glass faces +z.
    static constexpr platform::Vector3 Center{-5.1f, 1.624f, -0.8545f};
    static constexpr float Radius = 0.3545f;        // m
    static constexpr int GlassLayer = 4;            // the scene layer of the glass
    static constexpr std::uint32_t GlassMask = 16;  // its culling-mask bit

    // Adds the mirror to camera once, when the camera exists and the glass shader loads and is
    // supported. Returns the component, or nullptr when nothing was added.
    static MirrorFinish* Install(platform::Camera* camera);
    // A flat disc of radius r in the x-y plane facing +z: the centre and 96 rim vertices,
    // texture coordinates 0..1 across it. Owned by the caller.
    static std::unique_ptr<platform::Mesh> MakeDisc(float r);

    // Extra layers the reflection shows beyond the player camera's (the head's layer while it
    // is hidden from the player camera); 0 by default.
    std::uint32_t PortraitMask() const { return portraitMask; }
    void SetPortraitMask(std::uint32_t mask) { portraitMask = mask; }

    // Whether the player camera at eye sees the glass: in front of it, within the view and not
    // wholly covered by anything (the mirror's own frame does not cover it).
    bool Visible(platform::Vector3 eye) const;
    // The reflection's size level 0..2 chosen by the last visible frame.
    int Level() const { return level; }
    // The reflection camera and the glass (for checks of what was drawn).
    platform::Camera* Reflection() const;
    platform::MeshRenderer* Glass() const;

    MirrorFinish();
    ~MirrorFinish() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Hide();
    platform::RenderTexture* Target(int sizeLevel);

    std::uint32_t portraitMask = 0;
    platform::Handle<platform::Camera> view, reflected;
    platform::Handle<platform::MeshRenderer> glass;
    std::unique_ptr<platform::Mesh> disc;
    std::unique_ptr<platform::Material> silver;  // "Silvered glass"
    platform::Handle<platform::Collider> frame;  // of "Mirror and fixtures", when there is one
    std::array<std::unique_ptr<platform::RenderTexture>, 3> levels;
    mutable std::array<platform::Plane, 6> planes;
    platform::Vector3 previousEye{};
    float lastUpdate = 0;  // unscaled seconds of the last render
    int level = 0;
    std::uint32_t lastMask = 0;
    bool rendered = false;  // the reflection camera holds an image for the current target
    int drawnAt = -1;       // the frames shown when it was last asked to draw (Graphics::FrameCount)
};

}  // namespace devezer
