// The garment study picture of the garment card: one garment alone, as in a mirror.
//
// Per-vertex data of the study meshes: colour r the side (1 the wearer's right, 0 his left, 0.5
// the centre line), colour g the part (0 body, 0.25 sleeve or leg, 0.5 collar or waistband,
// 0.63 cuff or hem, 0.75 sock foot, 1 the front opening), colour b the fold weight (0 at a part's
// root, 1 at its free end), colour a the layer (1 front, 0 back); texture coordinate 0 the fabric
// in metres; texture coordinate 1 (along, around, side −1/0/+1, part number).
//
// "_Fold" = (left in, right in, gather, closure): a side that is out of the garment draws its
// sleeve, leg or sock drawn in toward its root and faded; gathering bunches the garment into the
// right hand; the closure laps the shirt's right front over the left (open, the fronts part).
// "_Guide" = (marker, day clothes, sway, seams): the marker lights the side worked (+1 right,
// −1 left, 2 the front opening, 0 nothing); the sway swings the left side behind the back while
// it is passed; with seams = 1 pass 0 paints the right side red and the left green instead of
// shading (the hit map). "_Kind" is 1 for tops, 2 for legs, 3 for socks.
//
// Pass 1 moves the markers of the landmark table as pass 0 moves the garment and writes their card
// positions (left in red and green, right in blue and alpha); pass 2 draws a brass outline around
// the garment from "_ClothCutout", a copy of the picture.
@shader Study/GarmentStudio
@property _View Matrix
@property _Clip Matrix
@property _Fold Vector 1 1 0 0
@property _Guide Vector 0 0 0 0
@property _Tint Color 0.9 0.9 0.9 1
@property _Kind Float 1
@property _Fabric Texture2D grey
@property _Thread Texture2D grey
@property _ClothCutout Texture2D black
@common
uniform highp mat4 _View;
uniform highp mat4 _Clip;
uniform highp vec4 _Fold;
uniform highp vec4 _Guide;
uniform highp vec4 _Tint;
uniform highp float _Kind;

// The root a sleeve, leg or sock folds toward, on the side of sign s.
highp vec2 FoldRoot(highp float kind, highp float s) {
    if (kind < 1.5) return vec2(0.17 * s, 0.215);
    if (kind < 2.5) return vec2(0.095 * s, 0.16);
    return vec2(0.08 * s, 0.15);
}

// The garment point p moved by the fold, the gather, the closure and the sway. side −1, 0 or +1;
// weight the fold weight; front 1 on the front layer; kind the garment's kind; opening 1 on the
// front opening or near the centre line of the front. out returns how far the point's part is out.
highp vec3 Deform(highp vec3 p, highp float side, highp float weight, highp float front, highp float kind,
                  highp vec4 fold, highp float sway, out highp float out_) {
    highp float inside = side > 0.5 ? fold.y : (side < -0.5 ? fold.x : 1.0);
    out_ = (1.0 - inside) * step(0.001, weight);
    if (kind > 2.5) {
        // A sock off the foot lies a little lower and outward.
        p += vec3(0.02 * side, -0.025, 0.0) * (1.0 - inside) * step(0.5, abs(side));
    } else {
        highp vec2 root = FoldRoot(kind, side);
        highp float pull = 0.42 * out_ * weight;
        p.xy = mix(p.xy, root, pull);
        p.z *= 1.0 - 0.3 * out_ * weight;
    }
    if (kind < 1.5) {
        // The front opening: apart while open, the right front over the left once closed.
        highp float near = clamp(1.0 - abs(p.x) / 0.09, 0.0, 1.0) * step(0.5, front);
        p.x += side * 0.03 * (1.0 - fold.w) * near;
        highp float lap = clamp(1.0 - abs(p.x) / 0.05, 0.0, 1.0) * step(0.5, front) * step(0.5, side);
        p.x -= 0.018 * fold.w * lap;
        p.z += 0.004 * fold.w * lap;
    }
    highp float g = fold.z;
    if (g > 0.0) {
        if (kind < 1.5) {
            p.x = mix(p.x, 0.15 + p.x * 0.36, g);
            p.y = mix(p.y, 0.137 + (p.y - 0.2136) * 0.6, g);
        } else {
            p.x = mix(p.x, 0.18 + p.x * 0.55, g);
            p.y = mix(p.y, 0.17 + (p.y - 0.37) * 0.55, g);
        }
        p.z *= 1.0 - 0.35 * g;
    }
    if (sway > 0.0 && side < -0.5) {
        // The left side passed behind the back, toward the left hand.
        p.x += 0.12 * sway;
        p.y += 0.02 * sway;
        p.z -= 0.22 * sway;
    }
    return p;
}

