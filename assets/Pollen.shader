// Dust floating in a sunlit room: one small quad per mote, opened toward the camera in the
// vertex stage (the four corners of a mote share its place; texture coordinates 0 give the
// corner, 1 the mote's phase and size). Each drifts on slow loops and shows only where the sun
// reaches it, brighter looking toward the sun.
@shader Pollen
@queue Transparent
@include Engine/Lighting
@include Interiors/RoomLight
@pass Forward
@tags LightMode=Forward
@cull Off
@zwrite Off
@blend One One
@vertex
out vec2 v_Corner;
out vec3 v_Light;
void main() {
    float phase = a_Texcoord1.x, size = a_Texcoord1.y;
    float t = _Time.x * 0.11 + phase;
    vec3 drift = vec3(sin(t * 1.3) * 0.05, sin(t * 0.7 + 1.7) * 0.04 - fract(t * 0.013) * 0.0, cos(t * 0.9) * 0.05);
    vec3 centre = ObjectToWorldPosition(a_Position + drift);
    vec3 right = vec3(_WorldToView[0][0], _WorldToView[1][0], _WorldToView[2][0]);
    vec3 up = vec3(_WorldToView[0][1], _WorldToView[1][1], _WorldToView[2][1]);
    float radius = 0.0022 * size;
    vec3 p = centre + (right * a_Texcoord0.x + up * a_Texcoord0.y) * radius;
    float sun = MainLightShadow(centre, normalize(_MainLightDirection.xyz));
    vec3 view = normalize(centre - _CameraPosition.xyz);
    float toward = max(dot(view, -normalize(_MainLightDirection.xyz)), 0.0);
    float twinkle = 0.6 + 0.4 * sin(_Time.x * 2.3 + phase * 5.0);
    v_Light = _MainLightColor.rgb * (sun * twinkle * (0.25 + 2.0 * toward * toward));
    v_Corner = a_Texcoord0.xy;
    gl_Position = WorldToClipPosition(p);
}
@fragment
in vec2 v_Corner;
in vec3 v_Light;
out vec4 o_Color;
void main() {
    float r = dot(v_Corner, v_Corner);
    if (r > 1.0) discard;
    o_Color = vec4(v_Light * (1.0 - r) * 0.35, 0.0);
}
