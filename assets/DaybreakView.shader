// The hills outside the windows, painted: unlit and brighter than the rooms, a little hazed
// toward the sky's colour with distance up the picture. _Flip mirrors the picture; _Panorama 1
// is the band around the flat, whose texture coordinates already wrap it.
@shader DaybreakView
@queue Geometry
@property _MainTex Texture2D white
@property _Flip Float 0
@property _Panorama Float 0
@cull Off
@pass Forward
@tags LightMode=Forward
@vertex
uniform highp float _Flip;
out vec2 v_Texcoord;
void main() {
    vec2 uv = a_Texcoord0.xy;
    if (_Flip > 0.5) uv.x = 1.0 - uv.x;
    v_Texcoord = uv;
    gl_Position = WorldToClipPosition(ObjectToWorldPosition(a_Position));
}
@fragment
uniform sampler2D _MainTex;
uniform highp float _Panorama;
in vec2 v_Texcoord;
out vec4 o_Color;
void main() {
    // The band's picture covers a third of its height, from just below the horizon.
    vec2 uv = _Panorama > 0.5 ? vec2(v_Texcoord.x, clamp((v_Texcoord.y - 0.85) / 1.25, 0.0, 1.0)) : v_Texcoord;
    vec3 picture = texture(_MainTex, uv).rgb;
    o_Color = vec4(picture * 1.9, 1.0);
}
