// The fitting job of one panel: the body rows as elliptical rings around a centre line bent
// through a circular arc at the elbow or knee, with the fold table and the bend's compression;
// the cap rows (the sleeve head from the armhole ring, the trouser seat from the waist); a
// sleeve's smoothing and belt clearance; a trouser leg's outline; the normals and the motion.
// It reads and writes only its record's arrays, so panels are fitted in parallel.
#include <algorithm>
#include <cmath>

#include "clothing/Tailoring.h"

namespace devezer {

using platform::Quaternion;
using platform::Vector2;
using platform::Vector3;
using platform::Vector4;
using Fit = Tailoring::Panel::FitPanel;

namespace {

// One smoothing step of q between its neighbours: only a sharp kink is straightened.
inline Vector3 Straighten(Vector3 p, Vector3 q, Vector3 r, float amount) {
    const Vector3 d = r - q * 2 + p;
    const float D = (q - p).SqrMagnitude() + (r - q).SqrMagnitude() + 1e-9f;
    const float dd = d.SqrMagnitude();
    if (dd < 0.096f * D) return q;
    const float k = amount * 0.5f * std::min((dd / D - 0.096f) * 1.32f, 1.0f);
    return q + d * k;
}

Vector3 Normalised(Vector3 v) {
    const float m = v.Magnitude();
    return m > 1e-5f ? v / m : Vector3{};
}

}  // namespace

void Fit::Execute() const {
    BodyRows();
    if (sleeve) {
        for (int i = 0; i < cap; ++i) Shoulder(i);
        if (angle > 2.03f) ElbowClamp();
        TakeUp();
        if (tucked) EaseOverBelt();
    } else {
        for (int j = 0; j < width; ++j) Seat(j);
        LegSurface::Fit(vertices, sign, planes, envelope);
    }
    Finish();
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Vector3 d = hasHistory ? vertices[i] - previous[i] : Vector3{};
        displacements[i] = {d.x, d.y, d.z, -1};
    }
}

// --- The body rows ---------------------------------------------------------------------------

