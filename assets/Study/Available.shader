// The usable objects of the current step: their ids into the label buffer, the edges of the
// labelled areas at half resolution, and a soft brass glow blended over the picture.
//
// Pass 3 (drawn first) writes 0.04 wherever a usable object lies on the screen, hidden or not;
// pass 0 then writes "_MarkId" (0.2 per id) into the first channel where it is seen; the
// washstand ("_Porcelain" 1) writes 0.08 more, which still reads back as id 1 but lets the glow
// tell the large china apart and light it more softly. Both read back as nothing. Pass 1 reads
// the label buffer and writes, at half its size, how much of an outline band each pixel lies
// in: only the object's own outline, so where something nearer (his legs, the cup in his hand)
// hides part of it, the hiding thing's edge is not traced, and nothing lights its inside. Pass 2
// adds the brass light of that band to the camera colour. "_CursorUV" is (pointer u, v, bedside
// flag, strength): the pointer brightens the glow near it (u < 0 when there is no pointer); at
// the bedside every part glows faintly and the one under the pointer fully; the strength is 0.81
// during a close study, 1 otherwise.
@shader Study/Available
@property _MarkId Float 0
@property _Porcelain Float 0
@property _CursorUV Vector -1 -1 0 1
@common
uniform highp float _MarkId;
uniform highp float _Porcelain;
uniform highp vec4 _CursorUV;

@pass Label
@tags LightMode=AvailableLabel
@cull Off
@zwrite Off
@ztest LEqual
// Pulled a little toward the eye, so the object's own depth in the camera's buffer never hides it.
@offset -1 -1
@vertex
void main() {
    gl_Position = WorldToClipPosition(ObjectToWorldPosition(a_Position));
}
@fragment
out vec4 o_Color;
void main() {
    o_Color = vec4(_MarkId + 0.08 * _Porcelain, 0.0, 0.0, 1.0);
}

@pass Edges
@cull Off
@zwrite Off
@ztest Disabled
@fragment
uniform highp sampler2D _MainTex;
out vec4 o_Color;
// Eight directions, a half step apart from the axes so the two rings interleave with the grid.
const vec2 ring[8] = vec2[8](vec2(0.924, 0.383), vec2(0.383, 0.924), vec2(-0.383, 0.924), vec2(-0.924, 0.383),
                             vec2(-0.924, -0.383), vec2(-0.383, -0.924), vec2(0.383, -0.924), vec2(0.924, -0.383));
void main() {
    vec2 texel = 1.0 / vec2(textureSize(_MainTex, 0));
    // Inside an object the taps count that object only, so two objects side by side are each
    // outlined; outside one, any object counts. The centre counts twice; then a near ring of 2.5
    // and a far ring of 6 label pixels.
    float centre = texture(_MainTex, v_Texcoord).r;
    bool inside = centre > 0.1;
    // A usable object's part hidden behind something nearer: no outline of its own lies here.
    if (!inside && centre > 0.02) {
        o_Color = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    // Inside, an object's hidden part counts as the object: it goes on behind what hides it.
    float covered = inside ? 2.0 : 0.0;
    float china = inside && abs(centre - 0.278) < 0.03 ? 2.0 : 0.0;
    for (int i = 0; i < 16; ++i) {
        vec2 offset = ring[i & 7] * (i < 8 ? 2.5 : 6.0);
        float v = texture(_MainTex, v_Texcoord + offset * texel).r;
        bool hidden = v > 0.02 && v <= 0.1;
        float present = inside ? (abs(v - centre) < 0.05 || hidden ? 1.0 : 0.0) : (v > 0.1 ? 1.0 : 0.0);
        covered += present;
        china += abs(v - 0.278) < 0.03 ? present : 0.0;
    }
    const float taps = 18.0;
    float cover = covered / taps;
    // Highest where the band straddles the outline, none deep inside or far outside.
    float band = 4.0 * cover * (1.0 - cover);
    float soft = covered > 0.0 ? mix(1.0, 0.6, china / covered) : 1.0;
    o_Color = vec4(band * soft, 0.0, 0.0, 1.0);
}

@pass Glow
@blend One One
@cull Off
@zwrite Off
@ztest Disabled
@fragment
uniform highp sampler2D _MainTex;
out vec4 o_Color;
void main() {
    float light = texture(_MainTex, v_Texcoord).r;
    float hover = 0.0;
    if (_CursorUV.x >= 0.0) {
        vec2 d = (v_Texcoord - _CursorUV.xy) * vec2(_ScreenSize.x * _ScreenSize.w, 1.0);
        hover = 1.0 - smoothstep(0.05, 0.22, length(d));
    }
    float level = mix(1.0 + 0.4 * hover, 0.3 + 1.1 * hover, _CursorUV.z);
    // A slow breath, so the glow reads as a hint rather than a part of the object.
    float breath = 0.86 + 0.14 * sin(_Time.x * 2.6);
    vec3 brass = vec3(1.0, 0.64, 0.24);
    o_Color = vec4(brass * (0.75 * light * level * breath * _CursorUV.w), 0.0);
}

@pass Behind
@cull Off
@zwrite Off
@ztest Disabled
@vertex
void main() {
    gl_Position = WorldToClipPosition(ObjectToWorldPosition(a_Position));
}
@fragment
out vec4 o_Color;
void main() {
    o_Color = vec4(0.04, 0.0, 0.0, 1.0);
}
