#include "rendering/Daylight.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/io/Device.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/PostProcess.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/SceneLoader.h"

namespace devezer {

using platform::Color;
using platform::Vector3;

namespace {

void Face(platform::SceneObject& object, Vector3 direction) {
    object.GetTransform().SetRotation(platform::Quaternion::LookRotation(direction));
}

platform::Light* Named(platform::Scene& scene, const char* name) {
    platform::SceneObject* object = scene.Find(name);
    return object ? object->GetComponent<platform::Light>() : nullptr;
}

void PostEffects(platform::Scene& scene, platform::PostProcessVolume& volume) {
    volume.isGlobal = true;
    platform::PostProcessProfile& p = volume.profile;
    if (!p.depthOfField) p.depthOfField.emplace();
    platform::DepthOfFieldSettings& dof = *p.depthOfField;
    dof.active = true;
    dof.mode = platform::DepthOfFieldMode::Gaussian;
    dof.start = 1.85f;
    dof.end = 3.12f;
    dof.maxRadius = 0.814f;
    dof.highQualitySampling = true;
    if (!p.tonemapping) p.tonemapping.emplace();
    p.tonemapping->active = true;
    p.tonemapping->mode = platform::TonemappingMode::ACES;
    const bool android = platform::Device::ApiLevel() > 0;
    if (p.bloom) {
        p.bloom->threshold = 1.118f;
        p.bloom->clamp = android ? 5.2f : 11;
        p.bloom->intensity = android ? 0.194f : 0.253f;
        p.bloom->scatter = 0.613f;
    }
    if (p.colorAdjustments) {
        p.colorAdjustments->postExposure = 0.324f;
        p.colorAdjustments->contrast = 3.18f;
        p.colorAdjustments->saturation = -5.75f;
    }
    if (p.vignette) {
        p.vignette->intensity = 0.208f;
        p.vignette->smoothness = 0.37f;
        p.vignette->color = {0.039f, 0.088f, 0.127f, 1};
    }
}

}  // namespace

platform::Light* Daylight::Spot(platform::Scene& scene, const std::string& name, Vector3 start, Vector3 aim, Color tint,
                                float power, float reach, float cone) {
    platform::SceneObject* object = scene.CreateObject(name);
    object->GetTransform().SetPosition(start);
    Face(*object, aim - start);
    auto* light = object->AddComponent<platform::Light>();
    light->SetType(platform::LightType::Spot);
    light->SetColor(tint);
    light->SetIntensity(power);
    light->SetRange(reach);
    light->SetSpotAngle(cone);
    light->SetInnerSpotAngle(0.49f * cone);
    light->SetShadows(platform::LightShadows::Soft);
    light->SetShadowStrength(0.92f);
    light->SetShadowBias(0.038f);
    light->SetShadowNormalBias(0.15f);
    light->SetShadowNearPlane(0.18f);
    return light;
}

platform::Light* Daylight::Bounce(platform::Scene& scene, const std::string& name, Vector3 position, Color colour,
                                  float strength) {
    platform::SceneObject* object = scene.CreateObject(name);
    object->GetTransform().SetPosition(position);
    auto* light = object->AddComponent<platform::Light>();
    light->SetType(platform::LightType::Point);
    light->SetIntensity(strength);
    light->SetRange(1.45f);
    light->SetColor(colour);
    light->SetShadows(platform::LightShadows::None);
    return light;
}

platform::DepthOfFieldSettings* Daylight::DressScene(platform::Scene& scene, platform::Camera* camera,
                                                     std::vector<platform::Handle<platform::SceneObject>>& made) {
    if (const auto details = platform::Model::Load("BedroomDetails")) made.emplace_back(details->Instantiate(scene));

    platform::AmbientSettings& ambient = platform::RenderSettings::Ambient();
    ambient.mode = platform::AmbientMode::Trilight;
    ambient.sky = {0.49f, 0.586f, 0.714f, 1};
    ambient.equator = {0.418f, 0.44f, 0.491f, 1};
    ambient.ground = {0.37f, 0.307f, 0.274f, 1};
    // Beside the sun, each object takes the four strongest of the many lights below, whose
    // shadows are soft fill and keep their shape at a quarter of the default atlas.
    platform::PipelineSettings& pipeline = platform::RenderSettings::Pipeline();
    pipeline.perObjectLightLimit = std::min(pipeline.perObjectLightLimit, 4);
    pipeline.additionalLightShadowResolution = std::min(pipeline.additionalLightShadowResolution, 1024);
    // The sun's shadows need only cover the rooms around the camera, in two cascades: sharp
    // where he stands, soft across the room.
    pipeline.shadowDistance = std::min(pipeline.shadowDistance, 14.0f);
    pipeline.shadowCascadeCount = std::max(pipeline.shadowCascadeCount, 2);
    pipeline.cascade2Split = 0.3f;

    if (camera) {
        camera->SetClearFlags(platform::CameraClearFlags::SolidColor);
        camera->SetBackgroundColor({0.627f, 0.786f, 0.87f, 1});
        camera->SetAllowHDR(true);
        camera->SetRenderPostProcessing(true);
        camera->SetStopNaN(true);
        camera->SetRequiresDepthTexture(true);
        camera->SetRequiresColorTexture(true);
        camera->SetAntialiasing(platform::AntialiasingMode::SubpixelMorphological);
        camera->SetAntialiasingQuality(platform::AntialiasingQuality::High);
    }

    platform::PostProcessVolume* volume = scene.FindComponent<platform::PostProcessVolume>(true);
    if (!volume) {
        platform::SceneObject* colour = scene.CreateObject("Devezer colour");
        made.emplace_back(colour);
        volume = colour->AddComponent<platform::PostProcessVolume>();
    }
    PostEffects(scene, *volume);

    if (platform::Light* sun = Named(scene, "Devezer")) {
        sun->SetColor({1, 0.793f, 0.562f, 1});
        Face(sun->Owner(), {-1, -0.319f, -0.507f});
        sun->SetIntensity(3.94f);
        sun->SetShadowStrength(0.985f);
        sun->SetShadowBias(0.025f);
        sun->SetShadowNormalBias(0.16f);
    }
    const std::pair<const char*, float> levels[] = {{"Bay daylight", 1.37f}, {"Soft daylight", 0.63f},
                                                    {"Brass sconces", 0.64f}, {"Lamp", 0.21f},
                                                    {"Kitchen daylight", 1.13f}};
    for (const auto& [name, intensity] : levels)
        if (platform::Light* l = Named(scene, name)) l->SetIntensity(intensity);

    // Every added light is the caller's to destroy.
    auto keep = [&made](platform::Light* light) {
        made.emplace_back(&light->Owner());
        return light;
    };
    keep(Spot(scene, "Revu through the curtains", {2.14f, 2.12f, -1.083f}, {-0.26f, 1.02f, -0.89f}, {1, 0.822f, 0.577f, 1},
         14.58f, 6.1f, 72));
    keep(Spot(scene, "Curtain return", {1.116f, 1.696f, -1.374f}, {0.085f, 1.307f, -0.814f}, {1, 0.777f, 0.521f, 1}, 18.86f,
         3.22f, 51));
    keep(Spot(scene, "Light from the bay", {-4.42f, 2.42f, 2.65f}, {-5.74f, 0.7f, -0.45f}, {0.831f, 0.92f, 1, 1}, 10.7f,
         6.42f, 91));
    keep(Spot(scene, "Courtyard light", {-7.651f, 2.138f, -3.103f}, {-6.475f, 0.802f, -2.624f}, {1, 0.857f, 0.674f, 1},
         7.24f, 3.736f, 74));
    keep(Spot(scene, "Study window", {-7.83f, 2.26f, -2.28f}, {-7.28f, 0.88f, 1.68f}, {1, 0.894f, 0.754f, 1}, 12.6f, 6.87f,
         73));
    keep(Spot(scene, "Light at the front door", {-8.217f, 2.638f, 0.404f}, {-8.84f, 1.41f, -0.438f},
         {1, 0.815f, 0.618f, 1}, 3.46f, 3.09f, 78));
    keep(Bounce(scene, "Entry plaster", {-8.521f, 1.543f, 0.252f}, {1, 0.89f, 0.79f, 1}, 0.51f));
    keep(Spot(scene, "Bay light across the doors", {-4.328f, 2.518f, 1.349f}, {-3.656f, 1.204f, -1.04f},
         {0.94f, 0.956f, 1, 1}, 6.75f, 4.02f, 61));
    keep(Spot(scene, "Under the opal fitting", {-4.4f, 2.544f, -1.53f}, {-3.743f, 1.013f, -1.694f}, {1, 0.818f, 0.585f, 1},
         3.04f, 2.44f, 113));
    keep(Bounce(scene, "Green tile return", {-3.192f, 1.17f, -1.661f}, {0.625f, 0.853f, 0.949f, 1}, 0.32f));
    keep(Spot(scene, "Reflected sun", {-0.88f, 1.68f, 0.92f}, {0.12f, 1.12f, -0.8f}, {0.878f, 0.943f, 1, 1}, 2.44f, 3.6f,
         68));
    keep(Spot(scene, "Warm plaster return", {-0.852f, 2.222f, 0.77f}, {-1.823f, 1.171f, -1.225f},
         {0.986f, 0.919f, 0.814f, 1}, 2.94f, 3.914f, 83));
    keep(Bounce(scene, "Floor return", {-1.208f, 0.557f, -0.671f}, {0.802f, 0.894f, 1, 1}, 0.215f));
    keep(Bounce(scene, "Wardrobe return", {-2.396f, 0.488f, -0.725f}, {1, 0.874f, 0.773f, 1}, 0.563f));

    if (scene.Find("SouthWall")) {
        keep(Spot(scene, "Sun through the lower window", {1.543f, 1.827f, 0.655f}, {-0.629f, 0.313f, 1.755f},
             {0.981f, 0.958f, 0.903f, 1}, 3.75f, 4.31f, 72));
        platform::Light* sky = keep(Spot(scene, "Sky on the citrus tree", {2.151f, 1.724f, 0.954f}, {},
                                    {0.967f, 0.953f, 0.906f, 1}, 1.226f, 2.439f, 98));
        Face(sky->Owner(), {-0.573f, -0.727f, 0.686f});
        sky->SetInnerSpotAngle(56);
        sky->SetShadows(platform::LightShadows::None);
        for (int k : {-3, -1, 1, 3}) {
            platform::Light* lamp = keep(Spot(scene, "Picture lamp", {0.088f * k - 0.221f, 2.117f, 1.738f}, {},
                                         {1, 0.818f, 0.585f, 1}, 0.219f, 1.64f, 92));
            Face(lamp->Owner(), {0.034f * k, -0.611f, 0.173f});
            lamp->SetInnerSpotAngle(36);
            lamp->SetShadows(platform::LightShadows::None);
        }
    }
    return volume->profile.depthOfField ? &*volume->profile.depthOfField : nullptr;
}

}  // namespace devezer
