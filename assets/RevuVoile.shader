// Window linen: a thin weave the daylight comes through, glowing where the sun is behind it.
// On the hall bay's curtain panels (_Panel 0..3: the west and east voile, the west and east
// cotton) it also sways: every vertex follows the two node chains of its panel ("_CurtainNodes",
// 8 chains of 19 nodes, chain i node n at i * 19 + n, each (a, strain, b, 0)), read through its
// second texture coordinates (across between the panel's two chains, down the chain 0..1).
// A voile's a is its billow into the room and b its sway along the rail; a cotton's a is its
// sway toward the room and b its swell away from its side wall. The strain deepens the weave's
// relief where the cloth bends. Without panels (_Panel -1) or dynamics it is the plain voile.
@shader RevuVoile
@queue Transparent
@property _BaseColor Color 0.96 0.94 0.9 0.55
@property _BaseMap Texture2D white
@property _Panel Float -1
@property _Fibre Texture2D white
@property _Relief Texture2D grey
@include Engine/Lighting
@include Interiors/RoomLight
@pass Forward
@tags LightMode=Forward
@cull Off
@zwrite On
@blend SrcAlpha OneMinusSrcAlpha
@vertex
uniform highp float _Panel;
uniform highp vec4 _CurtainNodes[152];
uniform highp float _CurtainDynamics;
out vec3 v_Position;
out vec3 v_Normal;
out vec2 v_Texcoord;
out float v_Strain;

// The two chains' displacement at f nodes down, blended across.
vec4 Nodes(int first, float f, float across) {
    int n = clamp(int(f), 0, 17);
    float t = clamp(f - float(n), 0.0, 1.0);
    vec4 a = mix(_CurtainNodes[first + n], _CurtainNodes[first + n + 1], t);
    vec4 b = mix(_CurtainNodes[first + 19 + n], _CurtainNodes[first + 20 + n], t);
    return mix(a, b, across);
}

// The world offset of a displacement on panel p.
vec3 Offset(vec4 d, int p) {
    if (p < 2) return vec3(d.z, 0.0, d.x);
    return vec3(p == 2 ? -d.z : d.z, 0.0, d.x);
}

void main() {
    vec3 position = a_Position;
    vec3 normal = a_Normal;
    v_Strain = 0.0;
    if (_Panel > -0.5 && _CurtainDynamics > 0.5) {
        int p = clamp(int(_Panel + 0.5), 0, 3);
        float across = clamp(a_Texcoord1.x, 0.0, 1.0), f = clamp(a_Texcoord1.y, 0.0, 1.0) * 18.0;
        vec4 here = Nodes(p * 38, f, across);
        vec4 below = Nodes(p * 38, min(f + 0.5, 18.0), across);
        vec4 above = Nodes(p * 38, max(f - 0.5, 0.0), across);
        position += Offset(here, p);
        v_Strain = here.y;
        // The chain's slope tilts the normal: the panel's downward tangent leans by the change
        // of the offset over half a node (a node spans about a tenth of a metre).
        float span = (p < 2 ? 1.725 : 2.342) / 18.0 * (min(f + 0.5, 18.0) - max(f - 0.5, 0.0));
        vec3 down = vec3(0.0, -1.0, 0.0) + Offset(below - above, p) / max(span, 0.01);
        normal = normalize(normal - down * (dot(normal, down) / dot(down, down)));
    }
    v_Position = ObjectToWorldPosition(position);
    v_Normal = ObjectToWorldNormal(normal);
    v_Texcoord = a_Texcoord0.xy;
    gl_Position = WorldToClipPosition(v_Position);
}
@fragment
uniform highp vec4 _BaseColor;
uniform sampler2D _BaseMap;
uniform highp float _Panel;
uniform sampler2D _Fibre;
uniform sampler2D _Relief;
in vec3 v_Position;
in vec3 v_Normal;
in vec2 v_Texcoord;
in float v_Strain;
out vec4 o_Color;
void main() {
    vec3 n = normalize(v_Normal);
    if (!gl_FrontFacing) n = -n;
    RoomSurface s = DefaultRoomSurface();
    float alpha;
    if (_Panel < -0.5) {
        vec4 weave = texture(_BaseMap, v_Texcoord * 12.0);
        s.albedo = _BaseColor.rgb * weave.rgb;
        s.translucency = 0.9;
        alpha = _BaseColor.a * (0.8 + 0.2 * weave.r);
    } else {
        bool cotton = _Panel > 1.5;
        // The panels' texture coordinates are metres of the cloth: a fibre tile a span wide.
        vec2 uv = v_Texcoord / (cotton ? 0.14 : 0.09);
        vec3 fibre = texture(_Fibre, uv).rgb;
        vec3 relief = texture(_Relief, uv).rgb;
        vec3 t = normalize(cross(n, vec3(0.0, 1.0, 0.0)));
        vec3 b = cross(n, t);
        vec2 slope = (relief.rg - 0.5) * ((cotton ? 0.5 : 0.3) + clamp(v_Strain * 4000.0, 0.0, 0.6));
        n = normalize(n - t * slope.x - b * slope.y);
        vec3 colour = cotton ? vec3(0.71, 0.5, 0.25) : _BaseColor.rgb;
        s.albedo = colour * max(vec3(1.0) + (fibre * 1.25 - 1.0) * 0.7, vec3(0.05));
        s.occlusion = mix(1.0, relief.b, 0.25);
        s.translucency = cotton ? 0.35 : 0.9;
        alpha = cotton ? 1.0 : _BaseColor.a * (0.82 + 0.18 * fibre.r);
    }
    s.normal = n;
    s.smoothness = 0.1;
    vec3 c = RoomShadeWith(s, v_Position, normalize(_CameraPosition.xyz - v_Position), false, false);
    o_Color = vec4(c, alpha);
}
