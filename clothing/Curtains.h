#pragma once
// The hall bay's curtains: a rail model ("Interiors/CurtainRail") takes the bay window's place
// with its joinery, and its four panels (two voiles, two cotton drapes tied back) sway in the
// vertex shader ("RevuVoile") from a small simulation of 8 hanging node chains, two per panel,
// stepped at 120 Hz in the breeze and uploaded as the global array "_CurtainNodes".
//
// Chains 0-3 are voile, 4-7 cotton; chain i pairs with chain i ^ 1 (the two chains of one
// panel), node n of chain i is entry i * 19 + n. Node 0 of every chain hangs on the rail; a
// cotton chain also keeps node 12 still (the holdback). Offsets are 2-D: x the breeze's push,
// y the sideways sway.
//
// Main thread only; nothing is allocated after Install.
#include <array>
#include <functional>
#include <memory>

#include "platform/core/Component.h"
#include "platform/math/Vector.h"

namespace platform {
class Material;
class Texture2D;
class Transform;
}  // namespace platform

namespace devezer {

class Curtains final : public platform::Component {
public:
    static constexpr int Rank = 215;
    static constexpr int Sections = 18, Rows = 19, Edges = 8, Nodes = Edges * Rows;
    static constexpr float Step = 1.0f / 120;
    static constexpr float CatchUp = 0.082f;  // the most time one frame advances (s)
    static constexpr int TieBack = 12;        // the cotton chains' held node

    // Puts the rail on the bay window under host and returns its curtains, or nullptr when the
    // rail model, the shader, the window or the plain voile is missing or the shader is not
    // supported (the plain window and voile stay), or when the rail's joinery and the window
    // are more than 0.2 m apart (with the warning "Curtain rail and bay window have different
    // origins."; the rail is removed). clock gives the cloth time step of a frame (none: the
    // frame time).
    static Curtains* Install(platform::Transform& host, std::function<float()> clock);

    static constexpr bool Cotton(int chain) { return chain >= 4; }

    // One step of 1/120 s.
    void Tick();
    // The chains' displacements into "_CurtainNodes" and "_CurtainDynamics" = 1.
    void Upload();
    // Adds frameTime (at most 0.082 s) to the time not yet stepped and runs the whole steps in
    // it, uploading when one ran; returns the steps run.
    int Advance(float frameTime);

    platform::Vector2 Offset(int chain, int node) const { return offset[chain * Rows + node]; }
    platform::Vector4 Displacement(int chain, int node) const { return displacement[chain * Rows + node]; }
    float Phase() const { return phase; }
    float Remaining() const { return remaining; }
    platform::Material* Linen(int panel) const { return linen[panel].get(); }

    Curtains();
    ~Curtains() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    std::array<platform::Vector2, Nodes> offset{}, velocity{};
    std::array<platform::Vector4, Nodes> displacement{};
    std::array<std::unique_ptr<platform::Material>, 4> linen;
    std::shared_ptr<platform::Texture2D> fibre, relief;  // the panels' "_Fibre" and "_Relief"
    std::function<float()> clock;
    float phase = 0, remaining = 0;
};

}  // namespace devezer
