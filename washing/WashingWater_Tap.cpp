// The washstand's tap water: the falling tap stream and what it does where it lands, the water
// cupped in the palms with the palm hollow relief it fills, and the ring of the hands' and the
// chin's recent poses from which the run-off of the washstand wash is launched.
#include <algorithm>
#include <cmath>

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/io/BinaryReader.h"
#include "platform/io/Resources.h"
#include "platform/math/MathUtil.h"
#include "washing/WashingWater.h"

namespace devezer {

using platform::Quaternion;
using platform::Smooth01;
using platform::Vector3;

namespace {

constexpr float sink = 0.869f;  // where tap water that misses the hands lands, world height
constexpr float tapTail = 0.47f;  // the water still falling after the tap closes, s
constexpr const char* relief = "Character/PalmLevel";
constexpr const char* incomplete = "Incomplete palm hollow relief";

std::vector<std::uint8_t> ReadRelief() {
    auto bytes = platform::Resources::LoadBytes(relief);
    if (!bytes) throw platform::InvalidDataError("Missing palm hollow relief");
    return std::move(*bytes);
}

}  // namespace

// --- The palm hollow relief -----------------------------------------------------------------------

WashingWater::Hollow::Hollow() : Hollow(platform::Resources::Reading(relief, [] { return Hollow(ReadRelief()); })) {}

WashingWater::Hollow::Hollow(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < Bytes) throw platform::InvalidDataError(incomplete);
    platform::BinaryReader r(bytes);
    for (float& v : store) v = r.ReadF32();
    for (float& v : floor) v = 0.1f * static_cast<float>(r.ReadI16());
    for (float& v : top) v = 0.1f * static_cast<float>(r.ReadI16());
}

float WashingWater::Hollow::Height(float ml) const {
    const float x = platform::Clamp(2 * ml, 0.0f, 32.0f);
    const int k = std::min(static_cast<int>(std::floor(x)), 31);
    return store[k] + platform::Clamp01(x - static_cast<float>(k)) * (store[k + 1] - store[k]);
}

float WashingWater::Hollow::Strike(const platform::Transform& wrist, int sign, float level) const {
    const Vector3 o = wrist.InverseTransformPoint(Outlet);
    const Vector3 dn = wrist.InverseTransformDirection(down);
    if (dn.y < 0.875f) return sink;  // the palm faces the stream too obliquely
    const float s = sign > 0 ? 1.0f : -1.0f;
    float y = -0.017f;
    for (int i = 0; i < 3; ++i) {
        const float b = (y - o.y) / dn.y;
        // To the nearest whole millimetre, a tie going to the even one.
        const int a = static_cast<int>(std::nearbyint(s * 1000 * (o.x + dn.x * b)));
        const int l = static_cast<int>(std::nearbyint(-1000 * (o.z + dn.z * b)));
        if (a < -46 || a > 48 || l < 0 || l > TopRows - 1) return sink;
        float h = top[(a + 46) + TopColumns * l];
        if (h < 0) return sink;  // no skin there
        // The held water's surface, tilted in the hand.
        if (a >= -28 && a <= 38 && l >= 6 && l <= 122 && level > floor[((l - 6) / 2) * Columns + (a + 28) / 2])
            h = std::max(h, level + 0.06799f * static_cast<float>(a) - 0.0652f * static_cast<float>(l - 62));
        y = -h / 1000;
    }
    const float b = (y - o.y) / dn.y;
    return b > 0.022f ? std::max(Outlet.y - b, sink) : sink;
}

const WashingWater::Hollow* WashingWater::PalmRelief() {
    if (!hollow && !hollowFailed) {
        try {
            hollow = std::make_unique<Hollow>();
        } catch (const platform::InvalidDataError& e) {
            hollowFailed = true;
            platform::Log::Error(e.what());
        }
    }
    return hollow.get();
}

// --- The tap stream -------------------------------------------------------------------------------