void Fit::BodyRows() const {
    const float K1 = sleeve ? 0.084f : 0.091f, K2 = sleeve ? 0.112f : 0.138f;
    const float t = std::tan(angle / 2);
    const float G = std::clamp((angle - 0.09f) / 1.92f, 0.0f, 1.0f);
    const float F = std::min(K1 * t, K2);
    const float R = F / std::max(t, 1e-5f);
    const Vector3 c = Vector3::Cross(h, a);
    const float s_ = static_cast<float>(sign);
    const Vector3 forward = Vector3::Cross(outward, up);
    for (int r = cap; r < rows; ++r) {
        const float L = lengths[r];
        const float s = L - upper;
        const float k = F > 1e-5f ? std::clamp(s / (2 * F) + 0.5f, 0.0f, 1.0f) : 0.0f;
        const float theta = k * angle;
        Vector3 centre;
        if (s < -F) centre = elbow + a * s;
        else if (s > F) centre = elbow + b * s;
        else centre = elbow + a * (R * std::sin(theta) - F) + c * (R * (1 - std::cos(theta)));
        const Quaternion Q = h.SqrMagnitude() > 0 ? Quaternion::AngleAxis(theta * 57.2957795f, h) : Quaternion::Identity();
        const Vector3 U = Q * u, V = Q * v, C = Q * c;
        const float bellE = Bell(s / (F + 0.028f));
        float rx, ry;
        if (sleeve) {
            const float inset = (0.0103f + 0.0021f * Ease(0.018f, -0.309f, Vector3::Dot(a, up))) * (1 - Ease(0.151f, 0.345f, L));
            const Vector3 A = Q * a;
            const float x = Vector3::Dot(tiltCloth, A);
            centre += -outward * inset + (tiltCloth - A * (0.67f * x)) * Bell((s + 0.012f) / 0.157f);
            ry = 0.0537f + 0.0094f * (1 - Ease(0.06f, 0.25f, L)) + 0.0021f * Bell((s + 0.004f) / 0.049f) +
                 0.001f * Ease(0.004f, 0.05f, s) - 0.0124f * Ease(0.062f, 0.18f, s) + 0.0019f * Bell((s - 0.139f) / 0.021f) +
                 Ease(0.087f, 0.191f, L) * (1 - Ease(0.111f, 0.169f, s)) * (0.0026f + 0.0024f * Bell((s - 0.069f) / 0.087f));
            rx = ry + 0.0101f * (1 - Ease(0.07f, 0.208f, L)) + 0.0046f * Bell((s - 0.038f) / 0.103f);
        } else {
            const float d = Ease(0.97f, 1.92f, angle), e = Ease(0.138f, 0.362f, s);
            centre -= b * (0.084f * d * e);
            ry = (0.098f - 0.023f * Ease(0.086f, 0.378f, L) - 0.007f * Ease(0.11f, 0.3f, s) +
                  0.0035f * Bell((s - 0.352f) / 0.033f) - 0.003f * Ease(0.364f, 0.374f, s)) *
                     (0.62f + 0.38f * Ease(-0.03f, 0.074f, L)) +
                 0.0029f * d * e * std::sin(172 * s) - 0.018f * Ease(0.368f, 0.374f, s);
            rx = ry + 0.016f * (1 - Ease(0.08f, 0.29f, L)) + 0.006f * Ease(0.13f, 0.26f, L);
        }
        const float limit = t > 0 ? 0.914f * (R + std::max(0.0f, std::fabs(s) - F) / t) : 0.0f;
        for (int j = 0; j < width; ++j) {
            const float pc = polar[j].x, ps = polar[j].y;
            const std::size_t i = static_cast<std::size_t>(r) * width + j;
            const Vector3 n = U * pc + V * ps;
            const float S = Vector3::Dot(C, n);
            float f;
            if (sleeve) {
                f = 0.157f + 0.843f * Ease(-0.62f, 0.79f, S);
            } else {
                const float S2 = 0.91f * S + 0.16f;
                f = S2 < 0 ? 0.19f : 0.19f + 0.81f * std::min(S2, 1.0f);
            }
            float w = gathers[i].x + f * G * gathers[i].y;
            if (sleeve)
                w *= 1 - 0.327f * G * bellE * Ease(0.18f, 0.95f, S) - 0.631f * G * bellE * Ease(-0.13f, -0.853f, S);
            Vector3 o = U * (ry * pc) + V * (rx * ps) + n * w;
            if (angle > 0.15f) {
                const float dd = Vector3::Dot(C, o);
                if (dd <= 0) {
                    o += C * (dd * 0.218f * G * bellE);
                } else if (sleeve) {
                    const float z = limit - dd;
                    const float pz = z > 0.014f ? 0.0f : z < -0.014f ? -z : (0.014f - z) * (0.014f - z) / 0.056f;
                    o -= C * pz;
                } else if (dd > limit) {
                    o -= C * (dd - limit);
                }
            }
            Vector3 p = centre + o;
            if (sleeve && L < 0.436f) {
                if (L < 0.268f) p = Underarm(p, root, outward, a, 1 - Ease(0.156f, 0.268f, L));
                p = EaseAgainstBody(p, root, outward, forward, up, 1 - Ease(0.413f, 0.436f, L), 1);
            }
            if (!sleeve && L < 0.51f) {
                const float g = 0.016f - s_ * p.x;
                if (g > 0) {
                    const float kk = std::clamp(1 - Ease(0.318f, 0.51f, L), 0.0f, 1.0f);
                    p.x += ((0.0149f / (g / 0.0149f + 1) + 0.0011f) * s_ - p.x) * kk;
                }
            }
            vertices[i] = p;
        }
    }
}

Vector3 Fit::Underarm(Vector3 p, Vector3 pivot, Vector3 o, Vector3 axis, float weight) {
    const float e = Vector3::Dot(o, axis);
    const float m1 = Ease(0.239f, -0.03f, e);
    const float m2 = 0.013f * Ease(0.221f, -0.13f, e);
    const float f = (0.018f * m1 - 0.019f) - Vector3::Dot(p - pivot, o) - m2;
    const float clamped = f < -0.034f ? 0.0f : f > 0.034f ? f : (f + 0.034f) * (f + 0.034f) / 0.136f;
    return p + o * ((m2 + 0.87f * clamped) * weight);
}

