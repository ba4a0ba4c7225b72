// The camera's post effects, one pass each (all full-screen, on linear colour).
@shader Post Process
@cull Off
@zwrite Off
@ztest Disabled
@common
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;  // 1 / width, 1 / height, width, height
uniform highp vec4 _PostParams0;  // exposure scale, contrast, saturation, hue shift (degrees)
uniform highp vec4 _PostParams1;  // colour filter rgb, tonemapping (0 none, 1 neutral, 2 ACES)
uniform highp vec4 _PostParams2;  // vignette colour rgb, intensity
uniform highp vec4 _PostParams3;  // vignette centre xy, smoothness, rounded
uniform highp vec4 _PostParams4;  // bloom tint x intensity rgb, bloom on
uniform highp vec4 _PostParams5;  // stop NaN, aspect, -, FXAA's search steps (8)
uniform highp vec4 _PostParams6;  // bloom threshold, knee, clamp, scatter
uniform highp vec4 _PostParams7;  // focus start, end (metres), blur step (texels), high quality

float CircleOfConfusion(float depth) {
    float eye = LinearEyeDepth(depth);
    return clamp((eye - _PostParams7.x) / (_PostParams7.y - _PostParams7.x), 0.0, 1.0);
}

uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _DofTexture;
uniform sampler2D _BloomTexture;

// One direction of the separable blur; the circle of confusion is in alpha.
vec4 Blur(vec2 axis) {
    const float weights[5] = float[5](0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216);
    vec2 texel = 1.0 / vec2(textureSize(_MainTex, 0));
    vec4 centre = texture(_MainTex, v_Texcoord);
    vec2 step = axis * texel * _PostParams7.z * centre.a;
    vec3 sum = centre.rgb * weights[0] * centre.a;
    float total = weights[0] * centre.a;
    for (int i = 1; i < 5; ++i) {
        for (int s = -1; s <= 1; s += 2) {
            vec4 t = texture(_MainTex, v_Texcoord + step * float(i * s));
            // Only blurred (far) pixels spread: the sharp ones in front keep their edges.
            float w = weights[i] * t.a;
            sum += t.rgb * w;
            total += w;
        }
    }
    return total > 0.0001 ? vec4(sum / total, centre.a) : centre;
}

// The sharp image at uv blended toward the blurred one by its circle of confusion.
vec4 Focused(vec2 uv) {
    vec4 sharp = texture(_MainTex, uv);
    vec4 blurred = texture(_DofTexture, uv);
    float coc = CircleOfConfusion(texture(_CameraDepthTexture, uv).r);
    return vec4(mix(sharp.rgb, blurred.rgb, smoothstep(0.0, 1.0, coc)), sharp.a);
}

