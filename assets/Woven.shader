// Woven cloth: bedding, towels, curtains, the bag, the cap and the clothes. The fibre map and
// the optional yarn maps are laid on the cloth's own surface in metres (projected from the
// object's space onto the plane the surface faces most), so every piece shows its weave at the
// same size whatever its texture coordinates.
//   _BaseMap  the fibre (CottonFiber), around a mean of 0.8
//   _Length   metres one fibre tile covers
//   _Sheen    the nap: how much the cloth shines along its silhouette
//   _Check    0 plain; 2 a broad check woven in a paler yarn; 3 a fine check; below 0 a rib
//   _Scale    yarn maps: (repeats per fibre tile, relief, colour depth, loop relief); x 0 none
//   _Weft, _Loop  the yarn's colour and slope
//   _Dabs     the towel's wet marks: the clock times ("_RuzuvodClock") at which the face (x) and
//             the two hands (y, z) pressed it, w 1 on the towel (0: no marks); a mark darkens
//             the cloth where it was pressed (its texture coordinates, metres from the fold)
//             and dries away over the following minute
@shader Woven
@queue Geometry
@property _BaseColor Color 1 1 1 1
@property _BaseMap Texture2D white
@property _Length Float 0.16
@property _Sheen Float 0.5
@property _Check Float 0
@property _Scale Vector 0 0 0 0
@property _Weft Texture2D white
@property _Loop Texture2D grey
@property _Dabs Vector -2400 -2400 -2400 0
@include Engine/Lighting
@include Interiors/RoomLight
@common
uniform highp vec4 _BaseColor;
uniform highp float _Length;
uniform highp float _Sheen;
uniform highp float _Check;
uniform highp vec4 _Scale;

@pass Forward
@tags LightMode=Forward Prepass=Depth
@cull Off
@vertex
out vec3 v_Position;
out vec3 v_Normal;
out vec3 v_Local;
out vec3 v_LocalNormal;
out vec2 v_Cloth;
void main() {
    v_Cloth = a_Texcoord0.xy;
    v_Position = ObjectToWorldPosition(a_Position);
    v_Normal = ObjectToWorldNormal(a_Normal);
    v_Local = a_Position;
    v_LocalNormal = a_Normal;
    gl_Position = WorldToClipPosition(v_Position);
}
@fragment
uniform sampler2D _BaseMap;
uniform sampler2D _Weft;
uniform sampler2D _Loop;
in vec3 v_Position;
in vec3 v_Normal;
in vec3 v_Local;
in vec3 v_LocalNormal;
in vec2 v_Cloth;
uniform highp vec4 _Dabs;
uniform highp float _RuzuvodClock;
out vec4 o_Color;

// How wet the towel is at p (metres from its fold) from a mark made at clock time `at` about
// `centre` with radii `radii`: darkening as the cloth takes the water in, drying over a minute.
float Dab(vec2 p, float at, vec2 centre, vec2 radii, float grain) {
    float age = _RuzuvodClock - at;
    if (age < 0.0 || age > 90.0) return 0.0;
    float r = length((p - centre) / radii) + 0.3 * (grain - 0.8);
    return (1.0 - smoothstep(0.7, 1.05, r)) * smoothstep(0.0, 0.35, age) * exp(-age / 38.0);
}

// A check of bands every `period` metres, `width` wide, along both directions of the cloth.
float Check(vec2 p, float period, float width) {
    vec2 f = abs(fract(p / period) - 0.5) * period;
    vec2 band = 1.0 - smoothstep(width * 0.5 - 0.004, width * 0.5 + 0.004, f);
    return max(band.x, band.y) * (0.6 + 0.4 * band.x * band.y);
}

void main() {
    vec3 n = normalize(v_Normal);
    if (!gl_FrontFacing) n = -n;
    vec3 a = abs(v_LocalNormal);
    vec2 cloth = a.y >= a.x && a.y >= a.z ? v_Local.xz : (a.x >= a.z ? v_Local.zy : v_Local.xy);
    vec2 uv = cloth / max(_Length, 0.01);
    vec3 fibre = texture(_BaseMap, uv).rgb;
    vec3 albedo = _BaseColor.rgb * max(vec3(1.0) + (fibre * 1.25 - 1.0) * 0.8, vec3(0.05));
    float occlusion = 1.0;
    if (_Scale.x > 0.0) {
        vec2 yarnUv = uv * _Scale.x;
        vec3 weft = texture(_Weft, yarnUv).rgb;
        vec3 loop = texture(_Loop, yarnUv).rgb;
        albedo *= max(vec3(1.0) + (weft * 1.25 - 1.0) * (0.35 * _Scale.z), vec3(0.05));
        // The yarn's slope, in a frame of the cloth's plane.
        vec3 t = normalize(cross(n, abs(n.y) < 0.95 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0)));
        vec3 b = cross(n, t);
        vec2 slope = (loop.rg - 0.5) * (_Scale.y * 1.2 * _Scale.w);
        n = normalize(n - t * slope.x - b * slope.y);
        occlusion = mix(1.0, loop.b, 0.3 * _Scale.w);
    }
    if (_Check > 1.5 && _Check < 2.5) albedo = mix(albedo, albedo * 1.9 + 0.03, 0.55 * Check(cloth, 0.32, 0.035));
    else if (_Check > 2.5) albedo = mix(albedo, albedo * 1.6 + 0.02, 0.5 * Check(cloth + 0.05, 0.12, 0.012));
    else if (_Check < -0.5) albedo *= 0.88 + 0.24 * smoothstep(0.2, 0.8, abs(fract(cloth.x / 0.004) - 0.5) * 2.0);

    float wet = 0.0;
    if (_Dabs.w > 0.5) {
        // The face pressed into the middle of one half, the hands about the fold.
        wet = max(Dab(v_Cloth, _Dabs.x, vec2(0.0, -0.15), vec2(0.075, 0.095), fibre.r),
                  max(Dab(v_Cloth, _Dabs.y, vec2(-0.045, 0.07), vec2(0.05, 0.06), fibre.g),
                      Dab(v_Cloth, _Dabs.z, vec2(0.05, -0.06), vec2(0.05, 0.06), fibre.b)));
        albedo *= 1.0 - 0.22 * wet;
    }

    RoomSurface s = DefaultRoomSurface();
    s.albedo = albedo;
    s.normal = n;
    s.smoothness = 0.18 + 0.1 * _Sheen + 0.08 * wet;
    s.occlusion = occlusion;
    s.pile = _Sheen * (1.0 - 0.5 * wet);
    s.translucency = 0.25;
    o_Color = vec4(RoomShadeWith(s, v_Position, normalize(_CameraPosition.xyz - v_Position), false, true), 1.0);
}
