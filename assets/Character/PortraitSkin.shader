// The skin of the portrait and of the body, chosen by "_Finish": 0 the face, 3 the hands, 4 the
// body. The face takes its tones (lips, cheeks) from its vertex colours (sRGB), whose alpha marks the
// head (1) from the lower neck (0); light passes a little into the skin, reddened. Wet skin
// darkens and shines: on the face "_Water" is (lips, cheeks, seconds, dried by the towel), on the
// hands (saturation, front, clock, 0) with "_Wrist" measuring how far a point lies from the wrist
// toward the finger ends (wet beyond the front). On the hands the baked light between the fingers
// ("_FingerAtlas", when "_FingerReady") darkens the skin the fingers shade, blended from the four
// poses "_FingerRows" and "_FingerWeights" name for each hand, found by the third texture
// coordinates. With the skin pass on ("_SkinDiffusion" above 0), the lit skin around a point,
// drawn by the "DermalLight" pass into "_SkinLight" (irradiance and distance along the view),
// bleeds a little warm light into its shade, as light that entered the skin nearby comes out.
@shader Portrait Skin
@queue Geometry
@property _BaseColor Color 1 1 1 1
@property _BaseMap Texture2D white
@property _Dermis Texture2D grey
@property _RuzuvodThroat Texture2D white
@property _Finish Float 0
@property _Water Vector 0 0 0 0
@property _Wrist Vector 0 0 0 0
@property _Gaze Vector 0 0 0 0
@property _Metallic Float 0
@property _Smoothness Float 0.38
@include Engine/Lighting
@common
uniform highp vec4 _BaseColor;
uniform highp float _Finish;
uniform highp vec4 _Water;
uniform highp vec4 _Wrist;
uniform highp vec4 _Gaze;
uniform highp float _FingerReady;
uniform highp vec4 _FingerRows[2];
uniform highp vec4 _FingerWeights[2];
uniform highp float _SkinDiffusion;