void WashingWater::Faucet(float elapsed, float start, float stop, float waterY, bool inCup, bool publish) {
    Hide();
    const float open = stop - start, e = elapsed - start;
    if (e <= 0 || e >= open + tapTail) {
        count = 0;
        return;
    }
    points.clear();
    normals.clear();
    kind.clear();
    indices.clear();
    impact = {Outlet.x, waterY, Outlet.z};
    // Straight down from the outlet at JetSpeed.
    const float T = (std::sqrt(std::max(Outlet.y - waterY, 1e-4f) * 2 * Gravity + JetSpeed * JetSpeed) - JetSpeed) / Gravity;
    const float a0 = platform::Clamp(e - open, 0.0f, T);  // the youngest water in the air
    if (T > a0) {
        const float span = std::min(T, e) - a0;
        for (int i = 0; i <= 22; ++i) {
            const float d = a0 + span * static_cast<float>(i) / 22, g = e - d;
            const Vector3 centre{Outlet.x + 0.00063f * 7 * d * std::sin(79 * g), Outlet.y - d * (JetSpeed + 0.5f * Gravity * d),
                                 Outlet.z + 0.00041f * std::cos(31 * g)};
            // Thinner over the first and last 47 ms the tap is open; narrowing as it speeds up.
            const float q = platform::Clamp01(std::min(g, open - g) / 0.047f);
            const float radius = JetRadius * std::sqrt(q * JetSpeed / (JetSpeed + Gravity * d)) * (1 + 0.038f * std::sin(121 * g));
            Ring(centre, down, radius, i > 0, false, 0, 1, 0, 0);
        }
    }
    const float w = e - T;  // since the first water landed
    if (w > 0) {
        if (waterY > 0.893f && !inCup) {
            // On the hands.
            if (!publish) {
                Spray(w, open, impact, false);
                return;
            }
            contact = PalmContact::Contact(impact);
            Scatter(w, open, sink, false);
            Publish();
            return;
        }
        Spray(w, open, impact, false);
        Ripple(impact, w, open);
        if (!inCup) Ripple(impact + Vector3{0.011f, 0, 0}, w + 0.107f, open);
    }
    if (publish) Publish();
}

// --- The palm water -------------------------------------------------------------------------------

float WashingWater::FallingThrough(float t, bool mouth) {
    if (mouth) return 0;
    return Smooth01((t - 0.21f) / 0.012f) * (1 - Smooth01((t - 0.228f) / 0.012f));
}

float WashingWater::WaterHeld(int side, float t, bool mouth) {
    if (mouth) return side > 0 ? 14.78f * Smooth01((t - 0.136f) / 0.025f) * (1 - Smooth01((t - 0.404f) / 0.073f)) : 0;
    const float f = side > 0 ? 0.157f : 0.258f;
    return 14.36f * Smooth01((t - f) / 0.031f) * (1 - Smooth01((t - 0.462f) / 0.039f));
}

namespace {
// The parts of the palm water's waves that stay the same from frame to frame, per cell of the
// hollow: the phases along and across the hand, and the sine and cosine of each, so that a
// frame turns them by its time with a few products instead of five sines a cell.
struct SwellPhases {
    std::array<float, WashingWater::Hollow::Size> sineA{}, cosineA{}, sineB{}, cosineB{}, sineRing{}, cosineRing{};
    SwellPhases() {
        using Hollow = WashingWater::Hollow;
        for (int r = 0; r < Hollow::Rows; ++r) {
            const float along = 6 + 2.0f * static_cast<float>(r);
            for (int c = 0; c < Hollow::Columns; ++c) {
                const float u = -28 + 2.0f * static_cast<float>(c);
                const auto cell = static_cast<std::size_t>(r * Hollow::Columns + c);
                // Rings spreading from where the stream strikes, 64 mm along the hand.
                const float ring = 0.659f * std::sqrt((along - 64) * (along - 64) + u * u);
                const float a = 0.22f * along + 0.29f * u, b = 0.191f * u - 0.287f * along;
                sineA[cell] = std::sin(a), cosineA[cell] = std::cos(a);
                sineB[cell] = std::sin(b), cosineB[cell] = std::cos(b);
                sineRing[cell] = std::sin(ring), cosineRing[cell] = std::cos(ring);
            }
        }
    }
};
}  // namespace

const WashingWater::Swell& WashingWater::Swelling(float seconds) {
    if (!swell) swell = std::make_unique<Swell>();
    Swell& w = *swell;
    if (w.made && w.at == seconds) return w;
    w.made = true;
    w.at = seconds;
    static const SwellPhases phases;
    // Each wave is a phase of its cell moved on by time: sin(p + t) = sin p cos t + cos p sin t.
    const float ta = 16.1f * seconds, tb = -18.39f * seconds, tr = -87 * seconds;
    const float sa = std::sin(ta), ca = std::cos(ta), sb = std::sin(tb), cb = std::cos(tb);
    const float sr = std::sin(tr), cr = std::cos(tr);
    for (std::size_t cell = 0; cell < Hollow::Size; ++cell) {
        w.ring[cell] = phases.sineRing[cell] * cr + phases.cosineRing[cell] * sr;
        w.sineA[cell] = phases.sineA[cell] * ca + phases.cosineA[cell] * sa;
        w.cosineA[cell] = phases.cosineA[cell] * ca - phases.sineA[cell] * sa;
        w.sineB[cell] = phases.sineB[cell] * cb + phases.cosineB[cell] * sb;
        w.cosineB[cell] = phases.cosineB[cell] * cb - phases.sineB[cell] * sb;
    }
    return w;
}

