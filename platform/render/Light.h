#pragma once
// Lights and reflection probes, components found by the renderer in the running scene.
//
// A light shines along its object's +z (directional and spot). Its radiance is colour x
// intensity; spot and point lights fall off with the inverse square of the distance, faded to
// zero at their range, and spot lights between the inner and outer cone angles. Directional and
// spot lights cast shadows into shadow maps when shadows are Hard or Soft (Soft filters them).
// A light touches a renderer only when their rendering layer masks share a bit.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/math/Geometry.h"
#include "platform/render/Texture.h"

namespace platform {

enum class LightType { Directional, Spot, Point };
enum class LightShadows { None, Hard, Soft };

class Light final : public Component {
public:
    ~Light() override;
    void OnEnable() override;
    void OnDisable() override;

    LightType Type() const { return type; }
    void SetType(LightType value) { type = value; }
    // As picked (sRGB-encoded).
    Color GetColor() const { return color; }
    void SetColor(Color c) { color = c; }
    float Intensity() const { return intensity; }
    void SetIntensity(float value) { intensity = value; }
    // Metres (spot and point).
    float Range() const { return range; }
    void SetRange(float metres) { range = metres; }
    // Full cone angles in degrees (spot).
    float SpotAngle() const { return spotAngle; }
    void SetSpotAngle(float deg) { spotAngle = deg; }
    float InnerSpotAngle() const { return innerSpotAngle; }
    void SetInnerSpotAngle(float deg) { innerSpotAngle = deg; }

    LightShadows Shadows() const { return shadows; }
    void SetShadows(LightShadows value) { shadows = value; }
    // 0 (no darkening) .. 1.
    float ShadowStrength() const { return shadowStrength; }
    void SetShadowStrength(float value) { shadowStrength = value; }
    // Depth bias and normal bias, in shadow-map texels.
    float ShadowBias() const { return shadowBias; }
    void SetShadowBias(float value) { shadowBias = value; }
    float ShadowNormalBias() const { return shadowNormalBias; }
    void SetShadowNormalBias(float value) { shadowNormalBias = value; }
    // Metres; shadow casters nearer than this to a spot light are clipped.
    float ShadowNearPlane() const { return shadowNearPlane; }
    void SetShadowNearPlane(float metres) { shadowNearPlane = metres; }

    std::uint32_t RenderingLayerMask() const { return renderingLayers; }
    void SetRenderingLayerMask(std::uint32_t mask) { renderingLayers = mask; }
    // Layers of the objects it lights.
    std::uint32_t CullingMask() const { return cullingMask; }
    void SetCullingMask(std::uint32_t mask) { cullingMask = mask; }

    // Every enabled light of the running scene, in the order they were enabled.
    static const std::vector<Light*>& All();
    void CloneTo(SceneObject& target, const CloneMap& map) const override;

private:
    LightType type = LightType::Point;
    Color color = Color::White();
    float intensity = 1, range = 10, spotAngle = 30, innerSpotAngle = 21.8f;
    LightShadows shadows = LightShadows::None;
    float shadowStrength = 1, shadowBias = 0.05f, shadowNormalBias = 0.4f, shadowNearPlane = 0.2f;
    std::uint32_t renderingLayers = 1, cullingMask = 0xffffffffu;
    bool registered = false;
};

// A box of the room whose reflections come from a cubemap. With box projection the reflected
// ray is intersected with the box, so nearby walls reflect where they are. Renderers inside the
// box use it (the most important, then the smallest, when boxes overlap), blending out over
// the blend distance at its faces.
class ReflectionProbe final : public Component {
public:
    ~ReflectionProbe() override;
    void OnEnable() override;
    void OnDisable() override;

    // The cubemap (not owned).
    Texture* CustomBakedTexture() const { return cubemap.Get(); }
    void SetCustomBakedTexture(Texture* cube) { cubemap = cube; }
    bool BoxProjection() const { return boxProjection; }
    void SetBoxProjection(bool value) { boxProjection = value; }
    // The box's centre relative to the probe's position, and its size (metres, world axes).
    Vector3 Center() const { return center; }
    void SetCenter(Vector3 value) { center = value; }
    Vector3 Size() const { return size; }
    void SetSize(Vector3 value) { size = value; }
    float BlendDistance() const { return blendDistance; }
    void SetBlendDistance(float metres) { blendDistance = metres; }
    float Intensity() const { return intensity; }
    void SetIntensity(float value) { intensity = value; }
    int Importance() const { return importance; }
    void SetImportance(int value) { importance = value; }
    Bounds WorldBounds() const;

    static const std::vector<ReflectionProbe*>& All();
    void CloneTo(SceneObject& target, const CloneMap& map) const override;

private:
    Handle<Texture> cubemap;
    bool boxProjection = false;
    Vector3 center{}, size{10, 10, 10};
    float blendDistance = 1, intensity = 1;
    int importance = 1;
    bool registered = false;
};

}  // namespace platform
