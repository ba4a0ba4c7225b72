#pragma once
// The furnishing, fabric and window materials: at start-up the scene's wood gets a walnut
// grain, named fabrics become woven cloth, brass and gold a metal finish and a few named
// surfaces their final colour; the flat outdoor cards give way to the hillside (or three
// painted hill panels), the print over the bed gets its picture, and three windows get their
// shaft of sunlit air with floating dust. A component on the object "Devezer interiors"; it
// owns every material, mesh and texture it makes.
//
// Fabric, the woven-cloth factory, serves the whole game: the towels, the bag, the cap, the
// socks and the bedding ask it for their cloth.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Vector.h"
#include "platform/render/ResourceList.h"

namespace platform {
class Material;
class Mesh;
class Renderer;
class Scene;
class SceneObject;
class Shader;
class Texture;
class Texture2D;
class Transform;
}  // namespace platform

namespace devezer {

class LightAndCloth final : public platform::Component {
public:
    static constexpr const char* ObjectName = "Devezer interiors";

    // Builds the component and re-dresses the scene (spine: the rig's spine, whose "Neck" child
    // holds the head, left alone; may be null). Once, at start-up, after the bedroom furnishing
    // models are placed and before the room light.
    static LightAndCloth* Install(platform::Scene& scene, platform::Transform* spine);
    // The installed instance, or nullptr.
    static LightAndCloth* Current();

    // A new woven-cloth material named label: colour 0xRRGGBB, nap (the sheen), scale (metres
    // a fibre tile covers) and pattern (0 plain, above 0.5 a check; below 0 a rib). The caller
    // owns it unless it hands it to Keep. Terry labels ("Warm cotton", "Bottle green", "Wheat")
    // and the woven ones ("Twilight", "Cotton", "EyeWhite", "BlueVelvet", "Lapis", "Trouser",
    // "Indigo") also get yarn maps. Null when the "Woven" shader is missing.
    static std::unique_ptr<platform::Material> Fabric(const std::string& label, std::uint32_t colour, float nap,
                                                      float scale, float pattern);
    // The two sock materials, by day or by night (null when the "Woven" shader is missing); kept
    // by the installed component when there is one, else appended to orphans, which the caller
    // owns.
    static std::vector<platform::Material*> Hosiery(bool day,
                                                    std::vector<std::unique_ptr<platform::Material>>& orphans);
    // Re-dresses one clothing renderer of the walking character; nothing without an installed
    // component.
    static void Outfit(platform::Renderer* renderer);

    // Re-dresses one renderer's materials by their names.
    void Paint(platform::Renderer& renderer);
    // The framed picture and the outdoor views.
    void Pictures();
    // A shaft of sunlit air with dust in it, at centre (m) turned by yaw (degrees).
    void Window(const std::string& name, platform::Vector3 centre, float yaw, float density);
    // The panoramic band around the flat.
    void Horizon(platform::Shader* shader, platform::Texture* hills);
    // A flat quad named title, child of this object, at centre turned by yaw, width x height m.
    platform::SceneObject* Panel(const std::string& title, platform::Vector3 centre, float yaw, float width,
                                 float height, platform::Material* material);

    template <class T>
    T* Keep(std::unique_ptr<T> asset) {
        return owned.Keep(std::move(asset));
    }
    // A texture by resource path, loaded once by this component.
    platform::Texture* Texture(const std::string& path, bool linear = false);

    void OnDestroy() override;

private:
    platform::ResourceList owned;
    platform::Mesh* panelQuad = nullptr;  // one quad for every panel, among owned
    std::map<const platform::Material*, platform::Material*> finishes;
    std::map<std::string, platform::Texture*> textures;
    std::vector<std::shared_ptr<platform::Texture2D>> loaded;  // what textures points to, held
    platform::Texture* walnut = nullptr;
    platform::Texture* twill = nullptr;
};

}  // namespace devezer
