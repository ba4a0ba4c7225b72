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
#include "rendering/DaylightLights.h"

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
    light->SetInnerSpotAngle(InnerConeShare * cone);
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
    light->SetRange(BounceRange);
    light->SetColor(colour);
    light->SetShadows(platform::LightShadows::None);
    return light;
}

void Daylight::LimitPipeline(platform::PipelineSettings& pipeline) {
    // The rooms' own surfaces take the lights below from the room light's bake; what else they
    // light (the man, his clothes, the vessels) takes the four strongest, and only the nearest
    // strong one casts its soft fill shadow, at a quarter of the default atlas.
    pipeline.perObjectLightLimit = std::min(pipeline.perObjectLightLimit, 4);
    pipeline.additionalLightShadowResolution = std::min(pipeline.additionalLightShadowResolution, 1024);
    pipeline.shadowedSpotLightLimit = std::min(pipeline.shadowedSpotLightLimit, 1);
    // The sun's shadows need only cover the rooms around the camera: one map over 14 m.
    pipeline.shadowDistance = std::min(pipeline.shadowDistance, 14.0f);
    pipeline.shadowCascadeCount = 1;
}

platform::DepthOfFieldSettings* Daylight::DressScene(platform::Scene& scene, platform::Camera* camera,
                                                     std::vector<platform::Handle<platform::SceneObject>>& made) {
    if (const auto details = platform::Model::Load("BedroomDetails")) made.emplace_back(details->Instantiate(scene));

    platform::AmbientSettings& ambient = platform::RenderSettings::Ambient();
    ambient.mode = platform::AmbientMode::Trilight;
    ambient.sky = {0.49f, 0.586f, 0.714f, 1};
    ambient.equator = {0.418f, 0.44f, 0.491f, 1};
    ambient.ground = {0.37f, 0.307f, 0.274f, 1};
    LimitPipeline(platform::RenderSettings::Pipeline());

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
    for (const NamedLamp& lamp : NamedLamps)
        if (platform::Light* l = Named(scene, lamp.name)) l->SetIntensity(lamp.intensity);

    // Every added light is the caller's to destroy.
    auto keep = [&made](platform::Light* light) {
        made.emplace_back(&light->Owner());
        return light;
    };
    for (const AddedLight& l : AddedLights)
        keep(l.spot ? Spot(scene, l.name, l.at, l.aim, l.colour, l.power, l.reach, l.cone)
                    : Bounce(scene, l.name, l.at, l.colour, l.power));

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
