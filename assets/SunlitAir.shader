// The air of a room where the sun comes in: a box around the window whose inside glows where
// the sun's light crosses it (two steps along the view through the room light's share of sun),
// the more toward the sun the viewer looks. Added over the opaque picture, never in front of it;
// nothing without the room light.
//   _Density  how much light the air gives back per metre
//   _Tint     the colour of that light (the sky's for windows away from the sun)
@shader SunlitAir
@queue Transparent
@property _Density Float 0.05
@property _Tint Color 1 1 1 1
@include Engine/Lighting
@include Interiors/RoomLight
@pass Forward
@tags LightMode=Forward
@cull Front
@zwrite Off
@ztest Always
@blend One One
@vertex
out vec3 v_Position;
out vec3 v_Box;     // the point in the box's own space
out float v_ViewZ;  // its depth in the view
flat out vec3 v_Eye;  // the camera in the box's space
void main() {
    v_Position = ObjectToWorldPosition(a_Position);
    v_Box = a_Position;
    v_ViewZ = (_WorldToView * vec4(v_Position, 1.0)).z;
    v_Eye = (_WorldToObject * vec4(_CameraPosition.xyz, 1.0)).xyz;
    gl_Position = WorldToClipPosition(v_Position);
}
@fragment
uniform highp float _Density;
uniform highp vec4 _Tint;
uniform highp sampler2D _CameraDepthTexture;
in vec3 v_Position;
in vec3 v_Box;
in float v_ViewZ;
flat in vec3 v_Eye;
out vec4 o_Color;
void main() {
    // The view ray in the box's own space, where the box is -0.5 .. 0.5 (what is the same at
    // every pixel, or varies linearly over the box's faces, comes from the vertices).
    vec3 eye = v_Eye;
    vec3 dir = v_Box - eye;
    vec3 inv = 1.0 / (dir + vec3(1e-6));
    vec3 t0 = (vec3(-0.5) - eye) * inv, t1 = (vec3(0.5) - eye) * inv;
    vec3 tMin = min(t0, t1), tMax = max(t0, t1);
    float enter = max(max(max(tMin.x, tMin.y), tMin.z), 0.0);
    float leave = min(min(tMax.x, tMax.y), min(tMax.z, 1.0));
    // Stop at the opaque surface behind.
    float sceneDepth = LinearEyeDepth(texelFetch(_CameraDepthTexture, ivec2(gl_FragCoord.xy), 0).r);
    vec3 worldDir = v_Position - _CameraPosition.xyz;
    leave = min(leave, sceneDepth / max(v_ViewZ, 1e-4));
    if (leave <= enter) discard;
    float metres = (leave - enter) * length(worldDir);
    // Where the sun reaches the air, from the room light's sun share (smooth over the cells,
    // so two steps suffice), the steps offset per pixel by interleaved noise.
    if (_ApartmentLight < 0.5) discard;
    float jitter = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
    float lit = 0.0;
    for (int i = 0; i < 2; ++i) {
        float t = mix(enter, leave, (float(i) + jitter) * 0.5);
        vec3 p = _CameraPosition.xyz + worldDir * t;
        vec4 v = texture(_ApartmentVisibility, (p - _ApartmentMin.xyz) * _ApartmentInvSize.xyz);
        lit += v.g / max(v.a, 0.02);
    }
    lit *= 0.5;
    vec3 view = normalize(worldDir);
    float toward = dot(view, -normalize(_MainLightDirection.xyz));
    // Mostly forward scattering, like fine dust in the air.
    float phase = 0.35 + 1.6 * pow(max(toward, 0.0), 4.0);
    vec3 light = _MainLightColor.rgb * _Tint.rgb * (_Density * metres * lit * phase);
    o_Color = vec4(light, 0.0);
}
