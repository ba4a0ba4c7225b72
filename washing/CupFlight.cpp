#include "washing/CupFlight.h"

#include <algorithm>
#include <cmath>

#include "platform/math/MathUtil.h"

namespace devezer {

using platform::Vector3;

namespace {
constexpr Vector3 up{0, 1, 0};
// Flight times searched between these, seconds, in 13 halvings.
constexpr float shortest = 0.03f, longest = 0.263f;
constexpr int halvings = 13;
// A flight assumed before the pour is prepared or the water leaves.
constexpr float nominal = 0.15f;
}  // namespace

void CupFlight::Prepare(const PourSource& pose, int index, const ReceiverCourse& arm) {
    if (index == prepared) return;
    hand = &arm;
    prepared = index;
    lastRim = pose.ReleaseAt(index, 1);
    for (int i = 0; i <= Segments; ++i) {
        const float u = static_cast<float>(i) / Segments;
        const Vector3 e = pose.ReleaseAt(index, u).exit;
        float lo = shortest, hi = longest;
        for (int h = 0; h < halvings; ++h) {
            const float m = (lo + hi) / 2;
            // Still above the palm at that moment: the flight is longer.
            if (arm.Aim(Opens + 0.33f * u + m / Duration).y < e.y - m * (Speed + Drop * m))
                lo = m;
            else
                hi = m;
        }
        const float d = (lo + hi) / 2;
        const Vector3 a = arm.Aim(Opens + 0.33f * u + d / Duration);
        starts[i] = e;
        jets[i] = {(a.x - e.x) / d, -Speed, (a.z - e.z) / d};
        durations[i] = d;
    }
    // Arrivals stay strictly increasing even where a later parcel would overtake an earlier one.
    receiving[0] = 0;
    for (int i = 1; i <= Segments; ++i) {
        const float u = static_cast<float>(i) / Segments;
        receiving[i] = std::max(receiving[i - 1] + 0.00012f, Run * u + durations[i] - durations[0]);
    }
}

float CupFlight::Phase(float elapsed) const {
    return Opens + (FirstFlight() + platform::Clamp(elapsed, 0.0f, Span())) / Duration;
}

Vector3 CupFlight::Side(float elapsed, int side, Vector3& outward) const {
    const float p = Phase(elapsed);
    const Vector3 o = hand->Outside(p, side), c = hand->Aim(p);
    outward = Vector3{o.x - c.x, 0, o.z - c.z}.Normalized();
    return o;
}

PalmContact::Contact CupFlight::End() const {
    const float p = Phase(Span());
    return PalmContact::Contact(hand->Aim(p), hand->Outside(p, -1), hand->Outside(p, +1), nullptr, nullptr);
}

float CupFlight::Received(float when, float& flow) const {
    flow = 0;
    if (when <= 0) return 0;
    if (when >= Span()) return 1;
    int lo = 0, hi = Segments;
    while (hi > lo + 1) {
        const int mid = (lo + hi) / 2;
        if (receiving[mid] <= when)
            lo = mid;
        else
            hi = mid;
    }
    const float delta = receiving[hi] - receiving[lo];
    const float x = (lo + (when - receiving[lo]) / delta) / Segments;
    // Released at the rate 6x(1 - x), so x²(3 - 2x) of the water has arrived.
    flow = 6 * x * (1 - x) / (Segments * delta);
    return x * x * (3 - 2 * x);
}

int CupFlight::Index(float when, float& u) {
    const float x = platform::Clamp01(when / Run) * Segments;
    const int k = std::min(static_cast<int>(x), Segments - 1);
    u = x - k;
    return k;
}

float CupFlight::HandTime(int index, float progress, float height) const {
    const float s = (progress - Opens) * Duration;
    if (s <= 0 || index != prepared) return s - nominal;
    if (s >= LastFlight() + Run) return s - LastFlight();
    // The fall time from the lip to height, starting downward at 0.42 m/s.
    float f = 0.14f;
    for (int i = 0; i < 5; ++i) {
        float u = 0;
        const int k = Index(s - f, u);
        const float h = platform::LerpUnclamped(starts[k].y, starts[k + 1].y, platform::Clamp01(u)) - height;
        f = (std::sqrt(2 * WashingWater::Gravity * std::max(h, 0.001f) + Speed * Speed) - Speed) / WashingWater::Gravity;
    }
    return s - f;
}

Vector3 CupFlight::Parcel(float seconds, float age, float& along) const {
    float u = 0;
    const int k = Index(seconds - age, u);
    const Vector3 s = Vector3::LerpUnclamped(starts[k], starts[k + 1], u);
    const Vector3 j = Vector3::LerpUnclamped(jets[k], jets[k + 1], u);
    const float d = platform::LerpUnclamped(durations[k], durations[k + 1], u);
    along = age / d;
    return s + j * age - up * (Drop * age * age);
}

}  // namespace devezer