vec3 AcesFitted(vec3 c) {
    const mat3 toAces = mat3(0.59719, 0.07600, 0.02840, 0.35458, 0.90834, 0.13383, 0.04823, 0.01566, 0.83777);
    const mat3 fromAces = mat3(1.60475, -0.10208, -0.00327, -0.53108, 1.10813, -0.07276, -0.07367, -0.00605, 1.07602);
    vec3 v = toAces * c;
    vec3 a = v * (v + 0.0245786) - 0.000090537;
    vec3 b = v * (0.983729 * v + 0.4329510) + 0.238081;
    return fromAces * (a / b);
}
vec3 NeutralCurve(vec3 x) {
    const float a = 0.2, b = 0.29, c = 0.24, d = 0.272, e = 0.02, f = 0.3;
    return (x * (a * x + c * b) + d * e) / (x * (a * x + b) + d * f) - e / f;
}
vec3 Neutral(vec3 x) {
    const float whiteLevel = 5.3;
    vec3 white = NeutralCurve(vec3(whiteLevel));
    return NeutralCurve(x * 1.31338 * 0.8) / white;
}
vec3 HueShift(vec3 c, float degrees) {
    float a = radians(degrees);
    vec3 k = vec3(0.57735);
    float cs = cos(a);
    return c * cs + cross(k, c) * sin(a) + k * dot(k, c) * (1.0 - cs);
}
// The combined colour pass on the linear colour c of the pixel at uv: bloom added, exposure,
// colour filter, contrast, hue, saturation, vignette and tonemapping; 0..1.
vec3 Graded(vec3 c, vec2 uv) {

    if (_PostParams5.x > 0.5 && (any(isnan(c)) || any(isinf(c)))) c = vec3(0.0);
    if (_PostParams4.w > 0.5) c += texture(_BloomTexture, uv).rgb * _PostParams4.rgb;
    c *= _PostParams0.x;
    c *= _PostParams1.rgb;
    if (_PostParams0.y != 1.0) {
        // Contrast in log space around mid grey.
        const float grey = -2.4739312;  // log2(0.18)
        vec3 lc = (log2(max(c, vec3(0.0)) + 0.00001) - grey) * _PostParams0.y + grey;
        c = max(exp2(lc) - 0.00001, vec3(0.0));
    }
    if (_PostParams0.w != 0.0) c = max(HueShift(c, _PostParams0.w), vec3(0.0));
    c = max(mix(vec3(Luminance(c)), c, _PostParams0.z), vec3(0.0));
    if (_PostParams2.w > 0.0) {
        vec2 d = abs(uv - _PostParams3.xy) * _PostParams2.w * 3.0;
        if (_PostParams3.w > 0.5) d.x *= _PostParams5.y;
        float v = pow(clamp(1.0 - dot(d, d), 0.0, 1.0), _PostParams3.z * 5.0);
        c *= mix(_PostParams2.rgb, vec3(1.0), v);
    }
    if (_PostParams1.w > 1.5) c = AcesFitted(c);
    else if (_PostParams1.w > 0.5) c = Neutral(c);
    return clamp(c, 0.0, 1.0);
}

@pass DofPrefilter
@fragment
out vec4 o_Color;
void main() {
    vec3 c = texture(_MainTex, v_Texcoord).rgb;
    o_Color = vec4(c, CircleOfConfusion(texture(_CameraDepthTexture, v_Texcoord).r));
}

@pass DofBlurH
@fragment
out vec4 o_Color;
void main() { o_Color = Blur(vec2(1.0, 0.0)); }

@pass DofBlurV
@fragment
out vec4 o_Color;
void main() { o_Color = Blur(vec2(0.0, 1.0)); }

@pass DofComposite
@fragment
out vec4 o_Color;
void main() { o_Color = Focused(v_Texcoord); }

@pass BloomPrefilter
@fragment
out vec4 o_Color;
void main() {
    vec3 c = min(texture(_MainTex, v_Texcoord).rgb, vec3(_PostParams6.z));
    float brightness = max(c.r, max(c.g, c.b));
    float knee = _PostParams6.x * _PostParams6.y;
    float soft = clamp(brightness - _PostParams6.x + knee, 0.0, 2.0 * knee);
    soft = soft * soft / (4.0 * knee + 0.00001);
    float contribution = max(soft, brightness - _PostParams6.x) / max(brightness, 0.00001);
    o_Color = vec4(c * contribution, 1.0);
}

@pass BloomDown
@fragment
out vec4 o_Color;
void main() {
    vec2 t = 1.0 / vec2(textureSize(_MainTex, 0));
    vec3 c = texture(_MainTex, v_Texcoord + t * vec2(-1.0, -1.0)).rgb;
    c += texture(_MainTex, v_Texcoord + t * vec2(1.0, -1.0)).rgb;
    c += texture(_MainTex, v_Texcoord + t * vec2(-1.0, 1.0)).rgb;
    c += texture(_MainTex, v_Texcoord + t * vec2(1.0, 1.0)).rgb;
    o_Color = vec4(c * 0.25, 1.0);
}

