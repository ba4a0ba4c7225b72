// The 2D overlay: pixel positions (top-left origin), texture times vertex tint, straight alpha,
// blended in display (sRGB) values. _OverlayFlags: x the texture's red channel is coverage,
// y the texture holds linear values that must be encoded for display.
@shader Overlay
@cull Off
@zwrite Off
@ztest Disabled
@blend SrcAlpha OneMinusSrcAlpha
@pass Overlay
@vertex
out vec2 v_Texcoord;
out vec4 v_Color;
void main() {
    v_Texcoord = a_Texcoord0.xy;
    v_Color = a_Color;
    vec2 p = a_Position.xy * _ScreenSize.zw;
    gl_Position = vec4(p.x * 2.0 - 1.0, 1.0 - p.y * 2.0, 0.0, 1.0);
}
@fragment
uniform sampler2D _MainTex;
uniform highp vec4 _OverlayFlags;
in vec2 v_Texcoord;
in vec4 v_Color;
out vec4 o_Color;
void main() {
    vec4 t = texture(_MainTex, v_Texcoord);
    if (_OverlayFlags.y > 0.5) t.rgb = LinearToSRGB(t.rgb);
    if (_OverlayFlags.x > 0.5) t = vec4(1.0, 1.0, 1.0, t.r);
    o_Color = t * v_Color;
}
