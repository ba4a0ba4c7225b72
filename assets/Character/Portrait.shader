// The portrait's surfaces other than skin, chosen by "_Finish": 1 hair, brows and lashes; 2 the
// eyes; 5 the moist margin of the lids; 6 the teeth; 7 the tongue. The eyes draw their own iris
// and pupil: their first texture coordinates map the eyeball's front, (0.5, 0.5) looking straight
// out; "_Gaze" (x, y) turns the look (x toward his left, y up), z converges the eyes and "_Water"
// x is the pupil's aperture.
@shader Portrait
@queue Geometry
@property _BaseColor Color 1 1 1 1
@property _BaseMap Texture2D white
@property _Finish Float 1
@property _Water Vector 0.4 0 0 0
@property _Gaze Vector 0 0 0 0
@property _Loose Float 0
@property _Drift Vector 0 0 0 0
@property _Metallic Float 0
@property _Smoothness Float 0.4
@include Engine/Lighting
@include Character/Hair
@common
uniform highp vec4 _BaseColor;
uniform highp float _Finish;
uniform highp vec4 _Water;
uniform highp vec4 _Gaze;

@pass Forward
@tags LightMode=Forward
@vertex
out vec3 v_Position;
out vec3 v_Normal;
out vec2 v_Texcoord;
out vec4 v_Color;
out vec3 v_Object;
void main() {
    vec3 p = a_Position;
    if (_Finish < 1.5) p = Swayed(p, a_Color.a);
    v_Object = a_Position;
    v_Position = ObjectToWorldPosition(p);
    v_Normal = ObjectToWorldNormal(a_Normal);
    v_Texcoord = a_Texcoord0.xy;
    v_Color = a_Color;
    gl_Position = WorldToClipPosition(v_Position);
}
@fragment
uniform sampler2D _BaseMap;
in vec3 v_Position;
in vec3 v_Normal;
in vec2 v_Texcoord;
in vec4 v_Color;
in vec3 v_Object;
out vec4 o_Color;

vec3 EyeColour(vec2 uv, out float gloss) {
    // Each eye turns in toward the nose as the eyes converge.
    float inward = v_Object.x < 0.0 ? 1.0 : -1.0;
    vec2 centre = vec2(0.5 - _Gaze.x + inward * _Gaze.z, 0.5 + _Gaze.y);
    vec2 d = uv - centre;
    float r = length(d);
    float iris = 0.25, pupil = iris * clamp(_Water.x, 0.15, 0.7);
    vec3 sclera = vec3(0.86, 0.84, 0.8) * mix(0.93, 1.0, smoothstep(0.5, 0.2, length(uv - 0.5)));
    float angle = atan(d.y, d.x);
    float fibres = 0.8 + 0.2 * sin(angle * 41.0 + r * 60.0) * sin(angle * 17.0);
    vec3 stroma = mix(vec3(0.17, 0.1, 0.05), vec3(0.42, 0.28, 0.15), smoothstep(pupil, iris, r)) * fibres;
    stroma *= 1.0 - 0.55 * smoothstep(iris * 0.8, iris, r);
    vec3 c = mix(stroma, sclera, smoothstep(iris - 0.012, iris + 0.008, r));
    c = mix(vec3(0.012), c, smoothstep(pupil - 0.008, pupil + 0.008, r));
    gloss = 0.92;
    return c * texture(_BaseMap, v_Texcoord).rgb;
}

void main() {
    vec3 n = normalize(v_Normal);
    if (!gl_FrontFacing) n = -n;
    vec3 albedo = _BaseColor.rgb;
    if (_Finish < 1.5) {
        o_Color = vec4(HairLight(albedo, n, v_Position, v_Texcoord, v_Color.a, 0.0), 1.0);
        return;
    }
    SurfaceData s = DefaultSurface();
    s.normal = n;
    if (_Finish < 2.5) {
        float gloss;
        s.albedo = EyeColour(v_Texcoord, gloss);
        s.smoothness = gloss;
    } else if (_Finish < 5.5) {
        s.albedo = vec3(0.72, 0.42, 0.4);
        s.smoothness = 0.9;
    } else if (_Finish < 6.5) {
        s.albedo = albedo;
        s.smoothness = 0.62;
        s.occlusion = 0.7;
    } else {
        s.albedo = albedo;
        s.smoothness = 0.55;
        s.occlusion = 0.6;
    }
    vec3 v = normalize(_CameraPosition.xyz - v_Position);
    o_Color = vec4(LightSurface(s, v_Position, v), 1.0);
}