@pass BloomUp
@fragment
out vec4 o_Color;
void main() {
    vec2 t = 1.0 / vec2(textureSize(_MainTex, 0));
    // A 3 x 3 tent over the lower level.
    vec3 low = texture(_MainTex, v_Texcoord).rgb * 4.0;
    low += (texture(_MainTex, v_Texcoord + vec2(t.x, 0.0)).rgb + texture(_MainTex, v_Texcoord - vec2(t.x, 0.0)).rgb +
            texture(_MainTex, v_Texcoord + vec2(0.0, t.y)).rgb + texture(_MainTex, v_Texcoord - vec2(0.0, t.y)).rgb) * 2.0;
    low += texture(_MainTex, v_Texcoord + t).rgb + texture(_MainTex, v_Texcoord - t).rgb +
           texture(_MainTex, v_Texcoord + vec2(t.x, -t.y)).rgb + texture(_MainTex, v_Texcoord + vec2(-t.x, t.y)).rgb;
    low /= 16.0;
    vec3 high = texture(_BloomTexture, v_Texcoord).rgb;
    o_Color = vec4(mix(high, low, _PostParams6.w), 1.0);
}

@pass Uber
@fragment
layout(location = 0) out vec4 o_Color;
// The perceived brightness FXAA works on, into a target of its own when it follows: read there
// without the sRGB decoding of the image, once per texel instead of once per read.
layout(location = 1) out vec4 o_Luma;
void main() {
    vec3 c = Graded(texture(_MainTex, v_Texcoord).rgb, v_Texcoord);
    o_Color = vec4(c, 1.0);
    o_Luma = vec4(sqrt(Luminance(c)));
}

// The depth of field's composite and the combined colour pass in one, when nothing else reads
// the focused image.
@pass UberFocus
@fragment
layout(location = 0) out vec4 o_Color;
layout(location = 1) out vec4 o_Luma;
void main() {
    vec3 c = Graded(Focused(v_Texcoord).rgb, v_Texcoord);
    o_Color = vec4(c, 1.0);
    o_Luma = vec4(sqrt(Luminance(c)));
}

