// Physically based lighting of the renderer: the main light with cascaded shadows, up to eight
// additional lights per object (spot lights with shadows), three-colour ambient light and a
// box-projected reflection probe. Include it with "@include Engine/Lighting". The additional
// lights are shaded in the variant with _ADDITIONAL_LIGHTS, which the renderer picks for the
// objects that have some (a shader including this library carries the keyword by itself).
//
//   SurfaceData s;                 // fill albedo, metallic, smoothness, normal (world), ...
//   vec3 colour = LightSurface(s, positionWS, normalize(_CameraPosition.xyz - positionWS));
uniform highp vec4 _MainLightDirection;      // xyz toward the light; w 1 when there is one
uniform highp vec4 _MainLightColor;          // linear colour x intensity
uniform highp vec4 _MainLightShadowParams;   // strength, soft, has shadows, cascades
uniform highp mat4 _MainLightWorldToShadow[4];
uniform highp vec4 _MainLightShadowBias[4];  // depth bias, normal bias (metres) per cascade
uniform highp vec4 _CascadeSplits;           // far distance of each cascade (metres)
uniform highp vec4 _ShadowmapTexel;          // 1 / size, 1 / size, size, shadow distance
uniform highp sampler2DShadow _MainLightShadowmap;

uniform int _AdditionalLightCount;
uniform int _AdditionalShadowedLightCount;          // the first this many cast a shadow on the object
uniform highp vec4 _AdditionalLightPosition[8];     // xyz position (w 1), or direction to it (w 0)
uniform highp vec4 _AdditionalLightColor[8];        // linear colour x intensity; w shadow slot or -1
uniform highp vec4 _AdditionalLightAttenuation[8];  // 1 / range^2, spot scale, spot offset, shadow strength
uniform highp vec4 _AdditionalLightSpotDirection[8];
uniform highp mat4 _AdditionalShadowMatrices[4];
uniform highp vec4 _AdditionalShadowParams[4];      // strength, soft, depth bias, normal bias (per metre)
uniform highp sampler2DShadow _AdditionalLightsShadowmap;

uniform highp vec4 _ObjectFlags;  // receives shadows, main light on, has a reflection probe
uniform highp vec4 _AmbientSky;
uniform highp vec4 _AmbientEquator;
uniform highp vec4 _AmbientGround;
uniform highp samplerCube _ReflectionCube;
uniform highp vec4 _ProbePosition;  // xyz, w: box projection
uniform highp vec4 _ProbeBoxMin;    // xyz, w: intensity
uniform highp vec4 _ProbeBoxMax;    // xyz, w: last mip level
uniform highp vec4 _ProbeParams;    // x: blend distance (metres)

const float PI = 3.14159265;

struct LightSample {
    vec3 direction;    // toward the light
    vec3 color;
    float attenuation; // distance, cone and shadow together
};

struct SurfaceData {
    vec3 albedo;
    float metallic;
    float smoothness;
    vec3 normal;       // world space, unit length
    float occlusion;
    vec3 emission;
    float alpha;
};

SurfaceData DefaultSurface() {
    SurfaceData s;
    s.albedo = vec3(1.0);
    s.metallic = 0.0;
    s.smoothness = 0.5;
    s.normal = vec3(0.0, 1.0, 0.0);
    s.occlusion = 1.0;
    s.emission = vec3(0.0);
    s.alpha = 1.0;
    return s;
}

float FilterShadow(highp sampler2DShadow map, vec3 coord, float soft, float texel) {
    if (coord.z >= 1.0) return 1.0;
    if (soft < 0.5) return texture(map, coord);
    // Four bilinear comparisons on a rotated square: a 3 x 3 texel footprint at a third of the
    // cost of a full 3 x 3 grid of them.
    return 0.25 * (texture(map, coord + vec3(-0.75 * texel, -0.25 * texel, 0.0)) +
                   texture(map, coord + vec3(0.25 * texel, -0.75 * texel, 0.0)) +
                   texture(map, coord + vec3(0.75 * texel, 0.25 * texel, 0.0)) +
                   texture(map, coord + vec3(-0.25 * texel, 0.75 * texel, 0.0)));
}