Vector3 Fit::EaseAgainstBody(Vector3 p, Vector3 pivot, Vector3 o, Vector3 fw, Vector3 upAxis, float weight,
                             float layer) const {
    const float s = static_cast<float>(sign);
    float hgt = Vector3::Dot(p - pivot, upAxis) + 0.407f;
    float fwd = Vector3::Dot(p - pivot, fw);
    float lat = Vector3::Dot(p - pivot, o) + 0.212f;
    if (hgt < 0.286f && tucked) {
        const float k = std::clamp(1 - Ease(0.057f, 0.286f, (p.z + hgt) / 2), 0.0f, 1.0f);
        hgt += (p.z - hgt) * k;
        fwd += (-fwd - p.y * s) * k;
        lat += (p.x * s - lat) * k;
    }
    if (weight <= 0 || hgt > 0.402f || lat > 0.247f) return p;
    fwd = std::fabs(fwd);
    if (fwd > 0.16f || lat < 0.05f) return p;
    const float ex = std::pow(fwd / (0.142f + 0.008f * Ease(0.17f, 0.34f, hgt)), 2.22f);
    const float half = (0.1943f + 0.0123f * Ease(0.187f, 0.323f, hgt) + 0.0052f * layer * Ease(0.18f, 0.266f, hgt)) *
                       std::pow(std::max(0.0f, 1 - ex), 0.446f);
    const float r = half - lat;
    const float clamped = r < -0.008f ? 0.0f : r > 0.008f ? r : (r + 0.008f) * (r + 0.008f) * 31.25f;
    return p + o * (clamped * weight * (1 - Ease(0.312f, 0.393f, hgt)));
}

// --- The cap rows ------------------------------------------------------------------------------

void Fit::Shoulder(int i) const {
    const float raise = Vector3::Dot(up, a);
    const float eR = Ease(-0.96f, -0.22f, raise);
    const float lambda = static_cast<float>(i) / cap, mu = 1 - lambda;
    const Vector3 fw = Vector3::Cross(outward, up);
    const float G = Vector3::Dot(a, fw);
    const float H = 4 * lambda * mu;
    const float B0 = mu * mu * mu, B1 = 3 * lambda * mu * mu, B2 = 3 * lambda * lambda * mu, B3 = lambda * lambda * lambda;
    const float s = static_cast<float>(sign);
    const std::size_t body = static_cast<std::size_t>(cap) * width;
    for (int j = 0; j < width; ++j) {
        const float K = polar[j].x, O = polar[j].y;
        const Vector3 Z = root + shoulder * (inset[j] - seamOffset);
        const Vector3 M = vertices[body + j];
        const float e2 = Ease(-0.22f, 0.84f, K), e3 = Ease(-0.18f, -0.86f, K);
        const float e4 = std::max(Ease(-0.073f - 0.283f * e2, 0.613f + 0.193f * e2, raise * K + G * O), Ease(-0.36f, -0.87f, K));
        const float Y = std::clamp(e4, 0.0f, 1.0f);
        const float q = Ease(0.357f, 0.813f, std::fabs(G));
        const float bell = Bell((K + 0.41f) / 0.733f);
        Vector3 P1 = Z + outward * (0.039f + 0.0262f * e2 - 0.035f * e3) + up * (0.009f * eR - 0.013f * e3 - 0.01f) +
                     fw * (0.009f * O);
        const Vector3 D = M - Z;
        const float ad = 0.008f + 0.312f * std::max(0.0f, Vector3::Dot(outward, Z - M));
        const Vector3 ae = fw * (0.035f * O) + outward * ad;
        P1 += (Z + D * 0.226f + ae - P1) * Y;
        Vector3 k = M + up * (0.005f * eR) + outward * (0.016f * eR * e2) - a * (0.081f + 0.012f * e2 - 0.072f * e3);
        const float al = std::clamp(0.885f * e2 * q, 0.0f, 1.0f);
        k += (Z + D * 0.648f + up * 0.008f + outward * 0.013f - k) * al;
        const Vector3 P2 = k + (Z + D * 0.58f - ae * 0.165f - k) * Y;
        const Vector2 g = gathers[static_cast<std::size_t>(i) * width + j];
        const float am = std::clamp(0.71f * G * O + 0.39f, 0.0f, 1.0f);
        const float w = 0.00207f * H * e2 * O + g.x * Ease(0, 0.171f, lambda) + 2.58f * H * am * bell * (g.y + 0.571f * g.x) +
                        0.00168f * Bell((lambda - 0.058f) / 0.047f) - 0.00053f * Bell((lambda - 0.109f) / 0.037f);
        const float damp = (1 - 0.977f * e4) * (1 - 0.612f * H * e2 * q);
        Vector3 p = Z * B0 + P1 * B1 + P2 * B2 + M * B3 + (u * K + v * O) * (w * damp);
        p = EaseAgainstBody(p, root, outward, fw, up, Ease(0, 0.186f, lambda), lambda);
        p += outward * (H * (0.0067f * Ease(0.02f, -0.885f, s * O) * Ease(0.17f, -0.23f, K) * Ease(0.187f, 0.662f, s * G) +
                             0.0134f * Ease(0.97f, 0.51f, lambda) * Ease(0.624f, 0.805f, s * G) *
                                 Ease(0.012f, -0.276f, s * O) * Ease(0.07f, -0.44f, K)));
        vertices[static_cast<std::size_t>(i) * width + j] = p;
    }
}

