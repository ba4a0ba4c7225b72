// The light of the apartment's own shaders, at a fixed and small cost per pixel:
//   - the low sun (the main light) with its cascaded shadow;
//   - the baked room light: volumes over the whole flat holding the sky through the windows,
//     the sun and sky bounced off the rooms and the light of the rooms' lamps (the scene's
//     lights and those the daylight adds), as a mean per colour and a lean toward one side
//     (see rendering/RoomData.h). Every texel is premultiplied by the share of its cell that
//     lies in the rooms, so dividing by the filtered share never draws light from inside a
//     wall. Without the volumes ("_ApartmentLight" 0) the scene's three-colour ambient light
//     stands in;
//   - up to four other lights: those the room light does not hold (its lamps are on a
//     rendering layer of their own), each spot shadow read by one bilinear comparison.
// Include after Engine/Lighting:
//   RoomSurface s = ...;  vec3 c = RoomShade(s, positionWS, normalize(_CameraPosition.xyz - positionWS));
// A shader that knows its surfaces never reach the probe's gloss, or carry no pile, calls
// RoomShadeWith with false for those: the software rasteriser reads every texture of a branch
// whether or not a pixel takes it, so only leaving the read out of the program saves it.
uniform highp float _ApartmentLight;
uniform highp sampler3D _ApartmentVisibility;
uniform highp sampler3D _ApartmentIrradiance;
uniform highp sampler3D _ApartmentIncident;
uniform highp sampler3D _ApartmentSpectrum;
uniform highp sampler3D _ApartmentSpread;
uniform highp vec4 _ApartmentMin;
uniform highp vec4 _ApartmentInvSize;

// The encoding of the volumes (the bake writes them so).
const float RoomIrradianceScale = 2.0;  // a texel value of 1 in Irradiance, squared
const float RoomDirectionRange = 2.0;   // the directional ratio of a texel value of 0 or 1
// Samples are taken this far off the surface, into the room it faces.
const float RoomSampleLift = 0.12;
// The lights a room surface takes beside the sun and the room light.
const int RoomLightLimit = 4;

struct RoomSurface {
    vec3 albedo;
    vec3 normal;        // world, unit
    float metallic;
    float smoothness;
    float occlusion;    // of the surface's own relief (cavities), 1 open
    float pile;         // 0 .. 1: a woven or piled cloth's sheen at grazing angles
    float translucency; // 0 .. 1: light passing through thin cloth or leaves from behind
};

RoomSurface DefaultRoomSurface() {
    RoomSurface s;
    s.albedo = vec3(0.8);
    s.normal = vec3(0.0, 1.0, 0.0);
    s.metallic = 0.0;
    s.smoothness = 0.3;
    s.occlusion = 1.0;
    s.pile = 0.0;
    s.translucency = 0.0;
    return s;
}

// The light the rooms give a white matte surface facing n (linear), and how much sky it sees.
struct RoomAmbient {
    vec3 diffuse;
    float sky;
    float sun;     // how much the sun reaches the cell (0 deep in the flat, 1 in the sun)
    vec3 uvw;      // where the volumes were read
    float share;   // 1 / the share of the cell in the rooms
};

RoomAmbient SampleRoom(vec3 positionWS, vec3 n) {
    RoomAmbient a;
    if (_ApartmentLight < 0.5) {
        a.diffuse = SampleAmbient(n);
        a.sky = 1.0;
        a.sun = 1.0;
        a.uvw = vec3(0.0);
        a.share = 1.0;
        return a;
    }
    vec3 uvw = (positionWS + n * RoomSampleLift - _ApartmentMin.xyz) * _ApartmentInvSize.xyz;
    vec4 mean = texture(_ApartmentIrradiance, uvw);
    float share = 1.0 / max(mean.a, 0.02);
    vec3 light = mean.rgb * share;
    light = light * light * RoomIrradianceScale;
    vec4 lean = texture(_ApartmentIncident, uvw) * share;
    vec4 follow = texture(_ApartmentSpectrum, uvw) * share;
    float facing = dot((lean.rgb - 0.5) * (2.0 * RoomDirectionRange), n);
    a.diffuse = light * max(vec3(1.0) + (2.0 * follow.rgb) * facing, vec3(0.0));
    a.sun = clamp(lean.a, 0.0, 1.0);
    a.sky = clamp(follow.a, 0.0, 1.0);
    a.uvw = uvw;
    a.share = share;
    return a;
}

// One bilinear comparison in a spot light's shadow.
float RoomSpotShadow(int slot, vec3 positionWS, vec3 normalWS, vec3 toLight, float distance) {
    vec3 uvz;
    if (!SpotShadowCoord(slot, positionWS, normalWS, toLight, distance, uvz) || uvz.z >= 1.0) return 1.0;
    return mix(1.0, texture(_AdditionalLightsShadowmap, uvz), _AdditionalShadowParams[slot].x);
}

// Diffuse and GGX specular for one light, with a cheap visibility term.
vec3 RoomDirect(vec3 diffuse, vec3 f0, float a2, vec3 n, vec3 v, vec3 l, float wrap) {
    float nlRaw = dot(n, l);
    float nl = clamp(nlRaw, 0.0, 1.0);
    // Cloth and leaves take light a little past the terminator.
    float nlWrap = clamp((nlRaw + wrap) / (1.0 + wrap), 0.0, 1.0);
    vec3 h = normalize(l + v);
    float nh = clamp(dot(n, h), 0.0, 1.0);
    float lh = clamp(dot(l, h), 0.0, 1.0);
    float d = nh * nh * (a2 - 1.0) + 1.0;
    float glint = a2 / (PI * d * d) * 0.25 / max(lh * lh * (1.0 - a2) + a2, 0.01);
    vec3 F = f0 + (1.0 - f0) * exp2(-9.28 * lh);
    return diffuse * (nlWrap / PI) + glint * F * nl;
}

