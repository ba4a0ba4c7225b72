// The fine hairs of a hand: 752 fibres of five points, each a ribbon two vertices wide. A fibre's
// root, normal, flow and covariance ("_Roots", "_Normals", "_Flow", "_Covariance", indexed by the
// fibre in the second texture coordinates' w) are given in the wrist's frame, carried into the
// hand's by "_Joint"; the mesh's own positions lay the fibre's curve out along its flow (x),
// across it (y) and off the skin (z). Wet hairs ("_Water" x) lie flatter and darker.
@shader Vellus
@queue Transparent
@property _Water Vector 0 0 0 0
@property _Wrist Vector 0 0 0 0
@property _Joint Matrix
@include Engine/Lighting
@common
uniform highp vec4 _Roots[752];
uniform highp vec4 _Normals[752];
uniform highp vec4 _Flow[752];
uniform highp vec4 _Covariance[752];
uniform highp mat4 _Joint;
uniform highp vec4 _Water;

@pass Forward
@tags LightMode=Forward
@cull Off
@zwrite Off
@blend SrcAlpha OneMinusSrcAlpha
@vertex
out vec3 v_Position;
out vec3 v_Normal;
out vec4 v_Color;
void main() {
    int f = clamp(int(a_Texcoord1.w + 0.5), 0, 751);
    vec3 root = (_Joint * vec4(_Roots[f].xyz, 1.0)).xyz;
    vec3 up = normalize(mat3(_Joint) * _Normals[f].xyz + vec3(0.0, 1e-6, 0.0));
    vec3 flow = normalize(mat3(_Joint) * _Flow[f].xyz + vec3(1e-6, 0.0, 0.0));
    vec3 across = normalize(cross(up, flow));
    float lie = 1.0 - 0.7 * _Water.x;
    vec3 p = root + flow * a_Position.x + across * a_Position.y + up * a_Position.z * lie;
    vec3 world = ObjectToWorldPosition(p);
    vec3 side = normalize(ObjectToWorldDirection(across));
    v_Position = world + side * a_Texcoord0.x;
    v_Normal = ObjectToWorldDirection(up);
    v_Color = a_Color;
    gl_Position = WorldToClipPosition(v_Position);
}
@fragment
in vec3 v_Position;
in vec3 v_Normal;
in vec4 v_Color;
out vec4 o_Color;
void main() {
    SurfaceData s = DefaultSurface();
    s.albedo = vec3(0.55, 0.42, 0.33) * mix(0.8, 1.1, v_Color.r) * (1.0 - 0.3 * _Water.x);
    s.smoothness = mix(0.3, 0.8, _Water.x);
    s.normal = normalize(v_Normal);
    vec3 v = normalize(_CameraPosition.xyz - v_Position);
    // Fine at their tips.
    float alpha = 0.35 * (1.0 - v_Color.b);
    o_Color = vec4(LightSurface(s, v_Position, v), alpha);
}