@pass Garment
@cull Off
@zwrite On
@ztest LEqual
@vertex
out highp vec3 v_Normal;
out highp vec2 v_Cloth;
out highp float v_Side;
out highp float v_Part;
out highp float v_Out;
out highp float v_Front;
out highp float v_Weight;
void main() {
    highp float side = a_Texcoord1.z;
    highp float out_;
    highp vec3 p = Deform(a_Position, side, a_Color.b, a_Color.a, _Kind, _Fold, _Guide.z, out_);
    gl_Position = _Clip * vec4(p, 1.0);
    v_Normal = (_View * vec4(a_Normal, 0.0)).xyz;
    v_Cloth = a_Texcoord0.xy;
    v_Side = a_Color.r;
    v_Part = a_Color.g;
    v_Out = out_;
    v_Front = a_Color.a;
    v_Weight = a_Color.b;
}
@fragment
uniform highp sampler2D _Fabric;
uniform highp sampler2D _Thread;
in highp vec3 v_Normal;
in highp vec2 v_Cloth;
in highp float v_Side;
in highp float v_Part;
in highp float v_Out;
in highp float v_Front;
in highp float v_Weight;
out vec4 o_Color;
void main() {
    if (_Guide.w > 0.5) {
        // The hit map: the wearer's right red, his left green.
        o_Color = v_Side > 0.5 ? vec4(1.0, 0.0, 0.0, 1.0) : vec4(0.0, 1.0, 0.0, 1.0);
        return;
    }
    highp vec3 n = normalize(v_Normal);
    if (!gl_FrontFacing) n = -n;
    if (n.z < 0.0) n = -n;  // the study shows the cloth's outer face
    highp vec3 light = normalize(vec3(-0.45, 0.6, 0.66));
    highp float diffuse = 0.42 + 0.58 * max(dot(n, light), 0.0);
    highp float rim = pow(1.0 - clamp(n.z, 0.0, 1.0), 3.0) * 0.25;
    highp vec3 weave = texture(_Fabric, v_Cloth * 6.0).rgb;
    highp float thread = texture(_Thread, v_Cloth * 11.0).g;
    highp float grain = 0.86 + 0.14 * dot(weave, vec3(0.333)) + 0.05 * (thread - 0.5);
    highp vec3 colour = _Tint.rgb * grain * diffuse + vec3(rim);
    // Bands (collar, cuffs, waistband) a shade darker, the opening's placket a little lighter.
    if (v_Part > 0.4 && v_Part < 0.7) colour *= 0.86;
    // The side being worked glows brass; the opening when it is the front that closes.
    highp float worked = 0.0;
    if (_Guide.x > 1.5)
        worked = v_Part > 0.9 ? 1.0 : 0.0;
    else if (abs(_Guide.x) > 0.5)
        // The sleeve, leg or sock of that side, not the body's half.
        worked = (_Guide.x > 0.0 ? step(0.75, v_Side) : step(v_Side, 0.25)) * step(0.004, v_Weight);
    colour = mix(colour, vec3(1.0, 0.72, 0.34) * (0.55 + 0.45 * diffuse), 0.5 * worked);
    // A part out of the garment is drawn faint, as an empty sleeve or leg.
    highp float alpha = mix(1.0, 0.42, v_Out);
    colour = mix(colour, vec3(0.8, 0.88, 0.88), 0.3 * v_Out);
    o_Color = vec4(colour, alpha);
}

@pass Landmarks
@cull Off
@zwrite Off
@ztest Disabled
@blend Off
@vertex
out highp vec4 v_Marks;
void main() {
    gl_Position = vec4(a_Position.xy, 0.0, 1.0);
    highp vec4 marks[2];
    marks[0] = a_Texcoord0;
    marks[1] = a_Texcoord1;
    for (int m = 0; m < 2; ++m) {
        highp vec4 mark = marks[m];
        highp float kind = mark.w;
        highp float garment = kind < 0.5 ? 1.0 : (kind < 1.5 ? 1.0 : (kind < 2.5 ? 2.0 : 3.0));
        highp float weight = kind < 0.5 ? 0.0 : (kind > 1.5 && kind < 2.5 && mark.y > 0.3 ? 0.0 : 1.0);
        highp float side = mark.x > 0.0 ? 1.0 : -1.0;
        highp float out_;
        highp vec3 p = Deform(mark.xyz, side, weight, 1.0, garment, a_Texcoord2, a_Position.z, out_);
        highp vec2 card = vec2(dot(a_Texcoord3, vec4(p, 1.0)), dot(a_Texcoord4.xyz, p) + a_Texcoord4.w);
        if (m == 0) v_Marks.xy = card; else v_Marks.zw = card;
    }
}
@fragment
in highp vec4 v_Marks;
out highp vec4 o_Color;
void main() {
    o_Color = v_Marks;
}

@pass Outline
@cull Off
@zwrite Off
@ztest Disabled
@blend SrcAlpha OneMinusSrcAlpha
@fragment
uniform highp sampler2D _ClothCutout;
out vec4 o_Color;
void main() {
    highp vec2 size = vec2(textureSize(_ClothCutout, 0));
    highp vec2 uv = gl_FragCoord.xy / size;
    highp float centre = texture(_ClothCutout, uv).a;
    highp float near = 0.0;
    for (int i = 0; i < 12; ++i) {
        highp float a = 6.2831853 * float(i) / 12.0;
        near = max(near, texture(_ClothCutout, uv + vec2(cos(a), sin(a)) * 5.0 / size).a);
    }
    // A soft brass band just outside the garment's edge.
    highp float band = clamp(near - centre, 0.0, 1.0);
    o_Color = vec4(1.0, 0.74, 0.36, 0.85 * band);
}