#ifdef _ADDITIONAL_LIGHTS
// The light of additional light i on the surface; shadowed: with its spot shadow (pass a
// constant: the lights without one leave the shadow map's read out).
vec3 RoomAdditional(int i, vec3 diffuse, vec3 f0, float a2, vec3 n, vec3 v, float wrap, vec3 positionWS, bool shadowed) {
    vec4 pos = _AdditionalLightPosition[i];
    vec4 att = _AdditionalLightAttenuation[i];
    vec3 toLight = pos.xyz - positionWS * pos.w;
    float d2 = max(dot(toLight, toLight), 0.0001);
    vec3 l = toLight * inversesqrt(d2);
    float range = d2 * att.x;
    float window = clamp(1.0 - range * range, 0.0, 1.0);
    float fall = pos.w > 0.5 ? window * window / d2 : 1.0;
    if (att.y > 0.0) {
        float cone = clamp(dot(_AdditionalLightSpotDirection[i].xyz, l) * att.y + att.z, 0.0, 1.0);
        fall *= cone * cone;
    }
    if (fall <= 0.0) return vec3(0.0);
    if (shadowed) {
        int slot = _AdditionalLightColor[i].w < -0.5 ? -1 : int(_AdditionalLightColor[i].w + 0.5);
        fall *= RoomSpotShadow(slot, positionWS, n, l, sqrt(d2));
    }
    return RoomDirect(diffuse, f0, a2, n, v, l, wrap) * _AdditionalLightColor[i].rgb * (fall * PI);
}
#endif

// The lit colour of a room surface (linear). glossy: the surface may be smooth enough for the
// probe's reflection; piled: it may carry pile. Pass constants, so the unused reads drop out.
vec3 RoomShadeWith(RoomSurface s, vec3 positionWS, vec3 v, bool glossy, bool piled) {
    vec3 n = s.normal;
    float perceptual = clamp(1.0 - s.smoothness, 0.045, 1.0);
    float a = perceptual * perceptual;
    float a2 = a * a;
    vec3 f0 = mix(vec3(0.04), s.albedo, s.metallic);
    vec3 diffuse = s.albedo * (1.0 - s.metallic);
    float wrap = 0.35 * max(s.pile, s.translucency);
    RoomAmbient room = SampleRoom(positionWS, n);

    // The sun, kept out of the cells it cannot reach (the walls' shadows there are the volume's).
    float sunShade = MainLightShadow(positionWS, n) * clamp(room.sun * 4.0, 0.0, 1.0) * _ObjectFlags.y;
    vec3 sunDir = normalize(_MainLightDirection.xyz);
    vec3 color = RoomDirect(diffuse, f0, a2, n, v, sunDir, wrap) * _MainLightColor.rgb * (sunShade * PI);
    // Light through thin cloth and leaves, from the side away from the viewer.
    color += diffuse * s.translucency * clamp(-dot(n, sunDir), 0.0, 1.0) * _MainLightColor.rgb * sunShade * 0.5;

    // The lamps the room light holds do not reach these surfaces (their rendering layer is not
    // theirs); the others are lit here, in the variant for the objects that have some.
#ifdef _ADDITIONAL_LIGHTS
    // The lights with a shadow come first: the shadow map is read for those alone.
    int count = min(_AdditionalLightCount, RoomLightLimit);
    int shadowed = min(_AdditionalShadowedLightCount, count);
    for (int i = 0; i < RoomLightLimit; ++i) {
        if (i >= shadowed) break;
        color += RoomAdditional(i, diffuse, f0, a2, n, v, wrap, positionWS, true);
    }
    for (int i = shadowed; i < RoomLightLimit; ++i) {
        if (i >= count) break;
        color += RoomAdditional(i, diffuse, f0, a2, n, v, wrap, positionWS, false);
    }
#endif

    // The rooms' own light, darkened in the surface's cavities.
    float nv = clamp(dot(n, v), 0.0, 1.0);
    color += room.diffuse * diffuse * s.occlusion;
    // Pile and weave catch the light along their silhouette, the more the more evenly it comes
    // from all around.
    if (piled && s.pile > 0.0) {
        float grazing = 1.0 - nv;
        vec3 even = vec3(1.0);
        if (_ApartmentLight > 0.5) even = vec3(1.0) - 0.7 * texture(_ApartmentSpread, room.uvw).rgb * room.share;
        color += room.diffuse * s.albedo * even * (s.pile * 0.6 * grazing * grazing * grazing);
    }
    // Reflections: the room's probe for glossy surfaces, the room's light for the rest.
    vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
    vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
    vec4 r = perceptual * c0 + c1;
    float a004 = min(r.x * r.x, exp2(-9.28 * nv)) * r.x + r.y;
    vec2 ab = vec2(-1.04, 1.04) * a004 + r.zw;
    vec3 environment;
    if (glossy && s.smoothness > 0.45 && _ObjectFlags.z > 0.5) {
        vec3 reflected = reflect(-v, n);
        vec3 dir = BoxProject(reflected, positionWS);
        float mip = perceptual * (1.7 - 0.7 * perceptual) * _ProbeBoxMax.w;
        environment = textureLod(_ReflectionCube, dir, mip).rgb * _ProbeBoxMin.w;
    } else {
        environment = room.diffuse;
    }
    color += environment * (f0 * ab.x + ab.y) * s.occlusion * mix(0.4, 1.0, room.sky);
    return color;
}

vec3 RoomShade(RoomSurface s, vec3 positionWS, vec3 v) { return RoomShadeWith(s, positionWS, v, true, true); }
