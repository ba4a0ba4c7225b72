// Water beads on the skin of a wet hand. Every quad of the bead mesh carries its bead's index in
// texture set 0 (x) and the corners (+-1, +-1); the bead sits at "_Centres"[i] (xyz in the wrist's
// space, which is the bead object's own; w its radius) on the skin of normal "_Slopes"[i].xyz,
// and shows by "_Wet" = (saturation, front, clock, 0): the wetter the hand, the more beads, and
// only from the wet front out to the finger ends (a bead's distance from the wrist is -z).
@shader Water On Skin
@queue Transparent
@property _Wet Vector 0 0 0 0
@include Engine/Lighting
@common
uniform highp vec4 _Centres[228];
uniform highp vec4 _Slopes[228];
uniform highp vec4 _Wet;

@pass Forward
@tags LightMode=Forward
@cull Off
@zwrite Off
@blend SrcAlpha OneMinusSrcAlpha
@vertex
out vec3 v_Position;
out vec2 v_Corner;
out vec3 v_Across;
out vec3 v_Along;
out vec3 v_Out;
void main() {
    int i = clamp(int(a_Texcoord0.x + 0.5), 0, 227);
    vec4 centre = _Centres[i];
    vec3 n = normalize(_Slopes[i].xyz + vec3(0.0, 1e-6, 0.0));
    vec3 helper = abs(n.y) < 0.9 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    vec3 t1 = normalize(cross(n, helper));
    vec3 t2 = cross(n, t1);
    // Which beads show: each has its own saturation at which it forms, and none lies behind the
    // wet front.
    float forms = 0.12 + 0.8 * fract(sin(float(i) * 12.9898) * 43758.5453);
    float size = smoothstep(forms, forms + 0.12, _Wet.x) * smoothstep(_Wet.y, _Wet.y + 0.01, -centre.z);
    float radius = max(centre.w, 0.0006) * size;
    vec3 p = centre.xyz + n * (0.35 * radius) + (t1 * a_Position.x + t2 * a_Position.y) * radius;
    v_Position = ObjectToWorldPosition(p);
    v_Corner = a_Position.xy;
    v_Across = ObjectToWorldDirection(t1);
    v_Along = ObjectToWorldDirection(t2);
    v_Out = ObjectToWorldDirection(n);
    gl_Position = WorldToClipPosition(v_Position);
}
@fragment
in vec3 v_Position;
in vec2 v_Corner;
in vec3 v_Across;
in vec3 v_Along;
in vec3 v_Out;
out vec4 o_Color;
void main() {
    float r2 = dot(v_Corner, v_Corner);
    if (r2 > 1.0) discard;
    // A flattened dome of water on the skin.
    vec3 n = normalize(v_Across * v_Corner.x + v_Along * v_Corner.y + v_Out * sqrt(1.0 - r2) * 1.4);
    vec3 v = normalize(_CameraPosition.xyz - v_Position);
    SurfaceData s = DefaultSurface();
    s.albedo = vec3(0.0);
    s.smoothness = 0.95;
    s.normal = n;
    vec3 lit = LightSurface(s, v_Position, v);
    float nv = clamp(dot(n, v), 0.0, 1.0);
    float fresnel = 0.02 + 0.98 * pow(1.0 - nv, 5.0);
    // Clear at its middle, a darker meniscus at its rim where the skin's light is bent away.
    float rim = smoothstep(0.55, 1.0, r2);
    o_Color = vec4(lit + vec3(0.02) * rim, clamp(0.1 + 0.5 * rim + fresnel, 0.0, 0.85));
}
