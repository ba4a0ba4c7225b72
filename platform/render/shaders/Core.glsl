// Built-in values and helpers of every shader stage. The renderer puts this library at the top
// of every stage (after the version, keyword defines and precisions); vertex stages also get the
// vertex inputs:
//   a_Position (vec3), a_Normal (vec3), a_Tangent (vec4), a_Color (vec4), a_Texcoord0..7 (vec4)
// Inputs a mesh does not have read as: normal (0, 0, -1), tangent (1, 0, 0, 1), colour white,
// texture coordinates 0.
uniform highp mat4 _ObjectToWorld;
uniform highp mat4 _WorldToObject;
uniform highp mat4 _WorldToView;
uniform highp mat4 _ViewToClip;
uniform highp mat4 _WorldToClip;
uniform highp mat4 _ClipToWorld;
uniform highp vec4 _CameraPosition;   // xyz: the camera in world space
uniform highp vec4 _ScreenSize;       // target width, height, 1 / width, 1 / height (pixels)
uniform highp vec4 _ClipPlanes;       // near, far, 1 / near, 1 / far (metres)
uniform highp vec4 _Time;             // seconds since start, frame step, frame number, sin(time)

vec3 ObjectToWorldPosition(vec3 p) { return (_ObjectToWorld * vec4(p, 1.0)).xyz; }
vec3 ObjectToWorldDirection(vec3 d) { return normalize(mat3(_ObjectToWorld) * d); }
// Normals transform by the inverse transpose.
vec3 ObjectToWorldNormal(vec3 n) { return normalize(n * mat3(_WorldToObject)); }
vec4 WorldToClipPosition(vec3 p) { return _WorldToClip * vec4(p, 1.0); }
// The view-space distance of a depth-buffer value (0 near .. 1 far) of a perspective camera.
float LinearEyeDepth(float depth) {
    float z = depth * 2.0 - 1.0;
    float n = _ClipPlanes.x, f = _ClipPlanes.y;
    return 2.0 * n * f / (f + n - z * (f - n));
}
vec3 LinearToSRGB(vec3 c) {
    c = max(c, vec3(0.0));
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
vec3 SRGBToLinear(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
float Luminance(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