float MainLightShadow(vec3 positionWS, vec3 normalWS) {
    if (_MainLightShadowParams.z < 0.5 || _ObjectFlags.x < 0.5) return 1.0;
    float viewZ = (_WorldToView * vec4(positionWS, 1.0)).z;
    if (viewZ > _ShadowmapTexel.w) return 1.0;
    int cascades = int(_MainLightShadowParams.w);
    int c = 0;
    for (int i = 0; i < 3; ++i)
        if (i < cascades - 1 && viewZ > _CascadeSplits[i]) c = i + 1;
    vec3 toLight = _MainLightDirection.xyz;
    vec4 bias = _MainLightShadowBias[c];
    float facing = 1.0 - clamp(dot(normalWS, toLight), 0.0, 1.0);
    vec3 p = positionWS + toLight * bias.x + normalWS * bias.y * facing;
    vec4 coord = _MainLightWorldToShadow[c] * vec4(p, 1.0);
    float lit = FilterShadow(_MainLightShadowmap, coord.xyz / coord.w, _MainLightShadowParams.y, _ShadowmapTexel.x);
    // Fade out over the last tenth of the shadow distance.
    float fade = clamp((_ShadowmapTexel.w - viewZ) / (0.1 * _ShadowmapTexel.w), 0.0, 1.0);
    return mix(1.0, lit, _MainLightShadowParams.x * fade);
}

LightSample GetMainLight(vec3 positionWS, vec3 normalWS) {
    LightSample l;
    l.direction = normalize(_MainLightDirection.xyz);
    l.color = _MainLightColor.rgb * _ObjectFlags.y;
    l.attenuation = MainLightShadow(positionWS, normalWS);
    return l;
}

int GetAdditionalLightCount() { return _AdditionalLightCount; }

// Where a point falls in a spot light's shadow map, pushed off the surface by the slot's depth
// and normal biases; false when the slot casts no shadow or the point lies behind the light.
bool SpotShadowCoord(int slot, vec3 positionWS, vec3 normalWS, vec3 toLight, float distance, out vec3 c) {
    c = vec3(0.0);
    if (slot < 0 || slot > 3 || _ObjectFlags.x < 0.5) return false;
    vec4 params = _AdditionalShadowParams[slot];
    float facing = 1.0 - clamp(dot(normalWS, toLight), 0.0, 1.0);
    vec3 p = positionWS + toLight * params.z * distance + normalWS * params.w * distance * facing;
    vec4 coord = _AdditionalShadowMatrices[slot] * vec4(p, 1.0);
    if (coord.w <= 0.0) return false;
    c = coord.xyz / coord.w;
    return true;
}

float SpotShadow(int slot, vec3 positionWS, vec3 normalWS, vec3 toLight, float distance) {
    vec3 c;
    if (!SpotShadowCoord(slot, positionWS, normalWS, toLight, distance, c)) return 1.0;
    vec4 params = _AdditionalShadowParams[slot];
    float lit = FilterShadow(_AdditionalLightsShadowmap, c, params.y, _ShadowmapTexel.x * 0.5);
    return mix(1.0, lit, params.x);
}

// Additional light i; shadowed: with its spot shadow (pass a constant: the lights without one
// leave the shadow map's read out).
LightSample GetAdditionalLight(int i, vec3 positionWS, vec3 normalWS, bool shadowed) {
    LightSample l;
    vec4 pos = _AdditionalLightPosition[i];
    vec4 att = _AdditionalLightAttenuation[i];
    vec3 toLight = pos.xyz - positionWS * pos.w;
    float d2 = max(dot(toLight, toLight), 0.0001);
    l.direction = toLight * inversesqrt(d2);
    // Inverse square, faded to zero at the range; directional lights (w 0) keep 1.
    float range = d2 * att.x;
    float window = clamp(1.0 - range * range, 0.0, 1.0);
    float distanceAtt = pos.w > 0.5 ? window * window / d2 : 1.0;
    float cone = 1.0;
    if (att.y > 0.0) {
        float cd = dot(_AdditionalLightSpotDirection[i].xyz, l.direction);
        cone = clamp(cd * att.y + att.z, 0.0, 1.0);
        cone *= cone;
    }
    l.color = _AdditionalLightColor[i].rgb;
    l.attenuation = distanceAtt * cone;
    if (shadowed) {
        int slot = _AdditionalLightColor[i].w < -0.5 ? -1 : int(_AdditionalLightColor[i].w + 0.5);
        l.attenuation *= SpotShadow(slot, positionWS, normalWS, l.direction, sqrt(d2));
    }
    return l;
}

vec3 SampleAmbient(vec3 n) {
    float up = n.y;
    vec3 upper = mix(_AmbientEquator.rgb, _AmbientSky.rgb, clamp(up, 0.0, 1.0));
    vec3 lower = mix(_AmbientEquator.rgb, _AmbientGround.rgb, clamp(-up, 0.0, 1.0));
    return up >= 0.0 ? upper : lower;
}

