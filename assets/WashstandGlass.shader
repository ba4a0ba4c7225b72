// The washstand mirror's glass: the reflection camera's image of the room, taken from the eye
// mirrored in the glass's plane through a frustum that frames exactly the glass's square. The
// image's u runs along the glass's own +x and v along its +y, so it is read in the glass's
// coordinates (its texture coordinates) and never in the screen's: seen from the room, where
// +x lies to the viewer's left, the room then shows the right way round, as in a mirror.
@shader WashstandGlass
@queue Geometry
@property _ReflectionTex Texture2D black
@property _Silvering Color 0.93 0.94 0.93 1
@common
uniform highp vec4 _Silvering;

@pass Forward
@tags LightMode=Forward
@vertex
out vec2 v_Texcoord;
void main() {
    v_Texcoord = a_Texcoord0.xy;
    gl_Position = WorldToClipPosition(ObjectToWorldPosition(a_Position));
}
@fragment
uniform sampler2D _ReflectionTex;
in vec2 v_Texcoord;
out vec4 o_Color;
void main() {
    vec3 room = texture(_ReflectionTex, v_Texcoord).rgb;
    // A thin bevel darkens the last few millimetres of the rim.
    float r = length(v_Texcoord - 0.5) * 2.0;
    float bevel = 1.0 - 0.35 * smoothstep(0.965, 1.0, r);
    o_Color = vec4(room * _Silvering.rgb * bevel, 1.0);
}
