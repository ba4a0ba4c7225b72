// Fine hair drawn as strokes: each stroke is a ribbon whose first texture coordinates give its
// signed half width (x) and 1 for brows (y); the ribbon is turned to face the camera and fades at
// its edges. Sways as the moving hair does.
@shader Strand
@queue Transparent
@property _BaseColor Color 1 1 1 1
@property _Finish Float 1
@property _Loose Float 0
@property _Drift Vector 0 0 0 0
@property _Expression Vector 0 0 0 0
@property _ToCollar Matrix
@property _Water Vector 0 0 0 0
@include Engine/Lighting
@include Character/Hair
@common
uniform highp vec4 _BaseColor;
uniform highp vec4 _Water;

@pass Forward
@tags LightMode=Forward
@cull Off
@zwrite Off
@blend SrcAlpha OneMinusSrcAlpha
@vertex
out vec3 v_Position;
out vec3 v_Normal;
out vec2 v_Texcoord;
out float v_Tip;
void main() {
    vec3 p = ObjectToWorldPosition(Swayed(a_Position, a_Color.a));
    vec3 along = ObjectToWorldDirection(a_Tangent.xyz + vec3(0.0, 0.0, 1e-6));
    vec3 side = normalize(cross(along, _CameraPosition.xyz - p) + vec3(1e-6, 0.0, 0.0));
    v_Position = p + side * a_Texcoord0.x;
    v_Normal = normalize(cross(side, along));
    v_Texcoord = a_Texcoord0.xy;
    v_Tip = a_Color.a;
    gl_Position = WorldToClipPosition(v_Position);
}
@fragment
in vec3 v_Position;
in vec3 v_Normal;
in vec2 v_Texcoord;
in float v_Tip;
out vec4 o_Color;
void main() {
    float wet = max(_Water.x, _Water.y) * (1.0 - _Water.w);
    vec3 c = HairLight(_BaseColor.rgb, normalize(v_Normal), v_Position, v_Texcoord, v_Tip, wet);
    o_Color = vec4(c, 0.85);
}
