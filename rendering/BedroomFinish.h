#pragma once
// The bedroom's furnishing models: the turned bed with its bedding, the clothes cabinet, the
// reading nook, the bathroom textiles and the printed prayer book replace the older pieces of
// the scene, and the new pieces and a list of named scene pieces are coloured by name. A
// component on the placed model "Revu furnishings"; it owns every material it makes.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"

namespace platform {
class Material;
class Renderer;
class Scene;
class SceneObject;
class Texture;
}  // namespace platform

namespace devezer {

class BedroomFinish final : public platform::Component {
public:
    static constexpr const char* ObjectName = "Revu furnishings";

    // Places the model "BedroomFinish" at the origin as "Revu furnishings" and dresses it; nothing
    // when the model is missing or the object already exists. Once, at start-up, after the
    // vessel finishes and before the clothes shelf is built.
    static BedroomFinish* Install(platform::Scene& scene);

    // Places the pieces under the placed model and colours them.
    void Dress();
    // Colours one renderer's materials by the name table (cloth targets become woven cloth).
    void Finish(platform::Renderer& renderer);

    // What Dress made, for inspection.
    platform::Material* Voile() const { return voile.get(); }
    platform::Material* Pages() const { return pages.get(); }

    void OnDestroy() override;

private:
    void PlaceCabinet(platform::Scene& scene);
    void PlaceNook(platform::Scene& scene);
    void PlaceBathTextiles(platform::Scene& scene);
    void PrintPrayerBook(platform::Scene& scene);

    // (source material, colour 0xRRGGBB) to its replacement.
    std::map<std::pair<const platform::Material*, std::uint32_t>, std::unique_ptr<platform::Material>> finishes;
    std::vector<std::shared_ptr<platform::Texture>> textures;
    platform::Texture* walnut = nullptr;
    platform::Texture* twill = nullptr;
    std::unique_ptr<platform::Material> voile, pages;
};

}  // namespace devezer
