// The physically based surface of the renderer (metallic workflow). Opaque by default; for
// transparency set _SrcBlend 5 (SrcAlpha), _DstBlend 10 (OneMinusSrcAlpha), _ZWrite 0 and a
// Transparent render queue. Base colour and emission are colours as picked; _BaseMap is sRGB.
@shader Standard Lit
@queue Geometry
@property _BaseColor Color 1 1 1 1
@property _BaseMap Texture2D white
@property _Metallic Range 0 1 0
@property _Smoothness Range 0 1 0.5
@property _MetallicRoughnessMap Texture2D white
@property _BumpMap Texture2D bump
@property _BumpScale Float 1
@property _OcclusionMap Texture2D white
@property _OcclusionStrength Range 0 1 1
@property _EmissionColor Color 0 0 0 1
@property _EmissionMap Texture2D white
@property _Cutoff Range 0 1 0.5
@property _Cull Float 2
@property _SrcBlend Float 1
@property _DstBlend Float 0
@property _ZWrite Float 1
@keywords _NORMALMAP _ALPHATEST_ON _EMISSION _METALLICROUGHNESSMAP _OCCLUSIONMAP
@include Engine/Lighting
@common
uniform highp vec4 _BaseColor;
uniform highp vec4 _BaseMap_ST;
uniform highp float _Metallic;
uniform highp float _Smoothness;
uniform highp float _BumpScale;
uniform highp float _OcclusionStrength;
uniform highp vec4 _EmissionColor;
uniform highp float _Cutoff;

@pass Forward
@tags LightMode=Forward Prepass=Depth
@cull [_Cull]
@zwrite [_ZWrite]
@blend [_SrcBlend] [_DstBlend]
@vertex
out vec3 v_Position;
out vec3 v_Normal;
out vec4 v_Tangent;
out vec2 v_Texcoord;
out vec4 v_Color;
void main() {
    v_Position = ObjectToWorldPosition(a_Position);
    v_Normal = ObjectToWorldNormal(a_Normal);
    v_Tangent = vec4(ObjectToWorldDirection(a_Tangent.xyz), a_Tangent.w);
    v_Texcoord = a_Texcoord0.xy * _BaseMap_ST.xy + _BaseMap_ST.zw;
    v_Color = a_Color;
    gl_Position = WorldToClipPosition(v_Position);
}
@fragment
uniform sampler2D _BaseMap;
uniform sampler2D _MetallicRoughnessMap;
uniform sampler2D _BumpMap;
uniform sampler2D _OcclusionMap;
uniform sampler2D _EmissionMap;
in vec3 v_Position;
in vec3 v_Normal;
in vec4 v_Tangent;
in vec2 v_Texcoord;
in vec4 v_Color;
out vec4 o_Color;
void main() {
    vec4 base = texture(_BaseMap, v_Texcoord) * _BaseColor * v_Color;
#ifdef _ALPHATEST_ON
    if (base.a < _Cutoff) discard;
#endif
    vec3 n = normalize(v_Normal);
    if (!gl_FrontFacing) n = -n;
#ifdef _NORMALMAP
    vec3 t = normalize(v_Tangent.xyz - n * dot(n, v_Tangent.xyz));
    vec3 b = cross(n, t) * (v_Tangent.w < 0.0 ? -1.0 : 1.0);
    vec3 m = texture(_BumpMap, v_Texcoord).xyz * 2.0 - 1.0;
    m.xy *= _BumpScale;
    n = normalize(t * m.x + b * m.y + n * max(m.z, 0.001));
#endif
    SurfaceData s = DefaultSurface();
    s.albedo = base.rgb;
    s.alpha = base.a;
    s.metallic = _Metallic;
    s.smoothness = _Smoothness;
#ifdef _METALLICROUGHNESSMAP
    vec4 mr = texture(_MetallicRoughnessMap, v_Texcoord);
    s.metallic *= mr.b;
    s.smoothness = 1.0 - (1.0 - _Smoothness) * mr.g;
#endif
    s.normal = n;
#ifdef _OCCLUSIONMAP
    s.occlusion = mix(1.0, texture(_OcclusionMap, v_Texcoord).r, _OcclusionStrength);
#endif
#ifdef _EMISSION
    s.emission = _EmissionColor.rgb * texture(_EmissionMap, v_Texcoord).rgb;
#endif
    vec3 color = LightSurface(s, v_Position, normalize(_CameraPosition.xyz - v_Position));
    o_Color = vec4(color, base.a);
}

@pass ShadowCaster
@tags LightMode=ShadowCaster
@cull [_Cull]
@colormask 0
@vertex
out vec2 v_Texcoord;
void main() {
    v_Texcoord = a_Texcoord0.xy * _BaseMap_ST.xy + _BaseMap_ST.zw;
    gl_Position = WorldToClipPosition(ObjectToWorldPosition(a_Position));
}
@fragment
uniform sampler2D _BaseMap;
in vec2 v_Texcoord;
void main() {
#ifdef _ALPHATEST_ON
    if (texture(_BaseMap, v_Texcoord).a * _BaseColor.a < _Cutoff) discard;
#endif
}