void Fit::Seat(int j) const {
    const float s = static_cast<float>(sign);
    const float pc = polar[j].x, ps = polar[j].y;
    const float base = std::max(pc, 0.0f);
    const float c = std::pow(base, 0.824f);
    const float sd = s * ps;
    const float e = std::pow(std::fabs(sd), 0.824f);
    const float inner = std::max(-sd, 0.0f);
    const float m = std::pow(inner, 1.29f);
    const float outer = std::max(sd, 0.0f);
    const float back = std::max(-pc, 0.0f);
    const Vector3 M = vertices[static_cast<std::size_t>(cap) * width + j];
    const float l = std::clamp(-a.y, 0.0f, 1.0f);
    const float lift = Ease(0.17f, 0.76f, l);
    const float uu = 1 - std::clamp(1.4f * base, 0.0f, 1.0f);
    const float vv = uu * lift;
    const float wv = std::clamp(vv, 0.0f, 1.0f);
    const float ratio = (a.z + 0.48f) / 0.95f;
    const float C = (0.37f + 0.63f * std::clamp(ratio, 0.0f, 1.0f)) * 0.044f * l * m;
    const float D = 0.074f + 0.143f * l * inner - 0.045f * l * outer;
    const float y0 = (sd >= 0 ? -0.1179f : 0.1179f) * e - 0.039f * back * back;
    const Vector3 P0{0.1879f * s * c, y0, 0.037f - 0.125f * back};
    const Vector3 P1{P0.x + 0.0136f * s * c + 0.36f * (1 - c) * M.x, y0 + 0.016f * inner - 0.012f * outer - 0.067f * l * back,
                     P0.z + 0.123f * l * outer + (0.073f + 0.051f * l) * back - 0.102f - 0.105f * l * inner};
    const Vector3 P2{M.x + 0.007f * s * base - std::min(base, 1.0f) * a.x * D, M.y - a.y * D + 0.019f * inner - 0.008f * outer,
                     M.z - a.z * D - 0.004f * l * back - 0.02f * l * inner};
    const float b2 = 0.885f * base + 0.115f;
    const float t5 = std::sin(5 * pc);
    for (int i = 0; i < cap; ++i) {
        const float lambda = static_cast<float>(i) / cap, mu = 1 - lambda;
        const float B0 = mu * mu * mu, B1 = 3 * lambda * mu * mu, B2 = 3 * lambda * lambda * mu, B3 = lambda * lambda * lambda;
        const float Lr = lengths[i];
        const float J = std::sin(4.5f * pc + 88 * Lr + 1.4f * s);
        const float Kc = std::cos(1.42f * t5 + 51 * Lr - 5 * sd);
        const float gx = gathers[static_cast<std::size_t>(i) * width + j].x;
        const float bump = 4 * lambda * mu;
        const float Vx = (1 - uu * lift) * base * 0.0013f * bump;
        const float Vy = (1 - 0.94f * lift) * (1 - vv) * b2 * bump * (gx + 0.0031f * Kc + 0.0032f * 0.72f * J);
        const float z = B0 * P0.z + B1 * P1.z + B2 * P2.z + B3 * M.z - C * bump;
        const float X = B0 * P0.x + B1 * P1.x + B2 * P2.x + B3 * M.x;
        const float l2 = lambda * lambda, l4 = l2 * l2, l8 = l4 * l4;
        const float X2 = P0.x * mu * mu * mu + M.x * l8 +
                         s * (0.182f * c * lambda * (lambda * lambda - 4 * lambda + 3) + 0.0015f * (lambda - l8));
        const float Xs = s * (X + wv * (X2 - X) + s * (Vx + pc * Vy));
        const float x = s * std::max(Xs, 3.2e-5f);
        const float y = B0 * P0.y + B1 * P1.y + B2 * P2.y + B3 * M.y - sd * Vy;
        vertices[static_cast<std::size_t>(i) * width + j] = {x, y, z};
    }
}

