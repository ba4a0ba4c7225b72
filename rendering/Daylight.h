#pragma once
// The morning's daylight: the scene's ambient light, the player camera's rendering options and
// post effects, the levels of the scene's named lights, and a fixed set of spot and bounce
// lights that carry the low sun and its reflections into the rooms. Called once at start-up.
#include <string>
#include <vector>

#include "platform/core/Object.h"

#include "platform/math/Color.h"
#include "platform/math/Vector.h"

namespace platform {
struct PipelineSettings;
class Camera;
class Light;
class Scene;
class SceneObject;
struct DepthOfFieldSettings;
}  // namespace platform

namespace devezer {

class Daylight {
public:
    // Dresses the scene for the player camera (may be null: the camera steps are skipped) and
    // returns the depth-of-field settings of the global post-processing volume, which the still
    // photo later drives; they live as long as that volume. Every object it creates (the added
    // lights, the volume's object when there was none, the details model) is appended to made,
    // for its owner to destroy.
    static platform::DepthOfFieldSettings* DressScene(platform::Scene& scene, platform::Camera* camera,
                                                      std::vector<platform::Handle<platform::SceneObject>>& made);
    // The daylight's limits on the render pipeline (DressScene applies them): four lights an
    // object, one shadowed spot light with a soft fill atlas of at most 1024, and the sun's
    // shadows in one map over at most 14 m. Whoever sets the pipeline's quality anew applies
    // them again on top of the settings it starts from.
    static void LimitPipeline(platform::PipelineSettings& pipeline);

    // A new object of that name with a spot light at start facing aim: colour tint (as
    // picked), intensity power, range reach (m), cone the full angle (degrees), the inner cone
    // 0.49 of it, soft shadows.
    static platform::Light* Spot(platform::Scene& scene, const std::string& name, platform::Vector3 start,
                                 platform::Vector3 aim, platform::Color tint, float power, float reach, float cone);
    // A new object of that name with a point light of range 1.45 m without shadows.
    static platform::Light* Bounce(platform::Scene& scene, const std::string& name, platform::Vector3 position,
                                   platform::Color colour, float strength);
};

}  // namespace devezer
