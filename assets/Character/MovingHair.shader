// Hair that sways: the beard, the moustache, the sideburns, the whiskers and the forelock. The
// tips (the colour's alpha) follow "_Drift"; a wet beard ("_Water" x, y: the mouth and the face,
// w: dried by the towel) darkens and shines.
@shader Moving Hair
@queue Geometry
@property _BaseColor Color 1 1 1 1
@property _Finish Float 1
@property _Loose Float 0
@property _Drift Vector 0 0 0 0
@property _LastDrift Vector 0 0 0 0
@property _Expression Vector 0 0 0 0
@property _LastExpression Vector 0 0 0 0
@property _ToCollar Matrix
@property _LastCollar Matrix
@property _Water Vector 0 0 0 0
@include Engine/Lighting
@include Character/Hair
@common
uniform highp vec4 _BaseColor;
uniform highp vec4 _Water;

@pass Forward
@tags LightMode=Forward
@cull Off
@vertex
out vec3 v_Position;
out vec3 v_Normal;
out vec2 v_Texcoord;
out float v_Tip;
void main() {
    v_Position = ObjectToWorldPosition(Swayed(a_Position, a_Color.a));
    v_Normal = ObjectToWorldNormal(a_Normal);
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
    vec3 n = normalize(v_Normal);
    if (!gl_FrontFacing) n = -n;
    float wet = max(_Water.x, _Water.y) * (1.0 - _Water.w);
    o_Color = vec4(HairLight(_BaseColor.rgb, n, v_Position, v_Texcoord, v_Tip, wet), 1.0);
}
