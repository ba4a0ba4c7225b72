// The player camera's image scaled by the exposure the iris keeps (Interiors/Adapt): a copy of
// "_MainTex" times levels[0].z of "_RuzuvodLevels" (1 until the iris has metered a frame).
@shader Interiors/Iris
@cull Off
@zwrite Off
@ztest Disabled
@pass Expose
@fragment
uniform sampler2D _MainTex;
layout(std430, binding = 0) readonly buffer _RuzuvodLevels { highp vec4 levels[]; };
out vec4 o_Color;
void main() {
    float exposure = levels[0].z > 0.0 ? levels[0].z : 1.0;
    vec4 c = texture(_MainTex, v_Texcoord);
    o_Color = vec4(c.rgb * exposure, c.a);
}
