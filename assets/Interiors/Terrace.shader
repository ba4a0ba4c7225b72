// The stone terraces outside: stonework and terracotta by the vertex tint's alpha, lit by the
// light baked into the vertices (the second texture coordinates: sun in red, sky in green) and
// by the sun itself, without shadows.
@shader Interiors/Terrace
@queue Geometry
@property _StoneworkColor Texture2D white
@property _StoneworkSlope Texture2D grey
@property _StoneworkFinish Texture2D white
@property _TerracottaColor Texture2D white
@property _TerracottaSlope Texture2D grey
@property _TerracottaFinish Texture2D white
@include Engine/Lighting
@pass Forward
@tags LightMode=Forward
@vertex
out vec3 v_Position;
out vec3 v_Normal;
out vec2 v_Texcoord;
out vec4 v_Tint;
out vec4 v_Light;
void main() {
    v_Position = ObjectToWorldPosition(a_Position);
    v_Normal = ObjectToWorldNormal(a_Normal);
    v_Texcoord = a_Texcoord0.xy;
    v_Tint = a_Color;
    v_Light = a_Texcoord1;
    gl_Position = WorldToClipPosition(v_Position);
}
@fragment
uniform sampler2D _StoneworkColor;
uniform sampler2D _TerracottaColor;
in vec3 v_Position;
in vec3 v_Normal;
in vec2 v_Texcoord;
in vec4 v_Tint;
in vec4 v_Light;
out vec4 o_Color;
void main() {
    vec3 n = normalize(v_Normal);
    vec3 stone = mix(texture(_StoneworkColor, v_Texcoord).rgb, texture(_TerracottaColor, v_Texcoord).rgb, v_Tint.a);
    vec3 albedo = stone * v_Tint.rgb;
    float sun = clamp(dot(n, normalize(_MainLightDirection.xyz)), 0.0, 1.0) * v_Light.r;
    vec3 light = _MainLightColor.rgb * sun + SampleAmbient(n) * (0.4 + v_Light.g);
    o_Color = vec4(albedo * light, 1.0);
}
