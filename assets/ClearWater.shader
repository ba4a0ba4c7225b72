// Clear water: the washing streams, drops, ripple rings, films and palm water, and the still water
// of the cup and the basin. Refracts the opaque image behind it, tints it by the water's thickness,
// and adds the room's reflection and the lights' highlights by Fresnel, so that the water reads
// against white china as well as against the glaze.
//
// Texture set 3 tells what is shaded: (kind, size) for moving water, kind 1 stream tube or sheet,
// 2 drop, 3 flat ripple ring, 4..6 film (the part above 4 grows toward its edges), 6 palm water,
// size the depth, radius or thickness in metres; for a vessel's surface the marks (x = 0.45 q - 1
// with q rising toward a pouring lip, y nearness to the wall, z height over the floor, w 1 for the
// basin or minus the tilt sine for the cup), with the cup's lining axis in texture set 2. The
// ripples of "_HeightField" (millimetres) lie over the water through "_WaterGrid" (centre x, z,
// 1 / field size, cell size). Without a height field (no compute shaders), rings are drawn from
// the landings themselves: "_Disturb" and "_Secondary" = (world x, z, seconds since the water
// first landed there, energy 0..1).
@shader Clear Water
@queue Transparent
@property _Tint Color 0.80 0.93 0.95 1
@property _WaterGlaze Texture2D white
@property _RuzuvodSeat Cube black
@property _HeightField Texture2D black
@property _WaterGrid Vector 0 0 0 0
@property _Disturb Vector 0 0 -1 0
@property _Secondary Vector 0 0 -1 0
@property _CameraOpaqueTexture Texture2D grey
@property _CameraDepthTexture Texture2D white
@property _JetExit Texture2D black
@property _WaterExitStrength Float 0
@include Engine/Lighting
@common
uniform highp vec4 _Tint;
uniform highp vec4 _WaterGrid;
uniform highp vec4 _Disturb;
uniform highp vec4 _Secondary;
uniform highp float _WaterExitStrength;

@pass Forward
@tags LightMode=Forward
@cull Off
@zwrite Off
@blend SrcAlpha OneMinusSrcAlpha
@vertex
out vec3 v_Position;
out vec3 v_Normal;
out vec4 v_Kind;
out vec3 v_Lining;
out float v_Eye;
void main() {
    v_Position = ObjectToWorldPosition(a_Position);
    v_Normal = ObjectToWorldNormal(a_Normal);
    v_Kind = a_Texcoord3;
    v_Lining = ObjectToWorldDirection(a_Texcoord2.xyz + vec3(0.0, 0.0, 1e-6));
    v_Eye = (_WorldToView * vec4(v_Position, 1.0)).z;
    gl_Position = WorldToClipPosition(v_Position);
}
@fragment
uniform sampler2D _WaterGlaze;
uniform highp samplerCube _RuzuvodSeat;
uniform highp sampler2D _HeightField;
uniform highp sampler2D _CameraOpaqueTexture;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _JetExit;
in vec3 v_Position;
in vec3 v_Normal;
in vec4 v_Kind;
in vec3 v_Lining;
in float v_Eye;
out vec4 o_Color;

// The ripples at a world point, from the height field and its neighbours: xy the slope (mm over
// m), z the field's curvature in millimetres (positive where the surface is hollow and focuses
// light onto the floor below).
vec3 Ripples(vec3 p) {
    if (_WaterGrid.z <= 0.0) return vec3(0.0);
    vec2 uv = (p.xz - _WaterGrid.xy) * _WaterGrid.z + 0.5;
    float t = 1.0 / 96.0;
    float here = texture(_HeightField, uv).r;
    float e = texture(_HeightField, uv + vec2(t, 0.0)).r, w = texture(_HeightField, uv - vec2(t, 0.0)).r;
    float n = texture(_HeightField, uv + vec2(0.0, t)).r, s = texture(_HeightField, uv - vec2(0.0, t)).r;
    return vec3((e - w) / (2000.0 * max(_WaterGrid.w, 1e-5)), (n - s) / (2000.0 * max(_WaterGrid.w, 1e-5)),
                e + w + n + s - 4.0 * here);
}

// The slope of the rings spreading from one landing: they travel outward at 0.35 m/s from when
// the water first landed, die away within a few centimetres, and pulse with the falling water.
vec2 LandingSlope(vec4 d, vec3 p) {
    if (d.z <= 0.0 || d.w <= 0.0) return vec2(0.0);
    vec2 o = p.xz - d.xy;
    float r = length(o) + 1e-4;
    float reached = smoothstep(0.35 * d.z, 0.35 * d.z - 0.02, r);
    float slope = 0.08 * d.w * reached * exp(-r / 0.05) * cos(r * 380.0 - d.z * 96.0);
    return o / r * slope;
}

