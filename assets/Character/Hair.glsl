// Hair of the portrait: its sway and its shading, shared by the portrait, moving hair and strand
// shaders. Hair meshes carry in the colour's alpha how far along the hair a vertex is (0 at the
// roots, 1 at the tips); "_Drift" is the tip's displacement in the head's space (a few mm), which
// the hair shows several times over toward its tips.
uniform highp vec4 _Drift;
uniform highp float _Loose;

// The object-space position of a hair vertex, swayed by the head's motion.
vec3 Swayed(vec3 p, float tip) {
    float gain = 5.5 * (1.0 + 0.6 * _Loose);
    return p + _Drift.xyz * gain * tip * tip;
}

float HairHash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float HairNoise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(HairHash(i), HairHash(i + vec2(1.0, 0.0)), u.x), mix(HairHash(i + vec2(0.0, 1.0)), HairHash(i + 1.0), u.x), u.y);
}

// A strand-like look: fine strands along the hair (its first texture coordinates run around the
// head in x and along the hair in y) gathered in locks, matte but for a soft sheen.
vec3 HairLight(vec3 albedo, vec3 n, vec3 positionWS, vec2 uv, float tip, float wet) {
    float strands = HairNoise(vec2(uv.x * 900.0, uv.y * 14.0));
    float locks = HairNoise(vec2(uv.x * 90.0 + uv.y * 6.0, uv.y * 5.0));
    float grain = 0.62 + 0.28 * strands + 0.22 * locks;
    SurfaceData s = DefaultSurface();
    s.albedo = albedo * grain * (1.0 - 0.35 * wet) * mix(0.8, 1.0, tip);
    s.smoothness = mix(0.22 + 0.12 * strands, 0.7, wet);
    s.normal = n;
    s.occlusion = mix(0.65, 1.0, tip) * (0.8 + 0.2 * locks);
    vec3 v = normalize(_CameraPosition.xyz - positionWS);
    return LightSurface(s, positionWS, v);
}
