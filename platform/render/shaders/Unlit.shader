// A surface of one colour (and texture, and vertex colour), untouched by light. For
// transparency set _SrcBlend, _DstBlend and _ZWrite as for Standard Lit.
@shader Unlit
@queue Geometry
@property _BaseColor Color 1 1 1 1
@property _BaseMap Texture2D white
@property _Cull Float 2
@property _SrcBlend Float 1
@property _DstBlend Float 0
@property _ZWrite Float 1
@pass Forward
@tags LightMode=Forward
@cull [_Cull]
@zwrite [_ZWrite]
@blend [_SrcBlend] [_DstBlend]
@vertex
uniform highp vec4 _BaseMap_ST;
out vec2 v_Texcoord;
out vec4 v_Color;
void main() {
    v_Texcoord = a_Texcoord0.xy * _BaseMap_ST.xy + _BaseMap_ST.zw;
    v_Color = a_Color;
    gl_Position = WorldToClipPosition(ObjectToWorldPosition(a_Position));
}
@fragment
uniform highp vec4 _BaseColor;
uniform sampler2D _BaseMap;
in vec2 v_Texcoord;
in vec4 v_Color;
out vec4 o_Color;
void main() { o_Color = texture(_BaseMap, v_Texcoord) * _BaseColor * v_Color; }