@pass Forward
@tags LightMode=Forward
@vertex
uniform highp sampler2D _FingerAtlas;
out vec3 v_Position;
out vec3 v_Normal;
out vec2 v_Texcoord;
out vec4 v_Color;
out float v_Reach;
out float v_Between;
void main() {
    v_Position = ObjectToWorldPosition(a_Position);
    v_Normal = ObjectToWorldNormal(a_Normal);
    v_Texcoord = a_Texcoord0.xy;
    v_Color = a_Color;
    v_Reach = dot(_Wrist, vec4(a_Position, 1.0));
    v_Between = 1.0;
    if (_Finish > 2.5 && _Finish < 3.5 && _FingerReady > 0.5) {
        ivec2 texel = ivec2(a_Texcoord2.xy + 0.5);
        int hand = texel.x >= 128 ? 1 : 0;
        vec4 rows = _FingerRows[hand], weights = _FingerWeights[hand];
        float rest = 1.0 - dot(weights, vec4(1.0));
        float light = rest * texelFetch(_FingerAtlas, texel, 0).r;
        light += weights.x * texelFetch(_FingerAtlas, texel + ivec2(0, int(rows.x)), 0).r;
        light += weights.y * texelFetch(_FingerAtlas, texel + ivec2(0, int(rows.y)), 0).r;
        light += weights.z * texelFetch(_FingerAtlas, texel + ivec2(0, int(rows.z)), 0).r;
        light += weights.w * texelFetch(_FingerAtlas, texel + ivec2(0, int(rows.w)), 0).r;
        v_Between = light;
    }
    gl_Position = WorldToClipPosition(v_Position);
}
@fragment
uniform sampler2D _BaseMap;
uniform sampler2D _Dermis;
uniform highp sampler2D _SkinLight;
in vec3 v_Position;
in vec3 v_Normal;
in vec2 v_Texcoord;
in vec4 v_Color;
in float v_Reach;
in float v_Between;
out vec4 o_Color;
void main() {
    vec3 n = normalize(v_Normal);
    if (!gl_FrontFacing) n = -n;
    vec3 tone = _BaseColor.rgb * texture(_BaseMap, v_Texcoord).rgb;
    // The face's vertex colours are written as sRGB bytes, like its texture and the hands' tone:
    // taken into linear light before they tint, or the face would read paler than the hands.
    if (_Finish < 0.5) tone *= v_Color.rgb * (v_Color.rgb * (v_Color.rgb * 0.305306 + 0.682171) + 0.012523);
    tone *= mix(0.94, 1.06, texture(_Dermis, v_Texcoord * 6.0).r);
    float wet = 0.0;
    if (_Finish < 0.5) {
        float lips = smoothstep(0.12, 0.3, v_Color.r - v_Color.g);
        wet = max(_Water.x * lips, _Water.y) * (1.0 - _Water.w);
    } else if (_Finish < 3.5 && _Finish > 2.5) {
        wet = _Water.x * step(_Water.y, v_Reach);
    }
    SurfaceData s = DefaultSurface();
    s.albedo = tone * (1.0 - 0.22 * wet);
    // The face's dry skin a little less glossy than the hands'.
    s.smoothness = mix(_Finish < 0.5 ? 0.3 : 0.36, 0.86, wet);
    s.normal = n;
    s.occlusion = v_Between;
    vec3 v = normalize(_CameraPosition.xyz - v_Position);
    vec3 color = LightSurface(s, v_Position, v);
    // Light scattered under the skin: a warm glow where the light grazes and just past it.
    LightSample m = GetMainLight(v_Position, n);
    float wrap = clamp((dot(n, m.direction) + 0.45) / 1.45, 0.0, 1.0) - clamp(dot(n, m.direction), 0.0, 1.0);
    color += tone * vec3(0.32, 0.08, 0.04) * wrap * m.color * m.attenuation;
    // Daylight from the room scatters under the skin too: a warm share of the ambient.
    color += tone * vec3(0.16, 0.05, 0.02) * SampleAmbient(n) * s.occlusion;
    // Light diffused under the skin: the lit skin within about 6 mm and at a like depth.
    if (_SkinDiffusion > 0.0) {
        vec2 uv = gl_FragCoord.xy * _ScreenSize.zw;
        vec4 here = texture(_SkinLight, uv);
        if (here.w > 0.0) {
            vec2 reach = vec2(0.006 * _ViewToClip[1][1] * 0.5 * _ScreenSize.y / max(here.w, 0.05)) * _ScreenSize.zw;
            vec3 sum = here.rgb;
            float weight = 1.0;
            for (int i = 0; i < 8; ++i) {
                float a = float(i) * 0.7853982;
                vec2 o = vec2(cos(a), sin(a)) * ((i & 1) == 0 ? 1.0 : 0.5);
                vec4 near = texture(_SkinLight, uv + o * reach);
                float w = near.w > 0.0 ? exp(-abs(near.w - here.w) * 200.0) : 0.0;
                sum += near.rgb * w;
                weight += w;
            }
            vec3 spread = sum / weight;
            color += tone * vec3(0.45, 0.16, 0.09) * max(spread - here.rgb, vec3(0.0)) * _SkinDiffusion;
        }
    }
    o_Color = vec4(color, 1.0);
}

@pass DermalLight
@tags LightMode=DermalLight
@vertex
out vec3 v_Position;
out vec3 v_Normal;
out float v_Eye;
void main() {
    v_Position = ObjectToWorldPosition(a_Position);
    v_Normal = ObjectToWorldNormal(a_Normal);
    v_Eye = (_WorldToView * vec4(v_Position, 1.0)).z;
    gl_Position = WorldToClipPosition(v_Position);
}
@fragment
in vec3 v_Position;
in vec3 v_Normal;
in float v_Eye;
out vec4 o_Color;
void main() {
    // The light reaching the skin's surface here (the sun with its shadow and the room's
    // ambient), and how far along the view it lies.
    vec3 n = normalize(v_Normal);
    if (!gl_FrontFacing) n = -n;
    LightSample m = GetMainLight(v_Position, n);
    vec3 e = m.color * m.attenuation * clamp(dot(n, m.direction), 0.0, 1.0) + SampleAmbient(n);
    o_Color = vec4(e, v_Eye);
}