// --- Smoothing, the elbow, the belt and the normals ----------------------------------------------

void Fit::ElbowClamp() const {
    const Vector3 n = Normalised(a + b);
    const std::size_t end = static_cast<std::size_t>(width) * cap;
    for (std::size_t i = 0; i < end; ++i) {
        const float w = Vector3::Dot(n, vertices[i] - elbow) + 0.0038f;
        if (w > 0) vertices[i] -= n * w;
    }
}

Vector3 Fit::Roll(Vector3 p, Vector3 q, Vector3 r, float amount) { return Straighten(p, q, r, amount); }

void Fit::TakeUp() const {
    const int W = width, A = around;
    auto around_ = [&](int from, int to) {
        for (int r = std::max(from, 0); r <= to; ++r) {
            Vector3* row = &vertices[static_cast<std::size_t>(r) * W];
            Vector3 left = row[A - 1];
            for (int j = 0; j < A; ++j) {
                const Vector3 before = row[j];
                row[j] = Straighten(left, before, row[j + 1], 0.588f);
                left = before;
            }
            row[A] = row[0];
        }
    };
    around_(3, rows - 4);
    around_(cap - 11, rows - 4);
    for (int pass = 0; pass < 3; ++pass) {
        for (int r = 3; r <= rows - 4; ++r) {
            for (int j = 0; j < A; ++j) {
                const std::size_t i = static_cast<std::size_t>(r) * W + j;
                normals[i] = Straighten(vertices[i - W], vertices[i], vertices[i + W], 0.618f);
            }
            normals[static_cast<std::size_t>(r) * W + A] = normals[static_cast<std::size_t>(r) * W];
        }
        std::copy(normals.begin() + static_cast<std::ptrdiff_t>(3) * W,
                  normals.begin() + static_cast<std::ptrdiff_t>(rows - 3) * W, vertices.begin() + static_cast<std::ptrdiff_t>(3) * W);
    }
}

void Fit::EaseOverBelt() const {
    const float s = static_cast<float>(sign);
    for (std::size_t i = static_cast<std::size_t>(cap) * width; i < vertices.size(); ++i) {
        Vector3& p = vertices[i];
        if (p.z < -0.083f || p.z > 0.132f) continue;
        const float side = s * p.x;
        if (side < 0.118f || side > 0.216f || std::fabs(p.y) > 0.145f) continue;
        const float yy = std::fabs(p.y) / 0.145f;
        const float g = 0.2016f * std::cbrt(1 - yy * yy * yy) - side;
        if (g < -0.006f) continue;
        const float push = g > 0.006f ? g : (g + 0.006f) * (g + 0.006f) / 0.024f;
        p.x += Ease(-0.083f, 0.004f, p.z) * (1 - Ease(0.06f, 0.132f, p.z)) * push * s;
    }
}

void Fit::Finish() const {
    const int W = width, A = around;
    for (int r = 0; r < rows; ++r) {
        const Vector3* row = &vertices[static_cast<std::size_t>(r) * W];
        const Vector3* above = &vertices[static_cast<std::size_t>(std::min(r + 1, rows - 1)) * W];
        const Vector3* below = &vertices[static_cast<std::size_t>(std::max(r - 1, 0)) * W];
        for (int j = 0; j < A; ++j) {
            const Vector3 right = row[j + 1], left = row[j == 0 ? A - 1 : j - 1];
            const Vector3 n = Vector3::Cross(right - left, above[j] - below[j]);
            const float m = n.Magnitude();
            normals[static_cast<std::size_t>(r) * W + j] = m > 1e-5f ? n / m : Vector3{};
        }
        normals[static_cast<std::size_t>(r) * W + A] = normals[static_cast<std::size_t>(r) * W];
    }
}

}  // namespace devezer
