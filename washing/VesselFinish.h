#pragma once
// The three vessels of the morning (the two-handled bed cup, the basin and the sink cup at the
// washstand) get their bodies from the washing vessel models "RuzuvodVessels", their glazed and
// metal finishes, the folded towel wrapped round the sink cup and the still water standing in a
// cup while nobody holds it.
//
// The bed cup carries the component that made the finishes and the towel fabrics and owns them;
// the sink cup gets a second one for its still water. Each component owns its still-water section
// and the clear water material it made, and destroys them at its destruction. Volumes in m³.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

namespace platform {
class Material;
class Mesh;
class MeshRenderer;
class Texture;
}  // namespace platform

namespace devezer {

class WaterSection;

class VesselFinish : public platform::Component {
public:
    static constexpr float FullLitres = 0.00076f;  // a full cup, m³
    static constexpr float LeftLitres = 0.00022f;  // what is left after six pours, m³

    VesselFinish();
    ~VesselFinish() override;

    // Gives the vessels their models, finishes and still water; turns the sink cup to its place on
    // the washstand counter and hangs its towel corners. Nothing happens when a vessel is missing,
    // the bed cup already has its finishes, the vessel models cannot be loaded or none of the bed
    // cup's materials is named "wave". A vessel whose model mesh is missing or has the wrong
    // number of sub-meshes keeps its scene mesh and materials. Once, at start-up, before the
    // bedside chair is built.
    static void Install(platform::SceneObject* bedCup, platform::SceneObject* basin, platform::SceneObject* sinkCup);
    // Hides the cup (the washing rig's copy takes its place); a cup with still water will show
    // the 220 mL left after six pours when it is shown again.
    static void PickUp(platform::SceneObject* cup);
    // Shows the cup again, its still water full (full) or switched off.
    static void ResetPickup(platform::SceneObject* cup, bool full);

    // Shows amount (m³) standing level in the upright cup: the still water at the cup's mesh-bounds
    // centre raised by the water's height, switched on.
    void SetLevel(float amount);

    // Steps of Install: the finishes, made from the cup's "wave" material; a vessel's model mesh
    // and materials, with still water when hasWater and the towel fabrics when towel.
    void Paint(const platform::Material& wave);
    void Apply(platform::SceneObject& source, platform::Mesh* body, bool hasWater, bool towel);

    const std::vector<std::unique_ptr<platform::Material>>& Finishes() const { return palette; }
    const std::vector<std::unique_ptr<platform::Material>>& Towels() const { return wrap; }
    platform::Material* Water() const { return water.get(); }
    platform::MeshRenderer* RestingWater() const;
    WaterSection* Standing() const { return standing.get(); }

    void OnDestroy() override;

private:
    // The shared texture of path (linear for data maps, else sRGB), held while this lives.
    platform::Texture* Texture(const char* path, bool linear);

    std::vector<std::unique_ptr<platform::Material>> palette;  // the five finishes, in sub-mesh order
    std::vector<std::unique_ptr<platform::Material>> wrap;     // the sink cup's three towel fabrics
    std::unique_ptr<platform::Material> water;                 // none without the clear water shader
    platform::Handle<platform::MeshRenderer> restingWater;
    std::unique_ptr<WaterSection> standing;
    std::vector<std::shared_ptr<platform::Texture>> maps;      // the finishes' textures
};

}  // namespace devezer