vec3 BoxProject(vec3 dir, vec3 positionWS) {
    if (_ProbePosition.w < 0.5) return dir;
    vec3 toMax = (_ProbeBoxMax.xyz - positionWS) / dir;
    vec3 toMin = (_ProbeBoxMin.xyz - positionWS) / dir;
    vec3 far = max(toMax, toMin);
    float t = min(min(far.x, far.y), far.z);
    return positionWS + dir * t - _ProbePosition.xyz;
}

// Reflected light from the probe (or the ambient sky when there is none).
vec3 SampleReflection(vec3 reflected, vec3 positionWS, float perceptualRoughness) {
    // Rough surfaces reflect a blur the ambient light stands for well enough.
    if (_ObjectFlags.z < 0.5 || perceptualRoughness > 0.6) return SampleAmbient(reflected);
    vec3 dir = BoxProject(reflected, positionWS);
    float mip = perceptualRoughness * (1.7 - 0.7 * perceptualRoughness) * _ProbeBoxMax.w;
    vec3 probe = textureLod(_ReflectionCube, dir, mip).rgb * _ProbeBoxMin.w;
    // Fades to the ambient light over the blend distance inside the box's faces.
    vec3 inside = min(positionWS - _ProbeBoxMin.xyz, _ProbeBoxMax.xyz - positionWS);
    float fade = clamp(min(min(inside.x, inside.y), inside.z) / max(_ProbeParams.x, 0.0001), 0.0, 1.0);
    return mix(SampleAmbient(reflected), probe, fade);
}

// GGX distribution, height-correlated visibility and Schlick Fresnel.
vec3 DirectBRDF(vec3 diffuse, vec3 f0, float roughness, vec3 n, vec3 v, vec3 l) {
    vec3 h = normalize(l + v);
    float nl = clamp(dot(n, l), 0.0, 1.0);
    float nv = max(dot(n, v), 0.0001);
    float nh = clamp(dot(n, h), 0.0, 1.0);
    float lh = clamp(dot(l, h), 0.0, 1.0);
    float a = max(roughness * roughness, 0.0005);
    float a2 = a * a;
    float d = nh * nh * (a2 - 1.0) + 1.0;
    float D = a2 / (PI * d * d);
    float gv = nl * sqrt(nv * nv * (1.0 - a2) + a2);
    float gl = nv * sqrt(nl * nl * (1.0 - a2) + a2);
    float V = 0.5 / max(gv + gl, 0.0001);
    vec3 F = f0 + (1.0 - f0) * pow(1.0 - lh, 5.0);
    return (diffuse / PI + D * V * F) * nl;
}

// The lit colour of a surface (linear), emission included.
vec3 LightSurface(SurfaceData s, vec3 positionWS, vec3 viewDirWS) {
    vec3 n = s.normal;
    vec3 v = viewDirWS;
    float perceptual = clamp(1.0 - s.smoothness, 0.02, 1.0);
    float roughness = perceptual * perceptual;
    vec3 f0 = mix(vec3(0.04), s.albedo, s.metallic);
    vec3 diffuse = s.albedo * (1.0 - s.metallic) * 0.96;
    // Lights are given as the light arriving on a surface facing them, so PI comes back here.
    LightSample m = GetMainLight(positionWS, n);
    vec3 color = DirectBRDF(diffuse, f0, roughness, n, v, m.direction) * m.color * m.attenuation * PI;
#ifdef _ADDITIONAL_LIGHTS
    // The lights with a shadow come first: the shadow maps are read for those alone.
    int count = GetAdditionalLightCount();
    int shadowed = min(_AdditionalShadowedLightCount, count);
    for (int i = 0; i < 8; ++i) {
        if (i >= shadowed) break;
        LightSample l = GetAdditionalLight(i, positionWS, n, true);
        color += DirectBRDF(diffuse, f0, roughness, n, v, l.direction) * l.color * l.attenuation * PI;
    }
    for (int i = shadowed; i < 8; ++i) {
        if (i >= count) break;
        LightSample l = GetAdditionalLight(i, positionWS, n, false);
        color += DirectBRDF(diffuse, f0, roughness, n, v, l.direction) * l.color * l.attenuation * PI;
    }
#endif
    // Image-based light: ambient for diffuse, the probe for specular (split-sum approximation).
    float nv = clamp(dot(n, v), 0.0, 1.0);
    vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
    vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
    vec4 r = perceptual * c0 + c1;
    float a004 = min(r.x * r.x, exp2(-9.28 * nv)) * r.x + r.y;
    vec2 ab = vec2(-1.04, 1.04) * a004 + r.zw;
    vec3 specularEnv = SampleReflection(reflect(-v, n), positionWS, perceptual) * (f0 * ab.x + ab.y);
    color += (SampleAmbient(n) * diffuse + specularEnv) * s.occlusion;
    return color + s.emission;
}
