// The pour: the lip frame of the tilted cup, the sheet of water spilling over the lip, the
// stream column from the lip to the receiving hand, and the rebuild of one pour frame.
#include <array>
#include <cmath>

#include "platform/math/MathUtil.h"
#include "washing/CupFlight.h"
#include "washing/WashingWater.h"
#include "washing/WaterSection.h"

namespace devezer {

using platform::Pi;
using platform::Quaternion;
using platform::Vector3;

namespace {

// The lip sheet: 18 rings from the crest to the column's first section.
constexpr int spillRings = 18;


// The release rate of the cup's water at stream time tau, per second.
float ReleaseRate(float tau) {
    const float x = platform::Clamp01(tau / CupFlight::Run);
    return 6 * x * (1 - x) / CupFlight::Run;
}

}  // namespace

WashingWater::Lip::Lip(Vector3 centre, Quaternion tip) {
    const Vector3 a = tip * up;  // the cup's axis
    outwards = Vector3::ProjectOnPlane(a, up).Normalized();
    across = Vector3::Cross(outwards, up);
    const Vector3 k = Vector3::Cross(a, across);  // from the axis toward the lip
    inner = centre + a * WaterSection::Contact + k * 0.055027172f;
    exit = centre + a * 0.0662541f + k * 0.058423914f + outwards * 0.0172f - up * 0.00358f;
    sine = -k.y;
    cosine = a.y;
}

void WashingWater::StreamFrom(int index, float progress, float floor, bool seated, const PalmContact::Contact& hand,
                              const Lip& ridge, const CupFlight& path, float arrived) {
    const float t = (progress - CupFlight::Opens) * CupFlight::Duration;
    if (!StartJet(index, t) || !path.Ready(index)) return;
    source = &path;
    lip = t < CupFlight::Run ? ridge.exit : path.LastRim().exit;
    if (arrived <= CupFlight::Run) {
        contact = hand;
        impact = contact.centre;
    } else if (count == 0) {
        // After the last water has arrived the contact stays where it was.
        contact = path.End();
        impact = contact.centre;
    }
    const float first = std::max(t - CupFlight::Run, 0.0f);  // the youngest water in the air
    const float last = t - std::max(arrived, 0.0f);           // the water reaching the hand now
    if (last - first > 0.000013f) {
        rim = first <= 0 ? ridge : path.LastRim();
        Column(path, t, first, last, arrived > 0);
    }
    if (arrived > 0) Scatter(std::max(t - path.FirstFlight(), 0.0f), path.Span(), floor, seated);
    Publish();
}

void WashingWater::Column(const CupFlight& path, float seconds, float first, float last, bool touching) {
    float along = 0;
    const Vector3 off = touching ? impact - path.Parcel(seconds, last, along) : Vector3{};
    const float step = (last - first) / SamplesInStream;
    for (int i = 0; i <= SamplesInStream; ++i) {
        const float age = first + i * step;
        const Vector3 p = path.Parcel(seconds, age, along);
        const float tau = seconds - age;
        // The aim correction draws the water onto the contact over the last 47 % of its flight.
        const float s = platform::Smooth01((along - 0.53f) / 0.47f);
        const float x = platform::Clamp01(tau / CupFlight::Run);
        const float f = platform::Clamp01(6 * x * (1 - x));
        const float ramp = platform::Clamp01(35 * age);
        arcs[i] = p + off * s +
                  Vector3{0.00067f * std::sin(76 * tau) * std::sin(Pi * std::min(along, 1.0f)), 0,
                          ramp * f * (1 - s) * 0.00084f * (0.37f * std::sin(75 * age + 1.4f) + 0.63f * std::sin(179 * tau))};
    }
    if (first <= 0) arcs[0] = lip;
    if (touching) arcs[SamplesInStream] = impact;

    for (int i = 0; i <= SamplesInStream; ++i) {
        const float age = first + i * step;
        const float tau = seconds - age;
        const int lo = std::max(i - 2, 0), hi = std::min(i, SamplesInStream - 2) + 2;
        const Vector3 v = (arcs[hi] - arcs[lo]) / (step * (hi - lo));
        const float speed = std::max(v.Magnitude(), 0.29f);
        const Vector3 axis = v.SqrMagnitude() < 0.036f ? down : v.Normalized();
        // The pour's 90 mL at this release rate, flowing at this speed.
        const float q = ReleaseRate(tau);
        const float r = std::sqrt(q * WaterSection::Portion / (Pi * speed)) *
                        (1 + 0.039f * std::sin(107 * tau) + 0.021f * std::sin(26 * age + 73 * tau));
        if (i == 0 && first <= 0) Spill(rim, CupFlight::Run * q, axis, r);
        // Out of the lip as a flat sheet, into a wobbling tube within about 0.05 s.
        const float j = platform::Smooth01((age - 0.004f) / 0.042f);
        const float b = Breadth(r), th = Thickness(r);
        FluidRing(arcs[i], axis, rim.across, b + j * (r - b), th + j * (r - th), tau, first <= 0 || i > 0, 0.557f * j);
    }
}

void WashingWater::Spill(Lip& ridge, float flux, Vector3 velocity, float radius) {
    const WaterSection::Crest crest(ridge.sine, flux * 2 / 3, false);
    const float w = crest.width;
    const Vector3 d = velocity.Normalized();
    const Vector3 s = Vector3::ProjectOnPlane(ridge.across, d).Normalized();
    const Vector3 n = Vector3::Cross(d, s);
    const float b = Breadth(radius), th = Thickness(radius);
    const auto& section = CrossSection();
    // The ends of every point's cubic, the same for all the rings.
    std::array<Vector3, Wet> from, to;
    std::array<float, Wet> lift;
    for (int j = 0; j < Wet; ++j) {
        const float c = section[j].x, sn = section[j].y;
        const bool under = j >= 1 && j <= 43;  // the underside follows the rim's circle
        const float a = WaterSection::Arc(c * w);
        const float h = under ? a * ridge.sine : crest.Top(c);
        from[j] = ridge.inner + ridge.across * (c * w) - ridge.outwards * (a * ridge.cosine) + up * h;
        to[j] = ridge.exit + s * (b * c) + n * (th * sn);
        lift[j] = under ? 1 : 1 - sn * sn * crest.height / 0.0164f;
    }
    const int begin = Count();
    for (int i = 0; i < spillRings; ++i) {
        const float o = static_cast<float>(i) / spillRings, m = platform::Smooth01(o);
        const int start = Grow(Wet);
        Vector3* point = points.data() + start;
        Vector3* normal = normals.data() + start;
        platform::Vector2* code = kind.data() + start;
        for (int j = 0; j < Wet; ++j) {
            const Vector3 p0 = from[j], p3 = to[j];
            const float l = lift[j];
            // The cubic from p0 to p3 with inner control points p0 + 0.0145 outwards + 0.00335 l up
            // and p3 - 0.0135 d.
            const Vector3 p = p0 + (p3 - p0) * m +
                              ((ridge.outwards * 0.0145f + up * (0.00335f * l)) * (1 - o) - d * (0.0135f * o)) *
                                  (3 * o * (1 - o));
            point[j] = p;
            normal[j] = up;
            code[j] = {1, 0.0082f + (th - 0.0082f) * m};
        }
        if (i > 0) Join(start, Wet);
    }
    // Normals from the sheet's own differences; the crest row's top follows the crest.
    for (int i = 0; i < spillRings; ++i)
        for (int j = 0; j < Wet; ++j) {
            const int at = begin + i * Wet + j;
            if (i == 0 && (j == 0 || j >= 44)) {
                normals[at] = (up + ridge.across * crest.Gradient(section[j].x)).Normalized();
                continue;
            }
            const Vector3 around = points[begin + i * Wet + (j + 1) % Wet] - points[begin + i * Wet + (j + Wet - 1) % Wet];
            const Vector3 along = points[begin + std::min(i + 1, spillRings - 1) * Wet + j] -
                                  points[begin + std::max(i - 1, 0) * Wet + j];
            const Vector3 cross = Vector3::Cross(around, along);
            normals[at] = cross / std::sqrt(std::max(cross.SqrMagnitude(), 1e-21f));
        }
}

}  // namespace devezer