void WashingWater::PalmSurface(const platform::Transform& wrist, int side, float amount, float seconds) {
    if (amount < 0.04f) return;
    if (!PalmRelief()) return;
    Hollow* h = hollow.get();
    const float s = side > 0 ? 1.0f : -1.0f;
    const float level = h->Height(amount);
    const float fade = 1 - Smooth01((seconds - 0.58f) / 0.67f);  // the stream's rings die away
    const Vector3 rightAxis = wrist.Right(), upAxis = wrist.Up(), forwardAxis = wrist.Forward();
    const platform::Matrix4x4& place = wrist.LocalToWorldMatrix();
    const Swell& w = Swelling(seconds);
    const int first = Grow(Hollow::Size);
    for (int r = 0; r < Hollow::Rows; ++r) {
        const float along = 6 + 2.0f * static_cast<float>(r);
        for (int c = 0; c < Hollow::Columns; ++c) {
            const float u = -28 + 2.0f * static_cast<float>(c);
            const int cell = r * Hollow::Columns + c;
            const float v = w.ring[cell];
            const float under = level - h->floor[cell], wet = platform::Clamp01(under / 2.73f);
            const float E = (0.22f * w.sineA[cell] + 0.178f * w.cosineB[cell] + 0.231f * fade * v) * wet;
            const float B = 0.336f * (1 - wet);  // the meniscus
            const float depth = E + under + B;
            h->depth[cell] = depth;
            const int k = first + cell;
            points[k] = place.MultiplyPoint3x4(
                {s * u / 1000, -(0.06799f * u + E + level + B - 0.0652f * (along - 62)) / 1000, -along / 1000});
            normals[k] = (rightAxis * (s * (0.068f - 0.082f * w.cosineA[cell] - 0.043f * fade * v)) - upAxis -
                          forwardAxis * (0.068f * w.sineB[cell] - 0.065f + 0.061f * fade * v))
                             .Normalized();
            kind[k] = {6, platform::Clamp(depth / 1000, 0.0003f, 0.009f)};
            if (r > 0 && c > 0) {
                const auto& d = h->depth;
                const bool dry = d[cell] < 0 && d[cell - 1] < 0 && d[cell - Hollow::Columns] < 0 &&
                                 d[cell - Hollow::Columns - 1] < 0;
                if (!dry) Quad(k - 35, k - 1, k - 34, k);
            }
        }
    }
}

// --- The hand history -----------------------------------------------------------------------------

Vector3 WashingWater::Frame::On(const Frame& frame, int side, Vector3 local) {
    const Placed& p = side == 0 ? frame.chin : side < 0 ? frame.left : frame.right;
    return p.position + p.rotation * local;
}

void WashingWater::Remember(const platform::Transform& right, const platform::Transform& left,
                            const platform::Transform& neck, float seconds, bool mouth) {
    auto& history = rings[static_cast<std::size_t>(ring)];
    const Frame& newest = history[static_cast<std::size_t>(firstPose)];
    const bool jump = kept > 0 && (mouth != washingMouth || seconds < newest.at || seconds > newest.at + 0.182f);
    if (jump || kept == 0) {
        firstPose = (firstPose + 1) % Memory;
        kept = 1;
    } else if (newest.at < seconds - 0.0025f) {
        firstPose = (firstPose + 1) % Memory;
        kept = std::min(kept + 1, Memory);
    }
    washingMouth = mouth;
    Frame& f = history[static_cast<std::size_t>(firstPose)];
    f.at = seconds;
    f.left = {left.Position(), left.Rotation()};
    f.right = {right.Position(), right.Rotation()};
    f.chin = {neck.Position(), neck.Rotation()};
}

Vector3 WashingWater::AtRelease(int side, float when, Vector3 local) const {
    const auto& history = rings[static_cast<std::size_t>(ring)];
    auto entry = [&](int back) -> const Frame& { return history[static_cast<std::size_t>((firstPose - back + Memory) % Memory)]; };
    const Frame& newest = entry(0);
    if (when >= newest.at || kept <= 1) return Frame::On(newest, side, local);
    for (int i = 1; i < kept; ++i) {
        const Frame& p = entry(i);
        if (p.at <= when) {
            const Frame& next = entry(i - 1);
            const float span = next.at - p.at;
            const float w = span > 0 ? platform::Clamp01((when - p.at) / span) : 0;
            return Vector3::LerpUnclamped(Frame::On(p, side, local), Frame::On(next, side, local), w);
        }
    }
    return Frame::On(entry(kept - 1), side, local);  // older than the ring: the oldest pose
}

bool WashingWater::MissingHistory(bool mouth, float seconds) {
    const Frame& newest = rings[static_cast<std::size_t>(ring)][static_cast<std::size_t>(firstPose)];
    const float age = seconds - newest.at;
    if (kept > 0 && mouth == washingMouth && age >= 0 && age <= 0.068f) return false;
    kept = 0;
    return true;
}

void WashingWater::PauseRinse(bool begin) {
    if (begin) {
        if (ring == 1) return;  // already parked
        held = {firstPose, kept, washingMouth, lastLevel};
        ring = 1;
        firstPose = kept = 0;
        lastLevel = 0;
        return;
    }
    if (ring == 0) return;
    ring = 0;
    firstPose = held.firstPose;
    kept = held.kept;
    washingMouth = held.washingMouth;
    lastLevel = held.lastLevel;
}

}  // namespace devezer