@pass Fxaa
@fragment
uniform sampler2D _FxaaLuma;  // the image's brightness (see Uber)
uniform highp float _BlitEncode;  // 1: drawn straight onto the screen, sRGB-encoded here
out vec4 o_Color;
// Between texels the edge search needs the filtered value; the level is given, as the image
// has no mips and the software rasteriser then skips working one out.
float Luma(vec2 uv) { return textureLod(_FxaaLuma, uv, 0.0).r; }
// The neighbourhood lies on texel centres, where the filtered value is the texel's own.
float Luma(ivec2 p, ivec2 last) { return texelFetch(_FxaaLuma, clamp(p, ivec2(0), last), 0).r; }
vec3 At(vec2 uv) { return textureLod(_MainTex, uv, 0.0).rgb; }
// Where to read the image blended across the edge through the pixel at uv, found by searching
// along it from the brightness of the pixel and its four neighbours.
vec2 AlongEdge(vec2 uv, vec2 t, ivec2 p, ivec2 last, float m, float n, float s, float e, float w, float ne, float sw, float range,
               bool even) {
    float nw = Luma(p + ivec2(-1, 1), last), se = Luma(p + ivec2(1, -1), last);
    float edgeH = abs(nw + ne - 2.0 * n) + 2.0 * abs(w + e - 2.0 * m) + abs(sw + se - 2.0 * s);
    float edgeV = abs(nw + sw - 2.0 * w) + 2.0 * abs(n + s - 2.0 * m) + abs(ne + se - 2.0 * e);
    bool horizontal = edgeH >= edgeV;
    float l1 = horizontal ? s : w, l2 = horizontal ? n : e;
    float g1 = abs(l1 - m), g2 = abs(l2 - m);
    float stepLength = horizontal ? t.y : t.x;
    float localLuma;
    float gradient;
    if (g1 >= g2) {
        stepLength = -stepLength;
        localLuma = 0.5 * (l1 + m);
        gradient = 0.25 * g1;
    } else {
        localLuma = 0.5 * (l2 + m);
        gradient = 0.25 * g2;
    }
    vec2 edge = uv;
    if (horizontal) edge.y += stepLength * 0.5; else edge.x += stepLength * 0.5;
    vec2 along = horizontal ? vec2(t.x, 0.0) : vec2(0.0, t.y);
    // The search steps away from the edge both ways, one texel first. Its length comes from a
    // value the compiler cannot see, so that it stays a loop, which the software rasteriser
    // leaves once no pixel of a block searches on (a constant length is unrolled into steps
    // every pixel pays for). The rasteriser runs the first round for every pixel, so that round
    // takes the first step instead of a step before the loop.
    // The rasteriser also runs the search for the flat pixels of a block, whose result is not
    // taken: they start done, so as not to keep the block searching after its edges are found.
    vec2 p1 = edge, p2 = edge;
    float d1 = 0.0, d2 = 0.0;
    bool done1 = even, done2 = even;
    int steps = int(_PostParams5.w) + 1;
    for (int i = 0; i < steps && !(done1 && done2); ++i) {
        float stride = i < 2 ? 1.0 : (i < 3 ? 1.5 : (i < 7 ? 2.0 : (i < 8 ? 4.0 : 8.0)));
        if (!done1) {
            p1 -= along * stride;
            d1 = Luma(p1) - localLuma;
            done1 = abs(d1) >= gradient;
        }
        if (!done2) {
            p2 += along * stride;
            d2 = Luma(p2) - localLuma;
            done2 = abs(d2) >= gradient;
        }
    }
    float dist1 = horizontal ? uv.x - p1.x : uv.y - p1.y;
    float dist2 = horizontal ? p2.x - uv.x : p2.y - uv.y;
    bool nearer1 = dist1 < dist2;
    float dist = min(dist1, dist2);
    float span = dist1 + dist2;
    bool mLower = m - localLuma < 0.0;
    bool correct = ((nearer1 ? d1 : d2) < 0.0) != mLower;
    float offset = correct ? 0.5 - dist / span : 0.0;
    // Sub-pixel aliasing from the 3 x 3 average.
    float avg = (2.0 * (n + s + e + w) + nw + ne + sw + se) / 12.0;
    float sub = clamp(abs(avg - m) / range, 0.0, 1.0);
    sub = smoothstep(0.0, 1.0, sub);
    float subOffset = sub * sub * 0.75;
    offset = max(offset, subOffset);
    vec2 final = uv;
    if (horizontal) final.y += offset * stepLength; else final.x += offset * stepLength;
    return final;
}

void main() {
    ivec2 size = textureSize(_MainTex, 0);
    vec2 t = 1.0 / vec2(size);
    vec2 uv = v_Texcoord;
    ivec2 p = ivec2(uv * vec2(size)), last = size - 1;
    // The pixel and six of its neighbours in two reads of four texels each, taken at the texel
    // corners above right and below left of it (the edge texels repeat outside the image, as
    // in Luma's clamp): the software rasteriser pays for a read much as for one texel.
    vec4 upper = textureGather(_FxaaLuma, vec2(p + 1) * t);
    vec4 lower = textureGather(_FxaaLuma, vec2(p) * t);
    float m = upper.w;
    float n = upper.x, s = lower.z;
    float e = upper.z, w = lower.x;
    float ne = upper.y, sw = lower.w;
    float lo = min(m, min(min(n, s), min(e, w))), hi = max(m, max(max(n, s), max(e, w)));
    float range = hi - lo;
    bool even = range < max(0.0312, hi * 0.125);
    // One read of the image: a flat pixel's own texel (at its centre the filter gives the texel
    // as it is), or the blend across the edge.
    vec2 at = even ? (vec2(p) + 0.5) * t : AlongEdge(uv, t, p, last, m, n, s, e, w, ne, sw, range, even);
    vec3 c = At(at);
    if (_BlitEncode > 0.5) c = LinearToSRGB(clamp(c, 0.0, 1.0));
    o_Color = vec4(c, 1.0);
}
