// Clear float glass with a faint green edge tint, and (with _Silver 1) silvered glass: a
// mirror that shows the room's reflection probe. Transparent: the panes let the room through,
// stronger at a grazing look as real glass does; the silvered glass is opaque.
@shader Interiors/Crystal
@queue Transparent
@property _Silver Range 0 1 0
@property _Tint Color 0.86 0.95 0.93 1
@property _Smoothness Range 0 1 0.96
@include Engine/Lighting
@common
uniform highp float _Silver;
uniform highp vec4 _Tint;
uniform highp float _Smoothness;

@pass Forward
@tags LightMode=Forward
@cull Off
@zwrite Off
@blend SrcAlpha OneMinusSrcAlpha
@vertex
out vec3 v_Position;
out vec3 v_Normal;
void main() {
    v_Position = ObjectToWorldPosition(a_Position);
    v_Normal = ObjectToWorldNormal(a_Normal);
    gl_Position = WorldToClipPosition(v_Position);
}
@fragment
in vec3 v_Position;
in vec3 v_Normal;
out vec4 o_Color;
void main() {
    vec3 v = normalize(_CameraPosition.xyz - v_Position);
    vec3 n = normalize(v_Normal);
    if (dot(n, v) < 0.0) n = -n;
    float nv = clamp(dot(n, v), 0.0, 1.0);
    // Schlick's reflectance of glass (f0 0.04), or the silver backing's nearly full one.
    float f0 = mix(0.04, 0.9, _Silver);
    float fresnel = f0 + (1.0 - f0) * pow(1.0 - nv, 5.0);
    SurfaceData s = DefaultSurface();
    s.albedo = mix(_Tint.rgb, vec3(0.92, 0.93, 0.92), _Silver);
    s.metallic = 1.0;
    s.smoothness = _Smoothness;
    s.normal = n;
    vec3 reflected = LightSurface(s, v_Position, v);
    // The pane: its reflection over a faint tint of what lies behind; the mirror: opaque.
    float alpha = mix(clamp(fresnel + 0.06, 0.0, 1.0), 1.0, _Silver);
    vec3 color = mix(reflected * fresnel / max(alpha, 0.001) + _Tint.rgb * 0.02, reflected, _Silver);
    o_Color = vec4(color, alpha);
}
