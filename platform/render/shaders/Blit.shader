// Full-screen copies. _BlitEncode 1 writes sRGB-encoded values (for the screen).
@shader Blit
@cull Off
@zwrite Off
@ztest Disabled
@common
uniform sampler2D _MainTex;
uniform highp float _BlitEncode;
vec4 Fetch() {
    vec4 c = texture(_MainTex, v_Texcoord);
    if (_BlitEncode > 0.5) c.rgb = LinearToSRGB(clamp(c.rgb, 0.0, 1.0));
    return c;
}
@pass Copy
@fragment
out vec4 o_Color;
void main() { o_Color = Fetch(); }
@pass Over
@blend SrcAlpha OneMinusSrcAlpha
@fragment
out vec4 o_Color;
void main() { o_Color = Fetch(); }
