#include "interface/LessonCameras.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/math/MathUtil.h"

namespace devezer::lesson {

namespace {

Vector3 Lerp(Vector3 a, Vector3 b, float k) { return Vector3::Lerp(a, b, k); }
Vector3 Slerp(Vector3 a, Vector3 b, float k) { return Vector3::Slerp(a, b, k); }
// The rise of x from a over d: S((x − a) / d).
float Rise(float x, float a, float d) { return S((x - a) / d); }

// The cup's lift from the chair, first and second view: the aim about the rig root as the
// reach, the lift and the pass shape it, and the eye on a turning boom.
struct TakingPath {
    float X, E;
    platform::Vector2 C1, C2, C3;
    Vector3 D0, D1;
    float K;
};
constexpr std::array<TakingPath, 2> takingPaths = {{
    {0.988f, -0.019f, {0.185f, 0.018f}, {0.071f, 0.122f}, {0.015f, -0.054f}, {0.211f, 0.402f, -0.666f},
     {0.608f, 0.422f, 0.083f}, 0.237f},
    {0.993f, 0.01f, {0.188f, 0.022f}, {0.075f, 0.131f}, {0.024f, -0.045f}, {0.153f, 0.676f, -0.36f},
     {0.282f, 0.729f, 0.154f}, 0.343f},
}};

// The basin's points over the sink where the emptying passes (the apartment's own places).
constexpr Vector3 overSink{-5.1f, 1.035f, -0.536f};
constexpr Vector3 underTapNear{-5.1f, 1.027f, -0.647f};
constexpr Vector3 rinsedHigh{-5.195f, 1.023f, -0.524f};
constexpr Vector3 rinsedLow{-5.206f, 1.019f, -0.497f};

// The doorpost, first and second view (the apartment's front door).
constexpr Vector3 doorWideAim{-8.819f, 1.048f, 0}, doorWideEye{-7.007f, 1.145f, 1.511f};
constexpr Vector3 shoulderAim{-8.703f, 1.317f, -0.332f}, shoulderEye{-8.187f, 1.77f, 0.59f};

// The bedside views: eye and aim about the bowl point, the horizontal angle and the least
// vertical field; the wide view first, then the close-ups of the chair, basin, natlah and bed.
struct BedsideView {
    Vector3 eye, aim;
    float horizontal, least;
};
constexpr BedsideView bedsideWide{{-0.579f, 0.965f, 1.072f}, {-0.185f, 0.137f, -0.043f}, 58, 50};
constexpr std::array<BedsideView, 4> bedsideClose = {{
    {{-0.598f, 0.611f, 0.785f}, {0.01f, 0.086f, -0.106f}, 52, 50},
    {{-0.321f, 0.519f, 0.346f}, {0, 0.084f, 0.019f}, 47, 44},
    {{-0.337f, 0.5555f, 0.197f}, {0.01f, 0.076f, 0.012f}, 41, 37},
    {{-0.094f, 1.237f, 1.617f}, {-0.664f, 0.186f, -0.273f}, 58, 44},
}};

}  // namespace

Shot Bedside(bool close, int item, Vector3 B, float& horizontal) {
    const BedsideView& v = close ? bedsideClose[static_cast<std::size_t>(std::clamp(item, 0, 3))] : bedsideWide;
    horizontal = v.horizontal;
    return {B + v.eye, B + v.aim, v.least};
}

Vector3 Orbit(Vector3 eye, Vector3 aim, float yaw, float pitch) {
    Vector3 arm = eye - aim;
    Vector3 across = Vector3::Cross(arm, Vector3::Up());
    across = across.Magnitude() > 1e-5f ? across.Normalized() : Vector3{};
    if (across != Vector3{}) arm = Quaternion::AngleAxis(pitch, across) * arm;
    arm = Quaternion::AngleAxis(yaw, Vector3::Up()) * arm;
    return aim + arm;
}

View ViewOf(bool high, bool hands) { return high ? View::Second : hands ? View::Third : View::First; }

float S(float x) {
    const float u = platform::Clamp01(x);
    return u * u * (3 - 2 * u);
}

Shot Taking(float t, View view, Vector3 R) {
    const TakingPath& k = takingPaths[view == View::Second ? 1 : 0];
    const float e = 1 - Rise(t, 0.439f, 0.179f), f = 1 - Rise(t, 0.007f, 0.385f), c = Rise(t, 0.615f, 0.283f);
    const float u = Rise(t, 0.606f, 0.376f), w = Rise(t, 0.478f, 0.136f);
    Shot s;
    s.aim.x = R.x + k.X + k.E * e - 0.407f * f;
    s.aim.y = R.y + c * k.C1.x + k.C2.x + f * 0.128f + e * k.C3.x;
    s.aim.z = R.z + c * k.C1.y + k.C2.y + f * 0.11f + e * k.C3.y;
    s.eye = s.aim + (1 + 0.303f * f) * (1 + k.K * e) * Slerp(k.D0, k.D1, u);
    s.least = 52 - 6.5f * w;
    return s;
}

Shot Basin(float t, View view, Vector3 leaving, Vector3 spout) {
    const Vector3 P = leaving - 0.055f * Vector3::Up(), Q = spout - 0.069f * Vector3::Up();
    const float a = Rise(t, 0.085f, 0.249f), b = Rise(t, 0.585f, 0.172f);
    Shot s;
    switch (view) {
        case View::Third:
            if (t < 0.795f) {
                const float u = Rise(t, 0.518f, 0.15f);
                s.aim = Lerp(Lerp(P + Vector3{0.181f, 0.037f, 0}, Q, a), underTapNear, u);
                s.eye = s.aim + Slerp({0.317f, 0.148f, -0.058f},
                                      Slerp({0.359f, 0.049f, -0.111f}, {0.379f, 0.175f, 0.115f}, u), a);
                s.least = 41 - 3 * a + 13 * u;
            } else {
                s.aim = P + Vector3{-0.163f, -0.059f, -0.014f};
                s.eye = s.aim + Vector3{-0.417f, 0.132f, 0.284f};
                s.least = 48;
            }
            break;
        case View::Second:
            if (t >= 0.787f) {
                s.aim = P + Vector3{0, -0.033f, 0.013f};
                s.eye = s.aim + Vector3{-0.328f, 0.74f, 0.338f};
                s.least = 54;
            } else {
                s.aim = Lerp(Lerp(P, overSink, std::min(1.0f, 0.417f * a * (1 - b))), rinsedHigh, b);
                s.eye = s.aim + Slerp({0.202f, 0.77f, -0.164f}, {0.413f, 0.82f, 0.076f}, b);
                s.least = 52;
            }
            break;
        case View::First:
            if (t < 0.782f) {
                const float u = Rise(t, 0.56f, 0.168f);
                s.aim = Lerp(Lerp(P, overSink, std::min(1.0f, 0.54f * a)), rinsedLow, u);
                s.eye = s.aim + Slerp({0.721f, 0.424f, -0.043f},
                                      Slerp({0.649f, 0.312f, -0.14f}, {0.758f, 0.424f, -0.021f}, b), a);
                s.least = 51.5f;
            } else {
                s.aim = {P.x + 0.012f, P.y - 0.034f * Rise(t, 0.611f, 0.247f), P.z + 0.024f};
                s.eye = s.aim + Vector3{-0.552f, 0.37f, 0.567f};
                s.least = 48;
            }
            break;
    }
    return s;
}

Shot Threshold(float t, View view, Vector3 caseMark) {
    const float k = Rise(t, 0.121f, 0.336f) * (1 - Rise(t, 0.681f, 0.298f));  // the touch's envelope
    Shot s;
    switch (view) {
        case View::Third:
            s.aim = caseMark + Vector3{0.005f, -0.008f - 0.004f * k, 0.001f};
            s.eye = s.aim + Vector3{0.101f, 0.017f, 0.371f};
            s.least = 39;
            break;
        case View::Second:
            s.aim = shoulderAim + Vector3{0, 0.117f * k, -0.052f * k};
            s.eye = shoulderEye;
            s.least = 45.5f - 3 * k;
            break;
        case View::First:
            s.aim = doorWideAim;
            s.eye = doorWideEye;
            s.least = 66;
            break;
    }
    return s;
}

Shot Shoe(float t, View view, int side, bool tying, int step) {
    const float g = side < 0 ? -1.0f : 1.0f;
    const float c = tying ? Rise(t, 0.012f, 0.177f) * (1 - Rise(t, 0.827f, 0.158f)) : 1 - Rise(t, 0.679f, 0.298f);
    const float r = Rise(t, 0.198f, 0.12f) * (1 - Rise(t, 0.618f, 0.191f));
    const float z0 = 0.048f + c * (tying ? 0.219f : 0.295f), x0 = 0.103f * g, m = Rise(t, 0.181f, 0.529f);
    const float arc = std::sin(platform::Pi * c);
    Shot s;
    if (view == View::First) {
        const float o = tying ? 0.156f + 0.124f * c : step == 0 ? 0.312f : 0.174f + 0.138f * c;
        s.aim = {0.029f * g, 0.076f + 0.017f * r, o};
        s.eye = {0.03f * g, 0.631f + 0.018f * r, 0.648f + 0.062f * c};
        s.least = 49;
    } else if (tying && view == View::Second) {
        s.aim = {x0 + 0.012f * g, 0.134f, z0 + 0.054f};
        s.eye = {s.aim.x + 0.04f * g * (m - 0.513f), 0.447f, z0 + 0.291f};
        s.least = 46 - 9 * Rise(t, 0.109f, 0.161f) * (1 - Rise(t, 0.81f, 0.168f));
    } else if (tying) {
        s.aim = {x0 + 0.009f * g, 0.134f, z0 + 0.065f};
        s.eye = {s.aim.x + 0.303f * g, 0.411f, z0 + 0.276f};
        s.least = 47 + r;
    } else if (view == View::Second) {
        const float U = Rise(t, 0.077f, 0.273f) * (1 - Rise(t, 0.62f, 0.307f));
        s.aim = {(0.111f + 0.009f * U) * g, 0.076f + 0.057f * arc + 0.016f * (1 - U) - 0.011f * U,
                 0.273f * c - 0.045f};
        s.eye = s.aim + Vector3{(0.261f - 0.171f * Rise(t, 0.013f, 0.251f) - 0.036f * m) * g, 0.137f - 0.016f * U,
                                0.062f * U - 0.354f};
        s.least = 50 - 6 * U;
    } else {
        s.aim = {x0, 0.102f + 0.046f * arc, z0 - 0.003f};
        s.eye = s.aim + Vector3{0.541f * g, 0.053f + 0.035f * m, 0.136f + 0.021f * r};
        s.least = 45 + r;
    }
    return s;
}

SinkShape MouthRinse(float t, Vector3 H2, Vector3 N) {
    const float V = Rise(t, 0.714f, 0.181f);
    SinkShape s;
    s.aim = Lerp(H2, N + Vector3{0, -0.063f, -0.127f}, Rise(t, 0.257f, 0.128f)) - 0.149f * V * Vector3::Up();
    s.v = 1 + 0.37f * V;
    s.w = 1 - Rise(t, 0.239f, 0.121f);
    s.h = Rise(t, 0.242f, 0.144f);
    s.m = 0.227f;
    return s;
}

namespace {
// The towel's path as the camera follows it at towel progress D (the nearer of its two ends):
// from beside the rail to the carrying hand, then between both hands.
Vector3 TowelPath(float D, Vector3 H1, Vector3 Hm, Vector3 rail) {
    const Vector3 R0 = rail + Vector3{0.049f, -0.035f, 0.034f};
    return Lerp(Lerp(R0, H1, Rise(D, 0.172f, 0.097f)), Hm, Rise(D, 0.262f, 0.111f));
}
}  // namespace

SinkShape FaceWash(float t, Vector3 H1, Vector3 Hm, Vector3 rail) {
    const float T = 10.2f * t, C = (T - 3.96f) / 6.24f, D = std::min(C, 1 - C), F = Rise(T, 2.89872f, 1.20728f);
    const float washing = T / 3.96f;
    const Vector3 J = Lerp(Hm, {-5.1f, 1.143f, -0.452f}, Rise(washing, 0.704f, 0.156f));
    SinkShape s;
    s.aim = Lerp(J, TowelPath(D, H1, Hm, rail), F);
    s.w = 1 - Rise(washing, 0.287f, 0.215f);
    s.g = (1 - Rise(D, 0.216f, 0.16f)) * F;
    s.h = Rise(washing, 0.313f, 0.203f) * (1 - Rise(washing, 0.72f, 0.228f)) +
          Rise(C, 0.285f, 0.15f) * (1 - Rise(C, 0.566f, 0.175f));
    s.m = 0.292f;
    return s;
}

SinkShape Drying(float t, Vector3 H1, Vector3 Hm, Vector3 N, Vector3 rail) {
    const float T = 7.188f * t, lift = platform::Window(6.35f, 7.188f, T), C = T / 6.24f, D = std::min(C, 1 - C);
    const float A = Rise(T, 5.689f, 0.822f), n = 1 - Rise(C, 0.056f, 0.071f);
    SinkShape s;
    s.aim = Lerp(TowelPath(D, H1, Hm, rail), Hm + 0.34f * (N - Hm), A);
    s.aim = Lerp(s.aim, Lerp(Hm, H1, S(C / 0.044f)), n);
    s.v = 1 + 0.55f * lift + 0.23f * n;
    s.u = lift;
    s.g = Rise(C, 0.007f, 0.075f) * (1 - Rise(D, 0.216f, 0.16f)) * (1 - A);
    s.h = lift;
    s.m = 0.292f;
    s.close = 1 - S(C / 0.07f);
    return s;
}

SinkShape ThreeRubs(float t, Vector3 Hm) {
    const float b = std::min(t, 1 - t);
    SinkShape s;
    s.aim = Hm - 0.013f * Vector3::Up();
    s.v = 1.266f - 0.366f * S(b / 0.238f);
    s.m = 0.292f;
    s.close = 1 - S((b - 0.003f) / 0.264f);
    return s;
}

Shot Washstand(const SinkShape& k, View view, Vector3 N) {
    const float a = platform::Clamp01(k.g);
    auto mix = [](float x, float y, float f) { return x + (y - x) * f; };
    Shot s;
    s.aim = k.aim;
    switch (view) {
        case View::Third: {
            const float B = k.close;
            const float cx = mix(0.457f * k.v - 0.163f * k.u, 0.371f * k.v, B) - 0.019f * k.w;
            const float cy = mix(0.137f * k.v, 0.368f * k.v, B) + 0.133f * k.w;
            const float Z = 0.139f * k.w + mix(-0.232f * k.v - 0.221f * k.u, -0.337f * k.v, B);
            s.eye = {s.aim.x + mix(cx, 0.412f, a), s.aim.y + mix(cy, 0.039f, a),
                     std::max(s.aim.z + mix(Z, 0.19f, a), -0.866f)};
            s.least = 39;
            break;
        }
        case View::Second: {
            const float B = platform::Clamp01(k.h);
            s.eye = {s.aim.x + mix(k.v * (0.221f + 0.236f * B), 0.348f, a),
                     s.aim.y + mix(k.v * (0.603f - 0.195f * B), 0.53f, a),
                     std::max(s.aim.z + mix(-k.v * (0.117f + 0.214f * B), 0.206f, a), -0.674f)};
            s.least = 46.1f;
            break;
        }
        case View::First: {
            const float B = platform::Clamp01((k.m + 0.28f * k.u) * (1 - 0.878f * k.g));
            s.aim = Lerp(s.aim, N, B);
            s.eye = {s.aim.x + mix(0.806f - 0.224f * k.u - 0.078f * k.w, 0.612f, a),
                     s.aim.y + mix(0.167f + 0.119f * k.w, 0.137f, a),
                     std::max(s.aim.z + mix(-0.348f - 0.174f * k.u + 0.205f * k.w, 0.319f, a), -0.787f)};
            s.least = 48;
            break;
        }
    }
    return s;
}

Framed Frame(const Shot& shot, float horizontal, float wide, float tall, const SheetFrame& sheet) {
    const float share = 0.273f * wide;
    const float edge = share < 289 ? sheet.narrowEdge : std::min(share, 377.0f) + sheet.reach;
    const float aspect = std::max(wide - edge - sheet.spare, 1.0f) / std::max(tall, 1.0f);
    const float across = 2 * std::atan(std::tan(0.5f * horizontal * platform::Deg2Rad) / aspect) * platform::Rad2Deg;
    Framed f;
    f.field = std::max(across, shot.least);
    const float k = std::tan(0.5f * f.field * platform::Deg2Rad);
    const Vector3 offset{k * 2 * sheet.right * edge / tall, k * 2 * sheet.lift / tall, 1};
    f.rotation = Quaternion::LookRotation(shot.aim - shot.eye, Vector3::Up()) *
                 Quaternion::Inverse(Quaternion::LookRotation(offset, Vector3::Up()));
    return f;
}

}  // namespace devezer::lesson