void main() {
    vec3 v = normalize(_CameraPosition.xyz - v_Position);
    vec3 n = normalize(v_Normal);
    if (dot(n, v) < 0.0) n = -n;
    float kind = v_Kind.x, size = v_Kind.y;
    bool still = kind < 0.0;
    float thickness = 0.0, edge = 0.0, alpha = 1.0, focus = 1.0;
    if (still) {
        // A vessel's water: the ripples tilt the surface; it thins out where it meets the glaze.
        vec3 rings = Ripples(v_Position);
        if (_WaterGrid.z <= 0.0) rings.xy = LandingSlope(_Disturb, v_Position) + LandingSlope(_Secondary, v_Position);
        n = normalize(n - vec3(rings.x, 0.0, rings.y) * 2.5);
        focus = clamp(1.0 + 0.7 * rings.z, 0.6, 1.6);
        thickness = clamp(v_Kind.z, 0.0, 0.06);
        float below = LinearEyeDepth(texture(_CameraDepthTexture, gl_FragCoord.xy * _ScreenSize.zw).r) - v_Eye;
        alpha = clamp(below / 0.004, 0.0, 1.0);
        edge = clamp(v_Kind.y, 0.0, 1.0) * 0.5;
    } else if (kind < 2.5) {
        thickness = 2.0 * size;  // tube or drop: across its body
    } else if (kind < 3.5) {
        thickness = size;
        edge = 0.6;
    } else {
        thickness = max(size, 0.0004);
        edge = clamp(kind - 4.0, 0.0, 1.0);
    }
    // The jet's far surface, when the stream-exit pass drew it: the stream's true depth here,
    // deeper than its width where the jet is seen along its fall (never shallower: across a
    // tube the width is the depth its middle shows).
    vec2 screen = gl_FragCoord.xy * _ScreenSize.zw;
    if (_WaterExitStrength > 0.0 && !still) {
        vec4 back = texture(_JetExit, screen);
        if (back.w > 0.0) thickness = mix(thickness, max(back.w - v_Eye, thickness), _WaterExitStrength);
    }

    // What lies behind, bent by the surface and tinted by the water's depth. The bend is a shift
    // in the world, at the water: at most about the water's own width (a thin stream shows what
    // lies just behind it, from near or far alike), and no more than how far behind the water
    // that lies, so where the water runs on a hand the hand is seen where it is, not the basin
    // beside it. A bent look that lands on something nearer than the water (a finger the stream
    // runs past) is not what lies behind it: then the straight one is taken.
    vec3 nView = mat3(_WorldToView) * n;
    float gap = max(LinearEyeDepth(texture(_CameraDepthTexture, screen).r) - v_Eye, 0.0);
    float shift = 0.5 * min(gap, max(thickness, 0.002)) * (still ? 0.5 : 1.0);
    vec2 perMetre = 0.5 * vec2(abs(_ViewToClip[0][0]), abs(_ViewToClip[1][1])) / max(v_Eye, 0.01);
    vec2 bend = clamp(nView.xy * shift * perMetre, vec2(-0.045), vec2(0.045));
    vec2 bent = clamp(screen - bend, 0.001, 0.999);
    if (LinearEyeDepth(texture(_CameraDepthTexture, bent).r) < v_Eye) bent = screen;
    vec3 behind = texture(_CameraOpaqueTexture, bent).rgb;
    vec3 tint = mix(vec3(1.0), _Tint.rgb, clamp(thickness * 18.0, 0.0, 1.0));
    vec3 glaze = still ? mix(vec3(1.0), texture(_WaterGlaze, vec2(0.5, clamp(v_Kind.z * 12.0, 0.0, 1.0))).rgb, 0.12) : vec3(1.0);
    // Edges of films and sheets gather a little light and read darker against white china.
    vec3 transmitted = behind * tint * glaze * (1.0 - 0.28 * edge);
    // Standing water darkens and deepens the glaze under it, and its rings throw light and shade
    // onto the floor.
    if (still) transmitted *= (1.0 - 0.25 * clamp(thickness * 200.0, 0.0, 1.0)) * focus;

    float nv = clamp(dot(n, v), 0.0, 1.0);
    float fresnel = 0.02 + 0.98 * pow(1.0 - nv, 5.0);
    SurfaceData s = DefaultSurface();
    s.albedo = vec3(0.0);
    s.smoothness = still ? 0.95 : 0.88;
    s.normal = n;
    vec3 reflected = LightSurface(s, v_Position, v);
    // The cup's water also shows the seat's reflection, and a glint that runs with its lining.
    if (still && v_Kind.w <= 0.0) {
        reflected += textureLod(_RuzuvodSeat, reflect(-v, n), 0.0).rgb * fresnel;
        reflected *= 1.0 + 0.15 * sin(dot(v_Position, normalize(v_Lining)) * 900.0 + _Time.x * 3.0) * (1.0 - nv);
    }
    // Across a tube or a drop the light behind is bent away toward its sides, which read darker:
    // the outline that makes a clear stream visible against a plain wall.
    float grazing = (still || kind > 3.5) ? 0.0 : (1.0 - nv) * (1.0 - nv);
    transmitted *= 1.0 - 0.6 * grazing;
    // The bright room above glints along the top of moving water.
    vec3 overhead = normalize(v + vec3(0.0, 1.0, 0.0));
    float glint = still ? 0.0 : pow(clamp(dot(n, overhead), 0.0, 1.0), 40.0) * 0.6;
    vec3 color = transmitted * (1.0 - fresnel) + reflected + SampleAmbient(n) * (0.06 * edge + glint);
    o_Color = vec4(color, alpha);
}

@pass JetExit
@tags LightMode=JetExit
@cull Front
@zwrite On
@vertex
out vec3 v_Normal;
out float v_Eye;
void main() {
    vec3 p = ObjectToWorldPosition(a_Position);
    v_Normal = ObjectToWorldNormal(a_Normal);
    v_Eye = (_WorldToView * vec4(p, 1.0)).z;
    gl_Position = WorldToClipPosition(p);
}
@fragment
in vec3 v_Normal;
in float v_Eye;
out vec4 o_Color;
void main() {
    // The far surface's normal and its distance along the view.
    o_Color = vec4(normalize(v_Normal), v_Eye);
}

@pass StudySurface
@tags LightMode=StudySurface
@cull Off
@zwrite On
@colormask 0
@vertex
void main() {
    gl_Position = WorldToClipPosition(ObjectToWorldPosition(a_Position));
}
@fragment
void main() {}
